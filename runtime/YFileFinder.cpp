/*
 * Delivers directory entries one at a time, with a fixed set of starting places for the empty
 * path. Start resets all state and picks the mode; each Next then resumes where the last one
 * stopped, trying the pending root, the special folders and the directory reader in that order.
 * Start must therefore come before the first Next, and a finder can be started again for another
 * path.
 */
#include "runtime/YFileFinder.h"

#include <cerrno>

#include "runtime/YFile.h"

namespace YFileFinderDetail {

// The special folders after the root, in listing order: home, desktop, documents, downloads.
constexpr int32_t kSpecialFolders[] = {YFile::kProfileFolder, YFile::kDesktopFolder, YFile::kDocumentsFolder,
                                       YFile::kDownloadsFolder};

} // namespace YFileFinderDetail

bool YFileFinder::Entry::SetFromFindData(const YFileFindData& data) {
    isDirectory = data.isDirectory;
    isSymbolicLink = data.isSymbolicLink;
    return isDirectory;
}

void YFileFinder::Start(const YString& newPath, bool directories, bool files,
                        const YFileNameFilter* nameFilter) {
    reader.Close();
    path = newPath;
    listDirectories = directories;
    listFiles = files;
    filter = nameFilter;
    specialIndex = -1;
    rootPending = false;
    if (!path.IsEmpty()) {
        if (!YFile::CheckVolume(path)) {
            // CheckVolume leaves its reason in errno, ENOTDIR for a path that is no directory; it
            // is saved before another call can overwrite it.
            const int error = errno;
            YFile::ThrowFailure("Could not access path \"{0}\" to get file list.", error, path);
        }
        // A directory that cannot be opened lists nothing.
        reader.Open(path.ToUtf8());
    } else if (listDirectories) {
        rootPending = true;
        specialIndex = 0;
    }
}

bool YFileFinder::Next(Entry& entry) {
    if (rootPending) {
        rootPending = false;
        entry.name = YString("/");
        entry.isDirectory = true;
        entry.isSpecialFolder = false;
        entry.isSymbolicLink = false;
        entry.priority = 0;
        return true;
    }
    // A HOME need not hold a desktop or downloads folder: a missing one is
    // no place to offer.
    while (specialIndex >= 0) {
        const int32_t index = specialIndex;
        // Advanced before the checks, so that a skipped folder cannot be tried again. After index
        // 3 it becomes -1, which keeps this loop closed on later calls.
        specialIndex = specialIndex + 1 < kSpecialFolderCount ? specialIndex + 1 : -1;
        const YString folder = YFile::GetSystemFolder(YFileFinderDetail::kSpecialFolders[index]);
        bool listed = false;
        for (int32_t k = 0; k < index && !listed; ++k)
            listed = YFile::GetSystemFolder(YFileFinderDetail::kSpecialFolders[k]) == folder;
        if (folder.IsEmpty() || listed || !YFile::IsDirectory(folder)) continue;
        entry.name = folder;
        entry.isDirectory = true;
        entry.isSpecialFolder = true;
        entry.isSymbolicLink = false;
        entry.priority = 1;
        return true;
    }
    DirectoryReader::Entry found;
    while (reader.Next(found)) {
        entry.name = YString::FromUtf8(found.name);
        entry.isSpecialFolder = false;
        entry.priority = 0;
        // A refused entry has already overwritten the caller's object, so its fields count only
        // when Next returns true.
        const bool directory = entry.SetFromFindData({found.isDirectory, found.isSymbolicLink});
        if (directory ? listDirectories : listFiles && (!filter || filter->Accept(entry.name))) return true;
    }
    return false;
}

// A special folder's name is a full path, so /home/x/Music would be displayed as Music; the root
// is not marked special and stays "/".
YFileItem::YFileItem(const YFileFinder::Entry& entry)
    : name(entry.name), displayName(entry.isSpecialFolder ? YFile::GetFileName(entry.name) : entry.name),
      isDirectory(entry.isDirectory), isSpecialFolder(entry.isSpecialFolder), priority(entry.priority) {}
