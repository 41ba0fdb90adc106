/*
 * Fills a list control from one directory and renames or deletes the selected file on disk.
 * SetDirectory turns the listings into YFileListItem objects, sorts them by label and refreshes;
 * the array holds raw pointers, so whatever drops an entry must delete it. The number of
 * extensions in the filter list steers the rest: with exactly one, labels lose it and OnRename
 * adds it again. Disk operations come before the matching change in the list, so one that throws
 * leaves the entry as it was.
 */
#include "gui/dialogs/YFileList.h"

#include "core/YTextInputFilter.h"
#include "gui/dialogs/YEditorDialog.h"
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YTextCompare.h"
#include "graphics/YLabelContent.h"
#include "graphics/fileicons/YFileIconBitmaps.h"
#include "gui/controls/YButton.h"
#include "gui/core/YDialogServices.h"
#include "gui/core/YWindowPainter.h"
#include "gui/dialogs/YDirectoryOperations.h"
#include "gui/layouts/YObjectLayout.h"
#include "gui/richtext/YRichTextDocument.h"
#include "io/resources/YFileTypeFilter.h"
#include "runtime/YFile.h"

namespace YFileListDetail {

// One line, vertically centred, left.
constexpr uint8_t kSingleLineText = 24;
constexpr int32_t kDirectoryIcon = 42;
constexpr int32_t kIconRowHeight = 18;

// The listing's view of a file-type filter list.
class FilterAdapter final : public YFileNameFilter {
public:
    // Keeps a reference, so the filter list must outlive the adapter; SetDirectory needs it for
    // one listing only.
    explicit FilterAdapter(const YFileTypeFilterList& list) : list(list) {}
    bool Accept(const YString& name) const override { return list.Accept(name); }

private:
    const YFileTypeFilterList& list;
};

// Adds up the extensions of all filters: one filter with wav and one with aiff give 2, a null list
// gives 0.
int32_t ExtensionCount(const YFileTypeFilterList* list) {
    if (!list) return 0;
    int32_t n = 0;
    for (int32_t i = 0; i < list->Count(); ++i) n += list->GetFilter(i).GetExtensions().Count();
    return n;
}

} // namespace YFileListDetail

// --- Entries ---

YFileListItem::YFileListItem(const YString& entryName, const YString& entryLabel, uint8_t entryFlags,
                             const YBitmap* icon)
    : name(entryName), labelText(entryLabel), flags(entryFlags), fileIcon(icon), label(nullptr) {
    MakeLabel();
}

// Builds the label afresh from labelText and picks the picture: the entry's bitmap, else the
// style's icon for a directory, else none.
void YFileListItem::MakeLabel() {
    label = YLabelRef(labelText, YFileListDetail::kSingleLineText);
    YLabelContent& content = YLabelContent::WritableOf(label);
    if (fileIcon)
        content.SetBitmap(fileIcon);
    else if (IsDirectory())
        content.SetIcon(YFileListDetail::kDirectoryIcon);
}

void YFileListItem::Rename(const YString& newName, const YString& newLabel) {
    name = newName;
    labelText = newLabel;
    // The drawn label is built from labelText, so without this the list would go on showing the
    // old one.
    MakeLabel();
}

int32_t YFileListItem::CompareName(const YString& text) const {
    return CompareTextFileNames(name, text);
}

void YFileListItem::GetState(uint8_t& state) {
    state = uint8_t(kEnabled | (selected ? kSelected : 0));
}

// Measures with a temporary drawer, which must be handed back to the same painter before
// returning.
int32_t YFileListItem::GetHeight(YControl& list, int32_t, bool) {
    YControl* window = list.GetRoot();
    YWindowPainter* painter = window ? window->GetWindowPainter() : nullptr;
    YDrawer* drawer = painter ? painter->CreatePaintContextDrawer(list) : nullptr;
    if (!drawer) return 0;
    const int32_t height = const_cast<YLabelContent&>(YLabelContent::Of(label)).GetMinimalHeight(*drawer);
    painter->DestroyPaintContextDrawer(list, drawer);
    return height;
}

void YFileListItem::GetLabel(YLabelRef& out, YControl&, uint8_t) {
    out = label;
}

// --- The list ---

YFileList::YFileList(YControl* parent, const YString& controlId, bool directories, bool icons)
    : YListControl(parent, controlId), showDirectories(directories), showIcons(icons),
      entries(new YArray<YListItemInterface*>) {
    // entries is shared with the item source, so later listings refill this array and do not
    // replace it.
    itemSource = new YListInterfaceArray(entries, true);
    SetListFlag(kOwnsItemSource, true);
    SetListFlag(kComputeColumnCount, true);
    // Raises low rows to fit the icons: a height of 16 becomes 18, one of 20 stays.
    if (showIcons && itemHeight <= 17) itemHeight = YFileListDetail::kIconRowHeight;
}

