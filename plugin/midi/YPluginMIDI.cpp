/*
 * Turns incoming notes, controllers, aftertouch and pitch bend into changes of host table
 * parameters. Each event becomes a source number with a value for DriveControllers, which walks a
 * prepared list of listening controllers; note controllers are driven separately by key, velocity
 * and bend. Both ways end in SetTarget, which writes the parameter and marks the prepared list
 * stale when the target is itself a controller's setting. CreateControllers has to run first, and
 * ResolveTargets turns the stored parameter names into the table indices that SetTarget uses. An
 * active arpeggiator can take over notes and the sustain pedal.
 */
#include "plugin/midi/YPluginMIDI.h"

#include <algorithm>
#include <iterator>

#include "core/YException.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YStore.h"
#include "plugin/core/YAudioPluginBase.h"
#include "plugin/core/YHostParameterTable.h"
#include "plugin/core/YPluginAutomation.h"
#include "plugin/midi/YArp.h"
#include "plugin/midi/YControllerStore.h"
#include "plugin/midi/YValueStore.h"
#include "runtime/YEvent.h"

YPluginMIDI::YPluginMIDI(YAudioPluginBase& owner) : plugin(owner) {
    SetOutput(this);
}

void YPluginMIDI::CreateControllers(int32_t count) {
    controllers.clear();
    for (int32_t i = 0; i < count; ++i)
        controllers.push_back(std::make_unique<YMIDIController>(&plugin.GetHostTable(), i));
    noteControllers.clear();
    for (int32_t i = 0; i < count; ++i)
        noteControllers.push_back(std::make_unique<YMIDINoteController>(&plugin.GetHostTable(), i));
    listeners.clear();
    // Room for every controller at once, so that RefreshListeners can fill the list on the audio
    // thread without allocating.
    listeners.reserve(controllers.size());
    listeningSettings.clear();
    for (const std::unique_ptr<YMIDIController>& c : controllers) {
        listeningSettings.push_back(&c->enabled);
        listeningSettings.push_back(&c->controller);
    }
    // SetTarget looks targets up here with a binary search, which needs sorted pointers.
    std::sort(listeningSettings.begin(), listeningSettings.end());
    MarkControllersChanged();
}

void YPluginMIDI::RefreshListeners() noexcept {
    // The flag is cleared before the rebuild, so a change marked meanwhile leads to another one.
    // With nothing stale only the realtime event thread keeps the old list; any other thread
    // rebuilds it on each call.
    if (!listenersStale.exchange(false, std::memory_order_relaxed) && YIsRealtimeEventThread()) return;
    listeners.clear();
    std::fill(std::begin(firstListener), std::end(firstListener), -1);
    // An entry is read only once firstListener has a place for the same source, so the zeros are
    // never taken for a real place.
    int32_t lastListener[kFirstMainSource] = {};
    for (size_t i = 0; i < controllers.size(); ++i) {
        YMIDIController& c = *controllers[i];
        if (!c.enabled.IsOn()) continue;
        const int32_t source = EffectiveSource(c.controller.GetIndex());
        if (source < 0) continue;
        const int32_t place = int32_t(listeners.size());
        // Chains the listeners of one source in controller order. If controllers 0 and 2 listen to
        // source 7 and controller 1 to source 10, their places are 0, 1 and 2, firstListener[7] is
        // 0 with next 2, and firstListener[10] is 1.
        if (firstListener[source] < 0)
            firstListener[source] = place;
        else
            listeners[size_t(lastListener[source])].next = place;
        lastListener[source] = place;
        // Within the capacity reserved for every controller.
        listeners.push_back(Listener{c.channel, int32_t(i), -1, &c});
    }
}

