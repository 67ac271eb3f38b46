#include "Ofd_Document.h"

#include "Ctm.h"
#include "DocumentSession.h"
#include "Logger.h"
#include "PageGeometry.h"
#include "Units.h"
#include "ST_ID.h"
#include "ViewRules.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QSet>

namespace {

using ofdPublic::Logger;

// Controllers whose thread was still running when their window closed (interface thread only).
QSet<Ofd_Document*>& Retired()
{
    static QSet<Ofd_Document*> retired;
    return retired;
}

float RenderZoom(float ratio) { return ratio * ofdBase::kViewerZoomFactor; }

}  // namespace

Ofd_Document::Ofd_Document(QObject* parent) : QThread(parent)
{
    qRegisterMetaType<Ofd_page>("Ofd_page");
    qRegisterMetaType<QVector<QSize>>("QVector<QSize>");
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
    document->disconnect();
    document->setParent(nullptr);
    // Listened for before the thread is told to stop: it may end at once.
    Retired().insert(document);
    connect(document, &QThread::finished, document, [document] {
        if (Retired().remove(document))
            document->deleteLater();
    });
    document->stop();
    if (!document->isRunning() && Retired().remove(document))
        delete document;
}

void Ofd_Document::WaitForRetired()
{
    // Those that ended already wait for their deferred deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QSet<Ofd_Document*> retired = Retired();
    Retired().clear();
    for (Ofd_Document* document : retired)
        delete document;  // the destructor waits for the thread
}

void Ofd_Document::stop()
{
    std::lock_guard<std::mutex> lock(m_requestMutex);
    m_quit = true;
    m_userBreak = true;
    m_wake.notify_all();
}

void Ofd_Document::submit()
{
    m_busy = true;
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_pending = true;
        m_wake.notify_all();
    }
    if (!isRunning())
        start();
}

void Ofd_Document::run()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_requestMutex);
            m_wake.wait(lock, [this] { return m_pending || m_quit; });
            if (m_quit)
                return;
            m_pending = false;
        }
        carryOut();
        m_busy = false;
    }
}

void Ofd_Document::setCurrPage(int page)
{
    m_currentPage = page;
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

QVector<int> Ofd_Document::cachedPages() const
{
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    return m_pageCache.keys().toVector();
}

void Ofd_Document::carryOut()
{
    switch (m_requestType) {
    case Open:
        emit openStared();
        if (openFile(m_documentLoc) != 0) {
            qDebug() << "解压失败：" << m_documentLoc;
            emit openFinished();
            return;
        }
        break;
    case Refresh:  // after a stamp: the pages are drawn again from the new document
    case Rotate:
    case Zoom: {
        std::lock_guard<std::mutex> lock(m_cacheMutex);
        m_pageCache.clear();
        break;
    }
    default:
        break;
    }
    getPageContents(m_nextRatio, m_nextAngle);
    emit openFinished();
}

int Ofd_Document::openFile(const QString& path)
{
    Logger::GetObj()->Info("#####open file = " + path);
    std::string error;
    std::string reason;
    std::shared_ptr<ofdSession::DocumentSession> loaded =
        ofdSession::DocumentSession::Open(QFile::encodeName(path).toStdString(), error, &reason);
    if (loaded && loaded->PageCount() < 1) {
        Logger::GetObj()->Info("解析失败 总页数小于1");
        reason = "文档没有页面";
        loaded.reset();
    }
    if (!loaded) {
        Logger::GetObj()->Error("OpenFile:解析失败");
        emit showMsg("解析失败：" + path + "\n" + QString::fromStdString(reason), -1);
        return -1;
    }
    {
        std::lock_guard<std::mutex> lock(m_sessionMutex);
        m_session = loaded;
    }
    m_totalPages = loaded->PageCount();
    {
        std::lock_guard<std::mutex> lock(m_cacheMutex);
        m_pageCache.clear();
    }
    Logger::GetObj()->Info("总页数：" + QString::number(m_totalPages));
    emit opened(m_totalPages);
    return 0;
}

QVector<QSize> Ofd_Document::computePageSizes(float ratio, int angle) const
{
    QVector<QSize> sizes;
    for (int i = 0; i < m_totalPages; ++i)
        sizes.append(ofdRender::PageGeometry(m_session->PageBox(i), RenderZoom(ratio), angle).ImageSize());
    return sizes;
}

void Ofd_Document::dropFarPages(const QVector<QSize>& sizes)
{
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    for (int page : ViewRules::PagesToDrop(m_pageCache.keys().toVector(), m_currentPage)) {
        m_pageCache.remove(page);
        emit removePage(m_generation, page, sizes.value(page - 1));
    }
}

void Ofd_Document::getPageContents(float ratio, int angle)
{
    const QVector<QSize> sizes = computePageSizes(ratio, angle);
    emit pageSizes(m_generation, sizes);
    if (m_requestType == PageChanged)
        dropFarPages(sizes);

    for (int page : ViewRules::PagesToRender(m_currentPage, m_totalPages)) {
        if (m_userBreak)
            break;
        Ofd_page rendered;
        bool cached = false;
        {
            std::lock_guard<std::mutex> lock(m_cacheMutex);
            auto found = m_pageCache.constFind(page);
            if (found != m_pageCache.constEnd()) {
                rendered = *found;
                cached = true;
            }
        }
        if (!cached) {
            if (!renderPage(page, ratio, angle, rendered))
                break;
            std::lock_guard<std::mutex> lock(m_cacheMutex);
            m_pageCache.insert(page, rendered);
        }
        emit pageReady(m_generation, page, rendered);
    }
    m_userBreak = false;
}

bool Ofd_Document::renderPage(int page, float ratio, int angle, Ofd_page& out) const
{
    ofdSession::RenderRequest request;
    request.pageIndex = page - 1;
    request.zoom = RenderZoom(ratio);
    request.rotation = angle;
    request.devicePixelRatio = m_devicePixelRatio;
    request.cancel = &m_userBreak;
    ofdSession::RenderResult result = m_session->Render(request);
    if (result.cancelled)
        return false;

    const ofdRender::PageGeometry geometry(m_session->PageBox(page - 1), request.zoom, angle);
    if (result.image.isNull()) {
        // A page that cannot be drawn shows as an empty page of its size.
        Logger::GetObj()->Warning(QString("第%1页绘制失败：%2").arg(page).arg(QString::fromStdString(result.error)));
        result.image = QImage(geometry.ImageSize() * m_devicePixelRatio, QImage::Format_RGB32);
        result.image.fill(Qt::white);
        result.image.setDevicePixelRatio(m_devicePixelRatio);
    }
    out.SetPageContent(result.image);

    const auto document = m_session->Document();
    const uint64_t pageId = ofdBase::ST_ID::GetInstance(document->GetPageId(page));
    const auto& signatures = document->GetSignatureList();
    for (size_t k = 0; k < signatures.size(); ++k) {
        const ofdBase::SignedInfo& info = signatures[k].GetSignedInfo();
        for (const ofdBase::StampAnnot& stamp : info.GetStampAnnots()) {
            if (stamp.GetPageRef().GetRefID().GetID() != pageId)
                continue;
            // A strip of a seal across pages covers only its part of the boundary; every pixel
            // the seal touches lies under its overlay.
            const ofdBase::ST_Box box = stamp.VisibleBox();
            const QRect rect =
                geometry.ToImage(ofdRender::BoxRect(box)).toAlignedRect();
            Seal_Info seal;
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
    return true;
}
