#pragma once

#include "Diagnostics.h"

#include <QImage>

#include <map>
#include <string>

namespace ofdRender {

// Pictures of one document, decoded once. JBIG2 media are converted to PNG once, into
// the conversion folder, outside the package so that saving and stamping never see the
// conversions. A missing, undecodable or oversized picture is a null image.
class MediaCache {
public:
    void SetConversionFolder(const std::string& folder) { m_conversions = folder; }
    const std::string& GetConversionFolder() const { return m_conversions; }
    // Where pictures that cannot be read are reported; none when null.
    void SetDiagnostics(ofdBase::Diagnostics* diagnostics) { m_diagnostics = diagnostics; }
    const QImage& Get(const std::string& path, const std::string& format);
    void Clear();

private:
    QImage Decode(const std::string& path, const std::string& format) const;

    std::string m_conversions;
    ofdBase::Diagnostics* m_diagnostics = nullptr;
    std::map<std::string, QImage> m_pictures;
    size_t m_bytes = 0;
};

}  // namespace ofdRender
