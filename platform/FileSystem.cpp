/*
 * Wraps Linux file calls so that failure comes back as a return value with the reason left in
 * errno. Functions handed a path run it through UsablePath first, which sets errno itself because
 * no system call is reached. Several of them save errno around clean-up, since a later close or
 * look-up could overwrite the error being reported. CreateTemporaryFileBeside,
 * WriteFileDescriptor, SyncAndCloseFile and ReplacePath fit together in that order to replace a
 * file in one step. The folder look-ups at the end build on each other, from the environment to
 * the home folder to the XDG folders.
 */
#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace FileSystemDetail {

// A zero byte would end the path early and name another file.
bool UsablePath(const std::string& path) noexcept {
    if (path.find('\0') == std::string::npos) return true;
    errno = EINVAL;
    return false;
}

// Link can come out only for a mode read by lstat, because stat has already followed the link.
PathKind KindOf(mode_t mode) noexcept {
    if (S_ISDIR(mode)) return PathKind::Directory;
    if (S_ISLNK(mode)) return PathKind::Link;
    return PathKind::File;
}

// Closes without letting the close change the error being reported.
void CloseKeepingError(int file) noexcept {
    const int error = errno;
    close(file);
    errno = error;
}

// Works on the text alone: "a/b.txt" gives "a", "/b.txt" gives "/", and a bare "b.txt" gives ".",
// the current folder.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

uint64_t RandomBits() noexcept {
    uint64_t bits = 0;
    // GRND_NONBLOCK makes the call fail instead of waiting while the system's random source is not
    // ready yet.
    if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) == ssize_t(sizeof bits)) return bits;
    // Without the system's randomness a process counter still gives a new
    // name on each try; O_EXCL keeps the choice safe either way.
    static std::atomic<uint64_t> counter{0};
    // fetch_add returns the value before the addition, so the first fallback in process 1234 is
    // 1234 << 32. The step is odd, so the counter passes through all 64-bit values before one
    // repeats.
    return (uint64_t(getpid()) << 32) ^ counter.fetch_add(0x9E3779B97F4A7C15ull);
}

} // namespace FileSystemDetail

bool InspectPath(const std::string& path, bool followLinks, PathStatus& status) noexcept {
    // Reset first, so that a failure leaves Missing and zero ids rather than the result of an
    // earlier call.
    status = PathStatus();
    if (!FileSystemDetail::UsablePath(path)) return false;
    struct stat information;
    if ((followLinks ? stat(path.c_str(), &information) : lstat(path.c_str(), &information)) != 0)
        return false;
    status.kind = FileSystemDetail::KindOf(information.st_mode);
    status.device = uint64_t(information.st_dev);
    status.inode = uint64_t(information.st_ino);
    return true;
}

bool MakeDirectory(const std::string& path) noexcept {
    return FileSystemDetail::UsablePath(path) && mkdir(path.c_str(), 0777) == 0;
}

// access judges by the real user and group ids, not the effective ones, and the answer holds only
// for the moment of the call.
bool CanCreateIn(const std::string& folder) noexcept {
    return FileSystemDetail::UsablePath(folder) && access(folder.c_str(), W_OK | X_OK) == 0;
}

bool RemoveEmptyDirectory(const std::string& path) noexcept {
    return FileSystemDetail::UsablePath(path) && rmdir(path.c_str()) == 0;
}

bool UnlinkPath(const std::string& path) noexcept {
    return FileSystemDetail::UsablePath(path) && unlink(path.c_str()) == 0;
}

// The kernel checks for newPath and moves in one step where it supports RENAME_NOREPLACE. The
// look-ups after a failure serve two cases in which a plain rename is used instead.
bool RenamePathNoReplace(const std::string& oldPath, const std::string& newPath) noexcept {
    if (!FileSystemDetail::UsablePath(oldPath) || !FileSystemDetail::UsablePath(newPath)) return false;
    if (renameat2(AT_FDCWD, oldPath.c_str(), AT_FDCWD, newPath.c_str(), RENAME_NOREPLACE) == 0) return true;
    const int error = errno;
    PathStatus oldStatus, newStatus;
    // Links are not followed here, so even a dangling link at newPath counts as existing.
    const bool newExists = InspectPath(newPath, false, newStatus);
    if (error == EEXIST) {
        // On a file system that ignores letter case the new name of a
        // case-only rename already "exists": it is the same file.
        if (InspectPath(oldPath, false, oldStatus) && oldStatus.device == newStatus.device &&
            oldStatus.inode == newStatus.inode)
            return rename(oldPath.c_str(), newPath.c_str()) == 0;
    } else if (error == EINVAL && !newExists) {
        // The file system cannot refuse a replacement itself; the check above stands in.
        return rename(oldPath.c_str(), newPath.c_str()) == 0;
    }
    // The look-ups above may have changed errno; the caller gets the error of the first rename.
    errno = error;
    return false;
}

