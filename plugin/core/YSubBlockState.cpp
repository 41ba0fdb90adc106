// The sub-block driver: everything but Size runs on the audio thread with
// the processing and ramp locks held shared.

#include "plugin/core/YSubBlockState.h"

#include <algorithm>

#include "core/YException.h"
#include "plugin/core/YAudioPlugin.h"
#include "plugin/core/YProcessingConfiguration.h"

namespace YSubBlockStateDetail {

// Clears a processing flag; the locked clear only when it is set, which it
// seldom is: every block of every plug-in comes by here.
void ClearProcessingFlag(YProcessingConfiguration& c, uint8_t flag) noexcept {
    // The atomic fetch_and clears this bit alone and keeps bits that another thread sets in the
    // meantime.
    if (c.processingFlags.load(std::memory_order_relaxed) & flag) c.processingFlags.fetch_and(uint8_t(~flag));
}

} // namespace YSubBlockStateDetail

using YSubBlockStateDetail::ClearProcessingFlag;

void YSubBlockState::Size(const YProcessingConfiguration& c, bool modulators, int32_t longestCell) {
    // Both arrays get the size of the larger side, with at least one bus: a stride of 8 with two
    // input buses and one output bus makes 16 pointers each.
    const size_t pointers =
        size_t(c.channelStride) * size_t(std::max({c.inputBusCount, c.outputBusCount, 1}));
    // The arrays only grow. Growing may allocate, which is why it happens here and not while a
    // block runs.
    if (inputs.size() < pointers) inputs.assign(pointers, nullptr);
    if (outputs.size() < pointers) outputs.assign(pointers, nullptr);
    // Without modulators the grid gets no channels to capture.
    grid.Size(modulators ? c.channelStride * std::max(c.inputBusCount, int32_t(1)) : 0, longestCell);
}

int32_t YSubBlockState::DispatchMIDI(int32_t subBlockLength, bool cutAtRamps) {
    // With no events there is nothing to hand out or move, and the length passes through, raised
    // to at least 1. The ramp cuts are not asked here, as only a dispatched event makes that
    // necessary.
    if (plugin.midiQueue.IsEmpty()) return std::max(subBlockLength, 1);
    int32_t h = subBlockLength;
    int32_t dispatched = 0;
    const int32_t count = plugin.midiQueue.Count();
    if (count > 0 && plugin.midiQueue[0].position <= 0) {
        // Relies on the queue being sorted: the loop stops at the first event that lies ahead. An
        // event queued by ProcessMIDIEvent meanwhile is beyond count and waits for a later call.
        while (dispatched < count && plugin.midiQueue[dispatched].position <= 0) {
            plugin.ProcessMIDIEvent(0, plugin.midiQueue[dispatched].bytes);
            ++dispatched;
        }
        if (dispatched < plugin.midiQueue.Count()) h = std::min(h, plugin.midiQueue[dispatched].position);
        // The events may have scheduled new ramp points.
        if (cutAtRamps) h = plugin.ramps.GetStore().LimitToCuts(h);
    } else if (count > 0) {
        h = std::min(h, plugin.midiQueue[0].position);
    }
    // Such a newly queued event can pull h to 0 or below; a length of 1 keeps RunCutBlock's loop
    // advancing.
    h = std::max(h, 1);
    plugin.midiQueue.RemoveFront(dispatched);
    // Moves the waiting events by the returned length: with h at 30, an event at 100 is next seen
    // at 70.
    plugin.midiQueue.SubtractFromPositions(h);
    return h;
}

void YSubBlockState::TakeTransport(const YTransportInfo& host) noexcept {
    YProcessingConfiguration& c = plugin.configuration;
    // A parent's transport, complete, is taken as it stands.
    plugin.transport.Follow(host, c.sampleRate);
    // Asked after Follow, so the answer belongs to the transport just taken.
    if (!plugin.transport.StartedPlaying()) return;
    // A start puts a grid point at the current place, so the control cells line up with the start
    // of playback. The flag set below stays up until the end of the next block, processed or
    // asleep.
    grid.PointHere();
    c.processingFlags.fetch_or(YProcessingConfiguration::ProcessingFlags::kTransportStarted);
}

