/*
 * Drives the preset browser: a folder tree and a preset list over one collection. The model works
 * out folders and rows; Refresh pushes the switches, search text and selected folder into it, then
 * fills both controls from its answer. Handlers that alter the collection run inside Changing,
 * which reloads the collection after an exception, while loading, exporting and backing up run
 * inside Reading, which only reports it. Both swallow the exception, so the lines after them still
 * run. A holder owns the window, and the free functions at the end toggle it or offer the same
 * collection as a menu.
 */
#include "editor/presets/YPresetWindow.h"

#include <algorithm>
#include <vector>

#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YLabelRef.h"
#include "core/YRandom.h"
#include "core/YTextCompare.h"
#include "core/YTextInputFilter.h"
#include "editor/presets/YPresetsBar.h"
#include "graphics/YBitmap.h"
#include "graphics/YLabelContent.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YControlConstants.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/YListItem.h"
#include "gui/controls/YMenu.h"
#include "gui/controls/YScrollBar.h"
#include "gui/controls/YSplitter.h"
#include "gui/controls/YTextListItem.h"
#include "gui/core/YStandardIcons.h"
#include "gui/core/YStyleBase.h"
#include "gui/core/YSwitchItem.h"
#include "gui/core/YWindowsModule.h"
#include "gui/dialogs/YEditorDialog.h"
#include "gui/dialogs/YFileSelectionWindow.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/layouts/YObjectLayout.h"
#include "gui/richtext/YRichTextDocument.h"
#include "io/xml/YXMLItem.h"
#include "presets/YPresetBackup.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetNames.h"
#include "presets/YPresetText.h"
#include "runtime/YThread.h"

namespace YPresetWindowDetail {

namespace yc = YControlConstants;

YLabelRef Line(const YString& text) {
    return YLabelRef(text, yc::kSingleLineText);
}

YLabelRef Line(const char* text) {
    return Line(YString::Static(text));
}

// A caption-bar item whose state is a member of the window; it runs its
// action when the user turned it (and not when a restore set the member).
class SwitchItem final : public YSwitchItem {
public:
    // A null state makes a plain button with nothing to remember. Otherwise seen starts as the
    // member's present value, so the member must be set before the item is made.
    SwitchItem(const YString& id, const YString& caption, bool* state, std::function<void()> changed)
        : YSwitchItem(id, caption, state, state != nullptr), changed(std::move(changed)),
          seen(state && *state) {}
    void OnChange() override {
        // Acts only when the state differs from the last one seen. With seen false and the state
        // turned to true the action runs once; a second notification with the state still true
        // returns here.
        if (!isSwitch || GetState() == seen) return;
        seen = GetState();
        if (changed) changed();
    }
    std::function<void()> changed;
    bool seen;
};

YButton* AddRowButton(YControl& owner, YSideLayout& row, const char* id, const char* caption,
                      const char* help, std::function<void()> action) {
    YButton* button =
        YButton::ConstructWithHandler(&owner, YString::Static(id), Line(caption),
                                      std::make_shared<std::function<void()>>(std::move(action)));
    button->SetHelp(YString::Static(help));
    row.Add(*button);
    return button;
}

// The window is parented to the module's context control rather than to the control that asked for
// it. Without a module the asking control is the only parent available.
YControl* ContextFor(YControl& parent) {
    YWindowsModule* module = parent.GetModule();
    return module ? module->GetContextControl() : &parent;
}

// The id depends on the preset type, so windows of different collections get different ids: type
// Reverb gives Presets_Reverb.
YString WindowId(const YPresetManager& collection) {
    YString id("Presets_");
    id.Append(collection.GetPresetType());
    return id;
}

// Whether the first preset of the index, in document order, has a name.
bool HasNamedPresets(YXMLItem& index) {
    // One preset stands for the whole index. An empty index counts as unnamed, so the window is
    // then built without the search, information, sort, favourite and rename controls.
    std::vector<YXMLItem*> all;
    YPresetManager::ListPresets(index, all, false);
    static const YHashedString nameKey = YHashedString::Copied("name");
    return !all.empty() && all.front()->FindAttribute(nameKey) != nullptr;
}

// Counts the folders at every depth below the item, but not the item itself: a root with two
// folders, one of which holds three more, gives 5.
int32_t CountFolders(const YXMLItem& item) {
    int32_t count = 0;
    for (const YXMLItem* sub = item.GetFirstSubItem(); sub; sub = sub->GetNext())
        if (YPresetManager::IsTreeItem(*sub, "Directory")) count += 1 + CountFolders(*sub);
    return count;
}

// Matches the new YString in BuildNodes. The node stores its path as a plain void pointer, so the
// delete has to happen here, where the true type is known.
void DeletePath(void* object) {
    delete static_cast<YString*>(object);
}

// Writes every path, parent before children and one per line, into a single text. Equal texts mean
// the same folders in the same order, which is how FillTree decides between relabelling the nodes
// it has and building new ones.
void Shape(const YPresetFolderNode& node, YString& shape) {
    shape.Append(node.path);
    shape.Append(u'\n');
    for (const YPresetFolderNode& child : node.children) Shape(child, shape);
}

void BuildNodes(YTreeNode& node, const YPresetFolderNode& folder, bool searching) {
    node.label = Line(folder.GetLabel(searching));
    // Kind 2 marks a node whose user object is a YString path. PathOf casts only nodes with this
    // mark, so the two must change together.
    node.userKind = 2;
    node.userObject = new YString(folder.path);
    node.deleteUserObject = &DeletePath;
    for (const YPresetFolderNode& child : folder.children)
        BuildNodes(*node.AddChild(new YTreeNode), child, searching);
}

// Walks the node tree and the folder tree side by side by child index. This puts the right label
// on the right node only when both have the same shape, so FillTree calls it after comparing the
// shapes. The nodes themselves stay, and with them their open state and the selection.
void UpdateLabels(YTreeNode& node, const YPresetFolderNode& folder, bool searching) {
    node.label = Line(folder.GetLabel(searching));
    for (int32_t i = 0; i < node.children.Count() && i < int32_t(folder.children.size()); ++i)
        UpdateLabels(*node.children[i], folder.children[size_t(i)], searching);
}

// Searches depth first and tests a node before its children, so an empty path finds the root at
// once. Returns null when no node has the path, for instance after the folder was removed.
YTreeNode* FindNode(YTreeNode* node, const YString& path) {
    if (!node) return nullptr;
    if (YPresetWindow::PathOf(node) == path) return node;
    for (YTreeNode* child : node->children)
        if (YTreeNode* found = FindNode(child, path)) return found;
    return nullptr;
}

// The last folder name of a path A~B.
YString LastName(const YString& path) {
    // Walks back from the end to just after the last tilde. For A~B~C the cut goes from 5 to 4,
    // where the character before it is a tilde, and Mid(4, 1) gives C. A path without a tilde
    // comes back whole, and an empty one stays empty.
    int32_t cut = path.Length();
    while (cut > 0 && path[cut - 1] != u'~') cut--;
    return path.Mid(cut, path.Length() - cut);
}

// A question's markup with the name as it is written.
YString Question(const char* format, const YString& name) {
    YString plain = name;
    MarkupToPlainText(plain);
    return YMarkupFormatter(YString::ConstructAnsi(format)).AddText(plain).GetResult();
}

} // namespace YPresetWindowDetail

