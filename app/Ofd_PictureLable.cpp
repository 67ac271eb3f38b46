/*
 * Draws a page as an inner label holding the image, kept at the widget's size. Over it lies one
 * transparent seal label per seal record, at the record's position. A left click on an overlay
 * reports the number stored in the overlay's object name.
 */
#include "Ofd_PictureLable.h"

#include <QMouseEvent>

Ofd_PictureLable::Ofd_PictureLable(QWidget* parent) : QWidget(parent), m_picture(new QLabel(this))
{
    m_picture->setObjectName("picture");
}

void Ofd_PictureLable::setPixmap(const QPixmap& pixmap) { m_picture->setPixmap(pixmap); }

QPixmap Ofd_PictureLable::pixmap() const { return m_picture->pixmap(Qt::ReturnByValue); }

void Ofd_PictureLable::clear()
{
    m_picture->clear();
    ClearSealInfos();
    updateSeals();
}

void Ofd_PictureLable::updateSeals()
{
    // Overlays are rebuilt from scratch, so with no records, as after clear, the page ends with
    // none.
    qDeleteAll(m_overlays);
    m_overlays.clear();
    for (const Seal_Info& seal : m_sealInfos) {
        auto* overlay = new Ofd_SealLab(this);
        overlay->setFixedSize(seal.width, seal.height);
        overlay->setObjectName(QString::number(seal.index));
        overlay->setToolTip(QString("第%1个签章").arg(seal.index));
        overlay->move(seal.x, seal.y);
        overlay->show();
        m_overlays.append(overlay);
    }
}

void Ofd_PictureLable::resizeEvent(QResizeEvent* event)
{
    // The inner label follows this widget's size limits and size, so overlay coordinates match the
    // image's.
    m_picture->setMinimumSize(minimumSize());
    m_picture->setMaximumSize(maximumSize());
    m_picture->resize(size());
    QWidget::resizeEvent(event);
}

Ofd_SealLab::Ofd_SealLab(QWidget* parent) : QLabel(parent)
{
    setStyleSheet("background:transparent");
    setCursor(Qt::PointingHandCursor);
}

void Ofd_SealLab::enterEvent(QEvent* event)
{
    setStyleSheet("background:transparent;border: 1px solid #CCCCCC;");
    QLabel::enterEvent(event);
}

void Ofd_SealLab::leaveEvent(QEvent* event)
{
    setStyleSheet("background:transparent");
    QLabel::leaveEvent(event);
}

void Ofd_SealLab::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked(objectName().toInt());
    QLabel::mousePressEvent(event);
}
