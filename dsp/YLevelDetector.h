#pragma once
#include <cstdint>

#include "dsp/YPeakHoldBuffer.h"
#include "dsp/YRMSWindow.h"

class YLevelFollower;

// The per-channel signal state of a level follower and the block operations
// that run it: from squared samples, power-domain detection (one-pole or
// windowed RMS, decaying hold, or plain peak), square root, an optional
// sliding-window maximum (true hold), then the envelope step with the
// follower's shapes and release-time function, with an optional floor or
// limit. Input that is NaN, infinite or beyond +100 dB is held to that
// level, and a state gone non-finite is reset, so the output stays finite.
// Threads: Configure (it may size the window and hold ring) on the set-up
// path; Reset, Process, ProcessLinked and FollowersSettled on the audio
// thread, where they never allocate, wait or throw. One detector belongs to
// one channel of one owner.
class YLevelDetector {
public:
    // Largest squared input the detector takes (+100 dB).
    static constexpr float kLargestPower = 1e10f;
    // Blocks are worked in chunks of this many samples (stack scratch).
    static constexpr int32_t kChunk = 1024;

    YLevelDetector();
    YLevelDetector(const YLevelDetector&) = delete;
    YLevelDetector& operator=(const YLevelDetector&) = delete;

    // Clears the signal state; Follower stays.
    void Reset() noexcept;
    // Set-up path, after every YLevelFollower::SetupCoefficients: takes the
    // follower's attack coefficient and window sizes; returns its release-time mode.
    int32_t Configure(const YLevelFollower& follower);
    // Audio thread: Configure when the follower's window and hold ring fit
    // the blocks already held; otherwise nothing changes and it returns
    // false, so that the set-up path can run Configure.
    bool ConfigureInPlace(const YLevelFollower& follower) noexcept;

    // Audio thread: block holds squared samples on entry and the follower
    // output on return.
    void Process(const YLevelFollower& follower, float* block, int32_t count) noexcept;
    // Audio thread: fills each output block from the raw (unsquared) input
    // blocks with the channels linked by `link` (0 independent, 1 one shared
    // level that only detector 0 follows). An output may be its own input.
    static void ProcessLinked(const YLevelFollower& follower, const float* const* inputs,
                              float* const* outputs, int32_t count, int32_t channels,
                              YLevelDetector* detectors, double link) noexcept;
    // Audio thread: true unless a detector's output fell since the last call
    // (or its reset) and is still at least 1e-5; rising and steady outputs
    // count as settled. Each call starts the next watch for falls.
    static bool FollowersSettled(int32_t count, YLevelDetector* detectors) noexcept;

    double Value = 0;
    double Output = 0;
    // Set by Process whenever the output falls by more than 1e-8 over a
    // chunk, so that a rise between two questions cannot hide the release
    // after it; FollowersSettled clears it.
    bool FellSinceAsked = false;
    double BlockMaximum = 0;
    double AttackCoefficient = 0;
    double ReleaseCoefficient = 0;
    double AutoReleaseTime = 0;
    YRMSWindow RMSWindow;
    YPeakHoldBuffer HoldBuffer;
    // Samples since the release time was last recomputed, which the
    // release-time functions do every kReleasePeriod samples.
    static constexpr uint8_t kReleasePeriod = 16;
    uint8_t Counter = 0;
    const YLevelFollower* Follower = nullptr;

private:
    void ProcessChunk(const YLevelFollower& follower, float* block, int32_t count,
                      double& logOutput) noexcept;
};
