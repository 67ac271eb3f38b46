#pragma once

#include "Ofd_StampingState.h"
#include "SignatureReport.h"

#include <QMetaType>
#include <QPointF>
#include <QString>
#include <QThread>

#include <memory>
#include <vector>

namespace ofdSession {
class DocumentSession;
class StampWorkflow;
}  // namespace ofdSession

Q_DECLARE_METATYPE(ofdSession::SignatureReport)

// Every signature of one document snapshot, verified.
struct Ofd_Verification {
    std::shared_ptr<const ofdBase::OFDReader> document;
    std::vector<ofdSession::SignatureReport> reports;
};
Q_DECLARE_METATYPE(Ofd_Verification)

// What a stamp job stamps: where the user clicked, in page millimetres, and how.
struct Ofd_StampJob {
    std::shared_ptr<ofdSession::DocumentSession> document;
    int sealIndex = 0;
    int pageIndex = 0;  // the page clicked, from 0
    QPointF centreMm;   // the seal's centre on that page
    double widthMm = 0;
    Ofd_StampPlan plan;
    // Stamp even when it makes a valid signature invalid (the user agreed).
    bool force = false;
};

// A signing job away from the interface thread: on the USB key, reading what it shows without
// a PIN, logging in with the PIN or stamping; on a document, verifying every signature for the signature list or one for its
// details. Results come back by queued signals, by value. The job keeps the workflow or the
// document alive until it ends.
class Ofd_SignThread : public QThread {
    Q_OBJECT
public:
    enum type { AddStamp = 0, SealList = 1, Login = 2, VerifyOne = 3, KeyState = 4 };
    // Result codes of addStampFinished.
    enum StampOutcome { Stamped = 0, Failed = -1, WouldBreakSignatures = 1 };

    // A job on the key (AddStamp, Login, KeyState).
    Ofd_SignThread(type jobType, std::shared_ptr<ofdSession::StampWorkflow> workflow, QObject* parent = nullptr);
    // A verification job (SealList, VerifyOne).
    Ofd_SignThread(type jobType, std::shared_ptr<const ofdSession::DocumentSession> document, QObject* parent = nullptr);

    void setPwd(const QString& pin) { m_pin = pin; }
    void setStampJob(const Ofd_StampJob& job) { m_job = job; }
    const Ofd_StampJob& stampJob() const { return m_job; }
    // For VerifyOne: the signature's number, from 1.
    void setSignatureNumber(int number) { m_signatureNumber = number; }

    // Starts a job whose owner does not wait for it: the thread deletes itself once it ended.
    void Launch();
    // Waits for every launched job still running (at exit, before the application goes).
    static void WaitForAll();

signals:
    // `message` says why, with the tries left; `locked` when the key refuses every PIN now.
    void loginFailed(int err, QString message, bool locked);
    void loginSucceed();
    // Before a login: the wrong PINs still allowed (-1 when the key cannot tell), whether the
    // key is locked, and why it cannot be used (empty when it can).
    void keyStateRead(int triesLeft, bool locked, QString problem);
    // `message` says why it failed, or which signatures the stamp would make invalid.
    void addStampFinished(int result, QString message);
    void signaturesVerified(Ofd_Verification verification);
    void signatureVerified(ofdSession::SignatureReport report);

protected:
    void run() override;

private:
    void login();
    void readKeyState();
    void addStamp();

    type m_type;
    std::shared_ptr<ofdSession::StampWorkflow> m_workflow;
    std::shared_ptr<const ofdSession::DocumentSession> m_document;
    QString m_pin;
    Ofd_StampJob m_job;
    int m_signatureNumber = 0;
};
