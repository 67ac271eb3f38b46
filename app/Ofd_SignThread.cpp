/*
 * Runs a signature job on a worker thread and sends its result back by signal. Launch detaches the
 * job from its parent and records it in a set; when the job finishes, it removes itself from the
 * set and is deleted. WaitForAll empties that set first, then waits for and deletes each job
 * itself, so the finished handler finds nothing to remove and no job is deleted twice.
 */
#include "Ofd_SignThread.h"

#include "DocumentSession.h"
#include "SignatureListText.h"

#include <QSet>

namespace {

// Jobs started and not yet ended (interface thread only).
QSet<Ofd_SignThread*>& Running()
{
    static QSet<Ofd_SignThread*> running;
    return running;
}

}  // namespace

Ofd_SignThread::Ofd_SignThread(type job, std::shared_ptr<const ofdSession::DocumentSession> session, QObject* parent)
    : QThread(parent), m_type(job), m_session(std::move(session))
{
    // The report travels by value through queued signals, which needs the type registered under
    // this name.
    qRegisterMetaType<ofdSession::SignatureReport>("ofdSession::SignatureReport");
}

void Ofd_SignThread::Launch()
{
    setParent(nullptr);
    Running().insert(this);
    connect(this, &QThread::finished, this, [this] {
        if (Running().remove(this))
            deleteLater();
    });
    start(QThread::InheritPriority);
}

void Ofd_SignThread::WaitForAll()
{
    const QSet<Ofd_SignThread*> running = Running();
    Running().clear();
    for (Ofd_SignThread* job : running) {
        job->wait();
        delete job;
    }
}

QString Ofd_SignThread::GetSealOutlines() const
{
    return SignatureListText(*m_session->Document(), m_session->VerifyAll());
}

void Ofd_SignThread::run()
{
    if (!m_session)
        return;
    switch (m_type) {
    case SealList:
        emit showSealOutlines(GetSealOutlines());
        break;
    case VerifyOne:
        emit signatureVerified(m_session->Verify(m_signatureNumber));
        break;
    default:
        break;
    }
}
