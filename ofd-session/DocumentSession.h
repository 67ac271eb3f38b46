#pragma once

#include "Diagnostics.h"
#include "OFDReader.h"
#include "PageText.h"
#include "DocumentVerification.h"
#include "SignatureReport.h"
#include "TextSearch.h"

#include <QImage>
#include <QRectF>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ofdSession {

// What one render call draws. Every parameter travels with the call: nothing is taken from
// process-wide state, so documents render side by side at their own zooms.
struct RenderRequest {
    int pageIndex = 0;              // counted from 0
    float zoom = 1.0f;              // pixels per millimetre = zoom × 72 / 25.4
    int rotation = 0;               // degrees clockwise, a multiple of 90
    double devicePixelRatio = 1.0;  // the image is this many times larger and says so
    // A part of the page image in device pixels, drawn alone into an image of its size (a
    // tile of a page too large to draw whole); empty for the whole page.
    QRect tile;
    // Set by another thread to stop the render; checked between objects.
    const std::atomic<bool>* cancel = nullptr;
};

struct RenderResult {
    QImage image;  // null when cancelled or failed
    bool cancelled = false;
    std::string error;  // one line, empty unless the render failed
};

// What a search looks for. Matches come page by page from `firstPage` to the end, then
// from the first page up to `firstPage`.
struct FindRequest {
    std::string query;  // UTF-8
    bool matchCase = false;
    int firstPage = 0;
    const std::atomic<bool>* cancel = nullptr;  // checked between pages and objects
};

struct ExportRequest {
    std::vector<int> pages;  // counted from 0, in this order; empty for every page
    const std::atomic<bool>* cancel = nullptr;
    std::function<void(int done, int total)> progress;  // after each page, on the calling thread
};

// One open .ofd file: extracted into a private folder (mode 0700, inside the process's
// temporary root when one was created, else under $TMPDIR or /tmp; removed when the
// session ends), loaded, rendered, verified, reloaded after a stamp and saved. The viewer
// and the command-line tool share it.
//
// Thread safety: every member may be called from any thread. The loaded document is an
// immutable snapshot shared by all callers; Reload builds a new one and swaps it in, and
// work already running keeps the snapshot it started with. Renders, page draws and PDF
// exports of one session run one at a time, a page after another (they share the document's
// font and picture caches); text extraction and search have caches of their own and run
// beside them, one at a time; renders of different sessions run in parallel. Verifying and saving read the working folder while no change
// to it is under way (ChangeWorkingFolder). No member lets an exception escape.
class DocumentSession {
public:
    // Null, with `error` set to one line naming the file and the reason, when the file
    // cannot be opened as an OFD package; `reason`, when given, gets the reason alone.
    static std::unique_ptr<DocumentSession> Open(const std::string& file, std::string& error,
                                                 std::string* reason = nullptr);
    ~DocumentSession();
    DocumentSession(const DocumentSession&) = delete;
    DocumentSession& operator=(const DocumentSession&) = delete;

    // The .ofd file this session saves to (changed by SaveAs).
    std::string FilePath() const;
    // The document as currently loaded; never null.
    std::shared_ptr<const ofdBase::OFDReader> Document() const;
    int PageCount() const;
    // The page's physical box in millimetres; an all-zero box outside the document.
    ofdBase::ST_Box PageBox(int index) const;

    RenderResult Render(const RenderRequest& request) const;
    // Draws a page onto any device (a printer, a PDF writer) through the same painters at
    // the device's resolution: the page is scaled to fit `target` (device coordinates under
    // the painter's transform) and centred; the device's background stays as it is. False
    // when the page is outside the document, cannot be drawn or the draw was cancelled.
    bool DrawPage(QPainter& painter, int pageIndex, const QRectF& target,
                  const std::atomic<bool>* cancel = nullptr) const;
    // Writes pages as a PDF file (atomically: the file is untouched on failure): one PDF
    // page per page at its physical size, paths as vectors, pictures at full resolution,
    // seals and annotations, text searchable and selectable. False with `error` set to one
    // line on failure or cancellation.
    bool ExportPdf(const std::string& path, const ExportRequest& request, std::string& error) const;

