#pragma once

#include <QString>

class QWidget;

// The viewer's message boxes: titled "提示", with Chinese button texts.
namespace Ofd_Messages {

enum Answer { Yes, No, Cancel };

void Warning(QWidget* parent, const QString& text);
void Critical(QWidget* parent, const QString& title, const QString& text);
// Yes "是" and No "否", and Cancel "取消" when `withCancel`; closing the box answers Cancel
// (No without a Cancel button).
Answer Question(QWidget* parent, const QString& text, bool withCancel);
// Whether to save the changes of the document in `path` before it closes: Yes, No or Cancel.
Answer AskToSave(QWidget* parent, const QString& path);

}  // namespace Ofd_Messages