using namespace YPresetWindowDetail;

// ---------------------------------------------------------------------------
// Tree and list controls

YPresetFolderTree::YPresetFolderTree(YControl* parent, YPresetWindow& owner)
    : YTreeControl(parent, YString::Static("tree")), window(owner) {}

YTreeNode* YPresetFolderTree::NodeAt(YPoint at) const {
    // Rows not measured yet, or a point above the first row, hit nothing.
    if (rowHeight <= 0) return nullptr;
    const YRect& client = clientRect;
    // Converts a point to a row through the scroll position. With rows 20 high, the client top at
    // 10 and a scroll of 40, a point at y 35 gives offset 65 and so row 3.
    const int32_t offset = at.y + GetScrollBar()->GetPosition() - client.y1;
    // The offset alone can't reject a point above the client area: in a tree scrolled by 40 with
    // its top at 10, y 5 still gives offset 35 and would hit row 1.
    if (at.y < client.y1 || offset < 0) return nullptr;
    return GetRowNode(offset / rowHeight);
}

bool YPresetFolderTree::OnDragOver(YControl*, const YString& text, YPoint at) {
    if (CompareTextNoCase(text, YString("preset")) != 0) return false;
    YTreeNode* node = NodeAt(at);
    if (!node) return false;
    const int32_t row = RowOf(node);
    // The folder under the pointer is selected as feedback during the drag. The list still holds
    // the rows of the folder named by shownFolder, and EndPresetDrag moves the selection back
    // there.
    if (node != GetCurrentNode()) SelectRow(row, false);
    return true;
}

bool YPresetFolderTree::OnDrop(YControl*, const YString& text, YPoint at) {
    if (CompareTextNoCase(text, YString("preset")) != 0) return false;
    YTreeNode* node = NodeAt(at);
    if (!node) return false;
    // Moves the preset but refreshes nothing; the list's OnDragFinished does that through
    // EndPresetDrag once the drag is over.
    window.MovePresetToFolder(node);
    return true;
}

YPresetList::YPresetList(YControl* parent, YPresetWindow& owner)
    : YListControl(parent, YString::Static("listbox")), window(owner) {
    // The window's handlers work on one current row, so only one can be selected. The drag text
    // set below is the word the folder tree compares in OnDragOver and OnDrop; changing it on one
    // side only would make the tree refuse the drags.
    SetListFlag(kMultiSelect, false);
    SetListFlag(kDragOut, true);
    dragText = YString::Static("preset");
}

void YPresetList::OnDragFinished(YControl* target, const YString&, YPoint, bool accepted) {
    // Dropped on a folder: the rows' reorder of the same drag is void.
    EndDrag(accepted && target != this);
    // Runs for accepted and refused drags alike, because hovering may have moved the folder
    // selection either way. It comes after EndDrag because it refills the list, replacing the rows
    // the drag was working on.
    window.EndPresetDrag();
}

bool YPresetList::OnItemDoubleClick(int32_t) {
    window.LoadSelectedPreset();
    return true;
}

// ---------------------------------------------------------------------------
// Construction

YSwitchItem* YPresetWindow::AttachSwitch(YControl& control, const char* id, const YString& caption,
                                         bool* state, int32_t icon, std::function<void()> action) {
    // Makes one of two kinds. With a state pointer the item is a switch, and the action runs from
    // OnChange after the state has turned. With null it is a push button, and the action goes into
    // click instead. The item keeps the pointer, so the state must live as long as the item does;
    // the callers pass members of the window.
    auto* item = new SwitchItem(YString::Static(id), caption, state, state ? action : nullptr);
    item->isSwitch = state != nullptr;
    item->icon = icon;
    if (!state) item->click = [action = std::move(action)](YSwitchItem&) { action(); };
    control.AttachItem(item);
    return item;
}

