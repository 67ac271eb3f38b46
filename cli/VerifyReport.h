#pragma once

#include "SignatureReport.h"

#include <string>
#include <vector>

// What `verify` prints of one file's signatures: `named` puts the file's name first (when
// several files are verified).
std::string VerifyText(const std::string& file, const std::vector<ofdSession::SignatureReport>& reports, bool named);
// One JSON object on one line: {"file", "signatures": [...]}.
std::string VerifyJson(const std::string& file, const std::vector<ofdSession::SignatureReport>& reports);
// The JSON line of a file that cannot be opened: {"file", "error"}.
std::string VerifyJsonError(const std::string& file, const std::string& error);