void YSubBlockState::ProcessSubBlocks(float* const* inputs, float* const* outputs, int32_t sampleCount) {
    if (sampleCount <= 0) return;
    YProcessingConfiguration& c = plugin.configuration;
    // A child's block runs within its parent's, whose time it takes: the
    // clock is read once per host block.
    const YAudioPlugin* parent = plugin.GetParent();
    // A child reads the time its parent stored, so the parent must have begun its own block first.
    plugin.transport.BeginBlock(parent ? parent->GetTransport().GetLastBlockTime() : YAudioPlugin::Now());
    ClearProcessingFlag(c, YProcessingConfiguration::ProcessingFlags::kApplyAtOnce);

    float* const* blockInputs = inputs;
    float* const* blockOutputs = outputs;
    // The channel mode's copies, PreProcess and the mode's encoding.
    plugin.ChannelModeInputStage(blockInputs, blockOutputs, sampleCount);

    int32_t maxSubBlock = c.maxSubBlockLength;
    int32_t subBlock = plugin.ramps.InterpolationPrepare(sampleCount, maxSubBlock, c.fineSubBlockLength);
    if (subBlock < 2) subBlock = 1;
    const int32_t firstCut = SortMIDIAndFindFirstCut();
    plugin.transport.ResetSubBlockOffset();

    // The tap and meter signals of each sub-block land at its place.
    plugin.road.SetSubBlockPosition(0);
    float* const* subBlockIn = c.inputBusCount > 0 ? blockInputs : nullptr;
    // The grid can cut as well as ramps and events: a grid point inside the block makes the first
    // length shorter than sampleCount and so leads to RunCutBlock.
    const int32_t firstSubBlock = CutAtGrid(std::min(subBlock, firstCut));
    // The pointer arrays are empty until Size has filled them; without them the block runs
    // undivided.
    if (firstSubBlock < sampleCount && std::min(this->inputs.size(), this->outputs.size()) > 0) {
        RunCutBlock(subBlockIn, blockOutputs, firstSubBlock, maxSubBlock, sampleCount);
    } else {
        DispatchMIDI(sampleCount, false);
        plugin.ramps.InterpolationProcess(sampleCount, sampleCount);
        ProcessAudio(subBlockIn, blockOutputs, sampleCount);
    }
    // The output stage works on the whole block again, so the position left by the last sub-block
    // is taken back.
    plugin.road.SetSubBlockPosition(0);
    plugin.ramps.InterpolationFinish();
    plugin.ChannelModeOutputStage(blockInputs, blockOutputs, sampleCount);
    // Cleared only now, so that each sub-block of this block can still see that the transport
    // started.
    ClearProcessingFlag(c, YProcessingConfiguration::ProcessingFlags::kTransportStarted);

    // The difference audition hears what the processing added or removed.
    if (plugin.builtIns.switches.auditionDifference.load(std::memory_order_relaxed) && inputs)
        SubtractInputs(inputs, outputs, sampleCount);
}

// Returns the first event position after the block's start: -5, 0, 40 and 90 give 40. Without one
// it returns the largest int, which drops out of the caller's std::min. The sorting also serves
// DispatchMIDI.
int32_t YSubBlockState::SortMIDIAndFindFirstCut() {
    if (plugin.midiQueue.IsEmpty()) return 2147483647;
    plugin.midiQueue.Sort();
    for (int32_t i = 0; i < plugin.midiQueue.Count(); ++i)
        if (plugin.midiQueue[i].position > 0) return plugin.midiQueue[i].position;
    return 2147483647;
}

