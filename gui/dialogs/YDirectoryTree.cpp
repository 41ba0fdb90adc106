#include "gui/dialogs/YDirectoryTree.h"

#include <sys/stat.h>
#include <sys/statfs.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/YException.h"
#include "core/YTextCompare.h"
#include "graphics/YLabelContent.h"
#include "graphics/fileicons/YFileIconBitmaps.h"
#include "gui/core/YAttributeAccess.h"
#include "gui/description/YEnumeration.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "runtime/YFile.h"
#include "runtime/YFileFinder.h"

namespace YDirectoryTreeDetail {

// One line, vertically centred, left.
constexpr uint8_t kSingleLineText = 24;
constexpr int32_t kItalicFont = 2;
// A ".dirsettings" file is read only when it is a regular file this small.
constexpr int64_t kMaxSettingsBytes = 64 * 1024;

// From this many sub-folders on, a listing looks for their settings files
// on a few threads at once: one look per folder is most of what a large
// listing costs, and a folder never looked into before costs the kernel a
// search of that folder.
constexpr int32_t kParallelSettingsLookup = 2048;
constexpr size_t kLookupSlice = 256;
constexpr unsigned kMostLookupThreads = 8;

// Only a small regular file is a settings file worth reading: a huge or
// special file must not stall the painting that lists the folder.
bool IsSettingsFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxSettingsBytes;
}

// Which of the folders below parent (a local path) hold a settings file
// worth reading. The caller's thread and up to seven helpers take slices
// of the children in turn; a look that fails for want of memory says yes,
// so that the caller looks again.
std::vector<uint8_t> ChildrenWithSettings(const std::string& parent, const YTreeNodeList& children) {
    const size_t n = size_t(children.Count());
    std::vector<uint8_t> found(n, 0);
    const std::string prefix = parent.empty() || parent.back() != '/' ? parent + '/' : parent;
    std::atomic<size_t> next{0};
    const auto look = [&]() noexcept {
        for (size_t start; (start = next.fetch_add(kLookupSlice)) < n;)
            for (size_t i = start; i < std::min(n, start + kLookupSlice); ++i) {
                try {
                    const auto* item = static_cast<const YDirectoryTreeItem*>(children[int32_t(i)]);
                    found[i] = IsSettingsFile(prefix + item->name.ToUtf8() + "/.dirsettings") ? 1 : 0;
                } catch (...) {
                    found[i] = 1;
                }
            }
    };
    std::vector<std::thread> helpers;
    const unsigned wanted = std::clamp(std::thread::hardware_concurrency(), 1u, kMostLookupThreads) - 1;
    try {
        while (helpers.size() < wanted) helpers.emplace_back(look);
    } catch (const std::system_error&) {
        // Fewer helpers: the caller's thread does the rest.
    }
    look();
    for (std::thread& helper : helpers) helper.join();
    return found;
}

// Network and user-space file systems can hang a reader: their settings
// files are never read.
bool IsRemoteFileSystem(const YString& path) {
    struct statfs info {};
    if (statfs(path.ToUtf8().c_str(), &info) != 0) return true;
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0x6969:     // NFS
    case 0xFF534D42: // CIFS
    case 0xFE534D42: // SMB2
    case 0x517B:     // SMB
    case 0x65735546: // FUSE
    case 0x01021997: // 9P
        return true;
    default:
        return false;
    }
}

// What orders siblings, copied side by side out of the items (the names'
// units one after the other in one block) so that the sort of a large
// folder reads a few megabytes in order instead of visiting every item at
// every comparison.
struct SortKey {
    int8_t priority;
    bool isDirectory;
    int32_t length;
    size_t start;
    YTreeNode* node;
};

