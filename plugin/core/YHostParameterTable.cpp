/*
 * Builds the list of rows through which a host addresses a plug-in's parameters, forwards
 * parameter events to the plug-in by row number, and answers lookups by name or object. Rows are
 * appended under section prefixes, then ordered, numbered and connected, and the order matters
 * because handlers and lookup maps use the stored row number. The maps are derived from the rows
 * and filled on demand. During a reinitialisation the connected rows can be parked beside the
 * table, then either return whole when the new registration matches them or lend their last values
 * to the new rows.
 */
#include "plugin/core/YHostParameterTable.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/YBuffer.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "io/module/YWarningBox.h"
#include "io/streams/YHashStream.h"
#include "io/streams/YMemoryStream.h"
#include "parameters/YParameter.h"
#include "parameters/YParameterKinds.h"
#include "parameters/YSyncBatch.h"
#include "plugin/core/YAudioPlugin.h"
#include "plugin/core/YAudioPluginBase.h"
#include "runtime/YEvent.h"
#include "runtime/YLock.h"

namespace YHostParameterTableDetail {

// The length is passed explicitly and the bytes are copied, as the buffer dies when the function
// returns.
std::string AnsiBytes(const YString& text) {
    const YBuffer bytes = ToAnsiBuffer(text, false);
    return std::string(reinterpret_cast<const char*>(bytes.GetData()), size_t(bytes.GetSize()));
}

bool IsListed(const YAutomatable& parameter) {
    return parameter.HasOption(YParameterFlags::kListed) && !parameter.HasOption(YParameterFlags::kUnlisted);
}

const YString kSeparator = YString::ConstructAnsi(" - ");

} // namespace YHostParameterTableDetail

YHostParameterTable::YHostParameterTable(YAudioPluginBase& owner) : plugin(owner) {}

YHostParameterTable::~YHostParameterTable() = default;

// --- Filling ---

YHostParameterTable::Parameter* YHostParameterTable::AddParameter(YAutomatable* parameter,
                                                                  const YString& prefix) {
    YString name = JoinWithDash(prefix, parameter->GetNameText(true));
    // The row keeps index -1 until NumberEntries or ConnectEntries runs; the maps copy that index,
    // so a lookup by name or object before then would store -1.
    entries.push_back(std::make_unique<Parameter>(parameter, &plugin, std::move(name), false));
    Parameter* entry = entries.back().get();
    // An owner already present stays, and the numbering steps later rely on it to tell the
    // plug-in's own parameters from those of others.
    if (!parameter->GetOwner()) parameter->SetOwner(&plugin);
    return entry;
}

void YHostParameterTable::AddParameter(YAutomatable& parameter, const YString& groupName) {
    AddParameter(&parameter, groupName);
}

YHostParameterTable::Parameter* YHostParameterTable::RegisterParameter(YAutomatable* parameter,
                                                                       const YString& prefix, int32_t version,
                                                                       int32_t automatable, bool keepNewer) {
    // With version 3 and a parameter already at 5, keepNewer leaves 5; without it the parameter
    // goes to 3.
    parameter->SetVersion(keepNewer ? std::max(parameter->GetVersion(), version) : version);
    // A negative automatable means "leave the option as it is"; 0 clears it and a positive number
    // sets it.
    if (automatable >= 0) parameter->SetOption(YParameterFlags::kAutomatable, automatable != 0);
    return AddParameter(parameter, prefix);
}

// Makes a second row for a parameter that a child already lists. A child row "Filter - Cutoff"
// under prefix "Synth" becomes "Synth - Filter - Cutoff". The parameter's owner is left alone.
YHostParameterTable::Parameter* YHostParameterTable::AddChildParameter(const Parameter& childEntry,
                                                                       const YString& prefix) {
    YString name = prefix;
    name.Append(YHostParameterTableDetail::kSeparator).Append(childEntry.idName);
    entries.push_back(std::make_unique<Parameter>(childEntry.parameter, &plugin, std::move(name), true));
    Parameter* entry = entries.back().get();
    // Both fields travel together: if the child row has not done its cast yet, the flag is false
    // here too and this row casts on first use.
    entry->modulatable = childEntry.modulatable;
    entry->modulatableKnown = childEntry.modulatableKnown;
    return entry;
}