YPresetWindow::YPresetWindow(YPresetManager& presets, YControl& parent)
    : YControl(ContextFor(parent), WindowId(presets)), collection(presets), model(presets) {
    YControl* ownerWindow = parent.GetRoot();
    // A root that is only a context record is not used as the owner window, so OpenWindow gets
    // null instead.
    if (ownerWindow && ownerWindow->Has(YControlFlag::ContextRecord)) ownerWindow = nullptr;
    const YString caption =
        collection.defaultCaption.IsEmpty() ? YString::Static("Presets") : collection.defaultCaption;
    OpenWindow(ownerWindow, caption, false, {}, {}, false);
    SetCaption(caption, 3);
    // The index has to be loaded before it is examined below for names and folder count. An
    // exception from here leaves the constructor and is reported by ShowPresetsWindow.
    collection.LoadPresetIndex();
    SetHelp(YString::Static("<name>Preset management window</name> provides management for your presets."));

    AttachSwitch(*this, "Backup", YString::Static("Backup"), nullptr, -1, [this] { Backup(); })->help =
        YString::Static("<name>Backup</name> button lets you backup presets for all VandrelProduction "
                        "software into a single file, so you can transfer it to a different machine and "
                        "restore the presets there for example.");
    AttachSwitch(*this, "Restore", YString::Static("Restore from backup"), nullptr, -1, [this] { Restore(); })
        ->help = YString::Static("<name>Restore from backup</name> button lets you restore presets for all "
                                 "VandrelProduction software from a single file created by the "
                                 "<reference>Backup</reference> button.");

    YXMLItem& index = collection.GetIndexRoot();
    // Decided once, before the controls are made, because it settles which of them exist. In an
    // unnamed collection there is no search field, information field or rename button, so the
    // other methods test those pointers before use.
    NamedPresets = HasNamedPresets(index);
    // Large trees start with auto-open on: 19 folders leave it off, 20 turn it on. It must be set
    // before its switch is attached, since the switch copies the value as the last state seen.
    AutoOpen = CountFolders(index) > 19;
    model.namedPresets = NamedPresets;

    auto* splitter = new YSplitter(this, YString::Static("splitter"));
    SetClientLayoutControl(splitter);
    splitter->SetGridSize(2, 1);

    // The folder tree with its caption items and two button rows.
    auto* treePanel = new YPanel(splitter, YString::Static("folders"), false);
    tree = new YPresetFolderTree(treePanel, *this);
    treePanel->SetClientLayoutControl(tree);
    // FillTree changes the selection too; OnFolderSelected ignores the event while a refresh is
    // running.
    tree->selectionChanged.ConnectHandler(this, &YPresetWindow::OnFolderSelected);
    tree->layoutRatio.x = 1;
    tree->SetCaption(YString::Static("Folders"), 2);
    tree->SetHelp(YString::Static(
        "<name>Folders tree</name> lets you organize your presets into any number of folders. Use the "
        "buttons at the bottom of the window to create, rename or delete sub-folders. Note that these are "
        "not actual files & folders on disk, but are records in the preset database."));
    AttachSwitch(*tree, "AutoOpen", YString::Static("Auto-open"), &AutoOpen, -1, [this] { Refresh(); })
        ->help = YString::Static(
        "<name>Auto-open</name> switch makes the tree automatically open selected items, so that all "
        "sub-folders are visible, whenever you select one. This makes it easier to browse through large "
        "structures containing many folders. The switch also makes the browser show all presets available "
        "in the selected folder including all sub-folders (except when you select the root folder).");
    AttachSwitch(*tree, "OpenAll", YString::Static("Open all"), nullptr, -1, [this] { OpenAllFolders(); })
        ->help = YString::Static("<name>Open all</name> button expands the whole tree, so you can see all of "
                                 "the folders. This may be handy when editing large preset structures.");
    AttachSwitch(*tree, "CloseAll", YString::Static("Close all"), nullptr, -1, [this] { CloseAllFolders(); })
        ->help = YString::Static("<name>Close all</name> button collapses the whole tree except for the root "
                                 "folder. This may be handy when editing large preset structures.");
    auto* exportRow = new YSideLayout(treePanel, 3);
    AddRowButton(
        *treePanel, *exportRow, "export", "Export",
        "<name><img icon=export> Export</name> button lets you export the selected folder including all "
        "presets and sub-folders into a file, which you can then transfer to any computer. Or just use "
        "as a back-up.",
        [this] { ExportFolder(); });
    importButton = AddRowButton(
        *treePanel, *exportRow, "import", "Import",
        "<name><img icon=import> Import</name> button lets you import a file containing presets and "
        "sub-folders and add it to the selected folder. The importer will ask you whether to destroy the "
        "original contents, so that the new presets replace previous ones, or to keep both.",
        [this] { ImportFolder(); });
    auto* folderRow = new YSideLayout(treePanel, 3);
    folderAdd =
        AddRowButton(*treePanel, *folderRow, "add", "Add",
                     "<name>Add</name> button creates a new folder in the tree", [this] { AddFolder(); });
    folderRename = AddRowButton(*treePanel, *folderRow, "rename", "Rename",
                                "<name>Rename</name> button lets you rename the selected folder.",
                                [this] { RenameFolder(); });
    folderDelete = AddRowButton(*treePanel, *folderRow, "delete", "Delete",
                                "<name>Delete</name> button deletes the folder including all the presets and "
                                "subfolders in it.",
                                [this] { DeleteFolder(); });

    // The preset list.
    auto* listPanel = new YPanel(splitter, YString::Static("presets"), false);
    list = new YPresetList(listPanel, *this);
    listPanel->SetClientLayoutControl(list);
    list->SetCaption(YString::Static("Presets"), 2);
    list->minimalClientSize = {150, 300};
    list->SetHelp(YString::Static(
        "<name>Presets list</name> contains all presets available in the selected folder. "
        "<control>Double-click</control> on a preset or use <control>Load</control> button to load a "
        "preset. Use the buttons at the bottom of the list to perform additional changes. Please note that "
        "these are not actual files & folders on disk, but are records in the preset database."));
    list->selectionChanged.ConnectHandler(this, &YPresetWindow::OnListSelection);
    list->enterPressed.ConnectHandler(this, &YPresetWindow::OnEnter);
    // The list reports a reorder as row numbers. MovePresetInList hands them to the model and
    // refreshes, so the rows shown come from the model again and not from the drag.
    list->itemsMoved.ConnectHandler(this, &YPresetWindow::MovePresetInList);
    const int32_t heart = FindStandardIcon(YString("heartfull"));
    if (NamedPresets) {
        AttachSwitch(*list, "Favourite", YString(), nullptr, heart, [this] { ToggleFavourite(); })->help =
            YString::Static("<name><img icon=heartfull> Favourite</name> button toggles the 'favourite' "
                            "indicator for the selected preset.");
        YSwitchItem* show = AttachSwitch(*list, "ShowFavourite", YString::Static("Show"), &ShowFavourite,
                                         heart, [this] { Refresh(); });
        show->help = YString::Static(
            "<name><img icon=heartfull> Show</name> button shows only the favourite presets and hides the "
            "others.");
        show->groupEnd = true;
        YSwitchItem* sort =
            AttachSwitch(*list, "Sort", YString::Static("Sort"), &Sort, -1, [this] { Refresh(); });
        sort->help = YString::Static(
            "<name><img icon=rotate> Sort</name> button shows the presets sorted alphabetically.");
        sort->groupEnd = true;
    }
    AttachSwitch(*list, "RandomPreset", YString(), nullptr, FindStandardIcon(YString("randomize")),
                 [this] { LoadRandomListedPreset(); })
        ->help =
        YString::Static("<name><img icon=randomize> Random</name> button selects and loads a random "
                        "preset from the current folder. This way you can quickly browse the presets in "
                        "the folder in a completely random order.");
    AttachSwitch(*list, "Previous", YString(), nullptr, FindStandardIcon(YString("lefttriangle")),
                 [this] { LoadPreviousListedPreset(); })
        ->help = YString::Static("<name><img icon=lefttriangle> Previous</name> button selects and loads the "
                                 "previous preset from the current folder.");
    AttachSwitch(*list, "Next", YString(), nullptr, FindStandardIcon(YString("righttriangle")),
                 [this] { LoadNextListedPreset(); })
        ->help =
        YString::Static("<name><img icon=righttriangle> Next</name> button selects and loads the next "
                        "preset from the current folder.");
    auto* exchangeRow = new YSideLayout(listPanel, 3);
    submitButton = AddRowButton(
        *listPanel, *exchangeRow, "OnlinePresetExchange", "Submit preset",
        "<name><img icon=network> Submit preset</name> button submits the selected preset to the online "
        "exchange servers and retrieves all the presets currently in the database. This feature serves as an "
        "online database of presets available for all the user community. Please do not submit garbage "
        "presets.",
        [this] { SubmitPreset(); });
    AddRowButton(
        *listPanel, *exchangeRow, "OnlinePresetExchange", "Download presets",
        "<name><img icon=network> Download presets</name> button retrieves all the presets currently in "
        "the database. This feature serves as an online database of presets available for all the user "
        "community. Please consider participating by submitting your presets as well.",
        [this] { DownloadPresets(); });
    auto* presetRow = new YSideLayout(listPanel, 3);
    loadButton =
        AddRowButton(*listPanel, *presetRow, "load", "Load",
                     "<name>Load</name> button loads the specified preset. Please note that you can do the "
                     "same thing by double-clicking the preset itself or pressing the Enter key.",
                     [this] { LoadSelectedPreset(); });
    AddRowButton(*listPanel, *presetRow, "add", "Add",
                 "<name>Add</name> button creates a new preset using the current settings.",
                 [this] { AddPreset(); });
    if (NamedPresets)
        renameButton = AddRowButton(*listPanel, *presetRow, "rename", "Rename",
                                    "<name>Rename</name> button lets you rename the selected preset.",
                                    [this] { RenamePreset(); });
    replaceButton =
        AddRowButton(*listPanel, *presetRow, "replace", "Replace",
                     "<name><img icon=replace> Replace</name> button replaces the selected preset by one "
                     "with current settings.",
                     [this] { ReplacePreset(); });
    deleteButton =
        AddRowButton(*listPanel, *presetRow, "delete", "Delete",
                     "<name>Delete</name> button deletes the selected preset.", [this] { DeletePreset(); });

    splitter->SetCellControl(0, 0, treePanel);
    splitter->SetCellControl(1, 0, listPanel);

    // The current preset is looked up as it was made current: among the
    // presets outside the randomizer folders.
    pendingPreset = collection.GetCurrentPreset().presetID;

    AddCloseButton(nullptr);
    if (NamedPresets) {
        auto* searchRow = new YSideLayout(this, 3);
        search = new YEdit(this, YString::Static("Search"), YString());
        // Both options are cleared to keep the search text on one line, and the cast brings the
        // int result of the bit operation back to the option byte.
        search->options = uint8_t(search->options & ~(YEdit::kMultiLine | YEdit::kWrapLines));
        search->layoutRatio.x = 100;
        search->layoutBorder.y = 8;
        search->SetHelp(YString::Static("<name>Search</name> filters the list of available presets to those "
                                        "containing the keywords in name or information."));
        search->controlEvents[kChangeEvent].ConnectHandler(this, &YPresetWindow::OnSearchChanged);
        YLabel* label = CreateControlLabel(this, YString::Static("Search"), search);
        searchRow->Add(*label);
        searchRow->Add(*search);
        YButton* clear =
            YButton::ConstructWithHandler(this, YString::Static("Clear"), Line("Clear"),
                                          std::make_shared<std::function<void()>>([this] { ClearSearch(); }));
        clear->layoutRatio.x = 0;
        clear->SetHelp(YString::Static("<name>Clear</name> button deletes all text in the search field."));
        searchRow->Add(*clear);

        auto* infoRow = new YSideLayout(this, 3);
        info = new YEdit(this, YString::Static("info"), YString());
        info->SetMultiLine(true);
        info->SetReadOnly(true);
        info->SetCaption(YString::Static("Preset information"), 2);
        info->minimalClientSize = {0, 80};
        info->layoutRatio.y = 100;
        info->SetHelp(YString::Static("<name>Preset information</name> field contains optional information "
                                      "about the preset, which you can edit when creating or renaming the "
                                      "preset."));
        AttachSwitch(*info, "Edit", YString::Static("Edit"), nullptr, -1, [this] { EditPresetInfo(); });
        infoRow->Add(*info);
    }
    list->SetFocus();
    // Fills the tree and list for the first time. It must come before SelectPresetPath, which
    // looks for the preset's folder among the tree's nodes.
    Refresh();
    // Shown at once; a window state restored later selects it again over
    // the restored folder.
    if (!pendingPreset.IsEmpty()) SelectPresetPath(pendingPreset);
}

