/*
 * Builds and runs the product without its editor. The constructor reads one embedded description
 * into the description tree, which the later creation steps take their settings from, and
 * Initialize loads a second one into the module chain. Store serves for both saving and loading,
 * and works on the product's state or, while storingContents is set, on the chain's contents. The
 * public multiparameters' values are kept in two snapshots, A and B; a switch or a load puts the
 * active one back through ApplyPublicValue, which passes each value on to the linked parameters.
 */
#include "product/CustomPluginCore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YHashedString.h"
#include "core/YTextCompare.h"
#include "io/module/YWarningBox.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLBinaryValue.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "modules/companions/YCompanionModules.h"
#include "modules/dynamics/YZestraComp.h"
#include "parameters/YStore.h"
#include "parameters/YValue.h"
#include "plugin/core/YPluginConfiguration.h"
#include "plugin/core/YPluginContext.h"
#include "plugin/midi/YMultiParameter.h"
#include "presets/YPresetManagerPluginGroupBase.h"
#include "product/YProductDescriptions.h"
#include "product/YProductIdentity.h"
#include "runtime/YFile.h"

namespace CustomPluginDetail {

YString Text(const char* text) {
    return YString::ConstructAnsi(text);
}

// Reads an embedded description (zlib-compressed YBX) in place.
void LoadEmbedded(YXMLItem& tree, const uint8_t* bytes, size_t size) {
    YMemoryStream stream;
    // The cast is there only because AttachExternal takes a writable pointer; the bytes are
    // constant data and must not be written through this stream.
    stream.AttachExternal(const_cast<uint8_t*>(bytes), int64_t(size));
    YXMLDocument::LoadStrict(tree, stream);
}

// The text split at commas, each part trimmed of characters up to blank;
// empty parts are dropped.
std::vector<YString> SplitList(const YString& text) {
    std::vector<YString> parts;
    int32_t start = 0;
    // The loop runs one past the last character so that the end of the text closes the last part
    // as a comma would. " a, ,b" gives "a" and "b".
    for (int32_t i = 0; i <= text.Length(); ++i) {
        if (i < text.Length() && text[i] != u',') continue;
        int32_t first = start, last = i;
        while (first < last && text[first] <= u' ') ++first;
        while (last > first && text[last - 1] <= u' ') --last;
        if (last > first) parts.push_back(text.Mid(first, last - first));
        start = i + 1;
    }
    return parts;
}

// An optional '-' and digits; parsing stops at the first other character.
int32_t LeadingInteger(const YString& text) {
    // Text without leading digits gives 0, which callers that count from 1 can tell from a real
    // number. "-12x" gives -12.
    int32_t i = 0;
    while (i < text.Length() && text[i] <= u' ') ++i;
    const bool negative = i < text.Length() && text[i] == u'-';
    if (negative) ++i;
    // The value is capped at 2^32 after each digit, so a long run of digits cannot overflow 64
    // bits, and the clamp at the end brings it into 32 bits: "99999999999" gives 2147483647.
    int64_t value = 0;
    for (; i < text.Length() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - u'0'), int64_t(1) << 32);
    return int32_t(std::clamp<int64_t>(negative ? -value : value, INT32_MIN, INT32_MAX));
}

} // namespace CustomPluginDetail

using namespace CustomPluginDetail;

CustomPluginCore::CustomPluginCore(const YPluginCreationInfo& info)
    : YXXX1Plugin(info), description(std::make_unique<YPluginDescription>()), module(info.module) {
    // An empty product name falls back to the built-in one.
    SetNames(info.productName.IsEmpty() ? Text("OstrelCompressor") : info.productName, YString());
    // The chain's meters drive the product's meter multiparameters.
    SetFxOption(FxOptions::kMetersOn, true);
    SyncABSwitches();
    // The tree has to be filled before the next line reads the automation groups from it, and
    // before CreateParameters asks it for options.
    LoadEmbedded(description->GetTree(), kProductDescription, kProductDescriptionSize);
    ReadAutomationGroupOptions(Context().automationGroups, description->GetTree());
    // The check captures this, so the state store must not call it once the plug-in is destroyed.
    GetStateStore().treeCheck = [this](const YXMLItem& root) { CheckStateTree(root); };
}