// Walks the list once, treating section headers as state changes: each parameter takes the prefix
// left by the headers before it, so the order of the list decides the row names. Names are also
// lookup keys, so moving a header renames the rows after it.
void YHostParameterTable::AddOwnParameters(const std::vector<YAutomatable*>& parameters,
                                           const YString& outerPrefix) {
    YString topSection;
    YString section;
    YString prefix = outerPrefix;
    for (YAutomatable* parameter : parameters) {
        if (auto* header = dynamic_cast<YSectionParameter*>(parameter)) {
            const bool top = (header->GetOptions2() & YParameter::kGroupStart) != 0;
            if (!(header->GetFlags2() & YSectionParameter::kSectionEnd)) {
                const YString name(header->GetName());
                if (top) {
                    topSection = name;
                    section = name;
                } else {
                    // Joined to the top section, not to the current one, so inner sections replace
                    // each other: under "Osc", "Env" followed by "Tune" gives "Osc - Tune", not
                    // "Osc - Env - Tune".
                    section = JoinWithDash(topSection, name);
                }
            } else if (top) {
                // Just the end of a top section resets the names; the end of an inner one leaves
                // the section as it was until another header comes.
                topSection = YString();
                section = YString();
            }
            prefix = JoinWithDash(outerPrefix, section);
        }
        // Headers pass this test as well, so a listed header gets a row, prefixed by the section
        // it has just opened.
        if (YHostParameterTableDetail::IsListed(*parameter)) AddParameter(parameter, prefix);
    }
}

// The table keeps a bare pointer and does not own the set, which must still exist whenever
// AddSetParameters runs. Adding a set twice makes it add its parameters twice.
void YHostParameterTable::AddParameterSet(ParameterSet* set, bool second) {
    (second ? secondParameterSets : parameterSets).push_back(set);
}

void YHostParameterTable::AddSetParameters() {
    for (ParameterSet* set : secondParameterSets) set->AddParameters(*this);
    for (ParameterSet* set : parameterSets) set->AddParameters(*this);
}

// The automatable rows keep their relative order, the others may not: with a and c plain, b and d
// automatable, a b c d becomes b a c d and then b d c a. Stored row numbers are not touched, so
// numbering has to follow.
void YHostParameterTable::MoveAutomatableFirst() {
    size_t j = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i]->parameter->HasOption(YParameterFlags::kAutomatable)) continue;
        if (j < i) std::swap(entries[j], entries[i]);
        ++j;
    }
}

void YHostParameterTable::NumberEntries() {
    for (size_t i = 0; i < entries.size(); ++i) {
        Parameter& entry = *entries[i];
        entry.index = int32_t(i);
        // A borrowed parameter belongs to the child, whose own table gives it its host index;
        // writing this table's number there would overwrite it.
        if (entry.parameter->GetOwner() == &plugin) entry.parameter->SetHostIndex(int32_t(i));
        entry.parameter->SetOption(YParameterFlags::kInHostTable, true);
    }
}

void YHostParameterTable::DiscardUnconnectedEntries() {
    // Swapping with a temporary also releases the vector's memory, which clear() would keep. No
    // disconnecting is needed because these rows never listened to an event.
    std::vector<std::unique_ptr<Parameter>>().swap(entries);
    nameMap.Clear();
    std::vector<std::string>().swap(nameKeys);
    parameterMap.Clear();
}

