/*
 * Writes every page of a session as its own PNG file. Each page is rendered at kDotsPerInch and
 * saved to a temporary path through AtomicFile, which replaces the target file only when the save
 * succeeds. The first cancel, render failure or write failure ends the run with `error` set. Files
 * written for earlier pages stay in place.
 */
#include "PageImages.h"

#include "AtomicFile.h"
#include "DocumentSession.h"

#include <QFile>
#include <QImage>

namespace PageImages {

QString FileName(const QString& folder, const QString& name, int page)
{
    // The two names are filled in one pass, and the page number is filled afterwards. For example,
    // FileName("/out", "doc", 3) gives "/out/doc-3.png".
    return QString("%1/%2-%3.png").arg(folder, name).arg(page);
}

bool Write(const ofdSession::DocumentSession& session, const QString& folder, const QString& name,
           const std::atomic<bool>* cancel, const std::function<void(int done, int total)>& progress, QString& error)
{
    const int total = session.PageCount();
    for (int page = 0; page < total; ++page) {
        ofdSession::RenderRequest request;
        request.pageIndex = page;
        // A render's zoom counts 72 pixels per inch.
        request.zoom = kDotsPerInch / 72.0f;
        request.cancel = cancel;
        const ofdSession::RenderResult rendered = session.Render(request);
        // Also checks the flag itself, because a render can finish its page before it sees the
        // flag. A cancel during a page then still stops before that page is written.
        if (rendered.cancelled || (cancel && *cancel)) {
            error = "导出已取消";
            return false;
        }
        // A null image that is not a cancel is a render failure, and the renderer's own message
        // becomes the error.
        if (rendered.image.isNull()) {
            error = QString::fromStdString(rendered.error);
            return false;
        }
        // Files are numbered from 1, while render indices start at 0.
        const QString file = FileName(folder, name, page + 1);
        std::string reason;
        const bool written = ofdPublic::AtomicFile::WriteWith(
            QFile::encodeName(file).toStdString(),
            [&rendered](int, const std::string& temporary) {
                // The int argument is unused. Returning false makes AtomicFile leave any existing
                // file of that name as it was.
                return rendered.image.save(QFile::decodeName(temporary.c_str()), "PNG");
            },
            &reason);
        if (!written) {
            error = QString("无法写入%1：%2").arg(file, QString::fromStdString(reason));
            return false;
        }
        // Progress is reported only after the page's file is in place, so done counts files
        // written.
        if (progress)
            progress(page + 1, total);
    }
    return true;
}

}  // namespace PageImages
