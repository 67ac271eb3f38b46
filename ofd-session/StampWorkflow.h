#pragma once

#include "DocumentSession.h"
#include "ST_Box.h"
#include "StampLayout.h"

#include <QImage>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KeyLibrary.h"
#include "SigningKey.h"

namespace ofdSession {

// A seal read from the key, decoded for preview and placement.
struct KeySeal {
    std::vector<unsigned char> bytes;  // the seal file as stored
    std::string name;
    std::string layout;  // "GB" or "GM"
    // For preview and the stamping cursor; a seal whose picture is an OFD document is drawn at
    // kPreviewPixelsPerMm. Null when the picture cannot be decoded.
    QImage picture;
    double widthMm = 0;
    double heightMm = 0;
};

struct LoginResult {
    bool ok = false;
    unsigned int code = 0;  // the key library's code (0 on success)
    int triesLeft = -1;     // wrong PINs still allowed before the key locks; -1 when unknown
    bool locked = false;
    std::string message;  // one line for people when not ok
};

struct StampResult {
    bool ok = false;
    std::string message;  // why it failed, for people
};

// Stamping with the seal on a USB key: log in with the PIN, read the seals and the signing
// certificate, then add stamps to documents. One stamp writes a new signature into the
// document's working folder, has the key sign it, and reloads the document; a stamp that
// fails at any step leaves the working folder as it was.
//
// Thread safety: one workflow is used by one thread at a time (the key is one device).
class StampWorkflow {
public:
    // The key of the library chosen as KeyLibraryCandidates orders them.
    explicit StampWorkflow(const ofdSign::KeyLibraryRequest& request = {});
    explicit StampWorkflow(std::shared_ptr<ofdSign::SigningKey> key);
    ~StampWorkflow();

    bool KeyLibraryLoaded() const;
    // The library file loaded, empty when none; why none loaded otherwise.
    const std::string& LibraryPath() const { return m_libraryPath; }
    const std::string& LibraryError() const { return m_libraryError; }
    ofdSign::KeyInterface LibraryInterface() const { return m_libraryInterface; }
    // What the key shows without a PIN; the wrong PINs still allowed are the last login's
    // count when the library cannot tell them before one.
    ofdSign::KeyDescription Describe();
    // Logs in and reads the seals and certificates on the key.
    LoginResult Login(const std::string& pin);
    const std::vector<KeySeal>& Seals() const { return m_seals; }
    // Stamps seal `sealIndex` on page `pageIndex` (from 0) into the box given in page
    // millimetres, then reloads the document and marks it changed.
    // Refused, with nothing written, when the seal fails a check (SealProblem).
    StampResult Stamp(DocumentSession& document, size_t sealIndex, int pageIndex, const ofdBase::ST_Box& boxMm);
    // Why a stamp with seal `sealIndex` now would be invalid the moment it is written: the
    // seal maker's signature, the seal's validity period, the signing certificate's validity,
    // and that the seal names the signing certificate when it names any. One line naming the
    // check that fails; empty when every one holds.
    std::string SealProblem(size_t sealIndex) const;
    // The same seal at the same place on each page (from 0), one signature per page, each
    // verifiable on its own; a box that sticks out of a smaller page is moved inside it. All or
    // nothing: when one page fails, none of the new signatures stays.
    StampResult StampPages(DocumentSession& document, size_t sealIndex, const std::vector<int>& pageIndexes,
                           const ofdBase::ST_Box& boxMm);
    // One signature whose seal, `widthMm` wide at its proportions, is split into equal strips
    // across the edge of the pages (from 0, in the order the strips follow; RidingSealStrips),
    // `positionMm` along the edge.
    StampResult StampAcrossPages(DocumentSession& document, size_t sealIndex, const std::vector<int>& pageIndexes,
                                 RidingEdge edge, double positionMm, double widthMm);
    bool IsLoggedIn() const { return m_loggedIn; }
    void Logout();

    static constexpr double kPreviewPixelsPerMm = 10;

    // Signatures (numbered from 1) that are valid now and cover a file the next stamp
    // rewrites: stamping would make them invalid.
    static std::vector<int> SignaturesBrokenByStamp(const DocumentSession& document);
    // Whether the box (page millimetres) overlaps page `pageIndex` at all.
    static bool LiesOnPage(const DocumentSession& document, int pageIndex, const ofdBase::ST_Box& boxMm);

private:
    std::string ReadKey();
    // Adds one signature shown by `placements`; on failure the stamper has undone its files.
    bool AddSignature(ofdBase::OFDStamper& stamper, const KeySeal& seal,
                      const std::vector<ofdBase::StampPlacement>& placements, std::string& error);
    // Runs the signatures in order, each on the working folder as the one before left it.
    StampResult AddSignatures(DocumentSession& document, size_t sealIndex,
                              const std::vector<std::vector<ofdBase::StampPlacement>>& signatures);

    std::shared_ptr<ofdSign::SigningKey> m_key;
    std::string m_libraryPath;
    std::string m_libraryError;
    ofdSign::KeyInterface m_libraryInterface = ofdSign::KeyInterface::Saf;
    int m_lastTriesLeft = -1;
    std::vector<KeySeal> m_seals;
    std::vector<unsigned char> m_certificate;
    bool m_loggedIn = false;
};

}  // namespace ofdSession
