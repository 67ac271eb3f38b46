#pragma once

#include "OFDReader.h"
#include "TempFolder.h"

#include <memory>
#include <string>

// An .ofd file extracted into a private temporary folder and loaded, for the lifetime of
// the object.
class OpenedPackage {
public:
    explicit OpenedPackage(const std::string& file);

    bool IsOpen() const { return m_error.empty(); }
    // One line for people, naming the file, when the package could not be opened.
    const std::string& Error() const { return m_error; }
    // The loaded document, while the package is open and the reader has not been taken.
    ofdBase::OFDReader& Reader() { return *m_reader; }
    // Hands the loaded document over to an owner that lives no longer than this object.
    std::unique_ptr<ofdBase::OFDReader> TakeReader() { return std::move(m_reader); }
    // A private folder, removed with the object, for files made while working on the document.
    const std::string& WorkFolder() const { return m_temp.Path(); }

private:
    // Each returns why the file cannot be opened; empty when it can.
    std::string Open(const std::string& file);
    std::string Extract(const std::string& file, const std::string& folder) const;

    ofdZlib::TempFolder m_temp;
    std::unique_ptr<ofdBase::OFDReader> m_reader;
    std::string m_error;
};
