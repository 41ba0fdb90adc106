// The host parameter table of YAudioPluginBase: filling, ordering, the
// entries' event connections, lookups by name and object, the names hosts
// show and the digest of those names.

#include <cstring>

#include "core/YBuffer.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "io/module/YWarningBox.h"
#include "io/streams/YHashStream.h"
#include "io/streams/YMemoryStream.h"
#include "plugin/core/YAudioPlugin.h"
#include "plugin/core/YAudioPluginBase.h"
#include "plugin/parameters/YParameter.h"
#include "plugin/parameters/YParameterKinds.h"

namespace YHostParameterTableDetail {

std::string AnsiBytes(const YString& text) {
    const YBuffer bytes = ToAnsiBuffer(text, false);
    return std::string(reinterpret_cast<const char*>(bytes.GetData()), size_t(bytes.GetSize()));
}

bool IsListed(const YAutomatable& parameter) {
    return parameter.HasOption(YAutomatable::kListed) && !parameter.HasOption(YAutomatable::kUnlisted);
}

const YString kSeparator = YString::ConstructAnsi(" - ");

} // namespace YHostParameterTableDetail

// --- Filling ---

YAudioPluginBase::Parameter* YAudioPluginBase::AddParameter(YAutomatable* parameter, const YString& prefix) {
    const YString name = JoinWithDash(prefix, parameter->GetNameText(true));
    table.push_back(std::make_unique<Parameter>(parameter, this, name, false));
    Parameter* entry = table.back().get();
    entry->idNameBytes = YHostParameterTableDetail::AnsiBytes(name);
    if (!parameter->GetOwner()) parameter->SetOwner(this);
    return entry;
}

void YAudioPluginBase::AddParameter(YAutomatable& parameter, const YString& groupName) {
    AddParameter(&parameter, groupName);
}

YAudioPluginBase::Parameter* YAudioPluginBase::RegisterParameter(YAutomatable* parameter,
                                                                 const YString& prefix, int32_t version,
                                                                 int32_t automatable, bool keepNewer) {
    parameter->SetVersion(keepNewer ? std::max(parameter->GetVersion(), version) : version);
    if (automatable >= 0) parameter->SetOption(YAutomatable::kAutomatable, automatable != 0);
    return AddParameter(parameter, prefix);
}

YAudioPluginBase::Parameter* YAudioPluginBase::AddChildParameter(const Parameter& childEntry,
                                                                 const YString& prefix) {
    YString name = prefix;
    name.Append(YHostParameterTableDetail::kSeparator).Append(childEntry.idName);
    table.push_back(std::make_unique<Parameter>(childEntry.parameter, this, name, true));
    Parameter* entry = table.back().get();
    entry->idNameBytes = YHostParameterTableDetail::AnsiBytes(name);
    return entry;
}

void YAudioPluginBase::AddOwnParameters(const std::vector<YAutomatable*>& parameters,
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
                    section = JoinWithDash(topSection, name);
                }
            } else if (top) {
                topSection = YString();
                section = YString();
            }
            prefix = JoinWithDash(outerPrefix, section);
        }
        if (YHostParameterTableDetail::IsListed(*parameter)) AddParameter(parameter, prefix);
    }
}

void YAudioPluginBase::AddParameterSet(ParameterSet* set, bool second) {
    (second ? secondParameterSets : parameterSets).push_back(set);
}

void YAudioPluginBase::RefreshNames() {
    AddOwnParameters(GetOwnParameters(), YString());
    for (ParameterSet* set : secondParameterSets) set->AddParameters(*this);
    for (ParameterSet* set : parameterSets) set->AddParameters(*this);
}