YPresetWindow::~YPresetWindow() {
    // The dialogs' prompt must not outlive the window.
    if (YPresetClient::GetNamePrompt() == this) YPresetClient::SetNamePrompt(nullptr);
}

// Returns a reference into the node, so it is valid only as long as the node; copy it before
// anything that may rebuild the tree. A null node, or one without a path object, gives a shared
// empty string, which is also the path of the root folder.
const YString& YPresetWindow::PathOf(const YTreeNode* node) {
    static const YString none;
    return node && node->userKind == 2 && node->userObject ? *static_cast<const YString*>(node->userObject)
                                                           : none;
}

// ---------------------------------------------------------------------------
// Refresh

void YPresetWindow::Refresh() {
    // Filling the tree can select a node, and that event leads back here through OnFolderSelected.
    // The flag stops the nested call, which would otherwise refill the controls while they are
    // being filled.
    if (refreshing || !tree || !list) return;
    refreshing = true;
    InvalidateControl();
    model.autoOpen = AutoOpen;
    model.showFavourite = ShowFavourite;
    model.sort = Sort;
    model.searchText = search ? search->GetText() : YString();
    YTreeNode* current = tree->GetCurrentNode();
    // The tree's selection decides the folder. When the tree has no current node, as on the first
    // call, the folder already in the model stands.
    if (current) model.currentFolder = PathOf(current);
    model.Refresh();
    // Read back after the model's refresh, so it names the folder the rows belong to. Drag and
    // drop relies on it when the tree's selection has moved on to another folder.
    shownFolder = model.currentFolder;
    // The tree and the list come first, because the buttons and the information field depend on
    // the resulting folder, rows and selected row.
    FillTree();
    FillList();
    UpdateButtons();
    ShowPresetInfo();
    refreshing = false;
}

void YPresetWindow::FillTree() {
    tree->treeOptions = uint8_t(AutoOpen ? tree->treeOptions | YTreeControl::kOpenOnClick
                                         : tree->treeOptions & ~YTreeControl::kOpenOnClick);
    YString shape;
    Shape(model.GetRoot(), shape);
    const bool searching = !model.searchText.IsEmpty();
    // New nodes would lose the folders the user has opened, so they are built only when the set or
    // order of the folders changed, or when there is no root. A search that leaves the shape alone
    // only renews the labels.
    if (shape != treeShape || !tree->GetRootNode()) {
        treeShape = shape;
        YTreeNode* root = new YTreeNode;
        BuildNodes(*root, model.GetRoot(), searching);
        tree->SetRoot(root);
        tree->RebuildRows();
    } else {
        UpdateLabels(*tree->GetRootNode(), model.GetRoot(), searching);
    }
    YTreeNode* node = FindNode(tree->GetRootNode(), model.currentFolder);
    // The model's folder may no longer be in the tree; the root is then selected instead.
    if (!node) node = tree->GetRootNode();
    // Selecting also opens the ancestors and scrolls the tree, so a node that is already current
    // is left alone.
    if (node != tree->GetCurrentNode()) SelectFolderNode(node);
    tree->InvalidateControl();
}