// Copies the automation groups read in the constructor into the places where modulators and
// modules look for them. These settings decide what gets created, so a change made after creation
// comes too late.
void CustomPluginCore::ApplyAutomationGroups() {
    YPluginContext& context = Context();
    const YAutomationGroupOptions& groups = context.automationGroups;
    YModulatorShapeFeatures& shape = options.modulatorShapeFeatures;
    shape.stepSequencer = groups.oscAutomateStepSequencer != 0;
    shape.customShape = groups.oscAutomateCustomShape != 0;
    shape.shapeTransformations = groups.oscAutomateTransform != 0;
    shape.shapeHarmonics = groups.oscAutomateShapeHarmonics != 0;
    shape.harmonics = groups.oscAutomateHarmonics != 0;
    // Only the lowest bit counts here, unlike the other groups, where any value but 0 switches on:
    // 2 leaves the curve points off, 3 turns them on.
    options.modulatorCurvePoints = (groups.modulatorAutomateShape & 1) != 0;
    context.sideChainCurveTargets = groups.zestraCompAutomateFollowerEq != 0;
    context.transformationCurveTargets = groups.zestraCompAutomateFollowerTransform != 0;
}

CustomPluginCore::~CustomPluginCore() = default;

// --- Parameters ---

void CustomPluginCore::CreateParameters() {
    YXXX1Plugin::CreateParameters();
    // Before the modulators and the chain's modules are made.
    ApplyAutomationGroups();
    const YPluginDescription& d = *description;
    // A missing option counts as 0 and a negative one is raised to 0, here and for the modulators
    // and controllers below.
    options.multiParameterCount = std::max(0, d.GetOption("multi", 0));
    // The modulators the second description's "LFOs" sets up.
    options.modulatorCount = std::max(0, d.GetOption("mod", 0));
    options.midiControllerCount = std::max(0, d.GetOption("midi", 0));
    // Hosts see the multiparameters only.
    options.optionFlagsH |= YPluginOptions::H::kHostSeesMultiParameters | YPluginOptions::H::kProductShell;
    resetOnPreset = d.GetOption("resetonpreset", 0) != 0;
    // The chain's modules, attached after this, take the short ids over.
    options.optionFlagsA |= YPluginOptions::A::kShortIds;
    // A side chain adds a second bus on the output side as well as the input side, so the two
    // counts stay equal.
    inputBusCount = outputBusCount = d.GetOption("sidechain", 0) != 0 ? 2 : 1;
    // Without a side-chain bus the modulators follow the main input only.
    SetModulatorAudioAbility(inputBusCount > 1 ? 2 : 1);
    // The configuration keeps its own copy of the input count, so the two have to be set together.
    configuration.inputBusCount = inputBusCount;
    description->ApplyOptions();
    // Real-time and offline processing get the same block size, 32 unless the description names
    // another, so both move the modulators in equal steps.
    const int32_t blockSize = d.GetOption("smartinterpolation", 32);
    Context().maxLFOBlockSize = blockSize;
    Context().maxLFOBlockSizeOffline = blockSize;
    Context().dynamicsModulatorCount = std::max(0, Context().automationGroups.zestraCompModulators);
}

void CustomPluginCore::SetupChannels() {
    YXXX1Plugin::SetupChannels();
    // The base class's channel setup comes first; the ignore marks then go on the multiparameters
    // in the list at this point. Initialize repeats the call after the chain has loaded.
    ApplyIgnoredMultiParameters();
}

// The description lists the multiparameters to leave out, counted from 1: "3,7" marks indexes 2
// and 6. Without the item nothing is touched, so flags set elsewhere stay.
void CustomPluginCore::ApplyIgnoredMultiParameters() {
    const YXMLItem* ignored = description->GetTree().FindSubItem(Text("ignoremultiparameters"));
    if (!ignored) return;
    YMultiParameterList& list = GetMultiParameters();
    // All are made storable first, so a repeated call does not depend on marks left by the one
    // before.
    for (int32_t i = 0; i < list.GetCount(); ++i) list.Get(i)->GetPresentation().storable = true;
    const YString text = ignored->GetValue().GetString();
    int32_t start = 0;
    for (int32_t i = 0; i <= text.Length(); ++i) {
        if (i < text.Length() && text[i] != u',') continue;
        const int32_t number = LeadingInteger(text.Mid(start, i - start));
        start = i + 1;
        // Empty text reads as 0 and is refused too, so an empty item or a trailing comma throws
        // just as a number past the end of the list does.
        if (number < 1 || number > list.GetCount())
            ThrowYException(Text("Incorrect ignore multiparameters settings."));
        list.Get(number - 1)->GetPresentation().storable = false;
        list.Get(number - 1)->GetPresentation().storableInPresets = false;
    }
}

