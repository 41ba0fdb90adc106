// What the host sees of the plug-in's parameters: the parameter list with
// bypass and the MIDI controllers, values and texts, the points of a block,
// gestures, renaming, the unit with its program list and the channel context.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/YException.h"
#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "hosts/vst3/YVST3Strings.h"
#include "plugin/core/YAudioPlugin.h"
#include "plugin/midi/YMultiParameterPlugin.h"

namespace YAudioPluginVST3AdapterParameters {

constexpr vst3::ProgramListID kProgramListId = YAudioPluginVST3Adapter::kProgramId;
constexpr int32_t kProgramCount = 128;
constexpr int32_t kMIDIChannels = 16;

std::u16string Units(const YString& text) {
    std::u16string units(size_t(text.Length()), u'\0');
    for (int32_t i = 0; i < text.Length(); ++i) units[size_t(i)] = text[i];
    return units;
}

// The host's step count for a parameter of steps values.
int32_t HostSteps(int32_t steps) noexcept {
    return steps < 2 ? 0 : steps - 1;
}

// The nearest data byte to value x scale, within 0..limit.
int32_t Scaled(double value, double scale, int32_t limit) noexcept {
    return int32_t(std::clamp(std::nearbyint(value * scale), 0.0, double(limit)));
}

// The parameter in row id of a plug-in whose parameter lock the caller holds,
// when the row is host-visible.
YAutomatable* HostParameter(YAudioPlugin& plugin, vst3::ParamID id) {
    const YHostParameterTable& table = plugin.GetHostTable();
    if (id >= vst3::ParamID(table.GetHostParameterCount())) return nullptr;
    return table.GetParameter(int32_t(id));
}

// The plug-in's parameter lock when a single try gets it.
class TryLock {
public:
    explicit TryLock(YCriticalSection& section) : section(section), held(section.Acquire(false)) {}
    TryLock(const TryLock&) = delete;
    TryLock& operator=(const TryLock&) = delete;
    ~TryLock() {
        if (held) section.Release();
    }
    bool Holds() const noexcept { return held; }

private:
    YCriticalSection& section;
    bool held;
};

} // namespace YAudioPluginVST3AdapterParameters

using namespace YAudioPluginVST3AdapterParameters;

// --- The list ---

void YAudioPluginVST3Adapter::BuildParameterList() {
    YVST3ParameterContainer& list = Parameters();
    list.Clear();
    YAudioPlugin* p = GetPlugin();
    int32_t count = 0;
    if (p) {
        YScopedLock hold(p->Locks().GetParameterLock());
        count = p->GetHostTable().GetHostParameterCount();
    }
    for (int32_t i = 0; i < count; ++i) {
        YString name;
        int32_t steps = 0;
        double defaultValue = 0;
        {
            TryLock hold(p->Locks().GetParameterLock());
            if (hold.Holds())
                if (const YAutomatable* parameter = p->GetHostTable().GetParameter(i)) {
                    name = p->GetHostTable().GetParameterName(i, false);
                    steps = parameter->GetStepCount();
                    defaultValue = parameter->GetDefaultNormalized();
                }
        }
        list.Add(vst3::ParamID(i), Units(name), HostSteps(steps), double(float(defaultValue)),
                 vst3::ParameterInfo::kCanAutomate);
    }
    list.Add(kBypassId, u"Bypass", 1, 0, vst3::ParameterInfo::kCanAutomate | vst3::ParameterInfo::kIsBypass);
    controllerChannels = p && p->GetConfiguration().inputBusCount <= 0 ? kMIDIChannels : 1;
    for (int32_t c = 0; c < kControllersPerChannel; ++c)
        for (int32_t ch = 0; ch < controllerChannels; ++ch) {
            const std::string title = controllerChannels == 1 ? "MIDI CC " + std::to_string(c)
                                                              : "MIDI CC " + std::to_string(c) + " channel " +
                                                                    std::to_string(ch + 1);
            list.Add(kFirstControllerId + vst3::ParamID(kControllersPerChannel * ch + c),
                     std::u16string(title.begin(), title.end()), 0, 0, 0);
        }
    YScopedLock hold(pendingLock);
    pendingValues.clear();
    pendingValues.reserve(size_t(count) + 1); // and bypass
}

