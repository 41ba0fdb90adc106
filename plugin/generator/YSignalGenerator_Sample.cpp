/*
 * Takes in or drops the custom sample, passes on change notices, and turns a table of one cycle
 * into harmonic levels and phases with a forward Fourier transform. The sample and the analysis
 * results are written under the generator's lock; flags, events and table updates follow once it
 * is released. AnalyzeToHarmonics ends by switching the generator to harmonics mode and updating
 * its table, and ConvertToHarmonics runs it on the generator's own table.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "dsp/YFFT.h"
#include "plugin/generator/YSignalGenerator.h"
#include "runtime/YEvent.h"

namespace YSignalGeneratorSampleDetail {

constexpr int32_t N = YSignalGenerator::kTableSize;
constexpr int32_t kCount = YHarmonicSpectrum::kCount;

// The process-wide forward transform of the analyses, planned once, and its
// output, kept so that repeated analyses allocate nothing new.
struct AnalysisFFT {
    // Taken after a generator's own lock; it keeps two generators analysing at once from
    // overwriting each other's bins.
    YCriticalSection lock;
    YFFT fft;
    std::vector<float> bins;
};

AnalysisFFT& GetAnalysisFFT() {
    static AnalysisFFT shared;
    return shared;
}

// Loading or clearing the custom sample: render again, and the views follow.
void MarkSampleChanged(YSignalGenerator& generator) {
    generator.renderNeeded.store(1, std::memory_order_relaxed);
    generator.spectrumDirty.store(false, std::memory_order_relaxed);
    YShapeChangeRecord record;
    record.generator = &generator;
    generator.changeEvent.PostUnlessPending(record);
}

} // namespace YSignalGeneratorSampleDetail

void YSignalGenerator::SetCustomSample(const float* samples) {
    using namespace YSignalGeneratorSampleDetail;
    {
        // A render never sees half a table.
        YScopedLock hold(lock);
        std::copy(samples, samples + N, EditCustomSample());
        customSamplePresent = true;
    }
    MarkSampleChanged(*this);
}

// With an owner and assignable set, nothing is committed here: the render is marked and the commit
// left to the handlers of deferredUpdate. Otherwise the commit and the table update are done
// before returning.
void YSignalGenerator::RequestUpdate() {
    if (owner && assignable) {
        renderNeeded.store(1, std::memory_order_relaxed);
        spectrumDirty.store(false, std::memory_order_relaxed);
        YShapeChangeRecord record;
        record.generator = this;
        if (deferredUpdate.HandlerCount() > 0) deferredUpdate.PostUnlessPending(record);
        return;
    }
    CommitPending();
    UpdateTable();
}

void YSignalGenerator::NotifyChangedElsewhere(ChangeSource source) {
    if (source < 0 || source >= kChangeSourceCount) return;
    YShapeChangeRecord record;
    record.generator = this;
    changedElsewhere[size_t(source)].ExecuteImmediately(record);
}

void YSignalGenerator::NotifyHarmonicsChanged() {
    YShapeChangeRecord record;
    record.generator = this;
    harmonicsChanged.PostUnlessPending(record);
}

void YSignalGenerator::ClearCustomSample() {
    using namespace YSignalGeneratorSampleDetail;
    {
        YScopedLock hold(lock);
        // The table keeps its old values; only the flag marks it absent.
        customSamplePresent = false;
    }
    MarkSampleChanged(*this);
}

void YSignalGenerator::AnalyzeToHarmonics(const float* source, float* magnitudesOut, float* phasesOut) {
    using namespace YSignalGeneratorSampleDetail;
    float magnitudes[kCount];
    float phases[kCount];
    {
        // source may be this generator's own table.
        YScopedLock hold(lock);
        AnalysisFFT& shared = GetAnalysisFFT();
        YScopedLock holdFFT(shared.lock);
        shared.bins.resize(size_t(N));
        shared.fft.SetSize(N);
        shared.fft.Forward(source, shared.bins.data());
        const std::vector<float>& bins = shared.bins;
        // Starts at 1 to leave out the constant part; bin k lies as a real and imaginary pair at
        // 2k and 2k + 1.
        for (int32_t k = 1; k <= kCount; ++k) {
            const double re = bins[size_t(2 * k)];
            const double im = bins[size_t(2 * k + 1)];
            magnitudes[k - 1] = float(std::hypot(re, im));
            phases[k - 1] = float(std::atan2(im, re));
        }
    }
    if (normalize) {
        const auto [lo, hi] = std::minmax_element(magnitudes, magnitudes + kCount);
        const float min = *lo, max = *hi;
        // A spread near 0, as from silence, would mean dividing by 0. Otherwise a range of
        // 100..2100 takes 600 to 0.25, which the root below makes 0.5.
        if (std::abs(max - min) >= 1e-10f)
            for (float& m : magnitudes) m = (m - min) * (1.0f / (max - min));
    } else {
        // A full-scale sine gives 1.
        for (float& m : magnitudes) m = std::clamp(m * (1.0f / 4096.0f), 0.0f, 1.0f);
    }
    for (int32_t i = 0; i < kCount; ++i) {
        magnitudes[i] = std::sqrt(magnitudes[i]);
        double p = 0;
        if (double(magnitudes[i]) > 0.001) {
            // atan2 gives -pi..pi, so adding 2.5 pi keeps fmod's input positive; it also shifts by
            // a quarter turn, taking -pi/2 to 0 and 0 to 0.25.
            p = std::fmod(double(phases[i]) + 2.5 * M_PI, 2 * M_PI) / (2 * M_PI);
            if (p >= 0.99999) p = 0;
        }
        phases[i] = float(p);
    }
    {
        // The outputs are written only now, in one go from the local arrays, so no holder of the
        // lock meets a half-analysed spectrum.
        YScopedLock hold(lock);
        std::copy(magnitudes, magnitudes + kCount, magnitudesOut);
        std::copy(phases, phases + kCount, phasesOut);
        mode = kHarmonicsMode;
        harmonicCount = kCount;
    }
    CommitPending();
    UpdateTable();
}

void YSignalGenerator::ConvertToHarmonics() {
    if (mode != kShapeMode) return;
    AnalyzeToHarmonics(GetTable(), editedSpectrum.magnitudes, editedSpectrum.phases);
}
