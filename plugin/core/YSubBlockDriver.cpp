// The sub-block driver of YAudioPlugin: the pending MIDI input, the cutting
// of a block into sub-blocks at ramp points and MIDI events, and one sub-block's
// processing. Everything here runs on the audio thread with the processing
// and ramp locks held shared.

#include <algorithm>

#include "core/YException.h"
#include "plugin/core/YAudioPlugin.h"

// --- MIDI input ---

void YAudioPluginBase::ScheduleMIDIEvent(int32_t offset, const uint8_t* event) {
    GuardBorder("ScheduleMIDIEvent", [&] {
        // The event goes out at its place in the whole block, hence the added subBlockOffset. The
        // queue below gets no such addition, because DispatchMIDI keeps its positions relative to
        // the next sub-block.
        if (midiThru && hostInterface) hostInterface->GenerateMIDIEvent(offset + subBlockOffset, event);
        // Worked out in 64 bits and then clamped, so a far offset saturates at the 32-bit limit
        // instead of wrapping round to the other sign.
        const int64_t position = int64_t(offset) * positionMultiplier + positionOffset;
        midiQueue.Add(int32_t(std::clamp<int64_t>(position, -2147483647, 2147483647)), event);
    });
}

// Hands out the events due now (position 0 or less) and returns how many samples may run before
// the next one. The queue must be sorted. With events at 0, 0 and 30 and a length of 64, two are
// handed out, 30 is returned and the third moves to 0, due on the next call.
int32_t YAudioPlugin::DispatchMIDI(int32_t subBlockLength, bool cutAtRamps) {
    int32_t h = subBlockLength;
    int32_t dispatched = 0;
    // Taken before the loop, so an event queued by ProcessMIDIEvent is not handed out in this
    // pass.
    const int32_t count = midiQueue.Count();
    if (count > 0 && midiQueue[0].position <= 0) {
        while (dispatched < count && midiQueue[dispatched].position <= 0) {
            ProcessMIDIEvent(0, midiQueue[dispatched].bytes);
            ++dispatched;
        }
        if (dispatched < midiQueue.Count()) h = std::min(h, midiQueue[dispatched].position);
        // The events may have scheduled new ramp points.
        if (cutAtRamps) h = ramps.GetStore().LimitToCuts(h);
    } else if (count > 0) {
        h = std::min(h, midiQueue[0].position);
    }
    // An event queued during the loop may lie at 0 or before; at least one sample keeps the
    // caller's loop moving.
    h = std::max(h, 1);
    midiQueue.RemoveFront(dispatched);
    // From here the positions count from the end of the returned length, so the caller has to
    // process just that many samples.
    midiQueue.SubtractFromPositions(h);
    return h;
}

// --- The driver ---

void YAudioPlugin::UpdateActivity() {
    const YPluginContext& context = Context();
    int32_t lfoBlock = context.maxLFOBlockSize;
    if (IsRenderingOffline()) lfoBlock = std::min(lfoBlock, context.maxLFOBlockSizeOffline);
    const int32_t internal = std::max(internalMaxBlockSize, 1);
    // The fine length is the smaller of the LFO and internal limits, at least 1. With an LFO block
    // of 64, an offline limit of 16 and an internal limit of 512, offline rendering gets 16; the
    // maximum is then 16 while active and 512 otherwise.
    const int32_t fine = std::max(std::min(lfoBlock, internal), 1);
    const bool active = modulatorsActive || multiAdvance;
    maxSubBlockLength = active ? fine : internal;
    fineSubBlockLength = fine;
}