void YHostParameterTable::ConnectEntries(bool undoPoints) {
    // One hold of the event lock for every connection, each of which takes it again.
    YScopedLock events(YEventLock());
    int32_t automatable = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        Parameter& entry = *entries[i];
        YAutomatable& parameter = *entry.parameter;
        entry.index = int32_t(i);
        if (parameter.GetOwner() == &plugin) parameter.SetHostIndex(int32_t(i));
        parameter.SetOption(YParameterFlags::kInHostTable, true);
        entry.undoPoints = undoPoints;
        parameter.host.ConnectHandler(&entry, &Parameter::OnHost);
        // A copy of the option as it stood at connection. TakeBackRowsAside compares it with the
        // live option to notice a parameter that became or ceased to be automatable.
        entry.automatable = parameter.HasOption(YParameterFlags::kAutomatable);
        if (entry.automatable) ++automatable;
    }
    connectedUndoPoints = undoPoints;
    // Published after the loop, so the new count does not appear while rows are still being
    // connected.
    hostParameterCount.store(automatable);
}

void YHostParameterTable::SyncLastValues() {
    for (const auto& entry : entries) entry->lastValue.store(entry->parameter->GetValueNormalized());
}

void YHostParameterTable::SyncCurrentValues() {
    // A generator or an envelope commits its settings once, not once per row.
    YSyncBatch pass;
    for (const auto& entry : entries) entry->parameter->SyncCurrentValue();
    pass.Run();
}

void YHostParameterTable::FillParameterMap() {
    parameterMap.Clear();
    // Called for its side effect: a lookup on an empty map fills it from the rows, and the result
    // for null is ignored.
    GetParameterIndex(nullptr);
}

void YHostParameterTable::Clear() {
    // The count drops to zero before anything is taken down, so the table stops announcing
    // host-visible rows first.
    hostParameterCount.store(0);
    // The map goes before the key strings, since it points at their characters.
    nameMap.Clear();
    std::vector<std::string>().swap(nameKeys);
    parameterMap.Clear();
    wordCache.Clear();
    DisconnectRows(entries);
    std::vector<std::unique_ptr<Parameter>>().swap(entries);
}

void YHostParameterTable::DisconnectRows(const std::vector<std::unique_ptr<Parameter>>& rows) {
    // An empty list returns before the event lock is taken.
    if (rows.empty()) return;
    // One hold of the event lock for every row; the rows are destroyed
    // after it, as a destructor may wait for another thread's handler.
    YScopedLock events(YEventLock());
    for (const auto& entry : rows) entry->DisconnectAll();
}

// --- Keeping the rows across a reinitialisation ---

void YHostParameterTable::SetRowsAside() {
    // Rows parked earlier leave first, so that the swap below hands an empty vector to the table.
    // This call also lowers the flag, which is why the flag is raised after it.
    DropRowsAside();
    carriedValues.clear();
    // Raised while the rows are still in place: from here their handlers return at once, as their
    // numbers are about to refer to a table that no longer holds them.
    RaiseFlags(TableFlags::kRowsAside);
    hostParameterCountAside = hostParameterCount.exchange(0);
    rowsAside.swap(entries);
    std::swap(nameMap, nameMapAside);
    // Map and keys must move together. Swapping vectors exchanges their storage without moving the
    // strings, so the pointers held by the map stay valid.
    nameKeys.swap(nameKeysAside);
    std::swap(parameterMap, parameterMapAside);
    nameMap.Clear();
    std::vector<std::string>().swap(nameKeys);
    parameterMap.Clear();
    wordCache.Clear();
    rowsAsideKeepable = true;
    lifetimesAside = YAutomatable::GetLifetimeCount();
}

