// The state chunk that a host keeps in its project: the plug-in's whole
// settings, the same for the component and the controller.
#include <vector>

#include "core/YException.h"
#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "io/streams/YMemoryStream.h"
#include "plugin/core/YAudioPlugin.h"
#include "plugin/core/YAudioPluginBase.h"
#include "plugin/core/YPluginWorker.h"
#include "runtime/YLock.h"

vst3::tresult YAudioPluginVST3Adapter::getState(vst3::IBStream* state) {
    const HostCallScope call = HostCall();
    RunTimerIfDue();
    return GuardBorder("YAudioPluginVST3Adapter::getState", vst3::kInternalError, [&] {
        if (!state) return vst3::kInvalidArgument;
        // A host whose engine is idle (or that deactivated the plug-in)
        // runs no block to deliver what it set on the controller.
        hostValues.DeliverPending();
        YMemoryStream chunk;
        // Host values on the audio thread only try this lock: while the save
        // reads the parameters they wait for a later block.
        YScopedLock hold =
            YScopedLock::IfAny(GetPlugin() ? &GetPlugin()->Locks().GetParameterLock() : nullptr);
        if (!SaveSettingsChunk(chunk) || chunk.GetSize() > kMaximumStateSize) return vst3::kInternalError;
        int32_t written = 0;
        return state->write(const_cast<uint8_t*>(chunk.GetData()), int32_t(chunk.GetSize()), &written);
    });
}

vst3::tresult YAudioPluginVST3Adapter::setState(vst3::IBStream* state) {
    const HostCallScope call = HostCall();
    RunTimerIfDue();
    return GuardBorder("YAudioPluginVST3Adapter::setState", vst3::kInternalError, [&] {
        if (!state) return vst3::kInvalidArgument;
        constexpr int32_t kReadSize = 4096;
        std::vector<uint8_t> bytes;
        // A stream that can tell its size is refused before it is read; the
        // size is no promise, so reading still stops where the stream ends.
        int64_t here = 0, end = 0;
        if (state->tell(&here) == vst3::kResultOk &&
            state->seek(0, vst3::IBStream::kIBSeekEnd, &end) == vst3::kResultOk) {
            if (state->seek(here, vst3::IBStream::kIBSeekSet, nullptr) != vst3::kResultOk)
                return vst3::kInternalError;
            if (end - here > kMaximumStateSize) return vst3::kInternalError;
            if (end > here) bytes.reserve(size_t(end - here) + kReadSize);
        }
        // Until the stream ends or fails; a chunk beyond the limit is not
        // read on, and is refused whole.
        for (;;) {
            const size_t at = bytes.size();
            if (int64_t(at) > kMaximumStateSize) return vst3::kInternalError;
            bytes.resize(at + kReadSize);
            int32_t got = 0;
            const vst3::tresult result = state->read(bytes.data() + at, kReadSize, &got);
            if (got < 0 || got > kReadSize) got = 0;
            bytes.resize(at + size_t(got));
            if (result != vst3::kResultOk || got == 0) break;
        }
        if (!LoadSettingsChunk(bytes.data(), int64_t(bytes.size()))) return vst3::kInternalError;
        hostValues.ForgetPending();
        ReportLoadedLatency();
        return vst3::kResultOk;
    });
}

void YAudioPluginVST3Adapter::ReportLoadedLatency() noexcept {
    // The interface's 100 ms work compares and reports the latency; a host
    // learns a state's latency before setState returns, not at some later call.
    lastTimerTick = YAudioPluginBase::Now();
    lastTimerLatency = GetReportedLatency();
    RequestLatencyCheck(kLatencyCompare);
    // The designs the load asked for are made here, so that their latency
    // is known when setState returns.
    YPluginWorker::CallerWaits here;
    OnTimer();
}
