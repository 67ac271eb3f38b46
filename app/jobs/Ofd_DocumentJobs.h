#pragma once

#include "Ofd_JobThread.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

// The jobs of one document (saving, exporting, printing): each runs on a thread of its own
// and reports by queued signals. The jobs running are counted, so that the window knows when
// it is busy, and closing the document cancels what can be cancelled and waits for the rest
// with the interface still answering.
class Ofd_DocumentJobs : public QObject {
    Q_OBJECT
public:
    enum Kind { Save, SaveAs, Undo, ExportPdf, ExportImages, Print };
    using Work = Ofd_OutputThread::Work;

    explicit Ofd_DocumentJobs(QObject* parent = nullptr) : QObject(parent) {}
    // Cancels every job and waits for it.
    ~Ofd_DocumentJobs() override;

    // Starts a job; false, starting nothing, while another job writes out the document.
    bool start(Kind kind, Work work);
    // Runs a job and returns when it has ended, the interface answering meanwhile; false,
    // with `error` set, when it failed (or could not start).
    bool runAndWait(Kind kind, Work work, QString& error);
    int running() const { return m_jobs.size(); }
    bool isBusy() const { return !m_jobs.isEmpty(); }
    // Exports and print runs stop between pages; saving and undoing run to their end.
    void cancelAll();
    // Cancels what can be cancelled and waits for every job to end, the interface answering.
    void finish();

signals:
    void progress(Ofd_DocumentJobs::Kind kind, int done, int total);
    void finished(Ofd_DocumentJobs::Kind kind, bool ok, bool cancelled, QString error);
    void busyChanged(bool busy);

private:
    struct Job {
        Kind kind;
        QPointer<Ofd_OutputThread> thread;
    };
    void ended(Ofd_OutputThread* thread);
    void waitUntil(const std::function<bool()>& done);

    QVector<Job> m_jobs;
};
