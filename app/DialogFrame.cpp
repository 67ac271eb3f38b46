/*
 * Gives the viewer's dialogs their shared frame. Call MakeDialog first, on a dialog whose object
 * name is already set, because the border style sheet selects the dialog by that name. AddTitleBar
 * then puts the bar into the dialog's column layout, so call it before anything else is added
 * there. Both the Escape shortcut and the close label end in QWidget::close on the dialog.
 */
#include "DialogFrame.h"

#include "Ofd_Lable.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QShortcut>
#include <QStyle>

namespace DialogFrame {

void MakeDialog(QWidget* dialog, int width, int height)
{
    dialog->setWindowFlags(Qt::Dialog);
    dialog->setAttribute(Qt::WA_ShowModal, true);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setFixedSize(width, height);
    // Centres the fixed size in the primary screen's free area. For example, a 400 × 300 dialog in
    // a 1920 × 1040 area starting at (0, 0) gets its top-left corner at (760, 370).
    dialog->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, dialog->size(),
                                            QGuiApplication::primaryScreen()->availableGeometry()));
    dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    dialog->setAttribute(Qt::WA_StyledBackground, true);
    QObject::connect(new QShortcut(Qt::Key_Escape, dialog), &QShortcut::activated, dialog, &QWidget::close);
    // The ID selector styles only the dialog itself, so child widgets keep their own background
    // and get no border.
    dialog->setStyleSheet(QString("#%1{background-color: white; border: 1px solid #B8C4C4;}").arg(dialog->objectName()));
}

void AddTitleBar(QWidget* dialog, QBoxLayout* column, const QString& title, const char* titleName, QLabel** titleLabel)
{
    auto* bar = new QWidget(dialog);
    bar->setObjectName("titleBar");
    bar->setFixedHeight(36);
    bar->setStyleSheet("#titleBar{background-color: rgb(240, 243, 243); border-bottom: 1px solid #D0D8D8;}");
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 0, 6, 0);
    auto* label = new QLabel(title, bar);
    label->setObjectName(titleName);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    // Stretch 1 gives the title the free width, which pushes the close label to the right end of
    // the bar.
    row->addWidget(label, 1);

    auto* close = new Ofd_Lable(bar);
    close->setObjectName("lab_close");
    close->setMaximumWidth(32);
    close->setPixNomal(QPixmap(":/images/res/my_close_btn_1.png"));
    close->setPixHover(QPixmap(":/images/res/my_close_btn_3.png"));
    close->setPixmap(QPixmap(":/images/res/my_close_btn_1.png"));
    close->setCanbeChecked(false);
    close->setCursor(Qt::PointingHandCursor);
    QObject::connect(close, qOverload<>(&Ofd_Lable::mousePressed), dialog, &QWidget::close);
    row->addWidget(close);
    column->addWidget(bar);
    if (titleLabel)
        *titleLabel = label;
}

}  // namespace DialogFrame
