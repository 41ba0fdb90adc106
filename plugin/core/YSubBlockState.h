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
// processing; and the driver of a block the plug-in sleeps through, which
// takes the same control-rate step for each of its sub-blocks. What it
// keeps between blocks: its copies of the channel pointer arrays, which it
// moves on through a block, the side input buffers, the control grid, and
// the activity of the modulators and multiparameters, which makes
// UpdateActivity choose the fine sub-block length.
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
    // The driver of a block the plug-in sleeps through, m samples at the
    // processing rate: the sub-blocks a processed block of silence would
    // cut at the points of the grid, each taking the control-rate step with
    // the members' steps and the plug-in's own glides for its processing.
    // Audio thread, the processing and ramp locks held shared.
    void StepSubBlocksAsleep(int32_t m);
    int32_t DispatchMIDI(int32_t subBlockLength, bool cutAtRamps);
    // One sub-block: the control-rate step around the plug-in's processing.
    void ProcessAudio(float* const* inputs, float* const* outputs, int32_t subBlockLength);

    // The control-rate step of a sub-block of h samples, the one that a
    // processed block and a sleeping block both take, in this order: the
    // shared modulator phases opened, the modulators (every sub-block while
    // they wait; while they run, at each point of the grid over the cell
    // that ended there), the multiparameters and the arpeggiator; then body,
    // in which the plug-in's members run and its own glides move (the
    // processing, or their steps through a sleep); the phases closed; the
    // grid moved on by h, also when body throws. inputs: what the modulators
    // that listen hear, null for silence. Audio thread.
    template <typename Body> void StepControls(float* const* inputs, int32_t h, Body&& body) {
        const GridStep step{grid, h};
        ProcessAudio_Prepare(inputs, h);
        body();
        ProcessAudio_Finish(h);
    }
    // The two halves of the step around its body.
    void ProcessAudio_Prepare(float* const* inputs, int32_t subBlockLength);
    void ProcessAudio_Finish(int32_t subBlockLength);
    // A sub-block of up to h samples ends at the next point of the grid
    // while the modulators run.
    int32_t CutAtGrid(int32_t h) const noexcept {
        return modulatorsActive && grid.ToNextPoint() < h ? grid.ToNextPoint() : h;
    }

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
    // Moves the grid on at the end of a control-rate step, however it ends.
    struct GridStep {
        YControlGrid& grid;
        int32_t h;
        ~GridStep() { grid.Advance(h); }
    };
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
