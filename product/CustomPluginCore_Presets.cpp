/*
 * Finds, checks, writes and reads the preset trees and files of each preset ID, and checks the
 * trees that states are loaded from. A load goes from StepPreset or LoadCurrentPreset through
 * LoadPreset and LoadPresetFile to LoadPresetTree, which has the whole tree checked before it
 * changes a value. A save goes from SavePresetFile to SavePresetTree and then to disk. The methods
 * share the description's scopes, where index 0 is the main preset, and its active slot, which
 * decides whether the A or the B names are read and written. Current preset names change only
 * after the file work has succeeded.
 */
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <optional>

#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YHashedString.h"
#include "core/YTextCompare.h"
#include "core/YTextInputFilter.h"
#include "io/module/YWarningBox.h"
#include "io/streams/YFileStream.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YStore.h"
#include "plugin/core/YAudioPluginInterface.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetNames.h"
#include "product/CustomPluginCore.h"
#include "runtime/YFile.h"

namespace CustomPluginPresetsDetail {

YString Text(const char* text) {
    return YString::ConstructAnsi(text);
}

// Guards the string MachineRoot returns. It is not recursive, so GetPresetFolder holds it only
// while it copies the root and never across its call to itself.
std::mutex machineRootLock;
YString& MachineRoot() {
    static YString root(YLIB_INSTALL_SHARE_DIR);
    return root;
}

// SavePresetTree and LoadPresetFile both pass scope names through this to name the sub-items of
// "Presets". The two must keep using the same filter, or a saved entry is not found again on
// loading.
YString KeepLettersAndDigits(const YString& text) {
    YString result = text;
    FilterCharacters(result, YTextInputFilter::Alphanumeric());
    return result;
}

// The fallback stands in only for a missing attribute; one that is present but empty gives its own
// empty text.
YString AttributeText(const YXMLItem& tree, const char* name, const YString& fallback) {
    const YXMLAttribute* attribute = tree.FindAttribute(YHashedString::Copied(name));
    return attribute ? attribute->GetValue().GetString() : fallback;
}

// Picks the files StepPreset goes through, by extension alone and with case ignored, so
// "Deep.PRESET" is listed too. What a file holds is tested only when it is loaded.
class PresetFileFilter final : public YFileNameFilter {
public:
    bool Accept(const YString& name) const override {
        return CompareTextNoCase(YFile::GetExtension(name), YString("preset")) == 0;
    }
};

// The number a preset value's attribute is named by ("1", "2", ...), or -1.
int32_t PresetValueNumber(const YShortString& name) {
    // Nine digits at most keep the sum below within int32_t: 999999999 fits, while ten digits
    // could overflow. A longer name is therefore not a number here.
    if (name.Length() == 0 || name.Length() > 9) return -1;
    int32_t number = 0;
    for (int32_t i = 0; i < name.Length(); i++) {
        if (name[i] < u'0' || name[i] > u'9') return -1;
        // "12" runs 0 * 10 + 1 = 1, then 1 * 10 + 2 = 12. Leading zeros are accepted, so "007"
        // gives 7.
        number = number * 10 + (name[i] - u'0');
    }
    return number;
}

// True when a stored preset value reads as a finite number (blanks around it
// allowed), whatever the process's locale.
bool IsPresetNumber(const YString& text) {
    // from_chars skips no blanks itself, so they are trimmed first. The casts to unsigned char are
    // needed because isspace is undefined for negative char values, which UTF-8 bytes above 127
    // can be.
    const std::string bytes = text.ToUtf8();
    size_t begin = 0, end = bytes.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(bytes[begin]))) begin++;
    while (end > begin && std::isspace(static_cast<unsigned char>(bytes[end - 1]))) end--;
    double number = 0;
    const auto [stop, error] = std::from_chars(bytes.data() + begin, bytes.data() + end, number);
    // The whole trimmed text must be used up, so "0.5x" fails because stop lies before the end.
    // from_chars also reads "inf" and "nan", which isfinite turns away, and "1e999" fails with a
    // range error.
    return begin < end && error == std::errc() && stop == bytes.data() + end && std::isfinite(number);
}