void YPresetWindow::FillList() {
    // The selection is kept by row number, not by preset, because the items are all replaced. It
    // is read before the new rows go in.
    const int32_t selected = list->GetCurrentIndex();
    auto* rows = new YArray<YListItemInterface*>;
    const int32_t heart = FindStandardIcon(YString("heartfull"));
    for (const YPresetRow& row : model.GetRows()) {
        auto* item = new YTextListItem(row.label);
        item->hasCheckBox = false;
        if (NamedPresets && row.favourite) {
            // The label is made with the heart icon and an empty text, then given the row's text,
            // so that it shows both.
            item->label = YLabelRef::FromAnsiWithIcon("", heart, 1);
            item->label.SetText(row.label);
        }
        if (row.hasSwatch) {
            // Presets that are colours show them: a 48 x 24 swatch.
            YStyleBase& style = GetStyleInstance();
            auto swatch = std::make_shared<YBitmap>();
            // At a small scale a side could round down to 0, so each is kept at 1 pixel or more.
            swatch->Create(std::max(style.ScaleX(48), 1), std::max(style.ScaleY(24), 1));
            swatch->Fill(&row.swatch);
            YLabelContent::WritableOf(item->label).SetOwnedImage(std::move(swatch));
        }
        rows->Add(item);
    }
    // Only a source the list owns is deleted. The flag is set again below, so the next call frees
    // the source installed here.
    if (list->itemSource && list->HasListFlag(YListControl::kOwnsItemSource)) delete list->itemSource;
    list->itemSource = new YListInterfaceArray(rows, true);
    list->SetListFlag(YListControl::kOwnsItemSource, true);
    list->SetListFlag(YListControl::kItemMovable, model.CanReorder());
    list->Actualise();
    const int32_t count = list->Count();
    // Keeps the old row number within the new rows. Old row 5 with 4 rows left becomes 3, and -1
    // for no selection becomes 0, so a list with rows gets a current row. An empty list is
    // skipped, since clamp needs an upper bound that is not below the lower one.
    if (count > 0) list->SelectIndex(std::clamp(selected, 0, count - 1), false);
    list->InvalidateControl();
}

// The root folder can't be renamed or deleted. The exchange folder, recognised by its last name in
// any letter case and at any depth, takes no new folders or imports. The preset buttons need at
// least one row, and the loop skips renameButton when an unnamed collection has none.
void YPresetWindow::UpdateButtons() {
    const bool folder = !model.currentFolder.IsEmpty();
    const bool exchange =
        folder && CompareTextNoCase(LastName(model.currentFolder), YString("ONLINE EXCHANGE")) == 0;
    folderAdd->SetEnabled(!exchange);
    importButton->SetEnabled(!exchange);
    folderRename->SetEnabled(folder);
    folderDelete->SetEnabled(folder);
    const bool rows = !model.GetRows().empty();
    for (YButton* button : {loadButton, renameButton, replaceButton, deleteButton, submitButton})
        if (button) button->SetEnabled(rows);
}

void YPresetWindow::SelectFolderNode(YTreeNode* node) {
    if (!node) return;
    // Its ancestors open, so that it has a row.
    for (YTreeNode* up = node->parent; up; up = up->parent) up->SetOpen(true);
    // Opening the ancestors changes which nodes have rows, so the rows are rebuilt before RowOf
    // asks for the node's number.
    tree->RebuildRows();
    tree->SelectRow(tree->RowOf(node), false);
    tree->EnsureItemVisible(node);
}

// Starts the tree again at the root folder, for changes that may have replaced the folders.
// Emptying the shape makes FillTree build new nodes, and dropping the old root first keeps Refresh
// from reading the former selection back into the model.
void YPresetWindow::RebuildFolderTree() {
    model.currentFolder = YString();
    treeShape = YString();
    if (tree) tree->SetRoot(nullptr);
    Refresh();
}

// Selects the preset's folder and then its row, and returns whether the row was found. It can
// return false after the folder has already changed, because a search or the favourites switch may
// keep the preset out of the rows.
bool YPresetWindow::SelectPresetPath(const YString& path) {
    collection.LoadPresetIndex();
    std::vector<YXMLItem*> all;
    YXMLItem& index = collection.GetIndexRoot();
    YPresetManager::ListPresets(index, all, true);
    const int32_t found = YPresetManager::FindPresetIndex(index, all, path);
    if (found < 0 || found >= int32_t(all.size())) return false;
    YXMLItem* item = all[size_t(found)];
    YXMLItem* folder = item->GetParent();
    // A folder without a parent is the index root, whose path is empty in the tree and in the
    // model.
    const YString folderPath =
        folder && folder->GetParent() ? YPresetManager::GetDirectoryPath(*folder) : YString();
    // Counts only the presets that come before the item, as a row's position does. With a preset,
    // a sub-folder and then the wanted preset, the position is 1 and not 2.
    int32_t position = 0;
    for (YXMLItem* sub = folder ? folder->GetFirstSubItem() : nullptr; sub && sub != item;
         sub = sub->GetNext())
        if (YPresetManager::IsTreeItem(*sub, "preset")) position++;
    model.currentFolder = folderPath;
    // Refresh takes the folder from the tree's selection, so the node has to be selected first;
    // setting the model's folder alone would be overwritten.
    SelectFolderNode(FindNode(tree->GetRootNode(), folderPath));
    Refresh();
    const std::vector<YPresetRow>& rows = model.GetRows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].folderPath == folderPath && rows[i].position == position) {
            list->SelectIndex(int32_t(i), false);
            ShowPresetInfo();
            return true;
        }
    return false;
}

// Restores in two passes. The first leaves out the list and brings back the tree, and the refresh
// then fills the list for the restored folder. The second leaves out the tree and restores the
// list over those rows. In a single pass the list's state could be applied to the rows of another
// folder.
void YPresetWindow::RestoreWindowState(YXMLItem& element) {
    list->Clear(YControlFlag::EnableSaveState);
    YControl::RestoreWindowState(element);
    list->Set(YControlFlag::EnableSaveState);
    Refresh();
    tree->Clear(YControlFlag::EnableSaveState);
    YControl::RestoreWindowState(element);
    tree->Set(YControlFlag::EnableSaveState);
    Refresh();
    if (!pendingPreset.IsEmpty()) {
        // The current preset wins over the restored folder and row. The path is then emptied, so
        // this happens once and a later restore keeps its own selection.
        SelectPresetPath(pendingPreset);
        pendingPreset = YString();
    }
}

// ---------------------------------------------------------------------------
// Handler conventions

void YPresetWindow::Changing(const std::function<void()>& change) {
    try {
        change();
    } catch (const YException& e) {
        ShowErrorBox(*this, Line(e.GetMessage()));
        // A change that threw may have been half made in memory, so the collection is read again
        // and the view starts over at the root. The exception ends here: callers that need to know
        // whether the change succeeded set a flag inside the function they pass.
        collection.ReloadPresetTree();
        RebuildFolderTree();
    }
}

