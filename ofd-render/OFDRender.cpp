#include "OFDRender.h"

#include "PageDrawer.h"
#include "PageGeometry.h"
#include "zlibHelper.h"

#include <QPainter>

namespace ofdRender {

namespace {

// Pages beyond this many pixels are refused rather than allocated.
constexpr double kMaxPagePixels = 400.0e6;

std::string BaseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string base = name.substr(0, name.find('.'));
    return base.empty() ? "document" : base;
}

// A white page image of the geometry's size at the device pixel ratio; null when the page is
// empty or too large to allocate.
QImage PageImage(const PageGeometry& geometry, double devicePixelRatio)
{
    const double width = geometry.ImageSize().width() * devicePixelRatio;
    const double height = geometry.ImageSize().height() * devicePixelRatio;
    if (!(width >= 1 && height >= 1 && width * height <= kMaxPagePixels))
        return QImage();
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::white);
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

}  // namespace

int OFDRender::OpenFile(const std::string& path)
{
    const std::string folder = m_tempFolder + BaseName(path);
    if (!ofdBase::OFDReader::UnZip(path, folder))
        return -1;
    auto reader = std::make_shared<ofdBase::OFDReader>(folder);
    const bool loaded = reader->PraseOFD();
    Open(std::move(reader));
    return loaded ? 0 : -2;
}

void OFDRender::Open(std::shared_ptr<const ofdBase::OFDReader> reader)
{
    std::lock_guard<std::mutex> render(m_renderMutex);
    m_media.Clear();
    m_media.SetConversionFolder(reader->GetFilePath() + ".converted");
    m_fonts.Clear();
    m_seals.Clear();
    m_seals.SetWorkFolder(m_tempFolder.empty() ? std::string() : m_tempFolder.substr(0, m_tempFolder.size() - 1));
    m_sealsOwner = reader;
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
    params.zoom = m_zoomLevel;
    return RenderPage(index, params);
}

QImage OFDRender::RenderPage(int index, const RenderParams& params, bool* cancelled)
{
    const std::shared_ptr<const ofdBase::OFDReader> reader = GetOFDReader();
    if (cancelled)
        *cancelled = false;
    if (!reader || index < 0 || index >= reader->GetPageCount())
        return QImage();
    std::lock_guard<std::mutex> render(m_renderMutex);
    UseCachesFor(reader);
    QImage image = Draw(*reader, index, params);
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
    m_media.SetDiagnostics(&reader->GetDiagnostics());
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
    QImage image = PageImage(geometry, params.devicePixelRatio);
    if (image.isNull())
        return image;
    RenderContext context(reader, m_media, m_fonts);
    context.cancel = params.cancel;
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setTransform(geometry.PageToImage());
    PageDrawer(context).DrawPageElement(painter, *reader.GetPageInfo(static_cast<unsigned>(index)));
    DrawSeals(painter, reader, index, params);
    DrawAnnotations(painter, context, index);
    painter.end();
    return image;
}

// A seal lies on the page its stamp annotation names.
void OFDRender::DrawSeals(QPainter& painter, const ofdBase::OFDReader& reader, int index, const RenderParams& params)
{
    for (const ofdBase::Signature& signature : reader.GetSignatureList()) {
        for (const ofdBase::StampAnnot& stamp : signature.GetSignedInfo().GetStampAnnots()) {
            if (params.cancel && params.cancel->load())
                return;
            if (reader.FindPage(stamp.GetPageRef().ToString()) == index)
                m_seals.Draw(painter, signature.GetSignedValuePath(), stamp.GetBoundary(), params.cancel);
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
        const std::vector<ofdBase::Annot> list = annots->second.GetAnnots();
        for (size_t i = 0; i < list.size() && i < blocks->second.size() && !context.Cancelled(); ++i) {
            if (!list[i].GetVisible())
                continue;
            const ofdBase::ST_Box box = list[i].GetAppearance().GetBoundary();
            painter.save();
            painter.setClipRect(QRectF(box.GetRawLX(), box.GetRawLY(), box.GetRawWidth(), box.GetRawHeight()),
                                Qt::IntersectClip);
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
    reader->ShareDiagnostics(current->GetSharedDiagnostics());
    if (!reader->PraseOFD())
        return false;
    std::lock_guard<std::mutex> lock(m_readerMutex);
    m_reader = std::move(reader);
    return true;
}

void OFDRender::CloseFile()
{
    std::lock_guard<std::mutex> render(m_renderMutex);
    m_seals.Clear();
    if (const auto reader = GetOFDReader())
        reader->Close();
    if (!m_media.GetConversionFolder().empty())
        ofdZlib::zlibHelper::DeleteFolder(m_media.GetConversionFolder());
}

void OFDRender::Dispose()
{
    std::lock_guard<std::mutex> render(m_renderMutex);
    m_media.Clear();
    m_fonts.Clear();
    m_seals.Clear();
    std::lock_guard<std::mutex> lock(m_readerMutex);
    m_reader.reset();
}

}  // namespace ofdRender