// A tree of another kind or product would load as the defaults: it is
// refused by a key that this product's trees of the kind never hold.
constexpr const char* kNotAPreset =
    "This is not a preset of {0}: it holds \"{1}\", which its presets never do.";
constexpr const char* kNotAState = "This is not a state of {0}: it holds \"{1}\", which its states never do.";
// A tree that holds nothing of the product (<foo/>, <preset/>) would load as
// the defaults as well.
constexpr const char* kNoPreset =
    "This is not a preset of {0}: it holds none of the values its presets hold.";
constexpr const char* kNoState = "This is not a state of {0}: it holds none of the items its states hold.";

// The product's name goes into {0} and the refused key into {1}. The formats for a tree that holds
// nothing have no {1}, so their callers leave the key out.
[[noreturn]] void RefuseTree(const char* format, const YString& product, const YString& key = YString()) {
    YFormatter formatter{YString::Static(format)};
    formatter.AddText(product).AddText(key);
    throw YException::FromFormatter(YString(), formatter, YException::kData);
}

// Whether an item holds anything: a value, an attribute or a sub-item.
bool HoldsAnything(const YXMLItem& item) {
    // Lets the tree checks tell a module's element with content from a bare one: the bare one is a
    // known name but does not prove that the tree belongs to the product.
    return !item.GetValue().IsEmptyText() || item.GetAttributes().GetFirst() || item.GetFirstSubItem();
}

// One warning line for a step's skipped files, however many there were:
// the first, its reader's reason and how many there were.
void ReportSkippedPresets(const YString& first, const YString& reason, int32_t count, bool loaded) {
    const char* format =
        loaded ? (count == 1 ? "The preset \"{0}\" could not be loaded and was skipped: {2}"
                             : "The preset \"{0}\" and {1} more could not be loaded and were skipped; the "
                               "first: {2}")
               : (count == 1 ? "The preset \"{0}\" could not be loaded, the current one stays: {2}"
                             : "None of the {3} presets could be loaded, the current one stays; the first, "
                               "\"{0}\": {2}");
    // The order of the calls sets the placeholders: {0} first file, {1} count - 1, {2} reason, {3}
    // count. With three refused files the text says "and 2 more" if a later one loaded, and "None
    // of the 3 presets" if not.
    YFormatter formatter{YString::Static(format)};
    formatter.AddText(first).AddInt(count - 1).AddText(AsOneLine(reason)).AddInt(count);
    ShowWarningBox(formatter.GetResult());
}

} // namespace CustomPluginPresetsDetail

// Takes effect at the next GetPresetFolder call. A user's folder that already exists is not seeded
// again from the new root.
void CustomPluginCore::SetMachinePresetRoot(const YString& root) {
    std::lock_guard<std::mutex> lock(CustomPluginPresetsDetail::machineRootLock);
    CustomPluginPresetsDetail::MachineRoot() = root;
}

// --- Preset IDs and the A/B slots ---

uint32_t CustomPluginCore::FindPresetID(const YString& id) const {
    // The first scope that matches wins. Callers treat index 0 as the main preset, which covers
    // the public multiparameters and all stored modules, and higher indices as scopes with their
    // own lists.
    const std::vector<YPresetScope>& scopes = description->scopes;
    for (size_t i = 0; i < scopes.size(); i++)
        if (CompareTextNoCase(scopes[i].name, id) == 0) return uint32_t(i);
    ThrowYException(YString("Unknown preset ID."));
}

YPresetScope& CustomPluginCore::ScopeOf(const YString& id) {
    const uint32_t index = FindPresetID(id);
    if (index >= description->scopes.size()) ThrowYException(YString("Internal preset system failure."));
    return description->scopes[index];
}

