#pragma once
#include <cstdint>

#include "parameters/envelope/YEnvelopeEvaluator.h"

// One sounding ADSR envelope: stage end times and tremolo values computed by
// YADSR, the evaluator of its curve and its running state. YADSR keeps one as
// its template; a modulator keeps one per sounding envelope. Positions and
// times are in samples.
// Threads: the thread that processes the owner (the audio thread), except
// the template, which YADSR rebuilds under its lock.
struct YADSRVoice {
    // The per-note values, one per numeric envelope setting.
    static constexpr int32_t kValueCount = 14;
    // Curve points the evaluator holds without allocating (custom curves
    // included) once Reserve ran.
    static constexpr int32_t kReservedPoints = 256;

    YADSRVoice() = default;
    YADSRVoice(const YADSRVoice&) = delete;
    YADSRVoice& operator=(const YADSRVoice&) = delete;

    // Room for kReservedPoints curve points, so that the audio thread builds
    // any curve of the voice without allocating: the owner reserves it before
    // the voice first sounds there, and a voice that never does (the envelope
    // of a modulator in another mode) keeps none. Not on the audio thread.
    void Reserve() { evaluator.Reserve(kReservedPoints); }
    bool IsReserved() const noexcept { return evaluator.HasRoomFor(kReservedPoints); }

    // Back to the state before a note: nothing released, the position far
    // before the start, no release pending.
    void Reset() noexcept {
        fadeInRunning = fadeGain < 0.5;
        inRelease = false;
        released = false;
        finished = false;
        position = -1e50;
        releaseCountdown = 1e50;
        releaseScale = 1;
        tremoloPhase = 0;
        fadeGain = 0;
    }

    double delayEnd = -1e50;
    double attackEnd = -1e50;
    double holdEnd = -1e50;
    double decayEnd = -1e50;
    // The end of the sustain segment, where the release part of the curve begins.
    double releasePoint = -1e50;
    double releaseEnd = -1e50;

    // Per sample.
    double fadeInRate = -1e50;
    double releaseRate = -1e50;
    // Cycles per sample.
    double tremoloRate = -1e50;
    double tremoloDepth = -1e50;

    YEnvelopeEvaluator evaluator;

    bool tremoloOn = false;
    bool perNote = false;
    bool inRelease = false;
    bool released = false;
    bool finished = false;
    bool fadeInRunning = false;

    // Used instead of the values in effect when perNote is set.
    double noteTremoloRate = 0;
    double noteTremolo = 0;
    double noteSustain = 0;
    double noteTremoloFadeIn = 0;

    // Samples from the note start; below 0 while a start offset runs.
    double position = -1e50;
    // Samples until the release begins.
    double releaseCountdown = 1e50;
    double releaseScale = 1;
    // Cycles, 0 <= phase < 1.
    double tremoloPhase = 0;
    double fadeGain = 0;
    // The tremolo waveform's last value, kept while a load renders the waveform.
    float tremoloValue = 0;

    // Indexed as YADSR's settings.
    double noteValues[kValueCount] = {};
};
