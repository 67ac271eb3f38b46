#include "TempRoot.h"

#include "AtomicFile.h"
#include "FolderListing.h"
#include "zlibHelper.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ofdZlib {

namespace {

// Written once by Create before other threads start, read by the exit and signal handlers.
char g_root[4096] = {};
std::once_flag g_created;
const int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

std::string BaseFolder()
{
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* value = std::getenv(name);
        struct stat st;
        if (value && *value == '/' && ::stat(value, &st) == 0 && S_ISDIR(st.st_mode) && ::access(value, W_OK) == 0)
            return value;
    }
    return "/tmp";
}

// A root "<prefix><pid>-XXXXXX" whose process is gone, owned by this user.
bool IsStale(const std::string& base, const std::string& name, const std::string& prefix)
{
    if (name.compare(0, prefix.size(), prefix) != 0)
        return false;
    const std::string rest = name.substr(prefix.size());
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos || rest.find_first_not_of("0123456789") != dash)
        return false;
    const long pid = std::strtol(rest.substr(0, dash).c_str(), nullptr, 10);
    struct stat st;
    if (pid <= 0 || ::lstat((base + "/" + name).c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

void RemoveStaleRoots(const std::string& base, const std::string& prefix)
{
    FolderListing listing;
    if (!ListFolder(base, listing))
        return;
    for (const std::string& name : listing.dirs) {
        if (IsStale(base, name, prefix))
            zlibHelper::DeleteFolder(base + "/" + name);
    }
}

void RemoveRoot()
{
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    ofdPublic::AtomicFile::RemoveUnfinished();
    if (g_root[0])
        zlibHelper::DeleteFolder(g_root);
    g_root[0] = '\0';
}

// The ending signals are blocked in every thread and taken by one thread of their own, which
// removes the root in ordinary (not signal-handler) context and then lets the signal do
// what it would have done.
void WaitForEndingSignals(sigset_t signals)
{
    int signal = 0;
    while (sigwait(&signals, &signal) != 0) {
    }
    RemoveRoot();
    ::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
}

void InstallHandlers()
{
    std::atexit(RemoveRoot);
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : kSignals) {
        struct sigaction previous {};
        // A signal the caller chose to ignore stays ignored.
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        sigaddset(&signals, signal);
    }
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread(WaitForEndingSignals, signals).detach();
}

}  // namespace

std::string TempRoot::Create(const std::string& prefix)
{
    std::call_once(g_created, [&prefix] {
        const std::string base = BaseFolder();
        RemoveStaleRoots(base, prefix);
        std::string pattern = base + "/" + prefix + std::to_string(::getpid()) + "-XXXXXX";
        if (pattern.size() >= sizeof g_root || !::mkdtemp(pattern.data()))
            return;
        std::memcpy(g_root, pattern.c_str(), pattern.size() + 1);
        InstallHandlers();
    });
    return g_root;
}

std::string TempRoot::Path()
{
    return g_root;
}

}  // namespace ofdZlib
