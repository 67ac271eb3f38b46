#pragma once

#include "TokenFolder.h"

#include <cstdint>

namespace softkey {

// The count of consecutive wrong PINs, kept in the token folder as a decimal line so that
// every process using the token sees the same count. Callers hold the FolderLock from reading
// the count until they have written the new one.
class FailureCounter {
public:
    explicit FailureCounter(const TokenFolder& folder) : m_folder(folder) {}

    // A missing file counts 0; false when the file cannot be read or holds no count.
    bool Read(uint32_t& failures) const;
    bool Write(uint32_t failures) const;

private:
    const TokenFolder& m_folder;
};

}  // namespace softkey
