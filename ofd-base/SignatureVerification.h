#pragma once

#include "CheckResult.h"
#include "SealStructs.h"

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace ofdAlg {
class TrustStore;
}

namespace ofdBase {

using ofdAlg::CheckOutcome;
using ofdAlg::CheckResult;

// The checks made of every signature, in the order they are reported.
enum class Check {
    Integrity,          // every referenced file has the digest its reference records
    Signature,          // the signature value verifies over what it signs
    Seal,               // the seal maker's signature over the seal verifies
    SealPeriod,         // the signing time lies within the seal's validity period
    CertificatePeriod,  // the signing time lies within the signer certificate's validity
    Binding,            // the signer's certificate is one the seal names for its holders
    Trust,              // the signer's and the seal maker's certificates chain to a trusted root
    Timestamp,          // a time stamp in the signed value verifies, covers the signature and is trusted
    Coverage,           // every file the shown document reads is protected; nothing was added
    Algorithm,          // the digest and signature algorithms are strong and match the signer's key
};
constexpr size_t kCheckCount = 10;
constexpr std::array<Check, kCheckCount> kAllChecks = {
    Check::Integrity, Check::Signature, Check::Seal,      Check::SealPeriod, Check::CertificatePeriod,
    Check::Binding,   Check::Trust,     Check::Timestamp, Check::Coverage,   Check::Algorithm,
};
// Every check decides the verdict; the first failed one (in this order) gives the reason, else
// the first one not made. A time stamp that could not be trusted is told, never decisive: its
// time is then simply not used.
constexpr std::array<Check, kCheckCount> kDecidingChecks = {
    Check::Algorithm, Check::Integrity, Check::Coverage, Check::Signature, Check::Seal,
    Check::SealPeriod, Check::CertificatePeriod, Check::Binding, Check::Timestamp, Check::Trust,
};
// The reason of a signature that is intact but whose signer's certificates do not chain to
// the trust store.
extern const char kUntrustedSigner[];
// The name a check has in the tool's JSON output: "integrity", "sealPeriod", ...
const char* CheckName(Check check);
// What a check looks at, in words for people: "文件完整性", "印章有效期", ...
const char* CheckTitle(Check check);

enum class VerifyStatus {
    Valid,    // every check that decides holds
    Invalid,  // one of them fails
    Unknown,  // none fails, but one could not be made; never counted as valid
};
// "valid", "invalid", "unknown".
const char* StatusName(VerifyStatus status);
// "有效", "无效", "无法确认".
const char* StatusText(VerifyStatus status);

// What verification found out about one signature.
struct VerifyResult {
    bool valid = false;  // exactly when status is Valid
    std::string layout;  // "GBStamp" or "GMStamp" for a seal signature; empty otherwise
    // "standard": the value signs the DER of TBS_Sign, whose digest matches Signature.xml;
    // "legacy": the value signs the digest of Signature.xml itself; "pkcs7": a SignedData;
    // "bare": a bare signature value over Signature.xml. Empty when the signature fails.
    std::string scheme;
    std::string signerCertificate;  // DER; the one the user gave when the value carries none
    // Why it is not valid: the first failing check's sentence, else why one could not be
    // made. Empty when valid.
    std::string reason;

    std::string type = "Seal";  // "Seal" or "Sign", as the signature list names it
    VerifyStatus status = VerifyStatus::Unknown;
    std::array<CheckResult, kCheckCount> checks;
    long long signingTime = 0;  // seconds since the epoch; 0 when it cannot be told
    bool signingTimeFromTimeStamp = false;  // only a trusted time stamp's time is taken
    std::string sealMakerCertificate;  // DER; empty without a seal
    std::string sealName;
    long long sealValidStart = 0;  // seconds since the epoch
    long long sealValidEnd = 0;
    // Package files (as "/Doc_0/...") that no reference covers and that are no signature's
    // own files: added after signing, or left unprotected by the signer.
    std::vector<std::string> additions;
    // Those of them the shown document reads and draws: they make the signature invalid.
    std::vector<std::string> uncovered;

    const CheckResult& Get(Check check) const { return checks[static_cast<size_t>(check)]; }
    CheckResult& Get(Check check) { return checks[static_cast<size_t>(check)]; }
};

// What a verifier knows besides the document.
struct VerifyOptions {
    std::shared_ptr<const ofdAlg::TrustStore> trust;  // null: nothing is trusted
    // DER certificate of the signer, given by the user, for signed values that carry none.
    std::string certificate;
    long long now = 0;  // seconds since the epoch; 0: the clock
};

// Digests of a package's files for one verification run: each file is digested once with
// each algorithm, however many signatures reference it. Safe to share between threads.
class DigestCache {
public:
    // The Base64 digest of `prefix` (SM3 with a signer's Z, or none) followed by the file;
    // empty when it cannot be read.
    std::string Get(unsigned long code, const std::string& path, const ofdAlg::Bytes& prefix);

private:
    std::mutex m_mutex;
    std::map<std::tuple<unsigned long, std::string, ofdAlg::Bytes>, std::string> m_digests;
};

}  // namespace ofdBase
