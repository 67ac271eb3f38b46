#pragma once

#include <string>
#include <vector>

// DER pieces for the seal, signature and certificate makers, built with the crypto library's
// own encoders, independent of the readers under test.
namespace ofdSign::makerDer {

std::string Primitive(int tag, const std::string& content);
std::string Seq(const std::vector<std::string>& elements);
std::string Set(const std::vector<std::string>& elements);
// [number] of the context class around `content` (constructed, as EXPLICIT tags and
// IMPLICIT SETs are; primitive for an IMPLICIT string).
std::string Context(int number, const std::string& content, bool constructed = true);
std::string Int(long value);
// Throws std::invalid_argument for a text that is no OID.
std::string Oid(const std::string& dotted);
std::string Ia5(const std::string& text);
std::string Utf8(const std::string& text);
std::string Octets(const std::string& bytes);
// No unused bits.
std::string Bits(const std::string& bytes);
std::string UtcTime(const std::string& text);
std::string GeneralizedTime(const std::string& text);
// The current UTC time as a GeneralizedTime ("YYYYMMDDhhmmssZ"), moved by `offsetSeconds`.
std::string NowGeneralized(long offsetSeconds = 0);

}  // namespace ofdSign::makerDer
