/*
 * Keeps one opened OFD package on disk and in a renderer. Open extracts it into a private
 * temporary folder and loads it into OFDRender, to which rendering, drawing, export and text work
 * are delegated. A shared_mutex over the working folder lets verification and saving read it
 * together, and lets a change or an undo hold it alone. Before each change the folder is copied
 * aside so that Undo can rename the copy back. A save discards those copies. Every path that reads
 * the whole package first waits for extraction to finish.
 */
#include "DocumentSession.h"

#include "AtomicFile.h"
#include "OFDRender.h"
#include "PackageExtraction.h"
#include "PackageOpener.h"
#include "PdfExport.h"
#include "TempFolder.h"
#include "TrustFolder.h"
#include "zlibHelper.h"

#include <QFile>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace ofdSession {

// Members are destroyed in reverse order, so the temporary folder, declared first, outlives the
// extraction and renderer that use files inside it.
struct DocumentSession::Private {
    ofdZlib::TempFolder folder{"document-"};
    // Pages are extracted when first shown, the rest in the background after the first render.
    std::shared_ptr<ofdZlib::PackageExtraction> extraction = std::make_shared<ofdZlib::PackageExtraction>();
    // Guards `file` alone: SaveAs replaces it while other threads may call FilePath.
    mutable std::mutex fileMutex;
    std::string file;
    mutable ofdRender::OFDRender render;
    // Shared by readers of the working folder, exclusive while it changes.
    mutable std::shared_mutex workingFolder;
    // Copies of the working folder as it was before each unsaved change, the latest last;
    // guarded by `workingFolder`.
    std::vector<std::string> undoCopies;
    // Only ever grows, so every before-N and undone-N folder gets a fresh name, even after Undo
    // has used up a copy.
    int copiesMade = 0;
};

namespace {

// The report of a signature whose verification failed on an error of this system (memory,
// a file that vanished): not valid, its status unknown.
SignatureReport Unverifiable(int index)
{
    SignatureReport report;
    report.index = index;
    report.result.reason = "验证签章时出错";
    return report;
}

const char* const kUnexpected = "内部错误";
const char* const kNothingToUndo = "没有可以撤销的修改";

namespace fs = std::filesystem;

// Symlinks are copied as links, not followed. On any error the partial copy is removed so no half
// folder is left. The error_code overloads report failure instead of throwing.
bool CopyFolder(const std::string& from, const std::string& to)
{
    std::error_code failed;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, failed);
    if (!failed)
        return true;
    fs::remove_all(to, failed);
    return false;
}

void RemoveFolder(const std::string& folder)
{
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}
const char* const kDamagedParts = "文件中有部分内容已损坏，无法解压";

}  // namespace

DocumentSession::DocumentSession() : d(std::make_unique<Private>()) {}

DocumentSession::~DocumentSession()
{
    // Extraction is stopped and the renderer disposed before the members are destroyed.
    d->extraction->Stop();
    d->render.Dispose();
}

std::unique_ptr<DocumentSession> DocumentSession::Open(const std::string& file, std::string& error,
                                                       std::string* reason)
{
    std::string why;
    try {
        // Plain new, because the constructor is private and std::make_unique could not reach it.
        std::unique_ptr<DocumentSession> session(new DocumentSession());
        why = session->Load(file);
        if (why.empty())
            return session;
    } catch (const std::exception&) {
        why = kUnexpected;
    }
    error = "无法打开文件 " + file + "：" + why;
    if (reason)
        *reason = why;
    return nullptr;
}

// Returns an empty string on success, otherwise the reason shown after the file name in Open's
// error.
std::string DocumentSession::Load(const std::string& file)
{
    if (!d->folder.IsValid())
        return "无法创建临时目录";
    std::string reason;
    std::shared_ptr<ofdBase::OFDReader> reader = OpenPackage(file, d->folder.Path() + "/package", d->extraction, reason);
    if (!reader)
        return reason;
    d->file = file;
    d->render.SetTempFloder(d->folder.Path());
    d->render.Open(std::move(reader));
    return {};
}

std::string DocumentSession::FilePath() const
{
    std::lock_guard<std::mutex> lock(d->fileMutex);
    return d->file;
}

std::shared_ptr<const ofdBase::OFDReader> DocumentSession::Document() const
{
    return d->render.GetOFDReader();
}

int DocumentSession::PageCount() const
{
    return d->render.GetPageCount();
}

