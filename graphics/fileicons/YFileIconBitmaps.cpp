#include "graphics/fileicons/YFileIconBitmaps.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/YException.h"
#include "core/YStringHashMap.h"
#include "graphics/YBitmap.h"
#include "graphics/YPNGImage.h"
#include "graphics/fileicons/YFileIconImages.h"
#include "io/streams/YFileStream.h"
#include "runtime/YFileIcons.h"

namespace {

// What a refused folder picture was when it was refused: a file of the
// same size and modification time is refused again without being read.
struct FileStamp {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified;
    bool operator==(const FileStamp&) const = default;
};

bool ReadStamp(const std::string& path, FileStamp& stamp) {
    std::error_code error;
    stamp.size = std::filesystem::file_size(path, error);
    if (error) return false;
    stamp.modified = std::filesystem::last_write_time(path, error);
    return !error;
}

struct IconCaches {
    std::mutex lock;
    YInt64HashMap<YBitmap> builtIn;
    // Keyed by the exact path: folder pictures on a case-sensitive file
    // system are told apart by letter case.
    std::unordered_map<std::string, std::unique_ptr<YBitmap>> folderPictures;
    // Pictures that are too large or unreadable. Every folder below one
    // asks for it, so it is read once until the file changes.
    std::unordered_map<std::string, FileStamp> refused;
};

IconCaches& Caches() {
    static IconCaches caches;
    return caches;
}

const YBitmap* BuiltInIcon(IconCaches& caches, YFileIcon icon) {
    const int64_t key = int64_t(icon);
    if (YBitmap* cached = caches.builtIn.Find(key)) return cached;
    auto bitmap = std::make_unique<YBitmap>();
    const YFileIconImage& image = kFileIconImages[key];
    bitmap->LoadYIMGFromMemory(image.data, int64_t(image.size));
    bitmap->SetScaleDivisor(2);
    caches.builtIn.Insert(key, bitmap.get());
    return bitmap.release();
}

bool Fits(uint32_t width, uint32_t height) {
    return width <= uint32_t(kMaxFolderPictureSide) && height <= uint32_t(kMaxFolderPictureSide);
}

// The picture, or null when it is too large for a row or no readable PNG
// image. The header says the size before anything is decoded.
std::unique_ptr<YBitmap> LoadFolderPicture(const YString& path) {
    try {
        YFileStream file(path, YFileStream::kRead);
        uint32_t width = 0, height = 0;
        ReadPNGImageSize(file, width, height);
        if (!Fits(width, height)) return nullptr;
        file.Seek(0, 0);
        auto bitmap = std::make_unique<YBitmap>();
        ReadPNGImage(*bitmap, file);
        return bitmap;
    } catch (const YException&) {
        return nullptr;
    }
}

const YBitmap* FolderPicture(IconCaches& caches, const YString& path) {
    const std::string key = path.ToUtf8();
    if (auto found = caches.folderPictures.find(key); found != caches.folderPictures.end())
        return found->second.get();
    FileStamp stamp;
    const bool stamped = ReadStamp(key, stamp);
    if (auto found = caches.refused.find(key); found != caches.refused.end()) {
        if (stamped && found->second == stamp) return nullptr;
        caches.refused.erase(found);
    }
    std::unique_ptr<YBitmap> bitmap = LoadFolderPicture(path);
    if (!bitmap) {
        if (stamped) caches.refused[key] = stamp;
        return nullptr;
    }
    bitmap->SetScaleDivisor(bitmap->GetWidth() > 19 ? 2 : 1);
    return (caches.folderPictures[key] = std::move(bitmap)).get();
}

} // namespace

const YBitmap* GetFileIcon(YString path) {
    const YFileIconChoice choice = ChooseFileIcon(path);
    IconCaches& caches = Caches();
    std::lock_guard<std::mutex> hold(caches.lock);
    if (!choice.picturePath.IsEmpty()) return FolderPicture(caches, choice.picturePath);
    return BuiltInIcon(caches, choice.icon);
}

YListedFolderIcons::YListedFolderIcons(const YString& folder) : parentPicture(FindFolderPicture(folder)) {}

const YBitmap* YListedFolderIcons::Get(const YString& subFolderPath) {
    const YFileIconChoice choice = ChooseListedFolderIcon(subFolderPath, parentPicture);
    IconCaches& caches = Caches();
    std::lock_guard<std::mutex> hold(caches.lock);
    if (choice.picturePath.IsEmpty()) return BuiltInIcon(caches, choice.icon);
    if (choice.picturePath != parentPicture) return FolderPicture(caches, choice.picturePath);
    // A refused picture above would be stamped again for every sub-folder.
    if (!parentLoaded) {
        parentBitmap = FolderPicture(caches, parentPicture);
        parentLoaded = true;
    }
    return parentBitmap;
}

const YBitmap* GetFileTypeIcon(const YString& path) {
    const YFileIcon icon = ChooseFileTypeIcon(path);
    IconCaches& caches = Caches();
    std::lock_guard<std::mutex> hold(caches.lock);
    return BuiltInIcon(caches, icon);
}
