/*
 * Converts JBIG2 pictures to PNG through an entry point loaded on first use from libImageTool.so
 * in the lib folder beside the program's folder. The result of that loading, success or failure,
 * is kept in a function-local static for the rest of the process. It also recognises JBIG2
 * resources by format name or file ending, comparing ASCII letters without regard to case.
 */
#include "ImageUtil.h"

#include "AddressSanitizer.h"
#include "ProgramFolder.h"

#include <dlfcn.h>

namespace jbig {
namespace {

using Converter = int (*)(const char* source, const char* destination);

// The address sanitizer's runtime aborts the process on a library opened with deep binding.
constexpr int kDeepBind = ofdPublic::kAddressSanitizer ? 0 : RTLD_DEEPBIND;

// The library stays loaded for the life of the process.
Converter LoadConverter()
{
    const std::string folder = ofdPublic::ProgramFolder();
    if (folder.empty())
        return nullptr;
    // Deep binding makes the library resolve its own symbols before the program's.
    void* library = dlopen((folder + "/../lib/libImageTool.so").c_str(), RTLD_LAZY | kDeepBind);
    if (!library)
        return nullptr;
    // Any earlier error is cleared first, so the check after dlsym sees only that lookup's result.
    dlerror();
    void* symbol = dlsym(library, "jbig2Png");
    if (dlerror() != nullptr || symbol == nullptr) {
        dlclose(library);
        return nullptr;
    }
    return reinterpret_cast<Converter>(symbol);
}

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(const std::string& text, size_t start, const std::string& lower)
{
    // The remaining text must have exactly the expected length, so "JBIG2" matches but "jbig2x"
    // does not.
    if (start > text.size() || text.size() - start != lower.size())
        return false;
    for (size_t i = 0; i < lower.size(); ++i) {
        if (LowerAscii(text[start + i]) != lower[i])
            return false;
    }
    return true;
}

bool EndsWithIgnoringCase(const std::string& text, const std::string& lowerTail)
{
    return text.size() >= lowerTail.size() &&
           EqualsIgnoringCase(text, text.size() - lowerTail.size(), lowerTail);
}

}  // namespace

int ImageUtil::JbigToPng(const std::string& source, const std::string& destination)
{
    // Loading runs once even with concurrent callers. A failed load is not retried, and every
    // later call returns 0.
    static const Converter convert = LoadConverter();
    return convert ? convert(source.c_str(), destination.c_str()) : 0;
}

bool ImageUtil::IsJbig2(const std::string& format, const std::string& path)
{
    // "GBIG2" is a misspelling written by some producers.
    return EqualsIgnoringCase(format, 0, "jbig2") || EqualsIgnoringCase(format, 0, "gbig2") ||
           EndsWithIgnoringCase(path, ".jb2") || EndsWithIgnoringCase(path, ".jbig2");
}

}  // namespace jbig
