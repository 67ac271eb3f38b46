// The mutator of the targets whose input is a whole package. Mutating the archive's bytes
// mostly breaks its compressed data or its directory, so the documents inside would hardly
// ever change. Instead one entry is taken out, its content (or, now and then, its name) is
// mutated and the package is zipped again. One mutation in eight, and every input that is
// not a readable archive, is mutated as raw bytes.
#include "PackageBuilder.h"
#include "TempFolder.h"
#include "TestFiles.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Room a mutation may add to an entry.
constexpr size_t kGrowth = 256;

// The entries of the archive in `file`, read whatever their checksums say; false when it
// is no archive or holds more than `budget` bytes.
bool ReadEntries(const std::string& file, size_t budget, Entries& entries)
{
    unzFile zip = unzOpen64(file.c_str());
    if (!zip)
        return false;
    bool ok = unzGoToFirstFile(zip) == UNZ_OK;
    for (int more = UNZ_OK; ok && more == UNZ_OK; more = unzGoToNextFile(zip)) {
        char name[1024];
        unz_file_info64 info;
        ok = unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK
          && info.uncompressed_size <= budget && unzOpenCurrentFile(zip) == UNZ_OK;
        if (!ok)
            break;
        std::string content(info.uncompressed_size, '\0');
        const int read = content.empty() ? 0 : unzReadCurrentFile(zip, content.data(), static_cast<unsigned>(content.size()));
        unzCloseCurrentFile(zip);
        ok = read >= 0;
        content.resize(static_cast<size_t>(read > 0 ? read : 0));
        budget -= content.size();
        entries.emplace_back(std::string(name, std::min<size_t>(info.size_filename, sizeof name)), std::move(content));
    }
    unzClose(zip);
    return ok && !entries.empty();
}

std::string Mutated(std::string text)
{
    const size_t size = text.size();
    text.resize(size + kGrowth);
    text.resize(LLVMFuzzerMutate(reinterpret_cast<uint8_t*>(text.data()), size, text.size()));
    return text;
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    static const ofdZlib::TempFolder scratch("mutator-");
    const std::string file = scratch.Path() + "/package.ofd";
    std::minstd_rand random(seed);
    Entries entries;
    if (random() % 8 == 0 || !ofdTest::WriteText(file, std::string(reinterpret_cast<char*>(data), size))
        || !ReadEntries(file, maxSize, entries))
        return LLVMFuzzerMutate(data, size, maxSize);

    auto& [name, content] = entries[random() % entries.size()];
    if (random() % 16 == 0)
        name = Mutated(name);
    else
        content = Mutated(content);
    ofdTest::PackageBuilder package;
    for (const auto& [entryName, entryContent] : entries)
        package.Add(entryName, entryContent);
    const std::string zipped = package.WriteZip(file) ? ofdTest::ReadText(file) : std::string();
    if (zipped.empty() || zipped.size() > maxSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, zipped.data(), zipped.size());
    return zipped.size();
}
