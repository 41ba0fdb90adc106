#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "hosts/vst3/YVST3Interfaces.h"
#include "hosts/vst3/YVST3UnitInfo.h"
#include "runtime/YLock.h"

class YAudioPlugin;
class YAudioPluginInterface;

// What a host sets of the plug-in's parameters: the values it set through
// setParamNormalized that no block has delivered yet, which read back until
// one did, the bypass switch that a busy plug-in has yet to get, and the
// points of each block, applied to the plug-in as program changes, bypass,
// MIDI controller messages or values of its own parameters.
// Threads: Reserve, FindPending, SetPending, DeliverUndelivered, ReplacePending,
// DeliverPending, ForgetPending and the controller channels on the host's UI
// thread;
// ReadChanges on the audio thread, where it only tries locks and never
// allocates: room for every pending value is reserved with the list, and
// the audio thread empties it when its lock is free, keeping the memory.
class YVST3HostValues {
public:
    // Parameter ids beside the plug-in's own (0 .. n-1): MIDI controllers
    // from kFirstControllerId (130 per MIDI channel: controllers 0-127,
    // channel pressure, pitch bend), the program list and bypass.
    static constexpr vst3::ParamID kFirstControllerId = 10000;
    static constexpr int32_t kControllersPerChannel = 130;
    static constexpr vst3::ParamID kProgramId = YVST3UnitInfo::kProgramListId;
    static constexpr vst3::ParamID kBypassId = 32767;

    explicit YVST3HostValues(YAudioPluginInterface& host) : host(host) {}
    YVST3HostValues(const YVST3HostValues&) = delete;
    YVST3HostValues& operator=(const YVST3HostValues&) = delete;

    // Forgets the pending values and keeps room for count of them, at most
    // one per plug-in parameter and one for bypass.
    void Reserve(size_t count);
    // The value the host set for id that no block has delivered yet.
    bool FindPending(vst3::ParamID id, double& value);
    // Keeps what the host set for one of the plug-in's own parameters
    // (within 0..1) or bypass (0 or 1); other ids and values that are no
    // number are not kept.
    void SetPending(vst3::ParamID id, double value);
    // What the host set that the plug-in has not had yet into it now, the
    // entries kept for the host to read back: while no block runs, none would
    // deliver them. UI thread; waits for the locks a starting block may hold.
    void DeliverUndelivered();
    // An edit of the plug-in's own (the editor's, a load's) replaces what the
    // host set for id: the host reads back the edit's value. UI thread (on
    // the audio thread it only tries the lock).
    void ReplacePending(vst3::ParamID id, double value);
    // The values the host set that no block has delivered (and a bypass
    // switch kept from a busy block) into the plug-in now: a state saved
    // next holds them. UI thread; waits for the locks a running block holds.
    void DeliverPending();
    // A loaded state replaces what the host set before it. UI thread.
    void ForgetPending();
    // The block's points, each at its offset (one on the last sample at the
    // block's end), after a bypass switch kept from an earlier block; then
    // the pending values are forgotten. Audio thread.
    void ReadChanges(vst3::IParameterChanges* changes, int32_t sampleCount) noexcept;

    // The MIDI channels that have controller parameters: 1 for an effect, 16
    // for a plug-in without audio inputs (fixed when the parameter list is
    // built). UI thread.
    void SetControllerChannels(int32_t channels) noexcept { controllerChannels = channels; }
    int32_t ControllerChannels() const noexcept { return controllerChannels; }
    // The parameter of a MIDI controller on a channel: with one controller
    // channel, every channel's controller is the same parameter.
    vst3::ParamID ControllerId(int32_t channel, int32_t controller) const noexcept {
        const int32_t set = controllerChannels == 1 ? 0 : channel;
        return kFirstControllerId + vst3::ParamID(kControllersPerChannel * set + controller);
    }

private:
    struct PendingValue {
        vst3::ParamID id;
        double value;
        // The plug-in has it (from the UI thread, or it is the plug-in's own edit).
        bool delivered;
    };

    // One host point at its offset: program, bypass, MIDI controller or a
    // plug-in parameter (never a non-finite value).
    void ApplyPoint(vst3::ParamID id, int32_t offset, double value) noexcept;
    // A program point: the plug-in's MIDI processing hears a program change
    // on channel 0 at once. Only tries the ramp lock.
    void ApplyProgramChange(YAudioPlugin& plugin, int32_t program) noexcept;
    // Sets the plug-in's bypass switch behind its locks, tried only; a busy
    // plug-in keeps the switch for the next block. False when it was kept.
    bool ApplyBypass(bool on) noexcept;

    YAudioPluginInterface& host;
    YCriticalSection pendingLock;
    std::vector<PendingValue> pendingValues;
    // Set with an entry, so that blocks without any skip the lock.
    std::atomic<bool> havePendingValues{false};
    // Set with an entry the plug-in has not had. UI thread.
    bool haveUndelivered = false;
    // The values DeliverUndelivered hands on, with room for every entry.
    std::vector<std::pair<int32_t, double>> delivering;
    // The bypass switch a busy plug-in has yet to get: -1 none, 0 off, 1 on.
    std::atomic<int8_t> pendingBypass{-1};
    int32_t controllerChannels = 1;
};