void YAudioPluginVST3Adapter::UpdateParameterNames() {
    GuardBorder("YAudioPluginVST3Adapter::UpdateParameterNames", [&] {
        vst3::IComponentHandler* handler = GetComponentHandler();
        YAudioPlugin* p = GetPlugin();
        if (!handler || !p) return;
        int32_t count = 0;
        {
            YScopedLock hold(p->Locks().GetParameterLock());
            count = p->GetHostTable().GetHostParameterCount();
        }
        for (int32_t i = 0; i < count; ++i) {
            YString name;
            int32_t steps = 0;
            {
                TryLock hold(p->Locks().GetParameterLock());
                if (hold.Holds())
                    if (const YAutomatable* parameter = p->GetHostTable().GetParameter(i)) {
                        name = p->GetHostTable().GetParameterName(i, false);
                        steps = parameter->GetStepCount();
                    }
            }
            Parameters().SetTitleAndSteps(vst3::ParamID(i), Units(name), HostSteps(steps));
        }
        handler->restartComponent(vst3::kParamTitlesChanged | vst3::kParamValuesChanged);
    });
}

// --- Values and texts ---

vst3::ParamValue YAudioPluginVST3Adapter::getParamNormalized(vst3::ParamID id) {
    return GuardBorder("YAudioPluginVST3Adapter::getParamNormalized", 0.0, [&] {
        YAudioPlugin* p = GetPlugin();
        if (!p) return 0.0;
        if (id >= kFirstControllerId && id != kBypassId) return 0.0;
        {
            YScopedLock hold(pendingLock);
            for (const PendingValue& pending : pendingValues)
                if (pending.id == id) return pending.value;
        }
        if (id == kBypassId) {
            // Bypass points write the switch behind this lock.
            TryLock hold(p->Locks().GetParameterLock());
            return hold.Holds() && p->GetBuiltIns().bypass.IsOn() ? 1.0 : 0.0;
        }
        TryLock hold(p->Locks().GetParameterLock());
        if (!hold.Holds()) return 0.0;
        const YAutomatable* parameter = HostParameter(*p, id);
        return parameter ? parameter->GetNormalized() : 0.0;
    });
}

vst3::tresult YAudioPluginVST3Adapter::setParamNormalized(vst3::ParamID id, vst3::ParamValue value) {
    const vst3::tresult result = YVST3EditController::setParamNormalized(id, value);
    // Only the plug-in's own parameters and bypass read the pending values
    // back; room for each of them is reserved, so the list never grows past it.
    if (result != vst3::kResultOk || (id >= kFirstControllerId && id != kBypassId) || !std::isfinite(value))
        return result;
    YScopedLock hold(pendingLock);
    // Bypass is a switch: the host reads back the state it set.
    const double clamped = id == kBypassId ? (value > 0.5 ? 1.0 : 0.0) : std::clamp(value, 0.0, 1.0);
    for (PendingValue& pending : pendingValues)
        if (pending.id == id) {
            pending.value = clamped;
            return result;
        }
    if (pendingValues.size() < pendingValues.capacity()) pendingValues.push_back({id, clamped});
    havePendingValues.store(true, std::memory_order_release);
    return result;
}

vst3::tresult YAudioPluginVST3Adapter::getParamStringByValue(vst3::ParamID id,
                                                             vst3::ParamValue valueNormalized,
                                                             vst3::String128 string) {
    if (!string) return vst3::kResultFalse;
    return GuardBorder("YAudioPluginVST3Adapter::getParamStringByValue", vst3::kResultFalse, [&] {
        // A value from outside 0..1 (or no number) is never handed on.
        double value = std::isfinite(valueNormalized) ? std::clamp(valueNormalized, 0.0, 1.0) : 0.0;
        // A toggle has the two texts of its two states, whatever a linked
        // parameter would show between them.
        if (const vst3::ParameterInfo* info = Parameters().Find(id);
            info && id < kFirstControllerId && info->stepCount == 1)
            value = value >= 0.5 ? 1.0 : 0.0;
        YString text;
        if (id == kBypassId)
            text = YString::ConstructAnsi(value > 0.5 ? "On" : "Off");
        else if (id >= kFirstControllerId)
            text = YString::FromReal(value, 4);
        else if (YAudioPlugin* p = GetPlugin()) {
            TryLock hold(p->Locks().GetParameterLock());
            if (hold.Holds())
                if (const YAutomatable* parameter = HostParameter(*p, id))
                    text = parameter->NormalizedToText(value);
        }
        CopyVST3Text(string, 128, Units(text));
        return vst3::kResultOk;
    });
}

