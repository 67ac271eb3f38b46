/*
 * Wraps QMessageBox so each box gets Chinese button texts. Boxes are built with NoButton, and
 * buttons are added by role. Question maps whichever button was actually clicked back to an
 * Answer.
 */
#include "Ofd_Messages.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace Ofd_Messages {

void Warning(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, "提示", text, QMessageBox::NoButton, parent);
    box.addButton("确定", QMessageBox::AcceptRole);
    box.exec();
}

void Critical(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::NoButton, parent);
    box.addButton("确定", QMessageBox::AcceptRole);
    box.exec();
}

Answer Question(QWidget* parent, const QString& text, bool withCancel)
{
    QMessageBox box(QMessageBox::Question, "提示", text, QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton("是", QMessageBox::YesRole);
    QPushButton* no = box.addButton("否", QMessageBox::NoRole);
    QPushButton* cancel = withCancel ? box.addButton("取消", QMessageBox::RejectRole) : nullptr;
    box.setDefaultButton(yes);
    // Escape acts as Cancel when that button exists and as No otherwise, so dismissing a box never
    // counts as Yes.
    box.setEscapeButton(cancel ? cancel : no);
    box.exec();
    if (box.clickedButton() == yes)
        return Yes;
    if (box.clickedButton() == no)
        return No;
    // Reached when neither Yes nor No was clicked, such as after the cancel button or after the
    // box is closed.
    return withCancel ? Cancel : No;
}

Answer AskToSave(QWidget* parent, const QString& path)
{
    return Question(parent, "文件“" + QFileInfo(path).fileName() + "”已被修改，是否保存修改？", true);
}

}  // namespace Ofd_Messages
