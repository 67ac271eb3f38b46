#pragma once

#include <string>

namespace ofdZlib {

// A fresh private folder (mode 0700) named prefix + random characters inside `base`
// (default: the process's temporary root, else $TMPDIR or /tmp), removed with everything in it when the object goes out of scope.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "solvane-ofd-", const std::string& base = "");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool IsValid() const { return !m_path.empty(); }
    const std::string& Path() const { return m_path; }
    // The folder's path, which becomes the caller's to remove.
    std::string Release();

private:
    std::string m_path;
};

}  // namespace ofdZlib
