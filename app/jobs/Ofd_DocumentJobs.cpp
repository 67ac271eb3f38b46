/*
 * Tracks one document's output threads in a list. start refuses while the list is not empty, so at
 * most one job runs. When a thread ends, it is removed from the list before finished is sent, so
 * handlers of finished already see the new busy state. runAndWait and finish both wait through
 * waitUntil's local event loop.
 */
#include "Ofd_DocumentJobs.h"

#include <QEventLoop>

Ofd_DocumentJobs::~Ofd_DocumentJobs()
{
    for (const Job& job : m_jobs) {
        if (job.thread) {
            // Disconnected first so no finished handler reaches this object during destruction.
            // Every job, saving included, is cancelled and waited for. A null pointer means the
            // thread has already deleted itself.
            job.thread->disconnect(this);
            job.thread->cancel();
            job.thread->wait();
        }
    }
}

bool Ofd_DocumentJobs::start(Kind kind, Work work)
{
    if (isBusy())
        return false;
    auto* thread = new Ofd_OutputThread(std::move(work), this);
    connect(thread, &Ofd_OutputThread::pageDone, this,
            [this, kind](int done, int total) { emit progress(kind, done, total); });
    connect(thread, &Ofd_OutputThread::outputFinished, this, [this, kind, thread](bool ok, bool cancelled, QString error) {
        ended(thread);
        emit finished(kind, ok, cancelled, error);
    });
    m_jobs.append({kind, thread});
    if (m_jobs.size() == 1)
        emit busyChanged(true);
    thread->launch();
    return true;
}

void Ofd_DocumentJobs::ended(Ofd_OutputThread* thread)
{
    for (int i = 0; i < m_jobs.size(); ++i) {
        if (m_jobs[i].thread == thread) {
            m_jobs.remove(i);
            break;
        }
    }
    if (m_jobs.isEmpty())
        emit busyChanged(false);
}

bool Ofd_DocumentJobs::runAndWait(Kind kind, Work work, QString& error)
{
    bool ended = false;
    bool succeeded = false;
    const QMetaObject::Connection result =
        connect(this, &Ofd_DocumentJobs::finished, this, [&](Kind, bool ok, bool, QString why) {
            ended = true;
            succeeded = ok;
            error = why;
        });
    if (!start(kind, std::move(work))) {
        disconnect(result);
        error = "文档正在保存或导出，请稍后再试。";
        return false;
    }
    waitUntil([&ended] { return ended; });
    disconnect(result);
    return succeeded;
}

void Ofd_DocumentJobs::cancelAll()
{
    for (const Job& job : m_jobs) {
        // Save, SaveAs and Undo are not cancelled, so finish waits for them to end.
        if (job.thread && (job.kind == ExportPdf || job.kind == ExportImages || job.kind == Print))
            job.thread->cancel();
    }
}

void Ofd_DocumentJobs::finish()
{
    cancelAll();
    waitUntil([this] { return !isBusy(); });
}

void Ofd_DocumentJobs::waitUntil(const std::function<bool()>& done)
{
    if (done())
        return;
    // A job ends only while the loop turns, so the loop is running when it is told to quit.
    QEventLoop loop;
    const QMetaObject::Connection quit = connect(this, &Ofd_DocumentJobs::finished, &loop, [&loop, &done] {
        if (done())
            loop.quit();
    });
    // User input is held back while waiting, but other events, including the queued job signals,
    // are handled.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    disconnect(quit);
}