void YAudioPluginBase::RebuildParameterList(bool update) {
    if (!(tableFlags.load() & TableFlags::kMayBuild) || !table.empty()) return;
    Context().replacementLog = YString();
    YScopedLock hold(parameterLock);
    RefreshNames();
    SelectAutomatableParameters();
    if (!IsChild()) {
        size_t j = 0;
        for (size_t i = 0; i < table.size(); ++i) {
            if (!table[i]->parameter->HasOption(YAutomatable::kAutomatable)) continue;
            if (j < i) std::swap(table[j], table[i]);
            ++j;
        }
    }
    ClearRamps();
    int32_t automatable = 0;
    for (size_t i = 0; i < table.size(); ++i) {
        Parameter& entry = *table[i];
        YAutomatable& parameter = *entry.parameter;
        entry.index = int32_t(i);
        if (parameter.GetOwner() == this) parameter.SetHostIndex(int32_t(i));
        parameter.SetOption(YAutomatable::kInHostTable, true);
        parameter.automate.ConnectHandler(&entry, &Parameter::OnAutomate);
        parameter.touch.ConnectHandler(&entry, &Parameter::OnTouch);
        if (hostInterface) parameter.undoPoint.ConnectHandler(&entry, &Parameter::OnUndoPoint);
        if (!entry.borrowed) parameter.applyEdit.ConnectHandler(&entry, &Parameter::OnApplyEdit);
        if (parameter.HasOption(YAutomatable::kAutomatable)) ++automatable;
    }
    hostParameterCount.store(automatable);
    for (const auto& entry : table) entry->lastValue.store(entry->parameter->GetValueNormalized());
    {
        YScopedLock rampHold(*rampLock, true, 1);
        ramps.Reserve(int32_t(table.size()));
    }
    ResizePendingHostValues(int32_t(table.size()));
    // Host values for a module's parameters look their row up on the audio
    // thread; the map is filled here so that they never fill it there.
    parameterMap.Clear();
    GetParameterIndex(nullptr);
    if (update) UpdateChildren();
    for (const auto& entry : table) entry->parameter->SyncCurrentValue();
}

void YAudioPluginBase::ClearParameters() {
    GuardBorder("YAudioPluginBase::ClearParameters", [&] {
        YScopedLock hold(parameterLock);
        hostParameterCount.store(0);
        ClearRamps();
        ClearPendingHostValues();
        nameMap.Clear();
        parameterMap.Clear();
        wordCache.Clear();
        for (const auto& entry : table) entry->DisconnectAll();
        std::vector<std::unique_ptr<Parameter>>().swap(table);
    });
}

// --- The entries' handlers: they run on the thread that fires the
// parameter's event (the UI thread for edits and gestures, the audio thread
// for controller values and modulators) ---

void YAudioPluginBase::Parameter::OnAutomate(YParameterEventRecord*) {
    // Virtual, so that a plug-in's own reporting runs too.
    owner->AutomateParameter(index, parameter->GetValueNormalized());
}

void YAudioPluginBase::Parameter::OnTouch(YParameterTouchRecord* record) {
    if (record) owner->TouchAutomation(index, record->gesture);
}

void YAudioPluginBase::Parameter::OnUndoPoint(YParameterEventRecord*) {
    owner->RecordUndoPoint(index);
}

void YAudioPluginBase::Parameter::OnApplyEdit(YParameterEventRecord*) {
    owner->ApplyEditedValue(index);
}

// --- Lookups ---

YAudioPluginBase::Parameter* YAudioPluginBase::GetEntry(int32_t index) const noexcept {
    if (index < 0 || index >= int32_t(table.size())) return nullptr;
    return table[size_t(index)].get();
}

YAutomatable* YAudioPluginBase::GetParameter(int32_t index) const {
    const Parameter* entry = GetEntry(index);
    return entry ? entry->parameter : nullptr;
}

int32_t YAudioPluginBase::LookupParameterName(const YString& name) const {
    const int32_t* found = nameMap.Find(name);
    return found ? *found : -1;
}

