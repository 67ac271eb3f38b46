#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace ofdZlib {

// Large enough that a package streams at disk speed, small enough to allocate freely.
inline constexpr size_t kChunk = 64 * 1024;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

inline FilePtr OpenFile(const std::string& path, const char* mode)
{
    return FilePtr(std::fopen(path.c_str(), mode));
}

}  // namespace ofdZlib
