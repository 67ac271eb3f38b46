#include "OpenDocument.h"

#include <iostream>

std::unique_ptr<ofdSession::DocumentSession> OpenDocument(const std::string& file)
{
    std::string error;
    auto session = ofdSession::DocumentSession::Open(file, error);
    if (!session)
        std::cerr << error << "\n";
    return session;
}