double CustomPluginCore::GetOversampledClipLevel() {
    // Without a ceiling parameter the base class decides. With one, the level at the start of its
    // gain ramp is the clip level, so moving that parameter moves the clip point; the step is not
    // used.
    if (!ceilingParameter) return YXXX1Plugin::GetOversampledClipLevel();
    auto* ranged = dynamic_cast<YRangedParameter*>(ceilingParameter);
    double start = 0.0, step = 0.0;
    // Kinds without a gain ramp answer 0, as the level of a gain kind at silence.
    if (ranged) ranged->GetGainRamp(1, start, step, 1.0);
    return start;
}

// Keeps a plain pointer into the host table, which goes on owning the parameter. It is cleared
// first, so a description without "CeilingParam" leaves null and the base class's clip level
// applies. A name that is given but not found is an error, not a silent fallback.
void CustomPluginCore::FindCeilingParameter() {
    ceilingParameter = nullptr;
    const YXMLAttribute* name = description->GetTree().FindAttribute(YHashedString::Copied("CeilingParam"));
    if (!name) return;
    YHostParameterTable& table = GetHostTable();
    const int32_t row = table.FindParameter(name->GetValue().GetString());
    if (row < 0 || row >= table.GetTableSize())
        ThrowYException(Text("Ceiling parameter has not been found."));
    ceilingParameter = table.GetParameter(row);
}

// The base class makes its own selection first, then the flag is set or cleared on every
// multiparameter, so nothing it chose for them survives. With 8 public ones, indexes 0 to 7 can be
// automated and the rest cannot.
void CustomPluginCore::SelectAutomatableParameters() {
    YXXX1Plugin::SelectAutomatableParameters();
    YMultiParameterList& list = GetMultiParameters();
    const int32_t publicCount = GetPublicMulti();
    for (int32_t i = 0; i < list.GetCount(); ++i)
        list.Get(i)->GetValueParameter().SetOption(YParameterFlags::kAutomatable, i < publicCount);
}

// --- Initialisation ---

void CustomPluginCore::Initialize() {
    // The chain's load below decides which optional parameters the product's
    // own link owners offer.
    SetStateLoadFollows(true);
    // The base class comes first, then the chain is loaded into what it set up. The steps after
    // the load rely on it: they adjust the multiparameters as the chain left them, or look up
    // modules and parameters by name.
    YXXX1Plugin::Initialize();
    YXMLItem contents;
    LoadEmbedded(contents, kProductChain, kProductChainSize);
    YXMLStore load{0, &contents};
    YString error;
    // A failed load ends the initialisation with the store's own message rather than leaving a
    // product with a partial chain.
    if (!StoreContentsLock(load, &error)) ThrowYException(error);
    // Defaults are moved before the values go out to the links below, so the links receive the
    // stepped values.
    PlaceDefaultsOnSteps();
    // The description's module settings are not what its multiparameters
    // make of them; a state load applies the multiparameters, so a fresh
    // instance does too and sounds as one that loaded its state.
    ApplyPublicValuesToLinks();
    // The chain's multiparameters came with their own flags.
    ApplyIgnoredMultiParameters();
    SetBypass(false);
    // Without the option the switch keeps the value it already has; the fallback of 1 is not used
    // to turn it on.
    if (description->HasOption("latencyreporting"))
        builtIns.switches.latencyReporting.store(description->GetOption("latencyreporting", 1) != 0 ? 1 : 0);
    // These three look up modules and host parameters that the chain load has brought in, so they
    // cannot move above it.
    LoadStoredModules();
    FindCeilingParameter();
    LoadPresetScopes();
}

