/*
 * Opens a command's document, printing the session's reason when that fails, and pairs it with the
 * pages a --pages option chooses; each failure becomes the exit code to return.
 */
#include "OpenDocument.h"

#include "ExitCodes.h"
#include "PageList.h"

#include <iostream>

std::unique_ptr<ofdSession::DocumentSession> OpenDocument(const std::string& file)
{
    std::string error;
    auto session = ofdSession::DocumentSession::Open(file, error);
    if (!session)
        std::cerr << error << "\n";
    return session;
}

ChosenPages OpenDocumentPages(const std::string& file, const std::string& pagesOption)
{
    ChosenPages chosen;
    chosen.session = OpenDocument(file);
    if (!chosen.session) {
        chosen.failure = ExitCannotOpen;
        return chosen;
    }
    std::optional<std::vector<int>> pages = ChoosePages(pagesOption, chosen.session->PageCount());
    if (!pages) {
        // Dropping the session lets callers test it alone to know that a failure happened.
        chosen.session.reset();
        chosen.failure = ExitUsageExplained;
        return chosen;
    }
    chosen.pages = std::move(*pages);
    return chosen;
}
