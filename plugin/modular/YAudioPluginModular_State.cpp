// The modular plug-in's stored form: the grid written into a settings
// element and rebuilt from one.
#include <cstdint>

#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YHashedString.h"
#include "core/YTextCompare.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YStore.h"
#include "plugin/modular/YAudioPluginModular.h"

namespace YAudioPluginModularStateDetail {

// The keys are built once, on first use, and then shared. Write and ReadProcessor take X and Y
// from the same place, so the two sides cannot drift apart.
const YHashedString& XKey() {
    static const YHashedString key = YHashedString().Assign(YString::Static("X"));
    return key;
}

const YHashedString& YKey() {
    static const YHashedString key = YHashedString().Assign(YString::Static("Y"));
    return key;
}

// Must match the "Name" key under which Processor::StoreIdentity keeps the kind, as ReadProcessor
// looks up the factory record by it.
const YHashedString& NameKey() {
    static const YHashedString key = YHashedString().Assign(YString::Static("Name"));
    return key;
}

const YHashedString& EnabledKey() {
    static const YHashedString key = YHashedString().Assign(YString::Static("Enabled"));
    return key;
}

// Bus 0 gives "Output0". Write and Read both find a bus's element by this name.
YString OutputName(int32_t bus) {
    YString name = YString::Static("Output");
    name.Append(YString::FromInteger(bus));
    return name;
}

YVariant IntValue(int32_t value) {
    YVariant v;
    v.SetInt(value);
    return v;
}

bool SameText(const YString& a, const char* b) {
    return CompareTextNoCase(a, YString::Static(b)) == 0;
}

// Every occurrence of part, found without regard to case, taken out of text.
void RemoveAll(YString& text, const char* part) {
    const YString needle = YString::Static(part);
    // The search goes on from the same position, because the text after the deleted part has moved
    // up to it: in "settingssettings" the second match is again at 0.
    for (int32_t at = text.FindNoCase(needle, 0); at >= 0; at = text.FindNoCase(needle, at))
        text.Delete(at, needle.Length());
}

} // namespace YAudioPluginModularStateDetail

using namespace YAudioPluginModularStateDetail;

// The stored grid: the writer of the grid's elements and the load that
// replaces the grid with the one an element holds, reporting every problem
// it meets to the pending error report.
struct YAudioPluginModular::GridStore {
    void Write(YXMLStore& store);
    void Read(YXMLStore& store, YXMLItem& holder);
    // One "Plugin" element: its processor, or a report of why it has none.
    void ReadProcessor(YXMLStore& store, YXMLItem& element);
    // A settings element without a grid: one processor of the stand-alone
    // plug-in's kind that the document's root names, when there is one.
    void ImportStandAlone(YXMLStore& store, YXMLItem& holder);
    void RemoveAllProcessors();
    // Takes one processor out with the host table emptied meanwhile.
    void DiscardProcessor(Processor* processor);
    void MakeFullNamesUnique();
    void ReportLoadProblem(const YString& context, const YString& message);

    YAudioPluginModular& m;
};

// Writing stores the grid and then the base plug-in. Loading replaces the whole grid between the
// beforeChange and afterChange events, rebuilds the plan and leaves the base state for last. A
// problem in the grid is reported rather than thrown on, so the steps after it still run.
void YAudioPluginModular::Store(YXMLStore& store) {
    GridStore stored{*this};
    if (store.IsWriting()) {
        stored.Write(store);
        YAudioPluginWithFX::Store(store);
        return;
    }
    // The plug-in core's pre-load step runs inside YAudioPlugin::Store below,
    // which reads none of the grid.
    YXMLItem* holder = store.item;
    // The grid may also lie one element deeper, in "band0". It is looked for there when the
    // settings element has no "Plugins" of its own.
    if (!holder->FindSubItem(YString::Static("Plugins"))) {
        YXMLItem* band = holder->FindSubItem(YString::Static("band0"));
        if (band && band->FindSubItem(YString::Static("Plugins"))) holder = band;
    }

    YAudioPlugin& top = GetTopLevel();
    try {
        YPluginEventRecord before;
        before.plugin = &top;
        // Listeners are told before the first processor is deleted, so they can let go of what
        // they hold of the old grid.
        top.GetMembership().beforeChange.ExecuteImmediately(before);
        stored.RemoveAllProcessors();
        // Settings that the drum strip wrote for another plug-in hold no grid of ours.
        const bool foreignStrip =
            SameText(holder->GetName(), "YDrumStripsettings") &&
            CompareTextNoCase(names.descriptionName, YString::Static("YDrumStrip")) != 0;
        if (holder->FindSubItem(YString::Static("Plugins")) && !foreignStrip)
            stored.Read(store, *holder);
        else
            stored.ImportStandAlone(store, *holder);
    } catch (const YException& failure) {
        // A failure here may leave a grid that is half built, so it is emptied before the problem
        // is reported.
        stored.RemoveAllProcessors();
        stored.ReportLoadProblem(failure.GetContext(), failure.GetMessage());
    }
    // Names are settled after the last processor has been read and before listeners hear of the
    // new grid.
    stored.MakeFullNamesUnique();
    YPluginEventRecord after;
    after.plugin = &top;
    top.GetMembership().afterChange.ExecuteImmediately(after);
    // The load holds the locks that a rebuild needs.
    RebuildPlan(true);

    YAudioPluginWithFX::Store(store);
}

