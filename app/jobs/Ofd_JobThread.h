#pragma once

#include "TextSearch.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace ofdSession {
class DocumentSession;
}

// Work away from the interface thread that can be stopped: cancel() sets the flag the work
// checks between steps; nothing ends a job by force. Results go out by queued signals, by
// value. A launched job deletes itself once it has ended; deleting a job still running (with
// its owner) cancels it and waits for it.
class Ofd_JobThread : public QThread {
    Q_OBJECT
public:
    explicit Ofd_JobThread(QObject* parent) : QThread(parent) {}
    ~Ofd_JobThread() override { stop(); }

    void launch();
    void cancel() { m_cancel = true; }
    bool isCancelled() const { return m_cancel; }

protected:
    const std::atomic<bool>* cancelFlag() const { return &m_cancel; }
    // Cancels and waits; every job's destructor calls it first, as run() uses its members.
    void stop();

private:
    std::atomic<bool> m_cancel{false};
};

// Searches a document for a text, page by page from `firstPage` round to the page before it.
class Ofd_FindThread final : public Ofd_JobThread {
    Q_OBJECT
public:
    Ofd_FindThread(std::shared_ptr<const ofdSession::DocumentSession> document, const QString& query, bool matchCase,
                   int firstPage, QObject* parent);
    ~Ofd_FindThread() override { stop(); }

signals:
    // After each page (counted from 0) with its matches, maybe none.
    void pageSearched(int page, std::vector<ofdRender::TextMatch> matches);
    void searchFinished(bool cancelled);

protected:
    void run() override;

private:
    std::shared_ptr<const ofdSession::DocumentSession> m_document;
    QString m_query;
    bool m_matchCase;
    int m_firstPage;
};

// Reads the text of one page (counted from 0).
class Ofd_PageTextThread final : public Ofd_JobThread {
    Q_OBJECT
public:
    Ofd_PageTextThread(std::shared_ptr<const ofdSession::DocumentSession> document, int page, QObject* parent);
    ~Ofd_PageTextThread() override { stop(); }

signals:
    // Not sent when the job was cancelled.
    void textReady(int page, ofdRender::PageText text);

protected:
    void run() override;

private:
    std::shared_ptr<const ofdSession::DocumentSession> m_document;
    int m_page;
};

// Writes pages somewhere (a printer, a PDF file), reporting each page done.
class Ofd_OutputThread final : public Ofd_JobThread {
    Q_OBJECT
public:
    using Progress = std::function<void(int done, int total)>;
    // True when every page was written; `error` says why not.
    using Work = std::function<bool(const std::atomic<bool>* cancel, const Progress& progress, QString& error)>;

    Ofd_OutputThread(Work work, QObject* parent);
    ~Ofd_OutputThread() override { stop(); }

signals:
    void pageDone(int done, int total);
    void outputFinished(bool ok, bool cancelled, QString error);

protected:
    void run() override;

private:
    Work m_work;
};

Q_DECLARE_METATYPE(std::vector<ofdRender::TextMatch>)
Q_DECLARE_METATYPE(ofdRender::PageText)
