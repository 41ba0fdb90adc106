/*
 * Packs the preset index files below a base folder into one library file, and brings them back by
 * merging. Backup lists the files and stores each under its relative path. Restore takes every
 * stored path through CheckedTarget before it reads the entry, copies an existing file into a
 * safety folder, and then merges into it; a file that does not exist is written whole.
 * ExportFolder and ImportFolder do the same job for a single preset folder, with the import
 * running inside the collection's ChangeIndex.
 */
#include "presets/YPresetBackup.h"

#include <ctime>
#include <vector>

#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YTextCompare.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YFileStream.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "platform/FileSystem.h"
#include "presets/YPresetKeys.h"
#include "presets/YPresetManager.h"
#include "runtime/YFile.h"

namespace YPresetBackupDetail {

YString PathKeyText() {
    return YString("path");
}

// Leaves the safety folders of earlier restores out of a backup.
class SkipSafetyFolders final : public YDirectoryCallback {
public:
    // Compares just the first characters of the folder's name, as many as the prefix has, so any
    // stamp or number after the prefix still matches.
    bool Include(const YString& directory) override {
        const YString name = YFile::GetFileName(directory);
        return CompareTextNoCase(
                   name, YString::Static(YPresetBackup::kSafetyFolderPrefix),
                   int32_t(std::char_traits<char>::length(YPresetBackup::kSafetyFolderPrefix))) != 0;
    }
};

class IndexFileFilter final : public YFileNameFilter {
public:
    bool Accept(const YString& name) const override {
        return CompareTextNoCase(YFile::GetExtension(name), YString("presets")) == 0;
    }
};

// Always throws, and is marked noreturn, so the checks that call it need no return of their own.
[[noreturn]] void RefusePath(const YString& path) {
    YString message("The backup names a file outside the preset folders: \"");
    message.Append(path);
    message.Append(YString("\"."));
    ThrowYException(message, YException::kData);
}

// Chooses a name but creates nothing; the folder appears with the first copy put into it. The
// stamp is in UTC and counts whole seconds, so a second restore within the same second gets "-2"
// appended, the next one "-3".
YString SafetyFolder(const YString& base) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    std::strftime(stamp, sizeof stamp, "-%Y%m%d-%H%M%S", &parts);
    YString name = YString::Static(YPresetBackup::kSafetyFolderPrefix);
    name.Append(YString::ConstructAnsi(stamp));
    YString folder = YFile::CombinePath(base, name);
    for (int32_t n = 2; YFile::Exists(folder); n++) {
        YString numbered = name;
        numbered.Append(u'-');
        numbered.Append(YString::FromInteger(n));
        folder = YFile::CombinePath(base, numbered);
    }
    return folder;
}

// The bytes of one entry, refused beyond the file limit.
std::vector<uint8_t> ReadEntry(YLargeResourceLibrary& library, YXMLItem& item) {
    std::unique_ptr<YLargeResourceReader> reader = library.OpenEntry(item);
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    for (;;) {
        const int64_t got = reader->GetStream().Read(chunk, sizeof chunk);
        if (got <= 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
        // Counts the bytes really read, not a size the library states, so memory grows past the
        // limit by one chunk of 64 KiB at most.
        if (int64_t(bytes.size()) > kMaxPresetFileBytes)
            ThrowYException(YString("A file of the backup is larger than 256 MiB."), YException::kData);
    }
    return bytes;
}

void LoadBytes(const std::vector<uint8_t>& bytes, YXMLItem& tree) {
    // The stream's constructor takes a non-const pointer, hence the cast; loading only reads from
    // it.
    YMemoryStream stream(const_cast<uint8_t*>(bytes.data()), int64_t(bytes.size()));
    YXMLDocument::LoadStrict(tree, stream, kPresetCollectionLoadLimits);
}

} // namespace YPresetBackupDetail

