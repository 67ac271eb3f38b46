#include "KeyLibrary.h"

#include "AddressSanitizer.h"
#include "Logger.h"
#include "OFDUkey.h"
#include "ProgramFolder.h"
#include "SkfKey.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace ofdSign {

namespace {

// The address sanitizer's runtime aborts the process on a library opened with deep binding.
constexpr int kDeepBind = ofdPublic::kAddressSanitizer ? 0 : RTLD_DEEPBIND;

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool Exports(void* handle, const char* name)
{
    return dlsym(handle, name) != nullptr;
}

// The file loaded, its links and "../" resolved.
std::string LoadedPath(void* handle, const std::string& asked)
{
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name || !*map->l_name)
        return asked;
    char resolved[PATH_MAX];
    return realpath(map->l_name, resolved) ? resolved : map->l_name;
}

std::vector<std::string> SealFileNames(const KeyLibraryRequest& request)
{
    if (!request.sealFiles.empty())
        return request.sealFiles;
    std::vector<std::string> names;
    const std::string listed = Environment("SOLVANE_SEAL_FILES");
    for (size_t start = 0; start < listed.size();) {
        const size_t comma = std::min(listed.find(',', start), listed.size());
        if (comma > start)
            names.push_back(listed.substr(start, comma - start));
        start = comma + 1;
    }
    return names.empty() ? DefaultSealFileNames() : names;
}

}  // namespace

std::shared_ptr<const KeyLibrary> KeyLibrary::Open(const std::string& path, std::string& error)
{
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL | kDeepBind);
    if (!handle) {
        const char* reason = dlerror();
        error = "无法加载UKey库 " + path + (reason ? std::string("：") + reason : std::string());
        return nullptr;
    }
    KeyInterface keyInterface = KeyInterface::Saf;
    if (Exports(handle, "SKF_EnumDev") && Exports(handle, "SKF_ECCSignData"))
        keyInterface = KeyInterface::Skf;
    else if (!Exports(handle, "SAF_Initialize")) {
        dlclose(handle);
        error = "不是SAF或SKF接口的UKey库：" + path;
        return nullptr;
    }
    return std::shared_ptr<const KeyLibrary>(new KeyLibrary(handle, LoadedPath(handle, path), keyInterface));
}

KeyLibrary::~KeyLibrary()
{
    dlclose(m_handle);
}

void* KeyLibrary::Symbol(const char* name) const
{
    return dlsym(m_handle, name);
}

std::string SoftKeyLibraryPath(const char* name)
{
    const std::string folder = ofdPublic::ProgramFolder();
    return folder.empty() ? std::string() : folder + "/../lib/" + name;
}

std::vector<std::string> KeyLibraryCandidates(const KeyLibraryRequest& request)
{
    for (const std::string& chosen : {request.option, Environment("SOLVANE_KEY_LIBRARY"), request.setting}) {
        if (!chosen.empty())
            return {chosen};
    }
    if (!Environment("SOLVANE_SOFTKEY").empty())
        return {SoftKeyLibraryPath()};
    return {kSystemKeyLibrary, SoftKeyLibraryPath()};
}

std::shared_ptr<SigningKey> KeyOf(const std::shared_ptr<const KeyLibrary>& library,
                                  const std::vector<std::string>& sealFiles)
{
    if (library->Interface() == KeyInterface::Skf)
        return std::make_shared<SkfKey>(library, sealFiles);
    return std::make_shared<OFDUkey>(library);
}

OpenedKey OpenSigningKey(const KeyLibraryRequest& request)
{
    OpenedKey opened;
    for (const std::string& path : KeyLibraryCandidates(request)) {
        std::string error;
        const std::shared_ptr<const KeyLibrary> library = KeyLibrary::Open(path, error);
        if (!library) {
            opened.error += (opened.error.empty() ? "" : "；") + error;
            continue;
        }
        opened.key = KeyOf(library, SealFileNames(request));
        if (!opened.key->isLoadLabrarySucceed()) {
            opened.error += (opened.error.empty() ? "" : "；") + ("UKey库缺少接口函数：" + library->Path());
            opened.key.reset();
            continue;
        }
        opened.libraryPath = library->Path();
        opened.keyInterface = library->Interface();
        opened.error.clear();
        ofdPublic::Logger::GetObj()->Info(
            QString::fromStdString("UKey库：" + opened.libraryPath + "（" + InterfaceName(opened.keyInterface) + "）"));
        return opened;
    }
    ofdPublic::Logger::GetObj()->Warning(QString::fromStdString(opened.error));
    return opened;
}

const char* InterfaceName(KeyInterface keyInterface)
{
    return keyInterface == KeyInterface::Skf ? "SKF" : "SAF";
}

}  // namespace ofdSign
