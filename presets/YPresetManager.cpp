/*
 * Keeps the folder and preset tree of one preset type in step with its index file, and finds,
 * lists and expands the presets in it. Readers go through LoadPresetIndex, which parses the file
 * again when its stamp differs from the remembered one. Parsing fills a scratch tree that is
 * swapped in after it succeeded as a whole. Writers lock the index first, then compare stamps or
 * reload, and end by writing and taking a new stamp. Presets are folded into compressed items,
 * which ExpandPresetItem unfolds. Item pointers do not outlive a reload.
 */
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

// Reads the "name" attribute of folders and presets alike; an item without one gives the empty
// text, so callers that must tell the two cases apart test FindAttribute themselves.
YString FolderName(const YXMLItem& item) {
    const YXMLAttribute* name = item.FindAttribute(YPresetKeys::Name());
    return name ? name->GetValue().GetString() : YString();
}

// The lock that serialises the read-change-write of one index file between
// instances and processes: an exclusive flock on "<index>.lock". When the
// lock file cannot be made (a read-only folder), the change goes on unlocked
// and its write reports the failure.
class IndexFileLock {
public:
    explicit IndexFileLock(const YString& indexPath) {
        std::string path = indexPath.ToUtf8();
        path += ".lock";
        // O_CLOEXEC keeps a program started by this process from inheriting the descriptor and
        // with it the lock.
        file = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        // flock can be interrupted by a signal, so EINTR waits again; any other error ends the
        // loop.
        if (file >= 0)
            while (::flock(file, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~IndexFileLock() {
        // Closing the descriptor releases the lock. The lock file itself stays: if it were
        // removed, one process could lock a new file of that name while another still holds the
        // old one.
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
    // The first free name wins: a second copy within the same second ends in "-2", a third in
    // "-3".
    for (int32_t n = 2; YFile::Exists(candidate); n++) {
        candidate = base;
        candidate.Append(u'-');
        candidate.Append(YString::FromInteger(n));
    }
    return candidate;
}

} // namespace YPresetManagerDetail

using YPresetManagerDetail::FolderName;

// ---------------------------------------------------------------------------
// Stamp

YIndexFileStamp YIndexFileStamp::Of(const YString& path) {
    // A size of -1 stands for "no regular file": an empty path, a failed stat or a directory all
    // give it, so callers test size >= 0 for existence.
    YIndexFileStamp result;
    struct stat status {};
    if (path.IsEmpty() || ::stat(path.ToUtf8().c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        result.size = -1;
        return result;
    }
    result.size = int64_t(status.st_size);
    // Nanoseconds in one number: 2 s and 5 ns become 2000000005.
    result.lastWrite = int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    // The inode tells a file that was replaced by a rename from its predecessor, even when size
    // and time agree.
    result.inode = uint64_t(status.st_ino);
    return result;
}

// ---------------------------------------------------------------------------
// Construction and configuration

YPresetManager::YPresetManager()
    : fileFilterName("XML files"), fileFilterExtension("xml"), defaultCaption("Presets"),
      onlineExchangeURL("presets.invalid/yonlinepresetexchangev11.php") {
    // No file has been read yet, so the stamp of an existing file differs from this one.
    stamp.size = -1;
}

YPresetManager::~YPresetManager() = default;

// The client is exchanged on each call, but the same type and path keep the loaded tree and its
// stamp. Otherwise the tree is emptied, gets its root name (type "Synth" gives "Synthpresets") and
// the stamp goes back to "no file", so that the next LoadPresetIndex reads the new index.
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

// An explicit path wins over both folders, and machineWide then makes no difference. Without one,
// type "Synth" gives "Synth.presets" in the user's or the machine's data folder.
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

// An explicit path has no legacy counterpart; ReadIndexFile turns the empty path into a plain
// false.
YString YPresetManager::GetLegacyIndexFilePath() const {
    if (!explicitIndexPath.IsEmpty()) return YString();
    return YModule::GetDataPath_File_User(GetLegacyIndexFileName(), false);
}

// ---------------------------------------------------------------------------
// Reading and writing the index

bool YPresetManager::ReadIndexFile(const YString& path, YXMLItem& scratch) const {
    // False covers an empty path, a missing or oversized file and a parse error alike; callers
    // that need the reason look at the file themselves. After a failure scratch may be partly
    // filled and is not to be used.
    if (path.IsEmpty()) return false;
    try {
        const int64_t size = YFile::GetSize(path);
        if (size < 0 || size > kMaxPresetFileBytes) return false;
        YFileStream stream(path, YFileStream::kRead);
        YXMLDocument::LoadStrict(scratch, stream, kPresetCollectionLoadLimits);
        return true;
    } catch (const YException&) {
        return false;
    }
}

void YPresetManager::TakeTree(YXMLItem& scratch) {
    // The former tree leaves through scratch, a local of the callers, and goes away with it. Item
    // pointers taken before this call must not be used afterwards.
    indexRoot.SwapContents(scratch);
    if (indexRoot.GetName().IsEmpty()) {
        YString rootName = presetType;
        rootName.Append(YString("presets"));
        indexRoot.SetName(rootName);
    }
}

// The entry point of readers; calling it often is cheap, as an unchanged file costs one stat. A
// root without attributes and sub-items counts as not loaded and is read again whatever the stamp
// says.
void YPresetManager::LoadPresetIndex() {
    if (!IsInUse()) return;
    indexFilePath = GetIndexFilePath(false);
    // Taken before the file is read: WriteBackCompressed compares against it, so a write by
    // another instance during the read shows up as a difference.
    const YIndexFileStamp now = YIndexFileStamp::Of(indexFilePath);
    const bool holdsTree = indexRoot.GetAttributeCount() > 0 || indexRoot.GetSubItemCount() > 0;
    if (holdsTree && now == stamp) return;

    YXMLItem scratch;
    if (ReadIndexFile(indexFilePath, scratch)) {
        TakeTree(scratch);
        damagedIndex = false;
        WriteBackCompressed(now);
    } else if (now.size < 0 && !YFile::Exists(indexFilePath)) {
        // First use: the legacy file of older versions, else the machine-wide copy.
        damagedIndex = false;
        // A tree from the legacy or machine-wide file lives in memory at first; saving goes to
        // indexFilePath, so the source file stays untouched.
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
    // Taken last, so that a write-back just made here is not mistaken for another instance's
    // change at the next load.
    StampIndexFile();
}

// Expects indexFilePath to be set and read to be the stamp from before the file was parsed. A
// count of 0 from CompressPresets ends it without touching the disk.
void YPresetManager::WriteBackCompressed(const YIndexFileStamp& read) {
    if (CompressPresets(indexRoot) == 0) return;
    // The compact form goes back only over the file that was read, never
    // over one that another instance wrote meanwhile; a failed write leaves
    // the compact tree in memory.
    std::optional<YPresetManagerDetail::IndexFileLock> lock;
    // SavePresetIndex and ChangeIndex already hold the lock when they get here. A second flock
    // through a new descriptor would conflict with the first even within one process and wait
    // forever.
    if (!holdingLock) lock.emplace(indexFilePath);
    try {
        if (YIndexFileStamp::Of(indexFilePath) == read) {
            indexRoot.SetFlags(indexRoot.GetFlags() | kStoreRootPreset);
            YXMLDocument::SaveToFile(indexRoot, indexFilePath, false);
        }
    } catch (const YException&) {
    }
}

// Reads the file whether or not its stamp changed, which LoadPresetIndex would skip; ChangeIndex
// needs this to drop a half-made change when the file on disk is still the same.
void YPresetManager::ReloadPresetTree() {
    if (!IsInUse()) return;
    indexFilePath = GetIndexFilePath(false);
    const YIndexFileStamp read = YIndexFileStamp::Of(indexFilePath);
    YXMLItem scratch;
    if (ReadIndexFile(indexFilePath, scratch)) {
        TakeTree(scratch);
        damagedIndex = false;
        WriteBackCompressed(read);
    } else {
        // A missing file leaves the tree as it was; a damaged one is copied
        // aside before the next write replaces it.
        damagedIndex = YFile::Exists(indexFilePath);
    }
    indexRoot.SetFlags(indexRoot.GetFlags() | kStoreRootPreset);
    StampIndexFile();
}

int32_t YPresetManager::StampIndexFile() {
    if (!IsInUse()) return 0;
    stamp = YIndexFileStamp::Of(indexFilePath);
    return stamp.size >= 0 ? 1 : 0;
}

// Must run before the file is overwritten. The flag is cleared afterwards, so one damaged file is
// copied once and later writes make no more copies.
void YPresetManager::KeepDamagedCopy() {
    if (!damagedIndex) return;
    if (YFile::Exists(indexFilePath))
        YFile::CopyFile(indexFilePath, YPresetManagerDetail::DamagedCopyPath(indexFilePath));
    damagedIndex = false;
}

// The common end of SavePresetIndex and ChangeIndex, which have set indexFilePath and tried to
// take the lock. The new stamp at the end makes this write count as known, or the next save would
// take it for a foreign one.
void YPresetManager::WriteIndex() {
    KeepDamagedCopy();
    indexRoot.SetFlags(indexRoot.GetFlags() | kStoreRootPreset);
    CompressPresets(indexRoot);
    YFile::CreatePath(YFile::GetDirectory(indexFilePath));
    YXMLDocument::SaveToFile(indexRoot, indexFilePath, false);
    StampIndexFile();
}

// Writes the tree in memory as it is. When the file differs from the stamp, the file wins: it is
// read again and the exception tells the caller that the unsaved changes must be repeated. A file
// that has disappeared is no conflict and is written anew.
void YPresetManager::SavePresetIndex() {
    if (!IsInUse()) return;
    indexFilePath = GetIndexFilePath(false);
    YPresetManagerDetail::IndexFileLock lock(indexFilePath);
    HeldLock held(holdingLock);
    // The comparison belongs inside the lock; before it, another instance could still write
    // between the check and the save.
    const YIndexFileStamp now = YIndexFileStamp::Of(indexFilePath);
    if (now.size >= 0 && !(now == stamp)) {
        ReloadPresetTree();
        ThrowYException(YString("The preset index was changed by another instance and has been read again."),
                        YException::kData);
    }
    WriteIndex();
}

// Applies a change to the newest state of the index. change gets the root and returns false when
// there is nothing to write; it must look up its items there, since pointers from before the call
// may belong to a tree that the load has replaced.
void YPresetManager::ChangeIndex(const std::function<bool(YXMLItem& root)>& change) {
    if (!IsInUse()) return;
    indexFilePath = GetIndexFilePath(false);
    YPresetManagerDetail::IndexFileLock lock(indexFilePath);
    HeldLock held(holdingLock);
    // Loading under the lock merges with other instances: what they wrote before is in the tree
    // that change sees, and they cannot write until this is done.
    LoadPresetIndex();
    try {
        if (change(indexRoot)) WriteIndex();
    } catch (const YException&) {
        // The tree may be half changed, or changed but not written, so the state on disk replaces
        // it before the caller sees the exception.
        ReloadPresetTree();
        throw;
    }
}

// ---------------------------------------------------------------------------
// Trees

bool YPresetManager::IsTreeItem(const YXMLItem& item, const char* name) {
    return CompareTextNoCase(item.GetName(), YString::Static(name)) == 0;
}

// Brings the tree into its stored form and returns how many changes call for a write: 1 for a
// flattened exchange folder plus 1 for each preset compressed, so flattening and three new presets
// give 4. Presets that are already compressed are passed over, which makes repeated calls cheap.
int32_t YPresetManager::CompressPresets(YXMLItem& tree) {
    int32_t count = 0;
    // The exchange folder holds presets only: its sub-folders are emptied into it.
    YXMLItem* exchange = nullptr;
    for (YXMLItem* item = tree.GetFirstSubItem(); item && !exchange; item = item->GetNext())
        if (IsTreeItem(*item, "Directory") && FolderName(*item) == "ONLINE EXCHANGE") exchange = item;
    if (exchange) {
        bool flattened = false;
        for (;;) {
            // Each pass dissolves one direct sub-folder. Folders inside it become direct children
            // of the exchange folder and are met by a later pass, so nesting of any depth ends up
            // flat.
            YXMLItem* folder = nullptr;
            for (YXMLItem* item = exchange->GetFirstSubItem(); item && !folder; item = item->GetNext())
                if (IsTreeItem(*item, "Directory")) folder = item;
            if (!folder) break;
            // The first child is fetched anew each time because unlinking it makes the next one
            // first.
            while (YXMLItem* moved = folder->GetFirstSubItem()) {
                folder->SubItems().Unlink(moved, true);
                exchange->AppendSubItem(moved);
            }
            folder->Delete();
            flattened = true;
        }
        count += flattened ? 1 : 0;
    }

    std::vector<YXMLItem*> pending{&tree};
    while (!pending.empty()) {
        YXMLItem* parent = pending.back();
        pending.pop_back();
        // Children are pushed in reverse so that the walk keeps document order.
        std::vector<YXMLItem*> folders;
        for (YXMLItem* item = parent->GetFirstSubItem(); item;) {
            // Fetched up front, since item may be deleted below.
            YXMLItem* following = item->GetNext();
            if (!IsTreeItem(*item, "preset")) {
                folders.push_back(item);
                item = following;
                continue;
            }
            if (!item->FindAttribute(YPresetKeys::Name())) {
                if (item->GetAttributeCount() > 0 || item->GetSubItemCount() > 0) return 0;
                item->Delete();
                item = following;
                continue;
            }
            if (!item->FindAttribute(YPresetKeys::Compressed())) {
                // What a listing needs without unfolding the preset is read here, before Clear
                // wipes the item.
                const YString name = item->FindAttribute(YPresetKeys::Name())->GetValue().GetString();
                const YString info = item->GetAttributeText(YPresetKeys::Info(), YString());
                const bool favourite = item->FindAttribute(YPresetKeys::Favourite()) != nullptr;
                const bool exchanged = item->FindAttribute(YPresetKeys::ExchangeIndex()) != nullptr;
                YMemoryStream saved;
                // The whole item, attributes and sub-items included, becomes the compressed
                // content; the attributes set again below are copies for listing and searching.
                YXMLDocument::Save(*item, saved, false);
                item->Clear();
                // SetText appends to a text variant: each text gets a fresh one.
                YVariant nameValue, infoValue, flag, zero;
                nameValue.SetText(name);
                item->SetAttribute(YPresetKeys::Name(), nameValue);
                if (!info.IsEmpty()) {
                    infoValue.SetText(info);
                    item->SetAttribute(YPresetKeys::Info(), infoValue);
                }
                flag.SetInt8(1);
                item->SetAttribute(YPresetKeys::Compressed(), flag);
                if (favourite) item->SetAttribute(YPresetKeys::Favourite(), flag);
                if (exchanged) {
                    // Marks that the preset has an exchange index; the number itself stays in the
                    // compressed content.
                    zero.SetInt(0);
                    item->SetAttribute(YPresetKeys::ExchangeIndex(), zero);
                }
                YXMLBinaryValue::Set(*item, saved.GetData(), saved.GetSize(), true);
                count++;
            }
            item = following;
        }
        // With folders A and B, B is pushed first and A is popped first.
        for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) pending.push_back(*folder);
    }
    return count;
}

// Appends the presets of this item in document order, then those of its folders sorted by name. A
// root with preset P and the folders "b" (holding X) and "A" (holding Y) gives P, Y, X. The
// positions in this list are the numbers that FindPresetIndex and GetPresetPath use.
void YPresetManager::ListPresets(YXMLItem& item, std::vector<YXMLItem*>& list, bool topLevel) {
    std::vector<YXMLItem*> folders;
    for (YXMLItem* sub = item.GetFirstSubItem(); sub; sub = sub->GetNext()) {
        if (IsTreeItem(*sub, "preset")) {
            list.push_back(sub);
        } else if (IsTreeItem(*sub, "Directory")) {
            if (topLevel) {
                const YString name = FolderName(*sub);
                // Only the first folder of each name is the randomizer's material.
                bool skipped = false;
                for (const char* randomizer : {"Randomizer", "Randomizer Multi"}) {
                    if (CompareTextNoCase(name, YString::Static(randomizer)) != 0) continue;
                    skipped = true;
                    // An earlier folder of the same name means that this one is not the first, so
                    // it is listed like an ordinary folder.
                    for (YXMLItem* earlier = item.GetFirstSubItem(); earlier != sub;
                         earlier = earlier->GetNext())
                        if (IsTreeItem(*earlier, "Directory") &&
                            CompareTextNoCase(FolderName(*earlier), YString::Static(randomizer)) == 0)
                            skipped = false;
                }
                if (skipped) continue;
            }
            folders.push_back(sub);
        }
    }
    // The stable sort leaves folders whose names compare equal in document order, so positions do
    // not vary from call to call.
    std::stable_sort(folders.begin(), folders.end(), [](const YXMLItem* a, const YXMLItem* b) {
        return CompareTextNoCase(FolderName(*a), FolderName(*b)) < 0;
    });
    for (YXMLItem* folder : folders) ListPresets(*folder, list, false);
}

// Accepts two forms: "~5" is the position 5 in list, and "Bass~Deep" is the preset "Deep" in the
// folder "Bass". Names are compared without regard to case. The result is -1 when nothing matches,
// as for "~12" with ten presets.
int32_t YPresetManager::FindPresetIndex(YXMLItem& root, const std::vector<YXMLItem*>& list,
                                        const YString& path) {
    if (path.IsEmpty()) return -1;
    const int32_t count = int32_t(list.size());
    if (path[0] == u'~') {
        int64_t number = 0;
        int32_t i = 1;
        const bool negative = i < path.Length() && path[i] == u'-';
        if (negative) i++;
        // The bound is tested before each multiplication, so a long row of digits stops far below
        // the int64_t limit and is then refused as out of range.
        for (; i < path.Length() && path[i] >= u'0' && path[i] <= u'9' && number < (int64_t(1) << 40); i++)
            number = number * 10 + (path[i] - u'0');
        if (negative) number = -number;
        return number >= 0 && number < count ? int32_t(number) : -1;
    }
    YStringArray parts;
    path.Split(u'~', parts, YString());
    YXMLItem* folder = &root;
    for (int32_t i = 0; i + 1 < parts.Count(); i++) {
        YXMLItem* next = nullptr;
        // The first folder with the name is taken; a later one of the same name is not searched
        // when the preset is missing in the first.
        for (YXMLItem* sub = folder->GetFirstSubItem(); sub && !next; sub = sub->GetNext())
            if (IsTreeItem(*sub, "Directory") && CompareTextNoCase(FolderName(*sub), parts[i]) == 0)
                next = sub;
        if (!next) return -1;
        folder = next;
    }
    const YString& last = parts[parts.Count() - 1];
    for (YXMLItem* sub = folder->GetFirstSubItem(); sub; sub = sub->GetNext()) {
        if (!IsTreeItem(*sub, "preset") || !sub->FindAttribute(YPresetKeys::Name())) continue;
        if (CompareTextNoCase(FolderName(*sub), last) != 0) continue;
        const auto found = std::find(list.begin(), list.end(), sub);
        // A preset can exist in the tree and still be absent from list, for example in a
        // randomizer folder that ListPresets left out.
        return found == list.end() ? -1 : int32_t(found - list.begin());
    }
    return -1;
}

// Gives the path that FindPresetIndex reads back: folder and preset names where the item has a
// name, else its position, such as "~5". An item that is not in list gives "~-1", which
// FindPresetIndex answers with -1.
YString YPresetManager::GetPresetPath(YXMLItem& item, const std::vector<YXMLItem*>& list) {
    if (item.FindAttribute(YPresetKeys::Name())) return GetDirectoryPath(item);
    const auto found = std::find(list.begin(), list.end(), &item);
    YString path("~");
    path.Append(YString::FromInteger(found == list.end() ? -1 : int64_t(found - list.begin())));
    return path;
}

YString YPresetManager::GetDirectoryPath(const YXMLItem& item) {
    YString path = FolderName(item);
    // The walk stops below the root, whose name is not part of a path: "Deep" in "Bass" gives
    // "Bass~Deep".
    for (const YXMLItem* up = item.GetParent(); up && up->GetParent(); up = up->GetParent()) {
        YString prefix = FolderName(*up);
        prefix.Append(u'~');
        prefix.Append(path);
        path = prefix;
    }
    return path;
}

// The empty path means the root itself; null means that some part of the path has no folder. The
// first folder of a name is taken, ignoring case.
YXMLItem* YPresetManager::FindFolder(YXMLItem& root, const YString& folderPath) {
    if (folderPath.IsEmpty()) return &root;
    YStringArray parts;
    folderPath.Split(u'~', parts, YString());
    YXMLItem* folder = &root;
    for (int32_t i = 0; i < parts.Count() && folder; i++) {
        YXMLItem* next = nullptr;
        for (YXMLItem* sub = folder->GetFirstSubItem(); sub && !next; sub = sub->GetNext())
            if (IsTreeItem(*sub, "Directory") && CompareTextNoCase(FolderName(*sub), parts[i]) == 0)
                next = sub;
        folder = next;
    }
    return folder;
}

// The attributes are numbered from 0 without gaps: the first number found neither on the item nor
// on its parent ends the copy, so with 0 and 2 present only 0 arrives. The item's own value goes
// before its parent's.
void YPresetManager::CopySharedAttributes(const YXMLItem& source, YXMLItem& target) {
    for (int32_t i = 0; i < 100; i++) {
        YString name("SharedAttribute");
        name.Append(YString::FromInteger(i));
        const YHashedString key = YHashedString::Of(name);
        const YXMLAttribute* found = source.FindAttribute(key);
        if (!found && source.GetParent()) found = source.GetParent()->FindAttribute(key);
        if (!found) return;
        target.SetAttribute(key, found->GetValue());
    }
}

void YPresetManager::ExpandPresetItem(const YXMLItem& item, YXMLItem& target) {
    if (!item.FindAttribute(YPresetKeys::Compressed())) {
        target.Assign(item);
        return;
    }
    YMemoryStream inflated;
    if (!item.GetValue().IsEmptyText()) {
        // One byte more than the limit is let through so that an oversized preset is noticed
        // instead of being cut off: exactly 64 MiB passes, one byte more throws.
        const int64_t written = item.GetValue().WriteToStream(inflated, true, true, kMaxPresetBytes + 1);
        if (written > kMaxPresetBytes)
            ThrowYException(YString("The preset is larger than 64 MiB and is not loaded."),
                            YException::kData);
    }
    // Writing left the stream at its end, and the parser reads from the current position.
    inflated.Seek(0, 0);
    // Parsing into a scratch item leaves target as it was when the content is refused.
    YXMLItem scratch;
    YXMLDocument::LoadStrict(scratch, inflated, kPresetLoadLimits);
    target.SwapContents(scratch);
}

// ---------------------------------------------------------------------------
// Presets by position

YXMLItem* YPresetManager::FindPresetByPosition(int32_t position) {
    // The load may replace the tree, so the returned pointer holds until a later load or reload
    // does so. A negative position or one past the last preset ends in the exception.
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
    // Must follow the expansion, which replaces the contents of target. The shared attributes come
    // from the stored item and its folder, as they may lie outside the compressed content.
    if (item->FindAttribute(YPresetKeys::Compressed())) CopySharedAttributes(*item, target);
}

void YPresetManager::CollectPresetLabels(std::vector<YString>& labels, int32_t maximum) {
    if (!IsInUse()) return;
    LoadPresetIndex();
    YXMLSubItemIterator presets(indexRoot, YString("preset"));
    // maximum bounds the size of the vector, labels already in it included: with 3 there and a
    // maximum of 10, at most 7 are added.
    while (int32_t(labels.size()) < maximum && presets.Next()) {
        YXMLItem& item = *presets.Current();
        YString label;
        // Unfolding each preset is costly, so it is done just for clients that ask for it and for
        // items that are compressed.
        if (client && client->NeedsFullPresetForName() && item.FindAttribute(YPresetKeys::Compressed())) {
            YXMLItem full;
            ExpandPresetItem(item, full);
            client->GetPresetName(full, label);
        } else if (client) {
            client->GetPresetName(item, label);
        } else {
            label = item.GetAttributeText(YPresetKeys::Name(), YString());
        }
        // A preset without a name still adds its empty label. Starting from an empty vector, label
        // i therefore belongs to position i of FindPresetByPosition, which walks the same
        // iterator.
        labels.push_back(label);
    }
}
