#pragma once
#include <cstdint>

#include "core/YString.h"

// The built-in pictures in front of folders and files in the file browser.
enum class YFileIcon : int32_t {
    Home,      // the user's home folder (system folder 2)
    Documents, // system folder 4
    Downloads, // system folder 16
    Desktop,   // system folder 12
    Folder,    // any other folder
    AudioFile, // wav, rf64, yaf, aif, aiff, mp3, flac
    ImageFile, // png, jpg, jpeg, tga, yimg
    TextFile,  // txt, rtf, doc, pdf
    File,      // any other file
};

// What the file browser shows for a path: a folder's own picture (a
// ".directoryicon" PNG file in the folder or the nearest folder above it
// that has one), else a built-in icon.
struct YFileIconChoice {
    YFileIcon icon = YFileIcon::File;
    // Set when a folder picture applies; icon is then the fallback, Folder.
    YString picturePath;
};

// Chooses the icon of a path; a path that is no existing directory counts as
// a file and is chosen by its extension (case and accents ignored).
// Threads: any.
YFileIconChoice ChooseFileIcon(const YString& path);
// The icon of a file by its extension alone (case and accents ignored).
YFileIcon ChooseFileTypeIcon(const YString& path);
// The ".directoryicon" that holds for folder: its own or the nearest one
// above it; empty when there is none (or folder is no folder).
YString FindFolderPicture(const YString& folder);
// The icon of a folder that a listing has just reported, as ChooseFileIcon
// chooses it, given what FindFolderPicture said for the listed folder above
// it: only the folder's own picture is looked for, so a listing searches
// the folders above its entries once instead of once per entry.
YFileIconChoice ChooseListedFolderIcon(const YString& path, const YString& parentPicture);
