#pragma once

#include "DocumentVerification.h"

#include <string>

// What `verify` prints of one file's signatures and of what was found about them as a whole,
// each finding in one line: `named` puts the file's name first (when several files are
// verified).
std::string VerifyText(const std::string& file, const ofdSession::DocumentVerification& verification, bool named);
// One JSON object on one line: {"file", "signatures": [...], "findings": [{"kind", "text", "file"}]}.
std::string VerifyJson(const std::string& file, const ofdSession::DocumentVerification& verification);
// The JSON line of a file that cannot be opened: {"file", "error"}.
std::string VerifyJsonError(const std::string& file, const std::string& error);
