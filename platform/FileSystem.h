#pragma once
#include <cstdint>
#include <string>

// The file system of the operating system as the framework's file service
// needs it: the kind, size and times of a path, folders, deleting, renaming,
// listing, the raw file descriptors that copying works with, and the folders
// of the user (home, XDG folders, temporary folder). Paths are UTF-8. A
// failing call returns false (or an invalid value) and leaves errno as the
// system set it, so LastSystemErrorText (platform/Memory.h) gives its text
// when asked next. A path holding a zero byte fails with EINVAL.
// Threads: any; nothing here keeps state.

enum class PathKind : int32_t {
    Missing,
    File,      // anything that is not a folder: regular files, devices, pipes
    Directory, // a folder
    Link,      // only from InspectPath without following: a symbolic link
};

struct PathStatus {
    PathKind kind = PathKind::Missing;
    // The identity of the file itself, to tell when two paths are one file.
    uint64_t device = 0;
    uint64_t inode = 0;
};

// With followLinks a symbolic link reports what it points at (Missing when it
// dangles); without, a symbolic link reports Link. False (and kind Missing)
// when nothing is there or the path cannot be inspected.
bool InspectPath(const std::string& path, bool followLinks, PathStatus& status) noexcept;

// Creates one folder (mode 0777 less the umask); false when it exists too.
bool MakeDirectory(const std::string& path) noexcept;
// Whether names can be made in the folder (write and search allowed, the
// file system writable); false with errno as the system gives it (EROFS on
// a read-only file system).
bool CanCreateIn(const std::string& folder) noexcept;
// Removes an empty folder.
bool RemoveEmptyDirectory(const std::string& path) noexcept;
// Removes a name that is not a folder (a symbolic link itself, never its target).
bool UnlinkPath(const std::string& path) noexcept;
// Moves oldPath to newPath on the same file system. An existing newPath is
// never replaced: the call fails with EEXIST.
bool RenamePathNoReplace(const std::string& oldPath, const std::string& newPath) noexcept;
// Moves oldPath over newPath, replacing a file there in one step.
bool ReplacePath(const std::string& oldPath, const std::string& newPath) noexcept;

// The text stored in a symbolic link.
bool ReadSymbolicLink(const std::string& path, std::string& target);
bool MakeSymbolicLink(const std::string& target, const std::string& path) noexcept;

// The process's current folder; empty when it cannot be read.
std::string CurrentDirectory();

// Seconds since 1970-01-01 00:00:00 UTC (negative before it); fractions are dropped.
struct FileTimes {
    int64_t creation = 0; // the birth time where the file system records it, else the last write
    int64_t lastWrite = 0;
    int64_t lastAccess = 0;
};
// Opens the path for reading (so an unreadable file fails like a missing
// one) and reads its times; openFailed tells which step failed.
bool ReadFileTimes(const std::string& path, FileTimes& times, bool& openFailed) noexcept;

// Opens a regular file for reading without blocking on it; anything that is
// not a regular file (a folder, pipe, device or socket) fails with EINVAL, so
// copies and sizes never hang on a pipe or read a device without end.
int OpenRegularFileForReading(const std::string& path) noexcept;
// The size of a file opened by OpenRegularFileForReading.
bool GetFileDescriptorSize(int file, int64_t& size) noexcept;
// Reads up to size bytes; 0 at the end, -1 on an error. Interrupted reads are resumed.
int64_t ReadFileDescriptor(int file, void* buffer, int64_t size) noexcept;
// Writes all size bytes, resuming after short writes; false on an error.
bool WriteFileDescriptor(int file, const void* data, int64_t size) noexcept;
// Creates a new, empty file beside path (in the same folder, so that it can
// be renamed over path) under a name no other file has, opened for writing
// close-on-exec with mode 0666 less the umask. Returns the descriptor and
// the name, or -1.
int CreateTemporaryFileBeside(const std::string& path, std::string& temporaryPath);
// Writes the file to its storage and closes it; false when either failed
// (the descriptor is closed in every case).
bool SyncAndCloseFile(int file) noexcept;

// Lists one folder. Names come in the order of the system's listing; "." and
// ".." are passed over. Threads: one reader belongs to one thread at a time.
class DirectoryReader {
public:
    struct Entry {
        std::string name;
        bool isDirectory = false;    // for a link: whether its target is a folder
        bool isSymbolicLink = false; // the name itself is a symbolic link
    };

    DirectoryReader() = default;
    DirectoryReader(const DirectoryReader&) = delete;
    DirectoryReader& operator=(const DirectoryReader&) = delete;
    ~DirectoryReader() { Close(); }

    // False when the folder cannot be opened for listing.
    bool Open(const std::string& path) noexcept;
    // False at the end or on an error; the reader is then closed.
    bool Next(Entry& entry);
    void Close() noexcept;
    bool IsOpen() const noexcept { return handle != nullptr; }

private:
    void* handle = nullptr; // the system's DIR
};

// The value of an environment variable; empty when it is not set.
std::string EnvironmentText(const char* name);
// $HOME, else the home folder of the user's account; empty when neither is known.
std::string HomeFolder();
// An XDG folder: the variable when it holds an absolute path (the XDG rule:
// relative values are ignored), else belowHome inside HomeFolder; empty
// without a home folder.
std::string XdgFolder(const char* variable, const char* belowHome);
// A user folder as xdg-user-dir finds it: the variable when it holds an
// absolute path, else its line in user-dirs.dirs of the XDG config folder
// (a value starting with "$HOME/" is taken below the home folder, other
// values must be absolute), else belowHome inside HomeFolder.
std::string XdgUserFolder(const char* variable, const char* belowHome);
// $TMPDIR when it names an absolute path, else "/tmp".
std::string SystemTemporaryFolder();
