/*
 * Builds the frame that the viewer's dialogs share. The constructor stacks a 36-pixel grey title
 * bar, holding the bold title and a close label, above `m_body`, which subclasses fill through
 * `body()`. `addOkCancel` and `addErrorTip` then add the usual button row and the red error line.
 * Escape and the close label both call `close()`, and because of `WA_DeleteOnClose` that also
 * deletes the frame. Each time the frame is shown it is centred on the primary screen again and
 * brought to the front.
 */
#include "Ofd_DialogFrame.h"

#include "Ofd_Lable.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

Ofd_DialogFrame::Ofd_DialogFrame(const QString& title, const QSize& size, QWidget* parent) : QFrame(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_ShowModal, true);
    // Once `close()` runs, the frame is deleted, so a caller must not use its pointer after that.
    setAttribute(Qt::WA_DeleteOnClose, true);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(title);
    setFixedSize(size);
    setFrameShape(QFrame::Box);
    setStyleSheet("Ofd_DialogFrame{background-color: white; border:1px solid #B0B0B0;}");

    auto* column = new QVBoxLayout(this);
    // The one-pixel margins leave the stylesheet's 1px border visible around the title bar and
    // body.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    auto* bar = new QWidget(this);
    bar->setObjectName("wdt_title");
    // A plain `QWidget` paints its stylesheet background only when this attribute is set; without
    // it the grey bar would not show.
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setStyleSheet("QWidget#wdt_title{background-color: rgb(225, 225, 225);}");
    bar->setFixedHeight(36);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 0, 8, 0);
    auto* titleLabel = new QLabel(title, bar);
    titleLabel->setObjectName("lab_title");
    titleLabel->setStyleSheet("font-weight: bold;");
    row->addWidget(titleLabel);
    row->addStretch(1);
    auto* close = new Ofd_Lable(bar);
    close->setObjectName("labClose");
    close->setPixNomal(QPixmap(":/images/res/my_close_btn_1.png"));
    close->setPixHover(QPixmap(":/images/res/my_close_btn_3.png"));
    close->setPixmap(QPixmap(":/images/res/my_close_btn_1.png"));
    close->setCanbeChecked(false);
    close->setToolTip("关闭");
    close->setAccessibleName("关闭");
    row->addWidget(close);
    connect(close, qOverload<QString>(&Ofd_Lable::mousePressed), this, &QWidget::close);
    column->addWidget(bar);

    m_body = new QVBoxLayout;
    m_body->setContentsMargins(30, 20, 30, 20);
    m_body->setSpacing(12);
    // Stretch 1 gives the body all the height the fixed 36-pixel bar leaves.
    column->addLayout(m_body, 1);
}

void Ofd_DialogFrame::keyPressEvent(QKeyEvent* event)
{
    // The frame closes and deletes itself; every other key goes on to `QFrame` as usual.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}

void Ofd_DialogFrame::showEvent(QShowEvent* event)
{
    // When there is no primary screen, the frame stays where it already is.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QFrame::showEvent(event);
    raise();
    activateWindow();
}

// The buttons are children of the frame, but their row goes into the layout the caller passes.
QPushButton* Ofd_DialogFrame::addOkCancel(QBoxLayout* layout)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton("确定", this);
    ok->setObjectName("btn_ok");
    ok->setShortcut(QKeySequence("Return"));
    auto* cancel = new QPushButton("取消", this);
    cancel->setObjectName("btn_cancel");
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    return ok;
}

QLabel* Ofd_DialogFrame::addErrorTip()
{
    auto* tip = new QLabel(this);
    tip->setObjectName("lab_tiperror");
    tip->setStyleSheet("color: rgb(200, 0, 0);");
    tip->setWordWrap(true);
    body()->addWidget(tip);
    // The stretch comes after the tip, so this should be called once the body's other widgets are
    // in place.
    body()->addStretch(1);
    return tip;
}
