// What the host sees of the plug-in's parameters: the parameter list with
// bypass and the MIDI controllers, values and texts, gestures, renaming and
// the channel context; the values and points the host sets are
// YVST3HostValues'.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/YException.h"
#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "hosts/vst3/YVST3Strings.h"
#include "plugin/core/YAudioPlugin.h"
#include "plugin/core/YPluginWorker.h"

namespace YAudioPluginVST3AdapterParameters {

// Shows the plug-in's parameters, the bypass switch and the MIDI controllers to the host in one id
// space, where ids below kFirstControllerId are rows of the plug-in's host table. Single
// parameters are read under a lock that is tried once, so a busy plug-in gives a neutral answer
// instead of a wait; the row counts and the bypass send do wait for it. A value the host sets is
// kept as pending in hostValues and read back from there. The blocks deliver it, or
// setParamNormalized does so itself when none run.
constexpr int32_t kMIDIChannels = 16;

// An empty text, such as that of a row whose lock was not free, gives an empty string.
std::u16string Units(const YString& text) {
    std::u16string units(size_t(text.Length()), u'\0');
    for (int32_t i = 0; i < text.Length(); ++i) units[size_t(i)] = text[i];
    return units;
}

// The host's step count for a parameter of steps values.
int32_t HostSteps(int32_t steps) noexcept {
    // VST3 counts the steps between values, not the values: a toggle with 2 values gives 1, a list
    // of 5 gives 4. With 0 or 1 values the answer is 0, which means continuous.
    return steps < 2 ? 0 : steps - 1;
}

// The parameter in row id of a plug-in whose parameter lock the caller holds,
// when the row is host-visible.
YAutomatable* HostParameter(YAudioPlugin& plugin, vst3::ParamID id) {
    const YHostParameterTable& table = plugin.GetHostTable();
    // Compared as unsigned before the cast below, so an id of 0xFFFFFFFF is refused here and never
    // becomes row -1.
    if (id >= vst3::ParamID(table.GetHostParameterCount())) return nullptr;
    return table.GetParameter(int32_t(id));
}

// The plug-in's parameter lock when a single try gets it.
class TryLock {
public:
    // Acquire(false) does not wait. The caller must ask Holds before it touches what the lock
    // guards.
    explicit TryLock(YCriticalSection& section) : section(section), held(section.Acquire(false)) {}
    // A copy would release the same lock a second time.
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
        // The lock is let go before the loop, which takes it again for each row and does not hold
        // it while the list grows.
        count = p->GetHostTable().GetHostParameterCount();
    }
    // A plug-in without an input bus gets controllers for all 16 channels; one with inputs, or an
    // adapter without a plug-in, gets a single set.
    hostValues.SetControllerChannels(p && p->GetConfiguration().inputBusCount <= 0 ? kMIDIChannels : 1);
    // The 1 is for bypass. With 20 parameters and 16 controller channels this is 20 + 1 + 130 * 16
    // = 2101 entries; with one channel it is 151.
    list.Reserve(size_t(count) + 1 +
                 size_t(kControllersPerChannel) * size_t(hostValues.ControllerChannels()));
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
        // Added even when the try above failed, so that row i always has id i. The default is
        // rounded to single precision on the way: 0.1 becomes about 0.10000000149.
        list.Add(vst3::ParamID(i), Units(name), HostSteps(steps), double(float(defaultValue)),
                 vst3::ParameterInfo::kCanAutomate);
    }
    list.Add(kBypassId, u"Bypass", 1, 0, vst3::ParameterInfo::kCanAutomate | vst3::ParameterInfo::kIsBypass);
    const int32_t controllerChannels = hostValues.ControllerChannels();
    // The channels run inside the controllers, so all channels of controller 0 come before
    // controller 1.
    for (int32_t c = 0; c < kControllersPerChannel; ++c)
        for (int32_t ch = 0; ch < controllerChannels; ++ch) {
            // The channel is named only when there is more than one, and counted from 1: channel 0
            // reads as "MIDI CC 7 channel 1". The text is plain ASCII, so it can be widened
            // character by character below.
            const std::string title = controllerChannels == 1 ? "MIDI CC " + std::to_string(c)
                                                              : "MIDI CC " + std::to_string(c) + " channel " +
                                                                    std::to_string(ch + 1);
            // No steps and no flags: unlike the plug-in's own parameters, these are not offered
            // for automation.
            list.Add(hostValues.ControllerId(ch, c), std::u16string(title.begin(), title.end()), 0, 0, 0);
        }
    hostValues.Reserve(size_t(count) + 1); // and bypass
}

