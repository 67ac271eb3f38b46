#include "OFDRender.h"

#include "SealPicture.h"
#include "ImagePainter.h"
#include "PageDrawer.h"
#include "PackageLoc.h"
#include "PictureReader.h"
#include "STBase.h"
#include "zlibHelper.h"

#include <QPainter>

#include <cstdio>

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

// A page-sized image at the current zoom; null when the page is too large to allocate.
QImage PageImage(const ofdBase::ST_Box& box, const QColor& background)
{
    const double width = box.GetWidth();
    const double height = box.GetHeight();
    if (!(width >= 1 && height >= 1 && width * height <= kMaxPagePixels))
        return QImage();
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
    if (!image.isNull())
        image.fill(background);
    return image;
}

// Page millimetres to pixels.
void PreparePainter(QPainter& painter, const ofdBase::ST_Box& box)
{
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const double pixelsPerMm = ofdBase::STBase::ConvertToPix(1.0f);
    painter.scale(pixelsPerMm, pixelsPerMm);
    painter.translate(-box.GetRawLX(), -box.GetRawLY());
}

}  // namespace

int OFDRender::OpenFile(const std::string& path)
{
    const std::string folder = m_tempFolder + BaseName(path);
    if (!ofdBase::OFDReader::UnZip(path, folder))
        return -1;
    auto reader = std::make_unique<ofdBase::OFDReader>(folder);
    ofdBase::OFDReader::SetFileZoomLevel(1.0f);
    const bool loaded = reader->PraseOFD();
    Open(std::move(reader));
    return loaded ? 0 : -2;
}

void OFDRender::Open(std::unique_ptr<ofdBase::OFDReader> reader)
{
    m_reader = std::move(reader);
    m_media.Clear();
    m_media.SetConversionFolder(m_reader->GetFilePath() + ".converted");
    m_fonts.Clear();
}

int OFDRender::GetPageCount() const
{
    return m_reader ? m_reader->GetPageCount() : 0;
}

ofdBase::ST_Box OFDRender::GetPageSize(int index) const
{
    return m_reader ? m_reader->GetPageSize(static_cast<unsigned>(index)) : ofdBase::ST_Box("0 0 0 0");
}

void OFDRender::SetZoomLevel(float zoom)
{
    m_zoomLevel = zoom;
    ofdBase::OFDReader::SetFileZoomLevel(zoom);
}

QImage OFDRender::RenderPage(int index)
{
    if (!m_reader)
        return QImage();
    const RenderContext context(*m_reader, m_media, m_fonts);
    QImage image = PageImage(m_reader->GetPageSize(static_cast<unsigned>(index)), Qt::white);
    if (image.isNull())
        return image;
    QPainter painter(&image);
    PreparePainter(painter, m_reader->GetPageSize(static_cast<unsigned>(index)));
    PageDrawer(context).DrawPageElement(painter, m_reader->GetPageInfo(static_cast<unsigned>(index)));
    DrawSeals(painter, index);
    DrawAnnotations(painter, index);
    painter.end();
    return image;
}

void OFDRender::DrawSeals(QPainter& painter, int index)
{
    const RenderContext context(*m_reader, m_media, m_fonts);
    const ImagePainter images(context);
    for (const ofdBase::Signature& signature : m_reader->GetSignatureList()) {
        for (const ofdBase::StampAnnot& stamp : signature.GetSignedInfo().GetStampAnnots()) {
            QImage picture;
            if (m_reader->GetPageIndex(stamp.GetPageRef().ToString()) == index + 1
                && GetStampImage(signature.GetSignedValuePath(), signature.GetSealPath(), picture))
                images.DrawStamp(painter, stamp.GetBoundary(), picture);
        }
    }
}

bool OFDRender::GetStampImage(const std::string& signedValuePath, const std::string& sealPath, QImage& picture) const
{
    ofdAlg::OFDStamp stamp;
    if (ofdAlg::SealPicture::Read(signedValuePath, sealPath, stamp) == ofdAlg::SealPicture::Source::None)
        return false;
    if (stamp.imageType.find("ofd") != std::string::npos)
        return DrawOfdSealImage(stamp.pictureData, picture);
    // A picture that does not load leaves an empty image, which draws nothing.
    picture = ReadPicture(QByteArray(reinterpret_cast<const char*>(stamp.pictureData.data()),
                                     static_cast<int>(stamp.pictureData.size())));
    return true;
}

bool OFDRender::DrawOfdSealImage(const std::vector<unsigned char>& package, QImage& picture) const
{
    const std::string file = m_tempFolder + "sealImage.ofd";
    const std::string folder = m_tempFolder + "sealImage";
    {
        std::FILE* out = std::fopen(file.c_str(), "wb");
        if (!out)
            return false;
        const bool written = std::fwrite(package.data(), 1, package.size(), out) == package.size();
        if (std::fclose(out) != 0 || !written) {
            std::remove(file.c_str());
            return false;
        }
    }
    ofdBase::OFDReader seal(folder);
    const bool opened = ofdBase::OFDReader::UnZip(file, folder) && seal.PraseOFD();
    std::remove(file.c_str());
    ofdBase::OFDReader::SetFileZoomLevel(m_zoomLevel);
    MediaCache media;
    media.SetConversionFolder(folder + ".converted");
    FontCache fonts;
    const RenderContext context(seal, media, fonts);
    for (int i = 0; opened && i < seal.GetPageCount(); ++i) {
        const ofdBase::ST_Box box = seal.GetPageSize(static_cast<unsigned>(i));
        QImage page = PageImage(box, Qt::transparent);
        if (page.isNull())
            continue;
        QPainter painter(&page);
        PreparePainter(painter, box);
        PageDrawer(context).DrawPageElement(painter, seal.GetPageInfo(static_cast<unsigned>(i)));
        painter.end();
        picture = page;
    }
    seal.Close();
    ofdZlib::zlibHelper::DeleteFolder(media.GetConversionFolder());
    return opened;
}

void OFDRender::DrawAnnotations(QPainter& painter, int index)
{
    const RenderContext context(*m_reader, m_media, m_fonts);
    const PageDrawer drawer(context);
    for (const ofdBase::AnnPage& entry : m_reader->GetAnnotations().GetPages()) {
        if (m_reader->GetPageIndex(entry.GetPageID().ToString()) != index + 1)
            continue;
        const std::string fileLoc = entry.GetFileLoc().GetLoc();
        const auto annots = m_reader->GetPageAnnots().find(fileLoc);
        const auto blocks = m_reader->GetAnnotAppearances().find(fileLoc);
        if (annots == m_reader->GetPageAnnots().end() || blocks == m_reader->GetAnnotAppearances().end())
            continue;
        const std::vector<ofdBase::Annot> list = annots->second.GetAnnots();
        for (size_t i = 0; i < list.size() && i < blocks->second.size(); ++i) {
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

void OFDRender::UpdateOFDReader()
{
    if (!m_reader)
        return;
    const std::string folder = m_reader->GetFilePath();
    m_reader = std::make_unique<ofdBase::OFDReader>(folder);
    m_reader->PraseOFD();
    m_media.Clear();
    m_fonts.Clear();
}

void OFDRender::CloseFile()
{
    if (m_reader)
        m_reader->Close();
    if (!m_media.GetConversionFolder().empty())
        ofdZlib::zlibHelper::DeleteFolder(m_media.GetConversionFolder());
}

void OFDRender::Dispose()
{
    m_reader.reset();
    m_media.Clear();
    m_fonts.Clear();
}

}  // namespace ofdRender
