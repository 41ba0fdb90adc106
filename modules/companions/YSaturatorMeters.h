#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "dsp/YMeanLevelRatio.h"
#include "dsp/YRMSWindow.h"

// The saturator's gain-reduction meters: per channel the moving means (0.1 s)
// of input and output magnitude, and the block's reduction signal (output
// level over input level) for the meter signals. Their windows and rows are
// made only for a reader of the meter signals: at set-up when one is
// attached, or when one attaches later.
// Threads: Prepare on the set-up path with processing kept out; Make on the
// UI thread while blocks may run (the audio thread finds the windows at its
// next block); the rest on the audio thread, which never allocates.
class YSaturatorMeters {
public:
    // The windows' shape for channels (0 when no meters are made) and
    // reduction rows of blockLimit samples; they are made now when make is
    // true or when they exist already (the same shape keeps their memory),
    // and every set-up starts them empty.
    void Prepare(int32_t channels, int32_t blockLimit, double sampleRate, bool make);
    // Makes the windows of the prepared shape unless they exist.
    void Make();
    // Whether the windows exist. Any thread.
    bool IsMade() const noexcept { return live.load(std::memory_order_acquire) != nullptr; }

    // Whether a block of channels x n fits the windows; false before they
    // are made. The other operations run only on a block that fits.
    bool Fits(int32_t channels, int32_t n) const noexcept {
        const Windows* w = live.load(std::memory_order_acquire);
        return w && channels <= w->count && n <= w->blockLimit;
    }
    float* Reduction(int32_t channel) noexcept { return Live().pointers[size_t(channel)]; }
    float* const* Reductions() noexcept { return Live().pointers.data(); }
    // One channel's run: in scaled by inputGain against out, into reductionOut.
    void Measure(int32_t channel, const float* in, float inputGain, const float* out, float* reductionOut,
                 int32_t m) noexcept {
        Windows& w = Live();
        YMeanLevelRatio::Process(w.inputs[size_t(channel)], w.outputs[size_t(channel)], in, inputGain, out,
                                 reductionOut, m);
    }
    // Empties the windows, as after Prepare.
    void Restart() noexcept;
    // Caps the first n values of every channel's reduction at limit.
    void Limit(int32_t channels, int32_t n, float limit) noexcept;

private:
    struct Windows {
        std::unique_ptr<YRMSWindow[]> inputs, outputs;
        int32_t count = 0;
        int32_t blockLimit = 0;
        // count x blockLimit.
        std::vector<float> reduction;
        std::vector<float*> pointers;
    };
    Windows& Live() noexcept { return *live.load(std::memory_order_relaxed); }
    // Windows of the prepared shape, emptied; nothing for no channels.
    std::unique_ptr<Windows> Build() const;

    // Make and Prepare may run on two threads that are not the audio thread.
    std::mutex making;
    int32_t channelCount = 0;
    int32_t rows = 0;
    double rate = 0;
    std::unique_ptr<Windows> owned;
    std::atomic<Windows*> live{nullptr};
};