std::vector<YTreeNode*> SortedChildren(YTreeNodeList& children) {
    std::vector<SortKey> keys;
    keys.reserve(size_t(children.Count()));
    std::u16string units;
    for (YTreeNode* child : children) {
        const auto* item = static_cast<const YDirectoryTreeItem*>(child);
        const YString& name = item->name;
        keys.push_back({item->priority, item->isDirectory, name.Length(), units.size(), child});
        for (int32_t i = 0; i < name.Length(); ++i) units.push_back(name[i]);
        // Each name ends with a terminator, as the comparison reads one.
        units.push_back(u'\0');
    }
    std::stable_sort(keys.begin(), keys.end(), [&](const SortKey& x, const SortKey& y) {
        if (x.priority != y.priority) return x.priority < y.priority;
        if (x.isDirectory != y.isDirectory) return y.isDirectory;
        return CompareTextKnownLengths<YTextCompareRule::kFileNames>(
                   units.data() + x.start, x.length, units.data() + y.start, y.length, kCompareWholeText) < 0;
    });
    std::vector<YTreeNode*> sorted;
    sorted.reserve(keys.size());
    for (const SortKey& key : keys) sorted.push_back(key.node);
    return sorted;
}

} // namespace YDirectoryTreeDetail

// --- Items ---

YDirectoryTreeItem::YDirectoryTreeItem(const YString& rootPath, uint8_t listing)
    : name(rootPath), listingFlags(listing), basePath(rootPath) {
    flags = kEnabled | kHasCheckBox;
}

YDirectoryTreeItem::YDirectoryTreeItem(uint8_t listing, const YString& entryName, const YString& display,
                                       bool directory, bool system, int8_t order, bool link)
    : name(entryName), displayText(display), isDirectory(directory), systemFolder(system), symbolicLink(link),
      priority(order), listingFlags(listing) {
    flags = kEnabled | kHasCheckBox;
    MakeLabel();
}

void YDirectoryTreeItem::MakeLabel() {
    label = YLabelRef(displayText, YDirectoryTreeDetail::kSingleLineText);
    if (font >= 0) YLabelContent::WritableOf(label).fontIndex = font;
}

const YBitmap* YDirectoryTreeItem::GetIcon() {
    if (!parent || !(listingFlags & kDecorate) || iconLooked) return icon;
    iconLooked = true;
    icon = GetFileIcon(FullPath());
    if (icon) YLabelContent::WritableOf(label).SetBitmap(icon);
    return icon;
}

void YDirectoryTreeItem::ReadDirectorySettings(const YString& path) {
    const YString file = YFile::CombinePath(path, YString::Static(".dirsettings"));
    const std::string local = file.ToUtf8();
    // Only on a local disk: a dead mount must not stall the painting either.
    if (!YDirectoryTreeDetail::IsSettingsFile(local) || YDirectoryTreeDetail::IsRemoteFileSystem(path))
        return;
    std::ifstream in(local, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Text XML only.
    const size_t start = text.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    if (start == std::string::npos || text[start] != '<') return;
    try {
        YXMLItem settings;
        YMemoryStream stream(text.data(), int64_t(text.size()));
        YXMLDocument::Load(settings, stream);
        if (const YVariant* v = YAttributeAccess::Find(settings, "font")) {
            const YString word = v->GetString();
            font = word.IsEmpty() ? 0 : std::max(0, YEnumerations::StandardFonts().Find(word));
        }
        if (const YVariant* v = YAttributeAccess::Find(settings, "priority")) priority = int8_t(v->GetInt());
    } catch (const YException&) {
        // A damaged file leaves the folder as listed.
    }
    if (font >= 0) YLabelContent::WritableOf(label).fontIndex = font;
}

void YDirectoryTreeItem::ReadChildrenSettings(const YString& path) {
    // The whole machine's children are named by their full paths.
    const bool wholeMachine = path.Length() < 2;
    std::vector<uint8_t> found;
    if (!wholeMachine && children.Count() >= YDirectoryTreeDetail::kParallelSettingsLookup)
        found = YDirectoryTreeDetail::ChildrenWithSettings(path.ToUtf8(), children);
    for (int32_t i = 0; i < children.Count(); ++i)
        if (found.empty() || found[size_t(i)]) {
            auto* child = static_cast<YDirectoryTreeItem*>(children[i]);
            child->ReadDirectorySettings(YFile::CombinePath(path, child->name));
        }
}

void YDirectoryTreeItem::EnsureChildren() {
    if (loadState & kLoaded) return;
    loadState |= kLoaded;
    LoadChildren(FullPath());
}

YString YDirectoryTreeItem::FullPath() const {
    std::vector<const YDirectoryTreeItem*> chain;
    const YTreeNode* top = this;
    for (; top->parent; top = top->parent) chain.push_back(static_cast<const YDirectoryTreeItem*>(top));
    YString path = static_cast<const YDirectoryTreeItem*>(top)->basePath;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) path = YFile::CombinePath(path, (*it)->name);
    return path;
}