// Writes one element for each output bus that has something to say, and one "Plugin" element for
// each filled cell with its position and state.
void YAudioPluginModular::GridStore::Write(YXMLStore& store) {
    YXMLItem& settings = *store.item;
    for (int32_t bus = 0; bus < m.busCount; ++bus) {
        YXMLItem& output = settings.GetOrAddSubItem(OutputName(bus));
        // Just the off state is written; Read takes a missing element or attribute as on.
        if (!m.Outputs().IsOutputBus(bus)) {
            YVariant off;
            off.SetInt8(0);
            output.SetAttribute(EnabledKey(), off);
        }
        // The element was made above if it was absent. One that holds nothing is taken out again,
        // so enabled outputs leave no empty elements behind.
        if (output.GetAttributeCount() == 0 && output.GetSubItemCount() == 0) output.Delete();
    }
    YXMLItem& plugins = settings.GetOrAddSubItem(YString::Static("Plugins"));
    // A store element that already holds a grid would otherwise keep its old processors next to
    // the new ones. The "Plugins" element is written even for an empty grid, and by it a later
    // load tells an empty grid from settings without one.
    plugins.ClearSubItems();
    for (int32_t level = 0; level < m.levelCount; ++level) {
        for (int32_t bus = 0; bus < m.busCount; ++bus) {
            Processor* processor = m.GetCell(bus, level);
            if (!processor) continue;
            YXMLItem& element = plugins.AddSubItem(YString::Static("Plugin"));
            element.SetAttribute(XKey(), IntValue(bus));
            element.SetAttribute(YKey(), IntValue(level));
            YXMLStore sub = MakeSubStore(store, element);
            processor->Store(sub);
        }
    }
}

// The caller has checked that "Plugins" exists, so it is used here without a test. Output switches
// come first, then the processors in the order of the document; elements with other names are
// passed over.
void YAudioPluginModular::GridStore::Read(YXMLStore& store, YXMLItem& holder) {
    for (int32_t bus = 0; bus < m.busCount; ++bus) {
        const YXMLItem* output = holder.FindSubItem(OutputName(bus));
        const YXMLAttribute* enabled = output ? output->FindAttribute(EnabledKey()) : nullptr;
        m.outputRouting.SetOutputBus(bus, !enabled || enabled->GetValue().GetInt() != 0);
    }
    YXMLItem& plugins = *holder.FindSubItem(YString::Static("Plugins"));
    for (YXMLItem* element = plugins.GetFirstSubItem(); element; element = element->GetNext()) {
        if (!SameText(element->GetName(), "Plugin")) continue;
        try {
            ReadProcessor(store, *element);
        } catch (const YException& failure) {
            // Only this element is lost.
            ReportLoadProblem(failure.GetContext(), failure.GetMessage());
        }
    }
}

// Creates the processor at the stored cell and loads its state. A cell outside the grid or an
// unknown kind is reported and left out, while a failed creation or load is thrown on to Read,
// which reports it and goes on with the next element.
void YAudioPluginModular::GridStore::ReadProcessor(YXMLStore& store, YXMLItem& element) {
    // Read wide, so that no stored number wraps round into the grid.
    const int64_t x = element.GetRequiredAttribute(XKey()).GetInt64();
    const int64_t y = element.GetRequiredAttribute(YKey()).GetInt64();
    const YString kind = element.GetRequiredAttribute(NameKey()).GetString();
    if (x < 0 || x >= m.busCount || y < 0 || y >= m.levelCount) {
        YFormatter text(
            YString::Static("Module {0} lies outside the grid (X {1}, Y {2}) and was not loaded."));
        ReportLoadProblem(YString(), text.AddText(kind).AddInt(x).AddInt(y).GetResult());
        return;
    }
    const int32_t bus = int32_t(x);
    const int32_t level = int32_t(y);
    const YModuleFactoryRecord* record = m.catalogue->FindFactoryRecord(kind);
    if (!record) {
        YString message = YString::Static("Module not found: ");
        message.Append(kind);
        ReportLoadProblem(YString(), message);
        return;
    }
    // The module's state follows at once.
    m.SetStateLoadFollows(true, true);
    Processor* created = nullptr;
    try {
        created = &m.CreateProcessor(bus, level, *record, false);
    } catch (...) {
        m.SetStateLoadFollows(false, true);
        throw;
    }
    m.SetStateLoadFollows(false, true);
    Processor& made = *created;
    try {
        YXMLStore sub = MakeSubStore(store, element);
        made.Store(sub);
    } catch (...) {
        // The processor is in the grid by now, and with its state half read it must be taken out
        // before the failure goes on.
        DiscardProcessor(&made);
        throw;
    }
}

