/*
 * Runs one document's work on its own thread. open() and request() record what is wanted under
 * m_requestMutex and wake the thread. run() then asks nextWork() for each task in turn: a quit
 * first, then a pending open, then the most urgent queued draw, then a batch of page measuring,
 * and otherwise it sleeps on m_wake. openFile() publishes the session under m_sessionMutex, and
 * session() hands out copies of it to any thread. Results leave only by signals, and m_cancel,
 * passed to the renderer, lets request() and stop() cut work short.
 */
#include "Ofd_Document.h"

#include "Ctm.h"
#include "DocumentSession.h"
#include "Logger.h"
#include "PageGeometry.h"
#include "ST_ID.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>

#include <algorithm>

namespace {

using ofdPublic::Logger;

// Pages measured between two looks at the queue.
constexpr int kMeasureBatch = 64;

// Controllers whose thread was still running when their window closed (interface thread only).
QSet<Ofd_Document*>& Retired()
{
    static QSet<Ofd_Document*> retired;
    return retired;
}

// Where the seals of the document's signatures lie on the drawn page.
void AddSeals(const ofdSession::DocumentSession& session, const Ofd_PageRequest& request, Ofd_page& out)
{
    const auto document = session.Document();
    const ofdRender::PageGeometry geometry(out.Box(), request.zoom, request.rotation);
    // Request pages count from 0 and GetPageId is given the page counted from 1; the id found is
    // matched against each stamp's page reference.
    const uint64_t pageId = ofdBase::ST_ID::GetInstance(document->GetPageId(request.page + 1));
    const auto& signatures = document->GetSignatureList();
    for (size_t k = 0; k < signatures.size(); ++k) {
        const ofdBase::SignedInfo& info = signatures[k].GetSignedInfo();
        for (const ofdBase::StampAnnot& stamp : info.GetStampAnnots()) {
            if (stamp.GetPageRef().GetRefID().GetID() != pageId)
                continue;
            // A strip of a seal across pages covers only its part of the boundary; every pixel
            // the seal touches lies under its item.
            const QRect rect = geometry.ToImage(ofdRender::BoxRect(stamp.VisibleBox())).toAlignedRect();
            Seal_Info seal;
            // Signatures count from 1 here, so the third in the list gets 3; each of its stamps on
            // this page adds a seal of its own.
            seal.index = static_cast<int>(k) + 1;
            seal.x = rect.x();
            seal.y = rect.y();
            seal.width = rect.width();
            seal.height = rect.height();
            seal.signedValuePath = QString::fromStdString(signatures[k].GetSignedValuePath());
            seal.signedInfo = info;
            out.AddSealInfo(seal);
        }
    }
}

}  // namespace

Ofd_Document::Ofd_Document(QObject* parent) : QThread(parent)
{
    qRegisterMetaType<Ofd_page>("Ofd_page");
    qRegisterMetaType<QVector<ofdBase::ST_Box>>("QVector<ofdBase::ST_Box>");
}

Ofd_Document::~Ofd_Document()
{
    stop();
    wait();
    if (!m_documentLoc.isEmpty())
        Logger::GetObj()->Info("#####关闭文档：" + m_documentLoc);
}

void Ofd_Document::Retire(Ofd_Document* document)
{
    if (!document)
        return;
    // Disconnected so no further signals reach the closed window; with no parent, the window's
    // deletion cannot destroy the controller while its thread runs.
    document->disconnect();
    document->setParent(nullptr);
    // Listened for before the thread is told to stop: it may end at once.
    Retired().insert(document);
    // remove() succeeds only once, so either this handler or the check below deletes the
    // controller, never both.
    connect(document, &QThread::finished, document, [document] {
        if (Retired().remove(document))
            document->deleteLater();
    });
    document->stop();
    // When the thread is not running, the controller is deleted here rather than waiting for a
    // finished signal.
    if (!document->isRunning() && Retired().remove(document))
        delete document;
}

void Ofd_Document::WaitForRetired()
{
    // Those that ended already wait for their deferred deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The set is copied and emptied before deleting, so a finished handler that still runs finds
    // its controller gone and cannot delete it again.
    const QSet<Ofd_Document*> retired = Retired();
    Retired().clear();
    for (Ofd_Document* document : retired)
        delete document;  // the destructor waits for the thread
}

void Ofd_Document::stop()
{
    std::lock_guard<std::mutex> lock(m_requestMutex);
    m_quit = true;
    m_cancel = true;
    m_wake.notify_all();
}

void Ofd_Document::open(const QString& path)
{
    m_busy = true;
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_documentLoc = path;
        m_openPending = true;
        m_wake.notify_all();
    }
    // A thread already running takes the new path through m_openPending; two open() calls before
    // it looks open only the latest path.
    if (!isRunning())
        start();
}

void Ofd_Document::request(const QVector<Ofd_PageRequest>& wanted)
{
    std::lock_guard<std::mutex> lock(m_requestMutex);
    m_queue = wanted;
    // Equal priorities keep the caller's order: priorities 2, 0, 1 are drawn as 0, 1, 2.
    std::stable_sort(m_queue.begin(), m_queue.end(),
                     [](const Ofd_PageRequest& a, const Ofd_PageRequest& b) { return a.priority < b.priority; });
    if (m_isDrawing) {
        // When the image being drawn (same page, tile and generation) is still wished for, its
        // entry is removed so it is not drawn twice; otherwise the render is cancelled.
        const auto same = [this](const Ofd_PageRequest& other) { return other.SameImage(m_drawing); };
        const auto kept = std::find_if(m_queue.begin(), m_queue.end(), same);
        if (kept == m_queue.end())
            m_cancel = true;
        else
            m_queue.erase(kept);  // under way already
    } else if (!m_queue.isEmpty()) {
        m_cancel = true;  // stops a batch of measuring
    }
    m_busy = m_openPending || m_isDrawing || !m_queue.isEmpty();
    m_wake.notify_all();
}