YFileList::~YFileList() = default;

bool YFileList::IsSingleExtension() const {
    return YFileListDetail::ExtensionCount(filterList) == 1;
}

YString YFileList::MakeItemLabel(const YFileListItem& item) const {
    // With one extension in the filters "take2.wav" shows as "take2"; a directory named "old.wav"
    // keeps its full name.
    if (!item.IsDirectory() && IsSingleExtension()) return YFile::GetFileNameWithoutExtension(item.GetName());
    return item.GetName();
}

YFileListItem* YFileList::GetEntry(int32_t index) {
    // The cast holds because this class adds nothing but YFileListItem objects; an index outside
    // the array, such as -1, gives null.
    return index >= 0 && index < entries->Count() ? static_cast<YFileListItem*>((*entries)[index]) : nullptr;
}

void YFileList::SortEntries() {
    // Pointers only; the standard stable sort keeps its buffer off the stack.
    std::stable_sort(entries->begin(), entries->end(), [](YListItemInterface* a, YListItemInterface* b) {
        auto* x = static_cast<YFileListItem*>(a);
        auto* y = static_cast<YFileListItem*>(b);
        // When just one of the two is a directory, the file goes first.
        if (x->IsDirectory() != y->IsDirectory()) return y->IsDirectory();
        return CompareTextFileNames(x->GetLabelText(), y->GetLabelText()) < 0;
    });
}

void YFileList::RemoveAllEntries() {
    for (YListItemInterface* entry : *entries) delete entry;
    entries->RemoveAll();
    Actualise();
}

void YFileList::SetDirectory(const YString& path, const YFileTypeFilterList* filters) {
    directory = path;
    filterList = filters;
    // The array holds plain pointers, so the items are deleted before it is emptied.
    for (YListItemInterface* entry : *entries) delete entry;
    entries->RemoveAll();
    if (showDirectories) {
        YStringArray names;
        YFile::GetFileList(true, false, directory, directory, false, names, nullptr, nullptr);
        // Without icons no folder picture is looked for.
        std::optional<YListedFolderIcons> icons;
        // Left empty, it gives each item a null bitmap, and MakeLabel falls back to the directory
        // icon.
        if (showIcons && names.Count()) icons.emplace(directory);
        for (const YString& name : names)
            entries->Add(
                new YFileListItem(name, name, YFileListItem::kDirectory,
                                  icons ? icons->Get(YFile::CombinePath(directory, name)) : nullptr));
    }
    YStringArray names;
    std::unique_ptr<YFileListDetail::FilterAdapter> adapter;
    if (filterList) adapter = std::make_unique<YFileListDetail::FilterAdapter>(*filterList);
    YFile::GetFileList(false, true, directory, directory, false, names, adapter.get(), nullptr);
    const bool single = IsSingleExtension();
    entries->SetCapacity(entries->Count() + names.Count());
    // The listing has just said these are files: their icons follow from
    // their extensions, with no further look at the disk.
    for (const YString& name : names)
        entries->Add(new YFileListItem(name, single ? YFile::GetFileNameWithoutExtension(name) : name, 0,
                                       showIcons ? GetFileTypeIcon(name) : nullptr));
    SortEntries();
    Actualise();
}

YString YFileList::GetSelectedFileName() {
    YFileListItem* entry = GetEntry(GetCurrentIndex());
    return entry && !entry->IsDirectory() ? entry->GetName() : YString();
}

YString YFileList::GetSelectedFilePath() {
    const YString name = GetSelectedFileName();
    return name.IsEmpty() ? YString() : YFile::CombinePath(directory, name);
}

int32_t YFileList::FindEntry(const YString& name) {
    // The exact name first: Linux names differ by case alone.
    for (int32_t i = 0; i < entries->Count(); ++i)
        if (GetEntry(i)->GetName() == name) return i;
    // Runs only when no entry in the whole list matches exactly, so "Take.wav" is found itself
    // even if "take.wav" stands earlier.
    for (int32_t i = 0; i < entries->Count(); ++i)
        if (GetEntry(i)->CompareName(name) == 0) return i;
    return -1;
}

