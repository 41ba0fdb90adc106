// File-system operations of YFile: system folders, sizes and times, lists,
// deleting, renaming, tree walks and copies.
#include "runtime/YFile.h"

#include <cerrno>
#include <memory>

#include "core/YDateTime.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YLibraryGlobal.h"
#include "core/YTextCompare.h"
#include "platform/FileSystem.h"
#include "platform/Files.h"
#include "runtime/YFileFinder.h"
#include "runtime/YLock.h"
#include "runtime/YVirtualMemory.h"

namespace YFileDetail {

// The vendor's folder name below the data folders.
constexpr char kVendorFolder[] = "QuorvaneDigital";
// Seconds from 0001-01-01 to 1970-01-01, where the system counts file times from.
constexpr int64_t kSecondsBeforeUnixTime = 62135596800;
constexpr int64_t kCopyBlockSize = 65536;

struct SystemFolderTable {
    YCriticalSection lock;
    bool filled = false;
    YString folders[YFile::kSystemFolderCount];
};

SystemFolderTable& SystemFolders() {
    static YLibraryGlobal<SystemFolderTable> table;
    return table.Get();
}

YString Canonical(const std::string& folder) {
    return folder.empty() ? YString() : YFile::GetAbsolutePath(YString::FromUtf8(folder));
}

// A folder below another; empty when the other is unknown, so that no
// relative path stands in for a missing folder.
YString Below(const YString& folder, const YString& name) {
    return folder.IsEmpty() ? YString() : YFile::CombinePath(folder, name);
}

// Fills the table from the XDG folders of the environment. Folders that this
// system does not have (shared documents, the system folder, a shared
// desktop) stay empty, except that shared documents fall back to the user's.
void FillSystemFolders(YString (&folders)[YFile::kSystemFolderCount]) {
    const YString vendor(kVendorFolder);
    const YString machineData = Canonical("/etc/xdg");
    const YString userData = Canonical(XdgFolder("XDG_CONFIG_HOME", ".config"));
    const YString documents = Canonical(XdgUserFolder("XDG_DOCUMENTS_DIR", "Documents"));
    const YString dataHome = Canonical(XdgFolder("XDG_DATA_HOME", ".local/share"));
    const YString profile = YFile::GetDirectory(documents);

    for (YString& folder : folders) folder = YString();
    folders[0] = Below(machineData, vendor);
    folders[1] = Below(userData, vendor);
    folders[2] = profile;
    folders[4] = documents;
    folders[5] = YString("/opt");
    folders[6] = YString("/usr/lib");
    folders[7] = YString("/usr/share/applications");
    folders[8] = Below(dataHome, YString("applications"));
    folders[9] = folders[7];
    folders[10] = folders[8];
    folders[12] = Canonical(XdgFolder("XDG_DESKTOP_DIR", "Desktop"));
    if (!folders[0].IsEmpty()) {
        folders[14] = folders[0];
        folders[14].Append(YString("/LIB"));
    }
    folders[15] = YString("/usr/share/fonts");
    folders[16] = Below(profile, YString("Downloads"));
    folders[17] = Canonical(XdgFolder("XDG_MUSIC_DIR", "Music"));
    folders[18] = Canonical(XdgFolder("XDG_VIDEOS_DIR", "Videos"));
    folders[19] = Canonical(XdgFolder("XDG_PICTURES_DIR", "Pictures"));
    if (folders[3].IsEmpty()) folders[3] = folders[4];
    folders[20] = Canonical(SystemTemporaryFolder());
    folders[21] = Below(folders[1], YString("!temp"));
}

// Closes a descriptor of a copy and removes the unfinished temporary file.
class CopyFiles {
public:
    ~CopyFiles() {
        CloseFile(source);
        CloseFile(destination);
        if (!temporaryPath.empty()) UnlinkPath(temporaryPath);
    }

    int source = -1;
    int destination = -1;
    std::string temporaryPath;
};

} // namespace YFileDetail

// The destination directory of a tree copy, which the copy must not enter
// when it lies inside the source.
struct YFile::CopyTarget {
    PathStatus status;
};

void YFile::ThrowStreamFailure(const char* format, int32_t code, const YString& file, int error) {
    errno = error;
    const YString reason = GetSystemErrorText();
    YFormatter formatter{YString::Static(format)};
    formatter.AddText(file).AddText(reason);
    throw YException::FromFormatter(YString(), formatter, code);
}

YString YFile::GetSystemFolder(int32_t index) {
    if (index < 0 || index >= kSystemFolderCount) ThrowYException("Index out of range.");
    YFileDetail::SystemFolderTable& table = YFileDetail::SystemFolders();
    YString folder;
    {
        YScopedLock guard(table.lock);
        if (!table.filled) {
            table.filled = true;
            YFileDetail::FillSystemFolders(table.folders);
        }
        folder = table.folders[index];
    }
    if (index == kScratchFolder && !folder.IsEmpty()) CreatePath(folder);
    return folder;
}

