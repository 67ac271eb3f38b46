#include "TrustFolder.h"

#include "AtomicFile.h"
#include "TrustStore.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>

namespace ofdSession {

namespace {

namespace fs = std::filesystem;
using OwnedX509 = std::unique_ptr<X509, decltype(&X509_free)>;
using Bytes = std::vector<unsigned char>;

void SetError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

std::string NameText(const X509_NAME* name)
{
    const std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new(BIO_s_mem()), BIO_free);
    if (!out || X509_NAME_print_ex(out.get(), name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB) < 0)
        return {};
    char* text = nullptr;
    const long length = BIO_get_mem_data(out.get(), &text);
    return std::string(text, static_cast<size_t>(std::max(0L, length)));
}

long long Seconds(const ASN1_TIME* time)
{
    std::tm fields{};
    return time && ASN1_TIME_to_tm(time, &fields) == 1 ? static_cast<long long>(timegm(&fields)) : 0;
}

// Lower-case hex without the separators people write between its bytes.
std::string NormalFingerprint(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c != ':' && c != ' ')
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

}  // namespace

std::string DefaultTrustFolder()
{
    const char* named = std::getenv("SOLVANE_TRUST");
    if (named && *named)
        return named;
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/')
        return std::string(data) + "/SolvaneOFD/trust";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.local/share/SolvaneOFD/trust";
}

ofdBase::VerifyOptions VerifyOptionsFor(const std::string& trustFolder)
{
    ofdBase::VerifyOptions options;
    options.trust = ofdAlg::TrustStore::Load(trustFolder);
    return options;
}

std::string CertificateFingerprint(const Bytes& certificateDer)
{
    const auto* p = certificateDer.data();
    const OwnedX509 cert(d2i_X509(nullptr, &p, static_cast<long>(certificateDer.size())), X509_free);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Bytes after the certificate would be stored unread: such a file is no certificate.
    if (!cert || p != certificateDer.data() + certificateDer.size()
        || X509_digest(cert.get(), EVP_sha256(), digest, &length) != 1)
        return {};
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0xF];
    }
    return hex;
}

bool AddTrusted(const std::string& trustFolder, const Bytes& certificateDer, std::string* error)
{
    const std::string fingerprint = CertificateFingerprint(certificateDer);
    if (fingerprint.empty()) {
        SetError(error, "不是DER格式的证书");
        return false;
    }
    std::error_code failed;
    if (!fs::is_directory(trustFolder, failed)) {
        fs::create_directories(trustFolder, failed);
        if (failed || ::chmod(trustFolder.c_str(), 0700) != 0) {
            SetError(error, "无法创建信任证书文件夹 " + trustFolder);
            return false;
        }
    }
    const std::string file = trustFolder + "/" + fingerprint + ".der";
    std::string reason;
    if (!ofdPublic::AtomicFile::Write(file, std::string(certificateDer.begin(), certificateDer.end()), &reason, 0600)) {
        SetError(error, "无法写入 " + file + (reason.empty() ? "" : "：" + reason));
        return false;
    }
    return true;
}

std::vector<TrustedCertificate> ListTrusted(const std::string& trustFolder)
{
    std::vector<std::string> files;
    std::error_code failed;
    for (const auto& entry : fs::directory_iterator(trustFolder, failed))
        files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    std::vector<TrustedCertificate> trusted;
    for (const std::string& file : files) {
        for (const Bytes& der : ofdAlg::CertificatesInFile(file)) {
            const auto* p = der.data();
            const OwnedX509 cert(d2i_X509(nullptr, &p, static_cast<long>(der.size())), X509_free);
            if (!cert)
                continue;
            trusted.push_back({file, NameText(X509_get_subject_name(cert.get())),
                               NameText(X509_get_issuer_name(cert.get())), CertificateFingerprint(der),
                               Seconds(X509_get0_notBefore(cert.get())), Seconds(X509_get0_notAfter(cert.get()))});
        }
    }
    return trusted;
}

bool RemoveTrusted(const std::string& trustFolder, const std::string& fingerprintOrPath, std::string* error)
{
    std::vector<std::string> fingerprints;
    for (const Bytes& der : ofdAlg::CertificatesInFile(fingerprintOrPath))
        fingerprints.push_back(CertificateFingerprint(der));
    if (fingerprints.empty())
        fingerprints.push_back(NormalFingerprint(fingerprintOrPath));
    std::error_code unnamed;
    const fs::path named = fs::weakly_canonical(fingerprintOrPath, unnamed);
    bool removed = false;
    for (const TrustedCertificate& certificate : ListTrusted(trustFolder)) {
        std::error_code failed;
        const bool byPath = !unnamed && fs::weakly_canonical(certificate.file, failed) == named;
        const bool byFingerprint =
            std::find(fingerprints.begin(), fingerprints.end(), certificate.fingerprint) != fingerprints.end();
        if ((byPath || byFingerprint) && fs::remove(certificate.file, failed))
            removed = true;
    }
    if (!removed)
        SetError(error, "信任证书文件夹中没有这个证书：" + fingerprintOrPath);
    return removed;
}

}  // namespace ofdSession