std::shared_ptr<ofdSession::DocumentSession> Ofd_Document::session() const
{
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    return m_session;
}

int Ofd_Document::GetPageIndex(int pageId) const
{
    const auto document = session();
    return document ? document->Document()->GetPageIndex(std::to_string(pageId)) : 0;
}

Ofd_Document::Work Ofd_Document::nextWork(Ofd_PageRequest& request)
{
    std::unique_lock<std::mutex> lock(m_requestMutex);
    // Reaching here means the previous draw ended, so request() stops comparing wishes with it.
    m_isDrawing = false;
    const auto measuring = [this] { return session() && m_measured < m_totalPages; };
    for (;;) {
        if (m_quit)
            return Work::Quit;
        if (m_openPending) {
            m_openPending = false;
            return Work::Open;
        }
        if (!m_queue.isEmpty()) {
            request = m_queue.takeFirst();
            m_drawing = request;
            m_isDrawing = true;
            // A cancel aimed at the earlier render is cleared so it cannot stop this one.
            m_cancel = false;
            return Work::Draw;
        }
        // Reached only with nothing to open or draw: measuring does not count as busy.
        m_busy = false;
        if (measuring()) {
            m_cancel = false;  // set again by the next wish
            return Work::Measure;
        }
        m_wake.wait(lock);
    }
}

void Ofd_Document::run()
{
    for (;;) {
        Ofd_PageRequest request;
        switch (nextWork(request)) {
        case Work::Quit:
            return;
        case Work::Open:
            openFile();
            break;
        case Work::Draw:
            draw(request);
            break;
        case Work::Measure:
            measureSome();
            break;
        }
    }
}

void Ofd_Document::openFile()
{
    emit openStared();
    QString path;
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        path = m_documentLoc;
    }
    Logger::GetObj()->Info("#####open file = " + path);
    std::string error;
    std::string reason;
    std::shared_ptr<ofdSession::DocumentSession> loaded =
        ofdSession::DocumentSession::Open(QFile::encodeName(path).toStdString(), error, &reason);
    // A document without pages counts as not opened, with its own reason in the message.
    if (loaded && loaded->PageCount() < 1) {
        Logger::GetObj()->Info("解析失败 总页数小于1");
        reason = "文档没有页面";
        loaded.reset();
    }
    if (!loaded) {
        Logger::GetObj()->Error("OpenFile:解析失败");
        emit showMsg("解析失败：" + path + "\n" + QString::fromStdString(reason), -1);
        emit openFinished();
        return;
    }
    m_totalPages = loaded->PageCount();
    {
        std::lock_guard<std::mutex> lock(m_sessionMutex);
        m_session = loaded;
    }
    // Page 0's box is known already, so measuring starts at page 1.
    m_measured = 1;
    Logger::GetObj()->Info("总页数：" + QString::number(m_totalPages));
    // Every page first gets page 0's box, ten copies for ten pages, which pagesMeasured later
    // corrects batch by batch.
    emit opened(m_totalPages, QVector<ofdBase::ST_Box>(m_totalPages, loaded->PageBox(0)));
    emit openFinished();
}

void Ofd_Document::measureSome()
{
    const auto document = session();
    const int first = m_measured;
    // With 200 pages the batches are pages 1 to 64, 65 to 128, 129 to 192 and 193 to 199.
    const int end = std::min<int>(m_totalPages, first + kMeasureBatch);
    QVector<ofdBase::ST_Box> boxes;
    // A new wish sets m_cancel and ends the batch early; m_measured grows only by the pages
    // measured, so the next batch resumes there.
    for (int page = first; page < end && !m_cancel; ++page)
        boxes.append(document->PageBox(page));
    m_measured = first + boxes.size();
    if (!boxes.isEmpty())
        emit pagesMeasured(first, boxes);
}

void Ofd_Document::draw(const Ofd_PageRequest& request)
{
    const auto document = session();
    if (!document || request.page < 0 || request.page >= m_totalPages)
        return;
    ofdSession::RenderRequest render;
    render.pageIndex = request.page;
    render.zoom = request.zoom;
    render.rotation = request.rotation;
    render.devicePixelRatio = request.devicePixelRatio;
    render.tile = request.tile;
    // request() and stop() set m_cancel to abandon this render; a cancelled result sends nothing.
    render.cancel = &m_cancel;
    const ofdSession::RenderResult result = document->Render(render);
    if (result.cancelled)
        return;
    if (result.image.isNull())
        Logger::GetObj()->Warning(
            QString("第%1页绘制失败：%2").arg(request.page + 1).arg(QString::fromStdString(result.error)));
    Ofd_page page(request);
    page.SetPageContent(result.image);
    page.SetBox(document->PageBox(request.page));
    AddSeals(*document, request, page);
    emit pageReady(page);
}
