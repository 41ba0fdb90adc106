#pragma once
#include <cstdint>

#include "core/YArray.h"
#include "core/YString.h"

struct YDateTime;

// Accepts or refuses a file name in the listings; the file-type filter lists
// of the file dialogs are such filters. Directories are never filtered.
class YFileNameFilter {
public:
    virtual bool Accept(const YString& name) const = 0;

protected:
    ~YFileNameFilter() = default;
};

// Leaves a directory out of a file list (with all below it) when Include
// returns false.
class YDirectoryCallback {
public:
    virtual bool Include(const YString& directory) = 0;

protected:
    ~YDirectoryCallback() = default;
};

// Called by YFile::WalkTree for every entry of a tree; directories come
// after everything inside them.
using YFileWalkFunction = void (*)(const YString& path, void* user, bool isDirectory);

// The framework's file-system service: static operations only.
//
// Paths use '/' as separator. A path that starts with '/' is absolute; the
// canonical form of GetAbsolutePath has no trailing '/' except for the root
// "/" itself. The other operations are pure text algebra on the framework's
// own path form (also used for stored relative paths): a '\' is turned into
// '/' by GetAbsolutePath, wins over '/' in GetDirectory and GetFileName, and
// is no separator elsewhere, so paths written on other systems keep their
// meaning.
//
// Failures of the file system throw YException (code 0) with the system's
// error text after the message; the tests of existence and kind simply
// answer false.
// Threads: any; only GetSystemFolder keeps state (under its own lock).
// Symbolic links are followed for a path that a caller names, never inside
// the tree walks, deletes, copies and recursive lists.
class YFile {
public:
    YFile() = delete;

    // Path algebra.
    static YString GetAbsolutePath(YString path);
    static YString CombinePath(YString base, YString relative);
    // The target relative to base; the empty text when both are the same,
    // the target itself when they have nothing in common. Components compare
    // exactly, as names on the disk do: "Foo" and "foo" are two folders.
    static YString GetRelativePath(YString target, YString base);
    static YString GetDirectory(YString path);
    static YString GetFileName(YString path);
    static YString GetExtension(YString path);
    static YString GetFileNameWithoutExtension(YString path);
    // The path with its extension replaced by (or '.' and extension added).
    static YString ChangeExtension(YString path, const YString& extension);

    // Kinds. The empty path exists and is a directory (the listing of drives).
    static bool Exists(const YString& path);
    static bool IsDirectory(const YString& path);
    static bool IsFile(const YString& path);
    // Throw "Could not create path \"...\"." when a directory cannot be made.
    static void CreateDirectory(const YString& path);
    static void CreatePath(const YString& path);

    // System folders (XDG folders on this system).
    static constexpr int32_t kVendorMachineFolder = 0;
    static constexpr int32_t kVendorUserFolder = 1;
    static constexpr int32_t kProfileFolder = 2;
    static constexpr int32_t kDocumentsFolder = 4;
    static constexpr int32_t kDesktopFolder = 12;
    static constexpr int32_t kLibraryFolder = 14;
    static constexpr int32_t kDownloadsFolder = 16;
    static constexpr int32_t kTemporaryFolder = 20;
    static constexpr int32_t kScratchFolder = 21;
    static constexpr int32_t kSystemFolderCount = 22;
    // The folder of the index (0 to 21); read from the environment once per
    // process. Index 21, the vendor's scratch folder, is created on every
    // request. Throws "Index out of range." for other indices.
    static YString GetSystemFolder(int32_t index);
    // Forgets the folders so the next request reads the environment again;
    // for tests that point HOME and the XDG variables elsewhere.
    static void ResetSystemFolders();

    // True when the path can be listed: the empty path, or an existing directory.
    static bool CheckVolume(const YString& path);
    // Appends the roots that the file browser starts from: "/".
    static void GetDrives(YStringArray& drives);
    // Size in bytes of a readable regular file, else -1.
    static int64_t GetSize(const YString& path);
    // Fills the requested times (UTC, whole seconds); null outputs are skipped.
    static void GetTimes(const YString& path, YDateTime* creation, YDateTime* lastWrite,
                         YDateTime* lastAccess);
    // Whether a listing hides the name: names starting with '.'.
    static bool IsHidden(const YString& directory, const YString& name);

    // Appends the names below path (relative to base when base is given,
    // else absolute), all of the array sorted in natural order; a file path
    // appends itself when the filter accepts it.
    static void GetFileList(bool includeDirectories, bool includeFiles, YString base, YString path,
                            bool recurse, YStringArray& list, const YFileNameFilter* filter,
                            YDirectoryCallback* callback);
    static void GetFileListRecursed(bool includeDirectories, bool includeFiles, const YString& directory,
                                    const YString& prefix, bool recurse, YStringArray& list,
                                    const YFileNameFilter* filter, YDirectoryCallback* callback);

    // Starts a program (searched in PATH) with the arguments, or hands a
    // document, folder, web (http, https) or mail (mailto) address to the
    // desktop's opener; addresses are never started as programs and other
    // schemes are refused. The working directory is the started program's
    // only. With wait, returns the exit code; otherwise 0. Throws "Could not
    // execute file \"...\"." when nothing could be started.
    static int32_t Execute(const YString& file, const YStringArray* arguments,
                           const YString& workingDirectory, bool wait, bool shellOnly);
    // Opens a web page; failures are dropped (reported only when they are not YException).
    static void ExecuteWWW(const YString& address);
    // Opens a new mail to address; the subject is percent-encoded.
    static void ExecuteMail(const YString& address, const YString& subject);

    // Deletes a file (or a symbolic link itself), also a read-only one.
    static void Delete(const YString& path);
    // Renames unless both names are the same text (names that differ only
    // in accents or case are two names on the disk); never replaces an
    // existing newPath.
    static void Rename(const YString& oldPath, const YString& newPath);
    // Removes an empty directory.
    static void RemoveDirectory(const YString& path);
    // Calls function for every file below path and then for the directory
    // itself (unless leaveOutTop); a path that is no directory is passed on
    // alone. Symbolic links below path are passed as files, never entered.
    static void WalkTree(const YString& path, YFileWalkFunction function, void* user, bool leaveOutTop);
    // Deletes a file, or a directory with everything in it; a symbolic link is
    // removed itself. The empty path does nothing.
    static void DeleteTree(const YString& path);
    // Copies the bytes of a regular file. The copy is written to a temporary
    // file beside the destination and renamed over it, so a failure leaves an
    // existing destination as it was; copying a file onto itself changes nothing.
    static void CopyFile(const YString& source, const YString& destination);
    // Copies a file, or a directory with everything in it; symbolic links
    // inside are copied as links.
    static void CopyTree(const YString& source, const YString& destination);

private:
    friend class YFileFinder;

    // Throws the message of format (code 0) with the system's text for
    // error after it: the form of every failed system call here.
    [[noreturn]] static void ThrowFailure(const char* format, int error, const YString& first,
                                          const YString* second = nullptr);
    // Throws the file-stream form of a failure: format names the file as
    // {0} and quotes the system's text for error as {1}.
    [[noreturn]] static void ThrowStreamFailure(const char* format, int32_t code, const YString& file,
                                                int error);
    static void DeleteTreeEntry(const YString& path, void* user, bool isDirectory);
    struct CopyTarget;
    static void CopyDirectory(const YString& source, const YString& destination, const CopyTarget* top);
};