void YFileList::DeleteSelected() {
    const YString path = GetSelectedFilePath();
    // Directory entries and an empty selection have no file to delete.
    if (path.IsEmpty()) return;
    // The non-empty path proves that a file entry is selected, so GetEntry cannot be null here.
    const YString shown = GetEntry(GetCurrentIndex())->GetLabelText();
    const YString question =
        YMarkupFormatter(
            YString::Static("Are you sure you want to delete the file?<p><p singleline=1><cred>{0}</cred>"))
            .AddText(shown)
            .GetResult();
    constexpr int32_t kNoIsDefault = 1;
    if (!YDialogServices::Get().ShowQuestionBox(*this, question, kNoIsDefault)) return;
    try {
        // Deletes on disk first: when this throws, the entry stays in the list. Actualise below
        // runs in either case.
        YFile::Delete(path);
        const int32_t index = GetCurrentIndex();
        delete (*entries)[index];
        entries->RemoveAt(index, true);
    } catch (const YException& e) {
        YDialogServices::Get().ShowErrorBox(*this, e.GetMessage());
    }
    Actualise();
}

bool YFileList::OnDeleteKey() {
    // The key counts as handled even when nothing was selected or the user declined.
    DeleteSelected();
    return true;
}

bool YFileList::AskNewName(const YString& title, YString& text) {
    // text goes in as the suggestion and comes back as the typed name; OnRename uses it only after
    // true.
    return RunEditDialog(*this, title, text, true, YTextInputFilter::AnyText(), false);
}

void YFileList::OnRename() {
    const YString path = GetSelectedFilePath();
    if (path.IsEmpty()) return;
    YFileListItem* entry = GetEntry(GetCurrentIndex());
    const YString current = entry->GetLabelText();
    const YString title = YFormatter(YString::Static("Rename file \"{0}\" to")).AddText(current).GetResult();
    YString typed = current;
    if (!AskNewName(title, typed)) return;
    try {
        YString name;
        try {
            name = YDirectoryOperations::CheckName(typed);
        } catch (const YException&) {
            // Replaces whatever message CheckName gives with one that quotes the typed text; the
            // outer handler shows it.
            ThrowYException(YFormatter(YString::Static(kBadFileName)).AddText(typed).GetResult());
        }
        if (IsSingleExtension()) {
            // The only extension may sit in a later filter when the first has none; the loop then
            // finds it. IsSingleExtension has ensured that one exists, so extension is set by the
            // time it is dereferenced. For wav, "take3" becomes "take3.wav".
            const YStringArray& extensions = filterList->GetFilter(0).GetExtensions();
            const YString* extension = extensions.Count() ? &extensions[0] : nullptr;
            for (int32_t i = 0; !extension && i < filterList->Count(); ++i)
                if (filterList->GetFilter(i).GetExtensions().Count())
                    extension = &filterList->GetFilter(i).GetExtensions()[0];
            name = YFormatter(YString::Static("{0}.{1}")).AddText(name).AddText(*extension).GetResult();
        }
        YFile::Rename(path, YFile::CombinePath(YFile::GetDirectory(path), name));
        // Reached only after the disk rename has succeeded. The label follows the same rule as in
        // SetDirectory: under a single extension "take3.wav" shows as "take3".
        entry->Rename(name, IsSingleExtension() ? YFile::GetFileNameWithoutExtension(name) : name);
        SortEntries();
        // Sorting may have moved the entry, so its index is looked up again by the new name.
        const int32_t found = FindEntry(name);
        if (found >= 0) SelectIndex(found, false);
        Actualise();
    } catch (const YException& e) {
        YDialogServices::Get().ShowErrorBox(*this, e.GetMessage());
    }
}

void YFileList::AddRenameDeleteButtons(YControlLayout* layout, bool flat) {
    constexpr int32_t kBottomSide = 3, kButtonType = 8, kFlatType = 1;
    if (!layout) layout = new YSideLayout(this, kBottomSide);
    const auto add = [&](const char* id, const char* caption, std::function<void()> action) {
        // The buttons are children of the list even when layout belongs elsewhere, and their
        // handlers capture the list.
        YButton* button = YButton::ConstructWithHandler(
            this, YString::FromUtf8(id),
            YLabelRef(YString::FromUtf8(caption), YFileListDetail::kSingleLineText),
            std::make_shared<std::function<void()>>(std::move(action)));
        button->Clear(YControlFlag::TabStop);
        button->controlType = flat ? kFlatType : kButtonType;
        layout->Add(*button);
    };
    add("rename", "Rename", [this] { OnRename(); });
    add("delete", "Delete", [this] { DeleteSelected(); });
}
