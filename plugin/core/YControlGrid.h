#pragma once
#include <cstdint>
#include <vector>

// The fixed grid of a plug-in's control-rate work: a point every Length()
// samples at the processing rate, counted from the set-up and from each
// start of the host's transport, wherever the host cuts its blocks. While
// modulation moves, the sub-block driver ends every sub-block at the next
// point and runs the modulators once per point, over the cell of Length()
// samples that ended there, so that a render gives the same control values
// at any host block size. The modulators that listen to the audio get the
// cell's input, kept here as the sub-blocks pass (a cell may span host
// blocks).
// Threads: Size and Restart on the set-up path with the plug-in's locks held
// exclusively; the rest on the audio thread, where nothing allocates.
class YControlGrid {
public:
    // Room for the input of a cell of up to longest samples on channels
    // channel slots; no room (0 slots) keeps no input. Set-up path.
    void Size(int32_t channels, int32_t longest);
    // The first point at the set-up's first sample; length from then on.
    void Restart(int32_t length) noexcept;
    // A point here, as at a set-up, within a cell: the cell in progress ends
    // (what it did not hear stays silent) and the points count from here.
    // The host's transport start moves the grid so, wherever it stood.
    void PointHere() noexcept;
    // A new length, in force from the next point on (held to the room that
    // Size gave when the grid keeps input).
    void SetLength(int32_t length) noexcept;

    int32_t Length() const noexcept { return length; }
    // Samples since the last point.
    int32_t Position() const noexcept { return position; }
    bool AtPoint() const noexcept { return position == 0; }
    // Samples up to the next point.
    int32_t ToNextPoint() const noexcept { return length - position; }
    // Moves on by samples, across as many points as they hold.
    void Advance(int32_t samples) noexcept;

    // Copies samples of each input slot (null slots as silence) into the
    // current cell from Position() on; inputs may be null (no input buses).
    // Nothing when the grid keeps no input or the samples run past the cell.
    void Capture(float* const* inputs, int32_t channels, int32_t samples) noexcept;
    // The last complete cell's input per slot, as the modulators read a
    // sub-block's inputs; null when the grid keeps no input.
    float* const* CellInputs() noexcept;

private:
    int32_t length = 1;
    int32_t pendingLength = 1;
    int32_t position = 0;
    int32_t room = 0;
    int32_t slots = 0;
    // Two cells per slot: the one filling and the last complete one.
    std::vector<float> cells;
    std::vector<float*> filling;
    std::vector<float*> complete;
};
