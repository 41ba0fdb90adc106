#include "graphics/fileicons/YFileIconBitmaps.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/YException.h"
#include "core/YStringHashMap.h"
#include "graphics/YBitmap.h"
#include "graphics/YPNGImage.h"
#include "graphics/fileicons/YFileIconImages.h"
#include "runtime/YFileIcons.h"

namespace {

struct IconCaches {
    std::mutex lock;
    YInt64HashMap<YBitmap> builtIn;
    // Keyed by the exact path: folder pictures on a case-sensitive file
    // system are told apart by letter case.
    std::unordered_map<std::string, std::unique_ptr<YBitmap>> folderPictures;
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

const YBitmap* FolderPicture(IconCaches& caches, const YString& path) {
    const std::string key = path.ToUtf8();
    if (auto found = caches.folderPictures.find(key); found != caches.folderPictures.end())
        return found->second.get();
    auto bitmap = std::make_unique<YBitmap>();
    try {
        LoadPNGFile(*bitmap, path);
    } catch (const YException&) {
        return nullptr;
    }
    // A picture is shown at row height; a huge one would only hold memory
    // for the life of the process.
    if (bitmap->GetWidth() > kMaxFolderPictureSide || bitmap->GetHeight() > kMaxFolderPictureSide)
        return nullptr;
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