bool YHostParameterTable::TakeBackRowsAside(bool undoPoints) {
    if (rowsAside.empty()) return false;
    // Rows are told apart by their parameter's address, which names the same
    // object as long as no automatable object came or went.
    const bool sameObjects = rowsAsideKeepable || YAutomatable::GetLifetimeCount() == lifetimesAside;
    // Rows connected with another undo setting would react differently to undo events, so a
    // changed setting rules them out even when the rows match.
    bool same = sameObjects && undoPoints == connectedUndoPoints && rowsAside.size() == entries.size();
    for (size_t i = 0; same && i < entries.size(); ++i) {
        const Parameter& now = *entries[i];
        const Parameter& before = *rowsAside[i];
        // The new rows are not connected yet and their own automatable field is still false, hence
        // the option is read from the parameter itself.
        same = now.parameter == before.parameter && now.borrowed == before.borrowed &&
               now.parameter->HasOption(YParameterFlags::kAutomatable) == before.automatable &&
               now.idName == before.idName;
    }
    if (!same) {
        // The values are copied out before DropRowsAside destroys the rows holding them.
        carriedValues.clear();
        carriedValues.reserve(rowsAside.size());
        for (const auto& entry : rowsAside)
            carriedValues.emplace_back(entry->parameter, entry->lastValue.load());
        DropRowsAside();
        return false;
    }
    // The registration made the rows only to compare them.
    entries.clear();
    // The table was emptied just before, so this leaves no rows aside and HasRowsAside answers
    // false.
    entries.swap(rowsAside);
    // Any lookups made for the discarded rows land in the aside members, which are then emptied,
    // again map before keys.
    std::swap(nameMap, nameMapAside);
    nameKeys.swap(nameKeysAside);
    std::swap(parameterMap, parameterMapAside);
    nameMapAside.Clear();
    std::vector<std::string>().swap(nameKeysAside);
    parameterMapAside.Clear();
    for (size_t i = 0; i < entries.size(); ++i) {
        Parameter& entry = *entries[i];
        YAutomatable& parameter = *entry.parameter;
        // The returned rows kept the numbers from their connection, and equal rows in equal order
        // need no new ones.
        if (parameter.GetOwner() == &plugin) parameter.SetHostIndex(entry.index);
        parameter.SetOption(YParameterFlags::kInHostTable, true);
    }
    hostParameterCount.store(hostParameterCountAside);
    // Lowered after rows and count are back, so a handler that wakes up finds its row under its
    // number.
    LowerFlags(TableFlags::kRowsAside);
    // The audio thread reads the map and must never fill it.
    if (parameterMap.IsEmpty()) FillParameterMap();
    // A parameter with more than one row: each row takes its first row's
    // value, as new rows would.
    for (const auto& entry : entries)
        if (GetParameterIndex(entry->parameter) != entry->index) {
            // If rows 2 and 5 share a parameter and hold 0.3 and 0.7, both end at 0.3. One such
            // pair is enough to stop the search, because CarryLastValues settles all rows in one
            // call.
            carriedValues.clear();
            for (const auto& row : entries) carriedValues.emplace_back(row->parameter, row->lastValue.load());
            CarryLastValues();
            break;
        }
    return true;
}

// Works in two passes: first each carried value goes to the row the map names for its parameter,
// then the remaining rows of that parameter copy it. Parameters that no longer have a row are
// skipped, and rows without a carried value keep theirs when they are their parameter's mapped
// row.
void YHostParameterTable::CarryLastValues() {
    if (carriedValues.empty()) return;
    // Backwards, so that the first row of a parameter lends its value last.
    for (auto carried = carriedValues.rbegin(); carried != carriedValues.rend(); ++carried)
        if (const int32_t row = GetParameterIndex(carried->first); row >= 0)
            entries[size_t(row)]->lastValue.store(carried->second);
    // The map names one row of a parameter; its other rows follow it.
    for (const auto& entry : entries)
        if (const int32_t row = GetParameterIndex(entry->parameter); row != entry->index && row >= 0)
            entry->lastValue.store(entries[size_t(row)]->lastValue.load());
    // Emptied so that a later call without a new TakeBackRowsAside does nothing.
    carriedValues.clear();
}

// Harmless to call with no rows aside. It leaves carriedValues alone, which lets TakeBackRowsAside
// fill them first.
void YHostParameterTable::DropRowsAside() {
    DisconnectRows(rowsAside);
    std::vector<std::unique_ptr<Parameter>>().swap(rowsAside);
    nameMapAside.Clear();
    std::vector<std::string>().swap(nameKeysAside);
    parameterMapAside.Clear();
    hostParameterCountAside = 0;
    rowsAsideKeepable = false;
    // Lowered last: the rows have left their events by now, and rows connected afterwards would
    // stay silent if the flag were still up.
    LowerFlags(TableFlags::kRowsAside);
}

