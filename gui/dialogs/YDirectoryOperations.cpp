/*
 * Guards changes to the disk with checks on text and on resolved paths. Create and Rename pass the
 * typed name through CheckName before building a path from it, and Delete asks CanDelete first.
 * CanDelete compares the resolved target with the tree's root, the system folders and the kernel's
 * mount points; GetDrives reads the same mount table. Refusals reach the caller as exceptions
 * carrying the offending text.
 */
#include "gui/dialogs/YDirectoryOperations.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/YException.h"
#include "runtime/YFile.h"

namespace {

// Replaces the first {0} only; a format without one is thrown unchanged.
[[noreturn]] void ThrowWithPath(const char* format, const YString& path) {
    std::string message = format;
    const size_t at = message.find("{0}");
    if (at != std::string::npos) message.replace(at, 3, path.ToUtf8());
    ThrowYException(YString::FromUtf8(message));
}

// The path with links and dots resolved as far as it exists; no trailing '/'.
std::string Resolved(const std::string& path) {
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    // The fallback works on the text alone: it folds dots but leaves links unresolved.
    std::string text = error ? std::filesystem::path(path).lexically_normal().string() : resolved.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// a is b or a folder above it.
bool IsAtOrAbove(const std::string& a, const std::string& b) {
    // "/" needs its own case, because the test below expects a slash right after the prefix, and
    // "/home" has an 'h' there.
    if (a == b || a == "/") return true;
    // The slash check keeps "/data/ab" from counting as inside "/data/a".
    return b.size() > a.size() && b.compare(0, a.size(), a) == 0 && b[a.size()] == '/';
}

// Undoes the mount table's octal escapes (\040 for a blank).
std::string Unescape(const std::string& field) {
    std::string text;
    for (size_t i = 0; i < field.size(); i++) {
        // A first digit of at most 3 keeps the result within one byte (\377 is 255). \040 becomes
        // 0 * 64 + 4 * 8 + 0 = 32, a blank.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3') {
            text += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

std::vector<std::string> MountPoints() {
    std::vector<std::string> points;
    std::ifstream table("/proc/self/mounts");
    std::string device, point, rest;
    // Splitting at blanks works because blanks inside a path are escaped in the table; unescaping
    // has to come after the split.
    while (table >> device >> point) {
        points.push_back(Unescape(point));
        // Drops the remaining fields, so that the next round starts at a new line's device.
        std::getline(table, rest);
    }
    return points;
}

} // namespace

YString YDirectoryOperations::GetQuickRootPath(int32_t index) {
    if (index < 0 || index >= kQuickRootCount) ThrowYException(YString::Static("Index out of range."));
    const int32_t folder = kQuickRoots[index].systemFolder;
    return folder < 0 ? YString() : YFile::GetSystemFolder(folder);
}

YString YDirectoryOperations::CheckName(const YString& typed) {
    // Trims a copy: the untouched text is still needed for the NUL check and the message.
    YString name = typed;
    name.TrimLeft();
    name.TrimRight();
    bool bad = name.IsEmpty() || name == "." || name == "..";
    for (int32_t i = 0; i < name.Length() && !bad; i++)
        bad = name[i] == u'/' || name[i] < 32 || name[i] == 127;
    // TrimLeft/TrimRight drop NUL at the ends too; refuse it wherever it was typed.
    for (int32_t i = 0; i < typed.Length() && !bad; i++) bad = typed[i] == 0;
    if (bad) ThrowWithPath(kBadName, typed);
    return name;
}

YString YDirectoryOperations::Create(const YString& parent, const YString& typed) {
    const YString name = CheckName(typed);
    const YString path = YFile::CombinePath(parent.IsEmpty() ? YString::Static("/") : parent, name);
    YFile::CreatePath(path);
    return path;
}

YString YDirectoryOperations::Rename(const YString& oldPath, const YString& typed) {
    const YString name = CheckName(typed);
    // The new path is built from the old one's parent, and CheckName has ruled out '/', so the
    // folder cannot move elsewhere.
    const YString newPath = YFile::CombinePath(YFile::GetDirectory(oldPath), name);
    YFile::Rename(oldPath, newPath);
    return newPath;
}

bool YDirectoryOperations::CanDelete(const YString& path, const YString& treeRoot) {
    if (path.IsEmpty()) return false;
    // Both sides of each comparison are resolved, so a path that reaches a protected folder
    // through a link or dots is recognised too.
    const std::string target = Resolved(path.ToUtf8());
    if (!treeRoot.IsEmpty() && target == Resolved(treeRoot.ToUtf8())) return false;
    for (int32_t i = 0; i < YFile::kSystemFolderCount; i++) {
        // The scratch folder is made on request; a scratch path is no reason to refuse.
        if (i == YFile::kScratchFolder) continue;
        YString folder;
        try {
            folder = YFile::GetSystemFolder(i);
        } catch (const YException&) {
            // A system folder that cannot be determined is passed over; the remaining ones are
            // still checked.
            continue;
        }
        // Refuses only at or above the protected folder: with "/home/user" protected, "/home" is
        // refused while "/home/user/old" passes this test.
        if (!folder.IsEmpty() && IsAtOrAbove(target, Resolved(folder.ToUtf8()))) return false;
    }
    for (const std::string& point : MountPoints())
        if (IsAtOrAbove(target, Resolved(point))) return false;
    return true;
}

void YDirectoryOperations::Delete(const YString& path, const YString& treeRoot) {
    if (!CanDelete(path, treeRoot)) ThrowWithPath(kCannotDelete, path);
    YFile::DeleteTree(path);
}

void YDirectoryOperations::GetDrives(YStringArray& drives) {
    drives.Add(YString::Static("/"));
    // The prefixes end in a slash and the point must be longer, so "/mnt/disk" is listed but
    // "/mnt" itself is not.
    for (const std::string& point : MountPoints())
        for (const char* removable : {"/media/", "/run/media/", "/mnt/"})
            if (point.rfind(removable, 0) == 0 && point.size() > std::string(removable).size()) {
                drives.Add(YString::FromUtf8(point));
                break;
            }
}