// The reference is writable, and saving and loading assign through it. It belongs to the slot
// active at the time of the call, so fetch it again after a switch between A and B.
YString& CustomPluginCore::GetCurrentPresetName(const YString& id) {
    YPresetScope& scope = ScopeOf(id);
    return description->activeSnapshot == 0 ? scope.presetNameA : scope.presetNameB;
}

YString& CustomPluginCore::GetCurrentPresetFolder(const YString& id) {
    YPresetScope& scope = ScopeOf(id);
    return description->activeSnapshot == 0 ? scope.folderA : scope.folderB;
}

void CustomPluginCore::ToggleCompareSlot() {
    SelectSnapshot(description->activeSnapshot == 0 ? 1 : 0);
}

void CustomPluginCore::CopyCompareSlot() {
    // The capture comes first so that edits made since the last one are in the active slot before
    // it is copied. With A active, snapshots[1] then takes snapshots[0], and each scope's B folder
    // and name take the A ones.
    CaptureSnapshot();
    YPluginDescription& d = *description;
    const bool fromA = d.activeSnapshot == 0;
    d.snapshots[fromA ? 1 : 0] = d.snapshots[fromA ? 0 : 1];
    for (YPresetScope& scope : d.scopes) {
        if (fromA) {
            scope.folderB = scope.folderA;
            scope.presetNameB = scope.presetNameA;
        } else {
            scope.folderA = scope.folderB;
            scope.presetNameA = scope.presetNameB;
        }
    }
}

void CustomPluginCore::RandomizePresetID(const YString& id, bool smallSteps) {
    GetAutomation().GetUndo().UndoStoreSettings(false);
    const uint32_t k = FindPresetID(id);
    YMultiParameterList& list = GetMultiParameters();
    // A scope's list holds zero-based indices, unlike the one-based attribute names in preset
    // files.
    if (k > 0) {
        // Numbers that name no multiparameter (0 or past the count) are skipped.
        for (int32_t index : description->scopes[k].multiParameters)
            if (index >= 0 && index < list.GetCount()) list.Get(index)->Randomize(smallSteps);
        return;
    }
    // "publicmulti" comes from the description and may exceed the number of multiparameters, so
    // the smaller of the two ends the loop.
    for (int32_t i = 0; i < std::min(GetPublicMulti(), list.GetCount()); i++)
        list.Get(i)->Randomize(smallSteps);
}

// --- Preset folders and files ---

YString CustomPluginCore::GetPresetFolder(const YString& id, bool machineWide) {
    using CustomPluginPresetsDetail::AttributeText;
    const YXMLItem& tree = description->GetTree();
    YString company = AttributeText(tree, "company", CustomPluginPresetsDetail::Text("QuorvaneDigital"));
    // Only the company loses its whitespace; the product's name becomes a folder name with its
    // blanks kept.
    company.RemoveWhitespace();
    const YString name = AttributeText(tree, "name", GetNames().displayName);
    YString base;
    if (machineWide) {
        // The root is copied inside this block, so the lock is free again before any work on the
        // file system.
        std::lock_guard<std::mutex> lock(CustomPluginPresetsDetail::machineRootLock);
        base = CustomPluginPresetsDetail::MachineRoot();
    } else {
        base = YFile::GetSystemFolder(YFile::kDocumentsFolder);
    }
    if (base.IsEmpty()) ThrowYException(YString("There is no documents folder for the presets."));
    CheckFileName(company);
    CheckFileName(name);
    YString folder = YFile::CombinePath(YFile::CombinePath(base, company), name);
    if (!id.IsEmpty()) {
        // Each ID gets an "@" folder inside the product's own, so "Drums" lies in "@Drums".
        // StepPreset relies on the "@" to keep these files out of the main preset's list. An empty
        // id gives the product's own folder.
        YString sub("@");
        sub.Append(id);
        CheckFileName(sub);
        folder = YFile::CombinePath(folder, sub);
    }
    if (machineWide) return folder;
    // The first use seeds the user's folder from the machine-wide one, which
    // the plug-in only reads.
    if (!YFile::IsDirectory(folder)) {
        // Failed seeding is only reported, since the presets can do without the machine-wide
        // files. The call with machineWide set returns before this block, so the recursion is one
        // level deep and creates nothing there.
        try {
            const YString machine = GetPresetFolder(id, true);
            YFile::CreatePath(folder);
            if (YFile::IsDirectory(machine)) YFile::CopyTree(machine, folder);
        } catch (const YException& e) {
            ShowWarningBoxRef(e.GetMessage());
        }
    }
    // Repeated after the block above, so that the folder is still created when seeding threw
    // before it got that far.
    YFile::CreatePath(folder);
    return folder;
}

