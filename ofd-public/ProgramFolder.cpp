/*
 * Finds the running program's folder from the /proc/self/exe link, cutting the path at its last
 * slash.
 */
#include "ProgramFolder.h"

#include <unistd.h>

#include <climits>

namespace ofdPublic {

std::string ProgramFolder()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    // readlink adds no terminator, so a result that fills the whole buffer may be cut short and
    // counts as unknown.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof path)
        return "";
    const std::string program(path, static_cast<size_t>(length));
    const size_t slash = program.rfind('/');
    return slash == std::string::npos ? "" : program.substr(0, slash);
}

}  // namespace ofdPublic
