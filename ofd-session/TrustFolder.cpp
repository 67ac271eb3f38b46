#include "TrustFolder.h"

#include "AtomicFile.h"
#include "TrustStore.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace ofdSession {

namespace {

// The certificate as PEM text; empty when the bytes are not one certificate.
std::string PemOf(const std::vector<unsigned char>& der)
{
    const unsigned char* cursor = der.data();
    std::unique_ptr<X509, decltype(&X509_free)> certificate(
        d2i_X509(nullptr, &cursor, static_cast<long>(der.size())), X509_free);
    if (!certificate || cursor != der.data() + der.size())
        return std::string();
    std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new(BIO_s_mem()), BIO_free);
    if (!out || PEM_write_bio_X509(out.get(), certificate.get()) != 1)
        return std::string();
    char* text = nullptr;
    const long length = BIO_get_mem_data(out.get(), &text);
    return std::string(text, static_cast<size_t>(length));
}

// Creates every missing folder of `path`, each readable by its owner alone.
bool MakeFolder(const std::string& path, std::string* error)
{
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            if (error)
                *error = "无法创建信任证书文件夹 " + part + "：" + std::strerror(errno);
            return false;
        }
        if (slash == std::string::npos)
            return true;
    }
}

}  // namespace

std::string DefaultTrustFolder()
{
    const char* named = std::getenv("SOLVANE_TRUST");
    if (named && *named)
        return named;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.local/share/SolvaneOFD/trust";
}

ofdBase::VerifyOptions VerifyOptionsFor(const std::string& trustFolder)
{
    ofdBase::VerifyOptions options;
    options.trust = ofdAlg::TrustStore::Load(trustFolder);
    return options;
}

std::string TrustFingerprint(const std::vector<unsigned char>& certificateDer)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(certificateDer.data(), certificateDer.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        return std::string();
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        char pair[4];
        std::snprintf(pair, sizeof pair, i + 1 < length ? "%02X:" : "%02X", digest[i]);
        text += pair;
    }
    return text;
}

bool AddTrusted(const std::string& trustFolder, const std::vector<unsigned char>& certificateDer, std::string* error)
{
    const std::string pem = PemOf(certificateDer);
    if (pem.empty()) {
        if (error)
            *error = "不是有效的证书";
        return false;
    }
    if (trustFolder.empty()) {
        if (error)
            *error = "未指定信任证书文件夹";
        return false;
    }
    if (!MakeFolder(trustFolder, error))
        return false;
    std::string name = TrustFingerprint(certificateDer);
    name.erase(std::remove(name.begin(), name.end(), ':'), name.end());
    return ofdPublic::AtomicFile::Write(trustFolder + "/" + name + ".pem", pem, error, 0600);
}

}  // namespace ofdSession
