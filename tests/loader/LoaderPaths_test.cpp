#include "TempFolder.h"

#include <gtest/gtest.h>

#include <elf.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr char kOwnLibraries[] = "$ORIGIN/../lib";

// The search paths an ELF file names: its RPATH and RUNPATH, as the dynamic section holds them.
struct SearchPaths {
    std::vector<std::string> rpath;
    std::vector<std::string> runpath;
};

template <typename T>
bool ReadAt(std::ifstream& in, uint64_t offset, T& value)
{
    in.seekg(static_cast<std::streamoff>(offset));
    return static_cast<bool>(in.read(reinterpret_cast<char*>(&value), sizeof value));
}

std::vector<std::string> Entries(const std::string& list)
{
    std::vector<std::string> entries;
    size_t start = 0;
    for (size_t colon = list.find(':'); ; colon = list.find(':', start)) {
        entries.push_back(list.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos)
            return entries;
        start = colon + 1;
    }
}

// The file offset of a virtual address, through the loaded segments.
std::optional<uint64_t> OffsetOf(const std::vector<Elf64_Phdr>& segments, uint64_t address)
{
    for (const Elf64_Phdr& segment : segments) {
        if (segment.p_type == PT_LOAD && address >= segment.p_vaddr && address < segment.p_vaddr + segment.p_filesz)
            return address - segment.p_vaddr + segment.p_offset;
    }
    return std::nullopt;
}

std::string StringAt(std::ifstream& in, uint64_t offset)
{
    in.seekg(static_cast<std::streamoff>(offset));
    std::string text;
    std::getline(in, text, '\0');
    return text;
}

// Nothing when the file is not a 64-bit ELF file.
std::optional<SearchPaths> ReadSearchPaths(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    Elf64_Ehdr header{};
    if (!ReadAt(in, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0
        || header.e_ident[EI_CLASS] != ELFCLASS64)
        return std::nullopt;
    std::vector<Elf64_Phdr> segments(header.e_phnum);
    for (size_t i = 0; i < segments.size(); ++i) {
        if (!ReadAt(in, header.e_phoff + i * sizeof(Elf64_Phdr), segments[i]))
            return std::nullopt;
    }
    SearchPaths paths;
    for (const Elf64_Phdr& segment : segments) {
        if (segment.p_type != PT_DYNAMIC)
            continue;
        std::vector<Elf64_Dyn> entries;
        uint64_t strtab = 0;
        for (uint64_t at = segment.p_offset; at + sizeof(Elf64_Dyn) <= segment.p_offset + segment.p_filesz;
             at += sizeof(Elf64_Dyn)) {
            Elf64_Dyn entry{};
            if (!ReadAt(in, at, entry) || entry.d_tag == DT_NULL)
                break;
            if (entry.d_tag == DT_STRTAB)
                strtab = entry.d_un.d_ptr;
            entries.push_back(entry);
        }
        const std::optional<uint64_t> strings = OffsetOf(segments, strtab);
        for (const Elf64_Dyn& entry : entries) {
            if ((entry.d_tag == DT_RPATH || entry.d_tag == DT_RUNPATH) && strings) {
                const std::vector<std::string> list = Entries(StringAt(in, *strings + entry.d_un.d_val));
                auto& target = entry.d_tag == DT_RPATH ? paths.rpath : paths.runpath;
                target.insert(target.end(), list.begin(), list.end());
            }
        }
    }
    return paths;
}

// Every program and library in the build tree's bin/ and lib/ folders carries at most the
// RUNPATH of this system's own libraries: no RPATH, which would come before the user's search
// paths, no empty entry, which is the working folder, and no other relative entry.
TEST(LoaderPathsTest, ProgramsAndLibrariesSearchOnlyTheirOwnLibraryFolder)
{
    size_t checked = 0;
    for (const char* folder : {"/bin", "/lib"}) {
        for (const auto& entry : fs::directory_iterator(std::string(SOLVANE_BUILD_DIR) + folder)) {
            if (!entry.is_regular_file())
                continue;
            const std::optional<SearchPaths> paths = ReadSearchPaths(entry.path());
            if (!paths)
                continue;
            ++checked;
            EXPECT_TRUE(paths->rpath.empty()) << entry.path();
            for (const std::string& path : paths->runpath)
                EXPECT_EQ(kOwnLibraries, path) << entry.path();
        }
    }
    EXPECT_GT(checked, 5u);
    const std::optional<SearchPaths> tool = ReadSearchPaths(SOLVANE_OFD_TOOL);
    ASSERT_TRUE(tool);
    EXPECT_EQ(std::vector<std::string>{kOwnLibraries}, tool->runpath);
}

// A library planted in the working folder under the name of one the tool loads is not loaded.
TEST(LoaderPathsTest, NoLibraryIsLoadedFromTheWorkingFolder)
{
    const ofdZlib::TempFolder folder("planted-");
    for (const char* name : {"libminizip.so.1", "libz.so.1", "libqvra_client_saf.so", "libsolvane_softkey.so"})
        fs::copy_file(SOLVANE_HIJACK_PROBE, folder.Path() + "/" + name);
    const std::string command = "cd '" + folder.Path() + "' && env -u LD_LIBRARY_PATH SOLVANE_PIN=1 '"
                                + SOLVANE_OFD_TOOL + "' key info >/dev/null 2>&1; '" + SOLVANE_OFD_TOOL
                                + "' --help >/dev/null 2>&1";
    std::system(command.c_str());
    EXPECT_FALSE(fs::exists(folder.Path() + "/hijacked"));
}

}  // namespace