void YPresetWindow::Reading(const std::function<void()>& action) {
    // Reports a failure but leaves the collection and the view as they are, since these actions
    // make no change to the tree that would have to be undone.
    try {
        action();
    } catch (const YException& e) {
        ShowErrorBox(*this, Line(e.GetMessage()));
    }
}

bool YPresetWindow::CheckTypedName(YControl& owner, const YString& name) {
    try {
        // The name has to pass the rules for the index and those for file names. Either check
        // rejects it by throwing; the message is shown and the false result makes the caller's
        // loop ask again.
        CheckIndexName(name);
        CheckFileName(name);
        return true;
    } catch (const YException& e) {
        ShowErrorBox(owner, Line(e.GetMessage()));
        return false;
    }
}

bool YPresetWindow::AskName(YString& name, YString& infoText) {
    // The prompt AddPreset installs for the client. Returns false only when the dialog is
    // cancelled. A rejected name stays in the variable, so the dialog opens again with the typed
    // text. An empty name goes back as true without a check, leaving the client to ask again.
    for (;;) {
        if (!RunEditDialogWithInfo(*this, YString::Static("Enter the name of the new preset"), name,
                                   YString::Static("Information"), infoText, true,
                                   YTextInputFilter::AnyText(), false))
            return false;
        // An empty name asks again (the client's rule); a bad one says why.
        if (name.IsEmpty() || CheckTypedName(*this, name)) return true;
    }
}

bool YPresetWindow::AskPath(const char* dialogId, const char* title, bool save, const char* fileType,
                            const char* extension, YString& path) {
    constexpr uint16_t kSelectorFlags = 62;
    YFileTypeFilterList filters;
    filters.Add(YString::Static(fileType), YString::Static(extension));
    auto window = OpenFileDialogWindow(*this, YString::Static(dialogId), save ? 1 : 0, YString::Static(title),
                                       &filters, YString(), kSelectorFlags);
    // Only an accepted dialog writes the path; after a cancel the caller's string is untouched. An
    // empty choice also counts as no answer, so callers may use the path whenever this returns
    // true.
    if (window->ShowModal() != 1) return false;
    path = window->GetChosenPath();
    return !path.IsEmpty();
}

int32_t YPresetWindow::SelectedRow() const {
    // The list's index serves as the model's row number because FillList adds one item per row in
    // the same order. An index outside the model's rows gives -1, so callers need only test for a
    // negative value.
    const int32_t row = list->GetCurrentIndex();
    return row >= 0 && row < int32_t(model.GetRows().size()) ? row : -1;
}

void YPresetWindow::OnFolderSelected(YControlRecord*) {
    if (refreshing) return;
    Refresh();
}

void YPresetWindow::OnListSelection(YControlRecord*) {
    ShowPresetInfo();
}

void YPresetWindow::OnEnter(YControlRecord*) {
    LoadSelectedPreset();
}

void YPresetWindow::OnSearchChanged(YControlRecord*) {
    Refresh();
}

// ---------------------------------------------------------------------------
// Folders

void YPresetWindow::AddFolder() {
    if (!tree->GetCurrentNode()) return;
    YString name("New folder ");
    // Asks until the name passes or the user cancels. The typed text stays in the variable between
    // rounds, so a rejected name can be corrected instead of typed again.
    for (;;) {
        if (!RunEditDialog(*this, YString::Static("Enter the name of the new folder"), name, true,
                           YTextInputFilter::AnyText(), false))
            return;
        if (CheckTypedName(*this, name)) break;
    }
    Changing([&] { model.AddFolder(name); });
    Refresh();
}

void YPresetWindow::RenameFolder() {
    YTreeNode* node = tree->GetCurrentNode();
    // An empty folder path is the root, which has no name to change.
    if (!node || model.currentFolder.IsEmpty()) return;
    // Only the last part is offered for editing: for A~B the dialog starts with B.
    YString name = LastName(model.currentFolder);
    for (;;) {
        if (!RunEditDialog(*this, YString::Static("Enter the new name of the folder"), name, true,
                           YTextInputFilter::AnyText(), false))
            return;
        if (CheckTypedName(*this, name)) break;
    }
    Changing([&] { model.RenameFolder(name); });
    Refresh();
}

void YPresetWindow::DeleteFolder() {
    if (!tree->GetCurrentNode() || model.currentFolder.IsEmpty()) return;
    const YString name = LastName(model.currentFolder);
    const YString question = Question("Are you sure you want to delete the selected folder <cred>{0}</cred> "
                                      "including all its presets and sub-folders?",
                                      name);
    // Asked before Changing starts, so a refusal leaves the collection untouched.
    if (!ShowQuestionBox(*this, MarkupLabel(question), true)) return;
    Changing([&] { model.DeleteFolder(); });
    Refresh();
}

void YPresetWindow::OpenAllFolders() {
    if (YTreeNode* root = tree->GetRootNode()) tree->OpenBelow(root, true, true);
    tree->InvalidateControl();
}

void YPresetWindow::CloseAllFolders() {
    YTreeNode* root = tree->GetRootNode();
    if (!root) return;
    // Closing the root's direct children is enough to hide everything deeper. The root is opened
    // so that the first level stays visible, and the rows are rebuilt to match.
    for (YTreeNode* child : root->children) child->SetOpen(false);
    root->SetOpen(true);
    tree->RebuildRows();
    tree->InvalidateControl();
}

void YPresetWindow::MovePresetToFolder(YTreeNode* folder) {
    const int32_t row = SelectedRow();
    if (row < 0 || !folder) return;
    // Copied, not referenced, because the string belongs to a tree node and a failed change
    // rebuilds the tree.
    const YString target = PathOf(folder);
    Changing([&] {
        // The row number counts within the folder the list shows, while the hover has selected the
        // target folder in the tree. The model gets the shown folder back first, or the row could
        // name a different preset.
        model.currentFolder = shownFolder;
        model.MovePresetToFolder(row, target);
    });
}

void YPresetWindow::EndPresetDrag() {
    // Puts the selection back on the folder the list came from before refreshing, because Refresh
    // takes the folder from the tree. If that folder is gone, the present selection stays.
    if (YTreeNode* node = FindNode(tree->GetRootNode(), shownFolder)) {
        tree->SelectRow(tree->RowOf(node), false);
        model.currentFolder = shownFolder;
    }
    Refresh();
}