YString CustomPluginCore::GetPresetFilePath(const YString& subfolder, const YString& name,
                                            const YString& id) {
    // Both parts are checked before they are joined to anything. The name comes without its
    // extension, which is added below.
    CheckRelativeFolder(subfolder);
    CheckFileName(name);
    const YString folder = GetPresetFolder(id, false);
    YString fileName = name;
    fileName.Append(YString(".preset"));
    const YString path = YFile::CombinePath(YFile::CombinePath(folder, subfolder), fileName);
    // The checks above keep the path below the folder; the canonical form confirms it.
    YString root = YFile::GetAbsolutePath(folder);
    // The closing slash makes the comparison stop at a folder boundary: without it, "/p/Name2/x"
    // would pass as lying below "/p/Name". The path must also be longer than the root, so the
    // folder itself is refused.
    root.Append(u'/');
    const YString absolute = YFile::GetAbsolutePath(path);
    if (absolute.Length() <= root.Length() || CompareTextNoCase(absolute.Mid(0, root.Length()), root) != 0)
        ThrowYException(YString("The preset path leaves the preset folder."), YException::kBadArgument);
    return path;
}

void CustomPluginCore::SavePresetTree(YXMLItem& tree, const YString& id) {
    const uint32_t k = FindPresetID(id);
    YPluginDescription& d = *description;
    YMultiParameterList& list = GetMultiParameters();
    // An index for which the list returns null writes nothing.
    auto writeValue = [&](int32_t index) {
        if (YMultiParameter* multi = list.Get(index)) multi->SavePresetValue(tree, true);
    };
    // kWriting is what makes this a save: LoadPresetTree makes the same StoreLock calls on the
    // modules with a store of mode 0, which reads.
    YXMLStore store{YXMLStore::kWriting, &tree};
    const bool preset = IsPresetStore(store);
    auto storeEntry = [&](const YStoredModule& entry) {
        if (!entry.plugin || (!entry.presets && preset)) return;
        YXMLStore sub = MakeSubStore(store, tree.GetOrAddSubItem(entry.id));
        entry.plugin->GetStateStore().StoreLock(sub);
    };
    // Another ID's preset holds just its own multiparameters and modules; "Presets" is written for
    // the main one alone.
    if (k > 0) {
        for (int32_t index : d.scopes[k].multiParameters) writeValue(index);
        for (const YStoredModule& entry : d.scopes[k].modules) storeEntry(entry);
        return;
    }
    for (int32_t i = 0; i < GetPublicMulti(); i++) writeValue(i);
    for (const YStoredModule& entry : d.storedModules) storeEntry(entry);
    YXMLItem& others = tree.GetOrAddSubItem(YString("Presets"));
    // Starts at 1 because scope 0 is the preset being saved. Each other scope stores what is
    // current in the active slot: for folder "Bass" and preset "Deep", the item's value is "Bass"
    // and its "name" attribute "Deep".
    for (size_t i = 1; i < d.scopes.size(); i++) {
        YXMLItem& item =
            others.GetOrAddSubItem(CustomPluginPresetsDetail::KeepLettersAndDigits(d.scopes[i].name));
        const bool a = d.activeSnapshot == 0;
        item.Value().Clear();
        item.Value().SetText(a ? d.scopes[i].folderA : d.scopes[i].folderB);
        YVariant name;
        name.SetText(a ? d.scopes[i].presetNameA : d.scopes[i].presetNameB);
        item.SetAttribute(YHashedString::Copied("name"), name);
    }
}