    // The page's text in reading order (lines and blocks, a box per character) from the
    // layout the page is drawn with. Extraction runs beside renders; empty outside the
    // document or when cancelled.
    ofdRender::PageText Text(int pageIndex, const std::atomic<bool>* cancel = nullptr) const;
    // Every match of the query across the pages, in search order. `onPage`, when given, is
    // called on the calling thread after each page is searched, with that page's matches (maybe
    // none), so that a viewer shows them as they come. `cancelled` tells a search stopped early;
    // the matches found until then are returned.
    using FoundOnPage = std::function<void(int pageIndex, const std::vector<ofdRender::TextMatch>& matches)>;
    std::vector<ofdRender::TextMatch> Find(const FindRequest& request, const FoundOnPage& onPage = {},
                                           bool* cancelled = nullptr) const;

    // Verifies every signature (numbered from 1) once, however often the list names it,
    // digesting each referenced file once and looking at the package once, trusting the
    // certificates of the default trust folder (DefaultTrustFolder); with what was found
    // about the signatures as a whole.
    DocumentVerification VerifyDocument() const;
    DocumentVerification VerifyDocument(const ofdBase::VerifyOptions& options) const;
    // Its signatures alone.
    std::vector<SignatureReport> VerifyAll() const;
    SignatureReport Verify(int signatureNumber) const;
    // The same with the trust store and signer certificate of `options`.
    std::vector<SignatureReport> VerifyAll(const ofdBase::VerifyOptions& options) const;
    SignatureReport Verify(int signatureNumber, const ofdBase::VerifyOptions& options) const;

    // Runs `change` on the working folder while nothing else reads it (verification,
    // saving), then reloads the document. When `change` fails, or the folder no longer loads
    // afterwards, the document stays as it was and `error` says why; `change` must then have
    // undone what it wrote. A successful change marks the document modified; the working
    // folder as it was before is kept until the document is saved, so that Undo can restore it.
    using FolderChange = std::function<bool(const std::shared_ptr<const ofdBase::OFDReader>& document,
                                            std::string& error)>;
    bool ChangeWorkingFolder(const FolderChange& change, std::string& error);
    // Re-reads the working folder. On failure the previous document stays loaded.
    bool Reload(std::string& error);

    bool IsModified() const { return m_modified; }
    // True while a change made since the last save can be taken back.
    bool CanUndo() const;
    // Restores the working folder as it was before the latest unsaved change and reloads it.
    // Without such a change, or when the restored folder does not load, nothing changes and
    // `error` says why. Undoing every change since the last save leaves the document unmodified.
    bool Undo(std::string& error);
    // Zips the working folder over the file (atomically); the file is untouched on failure.
    // An unmodified document is not written at all: the file keeps its bytes.
    bool Save(std::string& error);
    // The same into another file, which becomes the session's file. An unmodified document
    // is copied as the file holds it.
    bool SaveAs(const std::string& path, std::string& error);

    // The extracted package (what a stamp writes into).
    std::string WorkingFolder() const;
    // A private folder for files made while working on the document (attachments opened,
    // seal pictures); removed with the session.
    std::string PrivateFolder() const;

    // What could not be read or drawn as written, from loading and rendering so far.
    std::vector<ofdBase::Warning> Warnings() const;

private:
    DocumentSession();
    std::string Load(const std::string& file);
    bool WriteTo(const std::string& path, std::string& error) const;
    bool CopyFileTo(const std::string& path, std::string& error) const;
    // After a save: the kept folders describe no unsaved change any more.
    void Saved();

    struct Private;
    std::unique_ptr<Private> d;
    std::atomic<bool> m_modified{false};
};

}  // namespace ofdSession
