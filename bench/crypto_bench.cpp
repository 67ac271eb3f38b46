// SM3 of a generated 100 MB file through AlgorithmMgr::hashAlgorithmWithFilePath, and SM2
// verifications of a short message with the user ID through AlgorithmMgr::SM2_VerifySignData.
// `crypto_bench --write-data=FILE` only writes the 100 MB file, for bench/compare_crypto.sh.

#include "AlgorithmMgr.h"
#include "CryptoLayer.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

using ofdAlg::AlgorithmMgr;
using ofdAlg::SM2SignResult;

namespace {

constexpr long long kDataBytes = 100LL * 1024 * 1024;
const std::string kUserId = "1234567812345678";
const std::string kMessage = "a short message to be signed";

// Incompressible bytes from a fixed xorshift sequence.
bool WriteData(const std::string& path)
{
    // The loop writes 100 chunks of 1 MiB, which is exactly `kDataBytes`. It stops early once the
    // stream fails, and that failure is what the function returns.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<char> chunk(1 << 20);
    uint64_t state = 0x9E3779B97F4A7C15u;
    for (long long written = 0; written < kDataBytes && out; written += static_cast<long long>(chunk.size())) {
        for (char& byte : chunk) {
            // This is a 64-bit xorshift step with shifts 13, 7 and 17. Each byte takes the low
            // eight bits of the state.
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            byte = static_cast<char>(state);
        }
        out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    }
    return static_cast<bool>(out);
}

struct DataFile {
    DataFile()
    {
        const char* folder = std::getenv("TMPDIR");
        std::string name = std::string(folder && *folder ? folder : "/tmp") + "/crypto-bench-XXXXXX";
        // `mkstemp` replaces the `XXXXXX` suffix in place and creates the file. Its descriptor is
        // closed because `WriteData` opens the file again by path.
        const int descriptor = mkstemp(name.data());
        if (descriptor < 0)
            return;
        close(descriptor);
        // The path is set only after the file was created, so the destructor removes only a file
        // this object made.
        path = name;
        written = WriteData(path);
    }
    ~DataFile()
    {
        if (!path.empty())
            std::remove(path.c_str());
    }
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

    std::string path;
    bool written = false;
};

const DataFile& Data()
{
    // The file is made on the first call, which `main` makes before any benchmark runs. It is
    // removed when the program exits.
    static const DataFile data;
    return data;
}

// A fresh SM2 key, its public point and its signature of kMessage with kUserId and SM3.
struct SignedMessage {
    SignedMessage()
    {
        EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "SM2");
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        EVP_PKEY_CTX* keyContext = nullptr;
        unsigned char der[128];
        size_t derLength = sizeof der;
        unsigned char octets[65];
        size_t octetsLength = 0;
        // The chain stops at the first failing call and leaves `ready` false. `keyContext` comes
        // from `EVP_DigestSignInit_ex` and belongs to `context`, so it is not freed separately.
        // The user ID set on it becomes part of the SM2 digest, which is why verification must
        // pass the same `kUserId`.
        ready = key && context
            && EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_PUB_KEY, octets, sizeof octets, &octetsLength) == 1
            && EVP_DigestSignInit_ex(context, &keyContext, "SM3", nullptr, nullptr, key, nullptr) == 1
            && EVP_PKEY_CTX_set1_id(keyContext, kUserId.data(), kUserId.size()) == 1
            && EVP_DigestSign(context, der, &derLength, reinterpret_cast<const unsigned char*>(kMessage.data()),
                              kMessage.size()) == 1
            && Split(der, derLength);
        // For a 256-bit curve, the public key is the 65-byte uncompressed point. When a step fails
        // before the key is read, `octetsLength` stays 0 and the point is empty.
        point.assign(octets, octets + octetsLength);
        EVP_MD_CTX_free(context);
        EVP_PKEY_free(key);
    }

    bool Split(const unsigned char* der, size_t length)
    {
        // The DER signature is a sequence of `r` and `s`. Both are written big-endian and
        // left-padded to the size of their fields. Anything other than 32 bytes each counts as
        // failure.
        ECDSA_SIG* parsed = d2i_ECDSA_SIG(nullptr, &der, static_cast<long>(length));
        if (!parsed)
            return false;
        signature.rLength = BN_bn2binpad(ECDSA_SIG_get0_r(parsed), signature.r, sizeof signature.r);
        signature.sLength = BN_bn2binpad(ECDSA_SIG_get0_s(parsed), signature.s, sizeof signature.s);
        ECDSA_SIG_free(parsed);
        return signature.rLength == 32 && signature.sLength == 32;
    }

    std::vector<unsigned char> point;
    SM2SignResult signature;
    bool ready = false;
};

void BM_Sm3File(benchmark::State& state)
{
    const DataFile& data = Data();
    std::string digest;
    for (auto _ : state) {
        // A new `AlgorithmMgr` is made on each iteration, so its construction is timed along with
        // hashing the whole file. A nonzero return is an error.
        if (AlgorithmMgr().hashAlgorithmWithFilePath(DIGEST_SM3, data.path, digest) != 0)
            state.SkipWithError("digest failed");
    }
    // With bytes processed set, the report shows throughput. For example, 10 iterations count 1000
    // MiB.
    state.SetBytesProcessed(state.iterations() * kDataBytes);
}

void BM_Sm2Verify(benchmark::State& state)
{
    // The key and signature are made once, outside the timed loop, and shared by every repetition.
    static const SignedMessage message;
    if (!message.ready) {
        state.SkipWithError("cannot sign the message");
        return;
    }
    const auto* id = reinterpret_cast<const unsigned char*>(kUserId.data());
    const auto* data = reinterpret_cast<const unsigned char*>(kMessage.data());
    const AlgorithmMgr mgr;
    for (auto _ : state) {
        if (mgr.SM2_VerifySignData(DIGEST_SM3, id, static_cast<int>(kUserId.size()), data,
                                   static_cast<int>(kMessage.size()), message.point.data(),
                                   static_cast<int>(message.point.size()), message.signature, 1) != 0)
            state.SkipWithError("verification failed");
    }
    state.SetItemsProcessed(state.iterations());
}

// Both benchmarks measure wall-clock time and run for at least 3 seconds each.
BENCHMARK(BM_Sm3File)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_Sm2Verify)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(3.0);

}  // namespace

int main(int argc, char** argv)
{
    const char* flag = "--write-data=";
    // The data-only mode applies only when this flag is the sole argument. It prints the byte
    // count on success.
    if (argc == 2 && std::strncmp(argv[1], flag, std::strlen(flag)) == 0) {
        if (!WriteData(argv[1] + std::strlen(flag))) {
            std::cerr << "cannot write " << argv[1] + std::strlen(flag) << "\n";
            return 1;
        }
        std::cout << kDataBytes << "\n";
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    // Unrecognised flags end the run before the 100 MB file is made.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 64;
    // Calling `Data()` here writes the file before timing starts. Without this, the first SM3
    // iteration would pay for writing it.
    if (!Data().written) {
        std::cerr << "cannot prepare the benchmark file\n";
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