// --- The entries and their handlers: they run on the thread that fires the
// parameter's event (the UI thread for edits and gestures, the audio thread
// for controller values and modulators) ---

YHostParameterTable::Parameter::Parameter(YAutomatable* parameterObject, YAudioPluginBase* ownerPlugin,
                                          YString name, bool isBorrowed)
    : parameter(parameterObject), owner(ownerPlugin), idName(std::move(name)), borrowed(isBorrowed) {}

YModulatableParameter* YHostParameterTable::Parameter::GetModulatable() const {
    // A separate flag is needed because null is a valid answer; testing the pointer would repeat
    // the cast for each parameter that is not modulatable.
    if (!modulatableKnown) {
        modulatable = dynamic_cast<YModulatableParameter*>(parameter);
        modulatableKnown = true;
    }
    return modulatable;
}

bool YHostParameterTable::Parameter::IsSetAside() const noexcept {
    // One bit silences the whole table, not single rows, so newly connected rows are mute too
    // while it is raised.
    return (owner->GetHostTable().GetFlags() & TableFlags::kRowsAside) != 0;
}

void YHostParameterTable::Parameter::OnHost(YParameterHostRecord* record) {
    if (!record || IsSetAside()) return;
    switch (record->kind) {
    case YParameterHostRecord::kAutomate:
        // Virtual, so that a plug-in's own reporting runs too.
        owner->AutomateParameter(index, parameter->GetValueNormalized());
        break;
    case YParameterHostRecord::kApplyEdit:
        // A borrowed row hears the same event as the child's row for that parameter, and the edit
        // is left to the child's row.
        if (!borrowed) owner->GetAutomation().ApplyEditedValue(index);
        break;
    case YParameterHostRecord::kUndoPoint:
        if (undoPoints) owner->GetAutomation().RecordUndoPoint(index);
        break;
    case YParameterHostRecord::kTouch:
        owner->GetAutomation().TouchAutomation(index, record->gesture);
        break;
    default:
        break;
    }
}

// --- Lookups ---

YHostParameterTable::Parameter* YHostParameterTable::GetEntry(int32_t index) const noexcept {
    // Out-of-range numbers give null, so the -1 of a failed name lookup can be passed in directly.
    if (index < 0 || index >= int32_t(entries.size())) return nullptr;
    return entries[size_t(index)].get();
}

YAutomatable* YHostParameterTable::GetParameter(int32_t index) const {
    const Parameter* entry = GetEntry(index);
    return entry ? entry->parameter : nullptr;
}

void YHostParameterTable::FillNameMap() const {
    // A filled map is taken as current, so whatever changes the rows has to clear it.
    if (!nameMap.IsEmpty() || entries.empty()) return;
    nameMap.Init(int32_t(entries.size()));
    // Most tables are never searched by name: their keys are made here, all
    // at once, so that no key moves while the map points at it.
    nameKeys.clear();
    // Needed for correctness, not just speed: a reallocation would move the strings, and short
    // strings keep their characters inside the object the map points into.
    nameKeys.reserve(entries.size());
    for (const auto& entry : entries) {
        nameKeys.push_back(YHostParameterTableDetail::AnsiBytes(entry->idName));
        nameMap.Insert(nameKeys.back().c_str(), entry->index);
    }
}

void YHostParameterTable::ReleaseNameLookups() noexcept {
    // Same order as in Clear: the map lets go of the key characters before they are freed.
    nameMap.Clear();
    std::vector<std::string>().swap(nameKeys);
}

int32_t YHostParameterTable::LookupParameterName(const YString& name) const {
    FillNameMap();
    const int32_t* found = nameMap.Find(name);
    return found ? *found : -1;
}

