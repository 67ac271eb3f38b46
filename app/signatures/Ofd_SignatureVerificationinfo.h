#pragma once

#include "Ofd_DialogFrame.h"
#include "SignatureReport.h"

#include <QMap>
#include <QPair>

class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class Ofd_CertificationInfo;

// What verification found of one signature: the verdict with its icon, the signer, a line
// per check with its real outcome, why it is not valid, the signing time and algorithms, and
// a button that shows the signer's certificate. It opens while the signature is being
// verified and is filled when the report arrives.
class Ofd_SignatureVerificationinfo : public Ofd_DialogFrame {
    Q_OBJECT
public:
    explicit Ofd_SignatureVerificationinfo(QWidget* parent = nullptr);

    void setDetails(const QString& time, const QString& digestName, const QString& signatureName, const QString& tool);
    // Shows the report's verdict, checks, reason and signer certificate.
    void setReport(const ofdSession::SignatureReport& report);
    // The document was closed before its signature could be verified.
    void setNotVerified(const QString& why);
    Ofd_CertificationInfo* certificateDialog() const { return m_certificate; }

private slots:
    void on_btn_close_clicked();
    void on_btn_showcertificate_clicked();

private:
    void buildResultArea(QVBoxLayout* column);
    void buildDetailsArea(QVBoxLayout* column);
    void addCheckLine(QGridLayout* grid, const QString& name);
    // Shows `text` with `icon` on the line of check `name`.
    void showCheck(const QString& name, const QString& icon, const QString& text);

    QLabel* m_icon = nullptr;
    QLabel* m_signer = nullptr;
    QLabel* m_reason = nullptr;
    // Check name to its icon and text labels.
    QMap<QString, QPair<QLabel*, QLabel*>> m_checks;
    QLabel* m_time = nullptr;
    QLabel* m_digest = nullptr;
    QLabel* m_method = nullptr;
    QLabel* m_tool = nullptr;
    Ofd_CertificationInfo* m_certificate = nullptr;
    QPushButton* m_showCertificate = nullptr;
};