void YFile::ResetSystemFolders() {
    YFileDetail::SystemFolderTable& table = YFileDetail::SystemFolders();
    YScopedLock guard(table.lock);
    table.filled = false;
    for (YString& folder : table.folders) folder = YString();
}

bool YFile::CheckVolume(const YString& path) {
    if (path.IsEmpty()) return true;
    PathStatus status;
    if (!InspectPath(path.ToUtf8(), true, status)) return false;
    if (status.kind == PathKind::Directory) return true;
    errno = ENOTDIR;
    return false;
}

void YFile::GetDrives(YStringArray& drives) {
    drives.Add(YString("/"));
}

int64_t YFile::GetSize(const YString& path) {
    const int file = OpenRegularFileForReading(path.ToUtf8());
    if (file < 0) return -1;
    int64_t size = -1;
    if (!GetFileDescriptorSize(file, size)) size = -1;
    CloseFile(file);
    return size;
}

void YFile::GetTimes(const YString& path, YDateTime* creation, YDateTime* lastWrite, YDateTime* lastAccess) {
    FileTimes times;
    bool openFailed = false;
    if (!ReadFileTimes(path.ToUtf8(), times, openFailed)) {
        const int error = errno;
        // The open failure keeps its two blanks before the quote: callers match the text.
        ThrowFailure(openFailed ? "Cannot retrieve file time of  \"{0}\"."
                                : "Could not set system times to {0}.",
                     error, path);
    }
    if (creation) creation->FromSeconds(times.creation + YFileDetail::kSecondsBeforeUnixTime);
    if (lastWrite) lastWrite->FromSeconds(times.lastWrite + YFileDetail::kSecondsBeforeUnixTime);
    if (lastAccess) lastAccess->FromSeconds(times.lastAccess + YFileDetail::kSecondsBeforeUnixTime);
}

bool YFile::IsHidden(const YString& directory, const YString& name) {
    if (directory.Length() < 2) return false;
    // Names with a leading '.' are this system's hidden entries; there is no
    // hidden attribute besides.
    return name.IsEmpty() || name[0] == u'.';
}

void YFile::GetFileList(bool includeDirectories, bool includeFiles, YString base, YString path, bool recurse,
                        YStringArray& list, const YFileNameFilter* filter, YDirectoryCallback* callback) {
    path = GetAbsolutePath(path);
    YString prefix = path;
    if (!base.IsEmpty()) prefix = GetRelativePath(path, GetAbsolutePath(base));
    if (IsDirectory(path)) {
        GetFileListRecursed(includeDirectories, includeFiles, path, prefix, recurse, list, filter, callback);
        list.SortWith(YString::CompareNatural);
    } else if (includeFiles && Exists(path) && (!filter || filter->Accept(path))) {
        list.Add(prefix);
    }
}

void YFile::GetFileListRecursed(bool includeDirectories, bool includeFiles, const YString& directory,
                                const YString& prefix, bool recurse, YStringArray& list,
                                const YFileNameFilter* filter, YDirectoryCallback* callback) {
    GuardBorder("YFile::GetFileListRecursed", [&] {
        if (callback && !callback->Include(directory)) return;
        YFileFinder finder;
        finder.Start(directory, includeDirectories || recurse, includeFiles, filter);
        YFileFinder::Entry entry;
        while (finder.Next(entry)) {
            const YString name = CombinePath(prefix, entry.name);
            if (!entry.isDirectory || includeDirectories) list.Add(name);
            // A symbolic link is listed but never entered: it may lead out of
            // the tree or back into it.
            if (entry.isDirectory && recurse && !entry.isSymbolicLink)
                GetFileListRecursed(includeDirectories, includeFiles, CombinePath(directory, entry.name),
                                    name, recurse, list, filter, callback);
        }
    });
}

void YFile::Delete(const YString& path) {
    // Removing a name needs no write access to the file itself, so a
    // read-only file goes as well.
    if (!UnlinkPath(path.ToUtf8())) ThrowFailure("Could not delete file \"{0}\".", errno, path);
}

void YFile::Rename(const YString& oldPath, const YString& newPath) {
    if (oldPath == newPath) return;
    if (!RenamePathNoReplace(oldPath.ToUtf8(), newPath.ToUtf8()))
        ThrowFailure("Could not rename file \"{0}\" to \"{1}\".", errno, oldPath, &newPath);
}

void YFile::RemoveDirectory(const YString& path) {
    if (!RemoveEmptyDirectory(path.ToUtf8()))
        ThrowFailure("Could not remove directory \"{0}\".", errno, path);
}

void YFile::WalkTree(const YString& path, YFileWalkFunction function, void* user, bool leaveOutTop) {
    // The empty path would be the listing of the root and the special folders.
    if (path.IsEmpty()) return;
    if (!IsDirectory(path)) {
        function(path, user, false);
        return;
    }
    YFileFinder finder;
    finder.Start(path, true, true, nullptr);
    YFileFinder::Entry entry;
    while (finder.Next(entry)) {
        const YString entryPath = CombinePath(path, entry.name);
        if (entry.isDirectory && !entry.isSymbolicLink)
            WalkTree(entryPath, function, user, false);
        else
            function(entryPath, user, false);
    }
    if (!leaveOutTop) function(path, user, true);
}

