#pragma once

#include "FontCache.h"
#include "MediaCache.h"
#include "OFDReader.h"
#include "PageText.h"
#include "RenderThread.h"
#include "SealPictures.h"

#include <QImage>
#include <QRect>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace ofdRender {

// How one page is drawn. Every parameter travels with the call.
struct RenderParams {
    float zoom = 1.0f;              // pixels per millimetre = zoom × 72 / 25.4
    int rotation = 0;               // degrees clockwise, a multiple of 90
    double devicePixelRatio = 1.0;  // the image is this many times larger and says so
    const std::atomic<bool>* cancel = nullptr;  // checked between objects
    // A part of the page image in device pixels: only that part is drawn, into an image of its
    // size. Empty for the whole page.
    QRect tile;
};

// Opens one document and turns its pages into images: a white page, the templates
// beneath it, every layer, the seals of its signatures and its annotations on top.
//
// Thread safety: renders and draws may be asked for from any thread; they run one at a time
// on the renderer's own thread (RenderThread), where the document's font, picture and seal
// caches live. Text extractions run one at a time on a second thread with caches of their
// own, beside the renders. The loaded document is an immutable snapshot:
// GetOFDReader hands it out to other threads, UpdateOFDReader swaps in a new one at any
// time, and a render keeps the snapshot it started with. Nothing process-wide is read or
// written: the zoom is this renderer's own.
class OFDRender {
public:
    OFDRender() = default;

    // Folder that receives extracted packages and seal documents.
    void SetTempFloder(const std::string& folder) { m_tempFolder = folder + "/"; }
    // 0 on success, -1 when the package cannot be extracted, -2 when the document is
    // refused (GetOFDReader()->GetLoadError() tells why).
    int OpenFile(const std::string& path);
    // Takes a document that is already loaded; CloseFile removes its folder.
    void Open(std::shared_ptr<const ofdBase::OFDReader> reader);
    int GetPageCount() const;
    // The page's physical box in millimetres; an all-zero box outside the document.
    ofdBase::ST_Box GetPageSize(int index) const;
    // The zoom RenderPage(index) draws at (pixels per millimetre = zoom × 72 / 25.4).
    void SetZoomLevel(float zoom) { m_zoomLevel = zoom; }
    // A null image when the page is outside the document or too large to allocate.
    QImage RenderPage(int index);
    // The same with the call's own parameters; `cancelled` tells a render stopped early
    // (its image is null).
    QImage RenderPage(int index, const RenderParams& params, bool* cancelled = nullptr);
    // Draws the page onto any device (a printer, a PDF writer, an image) through the same
    // painters, at the device's own resolution: the page box is scaled to fit `target`
    // (device coordinates under the painter's transform), centred, and cut to it; nothing is
    // drawn beneath it. The painter is used on the render thread while the caller waits. False
    // when the page is outside the document or the draw was cancelled.
    bool DrawPage(class QPainter& painter, int index, const QRectF& target, const std::atomic<bool>* cancel = nullptr);
    // Lets go of the pictures decoded so far (a long run of pages, such as a PDF export, then
    // holds no more than one page's pictures at a time).
    void DropPictures();
    // The page's text in reading order, from the glyph layout the text painter draws.
    // `cancelled` tells an extraction stopped early (its text is empty).
    PageText ExtractText(int index, const std::atomic<bool>* cancel = nullptr, bool* cancelled = nullptr);
    std::shared_ptr<const ofdBase::OFDReader> GetOFDReader() const;
    // Reads the working folder again (after a stamp was written into it). False, keeping the
    // current document, when the folder no longer loads.
    bool UpdateOFDReader();
    void CloseFile();
    void Dispose();

private:
    QImage Draw(const ofdBase::OFDReader& reader, int index, const RenderParams& params);
    void DrawContent(class QPainter& painter, const ofdBase::OFDReader& reader, int index,
                     const std::atomic<bool>* cancel);
    void DrawSeals(class QPainter& painter, const ofdBase::OFDReader& reader, int index, const std::atomic<bool>* cancel);
    void DrawAnnotations(class QPainter& painter, const struct RenderContext& context, int index) const;
    void UseCachesFor(const std::shared_ptr<const ofdBase::OFDReader>& reader);
    void ReleaseCaches();
    void ReleaseTextCaches();

    std::string m_tempFolder;
    std::atomic<float> m_zoomLevel{1.0f};

    mutable std::mutex m_readerMutex;
    std::shared_ptr<const ofdBase::OFDReader> m_reader;

    // Used on the render thread only.
    MediaCache m_media;
    FontCache m_fonts;
    SealPictures m_seals;
    // The document the seal pictures were read for; they are read again after a reload.
    std::weak_ptr<const ofdBase::OFDReader> m_sealsOwner;
    // Used on the text thread only.
    MediaCache m_textMedia;
    FontCache m_textFonts;

    // Declared last: they end first, each dropping its caches (and so its fonts) on itself.
    RenderThread m_thread{[this] { ReleaseCaches(); }};
    RenderThread m_textThread{[this] { ReleaseTextCaches(); }};
};

}  // namespace ofdRender
