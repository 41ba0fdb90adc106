/*
 * Starts programs with posix_spawnp, collects them when they end, and opens files or web and mail
 * addresses through xdg-open. A process id from StartProgram goes either to WaitForProgram, which
 * blocks for the exit code, or to ReleaseProgram, which puts it on a list shared under a mutex.
 * That list is polled at later starts and releases, so ended children do not stay behind as
 * zombies. A failed start gives -1 with the reason in errno.
 */
#include "platform/Process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>

extern char** environ;

namespace ProcessDetail {

// Programs started without waiting, collected once they have ended.
std::mutex releasedLock;
// An id in this list must not also go to WaitForProgram: once collected here, its exit status is
// gone.
std::vector<int> releasedPrograms;

// Under releasedLock.
void CollectEndedPrograms() noexcept {
    // Waits for each id by itself, because waiting for any child would take exit statuses that
    // belong to the host. A program still running gives 0 and stays listed.
    std::erase_if(releasedPrograms, [](int processId) {
        const pid_t result = waitpid(processId, nullptr, WNOHANG);
        // Ended and collected, or not ours to wait for any more (a host that
        // ignores SIGCHLD has the system collect its children).
        return result == processId || (result < 0 && errno != EINTR);
    });
}

// Ties both spawn objects to a scope, so each return path of StartProgram destroys them.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
};

bool IsSchemeCharacter(char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.';
}

bool EqualsLower(const std::string& text, size_t length, const char* lower) noexcept {
    size_t i = 0;
    for (; i < length && lower[i]; ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? char(text[i] + 32) : text[i];
        if (c != lower[i]) return false;
    }
    // Both must end together: "http" does not match "https", nor the reverse.
    return i == length && lower[i] == 0;
}

} // namespace ProcessDetail

int StartProgram(const std::string& file, const std::vector<std::string>& arguments,
                 const std::string& workingDirectory) {
    // An embedded zero byte would silently cut the C string passed on, so it is refused with
    // EINVAL; an empty file name gives ENOENT.
    if (file.empty() || file.find('\0') != std::string::npos ||
        workingDirectory.find('\0') != std::string::npos ||
        std::any_of(arguments.begin(), arguments.end(),
                    [](const std::string& a) { return a.find('\0') != std::string::npos; })) {
        errno = file.empty() ? ENOENT : EINVAL;
        return -1;
    }
    std::vector<char*> vector;
    // Two extra slots hold the program name in front and the closing null. The pointers borrow
    // from the parameters, which outlive the spawn call.
    vector.reserve(arguments.size() + 2);
    vector.push_back(const_cast<char*>(file.c_str()));
    for (const std::string& argument : arguments) vector.push_back(const_cast<char*>(argument.c_str()));
    vector.push_back(nullptr);

    ProcessDetail::SpawnSetup setup;
    // The posix_spawn functions return their error number, so the first failure skips the later
    // steps and reaches errno at the end.
    int result = 0;
    if (!workingDirectory.empty())
        result = posix_spawn_file_actions_addchdir_np(&setup.actions, workingDirectory.c_str());
    // The host's descriptors (sockets, audio devices, files) stay with the host.
    if (result == 0) result = posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
    // A host may block or catch signals on its threads; the program starts clean.
    sigset_t signals;
    sigemptyset(&signals);
    if (result == 0) result = posix_spawnattr_setsigmask(&setup.attributes, &signals);
    sigfillset(&signals);
    if (result == 0) result = posix_spawnattr_setsigdefault(&setup.attributes, &signals);
    // Without these flags the signal mask and default set stored above would be ignored.
    if (result == 0)
        result = posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t processId = -1;
    if (result == 0)
        result =
            posix_spawnp(&processId, file.c_str(), &setup.actions, &setup.attributes, vector.data(), environ);
    {
        // Runs before errno is set below, because waitpid may overwrite it.
        std::lock_guard<std::mutex> guard(ProcessDetail::releasedLock);
        ProcessDetail::CollectEndedPrograms();
    }
    if (result != 0) {
        errno = result;
        return -1;
    }
    return int(processId);
}

int WaitForProgram(int processId) noexcept {
    // waitpid reads 0 and negative ids as a process group or any child, so they are refused.
    if (processId <= 0) {
        errno = ECHILD;
        return -1;
    }
    int status = 0;
    for (;;) {
        if (waitpid(processId, &status, 0) == processId) break;
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // Follows the shell convention: a program killed by signal 9 gives 137, the same as one that
    // exits with 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

void ReleaseProgram(int processId) {
    std::lock_guard<std::mutex> guard(ProcessDetail::releasedLock);
    // Ignores the -1 of a failed start, so that result may be passed on unchecked.
    if (processId > 0) ProcessDetail::releasedPrograms.push_back(processId);
    ProcessDetail::CollectEndedPrograms();
}

bool IsProgramInstalled(const std::string& file) {
    if (file.empty() || file.find('\0') != std::string::npos) return false;
    const auto runnable = [](const std::string& path) {
        struct stat info {};
        // Directories can carry execute permission too, hence the test for a regular file.
        return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
    };
    if (file.find('/') != std::string::npos) return runnable(file);
    const char* list = std::getenv("PATH");
    // posix_spawnp's search without PATH.
    const std::string path = list ? list : "/bin:/usr/bin";
    // An empty entry means the current folder: "/a::/b" tries /a, then ., then /b.
    for (size_t start = 0;;) {
        const size_t end = path.find(':', start);
        const std::string folder =
            path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (runnable((folder.empty() ? std::string(".") : folder) + "/" + file)) return true;
        if (end == std::string::npos) return false;
        start = end + 1;
    }
}

AddressScheme SchemeOf(const std::string& text) noexcept {
    if (text.empty() || !((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z')))
        return AddressScheme::None;
    size_t length = 1;
    while (length < text.size() && ProcessDetail::IsSchemeCharacter(text[length])) ++length;
    // A single letter before the colon does not count as a scheme, so "C:x" is taken as a file
    // name. "mailto:x" passes with length 6.
    if (length >= text.size() || text[length] != ':' || length < 2) return AddressScheme::None;
    if (ProcessDetail::EqualsLower(text, length, "http") || ProcessDetail::EqualsLower(text, length, "https"))
        return AddressScheme::Web;
    if (ProcessDetail::EqualsLower(text, length, "mailto")) return AddressScheme::Mail;
    return AddressScheme::Other;
}

int OpenWithDesktop(const std::string& target, const std::string& workingDirectory) {
    const AddressScheme scheme = SchemeOf(target);
    // Only web and mail addresses and plain names go on to the opener; a target such as "ftp:x" is
    // refused.
    if (scheme == AddressScheme::Other) {
        errno = EINVAL;
        return -1;
    }
    // A file name that starts with '-' must not read as an option of the opener.
    const std::string argument =
        scheme == AddressScheme::None && !target.empty() && target[0] == '-' ? "./" + target : target;
    // The result is the id of xdg-open itself, which the caller still has to wait for or release.
    return StartProgram("xdg-open", {argument}, workingDirectory);
}
