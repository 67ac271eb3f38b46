#include "AtomicFile.h"

#include "TransferAll.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <vector>

namespace ofdPublic {

namespace {

// Symbolic links followed before a path counts as a loop, as the kernel's own limit.
constexpr int kMaxLinks = 40;

void SetError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string ReadLink(const std::string& path)
{
    std::vector<char> buffer(4096);
    const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size())
        return {};
    const std::string target(buffer.data(), static_cast<size_t>(length));
    return target[0] == '/' ? target : FolderOf(path) + "/" + target;
}

// The process umask, read without umask(2), which would change it for every thread meanwhile.
mode_t CurrentUmask()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    }
    return 022;
}

// A replaced file keeps its mode; a new one gets the caller's or the usual one.
mode_t ModeFor(const std::string& target, int newFileMode)
{
    struct stat st;
    if (::stat(target.c_str(), &st) == 0)
        return st.st_mode & 07777;
    return newFileMode >= 0 ? static_cast<mode_t>(newFileMode) : (0666 & ~CurrentUmask());
}

bool SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Temporary files of the writes under way in this process, and whether the process is being
// ended by a signal (no new one is made then).
std::mutex g_unfinishedMutex;
std::set<std::string> g_unfinished;
bool g_ending = false;

// A fresh temporary file from a mkostemp pattern, known to RemoveUnfinished from the moment it
// exists until it is renamed or removed.
class Unfinished {
public:
    explicit Unfinished(std::string pattern)
    {
        std::lock_guard<std::mutex> lock(g_unfinishedMutex);
        if (g_ending)
            return;
        m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (m_fd < 0)
            return;
        m_path = std::move(pattern);
        g_unfinished.insert(m_path);
    }
    ~Unfinished()
    {
        std::lock_guard<std::mutex> lock(g_unfinishedMutex);
        g_unfinished.erase(m_path);
    }
    Unfinished(const Unfinished&) = delete;
    Unfinished& operator=(const Unfinished&) = delete;

    int Fd() const { return m_fd; }
    const std::string& Path() const { return m_path; }

private:
    int m_fd = -1;
    std::string m_path;
};

std::string BaseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string AtomicFile::ResolveTarget(const std::string& path, std::string* error)
{
    if (path.empty()) {
        SetError(error, "没有给出文件名");
        return {};
    }
    std::string current = path;
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat st;
        if (::lstat(current.c_str(), &st) != 0) {
            if (errno == ENOENT)
                return current;
            SetError(error, "无法访问");
            return {};
        }
        if (S_ISREG(st.st_mode))
            return current;
        if (!S_ISLNK(st.st_mode)) {
            SetError(error, S_ISDIR(st.st_mode) ? "是一个文件夹，不是文件" : "不是普通文件");
            return {};
        }
        current = ReadLink(current);
        if (current.empty()) {
            SetError(error, "无法读取符号链接");
            return {};
        }
    }
    SetError(error, "符号链接层数过多");
    return {};
}

bool AtomicFile::Write(const std::string& path, const std::string& bytes, std::string* error, int newFileMode,
                       Durability durability)
{
    return WriteWith(
        path,
        [&bytes](int fd, const std::string&) {
            return TransferAll(bytes.size(),
                               [&](size_t done) { return ::write(fd, bytes.data() + done, bytes.size() - done); });
        },
        error, newFileMode, durability);
}

bool AtomicFile::WriteWith(const std::string& path, const Filler& fill, std::string* error, int newFileMode,
                           Durability durability)
{
    const bool synced = durability == Durability::Synced;
    const std::string target = ResolveTarget(path, error);
    if (target.empty())
        return false;
    const std::string folder = FolderOf(target);
    const Unfinished underWay(folder + "/." + BaseName(target) + ".tmp-XXXXXX");
    const int fd = underWay.Fd();
    const std::string& temporary = underWay.Path();
    if (fd < 0) {
        SetError(error, "无法在目标文件夹中创建文件");
        return false;
    }
    bool ok = fill(fd, temporary);
    ok = ok && ::fchmod(fd, ModeFor(target, newFileMode)) == 0 && (!synced || ::fsync(fd) == 0);
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(temporary.c_str());
        SetError(error, "写入失败（磁盘已满或无法写入）");
        return false;
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        SetError(error, "无法替换目标文件");
        return false;
    }
    // The rename itself lasts only once the folder's entry is on disk.
    if (synced)
        SyncFolder(folder);
    return true;
}

void AtomicFile::RemoveUnfinished()
{
    std::lock_guard<std::mutex> lock(g_unfinishedMutex);
    g_ending = true;
    for (const std::string& path : g_unfinished)
        ::unlink(path.c_str());
    g_unfinished.clear();
}

}  // namespace ofdPublic