// Only reads the tree and throws at the first thing that does not fit, so LoadPresetTree can call
// it before it touches anything. k must be a valid scope index, as FindPresetID returns it.
void CustomPluginCore::CheckPresetTree(const YXMLItem& tree, uint32_t k) const {
    using namespace CustomPluginPresetsDetail;
    const YPluginDescription& d = *description;
    for (const YXMLAttribute* a = tree.GetAttributes().GetFirst(); a; a = a->next) {
        // Attribute names count from 1 and scope lists from 0, so "3" is looked up as index 2. For
        // the main preset with eight public multiparameters, "1" to "8" pass, and "0" and "9" are
        // refused.
        const int32_t number = PresetValueNumber(a->GetName().Text());
        const std::vector<int32_t>& listed = d.scopes[k].multiParameters;
        const bool stored =
            number >= 1 && (k == 0 ? number <= GetPublicMulti()
                                   : std::find(listed.begin(), listed.end(), number - 1) != listed.end());
        const YString key(a->GetName().Text());
        if (!stored) RefuseTree(kNotAPreset, GetDisplayName(), key);
        const YString text = a->GetValue().GetString();
        if (!IsPresetNumber(text)) {
            YFormatter formatter{YString::Static("The preset value {0}=\"{1}\" is not a number.")};
            formatter.AddText(key).AddText(text);
            throw YException::FromFormatter(YString(), formatter, YException::kData);
        }
    }
    const std::vector<YStoredModule>& modules = k == 0 ? d.storedModules : d.scopes[k].modules;
    bool holdsModule = false;
    for (const YXMLItem* sub = tree.GetFirstSubItem(); sub; sub = sub->GetNext()) {
        // "Presets" is allowed in the main preset but does not count as content: a tree with
        // nothing else is refused at the end.
        bool known = k == 0 && CompareTextNoCase(sub->GetName(), YString::Static("Presets")) == 0;
        for (size_t i = 0; i < modules.size() && !known; i++)
            if (CompareTextNoCase(sub->GetName(), modules[i].id) == 0) {
                known = true;
                holdsModule = holdsModule || HoldsAnything(*sub);
            }
        if (!known) RefuseTree(kNotAPreset, GetDisplayName(), sub->GetName());
    }
    // Every attribute is one of the values by now.
    if (!tree.GetAttributes().GetFirst() && !holdsModule) RefuseTree(kNoPreset, GetDisplayName());
}

// The keys that name a scope are the base with the scope's name appended, so "PresetNameA" and the
// scope "Drums" give "PresetNameADrums". Case is ignored.
bool CustomPluginCore::IsStateKey(const YString& key) const {
    for (const char* fixed : {"Bypass", "Oversampling", "AB", "EditorSize2"})
        if (CompareTextNoCase(key, YString::Static(fixed)) == 0) return true;
    for (const YPresetScope& scope : description->scopes)
        for (const char* base : {"PresetFolderA", "PresetFolderB", "PresetNameA", "PresetNameB"}) {
            YString scoped = YString::Static(base);
            scoped.Append(scope.name);
            if (CompareTextNoCase(key, scoped) == 0) return true;
        }
    return false;
}