vst3::tresult YAudioPluginVST3Adapter::getParamValueByString(vst3::ParamID id, vst3::TChar* string,
                                                             vst3::ParamValue& valueNormalized) {
    if (!string) return vst3::kResultFalse;
    return GuardBorder("YAudioPluginVST3Adapter::getParamValueByString", vst3::kResultFalse, [&] {
        const YString text(ReadVST3Text(string, 128));
        double value = 0.0;
        if (id == kBypassId) {
            // The texts getParamStringByValue gives, and numbers.
            if (text.CompareNoCase(0, YString::ConstructAnsi("On"), 0, 3) == 0)
                value = 1.0;
            else if (text.CompareNoCase(0, YString::ConstructAnsi("Off"), 0, 4) != 0)
                value = text.ToReal() > 0.5 ? 1.0 : 0.0;
        } else if (YAudioPlugin* p = GetPlugin(); p && id < kFirstControllerId) {
            // A state load holds the lock while it replaces the parameters.
            TryLock hold(p->Locks().GetParameterLock());
            if (!hold.Holds()) return vst3::kResultFalse;
            if (const YAutomatable* parameter = HostParameter(*p, id))
                value = parameter->TextToNormalized(text);
        }
        if (!std::isfinite(value)) return vst3::kResultFalse;
        valueNormalized = std::clamp(value, 0.0, 1.0);
        return vst3::kResultOk;
    });
}

// --- Points of a block (audio thread) ---

void YAudioPluginVST3Adapter::ApplyParameterPoint(vst3::ParamID id, int32_t offset, double value) noexcept {
    YAudioPlugin* p = GetPlugin();
    if (!p || !std::isfinite(value)) return;
    GuardBorder("YAudioPluginVST3Adapter::process", [&] {
        if (id == kProgramId) {
            ApplyProgramChange(*p, std::clamp(int32_t(std::floor(value * 128.0)), 0, 127));
        } else if (id == kBypassId) {
            ApplyBypass(value > 0.5);
        } else if (id >= kFirstControllerId) {
            const int32_t c = int32_t(id - kFirstControllerId) % kControllersPerChannel;
            const uint8_t ch = uint8_t((int32_t(id - kFirstControllerId) / kControllersPerChannel) & 0x0F);
            uint8_t message[4] = {0, 0, 0, 1};
            if (c == vst3::kAfterTouch) {
                message[0] = uint8_t(0xD0 + ch);
                message[1] = uint8_t(Scaled(value, 127.0, 127));
            } else if (c == vst3::kPitchBend) {
                const int32_t v = Scaled(value, 16383.0, 16383);
                message[0] = uint8_t(0xE0 + ch);
                message[1] = uint8_t(v & 0x7F);
                message[2] = uint8_t((v >> 7) & 0x7F);
            } else {
                message[0] = uint8_t(0xB0 + ch);
                message[1] = uint8_t(c);
                message[2] = uint8_t(Scaled(value, 127.0, 127));
            }
            p->ScheduleMIDIEvent(offset, message);
        } else if (p->GetAutomation().EchoCounter().load() <= 0) {
            // A host echoing the plug-in's own automation is not applied twice.
            p->SetParameterFromHost(offset, int32_t(id), std::clamp(value, 0.0, 1.0));
        }
    });
}

void YAudioPluginVST3Adapter::ApplyProgramChange(YAudioPlugin& p, int32_t program) noexcept {
    auto* withMIDI = dynamic_cast<YMultiParameterPlugin*>(&p);
    if (!withMIDI) return;
    // The MIDI tree is the blocks' (read under the ramp lock): a load that
    // holds the lock drops the program, as it drops host values.
    YLock& ramp = p.Locks().GetRampLock();
    if (!ramp.Acquire(false, 0, false)) return;
    // At the position the previous block left in the transport record.
    withMIDI->GetMIDI().ProcessProgramChange(0, Transport().position, 0, program);
    ramp.Release(0);
}

bool YAudioPluginVST3Adapter::ApplyBypass(bool on) noexcept {
    YAudioPlugin* p = GetPlugin();
    if (!p) return true;
    // The locks of a host value: a state load holds them while it rewrites
    // the switch, so a busy plug-in gets the switch at a later block.
    YCriticalSection& parameterLock = p->Locks().GetParameterLock();
    YLock& processingLock = p->Locks().GetProcessingLock();
    bool applied = false;
    if (parameterLock.Acquire(false)) {
        if (processingLock.Acquire(false, 0, false)) {
            GuardBorder("YAudioPluginVST3Adapter::process", [&] { p->SetBypass(on); });
            processingLock.Release(0);
            applied = true;
        }
        parameterLock.Release();
    }
    pendingBypass.store(applied ? -1 : int8_t(on), std::memory_order_relaxed);
    return applied;
}

// --- What the plug-in tells the host ---