void YDirectoryTreeItem::LoadChildren(const YString& path) {
    if (!isDirectory) return;
    try {
        YFileFinder finder;
        finder.Start(path, true, false, nullptr);
        YFileFinder::Entry entry;
        const bool wholeMachine = path.Length() < 2;
        while (finder.Next(entry)) {
            if (!wholeMachine && (entry.name.IsEmpty() || YFile::IsHidden(path, entry.name))) continue;
            const YFileItem item(entry);
            AddChild(new YDirectoryTreeItem(listingFlags, item.name, item.displayName, true,
                                            item.isSpecialFolder, int8_t(item.priority),
                                            entry.isSymbolicLink));
        }
        if (listingFlags & kListFiles) {
            finder.Start(path, false, true, nullptr);
            while (finder.Next(entry)) {
                const YFileItem item(entry);
                AddChild(new YDirectoryTreeItem(listingFlags, item.name, item.displayName, false, false, 0,
                                                entry.isSymbolicLink));
            }
        }
    } catch (const YException&) {
        // An unreadable directory lists what it gave.
    }
    // The settings decide the order among the siblings, so every listed
    // folder reads them; its icon waits until its row is shown.
    if (listingFlags & kDecorate) ReadChildrenSettings(path);
    // Sort and link the siblings again.
    const std::vector<YTreeNode*> sorted = YDirectoryTreeDetail::SortedChildren(children);
    children.DeleteAll(true, false);
    for (YTreeNode* child : sorted) children.Append(this, child);
}

void YDirectoryTreeItem::ReleaseChildren() {
    children.Clear();
    loadState = uint8_t(loadState & ~kLoaded);
}

bool YDirectoryTreeItem::IsLeaf() {
    if (loadState & kLoaded) return children.Count() == 0;
    if (loadState & kProbed) return (loadState & kProbedEmpty) != 0;
    if (!isDirectory) return false;
    loadState |= kProbed | kProbedEmpty;
    try {
        const YString path = FullPath();
        YFileFinder finder;
        finder.Start(path, true, false, nullptr);
        YFileFinder::Entry entry;
        const bool wholeMachine = path.Length() < 2;
        while (finder.Next(entry))
            if (wholeMachine || (!entry.name.IsEmpty() && !YFile::IsHidden(path, entry.name))) {
                loadState = uint8_t(loadState & ~kProbedEmpty);
                break;
            }
    } catch (const YException&) {
        // Unreadable: shown with an expander, found empty when opened.
        loadState = uint8_t(loadState & ~kProbedEmpty);
    }
    return (loadState & kProbedEmpty) != 0;
}

// --- The tree ---

YDirectoryTree::YDirectoryTree(YControl* parent, const YString& controlId, const YString& rootPath,
                               bool listFiles, bool decorate)
    : YTreeControl(parent, controlId) {
    treeOptions = kOwnsRoot | kShowRoot;
    if (decorate && itemHeight <= 17) itemHeight = kDecoratedRowHeight;
    const uint8_t listing = uint8_t((listFiles ? YDirectoryTreeItem::kListFiles : 0) |
                                    (decorate ? YDirectoryTreeItem::kDecorate : 0));
    InstallRoot(new YDirectoryTreeItem(rootPath, listing), false);
}

void YDirectoryTree::InstallRoot(YDirectoryTreeItem* item, bool labelFromPath) {
    item->label =
        YLabelRef(labelFromPath && !item->basePath.IsEmpty() ? item->basePath : YString::Static("Root"),
                  YDirectoryTreeDetail::kSingleLineText);
    YLabelContent::WritableOf(item->label).fontIndex = YDirectoryTreeDetail::kItalicFont;
    item->SetOpen(true);
    YTreeControl::SetRoot(item);
}

