#pragma once

#include <string>

// A certificate given in PEM or DER, as DER; empty when the bytes hold neither.
std::string CertificateDer(const std::string& bytes);