void YAudioPlugin::ProcessSubBlocks(float* const* inputs, float* const* outputs, int32_t sampleCount) {
    if (sampleCount <= 0) return;
    SetCurrentTempo(transport.tempo);
    lastBlockTime.store(Now(), std::memory_order_relaxed);
    processingFlags.fetch_and(uint8_t(~ProcessingFlags::kApplyAtOnce));

    // Separate variables for the channel mode stages; the difference audition at the end still
    // needs the caller's own pointers.
    float* const* blockInputs = inputs;
    float* const* blockOutputs = outputs;
    // The channel mode's copies, PreProcess and the mode's encoding.
    ChannelModeInputStage(blockInputs, blockOutputs, sampleCount);

    int32_t maxSubBlock = maxSubBlockLength;
    int32_t subBlock = ramps.InterpolationPrepare(sampleCount, maxSubBlock, fineSubBlockLength);
    if (subBlock < 2) subBlock = 1;

    midiQueue.Sort();
    // The largest int stands for no cut. Events at 0 or before are skipped, since they are due at
    // the block's start and divide nothing.
    int32_t firstCut = 2147483647;
    for (int32_t i = 0; i < midiQueue.Count(); ++i)
        if (midiQueue[i].position > 0) {
            firstCut = midiQueue[i].position;
            break;
        }
    subBlockOffset = 0;

    float* const* subBlockIn = inputBusCount > 0 ? blockInputs : nullptr;
    const int32_t firstSubBlock = std::min(subBlock, firstCut);
    const size_t pointerCount = std::min(subBlockInputs.size(), subBlockOutputs.size());
    if (firstSubBlock < sampleCount && pointerCount > 0) {
        const int32_t routed = std::min(routedChannelCount, channelStride);
        const size_t inputPointers = std::min(pointerCount, size_t(inputBusCount * channelStride));
        const size_t outputPointers = std::min(pointerCount, size_t(outputBusCount * channelStride));
        float** in = subBlockInputs.data();
        float** out = subBlockOutputs.data();
        // The loop moves these pointers forward, so it works on copies and leaves the caller's
        // arrays alone.
        if (subBlockIn) std::copy(subBlockIn, subBlockIn + inputPointers, in);
        std::copy(blockOutputs, blockOutputs + outputPointers, out);
        int32_t remaining = sampleCount;
        int32_t next = firstSubBlock;
        while (remaining > 0) {
            int32_t h = std::max(std::min(next, remaining), 1);
            // An event at 100 with sub-blocks of 64 gives lengths of 64 and 36, and the third
            // sub-block starts with the event.
            h = std::min(DispatchMIDI(h, true), remaining);
            // Runs after the MIDI, which can add ramp points and shorten h, and yields the length
            // to try next.
            next = ramps.InterpolationProcess(h, maxSubBlock);
            ProcessAudio(subBlockIn ? in : nullptr, out, h);
            remaining -= h;
            // Leaves before the transport and the pointers move, so after the block they still
            // stand at the start of the last sub-block.
            if (remaining <= 0) break;
            transport.samplePosition += h;
            subBlockOffset += h;
            // Samples turned into beats: at a tempo of 120 and 48000 Hz, 480 samples add 0.02.
            transport.position += double(h) * transport.tempo / 60.0 / processingSampleRate;
            for (int32_t bus = 0; bus < inputBusCount && subBlockIn; ++bus)
                for (int32_t c = 0; c < routed; ++c)
                    if (float*& p = in[bus * channelStride + c]) p += h;
            for (int32_t bus = 0; bus < outputBusCount; ++bus)
                for (int32_t c = 0; c < routed; ++c)
                    if (float*& p = out[bus * channelStride + c]) p += h;
        }
    } else {
        // The block runs in one piece on the undivided pointers. An event beyond it waits in the
        // queue: at 600 in a block of 512 it moves to 88.
        DispatchMIDI(sampleCount, false);
        ramps.InterpolationProcess(sampleCount, sampleCount);
        ProcessAudio(subBlockIn, blockOutputs, sampleCount);
    }
    ramps.InterpolationFinish();
    ChannelModeOutputStage(blockInputs, blockOutputs, sampleCount);

    if (switches.auditionDifference.load(std::memory_order_relaxed) && inputs && auditionDelays.empty()) {
        // What the processing added or removed; in-place blocks have no
        // separate input left to subtract.
        const int32_t buses = std::min(inputBusCount, outputBusCount);
        const int32_t routed = std::min(routedChannelCount, channelStride);
        for (int32_t bus = 0; bus < buses; ++bus)
            for (int32_t c = 0; c < routed; ++c) {
                const float* input = inputs[bus * channelStride + c];
                float* output = outputs[bus * channelStride + c];
                if (!input || !output || input == output) continue;
                for (int32_t i = 0; i < sampleCount; ++i) output[i] -= input[i];
            }
    }
}

void YAudioPlugin::ProcessAudio(float* const* inputs, float* const* outputs, int32_t subBlockLength) {
    GuardBorder("YAudioPlugin::ProcessAudio", [&] {
        ProcessAudio_Prepare(inputs, subBlockLength);
        // Taken up before the processing, so a changed setting resets the plug-in ahead of this
        // sub-block's audio and not after it.
        if (TakeModifiedFlags(ModifiedFlags::kSettingsChanged)) Reset();
        ProcessBasicPlugin(inputs, outputs, subBlockLength);
        ProcessAudio_Finish(subBlockLength);
    });
}

void YAudioPlugin::ProcessAudio_Prepare(float* const*, int32_t) {
    GuardBorder("YAudioPlugin::ProcessAudio_Prepare", [&] { children.ResetOwnPhaseRecords(false); });
}

void YAudioPlugin::ProcessAudio_Finish(int32_t) {
    GuardBorder("YAudioPlugin::ProcessAudio_Finish", [&] {
        children.ResetOwnPhaseRecords(true);
        if (YSignalCapture* capture = Context().capture.get(); capture && analyzers.IsActive())
            analyzers.FeedAnalyzers(*capture, processingChannelCount);
    });
}
