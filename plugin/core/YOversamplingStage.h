#pragma once
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/YOversampler.h"
#include "plugin/core/YProcessingConfiguration.h"

class YAudioPlugin;

// The plug-in's oversampler and what runs a block through it: one stage per
// (bus, routed channel) pair over the wider bus side, bus-major, each with
// its oversampled input and output buffers, and the pointer arrays of the
// oversampled block (stride x wider buses).
// Threads: Ensure on any thread that asks for the latency (it creates the
// oversampler, never configures it); Configure and Size at set-up with the
// ramp lock held exclusively; Up and Down on the audio thread with the
// processing and ramp locks held shared, without allocating.
class YOversamplingStage {
public:
    YOversamplingStage();
    YOversamplingStage(const YOversamplingStage&) = delete;
    YOversamplingStage& operator=(const YOversamplingStage&) = delete;
    ~YOversamplingStage();

    // Creates the oversampler when there is none.
    YOversampler& Ensure();
    bool Exists() const noexcept { return oversampler != nullptr; }
    // Host samples; the oversampler must exist.
    int32_t GetLatency() const noexcept { return oversampler->GetLatency(); }
    int32_t GetTailLength() const noexcept { return oversampler->GetTailLength(); }
    // Creates the plug-in's oversampler when its factor needs one; with
    // configure (set-up, both locks held) it also configures it and its
    // stages and sets the position multiplier and offset.
    void EnsureOversampler(YAudioPlugin& plugin, bool configure);
    void Configure(double sampleRate, int32_t factor, bool linearPhase);
    // The stages (while the oversampler runs a factor above 1) and the
    // pointer arrays for the configuration and the host's largest block.
    void Size(const YProcessingConfiguration& configuration, int32_t factor);
    // Sized, and a stage for every pair of the configuration.
    bool IsReady(const YProcessingConfiguration& configuration) const noexcept {
        const int32_t widerBuses = std::max(configuration.inputBusCount, configuration.outputBusCount);
        return oversampler && sized &&
               stages.size() >= size_t(widerBuses) * size_t(configuration.RoutedChannels());
    }

    // Starts every stage again from silence; whether the stages are ready
    // for the configuration. Never allocates.
    bool Reset(const YProcessingConfiguration& configuration) noexcept;
    // The plug-in's oversampling-ready bit, which ResetOversampling writes:
    // set while its last reset left the oversampling (and, for a plug-in
    // with members, theirs) ready. Set until the first reset.
    bool GetReadyBit() const noexcept { return readyBit.load(std::memory_order_relaxed); }
    void SetReadyBit(bool on) noexcept { readyBit.store(on, std::memory_order_relaxed); }

    // Runs n host samples of every pair up into its stage (inputs may be
    // null, and are not read by a plug-in without input buses) and points
    // the arrays at the stages' buffers.
    void Up(const YProcessingConfiguration& configuration, float* const* inputs, int32_t n);
    float* const* GetInputs() noexcept { return oversampledInputs.data(); }
    float* const* GetOutputs() noexcept { return oversampledOutputs.data(); }
    // Brings the stages' outputs down into n host samples of every output pair.
    void Down(const YProcessingConfiguration& configuration, float* const* outputs, int32_t n);

private:
    std::unique_ptr<YOversampler> oversampler;
    std::vector<std::unique_ptr<YOversampler::Channel>> stages;
    std::vector<float*> oversampledInputs;
    std::vector<float*> oversampledOutputs;
    bool sized = false;
    std::atomic<bool> readyBit{true};
};