int32_t YHostParameterTable::FindParameter(const YString& name) {
    if (name.IsEmpty()) return 0;
    FillNameMap();
    int32_t index = LookupParameterName(name);
    if (index >= 0) return index;
    // Translation may rewrite its argument, so it gets a copy and the warning still shows the name
    // that was asked for.
    YString translated = name;
    if (TranslateParameterName(translated)) {
        index = LookupParameterName(translated);
        if (index >= 0) return index;
    }
    YFormatter formatter(YString::ConstructAnsi("Parameter doesn't exist! Module '{0}', parameter '{1}'"));
    formatter.AddText(GetModulePath()).AddText(name);
    ShowWarningBox(formatter.GetResult());
    // "Cutoff" is tried as "Band 1 Cutoff". The warning has been shown by then, even if this last
    // attempt succeeds.
    YString variant = YString::ConstructAnsi("Band 1 ");
    variant.Append(name);
    return LookupParameterName(variant);
}

int32_t YHostParameterTable::GetParameterIndex(const YAutomatable* parameter) const {
    // Filled from a const method on first use. A parameter with several rows is answered with a
    // single row, so callers that care about duplicates compare the result with each row's own
    // index.
    if (parameterMap.IsEmpty() && !entries.empty()) {
        parameterMap.Init(int32_t(entries.size()));
        for (const auto& entry : entries)
            parameterMap.Insert(YParameterKeyTable::KeyOf(entry->parameter), entry->index);
    }
    return parameterMap.Find(YParameterKeyTable::KeyOf(parameter));
}

YString YHostParameterTable::GetParameterRowName(int32_t index) const {
    const Parameter* entry = GetEntry(index);
    return entry ? entry->idName : YString();
}

YString YHostParameterTable::GetParameterName(int32_t index, bool forId) const {
    const Parameter* entry = GetEntry(index);
    if (!entry) return YString();
    const YString& id = entry->idName;
    // Position of the last separator, splitting the sections from the parameter's own name;
    // negative when the name has no section.
    const int32_t last = FindLastText(id, YHostParameterTableDetail::kSeparator, id.Length());
    if (entry->parameter->HasHostName()) {
        YString hostName = entry->parameter->GetHostName(forId);
        if (!entry->borrowed || forId) return hostName;
        if (last < 0) return id;
        // Keeps the sections including the final separator, then flattens them: "Osc 1 - Filter -
        // Cutoff" with host name "Cut" reads "Osc 1 Filter Cut". The search resumes at the next
        // character because each separator shrinks to one space.
        YString result = id.Mid(0, last + YHostParameterTableDetail::kSeparator.Length());
        result.Append(hostName);
        for (int32_t at = FindText(result, YHostParameterTableDetail::kSeparator, 0); at >= 0;
             at = FindText(result, YHostParameterTableDetail::kSeparator, at + 1))
            result.Replace(at, YHostParameterTableDetail::kSeparator.Length(), YString::ConstructAnsi(" "));
        return result;
    }
    if (forId || last < 0) return id;
    // Without a host name the parameter's name comes first: in "Osc 1 - Filter - Cutoff" the last
    // separator is at 14, the name is the 6 characters from 17, and the result is "Cutoff (Osc 1 -
    // Filter)".
    YString result = id.Mid(last + YHostParameterTableDetail::kSeparator.Length(),
                            id.Length() - last - YHostParameterTableDetail::kSeparator.Length());
    result.Append(YString::ConstructAnsi(" (")).Append(id.Mid(0, last)).Append(u')');
    return result;
}

YString YHostParameterTable::GetModulePath() const {
    YString path;
    // Recurses through the parents and ends at a plug-in without one; "Filter" inside "Synth"
    // gives "Synth - Filter".
    if (const YAudioPlugin* self = dynamic_cast<const YAudioPlugin*>(&plugin); self && self->GetParent()) {
        path = self->GetParent()->GetHostTable().GetModulePath();
        path.Append(YHostParameterTableDetail::kSeparator);
    }
    path.Append(plugin.GetNames().modulePathName);
    return path;
}