void YPluginMIDI::DriveControllers(int32_t source, double x, uint8_t channel) {
    if (!controllersEnabled || source < 0 || source >= kFirstMainSource) return;
    RefreshListeners();
    for (int32_t i = firstListener[source]; i >= 0;) {
        // A copy, with the next place taken from it before the controller is applied, so the walk
        // does not read this entry again afterwards.
        const Listener listener = listeners[size_t(i)];
        i = listener.next;
        if (!ChannelListens(listener.channel, channel, source)) continue;
        ApplyMIDIController(*listener.controller, x, channel, source);
        if (!listenersStale.load(std::memory_order_relaxed)) continue;
        // The value went to a controller's own setting: the rest of the list
        // reads the settings as they are now.
        for (size_t k = size_t(listener.position) + 1; k < controllers.size(); ++k) {
            // Starts after the controller just applied, so none gets the same value twice. The
            // stale flag stays set, and the next call rebuilds the list.
            YMIDIController& c = *controllers[k];
            if (c.enabled.IsOn() && EffectiveSource(c.controller.GetIndex()) == source &&
                ChannelListens(c.channel, channel, source))
                ApplyMIDIController(c, x, channel, source);
        }
        return;
    }
}

void YPluginMIDI::ApplyMIDIController(YMIDIController& c, double x, uint8_t channel, int32_t number) {
    if (c.toggle) {
        // Without trigger only a rise through 0.5 flips the target: of the values 0.2, 0.7, 0.9,
        // 0.1, 0.8 the second and the last do. With trigger each message flips it, whatever its
        // value.
        if (!c.trigger) {
            const bool old = c.toggleLatch;
            c.toggleLatch = x >= 0.5;
            if (old || x < 0.5) return;
        }
        YAutomatable* target = plugin.GetHostTable().GetParameter(c.targetIndex);
        if (c.targetIndex < 0 || !target) return;
        // The flip goes to the ends 0 and 1 and does not pass through MapValue.
        SetTarget(c.targetIndex, target->GetNormalized() < 0.5 ? 1.0 : 0.0, true);
        return;
    }
    if (c.trigger) {
        const bool on = x >= 0.5;
        // Only the on half schedules a release. When that release arrives with value 0, it sets
        // the mapped value of 0 and schedules nothing more, so the exchange ends there.
        if (on) {
            // The release comes back through the MIDI input as this source
            // with value 0.
            const uint8_t release[4] = {uint8_t(0xB0 | (channel & 0x0F)), uint8_t(number), 0, 1};
            plugin.ScheduleMIDIEvent(1024, release);
        }
        SetTarget(c.targetIndex, c.MapValue(on ? 1.0 : 0.0), true);
        return;
    }
    SetTarget(c.targetIndex, c.MapValue(x), !c.interpolated);
}

void YPluginMIDI::DriveNoteControllers(const YMIDINoteEvent& event) {
    const bool on = event.kind == YMIDINoteEvent::kNoteOn;
    const int32_t key = event.key;
    for (const std::unique_ptr<YMIDINoteController>& n : noteControllers) {
        YMIDINoteController& c = *n;
        // The setting counts channels from 1, with 0 for all of them, while events count from 0:
        // setting 3 matches event channel 2.
        if (!c.enabled.IsOn() || (c.channel != 0 && c.channel != event.channel + 1)) continue;
        const double v = c.value.GetValue();
        const double w = c.maxValue.GetValue();
        // True for the same note name in any octave: keys 60 and 72 both leave remainder 0.
        const bool sameClass = key % 12 == c.note % 12;
        switch (c.mode) {
        case YMIDINoteController::kKey:
        case YMIDINoteController::kKeyInOctave:
        case YMIDINoteController::kLinear:
        case YMIDINoteController::kLogarithmic:
            if (on) {
                double y;
                if (c.GetNoteValue(key, pitchBend, y)) SetTarget(c.targetIndex, y, false);
                // Remembered even when GetNoteValue yields nothing; BendNoteControllers
                // recalculates from this key when the bend moves.
                lastNote = uint8_t(key);
            }
            break;
        case YMIDINoteController::kOnOff:
        case YMIDINoteController::kOnOffAllOctaves:
            // A note on sends maxValue and a note off sends value, so the target follows the key
            // as long as it is held.
            if (c.mode == YMIDINoteController::kOnOff ? key == c.note : sameClass)
                SetTarget(c.targetIndex, on ? w : v, false);
            break;
        case YMIDINoteController::kSwitch:
        case YMIDINoteController::kSwitchAllOctaves:
            if (on && (c.mode == YMIDINoteController::kSwitch ? key == c.note : sameClass))
                if (YAutomatable* target =
                        c.targetIndex >= 0 ? plugin.GetHostTable().GetParameter(c.targetIndex) : nullptr)
                    SetTarget(c.targetIndex, target->GetNormalized() >= 0.5 ? v : w, false);
            break;
        case YMIDINoteController::kVelocity:
        case YMIDINoteController::kVelocityOn:
        case YMIDINoteController::kVelocityOff:
            if (key >= c.noteMin && key <= c.noteMax &&
                (c.mode == YMIDINoteController::kVelocity ||
                 on == (c.mode == YMIDINoteController::kVelocityOn)))
                SetTarget(c.targetIndex, v + (w - v) * event.value, false);
            break;
        default:
            break;
        }
    }
}

