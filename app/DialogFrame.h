#pragma once

#include <QString>

class QBoxLayout;
class QLabel;
class QWidget;
class Ofd_Lable;

// The look shared by the viewer's own dialogs: frameless, application-modal, centred on the
// screen, with a title bar holding the title and a close image button.
namespace DialogFrame {

// Makes `dialog` a frameless application-modal dialog of `width` × `height`, centred in the
// available screen area, with a thin border; Escape closes it. Its object name must be set.
void MakeDialog(QWidget* dialog, int width, int height);
// Adds the title bar to the top of `column`; the close label closes the dialog.
void AddTitleBar(QWidget* dialog, QBoxLayout* column, const QString& title, const char* titleName,
                 QLabel** titleLabel = nullptr);

}  // namespace DialogFrame
