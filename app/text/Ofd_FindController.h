#pragma once

#include "FindResults.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QRectF>

#include <memory>

namespace ofdSession {
class DocumentSession;
}
class Ofd_FindThread;

// Finding text in one document: runs each search on a job of its own, page by page from the
// page in view, collects the matches as they come and keeps the one the user is at. A new
// search cancels the one still running. Pages are counted from 0.
class Ofd_FindController : public QObject {
    Q_OBJECT
public:
    explicit Ofd_FindController(QObject* parent = nullptr);

    // A document opened: its matches are those of a new search.
    void setDocument(std::weak_ptr<const ofdSession::DocumentSession> document);
    // An empty query clears the matches.
    void find(const QString& query, bool matchCase, int firstPage);
    void clear();
    void next();
    void previous();

    bool isSearching() const { return !m_thread.isNull(); }
    const FindResults& results() const { return m_results; }

signals:
    // The number of matches, the current one counted from 1 (0 for none).
    void countChanged(int current, int total, bool searching);
    // The marks of a page, or of every page, changed.
    void pageMarksChanged(int page);
    void allMarksChanged();
    // The user is at a match: show it.
    void currentMatchChanged(int page, QRectF firstBoxMm);

private:
    void pageSearched(int page, const std::vector<ofdRender::TextMatch>& matches);
    void searchFinished(bool cancelled);
    void stopSearch();
    void move(bool forward);
    void reportCount();
    void reportCurrent();

    std::weak_ptr<const ofdSession::DocumentSession> m_document;
    FindResults m_results;
    QPointer<Ofd_FindThread> m_thread;
    int m_search = 0;
    QElapsedTimer m_elapsed;
};
