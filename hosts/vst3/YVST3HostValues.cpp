#include "hosts/vst3/YVST3HostValues.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/YException.h"
#include "plugin/core/YAudioPlugin.h"
#include "plugin/core/YAudioPluginInterface.h"
#include "plugin/midi/YMultiParameterPlugin.h"
#include "runtime/YEvent.h"

namespace YVST3HostValuesDetail {

// The nearest data byte to value x scale, within 0..limit.
int32_t Scaled(double value, double scale, int32_t limit) noexcept {
    return int32_t(std::clamp(std::nearbyint(value * scale), 0.0, double(limit)));
}

} // namespace YVST3HostValuesDetail

using namespace YVST3HostValuesDetail;

// --- Values the host set (UI thread) ---

void YVST3HostValues::Reserve(size_t count) {
    YScopedLock hold(pendingLock);
    pendingValues.clear();
    pendingValues.reserve(count);
    delivering.reserve(count);
    haveUndelivered = false;
}

bool YVST3HostValues::FindPending(vst3::ParamID id, double& value) {
    YScopedLock hold(pendingLock);
    for (const PendingValue& pending : pendingValues)
        if (pending.id == id) {
            value = pending.value;
            return true;
        }
    return false;
}

void YVST3HostValues::SetPending(vst3::ParamID id, double value) {
    // Only the plug-in's own parameters and bypass read the pending values
    // back; room for each of them is reserved, so the list never grows past it.
    if ((id >= kFirstControllerId && id != kBypassId) || !std::isfinite(value)) return;
    YScopedLock hold(pendingLock);
    // Bypass is a switch: the host reads back the state it set.
    const double clamped = id == kBypassId ? (value > 0.5 ? 1.0 : 0.0) : std::clamp(value, 0.0, 1.0);
    haveUndelivered = true;
    for (PendingValue& pending : pendingValues)
        if (pending.id == id) {
            pending.value = clamped;
            pending.delivered = false;
            return;
        }
    if (pendingValues.size() < pendingValues.capacity()) pendingValues.push_back({id, clamped, false});
    havePendingValues.store(true, std::memory_order_release);
}

void YVST3HostValues::DeliverUndelivered() {
    YAudioPlugin* p = host.GetPlugin();
    if (!p || !haveUndelivered) return;
    // A host echoing the plug-in's own edit is not applied twice.
    if (p->GetAutomation().EchoCounter().load() > 0) return;
    haveUndelivered = false;
    int8_t bypass = -1;
    delivering.clear();
    {
        // Taken out first: this lock is never held with the plug-in's.
        YScopedLock hold(pendingLock);
        for (PendingValue& pending : pendingValues) {
            if (pending.delivered) continue;
            pending.delivered = true;
            if (pending.id == kBypassId)
                bypass = pending.value > 0.5 ? 1 : 0;
            else if (delivering.size() < delivering.capacity())
                delivering.emplace_back(int32_t(pending.id), pending.value);
        }
    }
    if (bypass >= 0) {
        YScopedLock parameter(p->Locks().GetParameterLock());
        YScopedLock processing(p->Locks().GetProcessingLock(), true, 0);
        p->SetBypass(bypass != 0);
    }
    p->Ramps().SetParametersFromHostNow(delivering.data(), delivering.size());
}

void YVST3HostValues::ReplacePending(vst3::ParamID id, double value) {
    if (!havePendingValues.load(std::memory_order_acquire) || !std::isfinite(value)) return;
    // Should an edit ever come from a block, it only tries the lock.
    if (!pendingLock.Acquire(!YIsRealtimeEventThread())) return;
    for (PendingValue& pending : pendingValues)
        if (pending.id == id) {
            pending.value = id == kBypassId ? (value > 0.5 ? 1.0 : 0.0) : std::clamp(value, 0.0, 1.0);
            pending.delivered = true;
            break;
        }
    pendingLock.Release();
}

void YVST3HostValues::DeliverPending() {
    YAudioPlugin* p = host.GetPlugin();
    if (!p) return;
    std::vector<std::pair<int32_t, double>> values;
    int8_t bypass = pendingBypass.load(std::memory_order_relaxed);
    {
        // Taken out first: this lock is never held with the plug-in's.
        YScopedLock hold(pendingLock);
        for (const PendingValue& pending : pendingValues)
            if (pending.id == kBypassId)
                bypass = pending.value > 0.5 ? 1 : 0;
            else
                values.emplace_back(int32_t(pending.id), pending.value);
        pendingValues.clear();
        havePendingValues.store(false, std::memory_order_release);
    }
    if (bypass >= 0) {
        YScopedLock parameter(p->Locks().GetParameterLock());
        YScopedLock processing(p->Locks().GetProcessingLock(), true, 0);
        p->SetBypass(bypass != 0);
        pendingBypass.store(-1, std::memory_order_relaxed);
    }
    p->Ramps().SetParametersFromHostNow(values.data(), values.size());
}

void YVST3HostValues::ForgetPending() {
    YScopedLock hold(pendingLock);
    pendingValues.clear();
    havePendingValues.store(false, std::memory_order_release);
    pendingBypass.store(-1, std::memory_order_relaxed);
}

// --- Points of a block (audio thread) ---

void YVST3HostValues::ReadChanges(vst3::IParameterChanges* changes, int32_t sampleCount) noexcept {
    // A bypass point that found the plug-in busy in an earlier block.
    if (const int8_t bypass = pendingBypass.load(std::memory_order_relaxed); bypass >= 0)
        ApplyBypass(bypass != 0);
    const int32_t queues = changes ? changes->getParameterCount() : 0;
    for (int32_t q = 0; q < queues; ++q) {
        vst3::IParamValueQueue* queue = changes->getParameterData(q);
        if (!queue) continue;
        const vst3::ParamID id = queue->getParameterId();
        const int32_t points = queue->getPointCount();
        for (int32_t i = 0; i < points; ++i) {
            int32_t offset = 0;
            vst3::ParamValue value = 0;
            if (queue->getPoint(i, offset, value) != vst3::kResultOk) continue;
            // A point on the last sample belongs to the end of the block.
            if (offset == sampleCount - 1) offset = sampleCount;
            ApplyPoint(id, offset, value);
        }
    }
    // The host's values have reached the plug-in: getParamNormalized reads
    // the plug-in's again. A busy list is emptied by a later block; the
    // memory stays for the next values.
    if (havePendingValues.load(std::memory_order_acquire) && pendingLock.Acquire(false)) {
        pendingValues.clear();
        havePendingValues.store(false, std::memory_order_release);
        pendingLock.Release();
    }
}

void YVST3HostValues::ApplyPoint(vst3::ParamID id, int32_t offset, double value) noexcept {
    YAudioPlugin* p = host.GetPlugin();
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

void YVST3HostValues::ApplyProgramChange(YAudioPlugin& p, int32_t program) noexcept {
    auto* withMIDI = dynamic_cast<YMultiParameterPlugin*>(&p);
    if (!withMIDI) return;
    // The MIDI tree is the blocks' (read under the ramp lock): a load that
    // holds the lock drops the program, as it drops host values.
    YLock& ramp = p.Locks().GetRampLock();
    if (!ramp.Acquire(false, 0, false)) return;
    // At the position the previous block left in the transport record.
    withMIDI->GetMIDI().ProcessProgramChange(0, host.Transport().position, 0, program);
    ramp.Release(0);
}

bool YVST3HostValues::ApplyBypass(bool on) noexcept {
    YAudioPlugin* p = host.GetPlugin();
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
