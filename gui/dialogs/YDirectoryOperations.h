#pragma once
#include <cstdint>

#include "core/YArray.h"
#include "core/YString.h"

// The disk side of a directory tree's operation buttons: create, rename and
// delete a folder, the quick roots and the drives menu's roots. The tree asks
// and shows messages; these check names and paths before anything on disk
// changes, so a typed name never makes nested folders or leaves its parent,
// and Delete never removes the root, a mount point, a system folder or a
// folder that holds one.
// Threads: the UI thread; each call runs synchronously.
class YDirectoryOperations {
public:
    struct QuickRoot {
        const char* caption;
        // YFile::GetSystemFolder's index; -1 for the whole machine.
        int32_t systemFolder;
    };
    static constexpr int32_t kQuickRootCount = 5;
    static constexpr QuickRoot kQuickRoots[kQuickRootCount] = {
        {"Root", -1}, {"Home", 2}, {"Desktop", 12}, {"Documents", 4}, {"Downloads", 16}};
    // The quick root's path: empty for the whole machine.
    static YString GetQuickRootPath(int32_t index);

    // The typed name trimmed of blanks at both ends; throws YException with
    // kBadName when it is empty, "." or "..", or holds '/', NUL or another
    // control character.
    static YString CheckName(const YString& typed);
    static constexpr char kBadName[] = "\"{0}\" cannot be a directory name: it must not be empty, \".\" or "
                                       "\"..\", nor contain '/' or control "
                                       "characters.";

    // Makes folder name below parent (the whole machine's parent is "/");
    // an existing folder is no error. Returns its path.
    static YString Create(const YString& parent, const YString& typed);
    // Renames the folder within its parent; never replaces an existing one.
    // Returns the new path (the old one when the name is the same).
    static YString Rename(const YString& oldPath, const YString& typed);
    // Deletes the folder and everything below it, entering no links, unless
    // CanDelete refuses it (kCannotDelete). treeRoot is the tree's root path:
    // its own row is refused too.
    static void Delete(const YString& path, const YString& treeRoot);
    static constexpr char kCannotDelete[] =
        "Directory \"{0}\" holds the system, a mount point or a user folder and cannot be deleted.";
    // False for the empty path, the tree's root, "/", mount points, the
    // system folders and every folder above one of them.
    static bool CanDelete(const YString& path, const YString& treeRoot);

    // The roots of the drives menu: "/", then the mount points of removable
    // media (below /media, /run/media and /mnt) in the kernel's mount table.
    static void GetDrives(YStringArray& drives);
};
