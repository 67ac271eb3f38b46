#pragma once

#include "Ofd_DialogFrame.h"
#include "SignatureReport.h"

#include <QMap>
#include <QPair>

#include <memory>

class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class Ofd_CertificationInfo;
namespace ofdSession {
class DocumentSession;
}

// What verification found of one signature: the verdict with its icon, the signer, a line
// per check with its real outcome, why it is not valid, the signing time and algorithms, and
// a button that shows the signer's certificate. It opens while the signature is being
// verified and is filled when the report arrives.
class Ofd_SignatureVerificationinfo : public Ofd_DialogFrame {
    Q_OBJECT
public:
    explicit Ofd_SignatureVerificationinfo(QWidget* parent = nullptr);

    // Shows the details of signature `number` (from 1) of the session's document and verifies
    // it on a job of its own; verified again whenever the user's trust store changes.
    static Ofd_SignatureVerificationinfo* Open(QWidget* parent,
                                               const std::shared_ptr<ofdSession::DocumentSession>& session, int number);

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
    void verify(const std::shared_ptr<ofdSession::DocumentSession>& session, int number);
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
    std::weak_ptr<ofdSession::DocumentSession> m_session;
    int m_number = 0;
};
