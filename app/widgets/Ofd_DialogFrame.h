#pragma once

#include <QFrame>

class QBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The frame of the viewer's own dialogs: frameless, application-modal, centred on the screen,
// with a grey title bar and a close label. Closing it deletes it; Escape closes it.
class Ofd_DialogFrame : public QFrame {
    Q_OBJECT
public:
    Ofd_DialogFrame(const QString& title, const QSize& size, QWidget* parent);

protected:
    // Where the dialog's own widgets go, below the title bar.
    QVBoxLayout* body() const { return m_body; }
    // Adds a row with "确定" (Return) and "取消" (closes the dialog) at the right of `layout`;
    // returns the "确定" button for the caller to connect.
    QPushButton* addOkCancel(QBoxLayout* layout);
    // Adds the red line that tells why the input was refused, below what is in the body.
    QLabel* addErrorTip();
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QVBoxLayout* m_body;
};
