#pragma once

#include "OFDReader.h"
#include "SignatureReport.h"

#include <QString>

#include <vector>

// The signature list as lines for the signature tree: per stamp of every signature, in list
// order, a row "signer + verdict marker" and, indented, its verdict, type, time and page.
// Each line carries, after tabs, the type "Seal", the stamp's page ID and the top of its box
// in millimetres. `reports` are those of every signature, numbered from 1.
QString SignatureListText(const ofdBase::OFDReader& reader, const std::vector<ofdSession::SignatureReport>& reports);