// Writes a temporary file beside the target, syncs it and then puts it in the target's place, so a
// failure on the way leaves the old file whole. Being in the same folder keeps both on one file
// system, which a replacing rename needs.
void WriteFileAtomically(const YString& path, const void* data, int64_t size) {
    const std::string target = path.ToUtf8();
    std::string temporary;
    const int file = CreateTemporaryFileBeside(target, temporary);
    // Each text passed in ends with an opening quote, which is closed after the path. The lambda
    // throws, so the temporary file has to be removed before it is called.
    auto fail = [&](const char* what) {
        YString message = YString::ConstructAnsi(what);
        message.Append(path);
        message.Append(YString("\"."));
        ThrowYException(message, YException::kOpen);
    };
    if (file < 0) fail("Could not create the file \"");
    // An empty file skips the write, so data may then be null.
    const bool written = size == 0 || WriteFileDescriptor(file, data, size);
    // Runs after a failed write as well, since the descriptor has to be closed either way.
    const bool synced = SyncAndCloseFile(file);
    if (!written || !synced) {
        UnlinkPath(temporary);
        fail("Could not write the file \"");
    }
    if (!ReplacePath(temporary, target)) {
        UnlinkPath(temporary);
        fail("Could not replace the file \"");
    }
}

YString YPresetBackupResult::GetBackupText() const {
    YFormatter text(YString("Backup has been successful, processed {0} preset files:\n\n{1}"));
    text.AddInt(processed);
    YString joined;
    for (int32_t i = 0; i < paths.Count(); i++) {
        if (i) joined.Append(YString(", "));
        joined.Append(paths[i]);
    }
    text.AddText(joined);
    return text.GetResult();
}

YString YPresetBackupResult::GetRestoreText() const {
    YString joined;
    for (int32_t i = 0; i < paths.Count(); i++) {
        if (i) joined.Append(YString(", "));
        joined.Append(paths[i]);
    }
    if (errors.IsEmpty()) {
        YFormatter text(YString("Restore has been successful, processed {0} preset files:\n\n{1}"));
        text.AddInt(processed);
        text.AddText(joined);
        return text.GetResult();
    }
    // Each collected error ends with a line break, so the one in the pattern leaves an empty line
    // before the count.
    YFormatter text(YString("There have been errors:\n\n{0}\nProcessed {1} preset files:\n\n{2}"));
    text.AddText(errors);
    text.AddInt(processed);
    text.AddText(joined);
    return text.GetResult();
}

YString YPresetBackup::GetBaseFolder() {
    return YFile::GetSystemFolder(YFile::kVendorUserFolder);
}

YPresetBackupResult YPresetBackup::Backup(const YString& baseFolder, const YString& outputPath,
                                          YThreadPool& pool) {
    YPresetBackupResult result;
    YPresetBackupDetail::IndexFileFilter filter;
    YPresetBackupDetail::SkipSafetyFolders skip;
    // The base folder is given twice: as the folder to search and as the one the listed paths are
    // relative to. Restore refuses absolute paths, so the stored ones must be relative.
    YFile::GetFileList(false, true, baseFolder, baseFolder, true, result.paths, &filter, &skip);
    YXMLItem tree(YString("PresetBackup"));
    for (int32_t i = 0; i < result.paths.Count(); i++) {
        YVariant path;
        path.SetText(result.paths[i]);
        tree.AddSubItem(YString("file"))
            .SetAttribute(YHashedString::Of(YPresetBackupDetail::PathKeyText()), path);
    }
    YString output = outputPath;
    // Only a name without any extension gets one; whatever the user typed stays.
    if (YFile::GetExtension(output).IsEmpty())
        output = YFile::ChangeExtension(output, YString("presetbackup"));
    YFileSourceOpener opener;
    WriteLargeResourceLibraryFile(baseFolder, tree, output, opener,
                                  kLargeLibraryEntriesCompressed | kLargeLibraryDefinitionsCompressed, pool);
    result.processed = result.paths.Count();
    return result;
}