void YAudioPluginVST3Adapter::UpdateParameterNames() {
    // The worker never calls a host (a set-up there renames nothing).
    if (YPluginWorker::IsCurrentThread()) return;
    GuardBorder("YAudioPluginVST3Adapter::UpdateParameterNames", [&] {
        vst3::IComponentHandler* handler = GetComponentHandler();
        YAudioPlugin* p = GetPlugin();
        // Without a handler nobody could be told, so the list is left alone too.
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
        // One restart after the last row, so the host reads the list again when all titles and
        // step counts are in place.
        handler->restartComponent(vst3::kParamTitlesChanged | vst3::kParamValuesChanged);
    });
}

// --- Values and texts ---

vst3::ParamValue YAudioPluginVST3Adapter::getParamNormalized(vst3::ParamID id) {
    return GuardBorder("YAudioPluginVST3Adapter::getParamNormalized", 0.0, [&] {
        YAudioPlugin* p = GetPlugin();
        if (!p) return 0.0;
        // Controller and program ids answer 0 before the pending values are asked, so a value the
        // host set for one does not read back.
        if (id >= kFirstControllerId && id != kBypassId) return 0.0;
        // Comes before the plug-in's own value, which is still the old one until the pending value
        // is delivered.
        if (double pending = 0; hostValues.FindPending(id, pending)) return pending;
        if (id == kBypassId) {
            // Bypass points write the switch behind this lock.
            TryLock hold(p->Locks().GetParameterLock());
            // The order matters: the switch is read only with the lock held, and a busy plug-in
            // reads as not bypassed.
            return hold.Holds() && p->GetBuiltIns().bypass.IsOn() ? 1.0 : 0.0;
        }
        TryLock hold(p->Locks().GetParameterLock());
        if (!hold.Holds()) return 0.0;
        const YAutomatable* parameter = HostParameter(*p, id);
        return parameter ? parameter->GetNormalized() : 0.0;
    });
}

vst3::tresult YAudioPluginVST3Adapter::setParamNormalized(vst3::ParamID id, vst3::ParamValue value) {
    // What the delivered value posts waits for this instance's calls.
    YPendingEventScope instance(&pendingEvents);
    const vst3::tresult result = YVST3EditController::setParamNormalized(id, value);
    // Only a value the base accepted becomes pending.
    if (result != vst3::kResultOk) return result;
    // Must come before the delivery below, which would otherwise not find this value.
    hostValues.SetPending(id, value);
    // No block would deliver it (a deactivated plug-in, a host that runs none
    // while stopped): the plug-in and its editor take it now.
    if (!BlocksRun())
        GuardBorder("YAudioPluginVST3Adapter::setParamNormalized", [&] { hostValues.DeliverUndelivered(); });
    return result;
}

vst3::tresult YAudioPluginVST3Adapter::getParamStringByValue(vst3::ParamID id,
                                                             vst3::ParamValue valueNormalized,
                                                             vst3::String128 string) {
    const HostCallScope call = HostCall();
    if (!string) return vst3::kResultFalse;
    return GuardBorder("YAudioPluginVST3Adapter::getParamStringByValue", vst3::kResultFalse, [&] {
        // A value from outside 0..1 (or no number) is never handed on.
        double value = std::isfinite(valueNormalized) ? std::clamp(valueNormalized, 0.0, 1.0) : 0.0;
        // A toggle has the two texts of its two states, whatever a linked
        // parameter would show between them.
        if (const vst3::ParameterInfo* info = Parameters().Find(id);
            info && id < kFirstControllerId && info->stepCount == 1)
            value = value >= 0.5 ? 1.0 : 0.0;
        // Stays empty for an id without a parameter and for a busy plug-in; the host still gets
        // kResultOk. Bypass is not rounded with the toggles above, so 0.5 reads as "Off" here,
        // while a toggle of the plug-in's own shows its upper state at 0.5.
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
        // The host's buffer is a String128, so the text is limited to 128 units.
        CopyVST3Text(string, 128, Units(text));
        return vst3::kResultOk;
    });
}

