// The sub-block driver of YAudioPlugin: the dispatch of pending MIDI, the
// cutting of a block into sub-blocks at ramp points and MIDI events, and one
// sub-block's processing. Everything here runs on the audio thread with the
// processing and ramp locks held shared.

#include <algorithm>

#include "core/YException.h"
#include "plugin/core/YAudioPlugin.h"

// Expects the queue sorted by position. With a length of 64 and events at 0, 0 and 40, the first
// two are dispatched and, if no ramp point comes sooner, 40 is returned; the third then stands at
// 0 and goes out at the start of the next sub-block.
int32_t YAudioPlugin::DispatchMIDI(int32_t subBlockLength, bool cutAtRamps) {
    int32_t h = subBlockLength;
    int32_t dispatched = 0;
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
        // No event was dispatched, so no new ramp point can have come from one, and the length is
        // cut only at the first event.
        h = std::min(h, midiQueue[0].position);
    }
    // At least one sample, so that the driver's loop moves on.
    h = std::max(h, 1);
    // Removal comes before the shift: the positions left are then counted from the end of this
    // sub-block, and events beyond the block stay queued for a later one.
    midiQueue.RemoveFront(dispatched);
    midiQueue.SubtractFromPositions(h);
    return h;
}

// --- The driver ---

void YAudioPlugin::UpdateActivity() {
    YProcessingConfiguration& c = configuration;
    const YPluginContext& context = Context();
    int32_t lfoBlock = context.maxLFOBlockSize;
    // Offline, the smaller of the two context limits counts: 64 and 16 with an internal size of
    // 512 give a fine length of 16.
    if (c.IsRenderingOffline()) lfoBlock = std::min(lfoBlock, context.maxLFOBlockSizeOffline);
    const int32_t internal = std::max(c.internalMaxBlockSize, 1);
    const int32_t fine = std::max(std::min(lfoBlock, internal), 1);
    c.maxSubBlockLength = subBlockState.IsActive() ? fine : internal;
    c.fineSubBlockLength = fine;
}

void YAudioPlugin::ProcessSubBlocks(float* const* inputs, float* const* outputs, int32_t sampleCount) {
    if (sampleCount <= 0) return;
    YProcessingConfiguration& c = configuration;
    transport.BeginBlock(Now());
    // Set-up raises this flag; it ends with the first block that follows, before the ramps are
    // prepared.
    c.processingFlags.fetch_and(uint8_t(~YProcessingConfiguration::ProcessingFlags::kApplyAtOnce));

    // The caller's own pointers stay in inputs and outputs for the difference taken at the end.
    float* const* blockInputs = inputs;
    float* const* blockOutputs = outputs;
    // The channel mode's copies, PreProcess and the mode's encoding.
    ChannelModeInputStage(blockInputs, blockOutputs, sampleCount);

    int32_t maxSubBlock = c.maxSubBlockLength;
    int32_t subBlock = ramps.InterpolationPrepare(sampleCount, maxSubBlock, c.fineSubBlockLength);
    if (subBlock < 2) subBlock = 1;

    midiQueue.Sort();
    // The largest int32_t stands for no later event, so the minimum below then leaves the ramp
    // length in force. Events at 0 or earlier need no cut, as the first dispatch takes them.
    int32_t firstCut = 2147483647;
    for (int32_t i = 0; i < midiQueue.Count(); ++i)
        if (midiQueue[i].position > 0) {
            firstCut = midiQueue[i].position;
            break;
        }
    transport.ResetSubBlockOffset();

    const int32_t stride = c.channelStride;
    float* const* subBlockIn = c.inputBusCount > 0 ? blockInputs : nullptr;
    const int32_t firstSubBlock = std::min(subBlock, firstCut);
    const size_t pointerCount = std::min(subBlockState.inputs.size(), subBlockState.outputs.size());
    // Cutting is needed only when the first boundary falls inside the block; without pointer
    // arrays the block runs whole.
    if (firstSubBlock < sampleCount && pointerCount > 0) {
        const int32_t routed = c.RoutedChannels();
        const size_t inputPointers = std::min(pointerCount, size_t(c.inputBusCount * stride));
        const size_t outputPointers = std::min(pointerCount, size_t(c.outputBusCount * stride));
        float** in = subBlockState.inputs.data();
        float** out = subBlockState.outputs.data();
        // The pointers are copied because the loop moves them forward, while the caller's arrays
        // must keep pointing at the start of the block.
        if (subBlockIn) std::copy(subBlockIn, subBlockIn + inputPointers, in);
        std::copy(blockOutputs, blockOutputs + outputPointers, out);
        int32_t remaining = sampleCount;
        int32_t next = firstSubBlock;
        while (remaining > 0) {
            int32_t h = std::max(std::min(next, remaining), 1);
            // With 100 samples left and the ramps asking for 64, an event at 40 gives 40 samples
            // now and leaves 60.
            h = std::min(DispatchMIDI(h, true), remaining);
            // The ramps move before the audio they apply to, and hand back the length for the next
            // sub-block.
            next = ramps.InterpolationProcess(h, maxSubBlock);
            ProcessAudio(subBlockIn ? in : nullptr, out, h);
            remaining -= h;
            if (remaining <= 0) break;
            transport.Advance(h, c.processingSampleRate);
            // A null channel must stay null: adding h would make it look connected.
            for (int32_t bus = 0; bus < c.inputBusCount && subBlockIn; ++bus)
                for (int32_t ch = 0; ch < routed; ++ch)
                    if (float*& p = in[bus * stride + ch]) p += h;
            for (int32_t bus = 0; bus < c.outputBusCount; ++bus)
                for (int32_t ch = 0; ch < routed; ++ch)
                    if (float*& p = out[bus * stride + ch]) p += h;
        }
    } else {
        DispatchMIDI(sampleCount, false);
        ramps.InterpolationProcess(sampleCount, sampleCount);
        ProcessAudio(subBlockIn, blockOutputs, sampleCount);
    }
    ramps.InterpolationFinish();
    ChannelModeOutputStage(blockInputs, blockOutputs, sampleCount);

    if (switches.auditionDifference.load(std::memory_order_relaxed) && inputs &&
        !outputStage.HasAuditionDelayLines()) {
        // What the processing added or removed; in-place blocks have no
        // separate input left to subtract.
        const int32_t buses = std::min(c.inputBusCount, c.outputBusCount);
        const int32_t routed = c.RoutedChannels();
        for (int32_t bus = 0; bus < buses; ++bus)
            for (int32_t ch = 0; ch < routed; ++ch) {
                const float* input = inputs[bus * stride + ch];
                float* output = outputs[bus * stride + ch];
                if (!input || !output || input == output) continue;
                for (int32_t i = 0; i < sampleCount; ++i) output[i] -= input[i];
            }
    }
}

void YAudioPlugin::ProcessAudio(float* const* inputs, float* const* outputs, int32_t subBlockLength) {
    GuardBorder("YAudioPlugin::ProcessAudio", [&] {
        ProcessAudio_Prepare(inputs, subBlockLength);
        // Settings changed since the last sub-block take effect here, after the preparation and
        // before any audio of this sub-block is made.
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
            analyzers.FeedAnalyzers(*capture, configuration.processingChannelCount);
    });
}
