#pragma once

#include "CheckResult.h"
#include "SealStructs.h"

#include <openssl/types.h>

#include <memory>
#include <string>
#include <vector>

namespace ofdAlg {

// The certificates a file holds in DER or PEM (several to a file), as DER; none for a file
// that holds none, cannot be read, or is far larger than any certificate file.
std::vector<Bytes> CertificatesInFile(const std::string& path);

// The certification authorities a verifier trusts. Immutable once made; any number of
// threads may check chains against one store at the same time.
class TrustStore {
public:
    // The certificates in the regular files directly inside `folder`, in PEM (several to a
    // file) or DER. A missing folder makes an empty store; files holding no certificate are
    // skipped.
    static std::shared_ptr<const TrustStore> Load(const std::string& folder);
    static std::shared_ptr<const TrustStore> FromCertificates(const std::vector<Bytes>& certificates);
    ~TrustStore();
    TrustStore(const TrustStore&) = delete;
    TrustStore& operator=(const TrustStore&) = delete;

    size_t Count() const { return m_count; }
    // Whether `certificate` chains, through `intermediates` where needed, to a certificate of
    // the store, with every certificate of the chain valid at `when` (seconds since the epoch)
    // and the certificate's key usage, when it names one, allowing signatures.
    // Not made when the store holds no certificate that could have issued the chain; failed
    // when a chain ends at one but does not hold.
    // For a time-stamping authority's certificate the extended key usage must also name
    // time stamping: any holder of a certificate the store's authorities issued could
    // otherwise vouch for a time.
    enum class Use { Signing, TimeStamping };
    CheckResult Chain(const Bytes& certificate, const std::vector<Bytes>& intermediates, long long when,
                      Use use = Use::Signing) const;

private:
    TrustStore();
    bool Add(const Bytes& der);

    X509_STORE* m_store;
    size_t m_count = 0;
};

}  // namespace ofdAlg