// Collects the modules whose own state is saved with the product. The list is cleared first, so a
// second call makes no duplicates. The plugin pointers are not owned; the chain keeps the modules
// alive.
void CustomPluginCore::LoadStoredModules() {
    description->storedModules.clear();
    for (YXMLItem* item = description->GetTree().GetFirstSubItem(); item; item = item->GetNext()) {
        if (CompareTextNoCase(item->GetName(), Text("storemodule")) != 0) continue;
        const YXMLAttribute* id = item->FindAttribute(YHashedString::Copied("id"));
        YStoredModule stored;
        // The id may be an attribute or, in the short form, the item's own text. A module takes
        // part in presets unless "presets" says otherwise.
        stored.id = id ? id->GetValue().GetString() : item->GetValue().GetString();
        stored.plugin = FindModule(stored.id).plugin.get();
        const YXMLAttribute* presets = item->FindAttribute(YHashedString::Copied("presets"));
        stored.presets = presets ? presets->GetValue().GetBool() : true;
        description->storedModules.push_back(stored);
    }
}

// Each "presetid" item names a group of multiparameters and modules that has presets of its own.
// The text lists multiparameters from 1, stored as indexes: "1, 2, 5" becomes 0, 1 and 4. Modules
// come from the optional "Modules" attribute; without it the scope holds none.
void CustomPluginCore::LoadPresetScopes() {
    for (YXMLItem* item = description->GetTree().GetFirstSubItem(); item; item = item->GetNext()) {
        if (CompareTextNoCase(item->GetName(), Text("presetid")) != 0) continue;
        YPresetScope& scope = description->AddPresetScope(
            item->GetRequiredAttribute(YHashedString::Copied("name")).GetString());
        for (const YString& part : SplitList(item->GetValue().GetString()))
            scope.multiParameters.push_back(LeadingInteger(part) - 1);
        for (const YString& id :
             SplitList(item->GetAttributeText(YHashedString::Copied("Modules"), YString())))
            scope.modules.push_back({id, FindModule(id).plugin.get(), true});
    }
}

// --- State ---

void CustomPluginCore::StoreContents(YXMLStore& store) {
    YAudioPluginModular::Store(store);
}

// Runs the state store over the chain instead of the product state: while the flag is set, Store
// hands over to StoreContents. The flag has to fall on every way out, exceptions included, or the
// next save of the product would write the chain's contents in place of its state.
bool CustomPluginCore::StoreContentsLock(YXMLStore& store, YString* error) {
    storingContents = true;
    bool done = false;
    try {
        done = stateStore.StoreLock(store, error);
    } catch (...) {
        storingContents = false;
        throw;
    }
    storingContents = false;
    return done;
}