// Turns a path from a backup into an absolute target or throws. It checks the text first, then
// what exists on disk along the way, and last the resolved result against the base folder. Restore
// calls it before it creates any folder for the entry.
YString YPresetBackup::CheckedTarget(const YString& baseFolder, const YString& relativePath) {
    using YPresetBackupDetail::RefusePath;
    const YString& p = relativePath;
    if (p.IsEmpty() || p[0] == u'/') RefusePath(p);
    for (int32_t i = 0; i < p.Length(); i++)
        if (p[i] < 32 || p[i] == 127 || p[i] == u'\\' || p[i] == u':') RefusePath(p);
    YStringArray parts;
    p.Split(u'/', parts, YString());
    // Refuses "a//b.presets" for its empty part and "../b.presets" for its step upwards.
    for (int32_t i = 0; i < parts.Count(); i++)
        if (parts[i].IsEmpty() || parts[i] == "." || parts[i] == "..") RefusePath(p);
    if (CompareTextNoCase(YFile::GetExtension(p), YString("presets")) != 0 ||
        YFile::GetFileNameWithoutExtension(p).IsEmpty())
        RefusePath(p);
    // No symbolic link may stand anywhere on the way from the base to the file.
    YString at = YFile::GetAbsolutePath(baseFolder);
    for (int32_t i = 0; i < parts.Count(); i++) {
        at = YFile::CombinePath(at, parts[i]);
        PathStatus status;
        // The walk ends at the first element that cannot be inspected, normally one that does not
        // exist yet and so has nothing below it.
        if (!InspectPath(at.ToUtf8(), false, status)) break;
        if (status.kind == PathKind::Link) RefusePath(p);
        // For "a/b.presets", "a" must be a directory and "b.presets", being last, a regular file.
        if (i + 1 < parts.Count() && status.kind != PathKind::Directory) RefusePath(p);
        if (i + 1 == parts.Count() && status.kind != PathKind::File) RefusePath(p);
    }
    YString root = YFile::GetAbsolutePath(baseFolder);
    // With the slash at the end, a base "/x/base" does not match a target in "/x/base2".
    root.Append(u'/');
    const YString target = YFile::GetAbsolutePath(YFile::CombinePath(baseFolder, p));
    if (target.Length() <= root.Length() || !(target.Mid(0, root.Length()) == root)) RefusePath(p);
    return target;
}

// Works file by file without undoing anything: an exception from a bad path or an unreadable file
// ends the restore, and files handled before it keep their new content. Errors of the merge or of
// saving its result are collected instead, and the loop goes on.
YPresetBackupResult YPresetBackup::Restore(const YString& baseFolder, const YString& backupPath) {
    using namespace YPresetBackupDetail;
    YPresetBackupResult result;
    if (YFile::GetSize(backupPath) > 4 * kMaxPresetFileBytes)
        ThrowYException(YString("The backup file is too large."), YException::kData);
    YLargeResourceLibrary library;
    library.Open(backupPath);
    // Chosen once, so all copies made by one restore end up in the same folder.
    const YString safety = SafetyFolder(baseFolder);
    std::vector<YXMLItem*> files;
    YXMLTreeIterator walk;
    walk.Start(library);
    // The items belong to the library, so it must stay open while the collected pointers are used.
    while (walk.Next())
        if (CompareTextNoCase(walk.Current()->GetName(), YString("file")) == 0)
            files.push_back(walk.Current());
    const YHashedString pathKey = YHashedString::Of(PathKeyText());
    for (YXMLItem* item : files) {
        const YXMLAttribute* pathAttribute = item->FindAttribute(pathKey);
        if (!pathAttribute) ThrowYException(YString("A file of the backup has no path."), YException::kData);
        YString relative = pathAttribute->GetValue().GetString();
        // Old backups hold "<type>presets.xml"; today's name is "<type>.presets".
        const int32_t legacy = relative.FindNoCase(YString("presets.xml"), 0);
        // "Xpresets.xml" matches at 1 and becomes "X.presets". A match at 0 has no type before it;
        // the path stays as it is and CheckedTarget refuses its extension.
        if (legacy > 0) {
            relative = relative.Mid(0, legacy);
            relative.Append(YString(".presets"));
        }
        // Checked after the renaming, so the path that was checked is the one used for the target
        // and for the safety copy.
        const YString target = CheckedTarget(baseFolder, relative);
        const std::vector<uint8_t> bytes = ReadEntry(library, *item);
        YFile::CreatePath(YFile::GetDirectory(target));
        if (YFile::IsFile(target)) {
            YXMLItem backedUp, existing;
            // Both trees are parsed before anything is written, so a damaged backup entry or a
            // damaged present file throws while the target is still untouched.
            LoadBytes(bytes, backedUp);
            if (YFile::GetSize(target) > kMaxPresetFileBytes)
                ThrowYException(YString("A preset file is larger than 256 MiB."), YException::kData);
            YXMLDocument::LoadFileStrict(existing, target, kPresetCollectionLoadLimits);
            const YString copy = YFile::CombinePath(safety, relative);
            YFile::CreatePath(YFile::GetDirectory(copy));
            // The copy must be made before the merge result is saved, as it is what preserves the
            // former content.
            YFile::CopyFile(target, copy);
            try {
                // A merge that brings nothing in leaves the file alone and does not count it as
                // processed.
                if (YPresetManager::MergePresetTrees(existing, backedUp, 0, 1, false) > 0) {
                    YXMLDocument::SaveToTextFile(existing, target, false);
                    result.processed++;
                }
            } catch (const YException& e) {
                // Recognised by its exact message, so this text has to follow the one the merge
                // throws. Such a file cannot be merged and is replaced whole; its former content
                // is in the safety folder.
                if (CompareTextNoCase(e.GetMessage(), YString("Cannot merge presets without names.")) == 0) {
                    WriteFileAtomically(target, bytes.data(), int64_t(bytes.size()));
                    result.processed++;
                } else {
                    result.errors.Append(e.GetMessage());
                    result.errors.Append(u'\n');
                }
            }
        } else {
            WriteFileAtomically(target, bytes.data(), int64_t(bytes.size()));
            result.processed++;
        }
        // Listed even when the merge failed or changed nothing, so there can be more paths than
        // processed files.
        result.paths.Add(relative);
    }
    return result;
}