int32_t YHostParameterTable::FindReplacementParameter(const YString& name, YString* chosenName) {
    // The leading :: is required, as the member of the same name would otherwise hide the free
    // function.
    return ::FindReplacementParameter(*this, name, chosenName);
}

bool YHostParameterTable::TranslateParameterName(YString& name) {
    return plugin.TranslateParameterName(name);
}

YString& YHostParameterTable::GetReplacementLog() {
    return plugin.Context().replacementLog;
}

// --- The digest of the names hosts see ---

YString YHostParameterTable::ComputeParameterNamesDigest() const {
    // With no host, or in a child plug-in, the digest is an empty text.
    if (!plugin.GetHostInterface() || plugin.IsChild()) return YString();
    YMD5Stream hash;
    hash.Reset();
    // Host-visible rows come first, so a prefix of the table covers them; the smaller number keeps
    // the loop inside the table when count and rows disagree. Names are hashed in row order, so
    // exchanging two differently named rows changes the digest.
    const int32_t count = std::min(GetHostParameterCount(), int32_t(entries.size()));
    for (int32_t i = 0; i < count; ++i) {
        const std::string bytes = YHostParameterTableDetail::AnsiBytes(GetParameterName(i, true));
        hash.Write(bytes.data(), int64_t(bytes.size()));
    }
    hash.Finish();
    YMemoryStream digest;
    hash.WriteDigest(digest);
    YString text;
    // An MD5 digest has 16 bytes, which gives 32 characters at two hexadecimal digits each.
    for (int64_t i = 0; i < digest.GetSize(); ++i)
        text.Append(YString::FromInteger(digest.GetData()[i], 16, 2));
    return text;
}

void YHostParameterTable::UpdateParameterNamesDigest(bool force) {
    YPluginHost* host = plugin.GetHostInterface();
    if (!host) return;
    YString digest;
    {
        // A host may load a state on another thread, which swaps the rows
        // under this lock.
        YScopedLock hold(plugin.Locks().GetParameterLock());
        digest = ComputeParameterNamesDigest();
    }
    // The lengths are compared first because the text comparison covers just the new digest's
    // length: an empty new digest would otherwise equal any stored one.
    const bool differs = digest.Length() != namesDigest.Length() ||
                         digest.CompareNoCase(0, namesDigest, 0, digest.Length()) != 0;
    if (force || differs) {
        // Called after the parameter lock has been released by the block above, so the host is not
        // notified while the lock is held.
        host->UpdateParameterNames();
        namesDigest = digest;
    }
}

void YHostParameterTable::StoreParameterNamesDigest() {
    YScopedLock hold(plugin.Locks().GetParameterLock());
    // Sets the baseline: a later UpdateParameterNamesDigest without force stays quiet until the
    // names differ from these.
    namesDigest = ComputeParameterNamesDigest();
}

void YHostParameterTable::RegisterBuiltInParameters(YAudioPlugin& plugin) {
    const YAudioPlugin::Options& options = plugin.GetOptions();
    // Remembers where the new rows start, so the loop at the end leaves earlier rows alone: with 3
    // rows present and just the bypass added, it touches row 3.
    const int32_t first = GetTableSize();
    if (options.optionFlagsE & YPluginOptions::E::kBypass)
        AddParameter(&plugin.GetBuiltIns().bypass, YString());
    if ((options.optionFlagsG & YPluginOptions::G::kOversamplingVisible) &&
        !(options.kindFlags1 & YPluginOptions::Kind1::kInherited)) {
        AddParameter(&plugin.GetBuiltIns().oversamplingNormal, YString());
        AddParameter(&plugin.GetBuiltIns().oversamplingOffline, YString());
        AddParameter(&plugin.GetBuiltIns().hqOversampling, YString());
    }
    // Has to happen before MoveAutomatableFirst, which reads this option to sort these rows behind
    // the automatable ones. GetParameter goes by position, so the rows need no numbers yet.
    for (int32_t i = first; i < GetTableSize(); ++i)
        GetParameter(i)->SetOption(YParameterFlags::kAutomatable, false);
}
