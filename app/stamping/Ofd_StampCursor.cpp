#include "Ofd_StampCursor.h"

#include "StampWorkflow.h"
#include "ViewRules.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>

Ofd_StampCursor& Ofd_StampCursor::Instance()
{
    static Ofd_StampCursor instance;
    return instance;
}

QPixmap Ofd_StampCursor::SealPixmap(const ofdSession::KeySeal& seal, int width)
{
    if (seal.picture.isNull() || width < 1)
        return QPixmap();
    return QPixmap::fromImage(seal.picture.scaledToWidth(width, Qt::SmoothTransformation));
}

void Ofd_StampCursor::Begin(const ofdSession::KeySeal& seal, double widthMm, float ratio)
{
    Ofd_StampCursor& self = Instance();
    QPixmap picture = SealPixmap(seal, ViewRules::SealPixelWidth(widthMm, ratio));
    if (picture.isNull()) {
        // A seal without a picture still shows where it goes.
        const int width = ViewRules::SealPixelWidth(widthMm, ratio);
        picture = QPixmap(width, static_cast<int>(width * seal.heightMm / seal.widthMm));
        picture.fill(QColor(220, 0, 0, 60));
    }
    const QCursor cursor(picture, picture.width() / 2, picture.height() / 2);
    if (self.m_active) {
        QApplication::changeOverrideCursor(cursor);
        return;
    }
    self.m_active = true;
    QApplication::setOverrideCursor(cursor);
    qApp->installEventFilter(&self);
}

void Ofd_StampCursor::End()
{
    Ofd_StampCursor& self = Instance();
    if (!self.m_active)
        return;
    self.m_active = false;
    qApp->removeEventFilter(&self);
    QApplication::restoreOverrideCursor();
}

bool Ofd_StampCursor::IsActive() { return Instance().m_active; }

bool Ofd_StampCursor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        End();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