int32_t YAudioPluginBase::FindParameter(const YString& name) {
    if (name.IsEmpty()) return 0;
    if (nameMap.IsEmpty() && !table.empty()) {
        nameMap.Init(int32_t(table.size()));
        for (const auto& entry : table) nameMap.Insert(entry->idNameBytes.c_str(), entry->index);
    }
    int32_t index = LookupParameterName(name);
    if (index >= 0) return index;
    YString translated = name;
    if (TranslateParameterName(translated)) {
        index = LookupParameterName(translated);
        if (index >= 0) return index;
    }
    YFormatter formatter(YString::ConstructAnsi("Parameter doesn't exist! Module '{0}', parameter '{1}'"));
    formatter.AddText(GetModulePath()).AddText(name);
    ShowWarningBox(formatter.GetResult());
    YString variant = YString::ConstructAnsi("Band 1 ");
    variant.Append(name);
    return LookupParameterName(variant);
}

int32_t YAudioPluginBase::GetParameterIndex(const YAutomatable* parameter) const {
    if (parameterMap.IsEmpty() && !table.empty()) {
        parameterMap.Init(int32_t(table.size()));
        for (const auto& entry : table)
            parameterMap.Insert(YParameterKeyTable::KeyOf(entry->parameter), entry->index);
    }
    return parameterMap.Find(YParameterKeyTable::KeyOf(parameter));
}

YString YAudioPluginBase::GetParameterRowName(int32_t index) const {
    const Parameter* entry = GetEntry(index);
    return entry ? entry->idName : YString();
}

YString YAudioPluginBase::GetParameterName(int32_t index, bool forId) const {
    const Parameter* entry = GetEntry(index);
    if (!entry) return YString();
    const YString& id = entry->idName;
    const int32_t last = FindLastText(id, YHostParameterTableDetail::kSeparator, id.Length());
    if (entry->parameter->HasHostName()) {
        YString hostName = entry->parameter->GetHostName(forId);
        if (!entry->borrowed || forId) return hostName;
        if (last < 0) return id;
        YString result = id.Mid(0, last + YHostParameterTableDetail::kSeparator.Length());
        result.Append(hostName);
        for (int32_t at = FindText(result, YHostParameterTableDetail::kSeparator, 0); at >= 0;
             at = FindText(result, YHostParameterTableDetail::kSeparator, at + 1))
            result.Replace(at, YHostParameterTableDetail::kSeparator.Length(), YString::ConstructAnsi(" "));
        return result;
    }
    if (forId || last < 0) return id;
    YString result = id.Mid(last + YHostParameterTableDetail::kSeparator.Length(),
                            id.Length() - last - YHostParameterTableDetail::kSeparator.Length());
    result.Append(YString::ConstructAnsi(" (")).Append(id.Mid(0, last)).Append(u')');
    return result;
}

YString YAudioPluginBase::GetModulePath() const {
    YString path;
    if (const YAudioPlugin* self = dynamic_cast<const YAudioPlugin*>(this); self && self->GetParent()) {
        path = self->GetParent()->GetModulePath();
        path.Append(YHostParameterTableDetail::kSeparator);
    }
    path.Append(modulePathName);
    return path;
}

YString YAudioPluginBase::ComputeParameterNamesDigest() const {
    if (!hostInterface || IsChild()) return YString();
    YMD5Stream hash;
    hash.Reset();
    const int32_t count = std::min(GetHostParameterCount(), int32_t(table.size()));
    for (int32_t i = 0; i < count; ++i) {
        const std::string bytes = YHostParameterTableDetail::AnsiBytes(GetParameterName(i, true));
        hash.Write(bytes.data(), int64_t(bytes.size()));
    }
    hash.Finish();
    YMemoryStream digest;
    hash.WriteDigest(digest);
    YString text;
    for (int64_t i = 0; i < digest.GetSize(); ++i)
        text.Append(YString::FromInteger(digest.GetData()[i], 16, 2));
    return text;
}

void YAudioPluginBase::UpdateParameterNamesDigest(bool force) {
    if (!hostInterface) return;
    const YString digest = ComputeParameterNamesDigest();
    const bool differs = digest.Length() != namesDigest.Length() ||
                         digest.CompareNoCase(0, namesDigest, 0, digest.Length()) != 0;
    if (force || differs) {
        hostInterface->UpdateParameterNames();
        namesDigest = digest;
    }
}
