#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "core/YString.h"
#include "parameters/YParameterKinds.h"
#include "plugin/core/YAudioPlugin.h"

// The module that a catalogue row makes when no module library installed its
// own factory (SetModuleFactory): the modular engine's tests and fuzz
// targets run on it without the dynamics engine or the companions. It has its kind's bus counts, id
// and category, a "Gain" parameter (0 to 2, default 1) and a latency and a
// tail that callers set; it runs through the plug-in core's block entry like
// any module, so bypass, sleep on silence and oversampling apply to it. Each
// output bus carries the input bus of the same number (silence when the
// module has no such input) times the gain, delayed by the latency; muted it
// outputs silence, passing through it leaves out the gain.
// Threads: made, set up and changed on the UI thread; ProcessBasicPlugin on
// the audio thread; SetMode, SetTail and the readers on any thread.
class YModuleStandIn : public YAudioPlugin {
public:
    enum class Mode : int32_t { kProcess, kMute, kPassThrough };

    YModuleStandIn(const YModuleDescription* description, const YString& id, const YString& category,
                   int32_t inputBuses, int32_t outputBuses);

    // The catalogue's factories, one per kind.
    static YAudioPlugin* CreateZestraComp(const YModuleDescription* description);
    static YAudioPlugin* CreateSaturator(const YModuleDescription* description);
    static YAudioPlugin* CreateSaturatorMB(const YModuleDescription* description);
    static YAudioPlugin* CreateRatio(const YModuleDescription* description);
    static YAudioPlugin* CreateRatioMB(const YModuleDescription* description);
    static YAudioPlugin* CreateUtility(const YModuleDescription* description);

    // The processing latency in samples at the processing rate (0 or more).
    // Resizes the delay under the top-level plug-in's locks, then fires the
    // latency-changed event with its report flag, as a real module does when
    // a setting changes its latency. UI thread.
    void SetLatency(int32_t samples);
    // The tail in host samples; -1 for unknown.
    void SetTail(int32_t samples) noexcept { tail.store(samples, std::memory_order_relaxed); }
    void SetMode(Mode newMode) noexcept { mode.store(newMode, std::memory_order_relaxed); }

    int32_t GetProcessingLatency() override { return latency.load(std::memory_order_relaxed); }
    int32_t GetTailLength() override { return tail.load(std::memory_order_relaxed); }
    void Setup_Locked() override;
    // Audio thread; never allocates.
    void ProcessBasicPlugin(float* const* inputs, float* const* outputs, int32_t sampleCount) override;

    YRangedParameter gain;

private:
    // One ring per output channel slot, as long as the latency; the
    // processing and ramp locks held exclusively.
    void SizeDelay();

    std::atomic<int32_t> latency{0};
    std::atomic<int32_t> tail{-1};
    std::atomic<Mode> mode{Mode::kProcess};
    std::vector<float> delay;
    int32_t delaySlots = 0;
    int32_t delayLength = 0;
    int32_t delayPosition = 0;
};
