#pragma once

#include "SignatureReport.h"

#include <QMetaType>
#include <QString>
#include <QThread>

#include <memory>

namespace ofdSession {
class DocumentSession;
}

Q_DECLARE_METATYPE(ofdSession::SignatureReport)

// A signing job on a thread of its own. The signature list job verifies every signature of
// a document and sends the signature list text; the verification job verifies one signature
// and sends its report. Results leave by queued signals, by value. A job keeps its document
// alive until it ends; a caller that no longer wants its result drops it. Start jobs with
// Launch: the thread then deletes itself when it ends.
class Ofd_SignThread : public QThread {
    Q_OBJECT
public:
    enum type { AddStamp = 0, SealList = 1, Login = 2, VerifyOne = 3 };

    Ofd_SignThread(type job, std::shared_ptr<const ofdSession::DocumentSession> session, QObject* parent = nullptr);

    // For VerifyOne: the signature's number, from 1.
    void setSignatureNumber(int number) { m_signatureNumber = number; }

    // Starts the job; the thread deletes itself once it ended.
    void Launch();
    // Waits for every job still running (at exit, before the application goes).
    static void WaitForAll();

    // The signature list text of the document (see SignatureListText).
    QString GetSealOutlines() const;

signals:
    void showSealOutlines(QString text);
    void signatureVerified(ofdSession::SignatureReport report);

protected:
    void run() override;

private:
    type m_type;
    std::shared_ptr<const ofdSession::DocumentSession> m_session;
    int m_signatureNumber = 0;
};
