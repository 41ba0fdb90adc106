#pragma once
#include <cstdint>

#include "core/YString.h"
#include "platform/FileSystem.h"

class YFileNameFilter;

// What the system's listing tells about one entry.
struct YFileFindData {
    bool isDirectory = false;    // for a symbolic link: whether it points at a directory
    bool isSymbolicLink = false; // the name itself is a symbolic link
};

// Lists one directory, or with the empty path the start of the file
// browser: the root "/" and then those of the four special folders (home,
// desktop, documents, downloads) that exist as folders, each once (the
// desktop folder may be the home folder itself). Hidden entries are listed too (YFile::IsHidden
// decides); "." and ".." never.
// Threads: a finder and its entry belong to one thread at a time.
class YFileFinder {
public:
    // One listed entry. The caller makes it once and passes it to every Next.
    class Entry {
    public:
        virtual ~Entry() = default;
        // Takes the kind from the listing; returns isDirectory.
        virtual bool SetFromFindData(const YFileFindData& data);

        YString name; // the name in the directory, the root, or a special folder's full path
        bool isDirectory = false;
        bool isSpecialFolder = false;
        bool isSymbolicLink = false;
        uint8_t priority = 0; // 1 for special folders
    };

    YFileFinder() = default;
    YFileFinder(const YFileFinder&) = delete;
    YFileFinder& operator=(const YFileFinder&) = delete;

    // Throws "Could not access path \"...\" to get file list." when a
    // non-empty path is no existing directory. A directory that cannot be
    // read lists nothing. Files are listed when listFiles is set and the
    // filter (when given, not owned) accepts their name.
    void Start(const YString& path, bool listDirectories, bool listFiles, const YFileNameFilter* filter);
    // False at the end, and on every call after it.
    bool Next(Entry& entry);

private:
    static constexpr int32_t kSpecialFolderCount = 4;

    YString path;
    bool listDirectories = false;
    bool listFiles = false;
    const YFileNameFilter* filter = nullptr;
    int32_t specialIndex = -1; // the next special folder, or -1
    bool rootPending = false;  // the root "/" is still to come
    DirectoryReader reader;
};

// Owned extra data of a file-browser item, destroyed with it.
class YFileItemAttachment {
public:
    virtual ~YFileItemAttachment() = default;
};

// The file part of an item of the file browser's directory tree.
class YFileItem {
public:
    explicit YFileItem(const YFileFinder::Entry& entry);
    YFileItem(const YFileItem&) = delete;
    YFileItem& operator=(const YFileItem&) = delete;
    ~YFileItem() { delete attachment; }

    YString name;
    YString displayName; // the name, or a special folder's last component
    bool isDirectory = false;
    bool isSpecialFolder = false;
    uint8_t priority = 0;
    YFileItemAttachment* attachment = nullptr; // owned
    int32_t attachmentValue = 0;
};
