#pragma once

#include "FontCache.h"
#include "MediaCache.h"
#include "OFDReader.h"
#include "TempFolder.h"

#include <QImage>
#include <QPainter>

#include <atomic>
#include <map>
#include <memory>
#include <string>

namespace ofdRender {

// The seal pictures of one document's signatures, read once each. A picture is kept as an
// image. A seal whose picture is itself an OFD document is extracted into a private folder
// of its own and loaded once; it is then drawn as the vector page it is, sharp at any zoom.
class SealPictures {
public:
    // Seal documents are extracted into fresh folders inside `workFolder`.
    explicit SealPictures(std::string workFolder = "") : m_workFolder(std::move(workFolder)) {}
    void SetWorkFolder(const std::string& folder) { m_workFolder = folder; }

    // Draws the seal of a signed value scaled into `boundary` (page millimetres, the painter
    // maps them to the device); false when the signed value gives no usable picture.
    bool Draw(QPainter& painter, const std::string& signedValuePath, const ofdBase::ST_Box& boundary,
              const std::atomic<bool>* cancel);
    void Clear() { m_seals.clear(); }

private:
    struct SealDocument {
        std::unique_ptr<ofdZlib::TempFolder> folder;
        std::unique_ptr<ofdBase::OFDReader> reader;
        MediaCache media;
        FontCache fonts;
    };
    struct Seal {
        QImage picture;
        std::shared_ptr<SealDocument> document;
    };

    const Seal& Get(const std::string& signedValuePath);
    Seal Load(const std::string& signedValuePath) const;
    std::shared_ptr<SealDocument> OpenSealDocument(const std::vector<unsigned char>& package) const;
    void DrawDocument(QPainter& painter, SealDocument& seal, const ofdBase::ST_Box& boundary,
                      const std::atomic<bool>* cancel);

    std::string m_workFolder;
    std::map<std::string, Seal> m_seals;
};

}  // namespace ofdRender
