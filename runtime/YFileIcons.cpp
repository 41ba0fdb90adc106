/*
 * Chooses what the file browser draws for a path. For folders, a picture file found in the folder
 * or handed down from a parent wins over the built-in icons; files are judged by extension alone.
 * Single lookups search the parents for a picture, while listings pass the parent's picture in.
 */
#include "runtime/YFileIcons.h"

#include "core/YArray.h"
#include "core/YTextCompare.h"
#include "runtime/YFile.h"

namespace YFileIconsDetail {

// The folders with icons of their own, in the order they are compared.
struct FolderIcon {
    int32_t systemFolder;
    YFileIcon icon;
};
// The first match wins: when the desktop folder is the home folder itself, it gets the Home icon.
constexpr FolderIcon kFolderIcons[] = {{YFile::kProfileFolder, YFileIcon::Home},
                                       {YFile::kDocumentsFolder, YFileIcon::Documents},
                                       {YFile::kDownloadsFolder, YFileIcon::Downloads},
                                       {YFile::kDesktopFolder, YFileIcon::Desktop}};

// The extensions of the audio, image and text file-type filters, in the
// order they are searched.
struct FileTypeIcon {
    const char* extensions;
    YFileIcon icon;
};
constexpr FileTypeIcon kFileTypeIcons[] = {{"wav;rf64;yaf;aif;aiff;mp3;flac", YFileIcon::AudioFile},
                                           {"png;jpg;jpeg;tga;yimg", YFileIcon::ImageFile},
                                           {"txt;rtf;doc;pdf", YFileIcon::TextFile}};
// Taken from the table, 3 for its three rows, so a new row gets its own sorted list and is
// searched without further changes.
constexpr int32_t kFileTypeCount = int32_t(sizeof kFileTypeIcons / sizeof kFileTypeIcons[0]);

struct SortedExtensions {
    YStringArray lists[kFileTypeCount];
    SortedExtensions() {
        for (int32_t i = 0; i < kFileTypeCount; ++i) {
            YString::Static(kFileTypeIcons[i].extensions).Split(u';', lists[i], YString());
            // FindSorted relies on this order; the table's strings need not be sorted themselves.
            lists[i].Sort();
        }
    }
};

// Built on the first call, once even if several threads arrive together, and only read afterwards.
const SortedExtensions& Extensions() {
    static const SortedExtensions extensions;
    return extensions;
}

} // namespace YFileIconsDetail

namespace YFileIconsDetail {

YString OwnPicture(const YString& folder) {
    YString picture = YFile::CombinePath(folder, YString(".directoryicon"));
    return YFile::Exists(picture) ? picture : YString();
}

// A folder's choice with the picture that holds for it, or its built-in
// icon without one.
YFileIconChoice FolderChoice(const YString& path, const YString& picture) {
    YFileIconChoice choice;
    choice.icon = YFileIcon::Folder;
    choice.picturePath = picture;
    // With a picture the icon stays the plain Folder, even for a special folder.
    if (!picture.IsEmpty()) return choice;
    for (const FolderIcon& special : kFolderIcons)
        if (CompareTextNoCase(path, YFile::GetSystemFolder(special.systemFolder)) == 0) {
            choice.icon = special.icon;
            break;
        }
    return choice;
}

} // namespace YFileIconsDetail

YString FindFolderPicture(const YString& folder) {
    // Anything but an existing directory has no picture. The empty path passes this test but ends
    // the loop at once.
    if (!YFile::CheckVolume(folder)) return YString();
    // A folder picture holds for every folder below it.
    for (YString at = folder; !at.IsEmpty(); at = YFile::GetDirectory(at)) {
        // The nearest picture wins: for /a/b/c the folder c is tried first, then b, then a.
        YString picture = YFileIconsDetail::OwnPicture(at);
        if (!picture.IsEmpty()) return picture;
    }
    return YString();
}

// To agree with ChooseFileIcon, parentPicture should be the FindFolderPicture result for the
// folder that holds path; it saves repeating that walk for every listed entry.
YFileIconChoice ChooseListedFolderIcon(const YString& path, const YString& parentPicture) {
    const YString own = YFileIconsDetail::OwnPicture(path);
    return YFileIconsDetail::FolderChoice(path, own.IsEmpty() ? parentPicture : own);
}

YFileIconChoice ChooseFileIcon(const YString& path) {
    if (YFile::IsDirectory(path)) return YFileIconsDetail::FolderChoice(path, FindFolderPicture(path));
    YFileIconChoice choice;
    choice.icon = ChooseFileTypeIcon(path);
    return choice;
}

// The disk is not consulted, so the path need not exist. A name ending in .pdf misses lists 0 and
// 1, is found in list 2 and gives TextFile; an extension in no list gives the plain File icon.
YFileIcon ChooseFileTypeIcon(const YString& path) {
    const YString extension = YFile::GetExtension(path);
    const YFileIconsDetail::SortedExtensions& extensions = YFileIconsDetail::Extensions();
    for (int32_t i = 0; i < YFileIconsDetail::kFileTypeCount; ++i) {
        const YStringArray& list = extensions.lists[i];
        if (YStringArray::FindSorted(0, list.Count() - 1, list, extension) >= 0)
            return YFileIconsDetail::kFileTypeIcons[i].icon;
    }
    return YFileIcon::File;
}