ofdBase::ST_Box DocumentSession::PageBox(int index) const
{
    return d->render.GetPageSize(index);
}

// Messages count pages from 1: pageIndex 4 gives "第 5 页".
RenderResult DocumentSession::Render(const RenderRequest& request) const
{
    RenderResult result;
    try {
        ofdRender::RenderParams params;
        params.zoom = request.zoom;
        params.rotation = request.rotation;
        params.devicePixelRatio = request.devicePixelRatio;
        params.cancel = request.cancel;
        params.tile = request.tile;
        result.image = d->render.RenderPage(request.pageIndex, params, &result.cancelled);
        // The rest of the package is extracted once the first page is on its way.
        d->extraction->FinishInBackground();
        // A null image that was not cancelled is the only failure reported without an exception.
        if (result.image.isNull() && !result.cancelled)
            result.error = "第 " + std::to_string(request.pageIndex + 1) + " 页无法显示（页码无效或页面过大）";
    } catch (const std::exception&) {
        // Resetting drops any partial image or cancelled flag so that only the error is returned.
        result = RenderResult();
        result.error = "第 " + std::to_string(request.pageIndex + 1) + " 页渲染失败：" + kUnexpected;
    }
    return result;
}

bool DocumentSession::DrawPage(QPainter& painter, int pageIndex, const QRectF& target,
                               const std::atomic<bool>* cancel) const
{
    try {
        return d->render.DrawPage(painter, pageIndex, target, cancel);
    } catch (const std::exception&) {
        return false;
    }
}

// Every page index is checked before the target file is touched. With 3 pages, index 3 is rejected
// and reported as page 4. An empty list passes unchecked.
bool DocumentSession::ExportPdf(const std::string& path, const ExportRequest& request, std::string& error) const
{
    std::string reason;
    try {
        for (int page : request.pages) {
            if (page < 0 || page >= PageCount()) {
                error = "无法导出到 " + path + "：页码 " + std::to_string(page + 1) + " 超出范围";
                return false;
            }
        }
        if (ofdPublic::AtomicFile::ResolveTarget(path, &reason).empty()) {
            error = "无法导出到 " + path + "：" + reason;
            return false;
        }
        ofdRender::PdfExport::Options options;
        options.pages = request.pages;
        options.cancel = request.cancel;
        options.progress = request.progress;
        const std::string file = FilePath();
        // Takes the part after the last '/'. Without a slash, npos + 1 wraps to 0 and the whole
        // path is used.
        options.title = file.substr(file.rfind('/') + 1);
        // Pages go to the file as they are drawn: memory holds a page, not the PDF.
        std::string drawError;
        const auto fill = [&](int fd, const std::string&) {
            QFile file;
            // The descriptor belongs to WriteWith, so QFile must not close it. The flush makes
            // buffered bytes reach it before WriteWith finishes the file.
            return file.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)
                && ofdRender::PdfExport::Write(d->render, options, file, drawError) && file.flush();
        };
        if (ofdPublic::AtomicFile::WriteWith(path, fill, &reason))
            return true;
        // A drawing error explains the failure better than the generic write reason, so it takes
        // precedence.
        if (!drawError.empty())
            reason = drawError;
    } catch (const std::exception&) {
        reason = kUnexpected;
    }
    error = "无法导出到 " + path + "：" + reason;
    return false;
}

ofdRender::PageText DocumentSession::Text(int pageIndex, const std::atomic<bool>* cancel) const
{
    try {
        // Any exception gives an empty PageText, as for a page outside the document.
        return d->render.ExtractText(pageIndex, cancel);
    } catch (const std::exception&) {
        return ofdRender::PageText();
    }
}

std::vector<ofdRender::TextMatch> DocumentSession::Find(const FindRequest& request, const FoundOnPage& onPage,
                                                        bool* cancelled) const
{
    if (cancelled)
        *cancelled = false;
    std::vector<ofdRender::TextMatch> all;
    const ofdRender::TextSearch search(QString::fromStdString(request.query), request.matchCase);
    const int count = PageCount();
    if (search.IsEmpty() || count == 0)
        return all;
    // Pages are visited in a ring from the clamped start. With 5 pages and firstPage 3 the order
    // is 3, 4, 0, 1, 2; firstPage -2 starts at 0 and 9 starts at 4.
    const int first = std::clamp(request.firstPage, 0, count - 1);
    for (int i = 0; i < count; ++i) {
        const int page = (first + i) % count;
        bool stopped = false;
        ofdRender::PageText text;
        try {
            text = d->render.ExtractText(page, request.cancel, &stopped);
        } catch (const std::exception&) {
        }
        // A page whose extraction was cut short is neither searched nor reported.
        if (stopped || (request.cancel && request.cancel->load())) {
            if (cancelled)
                *cancelled = true;
            break;
        }
        const std::vector<ofdRender::TextMatch> matches = search.FindIn(text, page);
        all.insert(all.end(), matches.begin(), matches.end());
        if (onPage)
            onPage(page, matches);
    }
    return all;
}