void CustomPluginCore::CheckStateTree(const YXMLItem& root) const {
    using namespace CustomPluginPresetsDetail;
    // The compact state is the core's own tree.
    if (options.multiParameterOptions & YPluginOptions::MultiParameters::kCompactState) return;
    // Set once an item of the product with content is met; a tree that ends without one is
    // refused.
    bool holdsItem = false;
    for (const YXMLAttribute* a = root.GetAttributes().GetFirst(); a; a = a->next) {
        const YString key(a->GetName().Text());
        // A number as attribute name marks a preset's value, and even "0" counts. Other unknown
        // names are let through, but they do not help to show that the tree is the product's.
        if (PresetValueNumber(a->GetName().Text()) >= 0) RefuseTree(kNotAState, GetDisplayName(), key);
        holdsItem = holdsItem || IsStateKey(key);
    }
    for (const YXMLItem* sub = root.GetFirstSubItem(); sub; sub = sub->GetNext()) {
        const bool snapshot = CompareTextNoCase(sub->GetName(), YString::Static("a")) == 0 ||
                              CompareTextNoCase(sub->GetName(), YString::Static("b")) == 0;
        bool known = snapshot;
        if (snapshot) {
            // A slot holds its values and nothing else.
            if (const YXMLItem* inner = sub->GetFirstSubItem())
                RefuseTree(kNotAState, GetDisplayName(), inner->GetName());
            // An empty slot element is accepted, yet does not count as content.
            holdsItem = holdsItem || !sub->GetValue().IsEmptyText();
        }
        for (size_t i = 0; i < description->storedModules.size() && !known; i++)
            if (CompareTextNoCase(sub->GetName(), description->storedModules[i].id) == 0) {
                known = true;
                holdsItem = holdsItem || HoldsAnything(*sub);
            }
        if (!known) RefuseTree(kNotAState, GetDisplayName(), sub->GetName());
    }
    if (!holdsItem) RefuseTree(kNoState, GetDisplayName());
}

void CustomPluginCore::LoadPresetTree(YXMLItem& tree, const YString& id) {
    // Another product's preset or a state would load as the defaults.
    CheckPresetTree(tree, FindPresetID(id));
    // Comes after the check, so a refused tree leaves no undo step, and before the first value
    // changes.
    GetAutomation().GetUndo().UndoStoreSettings(false);
    // With "resetonpreset" the blocks pass dry while the preset applies (they
    // only try the processing lock), and the plug-in starts afresh with it.
    // The parameter lock comes first, in the order every load takes them.
    std::optional<YScopedLock> parameterHold, processingHold;
    if (resetOnPreset) {
        parameterHold.emplace(Locks().GetParameterLock());
        processingHold.emplace(Locks().GetProcessingLock(), true, 1);
    }
    const uint32_t k = FindPresetID(id);
    YPluginDescription& d = *description;
    YMultiParameterList& list = GetMultiParameters();
    YXMLStore store{0, &tree};
    const bool preset = IsPresetStore(store);
    auto loadEntry = [&](const YStoredModule& entry) {
        if (!entry.plugin || (!entry.presets && preset)) return;
        YXMLStore sub = MakeSubStore(store, tree.GetOrAddSubItem(entry.id));
        entry.plugin->GetStateStore().StoreLock(sub);
    };
    // The mask keeps the index at 0 or 1. readValue passes the slot's values only for an index
    // they cover: with eight values, index 7 gets the array and index 8 gets null.
    std::vector<double>& slot = d.snapshots[d.activeSnapshot & 1];
    auto readValue = [&](int32_t index) {
        if (YMultiParameter* multi = list.Get(index))
            multi->LoadPresetValue(tree, size_t(index) < slot.size() ? slot.data() : nullptr, true);
    };
    // Modules load before the multiparameters, the reverse of saving, so whatever a value changes
    // in a module is not overwritten by that module's own load.
    if (k > 0) {
        for (const YStoredModule& entry : d.scopes[k].modules) loadEntry(entry);
        for (int32_t index : d.scopes[k].multiParameters) readValue(index);
    } else {
        for (const YStoredModule& entry : d.storedModules) loadEntry(entry);
        for (int32_t i = 0; i < GetPublicMulti(); i++) readValue(i);
    }
    // Restart runs with both locks still held, so no block is processed between the new values and
    // the fresh start. The locks are then given up before the host is called.
    if (resetOnPreset) {
        Restart();
        processingHold.reset();
        parameterHold.reset();
    }
    SendAllAutomationToHost();
    // Only a plug-in without a parent tells the host, and only if the host interface is of the
    // kind that takes the notice; otherwise the cast gives null and nothing is sent.
    if (!GetParent())
        if (auto* host = dynamic_cast<YAudioPluginInterface*>(GetHostInterface()))
            host->NotifyPresetChanged();
}