void YPresetWindow::ExportFolder() {
    YString path;
    if (!AskPath("ExportPresets", "Export a preset directory", true, "Preset files", "ypresets", path))
        return;
    Reading([&] {
        // The index is loaded before the lookup, so the folder pointer belongs to the tree as it
        // now is. If the folder has vanished, the throw below is shown by Reading and the export
        // never starts.
        collection.LoadPresetIndex();
        YXMLItem* folder = YPresetManager::FindFolder(collection.GetIndexRoot(), model.currentFolder);
        if (!folder) ThrowYException(YString("The folder has been changed by another instance."));
        YPresetBackup::ExportFolder(*folder, path);
    });
}

void YPresetWindow::ImportFolder() {
    YString path;
    if (!AskPath("ExportPresets", "Import a preset directory", false, "Preset files", "ypresets", path))
        return;
    const int32_t choice =
        ShowChoiceBox(*this, Line("Do you want to replace the contents of the selected folder?"),
                      Line("Replace"), Line("Keep both"), Line("Cancel"), 1);
    // 1 replaces the folder's contents and 2 keeps both; Cancel or any other answer leaves before
    // anything changes.
    if (choice != 1 && choice != 2) return;
    Changing([&] {
        const int32_t count =
            YPresetBackup::ImportFolder(collection, model.currentFolder, path, choice == 1, YString());
        YFormatter text{YString("{0} presets imported.")};
        text.AddInt(count);
        ShowInformationBox(*this, Line(text.GetResult()));
    });
    // An import can bring in sub-folders, so the tree is built anew, which also takes the
    // selection back to the root.
    RebuildFolderTree();
}

void YPresetWindow::Backup() {
    YString path;
    if (!AskPath("BackupPresets", "Backup presets for all VandrelProduction software", true,
                 "Preset backup files", "presetbackup", path))
        return;
    Reading([&] {
        YThreadPool pool;
        // Works on the common base folder, not on this window's collection alone.
        const YPresetBackupResult result = YPresetBackup::Backup(YPresetBackup::GetBaseFolder(), path, pool);
        ShowInformationBox(*this, Line(result.GetBackupText()));
    });
}

void YPresetWindow::Restore() {
    YString path;
    if (!AskPath("BackupPresets", "Restore presets from backup for all VandrelProduction software", false,
                 "Preset backup files", "presetbackup", path))
        return;
    Changing([&] {
        const YPresetBackupResult result = YPresetBackup::Restore(YPresetBackup::GetBaseFolder(), path);
        ShowInformationBox(*this, Line(result.GetRestoreText()));
    });
    // The restore works on the base folder without going through this collection, so the tree in
    // memory has to be read again after a success too. After a failure Changing has already done
    // so, and the second reload changes nothing further.
    collection.ReloadPresetTree();
    RebuildFolderTree();
}

// ---------------------------------------------------------------------------
// Presets

void YPresetWindow::LoadSelectedPreset() {
    const int32_t row = SelectedRow();
    if (row < 0) return;
    // The model makes the preset current only when the client applied it.
    Reading([&] { model.LoadRow(row); });
}

void YPresetWindow::SelectRowAndLoad(int32_t row) {
    if (row < 0 || row >= list->Count()) return;
    // LoadSelectedPreset takes its row from the list, so the selection must be set first.
    list->SelectIndex(row, true);
    ShowPresetInfo();
    LoadSelectedPreset();
}

void YPresetWindow::LoadRandomListedPreset() {
    const int32_t count = int32_t(model.GetRows().size());
    // An empty list has no row to draw, and a bound of 0 would leave the generator no valid
    // result.
    if (count == 0) return;
    // The generator the system's random features share.
    SelectRowAndLoad(int32_t(GlobalRandom.NextBelow(uint32_t(count))));
}

void YPresetWindow::LoadPreviousListedPreset() {
    const int32_t count = int32_t(model.GetRows().size());
    if (count == 0) return;
    // Adding the count keeps the sum from going negative and wraps the first row to the last. With
    // 5 rows, row 3 gives 2 and row 0 gives 4; no selection is treated as row 0 and also gives 4.
    SelectRowAndLoad((std::max(SelectedRow(), 0) + count - 1) % count);
}

void YPresetWindow::LoadNextListedPreset() {
    const int32_t count = int32_t(model.GetRows().size());
    if (count == 0) return;
    // With 5 rows, row 4 wraps to 0. No selection is -1, so the first press loads row 0.
    SelectRowAndLoad((SelectedRow() + 1) % count);
}

void YPresetWindow::AddPreset() {
    if (!tree->GetCurrentNode()) return;
    const int32_t row = SelectedRow();
    const YString proposal = row >= 0 ? model.GetRows()[size_t(row)].name : YString();
    YPresetNamePrompt* previous = YPresetClient::GetNamePrompt();
    // While the model adds the preset, the client asks for its name through this window's AskName.
    // The former prompt is put back right after, and since Changing swallows a YException, that
    // line is also reached when the addition fails.
    YPresetClient::SetNamePrompt(this);
    bool added = false;
    Changing([&] { added = model.AddPreset(proposal); });
    YPresetClient::SetNamePrompt(previous);
    // The flag stays false after a cancel or an exception, and the window then remains open.
    // Success closes it, so no refresh is needed.
    if (added) CloseWithResult(2);
}

void YPresetWindow::RenamePreset() {
    const int32_t row = SelectedRow();
    if (row < 0) return;
    // A copy, so its folder and position stay usable whatever happens to the model's rows in the
    // meantime.
    const YPresetRow selected = model.GetRows()[size_t(row)];
    YString name = selected.name;
    YString infoText;
    Reading([&] {
        collection.LoadPresetIndex();
        if (YXMLItem* folder = YPresetManager::FindFolder(collection.GetIndexRoot(), selected.folderPath)) {
            int32_t at = 0;
            // The counter moves only for presets, because the type test comes first and
            // short-circuits. For position 1 in a folder holding a preset, a sub-folder and a
            // preset, the third item is taken.
            for (YXMLItem* sub = folder->GetFirstSubItem(); sub; sub = sub->GetNext())
                if (YPresetManager::IsTreeItem(*sub, "preset") && at++ == selected.position)
                    infoText = sub->GetAttributeText(YHashedString::Copied("info"), YString());
        }
    });
    for (;;) {
        if (!RunEditDialogWithInfo(*this, YString::Static("Rename preset"), name,
                                   YString::Static("Information"), infoText, true,
                                   YTextInputFilter::AnyText(), false))
            return;
        if (CheckTypedName(*this, name)) break;
    }
    // The dialog was filled with the stored information, so renaming without touching that field
    // writes the same text back.
    Changing([&] { model.RenamePreset(row, name, infoText); });
    Refresh();
}

void YPresetWindow::ReplacePreset() {
    const int32_t row = SelectedRow();
    if (row < 0) return;
    const YString question =
        NamedPresets ? Question("Are you sure you want to replace the selected preset <cred>{0}</cred> ?",
                                model.GetRows()[size_t(row)].name)
                     : YString("Are you sure you want to replace the selected preset?");
    if (!ShowQuestionBox(*this, MarkupLabel(question), true)) return;
    bool replaced = false;
    Changing([&] { replaced = model.ReplacePreset(row); });
    // Closes only when the model reports success; a refusal or an error leaves the window open.
    if (replaced) CloseWithResult(2);
}