std::vector<SignatureReport> DocumentSession::VerifyAll() const
{
    return VerifyAll(VerifyOptionsFor(DefaultTrustFolder()));
}

SignatureReport DocumentSession::Verify(int signatureNumber) const
{
    return Verify(signatureNumber, VerifyOptionsFor(DefaultTrustFolder()));
}

std::vector<SignatureReport> DocumentSession::VerifyAll(const ofdBase::VerifyOptions& options) const
{
    return VerifyDocument(options).signatures;
}

DocumentVerification DocumentSession::VerifyDocument() const
{
    return VerifyDocument(VerifyOptionsFor(DefaultTrustFolder()));
}

DocumentVerification DocumentSession::VerifyDocument(const ofdBase::VerifyOptions& options) const
{
    try {
        // A shared lock means no change runs during the check, and Finish puts every part on disk
        // before files are digested.
        std::shared_lock<std::shared_mutex> reading(d->workingFolder);
        d->extraction->Finish();
        return ofdSession::VerifyDocument(*Document(), options);
    } catch (const std::exception&) {
        // Never an empty list for a document whose signatures could not be read: that would
        // read as "no signatures".
        DocumentVerification failed;
        // A single entry, numbered 1, so that callers never see an empty list.
        failed.signatures.push_back(Unverifiable(1));
        return failed;
    }
}

SignatureReport DocumentSession::Verify(int signatureNumber, const ofdBase::VerifyOptions& options) const
{
    try {
        std::shared_lock<std::shared_mutex> reading(d->workingFolder);
        d->extraction->Finish();
        // A fresh digest cache for each call, so nothing is reused between separate verifications.
        ofdBase::DigestCache digests;
        return MakeSignatureReport(*Document(), signatureNumber, digests, options);
    } catch (const std::exception&) {
        return Unverifiable(signatureNumber);
    }
}

bool DocumentSession::ChangeWorkingFolder(const FolderChange& change, std::string& error)
{
    try {
        // An exclusive lock: no verification or save reads the folder while it changes.
        std::unique_lock<std::shared_mutex> writing(d->workingFolder);
        if (!d->extraction->Finish()) {
            error = kDamagedParts;
            return false;
        }
        // The copy is made before `change` runs, so it holds the folder exactly as it was before
        // this change.
        const std::string before = d->folder.Path() + "/before-" + std::to_string(++d->copiesMade);
        if (!CopyFolder(WorkingFolder(), before)) {
            error = "无法保留修改前的文档（磁盘已满或没有写入权限）";
            return false;
        }
        // Reload runs only when `change` succeeded. Either failure discards the copy, since no
        // change was recorded.
        if (!change(Document(), error) || !Reload(error)) {
            RemoveFolder(before);
            return false;
        }
        // Recorded only after success, so undoCopies holds one folder per applied change, latest
        // last.
        d->undoCopies.push_back(before);
        m_modified = true;
        return true;
    } catch (const std::exception&) {
        error = kUnexpected;
        return false;
    }
}

bool DocumentSession::CanUndo() const
{
    std::shared_lock<std::shared_mutex> reading(d->workingFolder);
    return !d->undoCopies.empty();
}