void CustomPluginCore::SavePresetFile(const YString& subfolder, const YString& name, const YString& id) {
    // Built and checked first, so a refused name or subfolder ends the save before anything is
    // written.
    const YString path = GetPresetFilePath(subfolder, name, id);
    YXMLItem tree(YString("preset"));
    // The flag must be on the root before SavePresetTree makes its store from the tree; the
    // loading side sets the same flag.
    tree.SetFlags(uint8_t(tree.GetFlags() | kStoreRootPreset));
    SavePresetTree(tree, id);
    YFile::CreatePath(YFile::GetDirectory(path));
    YXMLDocument::SaveToTextFile(tree, path, false);
    // Reached only when the file has been written; an exception before this leaves the current
    // preset as it was.
    GetCurrentPresetFolder(id) = subfolder;
    GetCurrentPresetName(id) = name;
}

void CustomPluginCore::LoadPresetFile(const YString& path, const YString& id) {
    // Called for its exception alone: an unknown ID ends here, before the file is touched.
    FindPresetID(id);
    // Tested before the file is opened, so an oversized one is never parsed.
    if (YFile::GetSize(path) > kMaxPresetFileBytes)
        ThrowYException(YString("The preset file is too large."), YException::kData);
    YXMLItem tree;
    {
        YFileStream stream(path, YFileStream::kRead);
        YXMLDocument::LoadStrict(tree, stream, kPresetLoadLimits);
    }
    tree.SetFlags(uint8_t(tree.GetFlags() | kStoreRootPreset));
    LoadPresetTree(tree, id);
    if (FindPresetID(id) != 0) return;
    // The main preset names the current presets of the other IDs.
    YPluginDescription& d = *description;
    // Without "Presets", or without an entry for a scope, that scope falls back to an empty folder
    // and the name "INIT". This runs after LoadPresetTree, so a refused preset leaves the other
    // IDs' names alone.
    const YXMLItem* others = tree.FindSubItem(YString("Presets"));
    for (size_t i = 1; i < d.scopes.size(); i++) {
        const YXMLItem* item =
            others ? others->FindSubItem(CustomPluginPresetsDetail::KeepLettersAndDigits(d.scopes[i].name))
                   : nullptr;
        YString folder = item ? item->GetValue().GetString() : YString();
        YString name = item ? CustomPluginPresetsDetail::AttributeText(*item, "name", YString()) : YString();
        if (name.IsEmpty()) name = YString("INIT");
        // A name or folder that could leave the preset folder is not taken over.
        try {
            CheckRelativeFolder(folder);
            CheckFileName(name);
        } catch (const YException&) {
            // Both are reset even if only one was refused, so that a folder is never paired with a
            // name from elsewhere.
            folder = YString();
            name = YString("INIT");
        }
        (d.activeSnapshot == 0 ? d.scopes[i].folderA : d.scopes[i].folderB) = folder;
        (d.activeSnapshot == 0 ? d.scopes[i].presetNameA : d.scopes[i].presetNameB) = name;
    }
}

void CustomPluginCore::LoadPreset(const YString& subfolder, const YString& name, const YString& id) {
    LoadPresetFile(GetPresetFilePath(subfolder, name, id), id);
    GetCurrentPresetFolder(id) = subfolder;
    GetCurrentPresetName(id) = name;
}

