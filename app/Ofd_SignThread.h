#pragma once

#include "Ofd_Global.h"

#include <QPointF>
#include <QString>
#include <QThread>

#include <memory>

namespace ofdSession {
class DocumentSession;
class StampWorkflow;
}  // namespace ofdSession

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

// A job on the USB key, away from the interface thread: logging in with the PIN, or stamping.
// Results come back by queued signals, by value. The job keeps the workflow and the document
// alive until it ends.
class Ofd_SignThread : public QThread {
    Q_OBJECT
public:
    enum type { AddStamp = 0, Login = 2 };
    // Result codes of addStampFinished.
    enum StampOutcome { Stamped = 0, Failed = -1, WouldBreakSignatures = 1 };

    Ofd_SignThread(type jobType, std::shared_ptr<ofdSession::StampWorkflow> workflow, QObject* parent = nullptr);

    void setPwd(const QString& pin) { m_pin = pin; }
    void setStampJob(const Ofd_StampJob& job) { m_job = job; }
    const Ofd_StampJob& stampJob() const { return m_job; }

signals:
    // `message` says why, with the tries left; `locked` when the key refuses every PIN now.
    void loginFailed(int err, QString message, bool locked);
    void loginSucceed();
    // `message` says why it failed, or which signatures the stamp would make invalid.
    void addStampFinished(int result, QString message);

protected:
    void run() override;

private:
    void login();
    void addStamp();

    type m_type;
    std::shared_ptr<ofdSession::StampWorkflow> m_workflow;
    QString m_pin;
    Ofd_StampJob m_job;
};