bool DocumentSession::Undo(std::string& error)
{
    try {
        std::unique_lock<std::shared_mutex> writing(d->workingFolder);
        if (d->undoCopies.empty()) {
            error = kNothingToUndo;
            return false;
        }
        const std::string working = WorkingFolder();
        const std::string undone = d->folder.Path() + "/undone-" + std::to_string(++d->copiesMade);
        const std::string before = d->undoCopies.back();
        std::error_code failed;
        // The swap is done by renames: the working folder moves to undone-N, then the latest copy
        // takes its name, and only then is it reloaded.
        fs::rename(working, undone, failed);
        if (!failed)
            fs::rename(before, working, failed);
        if (failed || !Reload(error)) {
            // Back to the folder with the change, which loaded before.
            RemoveFolder(working);
            fs::rename(undone, working, failed);
            Reload(error);
            // Whatever Reload reported is replaced by this fixed message.
            error = "无法撤销：修改前的文档无法读取";
            return false;
        }
        RemoveFolder(undone);
        d->undoCopies.pop_back();
        // Stays modified while earlier copies remain. After two changes, one undo leaves the
        // document modified and a second leaves it unmodified.
        m_modified = !d->undoCopies.empty();
        return true;
    } catch (const std::exception&) {
        error = kUnexpected;
        return false;
    }
}

bool DocumentSession::Reload(std::string& error)
{
    try {
        // The previous document stays loaded whenever this returns false.
        if (d->render.UpdateOFDReader())
            return true;
        error = "重新读取文档失败";
    } catch (const std::exception&) {
        error = kUnexpected;
    }
    return false;
}

bool DocumentSession::Save(std::string& error)
{
    // An unmodified document is never rewritten, and its undo copies are kept.
    if (!m_modified)
        return true;
    if (!WriteTo(FilePath(), error))
        return false;
    Saved();
    return true;
}

bool DocumentSession::SaveAs(const std::string& path, std::string& error)
{
    // A modified document is zipped from the working folder; an unmodified one is copied byte for
    // byte from the current file.
    if (!(m_modified ? WriteTo(path, error) : CopyFileTo(path, error)))
        return false;
    {
        // The session's path changes only after the new file was written.
        std::lock_guard<std::mutex> lock(d->fileMutex);
        d->file = path;
    }
    Saved();
    return true;
}

void DocumentSession::Saved()
{
    std::unique_lock<std::shared_mutex> writing(d->workingFolder);
    // Each kept copy is deleted, so CanUndo is false until the next change.
    for (const std::string& copy : d->undoCopies)
        RemoveFolder(copy);
    d->undoCopies.clear();
    m_modified = false;
}

bool DocumentSession::CopyFileTo(const std::string& path, std::string& error) const
{
    std::string reason;
    // Read once before writing, so a concurrent SaveAs cannot change the source partway through.
    const std::string source = FilePath();
    try {
        const bool copied = ofdPublic::AtomicFile::WriteWith(
            path,
            [&source](int, const std::string& temporary) {
                std::error_code failed;
                // WriteWith passes the temporary file's path. The original bytes are copied into
                // it and WriteWith then puts it in place.
                fs::copy_file(source, temporary, fs::copy_options::overwrite_existing, failed);
                return !failed;
            },
            &reason);
        if (copied)
            return true;
    } catch (const std::exception&) {
        reason = kUnexpected;
    }
    error = "无法保存到 " + path + "：" + reason;
    return false;
}

bool DocumentSession::WriteTo(const std::string& path, std::string& error) const
{
    std::string reason;
    try {
        // The shared lock is held until zipping ends, so no change can alter the folder
        // mid-archive.
        std::shared_lock<std::shared_mutex> reading(d->workingFolder);
        if (ofdPublic::AtomicFile::ResolveTarget(path, &reason).empty()) {
            error = "无法保存到 " + path + "：" + reason;
            return false;
        }
        // A package missing a part it held must not replace a file.
        if (!d->extraction->Finish()) {
            error = "无法保存到 " + path + "：" + kDamagedParts;
            return false;
        }
        // ZipCompress signals success with 0. For Save the target is the very file the package was
        // opened from.
        if (ofdZlib::zlibHelper::ZipCompress(WorkingFolder().c_str(), path.c_str()) == 0)
            return true;
        reason = "写入失败（磁盘已满或没有写入权限）";
    } catch (const std::exception&) {
        reason = kUnexpected;
    }
    error = "无法保存到 " + path + "：" + reason;
    return false;
}

std::string DocumentSession::WorkingFolder() const
{
    // The folder the loaded reader was read from; after a reload it is the same path with new
    // contents.
    return Document()->GetFilePath();
}

std::string DocumentSession::PrivateFolder() const
{
    return d->folder.Path();
}

std::vector<ofdBase::Warning> DocumentSession::Warnings() const
{
    return Document()->GetDiagnostics().List();
}

}  // namespace ofdSession
