#pragma once

#include "DocumentSession.h"

#include <memory>
#include <string>
#include <vector>

// The document a command works on; null, with the reason printed in one line on standard
// error, when the file cannot be opened (the command then exits with ExitCannotOpen).
std::unique_ptr<ofdSession::DocumentSession> OpenDocument(const std::string& file);

// The document and the pages (counted from 1) that a --pages option chooses of it, for the
// commands that work page by page. When the session is null, `failure` is the exit code
// (ExitCannotOpen or ExitUsageExplained) and the reason was printed.
struct ChosenPages {
    std::unique_ptr<ofdSession::DocumentSession> session;
    std::vector<int> pages;
    int failure = 0;
};
ChosenPages OpenDocumentPages(const std::string& file, const std::string& pagesOption);
