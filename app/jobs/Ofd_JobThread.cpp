/*
 * Provides the worker threads a document's background jobs run on. The base either deletes itself
 * after finishing or is stopped by a blocking cancel. On it sit a text search, the text of one
 * page, and a generic output job. Each passes the base's cancel flag into the document call and
 * reports by signals.
 */
#include "Ofd_JobThread.h"

#include "DocumentSession.h"

void Ofd_JobThread::launch()
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    start();
}

void Ofd_JobThread::stop()
{
    cancel();
    // Blocks the calling thread until run returns.
    wait();
}

Ofd_FindThread::Ofd_FindThread(std::shared_ptr<const ofdSession::DocumentSession> document, const QString& query,
                               bool matchCase, int firstPage, QObject* parent)
    : Ofd_JobThread(parent), m_document(std::move(document)), m_query(query), m_matchCase(matchCase),
      m_firstPage(firstPage)
{
    // Match lists travel by value through queued signals, which needs the type registered.
    qRegisterMetaType<std::vector<ofdRender::TextMatch>>("std::vector<ofdRender::TextMatch>");
}

void Ofd_FindThread::run()
{
    ofdSession::FindRequest request;
    request.query = m_query.toStdString();
    request.matchCase = m_matchCase;
    request.firstPage = m_firstPage;
    request.cancel = cancelFlag();
    bool cancelled = false;
    m_document->Find(
        request, [this](int page, const std::vector<ofdRender::TextMatch>& matches) { emit pageSearched(page, matches); },
        &cancelled);
    // Reported as cancelled if either the search says so or the flag was raised.
    emit searchFinished(cancelled || isCancelled());
}

Ofd_PageTextThread::Ofd_PageTextThread(std::shared_ptr<const ofdSession::DocumentSession> document, int page,
                                       QObject* parent)
    : Ofd_JobThread(parent), m_document(std::move(document)), m_page(page)
{
    qRegisterMetaType<ofdRender::PageText>("ofdRender::PageText");
}

void Ofd_PageTextThread::run()
{
    ofdRender::PageText text = m_document->Text(m_page, cancelFlag());
    // A cancelled extraction sends nothing, so a receiver gets no text after cancelling.
    if (!isCancelled())
        emit textReady(m_page, std::move(text));
}

Ofd_OutputThread::Ofd_OutputThread(Work work, QObject* parent) : Ofd_JobThread(parent), m_work(std::move(work)) {}

void Ofd_OutputThread::run()
{
    QString error;
    const bool ok = m_work(cancelFlag(), [this](int done, int total) { emit pageDone(done, total); }, error);
    // `cancelled` is the flag's state at the end, even when the work returned success.
    emit outputFinished(ok, isCancelled(), error);
}
