#pragma once
#include <cstdint>

#include "core/YArray.h"
#include "core/YString.h"

class YPresetManager;
class YThreadPool;
class YXMLItem;

// What a backup or a restore did: the files it processed (written), every
// relative path it met, and the collected messages of files that failed.
struct YPresetBackupResult {
    int32_t processed = 0;
    YStringArray paths;
    YString errors;
    // The message the window shows (the backup's or the restore's form).
    YString GetBackupText() const;
    YString GetRestoreText() const;
};

// Backup and restore of every preset index file below the vendor's per-user
// folder ("presetbackup" files: a large resource library with one
// zlib-compressed entry per ".presets" file), and export and import of one
// index folder ("ypresets" files: the folder's item tree, compressed).
// Threads: the UI thread; a backup packs its entries on the worker pool.
class YPresetBackup {
public:
    // The folder whose ".presets" files a backup holds (the vendor's per-user folder).
    static YString GetBaseFolder();
    // Safety copies of a restore go to "PRESETBACKUP-<UTC time>" folders,
    // which listings skip.
    static constexpr const char* kSafetyFolderPrefix = "PRESETBACKUP";

    static YPresetBackupResult Backup(const YString& baseFolder, const YString& outputPath,
                                      YThreadPool& pool);
    // Merges each backed-up index file into the existing one (presets of the
    // same name replaced), after a safety copy; writes the entry as it is
    // where there is no file. A path from the backup that is absolute, holds
    // "..", '\\', control characters or a symbolic link on the way, or does
    // not name a ".presets" file, is refused.
    static YPresetBackupResult Restore(const YString& baseFolder, const YString& backupPath);
    // The checked target of a relative path from a backup.
    static YString CheckedTarget(const YString& baseFolder, const YString& relativePath);

    // Writes the folder item (or the index root) as a compressed tree.
    static void ExportFolder(const YXMLItem& folder, const YString& path);
    // Reads an exported folder into the collection's folder at folderPath:
    // replacing its contents or adding the imported presets beside the
    // existing ones; infoPrefix is put before every imported preset's
    // information. Returns the count for the result message. Nothing changes
    // when the file cannot be read.
    static int32_t ImportFolder(YPresetManager& collection, const YString& folderPath, const YString& path,
                                bool replace, const YString& infoPrefix);
    // Reads an exported folder file (at most kMaxPresetFileBytes).
    static void ReadFolderFile(const YString& path, YXMLItem& tree);
};

// Writes bytes to a temporary file beside path, syncs it and renames it over path.
void WriteFileAtomically(const YString& path, const void* data, int64_t size);