vst3::tresult YAudioPluginVST3Adapter::getParamValueByString(vst3::ParamID id, vst3::TChar* string,
                                                             vst3::ParamValue& valueNormalized) {
    const HostCallScope call = HostCall();
    if (!string) return vst3::kResultFalse;
    return GuardBorder("YAudioPluginVST3Adapter::getParamValueByString", vst3::kResultFalse, [&] {
        const YString text(ReadVST3Text(string, 128));
        // This 0 is also the answer for "Off", for controller and program ids, and for a row
        // without a parameter. Any other bypass text is read as a number: "0.7" switches it on,
        // "0.5" does not.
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
            // The refusal leaves the caller's value untouched.
            if (!hold.Holds()) return vst3::kResultFalse;
            if (const YAutomatable* parameter = HostParameter(*p, id))
                value = parameter->TextToNormalized(text);
        }
        // Must come before the clamp, which would let a NaN through and turn an infinity into 0 or
        // 1. A finite 1.2 becomes 1.0.
        if (!std::isfinite(value)) return vst3::kResultFalse;
        valueNormalized = std::clamp(value, 0.0, 1.0);
        return vst3::kResultOk;
    });
}

// --- What the plug-in tells the host ---

void YAudioPluginVST3Adapter::SendBypassAutomation() {
    GuardBorder("YAudioPluginVST3Adapter::SendBypassAutomation", [&] {
        vst3::IComponentHandler* handler = GetComponentHandler();
        YAudioPlugin* p = GetPlugin();
        if (!handler || !p) return;
        // Stays raised for as long as the host is being told, so a value that comes back meanwhile
        // can be told from a new one.
        std::atomic<int32_t>& echo = p->GetAutomation().EchoCounter();
        // Lowers the counter on every way out of the block, an exception included.
        struct Lower {
            std::atomic<int32_t>& echo;
            ~Lower() {
                // fetch_sub gives the value before the step: 1 is the normal case and leaves 0.
                // From 0 or below the counter is put back to 0, so it does not stay negative.
                if (echo.fetch_sub(1) <= 0) echo.store(0);
            }
        };
        echo.fetch_add(1);
        Lower lower{echo};
        bool on = false;
        {
            // Held only for the read. The host is called after it is released, so a host that
            // reads the switch in reply from another thread does not meet a held lock.
            YScopedLock hold(p->Locks().GetParameterLock());
            on = p->GetBuiltIns().bypass.IsOn();
        }
        // The host reads the switch back, not a value it set before.
        hostValues.ReplacePending(kBypassId, on ? 1.0 : 0.0);
        handler->performEdit(kBypassId, on ? 1.0 : 0.0);
    });
}

// --- MIDI controllers ---

vst3::tresult YAudioPluginVST3Adapter::getMidiControllerAssignment(int32_t, int16_t channel,
                                                                   vst3::CtrlNumber controller,
                                                                   vst3::ParamID& id) {
    // The bus index is ignored. The channel is checked against all 16 even when the list has a
    // single set of controllers; ControllerId is given the channel and picks the id.
    if (controller < 0 || controller >= kControllersPerChannel || channel < 0 || channel >= kMIDIChannels)
        return vst3::kResultFalse;
    id = hostValues.ControllerId(channel, controller);
    return vst3::kResultOk;
}

// --- Channel context ---

vst3::tresult YAudioPluginVST3Adapter::setChannelContextInfos(vst3::IAttributeList* list) {
    const HostCallScope call = HostCall();
    if (!list) return vst3::kResultFalse;
    return GuardBorder("YAudioPluginVST3Adapter::setChannelContextInfos", vst3::kResultFalse, [&] {
        bool changed = false;
        vst3::TChar name[128] = {};
        // The size is in bytes, not characters: 256 for these 128 units.
        if (list->getString("channel name", name, sizeof name) == vst3::kResultOk) {
            // Ends a name that fills the whole buffer.
            name[127] = 0;
            changed = SetChannelName(YString(ReadVST3Text(name, 128)));
        }
        int64_t colour = 0;
        // The setter stands before changed, since the other order would skip the colour whenever
        // the name had changed.
        if (list->getInt("channel color", colour) == vst3::kResultOk)
            changed = SetChannelColour(uint32_t(colour)) || changed;
        // One notice covers both name and colour, and a host that repeats the same ones causes
        // none.
        if (changed) ChannelContextChanged();
        return vst3::kResultOk;
    });
}
