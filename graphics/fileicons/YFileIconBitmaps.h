#pragma once
#include "core/YString.h"

class YBitmap;

// The picture the file browser draws in front of a path: the folder's own
// ".directoryicon" PNG picture (or the nearest folder's above it), else the
// built-in icon ChooseFileIcon names. Built-in icons have resolution factor
// 2; a folder picture wider than 19 pixels too, narrower ones 1. Returns a
// bitmap owned by a process-wide cache (the same pointer for every request
// of one picture), or null when the folder picture is no readable PNG image
// or is larger than kMaxFolderPictureSide square, which its header tells
// before anything is decoded. Such a picture is refused again without being
// read until its size or modification time changes, so a mended file shows.
// Drawers show it at their row height.
// Threads: any (the caches are locked).
const YBitmap* GetFileIcon(YString path);
// The built-in icon of a path that a listing has just reported as a file:
// the one its extension gives, without asking the disk again.
const YBitmap* GetFileTypeIcon(const YString& path);

// The icons of the sub-folders that one listing of a folder reports, as
// GetFileIcon gives them, with the folders above them searched for a
// picture once for the whole listing: each sub-folder then costs one look
// for its own picture instead of one per folder up to the root.
// Threads: the thread that made it (the caches are locked).
class YListedFolderIcons {
public:
    explicit YListedFolderIcons(const YString& folder);
    const YBitmap* Get(const YString& subFolderPath);

private:
    YString parentPicture;
    const YBitmap* parentBitmap = nullptr;
    bool parentLoaded = false;
};

constexpr int32_t kMaxFolderPictureSide = 256;
