#pragma once
#include <cstdint>

// Pulls a detected pitch, as a fractional MIDI note, towards the nearest
// allowed semitone once per block: the correction fades in at a rate set by
// speed after every change of target note, and the remaining deviation
// follows the input with a lag set by depth. The pitch mode of a modulator
// feeds it when auto-tune is on.
// Threads: UpdateCoefficients on the set-up path or at the start of a block;
// Process on the audio thread; never allocates or throws.
class YNoteCorrector {
public:
    static constexpr int32_t kPitchClasses = 12;

    YNoteCorrector();

    // Progress rate and smoothing time from speed, depth and scale.
    void UpdateCoefficients() noexcept;
    // The nearest allowed note to x (ties to even), or -1.
    int32_t Quantize(double x) const noexcept;
    // Takes the input note of a block of n samples and leaves the corrected
    // note in outputNote. A non-finite input passes through without a target.
    void Process(double x, int32_t n) noexcept;

    // 0..1: how fast the correction completes (1: within one block).
    double speed = 0.5;
    // 0..1: how closely the output lands on the target (1: exactly).
    double depth = 0.5;
    // Samples per second.
    double scale = 0;
    int32_t targetNote = -1;
    double inputNote = -1;
    double outputNote = -1;
    double progress = 0;
    double progressRate = 1;
    double deviation = 0;
    double smoothingTime = 0;
    // Index: note mod 12, 0 = C.
    bool allowed[kPitchClasses] = {true, true, true, true, true, true, true, true, true, true, true, true};
};

// The name the modulator's pitch mode knows the corrector by.
using YAutoTuneQuantizer = YNoteCorrector;
