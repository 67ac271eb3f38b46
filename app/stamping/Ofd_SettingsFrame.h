#pragma once

#include "Ofd_DialogFrame.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QThread;

// "设置": the key library the viewer stamps with (UKey 驱动库), a file chosen by the user or
// empty for the usual choice. 测试 loads the library named, away from the interface thread,
// and lists the keys it finds; 确定 keeps the choice, and the next login uses it.
class Ofd_SettingsFrame : public Ofd_DialogFrame {
    Q_OBJECT
public:
    explicit Ofd_SettingsFrame(QWidget* parent = nullptr);
    ~Ofd_SettingsFrame() override;

    QLineEdit* libraryField() const { return m_edtLibrary; }
    QPushButton* testButton() const { return m_btnTest; }
    QLabel* testResult() const { return m_labResult; }
    QPushButton* okButton() const { return m_btnOk; }

private:
    void chooseLibrary();
    void testLibrary();
    void showTestResult(const QString& text);
    void save();

    QLineEdit* m_edtLibrary;
    QPushButton* m_btnTest;
    QLabel* m_labResult;
    QPushButton* m_btnOk;
    QThread* m_test = nullptr;
};