void YAudioPluginVST3Adapter::SendBypassAutomation() {
    GuardBorder("YAudioPluginVST3Adapter::SendBypassAutomation", [&] {
        vst3::IComponentHandler* handler = GetComponentHandler();
        YAudioPlugin* p = GetPlugin();
        if (!handler || !p) return;
        std::atomic<int32_t>& echo = p->GetAutomation().EchoCounter();
        struct Lower {
            std::atomic<int32_t>& echo;
            ~Lower() {
                if (echo.fetch_sub(1) <= 0) echo.store(0);
            }
        };
        echo.fetch_add(1);
        Lower lower{echo};
        bool on = false;
        {
            YScopedLock hold(p->Locks().GetParameterLock());
            on = p->GetBuiltIns().bypass.IsOn();
        }
        handler->performEdit(kBypassId, on ? 1.0 : 0.0);
    });
}

// --- MIDI controllers ---

vst3::tresult YAudioPluginVST3Adapter::getMidiControllerAssignment(int32_t, int16_t channel,
                                                                   vst3::CtrlNumber controller,
                                                                   vst3::ParamID& id) {
    if (controller < 0 || controller >= kControllersPerChannel || channel < 0 || channel >= kMIDIChannels)
        return vst3::kResultFalse;
    const int32_t set = controllerChannels == 1 ? 0 : channel;
    id = kFirstControllerId + vst3::ParamID(kControllersPerChannel * set + controller);
    return vst3::kResultOk;
}

// --- Unit and program list ---

int32_t YAudioPluginVST3Adapter::getUnitCount() {
    return 1;
}

vst3::tresult YAudioPluginVST3Adapter::getUnitInfo(int32_t unitIndex, vst3::UnitInfo& info) {
    if (unitIndex != 0) return vst3::kResultFalse;
    info.id = vst3::kRootUnitId;
    info.parentUnitId = vst3::kNoParentUnitId;
    CopyVST3Text(info.name, 128, u"Root");
    info.programListId = kProgramListId;
    return vst3::kResultOk;
}

int32_t YAudioPluginVST3Adapter::getProgramListCount() {
    return 1;
}

vst3::tresult YAudioPluginVST3Adapter::getProgramListInfo(int32_t listIndex, vst3::ProgramListInfo& info) {
    if (listIndex != 0) return vst3::kResultFalse;
    info.id = kProgramListId;
    CopyVST3Text(info.name, 128, u"Presets");
    info.programCount = kProgramCount;
    return vst3::kResultOk;
}

vst3::tresult YAudioPluginVST3Adapter::getProgramName(vst3::ProgramListID listId, int32_t programIndex,
                                                      vst3::String128 name) {
    if (listId != kProgramListId || programIndex < 0 || programIndex >= kProgramCount || !name)
        return vst3::kResultFalse;
    WidenVST3Text(name, 128, std::to_string(programIndex));
    return vst3::kResultOk;
}

vst3::tresult YAudioPluginVST3Adapter::getProgramInfo(vst3::ProgramListID, int32_t, const char*,
                                                      vst3::String128) {
    return vst3::kResultFalse;
}

// The plug-in names no notes.
vst3::tresult YAudioPluginVST3Adapter::hasProgramPitchNames(vst3::ProgramListID, int32_t) {
    return vst3::kResultFalse;
}

vst3::tresult YAudioPluginVST3Adapter::getProgramPitchName(vst3::ProgramListID, int32_t, int16_t,
                                                           vst3::String128) {
    return vst3::kResultFalse;
}

vst3::UnitID YAudioPluginVST3Adapter::getSelectedUnit() {
    return selectedUnit;
}

vst3::tresult YAudioPluginVST3Adapter::selectUnit(vst3::UnitID unitId) {
    selectedUnit = unitId;
    return vst3::kResultOk;
}

vst3::tresult YAudioPluginVST3Adapter::getUnitByBus(vst3::MediaType, vst3::BusDirection, int32_t, int32_t,
                                                    vst3::UnitID&) {
    return vst3::kResultFalse;
}

vst3::tresult YAudioPluginVST3Adapter::setUnitProgramData(int32_t, int32_t, vst3::IBStream*) {
    return vst3::kResultFalse;
}

// --- Channel context ---

vst3::tresult YAudioPluginVST3Adapter::setChannelContextInfos(vst3::IAttributeList* list) {
    if (!list) return vst3::kResultFalse;
    return GuardBorder("YAudioPluginVST3Adapter::setChannelContextInfos", vst3::kResultFalse, [&] {
        bool changed = false;
        vst3::TChar name[128] = {};
        if (list->getString("channel name", name, sizeof name) == vst3::kResultOk) {
            name[127] = 0;
            changed = SetChannelName(YString(ReadVST3Text(name, 128)));
        }
        int64_t colour = 0;
        if (list->getInt("channel color", colour) == vst3::kResultOk)
            changed = SetChannelColour(uint32_t(colour)) || changed;
        if (changed) ChannelContextChanged();
        return vst3::kResultOk;
    });
}