void YPluginMIDI::BendNoteControllers(uint8_t channel, double bend) {
    for (const std::unique_ptr<YMIDINoteController>& n : noteControllers) {
        YMIDINoteController& c = *n;
        // Modes 0 to kLogarithmic count as the ones that follow pitch, so this test depends on the
        // order of the mode constants. It has to agree with the first case group of
        // DriveNoteControllers.
        if (!c.enabled.IsOn() || (c.channel != 0 && c.channel != channel + 1) ||
            c.mode > YMIDINoteController::kLogarithmic || c.mode < 0)
            continue;
        double y;
        if (c.GetNoteValue(lastNote, bend, y)) SetTarget(c.targetIndex, y, false);
    }
}

// Sets the parameter at a table index to the normalized value y; a negative index or an empty row
// does nothing. A direct change is written to the parameter itself, any other goes through the
// plug-in's automation path. AutomateParameter is told in both cases.
void YPluginMIDI::SetTarget(int32_t index, double y, bool direct) {
    YAutomatable* target = index >= 0 ? plugin.GetHostTable().GetParameter(index) : nullptr;
    if (!target) return;
    if (direct) {
        if (target->SetNormalizedChecked(y)) target->SetNormalized(y);
    } else {
        // The audio thread takes the host-value path, which never waits.
        if (YIsRealtimeEventThread())
            plugin.SetParameterFromHost(0, index, y);
        else
            plugin.GetAutomation().SetParameterByController(index, y);
        target->SetNormalizedChecked(y);
    }
    // Controllers can be aimed at other controllers' enabled and source settings. Marking the list
    // here is what lets DriveControllers notice the change right after it applied a controller.
    // Note controllers need no such mark, as their settings are read anew for each event.
    if (std::binary_search(listeningSettings.begin(), listeningSettings.end(), target))
        MarkControllersChanged();
    plugin.AutomateParameter(index, y);
}

void YPluginMIDI::SyncTransport(const YTransportInfo& info, double processingRate) noexcept {
    // Positions and tempo that cannot be used are replaced: a tempo of 0 or less becomes 120, a
    // negative position or bar start becomes 0.
    tempo = info.tempo > 0 ? info.tempo : 120.0;
    blockBeatPosition = info.position >= 0 ? info.position : 0.0;
    barBeatPosition = info.barStart >= 0 ? info.barStart : 0.0;
    samplePosition = info.samplePosition;
    numerator = info.numerator;
    denominator = info.denominator;
    cycleStart = info.cycleStart;
    cycleEnd = info.cycleEnd;
    transportFlags = info.flags & (kPlaying | kJumped | kStateChanged);
    // A rate of 0 or less keeps the previous sample rate.
    if (processingRate > 0) sampleRate = processingRate;
}

void YPluginMIDI::ResetForSetup() {
    MarkControllersChanged();
    // With no last note channel the single channel filter lets every channel through until the
    // next note on; with no held notes a bend leaves the note controllers alone.
    lastNoteChannel = -1;
    heldNoteCount = 0;
    ResetAll();
}

// An explicit setting counts from 1 and decides alone. Without one, the note sources pass on any
// channel, and the rest follow the channel of the last note on while singleChannel is set.
bool YPluginMIDI::ChannelListens(int32_t channelSetting, uint8_t channel, int32_t source) const noexcept {
    if (channelSetting != 0) return channelSetting == channel + 1;
    if (source >= kFirstNoteSource && source <= kLastNoteSource) return true;
    return !singleChannel || lastNoteChannel < 0 || channel == lastNoteChannel;
}

