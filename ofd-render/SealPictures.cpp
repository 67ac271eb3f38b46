/*
 * Loads and draws the seal pictures of signatures. Get caches each seal under its signed value and
 * seal paths and loads it on first use through Load, which keeps either an image cleaned by
 * ReadSealPicture or an OFD package opened by OpenSealDocument. Draw paints whichever is set;
 * DrawDocument renders a package's last page using the seal's own media and font caches, and
 * RenderSealDocument does the same onto a transparent image.
 */
#include "SealPictures.h"

#include "Ctm.h"
#include "PageDrawer.h"
#include "PictureReader.h"
#include "SealPicture.h"
#include "zlibHelper.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace ofdRender {

// A picture type naming OFD in any letter case is a seal document.
bool SealPictures::IsOfdPicture(std::string type)
{
    // Bytes are passed as unsigned char so tolower stays defined for values above 127; lowering
    // lets "OFD" and "Ofd" match alike.
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::tolower(c); });
    return type.find("ofd") != std::string::npos;
}

QImage SealPictures::RenderSealDocument(const std::vector<unsigned char>& package, const QSize& size,
                                        const std::string& workFolder)
{
    // An empty size returns a null image before any package is extracted.
    if (size.isEmpty())
        return QImage();
    const std::shared_ptr<SealDocument> seal = OpenSealDocument(package, workFolder);
    if (!seal)
        return QImage();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // A boundary in the image's own pixels makes DrawDocument stretch the page box over the whole
    // image; with no cancel flag this drawing cannot be stopped.
    DrawDocument(painter, *seal, ofdBase::ST_Box(0, 0, size.width(), size.height()), nullptr);
    painter.end();
    return image;
}

bool SealPictures::Draw(QPainter& painter, const ofdBase::Signature& signature, const ofdBase::ST_Box& boundary,
                        const std::atomic<bool>* cancel)
{
    const Seal& seal = Get(signature);
    const QRectF target = BoxRect(boundary);
    if (seal.document) {
        DrawDocument(painter, *seal.document, boundary, cancel);
        return true;
    }
    if (seal.picture.isNull())
        return false;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The whole picture is stretched into the target rectangle; its aspect ratio is not kept.
    painter.drawImage(target, seal.picture, QRectF(seal.picture.rect()));
    painter.restore();
    return true;
}

const SealPictures::Seal& SealPictures::Get(const ofdBase::Signature& signature)
{
    // The "|" separates the two paths, so one seal file used by different signed values is cached
    // once per signed value.
    const std::string key = signature.GetSignedValuePath() + "|" + signature.GetSealPath();
    const auto found = m_seals.find(key);
    if (found != m_seals.end())
        return found->second;
    // A failed load is cached as an empty Seal too, so it is not read again until Clear.
    return m_seals.emplace(key, Load(signature)).first->second;
}

QImage SealPictures::ReadSealPicture(const QByteArray& bytes)
{
    const QImage picture = ReadPicture(bytes);
    if (picture.isNull() || picture.hasAlphaChannel())
        return picture;
    QImage inked = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < inked.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(inked.scanLine(y));
        for (int x = 0; x < inked.width(); ++x) {
            // Premultiplied, a colour c over white drawn as (c − m, 255 − m) with m its
            // lightest share, gives c back over white and keeps what lies under the white.
            const int m = std::min({qRed(line[x]), qGreen(line[x]), qBlue(line[x])});
            // Example: (200, 150, 100) has m = 100 and becomes (100, 50, 0, 155); over white that
            // gives 100 + 100, 50 + 100, 0 + 100, the original colour, and pure white becomes
            // fully transparent.
            line[x] = qRgba(qRed(line[x]) - m, qGreen(line[x]) - m, qBlue(line[x]) - m, 255 - m);
        }
    }
    return inked;
}

SealPictures::Seal SealPictures::Load(const ofdBase::Signature& signature) const
{
    Seal seal;
    ofdAlg::OFDStamp stamp;
    if (ofdAlg::SealPicture::Read(signature.GetSignedValuePath(), signature.GetSealPath(), stamp)
        == ofdAlg::SealPicture::Source::None)
        return seal;
    if (IsOfdPicture(stamp.imageType)) {
        seal.document = OpenSealDocument(stamp.pictureData, m_workFolder);
        return seal;
    }
    seal.picture = ReadSealPicture(QByteArray(reinterpret_cast<const char*>(stamp.pictureData.data()),
                                              static_cast<int>(stamp.pictureData.size())));
    return seal;
}

// The seal's own OFD package, extracted into a fresh private folder and loaded.
std::shared_ptr<SealPictures::SealDocument> SealPictures::OpenSealDocument(const std::vector<unsigned char>& package,
                                                                         const std::string& workFolder)
{
    auto seal = std::make_shared<SealDocument>();
    seal->folder = std::make_unique<ofdZlib::TempFolder>("seal-", workFolder);
    if (!seal->folder->IsValid())
        return nullptr;
    const std::string file = seal->folder->Path() + "/seal.ofd";
    const std::string extracted = seal->folder->Path() + "/package";
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out)
        return nullptr;
    const bool written = std::fwrite(package.data(), 1, package.size(), out) == package.size();
    // fclose is evaluated first, so the file is closed even when writing failed.
    if (std::fclose(out) != 0 || !written || !ofdBase::OFDReader::UnZip(file, extracted))
        return nullptr;
    seal->reader = std::make_unique<ofdBase::OFDReader>(extracted);
    // A package without pages is refused because DrawDocument draws page count minus one.
    if (!seal->reader->PraseOFD() || seal->reader->GetPageCount() == 0)
        return nullptr;
    seal->media.SetConversionFolder(seal->folder->Path() + "/converted");
    return seal;
}

// The last page of the seal document, its page box fitted to the stamp's boundary.
void SealPictures::DrawDocument(QPainter& painter, SealDocument& seal, const ofdBase::ST_Box& boundary,
                                const std::atomic<bool>* cancel)
{
    const ofdBase::OFDReader& reader = *seal.reader;
    const unsigned last = static_cast<unsigned>(reader.GetPageCount() - 1);
    const ofdBase::ST_Box page = reader.GetPageSize(last);
    // A page box without area would divide by zero in the scale below.
    if (page.GetRawWidth() <= 0 || page.GetRawHeight() <= 0)
        return;
    // The context uses the seal's own media and font caches, not those of the signed document.
    RenderContext context(reader, seal.media, seal.fonts);
    context.cancel = cancel;
    painter.save();
    painter.setClipRect(BoxRect(boundary),
                        Qt::IntersectClip);
    painter.translate(boundary.GetRawLX(), boundary.GetRawLY());
    // Example: page box (0, 0, 40, 40) drawn into boundary (10, 20, 20, 20) scales by 0.5, so page
    // point (40, 40) lands at (30, 40).
    painter.scale(boundary.GetRawWidth() / page.GetRawWidth(), boundary.GetRawHeight() / page.GetRawHeight());
    painter.translate(-page.GetRawLX(), -page.GetRawLY());
    PageDrawer(context).DrawPageElement(painter, *reader.GetPageInfo(last));
    // Restoring drops the clip and transform set above, leaving the caller's painter as it was.
    painter.restore();
}

}  // namespace ofdRender