void YSubBlockState::RunCutBlock(float* const* subBlockIn, float* const* blockOutputs, int32_t firstSubBlock,
                                 int32_t maxSubBlock, int32_t sampleCount) {
    const YProcessingConfiguration& c = plugin.configuration;
    const int32_t stride = c.channelStride;
    const size_t pointerCount = std::min(this->inputs.size(), this->outputs.size());
    const size_t inputPointers = std::min(pointerCount, size_t(c.inputBusCount * stride));
    const size_t outputPointers = std::min(pointerCount, size_t(c.outputBusCount * stride));
    float** in = this->inputs.data();
    float** out = this->outputs.data();
    // Copies, because AdvancePointers changes them after each sub-block but the last; the block's
    // own arrays are still needed by the output stage.
    if (subBlockIn) std::copy(subBlockIn, subBlockIn + inputPointers, in);
    std::copy(blockOutputs, blockOutputs + outputPointers, out);
    int32_t remaining = sampleCount;
    int32_t next = firstSubBlock;
    while (remaining > 0) {
        // The grid limits the length before DispatchMIDI, which moves the queue on by what it
        // returns. A cut made afterwards would let the later events come too early.
        int32_t h = CutAtGrid(std::max(std::min(next, remaining), 1));
        h = std::min(DispatchMIDI(h, true), remaining);
        // Follows the dispatch, since the ramps must advance by the final length; the result is
        // the length proposed for the next round.
        next = plugin.ramps.InterpolationProcess(h, maxSubBlock);
        // The samples already done are this sub-block's start: with 448 of 512 remaining it is 64.
        plugin.road.SetSubBlockPosition(sampleCount - remaining);
        ProcessAudio(subBlockIn ? in : nullptr, out, h);
        remaining -= h;
        // The last sub-block does not advance the transport, which therefore ends the block at
        // that sub-block's start.
        if (remaining <= 0) break;
        plugin.transport.Advance(h, c.processingSampleRate);
        if (subBlockIn) AdvancePointers(in, c.inputBusCount, h);
        AdvancePointers(out, c.outputBusCount, h);
    }
}

void YSubBlockState::AdvancePointers(float** channels, int32_t buses, int32_t h) noexcept {
    // Buses lie channelStride apart, so with a stride of 8 the second bus starts at index 8. Only
    // routed channels move, and a null pointer stays null.
    const YProcessingConfiguration& c = plugin.configuration;
    const int32_t stride = c.channelStride;
    const int32_t routed = c.RoutedChannels();
    for (int32_t bus = 0; bus < buses; ++bus)
        for (int32_t ch = 0; ch < routed; ++ch)
            if (float*& p = channels[bus * stride + ch]) p += h;
}

void YSubBlockState::SubtractInputs(float* const* inputs, float* const* outputs,
                                    int32_t sampleCount) noexcept {
    // In-place blocks have no separate input left to subtract. With latency
    // the input first runs through its channel's audition line, in chunks
    // of a buffer on the stack.
    const YProcessingConfiguration& c = plugin.configuration;
    YOutputStage& stage = plugin.road.outputStage;
    const bool delayed = stage.HasAuditionDelayLines();
    const int32_t stride = c.channelStride;
    const int32_t buses = std::min(c.inputBusCount, c.outputBusCount);
    const int32_t routed = c.RoutedChannels();
    constexpr int32_t kChunk = 256;
    alignas(32) float chunk[kChunk];
    for (int32_t bus = 0; bus < buses; ++bus)
        for (int32_t ch = 0; ch < routed; ++ch) {
            const float* input = inputs[bus * stride + ch];
            float* output = outputs[bus * stride + ch];
            if (!input || !output || input == output) continue;
            if (!delayed) {
                for (int32_t i = 0; i < sampleCount; ++i) output[i] -= input[i];
                continue;
            }
            // A block of 600 samples runs as 256, 256 and 88, so the stack buffer suffices for
            // blocks of whatever length.
            for (int32_t done = 0; done < sampleCount; done += kChunk) {
                const int32_t count = std::min(kChunk, sampleCount - done);
                stage.RunAuditionDelayLine(bus * routed + ch, input + done, chunk, count);
                for (int32_t i = 0; i < count; ++i) output[done + i] -= chunk[i];
            }
        }
}

