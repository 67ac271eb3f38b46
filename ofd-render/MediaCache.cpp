/*
 * Keeps each document's decoded pictures, keyed by file path, so a picture drawn many times is
 * decoded once. Get returns a reference into the map. That reference holds only until Clear runs,
 * either directly or when a new picture would take the total past 512 MiB. Failed decodes are
 * cached as null images, so each missing picture is warned about once. JBIG2 files are first
 * converted into PNGs in m_conversions and read back from there.
 */
#include "MediaCache.h"

#include "ImageUtil.h"
#include "PackageLoc.h"
#include "PictureReader.h"
#include "zlibHelper.h"

#include <functional>

namespace ofdRender {

namespace {

// Decoded pictures kept per document before the cache starts over.
constexpr size_t kMaxCachedBytes = size_t{512} << 20;

}  // namespace

const QImage& MediaCache::Get(const std::string& path, const std::string& format)
{
    const auto found = m_pictures.find(path);
    if (found != m_pictures.end())
        return found->second;
    QImage picture = Decode(path, format);
    if (picture.isNull() && m_diagnostics)
        m_diagnostics->Add(ofdBase::Warning::Kind::ResourceMissing, 0,
                           "图像无法读取：" + (path.empty() ? std::string("（资源不存在）") : path.substr(path.rfind('/') + 1)));
    // A null picture counts zero bytes.
    if (m_bytes + static_cast<size_t>(picture.sizeInBytes()) > kMaxCachedBytes)
        Clear();
    m_bytes += static_cast<size_t>(picture.sizeInBytes());
    return m_pictures.emplace(path, std::move(picture)).first->second;
}

void MediaCache::Clear()
{
    m_pictures.clear();
    m_bytes = 0;
}

QImage MediaCache::Decode(const std::string& path, const std::string& format) const
{
    if (path.empty() || !ofdBase::IsRegularFile(path))
        return QImage();
    if (!jbig::ImageUtil::IsJbig2(format, path))
        return ReadPicture(QString::fromStdString(path));
    if (m_conversions.empty())
        return QImage();
    ofdZlib::zlibHelper::CreateFolderPath(m_conversions);
    // The PNG is named by a hash of the source path. When that file already exists, it is read
    // without converting again.
    const std::string png = m_conversions + "/" + std::to_string(std::hash<std::string>{}(path)) + ".png";
    // JbigToPng returns 1 on success, and anything else means no PNG was written.
    if (!ofdBase::IsRegularFile(png) && jbig::ImageUtil::JbigToPng(path, png) <= 0)
        return QImage();
    return ReadPicture(QString::fromStdString(png));
}

}  // namespace ofdRender
