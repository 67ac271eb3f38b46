/*
 * Turns the pages of one loaded OFD package into images or onto a caller's painter, and extracts
 * their text. Each public call first takes a snapshot of the reader under m_readerMutex, then
 * hands the work to m_thread (pictures, fonts, seals) or m_textThread (its own pictures and
 * fonts), whose Run returns the lambda's result. Draw builds a white image through PageGeometry
 * and PageImage, and DrawContent layers page content, seals and annotations in that order. The
 * seal cache is tied through m_sealsOwner to the reader it was filled for, so a reader swapped in
 * by UpdateOFDReader makes the next render read seals again.
 */
#include "OFDRender.h"

#include "Ctm.h"
#include "LargeBuffer.h"
#include "PageDrawer.h"
#include "PageGeometry.h"
#include "TextCollector.h"
#include "zlibHelper.h"

#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>

namespace ofdRender {

namespace {

// Pages beyond this many pixels are refused rather than allocated.
constexpr double kMaxPagePixels = 400.0e6;

// The file name up to its first dot, so "/tmp/in/report.v2.ofd" gives "report"; a name starting
// with a dot, or a path ending in a slash, gives "document".
std::string BaseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string base = name.substr(0, name.find('.'));
    return base.empty() ? "document" : base;
}

// A white image of the part `tile` (device pixels; empty for all) of the page image of the
// geometry's size at the device pixel ratio; null when that part is empty or too large to
// allocate.
QImage PageImage(const PageGeometry& geometry, double devicePixelRatio, QRect& tile)
{
    const double width = geometry.ImageSize().width() * devicePixelRatio;
    const double height = geometry.ImageSize().height() * devicePixelRatio;
    // The negated form also rejects NaN sizes, and the INT_MAX bounds keep the casts to int below
    // defined.
    if (!(width >= 1 && height >= 1 && width < INT_MAX && height < INT_MAX))
        return QImage();
    const QRect whole(0, 0, static_cast<int>(width), static_cast<int>(height));
    // The caller's tile is written back cut to the page, so Draw offsets by what was actually
    // allocated: at ratio 2 a 595×842 page is 1190×1684 pixels, and a tile (1000, 1600, 400, 400)
    // becomes (1000, 1600, 190, 84).
    tile = tile.isEmpty() ? whole : tile.intersected(whole);
    // The limit applies to the tile alone, so 20000×20000 pixels passes and 20001×20000 is
    // refused; the product is taken in double so it cannot overflow int.
    if (tile.isEmpty() || double(tile.width()) * tile.height() > kMaxPagePixels)
        return QImage();
    // A whole page (the command-line tool's) goes in large pages; the viewer's tiles as Qt allocates them.
    QImage image = tile == whole ? LargeImage(tile.width(), tile.height(), QImage::Format_ARGB32_Premultiplied)
                                 : QImage(tile.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::white);
    // With the ratio set, a painter on the image works in logical pixels, which is why Draw
    // divides the tile offset by it.
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

// Qt's default pen, brush and font are process-wide objects whose reference counts every
// painter state copy touches; pages rendering on several threads would fight over them.
// A render starts from its own.
void UnsharedState(QPainter& painter)
{
    painter.setPen(QPen(QColor(0, 0, 0), 1.0));
    painter.setBrush(QBrush(QColor(0, 0, 0, 0), Qt::NoBrush));
    painter.setFont(QFont(QStringLiteral("sans-serif"), 12));
}

}  // namespace

int OFDRender::OpenFile(const std::string& path)
{
    // m_tempFolder already ends with a slash because SetTempFloder adds one; with no folder set,
    // the package goes into a relative folder named after the file.
    const std::string folder = m_tempFolder + BaseName(path);
    if (!ofdBase::OFDReader::UnZip(path, folder))
        return -1;
    auto reader = std::make_shared<ofdBase::OFDReader>(folder);
    // The reader is installed even when parsing fails, so a caller that gets -2 can still ask it
    // why.
    const bool loaded = reader->PraseOFD();
    Open(std::move(reader));
    return loaded ? 0 : -2;
}

void OFDRender::Open(std::shared_ptr<const ofdBase::OFDReader> reader)
{
    // The lambda captures `reader` by reference, so the move into m_reader must come after both
    // Run calls. Setting m_sealsOwner here keeps UseCachesFor from clearing the seals a second
    // time on the first render.
    m_thread.Run([&] {
        ReleaseCaches();
        m_media.SetConversionFolder(reader->GetFilePath() + ".converted");
        // The seal work folder is the temp folder without its trailing slash, or empty when none
        // was set.
        m_seals.SetWorkFolder(m_tempFolder.empty() ? std::string() : m_tempFolder.substr(0, m_tempFolder.size() - 1));
        m_sealsOwner = reader;
    });
    m_textThread.Run([this] { ReleaseTextCaches(); });
    std::lock_guard<std::mutex> lock(m_readerMutex);
    m_reader = std::move(reader);
}

std::shared_ptr<const ofdBase::OFDReader> OFDRender::GetOFDReader() const
{
    std::lock_guard<std::mutex> lock(m_readerMutex);
    return m_reader;
}

int OFDRender::GetPageCount() const
{
    const auto reader = GetOFDReader();
    return reader ? reader->GetPageCount() : 0;
}

ofdBase::ST_Box OFDRender::GetPageSize(int index) const
{
    const auto reader = GetOFDReader();
    if (!reader || index < 0 || index >= reader->GetPageCount())
        return ofdBase::ST_Box();
    return reader->GetPageSize(static_cast<unsigned>(index));
}

QImage OFDRender::RenderPage(int index)
{
    RenderParams params;
    // The zoom is read once from the atomic, so a concurrent SetZoomLevel affects only later
    // renders.
    params.zoom = m_zoomLevel;
    return RenderPage(index, params);
}

QImage OFDRender::RenderPage(int index, const RenderParams& params, bool* cancelled)
{
    // The snapshot is taken before queuing, so a reader swapped in meanwhile does not change this
    // render.
    const std::shared_ptr<const ofdBase::OFDReader> reader = GetOFDReader();
    if (cancelled)
        *cancelled = false;
    if (!reader || index < 0 || index >= reader->GetPageCount())
        return QImage();
    QImage image = m_thread.Run([&] {
        UseCachesFor(reader);
        return Draw(*reader, index, params);
    });
    // A cancellation seen after the draw discards the image even if drawing had finished, so a
    // cancelled call returns null.
    if (params.cancel && params.cancel->load()) {
        if (cancelled)
            *cancelled = true;
        return QImage();
    }
    return image;
}

// Pictures and fonts live in files a stamp never changes and stay; seal pictures are read
// again once the document was reloaded.
void OFDRender::UseCachesFor(const std::shared_ptr<const ofdBase::OFDReader>& reader)
{
    // Set on every call, before the early return, so pictures report into the reader this render
    // uses.
    m_media.SetDiagnostics(&reader->GetDiagnostics());
    // Both owner_before tests false means the same control block, which still holds for an expired
    // m_sealsOwner; a reader built by UpdateOFDReader has its own block and so counts as
    // different.
    const bool same = !m_sealsOwner.owner_before(reader) && !reader.owner_before(m_sealsOwner);
    if (same)
        return;
    m_seals.Clear();
    m_sealsOwner = reader;
}

QImage OFDRender::Draw(const ofdBase::OFDReader& reader, int index, const RenderParams& params)
{
    const ofdBase::ST_Box box = reader.GetPageSize(static_cast<unsigned>(index));
    const PageGeometry geometry(box, params.zoom, params.rotation);
    QRect tile = params.tile;
    QImage image = PageImage(geometry, params.devicePixelRatio, tile);
    if (image.isNull())
        return image;
    RenderContext context(reader, m_media, m_fonts);
    context.cancel = params.cancel;
    QPainter painter(&image);
    const double ratio = params.devicePixelRatio;
    // The page-to-image transform is followed by a shift by the tile's origin in logical pixels:
    // at ratio 2, a tile starting at x = 1000 moves the content left by 500.
    painter.setTransform(geometry.PageToImage() * QTransform::fromTranslate(-tile.x() / ratio, -tile.y() / ratio));
    UnsharedState(painter);
    DrawContent(painter, reader, index, params.cancel);
    painter.end();
    return image;
}

bool OFDRender::DrawPage(QPainter& painter, int index, const QRectF& target, const std::atomic<bool>* cancel)
{
    const std::shared_ptr<const ofdBase::OFDReader> reader = GetOFDReader();
    if (!reader || index < 0 || index >= reader->GetPageCount())
        return false;
    const ofdBase::ST_Box box = reader->GetPageSize(static_cast<unsigned>(index));
    const QRectF page = BoxRect(box);
    // Fits the page inside the target and keeps its aspect: a 210×297 box in a 200×300 target
    // gives min(0.952, 1.010) = 0.952, so the width fills the target and the height has room.
    const double scale = std::min(target.width() / page.width(), target.height() / page.height());
    // An empty page box makes the scale infinite or NaN, and an empty target makes it zero; both
    // are refused.
    if (!(scale > 0) || !std::isfinite(scale))
        return false;
    m_thread.Run([&] {
        UseCachesFor(reader);
        painter.save();
        // Moves the page centre to the origin, scales it, then moves it to the target's centre. It
        // is composed onto the painter's current transform instead of replacing it, so the
        // caller's own mapping stays in effect.
        QTransform toTarget = QTransform::fromTranslate(-page.center().x(), -page.center().y());
        toTarget *= QTransform::fromScale(scale, scale);
        toTarget *= QTransform::fromTranslate(target.center().x(), target.center().y());
        painter.setTransform(toTarget, true);
        // The clip is in page coordinates and cuts off objects that spill beyond the page box.
        painter.setClipRect(page, Qt::IntersectClip);
        DrawContent(painter, *reader, index, cancel);
        painter.restore();
    });
    // Checked after the draw, so a cancel that arrives late still reports false even though
    // everything was painted.
    return !(cancel && cancel->load());
}

PageText OFDRender::ExtractText(int index, const std::atomic<bool>* cancel, bool* cancelled)
{
    const std::shared_ptr<const ofdBase::OFDReader> reader = GetOFDReader();
    if (cancelled)
        *cancelled = false;
    if (!reader || index < 0 || index >= reader->GetPageCount())
        return PageText();
    // Runs on the text thread with m_textMedia and m_textFonts, so extraction uses caches of its
    // own and not the render thread's.
    return m_textThread.Run([&] {
        TextCollector collector;
        RenderContext context(*reader, m_textMedia, m_textFonts);
        context.cancel = cancel;
        context.text = &collector;
        // The walk needs a painter for the transformations; nothing is drawn onto its image.
        QImage canvas(1, 1, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&canvas);
        PageDrawer(context).DrawPageElement(painter, *reader->GetPageInfo(static_cast<unsigned>(index)));
        painter.end();
        // A cancelled walk may have collected part of the page; that part is dropped and not
        // returned.
        if (!context.Cancelled())
            return collector.Take();
        if (cancelled)
            *cancelled = true;
        return PageText();
    });
}

void OFDRender::DrawContent(QPainter& painter, const ofdBase::OFDReader& reader, int index,
                            const std::atomic<bool>* cancel)
{
    RenderContext context(reader, m_media, m_fonts);
    context.cancel = cancel;
    // The order matters: seals are drawn over the page content, and annotations over both.
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    PageDrawer(context).DrawPageElement(painter, *reader.GetPageInfo(static_cast<unsigned>(index)));
    DrawSeals(painter, reader, index, cancel);
    DrawAnnotations(painter, context, index);
}

// A seal lies on the page its stamp annotation names; an annotation with a clip shows only
// that part of the seal (a strip of a seal across pages).
void OFDRender::DrawSeals(QPainter& painter, const ofdBase::OFDReader& reader, int index, const std::atomic<bool>* cancel)
{
    for (const ofdBase::Signature& signature : reader.GetSignatureList()) {
        for (const ofdBase::StampAnnot& stamp : signature.GetSignedInfo().GetStampAnnots()) {
            // Cancellation is checked for each stamp, so a document with many signatures stops
            // between seals.
            if (cancel && cancel->load())
                return;
            // FindPage maps the stamp's page reference to a page index, and a stamp that names
            // another page is skipped.
            if (reader.FindPage(stamp.GetPageRef().ToString()) != index)
                continue;
            painter.save();
            if (stamp.HasClip()) {
                const ofdBase::ST_Box visible = stamp.VisibleBox();
                painter.setClipRect(QRectF(visible.GetRawLX(), visible.GetRawLY(), visible.GetRawWidth(),
                                           visible.GetRawHeight()),
                                    Qt::IntersectClip);
            }
            m_seals.Draw(painter, signature, stamp.GetBoundary(), cancel);
            painter.restore();
        }
    }
}

void OFDRender::DrawAnnotations(QPainter& painter, const RenderContext& context, int index) const
{
    const ofdBase::OFDReader& reader = context.reader;
    const PageDrawer drawer(context);
    for (const ofdBase::AnnPage& entry : reader.GetAnnotations().GetPages()) {
        if (reader.FindPage(entry.GetPageID().ToString()) != index)
            continue;
        const std::string fileLoc = entry.GetFileLoc().GetLoc();
        const auto annots = reader.GetPageAnnots().find(fileLoc);
        const auto blocks = reader.GetAnnotAppearances().find(fileLoc);
        if (annots == reader.GetPageAnnots().end() || blocks == reader.GetAnnotAppearances().end())
            continue;
        // Annotations and appearance blocks are paired by position: the i-th annotation draws the
        // i-th block, and the loop stops at the shorter list or on cancellation.
        const std::vector<ofdBase::Annot> list = annots->second.GetAnnots();
        for (size_t i = 0; i < list.size() && i < blocks->second.size() && !context.Cancelled(); ++i) {
            if (!list[i].GetVisible())
                continue;
            const ofdBase::ST_Box box = list[i].GetAppearance().GetBoundary();
            painter.save();
            painter.setClipRect(BoxRect(box),
                                Qt::IntersectClip);
            // The block's coordinates are taken relative to the boundary's corner; the clip is set
            // before the translate and so stays in page coordinates.
            painter.translate(box.GetRawLX(), box.GetRawLY());
            drawer.DrawBlock(painter, blocks->second[i].GetvecGraphicUnit(), 0);
            painter.restore();
        }
    }
}

bool OFDRender::UpdateOFDReader()
{
    const auto current = GetOFDReader();
    if (!current)
        return false;
    auto reader = std::make_shared<ofdBase::OFDReader>(current->GetFilePath());
    // The new reader keeps the old one's diagnostics and part fetcher. The caches are left alone,
    // and UseCachesFor reads the seals again on the next render because this is a new object.
    reader->ShareDiagnostics(current->GetSharedDiagnostics());
    reader->SetPartFetcher(current->GetPartFetcher());
    if (!reader->PraseOFD())
        return false;
    std::lock_guard<std::mutex> lock(m_readerMutex);
    m_reader = std::move(reader);
    return true;
}

void OFDRender::CloseFile()
{
    // Runs on the render thread, so no render uses the seal pictures or the conversion folder
    // while they are removed; m_reader stays set.
    m_thread.Run([this] {
        m_seals.Clear();
        if (const auto reader = GetOFDReader())
            reader->Close();
        if (!m_media.GetConversionFolder().empty())
            ofdZlib::zlibHelper::DeleteFolder(m_media.GetConversionFolder());
    });
}

void OFDRender::Dispose()
{
    // Each thread empties its own caches, since each cache is used only on its thread; the reader
    // is dropped last.
    m_thread.Run([this] { ReleaseCaches(); });
    m_textThread.Run([this] { ReleaseTextCaches(); });
    std::lock_guard<std::mutex> lock(m_readerMutex);
    m_reader.reset();
}

void OFDRender::DropPictures()
{
    // Clears only the render thread's pictures; m_textMedia keeps what extraction decoded.
    m_thread.Run([this] { m_media.Clear(); });
}

// Called on the render thread only, from Open, Dispose and the thread's end callback.
void OFDRender::ReleaseCaches()
{
    m_media.Clear();
    m_fonts.Clear();
    m_seals.Clear();
}

void OFDRender::ReleaseTextCaches()
{
    m_textMedia.Clear();
    m_textFonts.Clear();
}

}  // namespace ofdRender
