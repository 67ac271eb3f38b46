#pragma once

#include "Ofd_Page.h"

#include <QMap>
#include <QThread>
#include <QVector>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace ofdSession {
class DocumentSession;
}

// The worker behind one document tab: one thread for the document's lifetime. The window sets up a request and
// submits it; the thread opens the document or renders the current page and its neighbours
// at the document's own zoom and rotation, keeps them in a small cache and hands each page
// to the window by value in a queued signal. A new request or closing the tab stops the
// running one through the user-break flag, which also cancels the render in progress.
class Ofd_Document : public QThread {
    Q_OBJECT
public:
    enum RequstType { Open = 0, PageChanged = 1, Rotate = 2, Zoom = 3, None = 4, Refresh = 5 };

    explicit Ofd_Document(QObject* parent = nullptr);
    ~Ofd_Document() override;

    // Stops the thread's work and deletes the controller once its thread has ended, without
    // waiting for it here.
    static void Retire(Ofd_Document* document);
    // Waits for every retired controller to end and deletes it (at exit).
    static void WaitForRetired();

    // Carries out the request the setters describe on the document's thread.
    void submit();
    // From submit() until the request was carried out.
    bool isBusy() const { return m_busy; }

    // Set while not busy.
    void setDocumentLoc(const QString& path) { m_documentLoc = path; }
    void setNextAngle(int angle) { m_nextAngle = angle; }
    void setNextRadio(float ratio) { m_nextRatio = ratio; }
    void setCurrPage(int page);
    void setRequestType(RequstType type) { m_requestType = type; }
    void setDevicePixelRatio(double ratio) { m_devicePixelRatio = ratio; }
    // Pages and sizes carry the generation of the view they were made for.
    void setGeneration(int generation) { m_generation = generation; }
    // May be set while busy.
    void setUserBreak(bool userBreak) { m_userBreak = userBreak; }

    RequstType getRequestType() const { return m_requestType; }
    bool getUserBreak() const { return m_userBreak; }
    int getTotalPages() const { return m_totalPages; }
    QString getDocumentLoc() const { return m_documentLoc; }
    // The open document; null before it opened or when it could not be opened.
    std::shared_ptr<ofdSession::DocumentSession> session() const;
    // The page that the document's Document.xml lists at `pageId`, counted from 1.
    int GetPageIndex(int pageId) const;
    // Pages held in the cache, in ascending order (for the window and tests).
    QVector<int> cachedPages() const;

signals:
    void opened(int totalPages);
    void pageSizes(int generation, QVector<QSize> sizes);
    void pageReady(int generation, int index, Ofd_page page);
    void removePage(int generation, int index, QSize size);
    void showMsg(QString msg, int errorCode);
    void openStared();
    void openFinished();

protected:
    // The request loop.
    void run() override;

private:
    void stop();
    void carryOut();
    int openFile(const QString& path);
    void getPageContents(float ratio, int angle);
    QVector<QSize> computePageSizes(float ratio, int angle) const;
    // Renders page `page`; false when the render was cancelled.
    bool renderPage(int page, float ratio, int angle, Ofd_page& out) const;
    void dropFarPages(const QVector<QSize>& sizes);

    std::shared_ptr<ofdSession::DocumentSession> m_session;
    mutable std::mutex m_sessionMutex;

    mutable std::mutex m_cacheMutex;
    QMap<int, Ofd_page> m_pageCache;

    QString m_documentLoc;
    float m_nextRatio = 1.0f;
    int m_nextAngle = 0;
    double m_devicePixelRatio = 1.0;
    int m_generation = 0;
    int m_currentPage = 1;
    std::atomic<int> m_totalPages{0};
    std::atomic<bool> m_userBreak{false};
    std::atomic<bool> m_busy{false};
    // Standard rather than Qt locks: the thread sanitizer sees these.
    std::mutex m_requestMutex;
    std::condition_variable m_wake;
    bool m_pending = false;
    bool m_quit = false;
    RequstType m_requestType = None;
};
