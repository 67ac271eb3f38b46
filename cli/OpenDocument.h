#pragma once

#include "DocumentSession.h"

#include <memory>
#include <string>

// The document a command works on; null, with the reason printed in one line on standard
// error, when the file cannot be opened (the command then exits with ExitCannotOpen).
std::unique_ptr<ofdSession::DocumentSession> OpenDocument(const std::string& file);
