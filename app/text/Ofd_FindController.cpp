/*
 * Runs one search at a time on an Ofd_FindThread and feeds each page it reports into FindResults.
 * Every search takes a new number in m_search. The thread's signals pass through lambdas that drop
 * results from older searches. stopSearch also disconnects and cancels the running thread. Each
 * change ends with countChanged. Marks are redrawn per page or for all pages, and
 * currentMatchChanged follows the user's match.
 */
#include "Ofd_FindController.h"

#include "DocumentSession.h"
#include "Logger.h"
#include "Ofd_JobThread.h"

Ofd_FindController::Ofd_FindController(QObject* parent) : QObject(parent) {}

void Ofd_FindController::setDocument(std::weak_ptr<const ofdSession::DocumentSession> document)
{
    m_document = std::move(document);
    clear();
}

void Ofd_FindController::stopSearch()
{
    // The number goes up even without a thread, so signals still queued from an earlier search are
    // dropped.
    ++m_search;
    if (!m_thread)
        return;
    m_thread->disconnect(this);
    m_thread->cancel();
    m_thread = nullptr;
}

void Ofd_FindController::clear()
{
    stopSearch();
    m_results.Clear();
    emit allMarksChanged();
    reportCount();
}

void Ofd_FindController::find(const QString& query, bool matchCase, int firstPage)
{
    // Clearing first means an empty query or a closed document ends with no matches and a count of
    // 0 of 0.
    clear();
    const auto document = m_document.lock();
    if (query.isEmpty() || !document)
        return;
    m_elapsed.start();
    m_thread = new Ofd_FindThread(document, query, matchCase, firstPage, this);
    // Results of a search that was replaced may still be on their way: they are dropped.
    const int search = ++m_search;
    connect(m_thread, &Ofd_FindThread::pageSearched, this,
            [this, search](int page, const std::vector<ofdRender::TextMatch>& matches) {
                if (search == m_search)
                    pageSearched(page, matches);
            });
    connect(m_thread, &Ofd_FindThread::searchFinished, this, [this, search](bool cancelled) {
        if (search == m_search)
            searchFinished(cancelled);
    });
    m_thread->launch();
    // Sent after m_thread is set, so the count reads as searching.
    reportCount();
}

void Ofd_FindController::pageSearched(int page, const std::vector<ofdRender::TextMatch>& matches)
{
    const bool hadCurrent = m_results.CurrentMatch() != nullptr;
    m_results.AddPage(page, matches);
    // Only pages that have matches need their marks redrawn.
    if (!matches.empty())
        emit pageMarksChanged(page);
    // Only the first match found is shown; later pages do not move the view.
    if (!hadCurrent && m_results.CurrentMatch())
        reportCurrent();
    reportCount();
}

void Ofd_FindController::searchFinished(bool cancelled)
{
    // Clearing the pointer first makes isSearching false for the last count.
    m_thread = nullptr;
    // A cancelled search is not logged.
    if (!cancelled)
        ofdPublic::Logger::GetObj()->Info(
            QString("查找完成：%1处匹配，用时%2毫秒").arg(m_results.Count()).arg(m_elapsed.elapsed()));
    reportCount();
}

void Ofd_FindController::next() { move(true); }

void Ofd_FindController::previous() { move(false); }

void Ofd_FindController::move(bool forward)
{
    const ofdRender::TextMatch* before = m_results.CurrentMatch();
    // The page left behind must redraw its current mark. When the match stays on that page,
    // reportCurrent redraws it anyway.
    const int oldPage = before ? before->page : -1;
    if (!(forward ? m_results.Next() : m_results.Previous()))
        return;
    if (oldPage >= 0 && oldPage != m_results.CurrentMatch()->page)
        emit pageMarksChanged(oldPage);
    reportCurrent();
    reportCount();
}

void Ofd_FindController::reportCurrent()
{
    const ofdRender::TextMatch* match = m_results.CurrentMatch();
    // Callers only call this once a current match exists, so match is never null here.
    emit pageMarksChanged(match->page);
    emit currentMatchChanged(match->page, match->boxes.empty() ? QRectF() : match->boxes.front());
}

void Ofd_FindController::reportCount()
{
    // Current is -1 when there is no match, which is reported as 0.
    emit countChanged(m_results.Current() + 1, m_results.Count(), isSearching());
}
