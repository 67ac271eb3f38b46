#pragma once

#include "Ofd_DialogFrame.h"

class QLabel;
class QLineEdit;
class QPushButton;
class Ofd_SealPreviewFrame;
class Ofd_SignThread;

// "UKey安全印章": asks for the key's PIN and logs in on a sign job. On opening it tells the
// wrong PINs the key still allows, or that it is locked or missing. On success it opens the
// seal preview with the key's seals and closes; on failure it says why, in its one error line,
// and stays open for another try. The PIN is never logged.
class Ofd_PinInputFrame : public Ofd_DialogFrame {
    Q_OBJECT
public:
    explicit Ofd_PinInputFrame(QWidget* parent = nullptr);
    ~Ofd_PinInputFrame() override;

    void setIsChangeCursor(bool changeCursor) { m_changeCursor = changeCursor; }
    QLineEdit* pinField() const { return m_edtPin; }
    QLabel* errorLabel() const { return m_labTipError; }
    QLabel* tipLabel() const { return m_labTip; }
    QPushButton* okButton() const { return m_btnOk; }

signals:
    // The preview with the key's seals is on screen (this dialog closes next).
    void previewShown(Ofd_SealPreviewFrame* preview);

public slots:
    void on_btn_ok_clicked();
    void loginFailed(int err, const QString& message, bool locked);
    void loginSucceed();
    void keyStateRead(int triesLeft, bool locked, const QString& problem);

private:
    void loginEnded();
    void showLocked(const QString& message);

    QLabel* m_labTip;
    QLineEdit* m_edtPin;
    QLabel* m_labTipError;
    QPushButton* m_btnOk;
    Ofd_SignThread* m_loginThread = nullptr;
    Ofd_SignThread* m_stateThread = nullptr;
    bool m_changeCursor = false;
};
