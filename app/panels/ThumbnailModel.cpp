/*
 * Draws page thumbnails off the interface thread and serves them to views as a list model.
 * ThumbnailModel::data hands out a white placeholder of the page's shape and asks
 * ThumbnailRenderer for the real picture once per page. The renderer's worker takes the newest
 * request, renders it through the DocumentSession and sends the image back by signal to store,
 * which caches it and tells views the decoration changed.
 */
#include "ThumbnailModel.h"

#include "DocumentSession.h"

#include <QPainter>

#include <algorithm>

namespace {

// Pixels per millimetre, as a render request counts its zoom.
constexpr double kPixelsPerMmAtZoom1 = 72.0 / 25.4;

// The size of a page's picture `width` pixels wide; an A4 shape for a page without a size.
QSize PictureSize(const ofdBase::ST_Box& box, int width)
{
    // A box without a positive width or height takes A4's 210 × 297 mm, so the ratio below never
    // divides by zero. At width 120 an A4 page is 120 × 297 / 210 + 0.5 = 170 pixels high, and the
    // height is kept between 1 and 8 × width (960).
    const double w = box.GetRawWidth() > 0 ? box.GetRawWidth() : 210.0f;
    const double h = box.GetRawHeight() > 0 ? box.GetRawHeight() : 297.0f;
    return QSize(width, std::clamp(static_cast<int>(width * h / w + 0.5), 1, 8 * width));
}

}  // namespace

ThumbnailRenderer::ThumbnailRenderer(std::shared_ptr<const ofdSession::DocumentSession> session, int width,
                                     double devicePixelRatio)
    : m_session(std::move(session)), m_width(width), m_devicePixelRatio(devicePixelRatio)
{
    // Registering QImage lets rendered carry an image across threads by queued connection.
    qRegisterMetaType<QImage>("QImage");
    m_thread = std::thread([this] { run(); });
}

ThumbnailRenderer::~ThumbnailRenderer()
{
    {
        // Setting m_stop under the mutex means the worker cannot miss it between its check and its
        // wait; the same flag is also handed to each render as its cancel flag.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void ThumbnailRenderer::request(int page)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_waiting.push_back(page);
    }
    m_wake.notify_one();
}

void ThumbnailRenderer::run()
{
    for (;;) {
        int page = 0;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // The worker wakes for a stop or for work; a stop wins over pages still waiting.
            m_wake.wait(lock, [this] { return m_stop || !m_waiting.empty(); });
            if (m_stop)
                return;
            // Taking from the back makes the queue last-in-first-out, so the newest request is
            // drawn first.
            page = m_waiting.back();
            m_waiting.pop_back();
        }
        const ofdBase::ST_Box box = m_session->PageBox(page);
        ofdSession::RenderRequest request;
        request.pageIndex = page;
        // The zoom that makes the page m_width pixels wide: 120 / (210 × 72 / 25.4) ≈ 0.20 for an
        // A4 page; a width below 1 mm counts as 1.
        request.zoom = static_cast<float>(m_width / (std::max(static_cast<double>(box.GetRawWidth()), 1.0) * kPixelsPerMmAtZoom1));
        request.devicePixelRatio = m_devicePixelRatio;
        request.cancel = &m_stop;
        ofdSession::RenderResult result = m_session->Render(request);
        // Only a non-null image is sent; the signal is emitted on the worker thread and the
        // model's connection runs store on the model's thread.
        if (!result.image.isNull())
            emit rendered(page, result.image);
    }
}

// Each inserted image costs 1 in the cache, so at most kCached pictures are kept.
ThumbnailModel::ThumbnailModel(QObject* parent) : QAbstractListModel(parent), m_images(kCached) {}

ThumbnailModel::~ThumbnailModel() = default;

void ThumbnailModel::setDocument(std::shared_ptr<const ofdSession::DocumentSession> session, double devicePixelRatio)
{
    beginResetModel();
    // Destroying the renderer first stops and joins its thread, so no worker still uses the old
    // session while it is replaced.
    m_renderer.reset();
    m_images.clear();
    m_requested.clear();
    m_session = std::move(session);
    m_devicePixelRatio = devicePixelRatio;
    if (m_session) {
        m_renderer = std::make_unique<ThumbnailRenderer>(m_session, kWidth, devicePixelRatio);
        connect(m_renderer.get(), &ThumbnailRenderer::rendered, this, &ThumbnailModel::store);
    }
    endResetModel();
}

int ThumbnailModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_session ? 0 : m_session->PageCount();
}

QVariant ThumbnailModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const int page = index.row();
    if (role == Qt::DisplayRole)
        return QString::number(page + 1);
    if (role == Qt::ToolTipRole)
        return QString("第 %1 页").arg(page + 1);
    if (role != Qt::DecorationRole)
        return QVariant();
    if (const QImage* image = m_images.object(page))
        return *image;
    // m_requested keeps a page from being queued again while its render is pending; it is mutable
    // because data is const.
    if (!m_requested.contains(page)) {
        m_requested.insert(page);
        m_renderer->request(page);
    }
    return blank(page);
}

QImage ThumbnailModel::blank(int page) const
{
    QImage image(PictureSize(m_session->PageBox(page), kWidth), QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

void ThumbnailModel::store(int page, const QImage& image)
{
    // Drops an image for a row the current document does not have.
    if (page >= rowCount())
        return;
    // Clearing the mark lets the page be requested again if the cache later drops this picture.
    m_requested.remove(page);
    // The cache owns the copy and may evict older pictures to make room.
    m_images.insert(page, new QImage(image));
    const QModelIndex changed = index(page);
    emit dataChanged(changed, changed, {Qt::DecorationRole});
}
