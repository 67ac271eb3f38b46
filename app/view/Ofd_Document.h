#pragma once

#include "Ofd_Page.h"

#include <QThread>
#include <QVector>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace ofdSession {
class DocumentSession;
}

// The worker behind one document tab: one thread for the document's lifetime. It opens the
// document, then draws the pages and tiles the view asks for, most urgent first, and hands
// each to the view by value in a queued signal. A new set of wishes replaces the queue; the
// render under way is cancelled when it is no longer wished for. While nothing is asked for
// it measures the pages' boxes, a batch at a time, so that the view's column comes to be
// exact. It keeps no images: the view holds them, counted in bytes.
class Ofd_Document : public QThread {
    Q_OBJECT
public:
    explicit Ofd_Document(QObject* parent = nullptr);
    ~Ofd_Document() override;

    // Stops the thread's work and deletes the controller once its thread has ended, without
    // waiting for it here.
    static void Retire(Ofd_Document* document);
    // Waits for every retired controller to end and deletes it (at exit).
    static void WaitForRetired();

    // Opens the file on the controller's thread: `opened` or `showMsg`, then `openFinished`.
    void open(const QString& path);
    // What to draw from now on, in any order; what is not in it any more is dropped.
    void request(const QVector<Ofd_PageRequest>& wanted);
    // From open() or request() until everything asked for was drawn or dropped.
    bool isBusy() const { return m_busy; }

    QString getDocumentLoc() const { return m_documentLoc; }
    int getTotalPages() const { return m_totalPages; }
    // The open document; null before it opened or when it could not be opened.
    std::shared_ptr<ofdSession::DocumentSession> session() const;
    // The page that the document's Document.xml lists at `pageId`, counted from 1.
    int GetPageIndex(int pageId) const;

signals:
    // Every page's box, those not measured yet estimated by the first page's.
    void opened(int totalPages, QVector<ofdBase::ST_Box> boxes);
    // Measured boxes of pages `first`, `first` + 1, …
    void pagesMeasured(int first, QVector<ofdBase::ST_Box> boxes);
    void pageReady(Ofd_page page);
    void showMsg(QString msg, int errorCode);
    void openStared();
    void openFinished();

protected:
    void run() override;

private:
    enum class Work { Quit, Open, Draw, Measure };
    Work nextWork(Ofd_PageRequest& request);
    void stop();
    void openFile();
    void draw(const Ofd_PageRequest& request);
    void measureSome();

    std::shared_ptr<ofdSession::DocumentSession> m_session;
    mutable std::mutex m_sessionMutex;

    QString m_documentLoc;
    std::atomic<int> m_totalPages{0};
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_busy{false};
    int m_measured = 0;  // pages measured so far (the controller's thread only)
    // Standard rather than Qt locks: the thread sanitizer sees these.
    std::mutex m_requestMutex;
    std::condition_variable m_wake;
    bool m_openPending = false;
    bool m_quit = false;
    QVector<Ofd_PageRequest> m_queue;  // by priority
    Ofd_PageRequest m_drawing;
    bool m_isDrawing = false;
};