void YDirectoryTree::SetRoot(const YString& path, bool notify, bool labelFromPath) {
    const uint8_t listing = GetRootItem() ? GetRootItem()->listingFlags : 0;
    InstallRoot(new YDirectoryTreeItem(path, listing), labelFromPath);
    RebuildRows();
    InvalidateControl();
    if (notify) {
        controlEvents[kChangeEvent].Post(YControlRecord{nullptr, this, nullptr});
        selectionChanged.Post(YControlRecord{nullptr, this, nullptr});
    }
}

YLabelRef YDirectoryTree::GetNodeLabel(YTreeNode* node) {
    static_cast<YDirectoryTreeItem*>(node)->GetIcon();
    return node->label;
}

YString YDirectoryTree::GetRelativePath(const YTreeNode* item) const {
    YString path;
    for (const YTreeNode* n = item; n && n->parent; n = n->parent)
        path = YFile::CombinePath(static_cast<const YDirectoryTreeItem*>(n)->name, path);
    return path;
}

YString YDirectoryTree::GetItemPath(const YTreeNode* item) const {
    const YDirectoryTreeItem* top = GetRootItem();
    if (!top) return YString();
    if (!item || item == top) return top->basePath;
    return YFile::CombinePath(top->basePath, GetRelativePath(item));
}

YString YDirectoryTree::GetSelectedPath(const YTreeNode* item) const {
    return GetItemPath(item);
}

YDirectoryTreeItem* YDirectoryTree::FindItemByPath(const YString& relativePath, bool partial) {
    YDirectoryTreeItem* node = GetRootItem();
    if (!node || relativePath.IsEmpty()) return node;
    YStringArray parts;
    relativePath.Split(u'/', parts, YString());
    for (int32_t i = 0; i < parts.Count(); ++i) {
        // A leading slash names the root folder of the whole machine.
        const YString part = parts[i].IsEmpty() && i == 0 ? YString::Static("/") : parts[i];
        if (part.IsEmpty()) continue;
        node->EnsureChildren();
        // The exact name first: Linux names differ by case alone.
        YDirectoryTreeItem* found = nullptr;
        for (YTreeNode* child : node->children)
            if (static_cast<YDirectoryTreeItem*>(child)->name == part) {
                found = static_cast<YDirectoryTreeItem*>(child);
                break;
            }
        for (int32_t k = 0; !found && k < node->children.Count(); ++k) {
            auto* item = static_cast<YDirectoryTreeItem*>(node->children[k]);
            if (CompareTextFileNames(item->name, part) == 0) found = item;
        }
        if (!found) return partial ? node : nullptr;
        node = found;
    }
    return node;
}

void YDirectoryTree::SelectPath(const YString& relativePath, bool notify) {
    YDirectoryTreeItem* item = FindItemByPath(relativePath, true);
    if (!item) return;
    for (YTreeNode* p = item->parent; p; p = p->parent) p->SetOpen(true);
    Refresh();
    EnsureItemVisible(item);
    if (item == GetCurrentNode()) return;
    SelectRow(RowOf(item), notify);
}

void YDirectoryTree::SelectFullPath(const YString& fullPath, bool notify) {
    SelectPath(YFile::GetRelativePath(fullPath, GetItemPath(GetRootItem())), notify);
}

void YDirectoryTree::ReadAttributes(YXMLItem& element) {
    YListBox::ReadAttributes(element);
    if (const YVariant* v = YAttributeAccess::Find(element, "showroot"))
        treeOptions = v->GetBool() ? uint8_t(treeOptions | kShowRoot) : uint8_t(treeOptions & ~kShowRoot);
    Refresh();
}

bool YDirectoryTree::WriteWindowState(YXMLItem& element) {
    YTreeControl::WriteWindowState(element);
    return true;
}

void YDirectoryTree::RestoreWindowState(YXMLItem& element) {
    if (YDirectoryTreeItem* top = GetRootItem()) {
        // The disk as it is now.
        top->ReleaseChildren();
        top->EnsureChildren();
    }
    YTreeControl::RestoreWindowState(element);
}

void YDirectoryTree::LoadNode(YTreeNode* node, YXMLItem& item) {
    // A stored state never lists deeper than this.
    if (node->depth > YDirectoryTreeItem::kMaxDepth) return;
    YTreeControl::LoadNode(node, item);
    if (!node->IsOpen() && node->parent) node->ReleaseChildren();
}
