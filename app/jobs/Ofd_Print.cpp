#include "Ofd_Print.h"

#include "AtomicFile.h"
#include "DocumentSession.h"
#include "PdfExport.h"

#include <QFile>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

namespace Ofd_Print {

namespace {

constexpr double kMmPerInch = 25.4;

QSizeF PageSizeMm(const ofdSession::DocumentSession& document, int page)
{
    const ofdBase::ST_Box box = document.PageBox(page);
    return QSizeF(box.GetRawWidth(), box.GetRawHeight());
}

// The page's place on a sheet of `sheet` device pixels at `dpi`: its physical size, made
// smaller to fit when it is larger, in the middle.
QRectF PlaceOnSheet(const QSizeF& pageMm, const QSizeF& sheet, int dpi)
{
    QSizeF size = pageMm * (dpi / kMmPerInch);
    if (size.width() > sheet.width() || size.height() > sheet.height())
        size.scale(sheet, Qt::KeepAspectRatio);
    return QRectF(QPointF((sheet.width() - size.width()) / 2, (sheet.height() - size.height()) / 2), size);
}

bool Cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(); }

}  // namespace

bool AskPrintSettings(QPrinter& printer, int currentPage, int pageCount, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle("打印");
    dialog.setMinMax(1, pageCount);
    printer.setFromTo(currentPage, currentPage);
    printer.setPrintRange(QPrinter::AllPages);
    // Printing to a file stays offered: on a machine without a printer it is the only entry.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                      QAbstractPrintDialog::PrintCurrentPage | QAbstractPrintDialog::PrintCollateCopies |
                      QAbstractPrintDialog::PrintShowPageSize);
    return dialog.exec() == QDialog::Accepted;
}

std::vector<int> PrintOrder(const QPrinter& printer, int currentPage, int pageCount)
{
    int first = 1;
    int last = pageCount;
    if (printer.printRange() == QPrinter::CurrentPage) {
        first = last = currentPage;
    } else if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(1, printer.fromPage());
        last = std::min(pageCount, std::max(printer.fromPage(), printer.toPage()));
    }
    std::vector<int> range;
    for (int page = first; page <= last && page >= 1; ++page)
        range.push_back(page - 1);
    if (printer.pageOrder() == QPrinter::LastPageFirst)
        std::reverse(range.begin(), range.end());

    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    std::vector<int> order;
    if (printer.collateCopies()) {
        for (int copy = 0; copy < copies; ++copy)
            order.insert(order.end(), range.begin(), range.end());
    } else {
        for (int page : range)
            order.insert(order.end(), static_cast<size_t>(copies), page);
    }
    return order;
}

namespace {

bool PrintSheets(const ofdSession::DocumentSession& document, QPrinter& printer, const std::vector<int>& pages,
                 const std::atomic<bool>* cancel, const std::function<void(int done, int total)>& progress,
                 QString& error)
{
    printer.setFullPage(true);
    QPainter painter;
    const int total = static_cast<int>(pages.size());
    for (int i = 0; i < total; ++i) {
        const int page = pages[static_cast<size_t>(i)];
        const QSizeF pageMm = PageSizeMm(document, page);
        // Set before the sheet is begun: a landscape page goes on a sheet turned likewise.
        printer.setPageOrientation(pageMm.width() > pageMm.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
        const bool begun = i == 0 ? painter.begin(&printer) : printer.newPage();
        if (!begun) {
            error = "打印机无法开始打印";
            printer.abort();
            return false;
        }
        const QSizeF sheet = printer.paperRect(QPrinter::DevicePixel).size();
        if (!document.DrawPage(painter, page, PlaceOnSheet(pageMm, sheet, printer.resolution()), cancel)) {
            error = Cancelled(cancel) ? "打印已取消" : QString("第%1页无法打印").arg(page + 1);
            printer.abort();
            return false;
        }
        if (progress)
            progress(i + 1, total);
    }
    return painter.end();
}

// The PDF writer names some ideographs by the radicals that share their glyphs; the file's
// text is made searchable as an export's is.
bool MapRadicals(const std::string& pdfPath)
{
    QFile file(QFile::decodeName(pdfPath.c_str()));
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray pdf = file.readAll();
    ofdRender::PdfExport::MapRadicalsToIdeographs(pdf);
    return file.seek(0) && file.write(pdf) == pdf.size() && file.flush();
}

}  // namespace

bool PrintPages(const ofdSession::DocumentSession& document, QPrinter& printer, const std::vector<int>& pages,
                const std::atomic<bool>* cancel, const std::function<void(int done, int total)>& progress,
                QString& error)
{
    if (pages.empty()) {
        error = "没有要打印的页面";
        return false;
    }
    const QString target = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
    if (target.isEmpty())
        return PrintSheets(document, printer, pages, cancel, progress, error);

    // Printing to a file replaces it only once the whole run succeeded: a cancelled or failed
    // run leaves a file of that name as it was.
    std::string reason;
    const bool ok = ofdPublic::AtomicFile::WriteWith(
        QFile::encodeName(target).toStdString(),
        [&](int, const std::string& temporaryPath) {
            printer.setOutputFileName(QFile::decodeName(temporaryPath.c_str()));
            return PrintSheets(document, printer, pages, cancel, progress, error) && MapRadicals(temporaryPath);
        },
        &reason);
    printer.setOutputFileName(target);
    if (!ok && error.isEmpty())
        error = QString("无法写入%1：%2").arg(target, QString::fromStdString(reason));
    return ok;
}

}  // namespace Ofd_Print