// Advances the controls and the transport over m samples without audio. Cells are cut at the same
// grid as in a processed block, so the control timing does not depend on being awake; MIDI and
// ramps make no cuts here.
void YSubBlockState::StepSubBlocksAsleep(int32_t m) {
    YProcessingConfiguration& c = plugin.configuration;
    plugin.transport.ResetSubBlockOffset();
    for (int32_t remaining = m; remaining > 0;) {
        const int32_t h = CutAtGrid(remaining);
        StepControls(nullptr, h, [&] {
            plugin.StepMembersAsleep(h);
            plugin.FollowControlsAsleep(h);
        });
        remaining -= h;
        // As in RunCutBlock, the transport is not moved past the last piece.
        if (remaining > 0) plugin.transport.Advance(h, c.processingSampleRate);
    }
    // As at the end of a processed block: a start of the transport has been
    // taken up.
    ClearProcessingFlag(c, YProcessingConfiguration::ProcessingFlags::kTransportStarted);
}

void YSubBlockState::ProcessAudio(float* const* inputs, float* const* outputs, int32_t subBlockLength) {
    const int32_t h = subBlockLength;
    GuardBorder("YAudioPlugin::ProcessAudio", [&] {
        StepControls(inputs, h, [&] {
            if (plugin.options.optionWord & YPluginOptions::Word::kSideInputBuffers) sideInputs.Prepare(h);
            // Stands before ProcessBasicPlugin, so a settings change resets the plug-in before
            // this sub-block's audio is computed.
            if (plugin.TakeModifiedFlags(YAudioPlugin::ModifiedFlags::kSettingsChanged)) plugin.Reset();
            plugin.ProcessBasicPlugin(inputs, outputs, h);
        });
        // Runs once StepControls has returned, so the analyzers are fed after the sub-block has
        // been processed.
        if (YSignalCapture* capture = plugin.Context().capture.get(); capture && plugin.analyzers.IsActive())
            GuardBorder("YAudioPlugin::ProcessAudio_Finish", [&] {
                plugin.analyzers.FeedAnalyzers(*capture, plugin.configuration.processingChannelCount);
            });
    });
}

void YSubBlockState::RunModulators(float* const* subBlockInputs, int32_t subBlockLength) {
    // Without active modulators the grid plays no part, and the call follows the sub-blocks as
    // they come.
    if (!modulatorsActive) {
        plugin.ProcessModulatorBlock(subBlockInputs, subBlockLength);
        return;
    }
    // A cell's control values hold from its point on, whatever the host's
    // blocks; modulators that listen hear the cell that just ended.
    const bool hearing = plugin.DoModulatorsHearAudio();
    // The finished cell is handed over before Capture below adds the new sub-block; the other way
    // round, the modulators would hear audio belonging to the next cell. What they hear is thus a
    // cell behind.
    if (grid.AtPoint()) plugin.ProcessModulatorBlock(hearing ? grid.CellInputs() : nullptr, grid.Length());
    if (hearing) {
        const YProcessingConfiguration& c = plugin.configuration;
        // Without inputs the channel count is 0, but the length is still passed on.
        grid.Capture(subBlockInputs, subBlockInputs ? c.channelStride * c.inputBusCount : 0, subBlockLength);
    }
}

void YSubBlockState::ProcessAudio_Prepare(float* const* inputs, int32_t subBlockLength) {
    GuardBorder("YAudioPlugin::ProcessAudio_Prepare", [&] {
        plugin.children.ResetOwnPhaseRecords(false);
        // Modulators run before PrepareSubBlock, which therefore comes after this sub-block's
        // control values have been settled.
        RunModulators(inputs, subBlockLength);
        plugin.PrepareSubBlock(subBlockLength);
    });
}

void YSubBlockState::ProcessAudio_Finish(int32_t) {
    GuardBorder("YAudioPlugin::ProcessAudio_Finish", [&] { plugin.children.ResetOwnPhaseRecords(true); });
}