int32_t YPluginMIDI::EffectiveSource(int32_t source) const noexcept {
    if (source >= kFirstMainSource) {
        const int32_t k = source - kFirstMainSource;
        source = k < kMainControllerCount ? mainControllers[k] : -1;
    }
    return source >= 0 && source < kFirstMainSource ? source : -1;
}

void YPluginMIDI::ProcessNote(const YMIDINoteEvent& event) {
    GuardBorder("YAudioPlugin::ProcessNote", [&] {
        {
            // The scope ends with this block, so the lock is not held here while the controllers
            // are driven. If it cannot be taken, the note does not reach them.
            LockScope scope(*this);
            if (!scope) return;
        }
        const bool on = event.kind == YMIDINoteEvent::kNoteOn;
        if (on) lastNoteChannel = event.channel;
        if (controllersEnabled && !controllers.empty()) {
            const double key = double(event.key) / 127.0;
            // One note feeds up to five sources: 130 and 131 carry its value, 132 the gate as 1 or
            // 0, 133 and 134 the key, where 64 becomes about 0.504. Sources 131 and 134 are driven
            // by note on only, so a controller on them keeps its last value after the release.
            DriveControllers(130, event.value, event.channel);
            if (on) DriveControllers(131, event.value, event.channel);
            DriveControllers(132, on ? 1.0 : 0.0, event.channel);
            DriveControllers(133, key, event.channel);
            if (on) DriveControllers(134, key, event.channel);
        }
        if (noteControllersEnabled) {
            heldNoteCount += on ? 1 : -1;
            DriveNoteControllers(event);
        }
    });
}

YArp* YPluginMIDI::ActiveArpeggiator() const noexcept {
    return arp && arp->enabled.IsOn() ? arp : nullptr;
}

void YPluginMIDI::ProcessNotePerform(YMIDINoteEvent& event, bool deliver) {
    YArp* active = deliver ? ActiveArpeggiator() : nullptr;
    if (!active) {
        YMIDIProcessorBase::ProcessNotePerform(event, deliver);
        return;
    }
    // With the arpeggiator's channel above 0 the played note goes on as usual beside the arpeggio;
    // at 0 the arpeggiator takes it instead.
    if (active->channel.GetValue() > 0) {
        // The note state annotates the event: each path gets its own copy.
        YMIDINoteEvent passed = event;
        YMIDIProcessorBase::ProcessNotePerform(passed, deliver);
    }
    active->ProcessNotePerformCore(event, deliver);
}

void YPluginMIDI::PerformSustain(int32_t offset, double beat, uint8_t channel, bool down, double value) {
    YArp* active = ActiveArpeggiator();
    if (!active) {
        YMIDIProcessorBase::PerformSustain(offset, beat, channel, down, value);
        return;
    }
    if (active->channel.GetValue() > 0) {
        YMIDIProcessorBase::PerformSustain(offset, beat, channel, down, value);
        active->ProcessSustain(offset, beat, channel, down);
        return;
    }
    LockScope scope(*this);
    if (!scope) return;
    // The pedal is forwarded as up whatever its real state, while the arpeggiator and the note
    // state below get the true one. This path bypasses the base PerformSustain, hence the lock
    // taken here.
    ForwardSustain(offset, beat, channel, false, value);
    active->ProcessSustain(offset, beat, channel, down);
    ProcessSustain(offset, beat, channel, down);
}

bool YPluginMIDI::ProcessMIDIController(int32_t offset, double beat, uint8_t channel, int32_t controller,
                                        double value) {
    GuardBorder("YAudioPlugin::ProcessMIDIController", [&] {
        YMIDIProcessor::ProcessMIDIController(offset, beat, channel, controller, value);
        DriveControllers(controller, value, channel);
    });
    return true;
}

void YPluginMIDI::ProcessAftertouch(const YMIDINoteEvent& event) {
    GuardBorder("YAudioPlugin::ProcessAftertouch", [&] {
        ForwardAftertouch(event);
        DriveControllers(kAftertouchSource, event.value, event.channel);
    });
}