// One routine for both directions, so that what is written and what is read stay together. The
// order matters on a load: snapshots are read first, then switches, names and module states, and
// the active snapshot is applied last so that the multiparameters have the final word over the
// modules.
void CustomPluginCore::Store(YXMLStore& store) {
    if (storingContents) {
        StoreContents(store);
        return;
    }
    YXMLItem& item = *store.item;
    const bool writing = store.IsWriting();
    YPluginDescription& d = *description;
    // Both snapshots are checked before the load changes anything.
    std::vector<double> readA, readB;
    if (!writing) {
        readA = ReadSnapshot(item, "a");
        readB = ReadSnapshot(item, "b");
    }

    // "Bypass", "Oversampling" and "AB": written only when not at their defaults.
    static const YHashedString bypassKey = YHashedString::Copied("Bypass"),
                               oversamplingKey = YHashedString::Copied("Oversampling"),
                               abKey = YHashedString::Copied("AB"),
                               sizeKey = YHashedString::Copied("EditorSize2");
    // What is left out here has to read back as its default below: a missing "Bypass" means off, a
    // missing "Oversampling" means 0 and a missing "AB" means slot A. A new attribute needs the
    // same pairing.
    if (writing) {
        YVariant v;
        if (builtIns.bypass.IsOn()) {
            v.SetInt8(1);
            item.SetAttribute(bypassKey, v);
        }
        if (d.oversamplingChoice.GetValue() != 0) {
            v.SetInt(d.oversamplingChoice.GetValue());
            item.SetAttribute(oversamplingKey, v);
        }
        if (d.activeSnapshot != 0) {
            v.SetInt8(1);
            item.SetAttribute(abKey, v);
        }
        if (d.resizable) {
            // Two numbers of up to 11 characters, a comma and the closing zero need 24 bytes, so
            // 32 hold them.
            char text[32];
            std::snprintf(text, sizeof text, "%d,%d", int(editorWidth.load()), int(editorHeight.load()));
            v.SetText(Text(text));
            item.SetAttribute(sizeKey, v);
        }
    } else {
        const YXMLAttribute* bypass = item.FindAttribute(bypassKey);
        SetBypass(bypass && bypass->GetValue().GetBool());
        const YXMLAttribute* oversampling = item.FindAttribute(oversamplingKey);
        // A stored choice outside the description's range is held to it.
        d.oversamplingChoice.SetValue(oversampling ? oversampling->GetValue().GetInt() : 0);
        d.oversamplingChoice.Clamp();
        // The choice alone changes no processing; the factor is set from it here, after clamping.
        ApplyOversamplingChoice();
        const YXMLAttribute* ab = item.FindAttribute(abKey);
        d.activeSnapshot = ab && ab->GetValue().GetBool() ? 1 : 0;
        SyncABSwitches();
        if (const YXMLAttribute* size = d.resizable ? item.FindAttribute(sizeKey) : nullptr) {
            const std::string text = size->GetValue().GetString().ToUtf8();
            int width = 0, height = 0;
            // The size may be separated by a comma or a semicolon. With "800;600" the first
            // pattern reads only the 800 and returns 1, so both numbers are reset and the second
            // pattern reads them again. Text that fits neither leaves 0.
            if (std::sscanf(text.c_str(), "%d,%d", &width, &height) != 2) {
                width = height = 0;
                std::sscanf(text.c_str(), "%d;%d", &width, &height);
            }
            editorWidth = std::clamp(width, 0, kMaxEditorSize);
            editorHeight = std::clamp(height, 0, kMaxEditorSize);
        }
    }

    const bool folders = d.GetOption("presetfolders", 1) != 0;
    for (YPresetScope& scope : d.scopes) {
        // The scope's name is added to the key, so a scope named "X" keeps its first name under
        // "PresetNameAX". Writing skips empty values, and reading turns a missing attribute into
        // an empty one, so no name from the previous state is left behind.
        auto text = [&](const char* base, YString& value, bool keep) {
            YString key = Text(base);
            key.Append(scope.name);
            const YHashedString hashed = YHashedString().Assign(key);
            if (writing) {
                if (!keep || value.IsEmpty()) return;
                YVariant v;
                v.SetText(value);
                item.SetAttribute(hashed, v);
                return;
            }
            const YXMLAttribute* a = item.FindAttribute(hashed);
            value = a ? a->GetValue().GetString() : YString();
        };
        // Folders are written only while the description allows preset folders, but they are read
        // in either case.
        text("PresetFolderA", scope.folderA, folders);
        text("PresetFolderB", scope.folderB, folders);
        text("PresetNameA", scope.presetNameA, true);
        text("PresetNameB", scope.presetNameB, true);
    }

    StoreModuleStates(store);
    // The active slot is brought up to date before both are written; otherwise changes made since
    // the last switch would be missing from the saved state.
    if (writing) CaptureSnapshot();
    StoreSnapshot(store, "a", 0, &readA);
    StoreSnapshot(store, "b", 1, &readB);
    if (!writing) ApplySnapshot(false);
    // Both slots now have contents of their own, so a later capture must not copy the active one
    // over the other.
    d.slotsInitialised = true;
}

// Each module gets a sub-item named after its id, in the same direction as the outer store. When
// the store is a preset, modules marked as not taking part are skipped, so loading a preset leaves
// their settings as they are.
void CustomPluginCore::StoreModuleStates(YXMLStore& store) {
    const bool preset = IsPresetStore(store);
    for (const YStoredModule& stored : description->storedModules) {
        if (!stored.presets && preset) continue;
        YXMLItem& sub = store.item->GetOrAddSubItem(stored.id);
        YXMLStore moduleStore = MakeSubStore(store, sub);
        stored.plugin->Store(moduleStore);
    }
}

