/*
 * Keeps one process-wide stamping mode that swaps the application's cursor for a picture of the
 * chosen seal. Begin builds that picture from the seal's printed width, the zoom ratio, the
 * rotation and the screen's pixel ratio, and puts the hot spot in its centre. Only the first Begin
 * sets the override cursor and installs the application event filter; later calls just replace the
 * cursor. End undoes both steps, and the filter calls End on Escape. m_active pairs the set and
 * restore calls.
 */
#include "Ofd_StampCursor.h"

#include "StampWorkflow.h"
#include "ViewRules.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>

#include <algorithm>
#include <cmath>

Ofd_StampCursor& Ofd_StampCursor::Instance()
{
    // Built on first use and shared by every static method, so Begin, End and the filter all read
    // the same m_active.
    static Ofd_StampCursor instance;
    return instance;
}

QPixmap Ofd_StampCursor::SealPixmap(const ofdSession::KeySeal& seal, int width)
{
    // A null pixmap here makes CursorPixmap draw a tinted box instead.
    if (seal.picture.isNull() || width < 1)
        return QPixmap();
    // scaledToWidth keeps the proportions: a 400×300 picture scaled to 100 becomes 100×75.
    return QPixmap::fromImage(seal.picture.scaledToWidth(width, Qt::SmoothTransformation));
}

QPixmap Ofd_StampCursor::CursorPixmap(const ofdSession::KeySeal& seal, int width, int angle, double devicePixelRatio)
{
    // Builds the picture in device pixels and clamps it to at least 1: 100 pixels at ratio 1.5
    // gives 150.
    const int deviceWidth = std::max(1, static_cast<int>(std::lround(width * devicePixelRatio)));
    QPixmap picture = SealPixmap(seal, deviceWidth);
    if (picture.isNull()) {
        // A seal without a picture still shows where it goes.
        const double aspect = seal.widthMm > 0 ? seal.heightMm / seal.widthMm : 1.0;
        picture = QPixmap(deviceWidth, std::max(1, static_cast<int>(deviceWidth * aspect)));
        picture.fill(QColor(220, 0, 0, 60));
    }
    // Any angle other than a multiple of 360 turns the picture. The result is the turned picture's
    // bounding box, and the hot spot below is taken from that size.
    if (angle % 360 != 0)
        picture = picture.transformed(QTransform().rotate(angle), Qt::SmoothTransformation);
    picture.setDevicePixelRatio(devicePixelRatio);
    return picture;
}

void Ofd_StampCursor::Begin(const ofdSession::KeySeal& seal, double widthMm, float ratio, int angle,
                            double devicePixelRatio)
{
    Ofd_StampCursor& self = Instance();
    const QPixmap picture = CursorPixmap(seal, ViewRules::SealPixelWidth(widthMm, ratio), angle, devicePixelRatio);
    // The hot spot is in device-independent pixels.
    const QSizeF size = QSizeF(picture.size()) / picture.devicePixelRatio();
    const QCursor cursor(picture, static_cast<int>(size.width() / 2), static_cast<int>(size.height() / 2));
    // Calling setOverrideCursor again would push a second entry onto Qt's cursor stack, and End's
    // single restore would leave that entry behind.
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
    // A repeated End, or End without Begin, does nothing, so every restore matches an earlier set.
    if (!self.m_active)
        return;
    self.m_active = false;
    qApp->removeEventFilter(&self);
    QApplication::restoreOverrideCursor();
}

bool Ofd_StampCursor::IsActive() { return Instance().m_active; }

bool Ofd_StampCursor::eventFilter(QObject* watched, QEvent* event)
{
    // Escape is swallowed while stamping. All other events go on as usual.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        End();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
