#pragma once

#include <QImage>

#include <map>
#include <string>

namespace ofdRender {

// Pictures of one document, decoded once. JBIG2 media are converted to PNG once, into
// a file beside the medium in the working folder. A missing or undecodable picture is a
// null image.
class MediaCache {
public:
    const QImage& Get(const std::string& path, const std::string& format);
    void Clear();

private:
    QImage Decode(const std::string& path, const std::string& format) const;

    std::map<std::string, QImage> m_pictures;
    size_t m_bytes = 0;
};

}  // namespace ofdRender
