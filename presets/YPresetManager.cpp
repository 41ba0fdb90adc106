#include "presets/YPresetManager.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <optional>

#include "core/YException.h"
#include "core/YTextCompare.h"
#include "io/module/YModule.h"
#include "io/streams/YFileStream.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLBinaryValue.h"
#include "io/xml/YXMLDocument.h"
#include "parameters/YStore.h"
#include "presets/YPresetClient.h"
#include "presets/YPresetKeys.h"
#include "runtime/YFile.h"

namespace YPresetManagerDetail {

// The lock that serialises the read-change-write of one index file between
// instances and processes: an exclusive flock on "<index>.lock". When the
// lock file cannot be made (a read-only folder), the change goes on unlocked
// and its write reports the failure.
class IndexFileLock {
public:
    explicit IndexFileLock(const YString& indexPath) {
        std::string path = indexPath.ToUtf8();
        path += ".lock";
        file = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (file >= 0)
            while (::flock(file, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~IndexFileLock() {
        if (file >= 0) ::close(file);
    }
    IndexFileLock(const IndexFileLock&) = delete;
    IndexFileLock& operator=(const IndexFileLock&) = delete;

private:
    int file = -1;
};

// "<path>.damaged-<UTC time>", with a number added when that name is taken.
YString DamagedCopyPath(const YString& path) {
    char stampText[32];
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    std::strftime(stampText, sizeof stampText, "%Y%m%d-%H%M%S", &parts);
    YString base = path;
    base.Append(YString(".damaged-"));
    base.Append(YString::ConstructAnsi(stampText));
    YString candidate = base;
    for (int32_t n = 2; YFile::Exists(candidate); n++) {
        candidate = base;
        candidate.Append(u'-');
        candidate.Append(YString::FromInteger(n));
    }
    return candidate;
}

} // namespace YPresetManagerDetail

// ---------------------------------------------------------------------------
// Stamp

YIndexFileStamp YIndexFileStamp::Of(const YString& path) {
    YIndexFileStamp result;
    struct stat status {};
    if (path.IsEmpty() || ::stat(path.ToUtf8().c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        result.size = -1;
        return result;
    }
    result.size = int64_t(status.st_size);
    result.lastWrite = int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    result.inode = uint64_t(status.st_ino);
    return result;
}

// ---------------------------------------------------------------------------
// Construction and configuration

YPresetManager::YPresetManager() {
    stamp.size = -1;
}

YPresetManager::~YPresetManager() = default;

void YPresetManager::SetPresetType(YPresetClient* newClient, const YString& type,
                                   const YString& explicitPath) {
    client = newClient;
    if (CompareTextNoCase(type, presetType) == 0 && CompareTextNoCase(explicitPath, explicitIndexPath) == 0 &&
        type.Length() == presetType.Length() && explicitPath.Length() == explicitIndexPath.Length())
        return;
    indexRoot.Clear();
    presetType = type;
    explicitIndexPath = explicitPath;
    YString rootName = presetType;
    rootName.Append(YString("presets"));
    indexRoot.SetName(rootName);
    stamp = YIndexFileStamp{};
    stamp.size = -1;
    damagedIndex = false;
}

YString YPresetManager::GetIndexFileName() const {
    if (!explicitIndexPath.IsEmpty()) return YFile::GetFileName(explicitIndexPath);
    YString name = presetType;
    name.Append(YString(".presets"));
    return name;
}

YString YPresetManager::GetIndexFilePath(bool machineWide) const {
    if (!explicitIndexPath.IsEmpty()) return explicitIndexPath;
    return machineWide ? YModule::GetDataPath_File_Global(GetIndexFileName())
                       : YModule::GetDataPath_File_User(GetIndexFileName(), false);
}

YString YPresetManager::GetLegacyIndexFileName() const {
    YString name = presetType;
    name.Append(YString("presets.xml"));
    return name;
}

YString YPresetManager::GetLegacyIndexFilePath() const {
    if (!explicitIndexPath.IsEmpty()) return YString();
    return YModule::GetDataPath_File_User(GetLegacyIndexFileName(), false);
}

// ---------------------------------------------------------------------------
// Reading and writing the index

bool YPresetManager::ReadIndexFile(const YString& path, YXMLItem& scratch) const {
    if (path.IsEmpty()) return false;
    try {
        const int64_t size = YFile::GetSize(path);
        if (size < 0 || size > kMaxPresetFileBytes) return false;
        YFileStream stream(path, YFileStream::kRead);
        YXMLDocument::LoadStrict(scratch, stream);
        return true;
    } catch (const YException&) {
        return false;
    }
}

void YPresetManager::TakeTree(YXMLItem& scratch) {
    indexRoot.SwapContents(scratch);
    if (indexRoot.GetName().IsEmpty()) {
        YString rootName = presetType;
        rootName.Append(YString("presets"));
        indexRoot.SetName(rootName);
    }
}

void YPresetManager::LoadPresetIndex() {
    if (!IsInUse()) return;
    indexFilePath = GetIndexFilePath(false);
    const YIndexFileStamp now = YIndexFileStamp::Of(indexFilePath);
    const bool holdsTree = indexRoot.GetAttributeCount() > 0 || indexRoot.GetSubItemCount() > 0;
    if (holdsTree && now == stamp) return;

    YXMLItem scratch;
    if (ReadIndexFile(indexFilePath, scratch)) {
        TakeTree(scratch);
        damagedIndex = false;
        if (CompressPresets(indexRoot) != 0) {
            // The compact form goes back only over the file that was read,
            // never over one that another instance wrote meanwhile.
            std::optional<YPresetManagerDetail::IndexFileLock> lock;
            if (!holdingLock) lock.emplace(indexFilePath);
            try {
                if (YIndexFileStamp::Of(indexFilePath) == now) {
                    indexRoot.SetFlags(indexRoot.GetFlags() | kStoreRootPreset);
                    YXMLDocument::SaveToFile(indexRoot, indexFilePath, false);
                }
            } catch (const YException&) {
            }
        }
    } else if (now.size < 0 && !YFile::Exists(indexFilePath)) {
        // First use: the legacy file of older versions, else the machine-wide copy.
        damagedIndex = false;
        if (ReadIndexFile(GetLegacyIndexFilePath(), scratch)) {
            TakeTree(scratch);
        } else {
            const YString machine = GetIndexFilePath(true);
            if (YFile::IsFile(machine) && ReadIndexFile(machine, scratch)) TakeTree(scratch);
        }
    } else {
        // Damaged or unreadable: the tree stays as it was, and the file is
        // copied aside before the next write replaces it.
        damagedIndex = true;
    }
    indexRoot.SetFlags(indexRoot.GetFlags() | kStoreRootPreset);
    StampIndexFile();
}

void YPresetManager::ReloadPresetTree() {
    if (!IsInUse()) return;
    indexFilePath = GetIndexFilePath(false);
    YXMLItem scratch;
    if (ReadIndexFile(indexFilePath, scratch)) {
        TakeTree(scratch);
        damagedIndex = false;
    } else if (!YFile::Exists(indexFilePath)) {
        indexRoot.Clear();
        damagedIndex = false;
    } else {
        damagedIndex = true;
    }
    indexRoot.SetFlags(indexRoot.GetFlags() | kStoreRootPreset);
    StampIndexFile();
}

int32_t YPresetManager::StampIndexFile() {
    if (!IsInUse()) return 0;
    stamp = YIndexFileStamp::Of(indexFilePath);
    return stamp.size >= 0 ? 1 : 0;
}

void YPresetManager::KeepDamagedCopy() {
    if (!damagedIndex) return;
    if (YFile::Exists(indexFilePath))
        YFile::CopyFile(indexFilePath, YPresetManagerDetail::DamagedCopyPath(indexFilePath));
    damagedIndex = false;
}

void YPresetManager::WriteIndex() {
    KeepDamagedCopy();
    indexRoot.SetFlags(indexRoot.GetFlags() | kStoreRootPreset);
    CompressPresets(indexRoot);
    YFile::CreatePath(YFile::GetDirectory(indexFilePath));
    YXMLDocument::SaveToFile(indexRoot, indexFilePath, false);
    StampIndexFile();
}

void YPresetManager::SavePresetIndex() {
    if (!IsInUse()) return;
    indexFilePath = GetIndexFilePath(false);
    YPresetManagerDetail::IndexFileLock lock(indexFilePath);
    HeldLock held(holdingLock);
    const YIndexFileStamp now = YIndexFileStamp::Of(indexFilePath);
    if (now.size >= 0 && !(now == stamp)) {
        ReloadPresetTree();
        ThrowYException(YString("The preset index was changed by another instance and has been read again."),
                        YException::kData);
    }
    WriteIndex();
}

void YPresetManager::ChangeIndex(const std::function<bool(YXMLItem& root)>& change) {
    if (!IsInUse()) return;
    indexFilePath = GetIndexFilePath(false);
    YPresetManagerDetail::IndexFileLock lock(indexFilePath);
    HeldLock held(holdingLock);
    LoadPresetIndex();
    try {
        if (change(indexRoot)) WriteIndex();
    } catch (const YException&) {
        ReloadPresetTree();
        throw;
    }
}

// ---------------------------------------------------------------------------
// Presets by position

YXMLItem* YPresetManager::FindPresetByPosition(int32_t position) {
    LoadPresetIndex();
    if (position >= 0) {
        YXMLSubItemIterator presets(indexRoot, YString("preset"));
        int32_t at = -1;
        while (presets.Next())
            if (++at == position) return presets.Current();
    }
    ThrowYException(YString("Preset hasn't been found."));
}

void YPresetManager::GetPresetByPosition(int32_t position, YXMLItem& target) {
    YXMLItem* item = FindPresetByPosition(position);
    ExpandPresetItem(*item, target);
    if (item->FindAttribute(YPresetKeys::Compressed())) CopySharedAttributes(*item, target);
}

void YPresetManager::CollectPresetLabels(std::vector<YString>& labels, int32_t maximum) {
    if (!IsInUse()) return;
    LoadPresetIndex();
    YXMLSubItemIterator presets(indexRoot, YString("preset"));
    while (int32_t(labels.size()) < maximum && presets.Next()) {
        YXMLItem& item = *presets.Current();
        YString label;
        if (client && client->NeedsFullPresetForName() && item.FindAttribute(YPresetKeys::Compressed())) {
            YXMLItem full;
            ExpandPresetItem(item, full);
            client->GetPresetName(full, label);
        } else if (client) {
            client->GetPresetName(item, label);
        } else {
            label = item.GetAttributeText(YPresetKeys::Name(), YString());
        }
        labels.push_back(label);
    }
}