// ---------------------------------------------------------------------------
// Export and import

void YPresetBackup::ExportFolder(const YXMLItem& folder, const YString& path) {
    YString output = path;
    if (YFile::GetExtension(output).IsEmpty()) output = YFile::ChangeExtension(output, YString("ypresets"));
    YXMLDocument::SaveToFile(folder, output, true);
}

void YPresetBackup::ReadFolderFile(const YString& path, YXMLItem& tree) {
    const int64_t size = YFile::GetSize(path);
    if (size > kMaxPresetFileBytes)
        ThrowYException(YString("The preset folder file is larger than 256 MiB."), YException::kData);
    YXMLDocument::LoadFileStrict(tree, path, kPresetCollectionLoadLimits);
}

int32_t YPresetBackup::ImportFolder(YPresetManager& collection, const YString& folderPath,
                                    const YString& path, bool replace, const YString& infoPrefix) {
    YXMLItem imported;
    // Reading and prefixing happen before ChangeIndex, so a file that cannot be loaded throws
    // before the collection is involved.
    ReadFolderFile(path, imported);
    if (!infoPrefix.IsEmpty()) {
        YXMLTreeIterator walk;
        walk.Start(imported);
        while (walk.Next()) {
            YXMLItem& item = *walk.Current();
            if (CompareTextNoCase(item.GetName(), YString("preset")) != 0) continue;
            YString info = infoPrefix;
            // The prefix is joined to the old information and the result trimmed of spaces and
            // control characters: "Set: " before an empty text gives "Set:".
            info.Append(item.GetAttributeText(YPresetKeys::Info(), YString()));
            int32_t start = 0, end = info.Length();
            while (start < end && info[start] <= 32) start++;
            while (end > start && info[end - 1] <= 32) end--;
            YVariant value;
            value.SetText(info.Mid(start, end - start));
            item.SetAttribute(YPresetKeys::Info(), value);
        }
    }
    int32_t count = 0;
    collection.ChangeIndex([&](YXMLItem& root) {
        // Looked up by path in the root that ChangeIndex supplies, as the folder may have been
        // moved or deleted since the caller saw it. The exception leaves before anything is
        // changed.
        YXMLItem* target = YPresetManager::FindFolder(root, folderPath);
        if (!target) ThrowYException(YString("The folder has been changed by another instance."));
        if (replace) {
            // Replacing empties the folder before copying, so nothing of its former content is
            // merged.
            target->DeleteSubItems();
            target->CopySubItemsFrom(imported);
            count = target->CountSubItems(YString("preset"));
        } else {
            count = YPresetManager::MergePresetTrees(*target, imported, -1, 2, false);
        }
        return true;
    });
    return count;
}