void YPluginMIDI::ProcessPitchBend(int32_t offset, double beat, uint8_t channel, double bend) {
    GuardBorder("YAudioPlugin::ProcessPitchBend", [&] {
        ForwardPitchBend(offset, beat, channel, bend);
        // Brings the bend from -1..1 to 0..1, so the resting wheel gives 0.5. The note controllers
        // below get the unscaled bend.
        DriveControllers(kPitchBendSource, bend * 0.5 + 0.5, channel);
        if (noteControllersEnabled && heldNoteCount > 0) BendNoteControllers(channel, bend);
    });
}

void YPluginMIDI::SendMIDI(int32_t offset, const uint8_t* message) {
    // Internal messages (sources above 127 in a data byte) are not MIDI.
    if (message[1] > 127 || message[2] > 127) return;
    // The offset counts from the current sub-block; adding that block's own offset gives the host
    // a position in its whole block.
    if (YPluginHost* host = plugin.GetHostInterface())
        host->GenerateMIDIEvent(offset + plugin.GetTransport().GetSubBlockOffset(), message);
}

// --- State and table ---

namespace {

// The list of controllers under item: "prefix" + position per controller
// with a target; reading resets the controllers without an item.
template <typename List, typename StoreOne>
void StoreControllerList(YXMLStore& store, List& list, const char* prefix, StoreOne&& storeOne) {
    // Positions are part of the names, so gaps survive: if only controllers 0 and 2 have targets,
    // two items are written, and reading them resets controller 1.
    for (size_t i = 0; i < list.size(); ++i) {
        YString name = YString::ConstructAnsi(prefix);
        name.Append(YString::FromInteger(int64_t(i), 10, 0, u' '));
        if (store.IsWriting()) {
            if (list[i]->parameterName.IsEmpty()) continue;
            YXMLStore sub = MakeSubStore(store, store.item->GetOrAddSubItem(name));
            storeOne(*list[i], sub);
        } else if (store.item->HasSubItem(name)) {
            // Takes the item that HasSubItem has just found, so no other lookup may come between
            // the two calls.
            YXMLStore sub = MakeSubStore(store, store.item->GetSubItem());
            storeOne(*list[i], sub);
        } else {
            list[i]->Reset();
        }
    }
}

// GetOrAddSubItem makes the group item even when nothing ends up in it; this removes it again. The
// caller must not use the item afterwards.
void DeleteIfEmptyItem(YXMLItem& item) {
    if (item.GetAttributeCount() == 0 && item.GetSubItemCount() == 0) item.Delete();
}

} // namespace

void YPluginMIDI::ResolveTargets() {
    YHostParameterTable& table = plugin.GetHostTable();
    auto resolve = [&](int32_t& targetIndex, YString& name) {
        YString current;
        targetIndex = name.IsEmpty() ? -1 : table.FindReplacementParameter(name, &current);
        // A renamed parameter's current name replaces the stored one. A name that is not found is
        // kept, so a later call can still resolve it.
        if (targetIndex >= 0 && !current.IsEmpty()) name = current;
    };
    for (const std::unique_ptr<YMIDIController>& c : controllers) resolve(c->targetIndex, c->parameterName);
    for (const std::unique_ptr<YMIDINoteController>& c : noteControllers)
        resolve(c->targetIndex, c->parameterName);
    MarkControllersChanged();
}

bool YPluginMIDI::TargetsParameter(const YAutomatable* parameter) const {
    const YHostParameterTable& table = plugin.GetHostTable();
    auto targets = [&](int32_t index) {
        // The index is compared with the present row count, so one that lies beyond the table is
        // no match.
        return index >= 0 && index < table.GetParameterCount() && table.GetParameter(index) == parameter;
    };
    for (const std::unique_ptr<YMIDIController>& c : controllers)
        if (targets(c->targetIndex)) return true;
    for (const std::unique_ptr<YMIDINoteController>& c : noteControllers)
        if (targets(c->targetIndex)) return true;
    return false;
}

