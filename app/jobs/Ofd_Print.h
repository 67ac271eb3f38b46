#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <vector>

class QPrinter;
class QWidget;
namespace ofdSession {
class DocumentSession;
}

// Printing a document: which pages go to the printer in which order, and drawing them
// through the document's own painters at the printer's resolution.
namespace Ofd_Print {

// The system print dialog, set up for a document of `pageCount` pages shown at page
// `currentPage` (both counted from 1): page range, current page, copies. True when the user
// chose to print.
bool AskPrintSettings(QPrinter& printer, int currentPage, int pageCount, QWidget* parent);

// The pages (counted from 0) in the order they are printed: the range the printer was given
// (every page, from–to, or the current page), repeated for each copy the printer does not
// make itself, copy after copy when collated, else each page's copies together.
std::vector<int> PrintOrder(const QPrinter& printer, int currentPage, int pageCount);

// Prints `pages` one after another, each on a sheet turned the way the page is, at its
// physical size in the middle of the sheet, or made smaller to fit when it is larger.
// `progress` is called after each page on the calling thread. False, with `error` set, when
// a page cannot be drawn, the printer fails or the run was cancelled: the printer is then told
// to abort the run, and printing to a file leaves a file of that name as it was.
bool PrintPages(const ofdSession::DocumentSession& document, QPrinter& printer, const std::vector<int>& pages,
                const std::atomic<bool>* cancel, const std::function<void(int done, int total)>& progress,
                QString& error);

}  // namespace Ofd_Print