void YAudioPluginModular::GridStore::ImportStandAlone(YXMLStore& store, YXMLItem& holder) {
    ReportLoadProblem(YString(), YString::Static("Modular with incorrect settings."));
    for (int32_t bus = 0; bus < m.busCount; ++bus) m.outputRouting.SetOutputBus(bus, true);

    YString root = GetStoreRoot(holder).GetName();
    // From here on the root's name is cut down to a kind the catalogue may know. A root
    // "YEchoMBsettings" loses its "Y", then "settings", then the "MB" at its end, which leaves
    // "Echo".
    if (root.IsEmpty()) return;
    if (root[0] == u'Y') root.Delete(0, 1);
    const YString& id = m.names.descriptionId;
    // The root names this plug-in itself, so there is no stand-alone module to import and the grid
    // stays empty. The first letter of the id is left out, as that of the root was.
    if (!id.IsEmpty() && CompareTextNoCase(root, id.Mid(1, id.Length() - 1)) == 0) return;
    RemoveAll(root, "MultiBand");
    RemoveAll(root, "settings");
    const int32_t length = root.Length();
    if (length > 2 && root[length - 2] == u'M' && root[length - 1] == u'B') root.Delete(length - 2, 2);
    // Aliases are looked up after the cutting, so the table is keyed by the shortened names.
    if (const YString* alias = m.catalogue->ImportAliases.Find(root)) root = *alias;

    const YModuleFactoryRecord* record = m.catalogue->FindFactoryRecord(root);
    if (!record) return;
    // The imported module goes to bus 0 on level 1. Its state is read from the settings element
    // itself, since there is no "Plugin" element to hold it.
    Processor& made = m.CreateProcessor(0, 1, *record, false);
    YXMLStore sub = MakeSubStore(store, holder);
    made.plugin->StoreVariant(sub);
    // A side-chain input listens to the last bus.
    std::vector<int32_t>& inputIndex = made.Routing().inputIndex;
    // With 4 buses the second input of a two-input module gets index 3. The list's size is tested
    // first, because a grid with one bus may have no second entry.
    if (record->InputCount == 2 && inputIndex.size() > 1) inputIndex[1] = m.busCount - 1;
}

void YAudioPluginModular::GridStore::RemoveAllProcessors() {
    // The plan refers to the processors, so it is released before they are deleted.
    m.ReleasePlan();
    m.DeleteEntries();
}

void YAudioPluginModular::GridStore::DiscardProcessor(Processor* processor) {
    // The host table may list parameters of the processor, so it is emptied before the deletion
    // and rebuilt after it. A table that was empty stays so.
    const bool listed = m.GetHostTable().GetTableSize() > 0;
    if (listed) m.ClearParameters();
    m.DeleteProcessor(processor);
    if (listed) m.RebuildParameterList(true);
}

// Compares each pair once without regard to case. The earlier processor keeps its name and the
// later one gets a new name made from the display name of its kind.
void YAudioPluginModular::GridStore::MakeFullNamesUnique() {
    for (size_t i = 0; i < m.fx.size(); ++i) {
        for (size_t j = i + 1; j < m.fx.size(); ++j) {
            if (CompareTextNoCase(m.fx[j]->name, m.fx[i]->name) != 0) continue;
            Processor& later = static_cast<Processor&>(*m.fx[j]);
            later.name = m.MakeUniqueName(later.GetRecord().DisplayName);
        }
    }
}

void YAudioPluginModular::GridStore::ReportLoadProblem(const YString& context, const YString& message) {
    // Without a context of its own, a problem is listed under the plug-in's display name.
    m.GetStateStore().AppendErrorReport(message, context.IsEmpty() ? m.names.displayName : context);
}