void YFile::DeleteTreeEntry(const YString& path, void*, bool isDirectory) {
    if (isDirectory)
        RemoveDirectory(path);
    else
        Delete(path);
}

void YFile::DeleteTree(const YString& path) {
    if (path.IsEmpty()) return;
    // A symbolic link named here goes itself; what it points at stays.
    PathStatus status;
    if (InspectPath(path.ToUtf8(), false, status) && status.kind == PathKind::Link) {
        Delete(path);
        return;
    }
    WalkTree(path, DeleteTreeEntry, nullptr, false);
}

void YFile::CopyFile(const YString& source, const YString& destination) {
    const std::string sourcePath = source.ToUtf8(), destinationPath = destination.ToUtf8();
    PathStatus from, to;
    // Over itself (also through a link or a second name) the file already holds the copy.
    if (InspectPath(sourcePath, true, from) && InspectPath(destinationPath, true, to) &&
        from.device == to.device && from.inode == to.inode)
        return;

    YFileDetail::CopyFiles files;
    files.source = OpenRegularFileForReading(sourcePath);
    if (files.source < 0)
        ThrowStreamFailure("File \"{0}\" could not be opened. Make sure that it exists.\nError: \"{1}\".",
                           YException::kOpen, source, errno);
    files.destination = CreateTemporaryFileBeside(destinationPath, files.temporaryPath);
    if (files.destination < 0)
        ThrowStreamFailure(
            "File \"{0}\" could not be created. Make sure there is no write-protected file already "
            "existing.\nError: \"{1}\".",
            YException::kOpen, destination, errno);
    const std::unique_ptr<char[]> block(new char[YFileDetail::kCopyBlockSize]);
    for (;;) {
        // Only the end of the file ends the copy; a short read is read on.
        const int64_t read = ReadFileDescriptor(files.source, block.get(), YFileDetail::kCopyBlockSize);
        if (read < 0)
            ThrowStreamFailure("Error reading from file \"{0}\", error \"{1}\".", YException::kData, source,
                               errno);
        if (read == 0) break;
        if (!WriteFileDescriptor(files.destination, block.get(), read))
            ThrowStreamFailure("Error writing to file \"{0}\", error \"{1}\".", YException::kData,
                               destination, errno);
    }
    const int written = files.destination;
    files.destination = -1;
    if (!SyncAndCloseFile(written))
        ThrowStreamFailure("Error writing to file \"{0}\", error \"{1}\".", YException::kData, destination,
                           errno);
    if (!ReplacePath(files.temporaryPath, destinationPath))
        ThrowStreamFailure(
            "File \"{0}\" could not be created. Make sure there is no write-protected file already "
            "existing.\nError: \"{1}\".",
            YException::kOpen, destination, errno);
    files.temporaryPath.clear();
}

void YFile::CopyTree(const YString& source, const YString& destination) {
    if (!IsDirectory(source)) {
        CopyFile(source, destination);
        return;
    }
    CopyDirectory(source, destination, nullptr);
}

void YFile::CopyDirectory(const YString& source, const YString& destination, const CopyTarget* top) {
    CreatePath(destination);
    CopyTarget here;
    if (!top) {
        InspectPath(destination.ToUtf8(), true, here.status);
        top = &here;
    }
    YStringArray names;
    GetFileList(true, true, source, source, false, names, nullptr, nullptr);
    for (const YString& name : names) {
        const YString from = CombinePath(source, name), to = CombinePath(destination, name);
        const std::string fromPath = from.ToUtf8();
        PathStatus status;
        InspectPath(fromPath, false, status);
        if (status.kind == PathKind::Link) {
            // A link is copied as a link, never followed out of the tree or round a cycle.
            std::string target;
            if (!ReadSymbolicLink(fromPath, target))
                ThrowStreamFailure("Error reading from file \"{0}\", error \"{1}\".", YException::kData, from,
                                   errno);
            const std::string toPath = to.ToUtf8();
            PathStatus existing;
            if (InspectPath(toPath, false, existing) && existing.kind != PathKind::Directory)
                UnlinkPath(toPath);
            if (!MakeSymbolicLink(target, toPath))
                ThrowStreamFailure(
                    "File \"{0}\" could not be created. Make sure there is no write-protected file "
                    "already existing.\nError: \"{1}\".",
                    YException::kOpen, to, errno);
        } else if (status.kind == PathKind::Directory) {
            // The destination inside its own source would be copied into itself without end.
            if (status.device == top->status.device && status.inode == top->status.inode) continue;
            CopyDirectory(from, to, top);
        } else {
            CopyFile(from, to);
        }
    }
}