void CustomPluginCore::LoadCurrentPreset(const YString& id) {
    // Copies, because the getters return references to the very fields LoadPreset assigns.
    const YString folder = GetCurrentPresetFolder(id), name = GetCurrentPresetName(id);
    LoadPreset(folder, name, id);
}

void CustomPluginCore::StepPreset(int32_t step, const YString& id) {
    // Also creates and seeds the user's folder when it is missing, so the first step already finds
    // the machine-wide presets.
    const YString folder = GetPresetFolder(id, false);
    YStringArray files;
    CustomPluginPresetsDetail::PresetFileFilter filter;
    YFile::GetFileList(false, true, folder, folder, true, files, &filter, nullptr);
    // The sorted order is the order of the steps; the search and the wrapping below work on
    // positions in it.
    files.SortWith(&ComparePresetPaths);
    YStringArray list;
    const bool main = FindPresetID(id) == 0;
    for (int32_t i = 0; i < files.Count(); i++) {
        bool other = false;
        // A "@" anywhere in a listed path keeps the file out of the main preset's steps.
        for (int32_t j = 0; j < files[i].Length() && !other; j++) other = files[i][j] == u'@';
        if (!(main && other)) list.Add(files[i]);
    }
    const int32_t count = list.Count();
    if (count == 0) return;
    // Put together as subfolder, name and extension to match the form of the list's entries. If
    // the file is gone or was never saved, at stays -1.
    YString current = GetCurrentPresetName(id);
    current.Append(YString(".preset"));
    current = YFile::CombinePath(GetCurrentPresetFolder(id), current);
    int32_t at = -1;
    for (int32_t i = 0; i < count && at < 0; i++)
        if (CompareTextNoCase(list[i], current) == 0) at = i;
    // The remainder of a negative number is negative in C++, hence the added count: with five
    // files, stepping by -1 from 0 gives (-1 + 5) % 5 = 4. Without a current file, the step starts
    // at the first entry in either direction.
    const int32_t first = at < 0 ? 0 : ((at + step) % count + count) % count;
    // A file that cannot be loaded is skipped for the next one in the
    // arrow's direction; each file is tried once, so a step ends after one
    // round. The current preset is not reloaded at its end: that would drop
    // the user's edits. A list of it alone reloads it, as the arrows did.
    const int32_t direction = step < 0 ? -1 : 1;
    // Leaves out the current preset when there are others. With five files, at = 2 and step 1, the
    // tries are 3, 4, 0 and 1, ending before 2.
    const int32_t others = at >= 0 && count > 1 ? count - 1 : count;
    YString skipped, reason;
    int32_t refused = 0;
    bool loaded = false;
    for (int32_t tried = 0; tried < others && !loaded; tried++) {
        const YString& entry = list[((first + tried * direction) % count + count) % count];
        try {
            // "Bass/Deep.preset" loads as subfolder "Bass" and name "Deep". LoadPreset makes it
            // current only if it returns, so a refused file leaves the names alone for the next
            // try.
            LoadPreset(YFile::GetDirectory(entry), YFile::GetFileNameWithoutExtension(entry), id);
            loaded = true;
        } catch (const YException& refusal) {
            // Counts each refused file but keeps only the first one's path and message. Exceptions
            // of other types are not caught and end the step.
            if (refused++ > 0) continue;
            skipped = entry;
            reason = refusal.GetMessage();
        }
    }
    if (refused > 0) CustomPluginPresetsDetail::ReportSkippedPresets(skipped, reason, refused, loaded);
}

bool CustomPluginCore::GetPresetFolders() const {
    return description->GetOption("presetfolders", 1) != 0;
}

bool CustomPluginCore::GetPresetFoldersShow() const {
    // Off when the description lacks the option, whereas "presetfolders" is on.
    return description->GetOption("presetfoldersshow", 0) != 0;
}
