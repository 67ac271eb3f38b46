#pragma once

#include "FontCache.h"
#include "MediaCache.h"
#include "OFDReader.h"

#include <QImage>


#include <memory>
#include <string>
#include <vector>

namespace ofdRender {

// Opens one document and turns its pages into images: a white page, the templates
// beneath it, every layer, the seals of its signatures and its annotations on top.
class OFDRender {
public:
    OFDRender() = default;

    // Folder that receives extracted packages.
    void SetTempFloder(const std::string& folder) { m_tempFolder = folder + "/"; }
    // 0 on success, -1 when the package cannot be extracted, -2 when the document is
    // refused (GetOFDReader()->GetLoadError() tells why).
    int OpenFile(const std::string& path);
    // Takes a document that is already loaded; CloseFile removes its folder.
    void Open(std::unique_ptr<ofdBase::OFDReader> reader);
    int GetPageCount() const;
    ofdBase::ST_Box GetPageSize(int index) const;
    // Sets the process-wide zoom (pixels per millimetre = zoom × 72 / 25.4).
    void SetZoomLevel(float zoom);
    // A null image when the page is too large to allocate. Throws "index is out of Range".
    QImage RenderPage(int index);
    ofdBase::OFDReader* GetOFDReader() const { return m_reader.get(); }
    void UpdateOFDReader();
    void CloseFile();
    void Dispose();

private:
    void DrawSeals(class QPainter& painter, int index);
    void DrawAnnotations(class QPainter& painter, int index);
    // The seal picture of a signature: from its signed value, else from its seal file.
    // Pictures are images, not pixmaps, because pages render away from the GUI thread.
    bool GetStampImage(const std::string& signedValuePath, const std::string& sealPath, QImage& picture) const;
    // A seal whose picture is itself an OFD document, rendered in the temporary folder.
    bool DrawOfdSealImage(const std::vector<unsigned char>& package, QImage& picture) const;

    std::string m_tempFolder;
    std::unique_ptr<ofdBase::OFDReader> m_reader;
    float m_zoomLevel = 1.0f;
    MediaCache m_media;
    FontCache m_fonts;
};

}  // namespace ofdRender
