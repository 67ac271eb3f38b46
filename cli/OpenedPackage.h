#pragma once

#include "TempFolder.h"

#include <string>

// An .ofd file extracted into a private temporary folder for the lifetime of the object.
class OpenedPackage {
public:
    explicit OpenedPackage(const std::string& file);

    bool IsOpen() const { return m_error.empty(); }
    // One line for people, naming the file, when the package could not be opened.
    const std::string& Error() const { return m_error; }
    const std::string& Root() const { return m_temp.Path(); }

private:
    std::string Open(const std::string& file);

    ofdZlib::TempFolder m_temp;
    std::string m_error;
};
