#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/YFloatArray.h"
#include "dsp/YSpectrumAccumulator.h"
#include "kernels/YBiquad.h"
#include "runtime/YLock.h"

class YAnalyzerInput;

// Told of every new band-0 spectrum of the inputs it listens to (the
// sonogram). Called on the audio thread inside the input's lock.
class YSpectrumListener {
public:
    virtual ~YSpectrumListener() = default;
    virtual void OnNewSpectrum(YAnalyzerInput& input) noexcept = 0;
};

// What ConfigureInput gives an input.
struct YAnalyzerInputSettings {
    double averageLength = 0;
    double overlap = 0;
    bool superResolution = false;
    bool logAveraging = false;
    bool sources[4] = {false, false, false, false};
};

// One analysed signal of a spectrum analyzer: up to five bands (the signal at
// the analysis rate and four octaves below it), each with its frame of
// samples and its accumulators per source.
// Threads: the lock guards everything. The audio thread feeds under the
// analyzer's feed lock and only tries this lock; configuring, resetting and
// reading the accumulators take it on the thread that applies settings or
// draws.
class YAnalyzerInput {
public:
    static constexpr int32_t kBandCount = 5;
    static constexpr int32_t kSourceCount = 4;
    static constexpr int32_t kFilterSections = 4;

    struct Band {
        YFloatArray samples;
        int32_t fillCount = 0;
        // The half-band sections that feed the next band.
        YBiquadState halfBandState[kFilterSections];
    };

    YAnalyzerInput() = default;
    YAnalyzerInput(const YAnalyzerInput&) = delete;
    YAnalyzerInput& operator=(const YAnalyzerInput&) = delete;
    ~YAnalyzerInput() = default;

    // Under the lock: sizes the band to fftSize (discarding a partial frame),
    // clears its filter state and sets up its accumulators.
    void SetupBand(int32_t band, int32_t frames, int32_t fftSize, double framesPerSecond);
    // Under the lock: frees the band's samples and deletes its accumulators.
    void FreeBand(int32_t band);
    // UI thread, while the input is not fed.
    void AddListener(YSpectrumListener* listener);
    void RemoveListener(YSpectrumListener* listener) noexcept;

    bool IsConfigured() const noexcept { return bands[0].samples.Count() > 0; }
    YSpectrumAccumulator* GetAccumulator(int32_t band, int32_t source) const noexcept {
        return accumulators[band][source].get();
    }
    YCriticalSection& GetLock() noexcept { return lock; }
    // Blocks the audio thread left out because the lock was busy or the input
    // was not configured yet.
    uint64_t GetSkippedBlocks() const noexcept { return skippedBlocks.load(std::memory_order_relaxed); }
    // Frames analysed in band 0.
    uint64_t GetFrameCount() const noexcept { return frameCount.load(std::memory_order_relaxed); }

    double averageLength = 0;
    int32_t overlapSamples = 0;
    bool superResolution = false;
    bool logAveraging = false;
    Band bands[kBandCount];
    std::unique_ptr<YSpectrumAccumulator> accumulators[kBandCount][kSourceCount];
    std::vector<YSpectrumListener*> listeners;
    YBiquadState preFilterState[kFilterSections];
    // The display spectrum's scratch: a band's condensed spectrum, its copy
    // for deharmonizing and the bin maps' work. Sized with the bands, so
    // that reading the spectrum allocates nothing and the two inputs never
    // share a buffer.
    YFloatArray displayMagnitudes;
    YFloatArray displayCopy;
    YFloatArray displayWork;
    // Where the next kept sample of the pre-decimation lies: the phase
    // carries from block to block.
    int32_t decimationPhase = 0;
    std::atomic<uint64_t> skippedBlocks{0};
    std::atomic<uint64_t> frameCount{0};

private:
    YCriticalSection lock;
};
