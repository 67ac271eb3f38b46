#pragma once

#include "OFDReader.h"
#include "SignatureReport.h"

#include <QString>

#include <vector>

// The signature list as lines for the signature tree: per stamp of every signature, in list
// order, a row "signer + verdict marker" and, indented, its verdict, type, time and page.
// Each line carries, after tabs, the type "Seal", the stamp's page ID and the top of its box
// in millimetres. A signature without a stamp (a digital signature, or one whose file could
// not be read) still has its group, of type "Signature" on no page. `reports` are those of
// every signature, numbered from 1.
QString SignatureListText(const ofdBase::OFDReader& reader, const std::vector<ofdSession::SignatureReport>& reports);
