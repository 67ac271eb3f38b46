#pragma once

#include "FontCache.h"
#include "MediaCache.h"
#include "OFDReader.h"
#include "SignatureModel.h"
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

    // Draws the signature's seal scaled into `boundary` (page millimetres, the painter maps
    // them to the device): the picture of its signed value, else of its Seal file; false
    // when neither gives a usable picture.
    bool Draw(QPainter& painter, const ofdBase::Signature& signature, const ofdBase::ST_Box& boundary,
              const std::atomic<bool>* cancel);
    void Clear() { m_seals.clear(); }

    // A seal's picture file as it is drawn: a picture without transparency has its white
    // taken out (a colour over white becomes that colour, as opaque as it is far from
    // white), so that the date or code printed inside a seal's empty box stays visible;
    // a picture with transparency stays as it is. Null when the bytes are no picture.
    static QImage ReadSealPicture(const QByteArray& bytes);
    // Whether a seal picture of this type (as the seal names it) is an OFD document.
    static bool IsOfdPicture(std::string type);
    // The last page of a seal whose picture is an OFD document, drawn on a transparent image
    // of `size` pixels on the calling thread (for a preview); null when the package does not
    // load. The package is extracted into a fresh folder inside `workFolder`, removed again.
    static QImage RenderSealDocument(const std::vector<unsigned char>& package, const QSize& size,
                                     const std::string& workFolder = "");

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

    const Seal& Get(const ofdBase::Signature& signature);
    Seal Load(const ofdBase::Signature& signature) const;
    static std::shared_ptr<SealDocument> OpenSealDocument(const std::vector<unsigned char>& package,
                                                          const std::string& workFolder);
    static void DrawDocument(QPainter& painter, SealDocument& seal, const ofdBase::ST_Box& boundary,
                             const std::atomic<bool>* cancel);

    std::string m_workFolder;
    std::map<std::string, Seal> m_seals;  // by signed value file
};

}  // namespace ofdRender