// For writing, read is not used; for loading, it must point to the values that ReadSnapshot
// returned. They have the slot's size, so the swap keeps the number of values and cannot fail
// halfway.
void CustomPluginCore::StoreSnapshot(YXMLStore& store, const char* name, int32_t slot,
                                     std::vector<double>* read) {
    std::vector<double>& values = description->snapshots[slot];
    if (store.IsWriting()) {
        YXMLItem& sub = store.item->GetOrAddSubItem(Text(name));
        YXMLBinaryValue::Set(sub, values.data(), int64_t(values.size() * sizeof(double)), true);
        return;
    }
    values.swap(*read);
}

// Reads a slot without changing the plug-in, so that Store can refuse a bad state while the old
// one is still whole. The result always has as many values as the first slot, whatever was stored.
std::vector<double> CustomPluginCore::ReadSnapshot(const YXMLItem& item, const char* name) {
    // Far above what any number of public multiparameters stores.
    constexpr int64_t kMaximumSnapshotBytes = int64_t(1) << 20;
    std::vector<double> values(description->snapshots[0].size());
    YMemoryStream inflated;
    if (const YXMLItem* sub = item.FindSubItem(Text(name)))
        YXMLBinaryValue::ReadInflated(*sub, inflated, kMaximumSnapshotBytes);
    // Fewer values than the slot holds (or none) leave the rest at the defaults.
    const size_t read = std::min(values.size(), size_t(inflated.GetSize()) / sizeof(double));
    // The values are raw doubles, and a part of one at the end is dropped: 20 bytes give 2 values,
    // and in a slot of 8 the other 6 get their defaults.
    if (read > 0) std::memcpy(values.data(), inflated.GetData(), read * sizeof(double));
    YMultiParameterList& list = GetMultiParameters();
    for (size_t i = 0; i < values.size(); ++i) {
        YMultiParameter* multi = int32_t(i) < list.GetCount() ? list.Get(int32_t(i)) : nullptr;
        const double fallback = multi ? multi->GetValueParameter().GetDefaultNormalized() : 0.0;
        // A value that is not a number in range is not a value this product wrote.
        if (i >= read || !std::isfinite(values[i])) values[i] = fallback;
    }
    return values;
}

// --- A/B comparison ---

void CustomPluginCore::CaptureSnapshot() {
    YPluginDescription& d = *description;
    YMultiParameterList& list = GetMultiParameters();
    // Masking with 1 keeps the index at 0 or 1, as there are just two slots.
    std::vector<double>& active = d.snapshots[d.activeSnapshot & 1];
    // The value, not the position a ramp has reached: a value a host set
    // after the last block is what the slot holds.
    for (size_t i = 0; i < active.size() && int32_t(i) < list.GetCount(); ++i)
        active[i] = list.Get(int32_t(i))->GetValueParameter().GetValueNormalized();
    // The first capture fills the other slot as well, so the first switch from A to B gives the
    // same sound instead of unset values.
    if (!d.slotsInitialised) {
        d.snapshots[(d.activeSnapshot & 1) ^ 1] = active;
        d.slotsInitialised = true;
    }
}

// Sends the active slot to the multiparameters, up to the shorter of slot and list. A switch by
// the user also tells the host; a state load does not, since Store passes false.
void CustomPluginCore::ApplySnapshot(bool toHost) {
    YPluginDescription& d = *description;
    YMultiParameterList& list = GetMultiParameters();
    const std::vector<double>& active = d.snapshots[d.activeSnapshot & 1];
    for (size_t i = 0; i < active.size() && int32_t(i) < list.GetCount(); ++i)
        ApplyPublicValue(int32_t(i), active[i], toHost);
}

// Where a multiparameter moves in steps, its default may lie between two of them; this moves it
// onto one. If steps of 0.25 turn a default of 0.3 into 0.25, a value still at 0.3 moves along,
// while a value set to something else stays.
void CustomPluginCore::PlaceDefaultsOnSteps() {
    YMultiParameterList& list = GetMultiParameters();
    const int32_t count = std::min(list.GetCount(), int32_t(description->snapshots[0].size()));
    for (int32_t i = 0; i < count; ++i) {
        YMultiParameterControls& controls = list.Get(i)->Controls();
        YValue& member = controls.GetValueParameter().Member();
        const double stepped = controls.Stepped(member.GetDefault());
        if (stepped == member.GetDefault()) continue;
        // Has to be read before the default changes, or the comparison would be made with the new
        // one.
        const bool atDefault = member.GetValue() == member.GetDefault();
        member.SetDefault(stepped);
        if (atDefault) controls.AssignValue(stepped);
        list.Get(i)->Refresh();
    }
}

