#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ofdSign {

class SigningKey;

enum class KeyInterface { Saf, Skf };

// The key vendor's library on the system, found through the system's search.
constexpr char kSystemKeyLibrary[] = "libqvra_client_saf.so";
// The software keys of this system, beside its programs in ../lib.
constexpr char kSoftKeyLibrary[] = "libsolvane_softkey.so";
constexpr char kSoftSkfLibrary[] = "libsolvane_softkey_skf.so";

// One key library loaded at run time, SAF (GM/T 0019) or SKF (GM/T 0016) as its exported
// symbols show. Stays loaded while a key object holds it.
class KeyLibrary {
public:
    // `path` is a file, or a bare name for the system's search. Null with a one-line reason
    // when it cannot be loaded or offers neither interface.
    static std::shared_ptr<const KeyLibrary> Open(const std::string& path, std::string& error);
    ~KeyLibrary();
    KeyLibrary(const KeyLibrary&) = delete;
    KeyLibrary& operator=(const KeyLibrary&) = delete;

    // The file the loader opened.
    const std::string& Path() const { return m_path; }
    KeyInterface Interface() const { return m_interface; }
    // Null when the library does not export `name`.
    void* Symbol(const char* name) const;

private:
    KeyLibrary(void* handle, std::string path, KeyInterface keyInterface)
        : m_handle(handle), m_path(std::move(path)), m_interface(keyInterface) {}

    void* m_handle;
    std::string m_path;
    KeyInterface m_interface;
};

// What the user chose: a program's option, then a setting of the viewer; empty when none.
// `sealFiles`: the names (shell patterns) of an SKF key's files that hold seals; when empty,
// those of $SOLVANE_SEAL_FILES (separated by commas), else DefaultSealFileNames().
struct KeyLibraryRequest {
    std::string option;
    std::string setting;
    std::vector<std::string> sealFiles;
};

// The libraries to try, in order: the option, $SOLVANE_KEY_LIBRARY or the setting, whichever
// comes first, alone; otherwise the software key when $SOLVANE_SOFTKEY names its folder, else
// the vendor's library through the system's search and then the software key.
std::vector<std::string> KeyLibraryCandidates(const KeyLibraryRequest& request);
std::string SoftKeyLibraryPath(const char* name = kSoftKeyLibrary);

// The key of the first candidate that loads, of its interface; null with the reasons when none does.
struct OpenedKey {
    std::shared_ptr<SigningKey> key;
    std::string libraryPath;
    KeyInterface keyInterface = KeyInterface::Saf;
    std::string error;
};
OpenedKey OpenSigningKey(const KeyLibraryRequest& request);
// The key of one library already loaded.
std::shared_ptr<SigningKey> KeyOf(const std::shared_ptr<const KeyLibrary>& library,
                                  const std::vector<std::string>& sealFiles);

const char* InterfaceName(KeyInterface keyInterface);

}  // namespace ofdSign
