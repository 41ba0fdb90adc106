#pragma once
#include "core/YString.h"

class YBitmap;

// The picture the file browser draws in front of a path: the folder's own
// ".directoryicon" PNG picture (or the nearest folder's above it), else the
// built-in icon ChooseFileIcon names. Built-in icons have resolution factor
// 2; a folder picture wider than 19 pixels too, narrower ones 1. Returns a
// bitmap owned by a process-wide cache (the same pointer for every request
// of one picture), or null when the folder picture is no readable PNG image
// or is larger than kMaxFolderPictureSide square; such a picture is tried
// again on the next request. Drawers show it at their row height.
// Threads: any (the caches are locked).
const YBitmap* GetFileIcon(YString path);

constexpr int32_t kMaxFolderPictureSide = 256;
