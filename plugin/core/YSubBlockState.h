#pragma once
#include <cstdint>
#include <vector>

#include "plugin/core/YControlGrid.h"
#include "plugin/core/YSideInputs.h"

class YAudioPlugin;
struct YProcessingConfiguration;
struct YTransportInfo;

// The sub-block driver of a plug-in: the dispatch of pending MIDI, the
// cutting of a block into sub-blocks at ramp points, MIDI events and, while
// modulators run, the points of the control grid, and one sub-block's
// processing. What it keeps between blocks: its copies of the channel
// pointer arrays, which it moves on through a block, the side input
// buffers, the control grid, and the activity of the modulators and
// multiparameters, which makes UpdateActivity choose the fine sub-block
// length.
// Threads: the audio thread under the processing lock; Size at set-up with
// the locks held exclusively.
struct YSubBlockState {
    explicit YSubBlockState(YAudioPlugin& plugin) : plugin(plugin) {}
    YSubBlockState(const YSubBlockState&) = delete;
    YSubBlockState& operator=(const YSubBlockState&) = delete;

    // Grows the pointer arrays to stride x the wider bus side; with
    // modulators, room on the control grid for the input of a cell of up to
    // longestCell samples.
    void Size(const YProcessingConfiguration& configuration, bool modulators, int32_t longestCell);
    // Modulation moves: sub-blocks as short as the fine length.
    bool IsActive() const noexcept { return modulatorsActive || multiAdvance; }

    // The host's transport for the block to come, processed or slept
    // through. Where it starts playing, a point of the grid falls on the
    // block's first sample and the next processed block takes its control
    // values at once: what ran while it stood leaves no trace after.
    void TakeTransport(const YTransportInfo& host) noexcept;
    // The driver at the processing rate; inputs may be null. Audio thread,
    // the processing and ramp locks held shared.
    void ProcessSubBlocks(float* const* inputs, float* const* outputs, int32_t sampleCount);
    int32_t DispatchMIDI(int32_t subBlockLength, bool cutAtRamps);
    void ProcessAudio(float* const* inputs, float* const* outputs, int32_t subBlockLength);
    void ProcessAudio_Prepare(float* const* inputs, int32_t subBlockLength);
    void ProcessAudio_Finish(int32_t subBlockLength);

    std::vector<float*> inputs;
    std::vector<float*> outputs;
    // Sized at set-up when the plug-in uses side input buffers.
    YSideInputs sideInputs;
    bool modulatorsActive = false;
    // Where the modulators run while they are active; restarted by set-up.
    YControlGrid grid;
    // The multiparameters advance their movement, update their meters.
    bool multiAdvance = false;
    bool multiMeter = false;

private:
    // Sorts the pending MIDI; the position of the first event after the
    // block's start (none: the largest position).
    int32_t SortMIDIAndFindFirstCut();
    // The block cut into sub-blocks at ramp points and MIDI events, the
    // first one firstSubBlock samples long; the pointer copies move on
    // through it.
    void RunCutBlock(float* const* subBlockIn, float* const* blockOutputs, int32_t firstSubBlock,
                     int32_t maxSubBlock, int32_t sampleCount);
    // The modulators' step of a sub-block: per sub-block while they are
    // inactive (their list and the modulated parameters still follow), else
    // at each point of the grid over the cell that ended there.
    void RunModulators(float* const* inputs, int32_t subBlockLength);
    // Moves the routed channels of buses buses on by h samples.
    void AdvancePointers(float** channels, int32_t buses, int32_t h) noexcept;
    // The difference audition: the outputs less the inputs.
    void SubtractInputs(float* const* inputs, float* const* outputs, int32_t sampleCount) noexcept;

    YAudioPlugin& plugin;
};