// Appends one entry per controller with a valid index, so a parameter driven by two controllers
// appears twice.
void YPluginMIDI::CollectTargets(std::vector<const YAutomatable*>& targets) const {
    const YHostParameterTable& table = plugin.GetHostTable();
    auto add = [&](int32_t index) {
        if (index >= 0 && index < table.GetParameterCount()) targets.push_back(table.GetParameter(index));
    };
    for (const std::unique_ptr<YMIDIController>& c : controllers) add(c->targetIndex);
    for (const std::unique_ptr<YMIDINoteController>& c : noteControllers) add(c->targetIndex);
}

void YPluginMIDI::StoreControllers(YXMLStore& store) {
    if (!store.item) return;
    MarkControllersChanged();
    YHostParameterTable& table = plugin.GetHostTable();
    StoreBoolValue(store, YString("NoteControllersEnabled"), noteControllersEnabled, false);
    // Tested before anything below reads the flag, so the value from before the load counts and a
    // preset cannot switch its own exclusion off. The controllers and their flags then stay as
    // they are and only find their targets again; the note controllers are still loaded.
    if (!store.IsWriting() && IsPresetStore(store) && doNotLoadFromPresets) {
        ResolveTargets();
    } else {
        StoreBoolValue(store, YString("ControllersEnabled"), controllersEnabled, true);
        if (!controllers.empty()) {
            YXMLItem& item = store.item->GetOrAddSubItem(YString("Controllers"));
            YXMLStore sub = MakeSubStore(store, item);
            StoreControllerList(sub, controllers, "Controller", [&](YMIDIController& c, YXMLStore& one) {
                StoreMIDIController(c, one, table);
            });
            StoreBoolValue(sub, YString("DoNotLoadFromPresets"), doNotLoadFromPresets, false);
            StoreBoolValue(sub, YString("SingleChannel"), singleChannel, true);
            DeleteIfEmptyItem(item);
        }
    }
    if (!noteControllers.empty()) {
        YXMLItem& item = store.item->GetOrAddSubItem(YString("NoteControllers"));
        YXMLStore sub = MakeSubStore(store, item);
        StoreControllerList(
            sub, noteControllers, "NoteController",
            [&](YMIDINoteController& c, YXMLStore& one) { StoreMIDINoteController(c, one, table); });
        DeleteIfEmptyItem(item);
    }
}

void YPluginMIDI::ResetForLoad(bool preset) {
    MarkControllersChanged();
    // The same exclusion as in StoreControllers: controllers kept out of presets must survive the
    // reset too, since the load would not bring them back.
    if (!(preset && doNotLoadFromPresets))
        for (const std::unique_ptr<YMIDIController>& c : controllers) c->Reset();
    for (const std::unique_ptr<YMIDINoteController>& c : noteControllers) c->Reset();
}

void YPluginMIDI::AddControllerParameters(YHostParameterTable& table) {
    constexpr int32_t kClear = 0;
    const YString controllerGroup("MIDI controllers");
    // Controllers beyond kTableControllerCount work like the others but get no rows in the host
    // table.
    const int32_t count = std::min(kTableControllerCount, int32_t(controllers.size()));
    for (int32_t i = 0; i < count; ++i) {
        YMIDIController& c = *controllers[size_t(i)];
        for (YAutomatable* p :
             std::initializer_list<YAutomatable*>{&c.enabled, &c.value, &c.maxValue, &c.range, &c.invert})
            table.RegisterParameter(p, controllerGroup, 73, kClear, true);
        // As table rows, the source and enabled settings can themselves be targets of a
        // controller, the case SetTarget checks for.
        table.RegisterParameter(&c.controller, controllerGroup, 121100, kClear, true);
    }
    const YString noteGroup("MIDI note controllers");
    const int32_t noteCount = std::min(kTableControllerCount, int32_t(noteControllers.size()));
    for (int32_t i = 0; i < noteCount; ++i) {
        YMIDINoteController& c = *noteControllers[size_t(i)];
        for (YAutomatable* p : std::initializer_list<YAutomatable*>{&c.enabled, &c.value, &c.maxValue})
            table.RegisterParameter(p, noteGroup, 73, kClear, true);
        table.RegisterParameter(&c.shift, noteGroup, 110000, kClear, true);
    }
    MarkControllersChanged();
}