bool ReplacePath(const std::string& oldPath, const std::string& newPath) noexcept {
    return FileSystemDetail::UsablePath(oldPath) && FileSystemDetail::UsablePath(newPath) &&
           rename(oldPath.c_str(), newPath.c_str()) == 0;
}

bool ReadSymbolicLink(const std::string& path, std::string& target) {
    if (!FileSystemDetail::UsablePath(path)) return false;
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size());
        if (length < 0) return false;
        // readlink cuts a long text short without an error and adds no zero byte. A full buffer
        // may therefore hold only part of it: 256 bytes returned for a 256-byte buffer lead to
        // another try with 512.
        if (size_t(length) < buffer.size()) {
            target.assign(buffer.data(), size_t(length));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool MakeSymbolicLink(const std::string& target, const std::string& path) noexcept {
    return FileSystemDetail::UsablePath(target) && FileSystemDetail::UsablePath(path) &&
           symlink(target.c_str(), path.c_str()) == 0;
}

std::string CurrentDirectory() {
    std::vector<char> buffer(4096);
    for (;;) {
        if (getcwd(buffer.data(), buffer.size())) return std::string(buffer.data());
        // ERANGE alone means the buffer is too small; other errors would not go away with a larger
        // one.
        if (errno != ERANGE) return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

bool ReadFileTimes(const std::string& path, FileTimes& times, bool& openFailed) noexcept {
    // Set before the path check, so a path holding a zero byte also counts as a failed open.
    openFailed = true;
    if (!FileSystemDetail::UsablePath(path)) return false;
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0) return false;
    openFailed = false;
    struct statx information;
    // AT_EMPTY_PATH makes statx examine the descriptor, so the times belong to the file that was
    // opened even if its name has since moved to another.
    const bool read = statx(file, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &information) == 0;
    FileSystemDetail::CloseKeepingError(file);
    if (!read) return false;
    times.lastWrite = information.stx_mtime.tv_sec;
    times.lastAccess = information.stx_atime.tv_sec;
    // The mask tells whether the file system supplied a birth time; without that bit the field has
    // no meaning.
    times.creation =
        (information.stx_mask & STATX_BTIME) ? int64_t(information.stx_btime.tv_sec) : times.lastWrite;
    return true;
}

int OpenRegularFileForReading(const std::string& path) noexcept {
    if (!FileSystemDetail::UsablePath(path)) return -1;
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0) return -1;
    struct stat information;
    // The kind is checked on the open descriptor, not on the path, so it describes the same file
    // that is returned.
    if (fstat(file, &information) != 0) {
        FileSystemDetail::CloseKeepingError(file);
        return -1;
    }
    if (!S_ISREG(information.st_mode)) {
        // errno is set after close, which could otherwise overwrite it.
        close(file);
        errno = S_ISDIR(information.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    return file;
}

bool GetFileDescriptorSize(int file, int64_t& size) noexcept {
    struct stat information;
    if (fstat(file, &information) != 0) return false;
    size = int64_t(information.st_size);
    return true;
}

// May return fewer bytes than asked, so a caller that needs them all has to loop. A size of zero
// or less returns 0, the same value as the end of the file.
int64_t ReadFileDescriptor(int file, void* buffer, int64_t size) noexcept {
    if (size <= 0) return 0;
    for (;;) {
        const ssize_t read = ::read(file, buffer, size_t(size));
        if (read >= 0) return int64_t(read);
        if (errno != EINTR) return -1;
    }
}

bool WriteFileDescriptor(int file, const void* data, int64_t size) noexcept {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(file, bytes, size_t(size));
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // If 4 of 10 bytes were taken, the next round writes the remaining 6 from offset 4.
        bytes += written;
        size -= written;
    }
    return true;
}

int CreateTemporaryFileBeside(const std::string& path, std::string& temporaryPath) {
    if (!FileSystemDetail::UsablePath(path)) return -1;
    const std::string folder = FileSystemDetail::FolderOf(path);
    for (int attempt = 0; attempt < 64; ++attempt) {
        char name[32];
        // The name takes 7 characters, 16 hexadecimal digits and a zero byte, 24 of the 32 bytes.
        std::snprintf(name, sizeof name, "/.ytmp-%016llx",
                      static_cast<unsigned long long>(FileSystemDetail::RandomBits()));
        temporaryPath = folder + name;
        // O_EXCL makes the open fail with EEXIST if the name is taken, even by a dangling link, so
        // an existing file is never opened here.
        const int file = open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file >= 0) return file;
        // Only a taken name is worth another try; a missing folder or lacking permission would
        // fail the same way each time.
        if (errno != EEXIST) break;
    }
    temporaryPath.clear();
    return -1;
}

bool SyncAndCloseFile(int file) noexcept {
    // A file system without syncing (EINVAL) still keeps what was written.
    const bool synced = fsync(file) == 0 || errno == EINVAL;
    // Kept because close may change errno. When both steps fail, the error of fsync is the one
    // reported.
    const int error = errno;
    // After close fails with EINTR the descriptor is gone all the same on Linux.
    const bool closed = close(file) == 0 || errno == EINTR;
    if (!synced) errno = error;
    return synced && closed;
}

bool DirectoryReader::Open(const std::string& path) noexcept {
    // Releases a listing still open from an earlier call, whose handle would otherwise be lost.
    Close();
    if (!FileSystemDetail::UsablePath(path)) return false;
    handle = opendir(path.c_str());
    return handle != nullptr;
}

bool DirectoryReader::Next(Entry& entry) {
    DIR* directory = static_cast<DIR*>(handle);
    if (!directory) return false;
    for (;;) {
        // readdir returns null both at the end and on an error, and leaves errno alone at the end.
        // Clearing it first lets the caller tell them apart: 0 after a false return means the
        // listing is complete.
        errno = 0;
        const dirent* found = readdir(directory);
        if (!found) {
            const int error = errno;
            Close();
            errno = error;
            return false;
        }
        if (std::strcmp(found->d_name, ".") == 0 || std::strcmp(found->d_name, "..") == 0) continue;
        // Copied, because the system may reuse the record at the next readdir.
        entry.name = found->d_name;
        unsigned char type = found->d_type;
        struct stat information;
        if (type == DT_UNKNOWN) {
            // Some file systems leave the kind to a separate look-up.
            type = fstatat(dirfd(directory), found->d_name, &information, AT_SYMLINK_NOFOLLOW) == 0
                       ? (S_ISDIR(information.st_mode)   ? DT_DIR
                          : S_ISLNK(information.st_mode) ? DT_LNK
                                                         : DT_REG)
                       : DT_REG;
        }
        entry.isSymbolicLink = type == DT_LNK;
        entry.isDirectory = type == DT_DIR;
        // The listing describes the link itself, so a second look-up follows it. A dangling link
        // fails there and is reported as no directory.
        if (entry.isSymbolicLink)
            entry.isDirectory = fstatat(dirfd(directory), found->d_name, &information, 0) == 0 &&
                                S_ISDIR(information.st_mode);
        return true;
    }
}

void DirectoryReader::Close() noexcept {
    if (handle) closedir(static_cast<DIR*>(handle));
    // Makes a repeated Close, such as the destructor's after the end of a listing, do nothing.
    handle = nullptr;
}

std::string EnvironmentText(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string HomeFolder() {
    std::string home = EnvironmentText("HOME");
    if (!home.empty()) return home;
    std::vector<char> buffer(4096);
    passwd record;
    passwd* found = nullptr;
    // Doubles the buffer from 4096 bytes while the account record does not fit, and gives up after
    // a try with 1 MiB. In that case found stays null and the result is empty.
    while (getpwuid_r(getuid(), &record, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    // pw_dir points into buffer, so the text is copied out before the buffer goes away.
    return found && found->pw_dir ? std::string(found->pw_dir) : std::string();
}

std::string XdgFolder(const char* variable, const char* belowHome) {
    std::string value = EnvironmentText(variable);
    if (!value.empty() && value[0] == '/') return value;
    std::string home = HomeFolder();
    if (home.empty()) return home;
    // Avoids a doubled slash: "/home/u" and "/home/u/" both lead to "/home/u/.config" for
    // ".config".
    if (home.back() != '/') home += '/';
    return home + belowHome;
}

std::string XdgUserFolder(const char* variable, const char* belowHome) {
    std::string value = EnvironmentText(variable);
    if (!value.empty() && value[0] == '/') return value;
    std::string home = HomeFolder();
    const std::string dirs = XdgFolder("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs";
    if (std::FILE* file = std::fopen(dirs.c_str(), "r")) {
        const std::string key = std::string(variable) + "=";
        char line[4096];
        std::string found;
        while (std::fgets(line, sizeof line, file)) {
            std::string text = line;
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
            // The key must start the line and includes the equals sign, so comment lines and
            // longer variable names do not match.
            if (text.compare(0, key.size(), key) != 0) continue;
            text = text.substr(key.size());
            // The length check keeps a single quote character from being taken as both the opening
            // and the closing one. With home "/home/u", the value "$HOME/Music" in quotes becomes
            // "/home/u/Music".
            if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
                text = text.substr(1, text.size() - 2);
            if (text.compare(0, 6, "$HOME/") == 0 && !home.empty())
                found = (home.back() == '/' ? home : home + '/') + text.substr(6);
            else if (!text.empty() && text[0] == '/')
                found = text;
        }
        std::fclose(file);
        // The loop does not stop at a match, so the last usable line for the variable wins.
        if (!found.empty()) return found;
    }
    return XdgFolder(variable, belowHome);
}

std::string SystemTemporaryFolder() {
    std::string value = EnvironmentText("TMPDIR");
    return !value.empty() && value[0] == '/' ? value : std::string("/tmp");
}