// Passes each multiparameter's present value through the same path as a snapshot, without telling
// the host. The values themselves are meant to stay; it is the linked parameters that are brought
// into line.
void CustomPluginCore::ApplyPublicValuesToLinks() {
    YMultiParameterList& list = GetMultiParameters();
    const int32_t count = std::min(list.GetCount(), int32_t(description->snapshots[0].size()));
    for (int32_t i = 0; i < count; ++i)
        ApplyPublicValue(i, list.Get(i)->GetValueParameter().GetNormalized(), false);
}

// The one way by which snapshots and the start-up values reach a multiparameter. Index must be
// within the list, as it is not checked here.
void CustomPluginCore::ApplyPublicValue(int32_t index, double v, bool toHost) {
    YMultiParameter& multi = *GetMultiParameters().Get(index);
    // Multiparameters on the ignore list keep their present value, even when the snapshot holds
    // another.
    if (!multi.GetPresentation().storable) return;
    YMultiValueParameter& value = multi.GetValueParameter();
    v = std::clamp(v, value.Member().GetMin(), value.Member().GetMax());
    // Both the stored value and the current one are set, so the parameter stands at its new value
    // at once, without a ramp from the old one.
    value.Member().SetValue(v);
    value.SetCurrentValue(v);
    multi.Refresh();
    // Randomizer triggers and multiparameters that control others take the value but pass nothing
    // on. Otherwise loading a state or switching A/B would drive their targets, on top of the
    // values the snapshot holds for other multiparameters.
    if ((multi.GetMode() == YMultiParameter::kTrigger && multi.IsRandomizer()) ||
        multi.GetPresentation().controlsMPs)
        return;
    value.SetState(toHost, false, true);
    multi.ApplyToLinks(toHost, true);
}

// The switches only mirror activeSnapshot, and exactly one of them is on: slot 0 gives 1 and 0,
// slot 1 gives 0 and 1. Any change of activeSnapshot needs this call after it.
void CustomPluginCore::SyncABSwitches() {
    description->switchA.SetValue(description->activeSnapshot == 0 ? 1 : 0);
    description->switchB.SetValue(description->activeSnapshot == 1 ? 1 : 0);
}

void CustomPluginCore::SelectSnapshot(int32_t slot) {
    // The capture must come before the index changes, so that the present values go into the slot
    // being left. After the change they would overwrite the slot about to be shown.
    CaptureSnapshot();
    description->activeSnapshot = uint8_t(slot != 0 ? 1 : 0);
    SyncABSwitches();
    ApplySnapshot(true);
}

void CustomPluginCore::ApplyOversamplingChoice() {
    // The choice is a power of two: 0 gives a factor of 1, and 3 gives 8.
    builtIns.SetOversamplingFactor(1 << (description->oversamplingChoice.GetValue() % 32));
}

// --- Creation ---

void RegisterProductModules() {
    // The catalogue's rows make the real modules from the first product on.
    static std::once_flag modulesRegistered;
    // Several plug-ins in one process share the catalogue, so registration runs once even if two
    // are created at the same time. If it throws, the flag stays unset and the next creation tries
    // again.
    std::call_once(modulesRegistered, [] {
        RegisterDynamicsModules();
        RegisterCompanionModules();
        YPresetManagerPluginGroupBase::Install();
    });
}

// Shared by both creation functions, so the message is the same with and without an editor.
void ShowPluginCreationError(const YPluginCreationInfo& info, const YException& e) {
    ShowWarningBoxRef(YFormatter(Text("Could not create plugin {0}.\n\nError: {1}"))
                          .AddText(info.productName)
                          .AddText(e.GetMessage())
                          .GetResult());
}

CustomPluginCore* CreateCustomPluginCore(const YPluginCreationInfo& info) {
    // The module types have to be known before the constructor runs. The caller owns the returned
    // object.
    RegisterProductModules();
    try {
        return new CustomPluginCore(info);
    } catch (const YException& e) {
        // Only a YException is shown to the user; others pass straight on. The bare throw hands on
        // the original exception object, not a copy cut down to the base class.
        ShowPluginCreationError(info, e);
        throw;
    }
}