void YPresetWindow::DeletePreset() {
    const int32_t row = SelectedRow();
    if (!tree->GetCurrentNode() || row < 0) return;
    const YString question =
        NamedPresets ? Question("Are you sure you want to delete the selected preset <cred>{0}</cred> ?",
                                model.GetRows()[size_t(row)].name)
                     : YString("Are you sure you want to delete the selected preset?");
    if (!ShowQuestionBox(*this, MarkupLabel(question), true)) return;
    Changing([&] { model.DeletePreset(row); });
    // The refresh keeps the row number, so the preset after the deleted one becomes current. When
    // the last of 5 rows goes, row 4 is clamped to 3, the new last one.
    Refresh();
}

void YPresetWindow::ToggleFavourite() {
    const int32_t row = SelectedRow();
    if (row < 0) return;
    Changing([&] { model.ToggleFavourite(row); });
    Refresh();
}

void YPresetWindow::EditPresetInfo() {
    const int32_t row = SelectedRow();
    if (row < 0 || !info) return;
    // Editing starts from the text on display, which ShowPresetInfo sets whenever a row is
    // selected, so the field and the row belong together.
    YString text = info->GetText();
    if (!RunEditDialogMultiLine(*this, YString::Static("Edit preset information"), text, true,
                                YTextInputFilter::AnyText(), false))
        return;
    Changing([&] { model.EditPresetInfo(row, text); });
    Refresh();
}

void YPresetWindow::ClearSearch() {
    if (search) search->SetText(YString());
    // Refreshes here as well, so the full list returns whether or not SetText raises the change
    // event.
    Refresh();
}

void YPresetWindow::ShowPresetInfo() {
    const int32_t row = SelectedRow();
    if (!info || row < 0) return;
    const YPresetRow& selected = model.GetRows()[size_t(row)];
    YString text;
    // Finds the preset by its folder and its position among that folder's presets, since a row can
    // come from a sub-folder of the selected one. If the folder or preset is not found, the field
    // is emptied.
    if (YXMLItem* folder = YPresetManager::FindFolder(collection.GetIndexRoot(), selected.folderPath)) {
        int32_t at = 0;
        for (YXMLItem* sub = folder->GetFirstSubItem(); sub; sub = sub->GetNext())
            if (YPresetManager::IsTreeItem(*sub, "preset") && at++ == selected.position) {
                text = sub->GetAttributeText(YHashedString::Copied("info"), YString());
                break;
            }
    }
    info->SetText(text);
}

void YPresetWindow::MovePresetInList(YListEventRecord* record) {
    if (!record) return;
    const int32_t from = record->MoveFrom(), to = record->MoveTo();
    Changing([&] { model.MovePresetInList(from, to); });
    // Needed after a refused move too: the rows are taken from the model again, so the list can't
    // keep an order the collection doesn't have.
    Refresh();
}

void YPresetWindow::SubmitPreset() {
    const int32_t row = SelectedRow();
    if (row < 0) return;
    Changing([&] { model.SubmitPreset(row); });
    // Submitting also fetches the presets of the exchange, which may add folders, so the tree is
    // rebuilt and not just refreshed.
    RebuildFolderTree();
}

void YPresetWindow::DownloadPresets() {
    Changing([&] { model.DownloadPresets(); });
    RebuildFolderTree();
}

// ---------------------------------------------------------------------------
// The toggle and the menu

YPresetWindowHolder::~YPresetWindowHolder() {
    Close();
}

void YPresetWindowHolder::Close() {
    // Closing without a window does nothing, so the destructor and the bar's callback may call
    // this at any time, even twice. An open window is hidden before it is destroyed.
    if (!window) return;
    window->HideWindow();
    window.reset();
}

// Works as a toggle. A visible window is closed and the result is false. One that is hidden or has
// no size is closed and replaced by a new one, so the user doesn't have to click twice. True means
// that a new window is now showing.
bool ShowPresetsWindow(YPresetWindowHolder& holder, YPresetManager& collection, YControl& parent,
                       bool owned) {
    if (YPresetWindow* open = holder.Get()) {
        const YPoint shown = open->GetEffectiveSize();
        const bool visible = open->IsVisibleInTree() && shown.x > 0 && shown.y > 0;
        holder.Close();
        if (visible) return false;
    }
    try {
        holder.window = std::make_unique<YPresetWindow>(collection, parent);
        YControl* root = parent.GetRoot();
        if (owned || (root && root->Has(YControlFlag::ShownAsWindow)))
            holder.window->ShowModeless();
        else
            holder.window->ShowWindow();
        return true;
    } catch (const YException& e) {
        // The window may have been made and then failed to show, so the holder drops it. Otherwise
        // the next call would find it and take it for an open one.
        holder.window.reset();
        ShowErrorBox(parent, Line(e.GetMessage()));
        return false;
    }
}

void AddPresetsMenuEntries(YPresetManager& collection, YMenu& menu, bool withEdit) {
    for (const YPresetMenuEntry& entry : collection.GetPresetsMenuEntries(withEdit)) {
        // Presets are plain one-line rows; the commands carry their help.
        if (entry.value < YPresetManager::kMenuAdd)
            menu.AddItem(YListItem::FromTextAndIcon(entry.text, -1, entry.value, false));
        else
            menu.AddItem(new YListItem(entry.text, entry.help, entry.icon, entry.value));
    }
}

int32_t ShowPresetsMenu(YPresetManager& collection, YControl& parent, bool withEdit) {
    if (!collection.IsInUse()) return 0;
    // Stays -1 when the menu is dismissed, and that value is passed on to the collection like any
    // choice.
    int64_t chosen = -1;
    {
        // The inner block destroys the menu before the choice is carried out, so the menu is gone
        // by the time the chosen command runs.
        const std::unique_ptr<YMenu> menu(new YMenu(&parent, YString::Static("PresetsMenu")));
        AddPresetsMenuEntries(collection, *menu, withEdit);
        if (menu->ShowModal() == 1) chosen = menu->resultId;
    }
    return collection.ChoosePresetsMenuEntry(int32_t(chosen));
}

void ConnectPresetsWindow(YPresetsBar& bar, YPresetManager& collection, YPresetWindowHolder& holder) {
    // Both callbacks hold references, so the collection and the holder must outlive the bar or at
    // least its last call to them.
    bar.showPresetWindow = [&collection, &holder](YControl& control) {
        return ShowPresetsWindow(holder, collection, control, false);
    };
    bar.closePresetWindow = [&holder] { holder.Close(); };
}
