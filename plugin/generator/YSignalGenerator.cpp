#include "plugin/generator/YSignalGenerator.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

#include "core/YRandom.h"
#include "dsp/YFFT.h"
#include "dsp/YSmoothingBank.h"
#include "parameters/YValue.h"
#include "plugin/generator/YWaveformTables.h"
#include "runtime/YEvent.h"

namespace YSignalGeneratorDetail {

constexpr int32_t N = YSignalGenerator::kTableSize;
constexpr double kOn = 1e-5;
constexpr double kFull = 0.99999;
constexpr double kAmountOn = 1e-10;
constexpr int32_t kLongestRadius = 256;
// The smoothing kernels from this half-length on convolve through the FFT.
constexpr int32_t kFirstFFTHalfLength = 31;

// The smoothing kernel's radius of smoothness m (0..1).
double SmoothingRadius(double m) noexcept {
    return std::clamp(m * kLongestRadius, 1.0, double(kLongestRadius));
}

// Whether smoothness m smooths through the FFT once it is planned.
bool SmoothsThroughFFT(double m) noexcept {
    return m > kAmountOn && std::ceil(SmoothingRadius(m)) >= kFirstFFTHalfLength;
}
static_assert(N % 8 == 0, "the peak search reads the table in eights");

// v when finite, else 0: a compare and a select, which vectorise.
inline float Finite(float v) noexcept {
    return std::fabs(v) <= std::numeric_limits<float>::max() ? v : 0.0f;
}

// A finite value held to lo..hi; NaN gives fallback, infinities the nearer end.
double Held(double value, double lo, double hi, double fallback) noexcept {
    if (std::isnan(value)) return fallback;
    return std::clamp(value, lo, hi);
}

// Linear read of a periodic table at q (0 <= q < 8192 after holding).
float ReadLinear(const float* old, double q) noexcept {
    q = std::clamp(q, 0.0, double(N - 1));
    const int32_t j = int32_t(q);
    const float a = old[j];
    return float(a + (q - j) * (old[(j + 1) % N] - a));
}

// Calls f with the same number of every record, for each number of a
// settings record. Generator-bound parameters write the active numbers from
// the audio thread without the lock, so they are read and written whole.
template <typename F, typename... R> void ForEachNumber(F f, R&... r) {
    f(r.shapePosition...);
    f(r.customShapeDepth...);
    f(r.stepDepth...);
    f(r.smoothness...);
    f(r.sampleDepth...);
    f(r.phase...);
    f(r.skew...);
    f(r.fullSkew...);
    f(r.halve...);
    for (int32_t k = 0; k < YGeneratorSettings::kHarmonicCount; ++k) {
        f(r.harmonics[k]...);
        f(r.harmonicPhases[k]...);
    }
    for (int32_t k = 0; k < YGeneratorSettings::kStepCount; ++k) f(r.stepLevels[k]...);
    f(r.postScale...);
    f(r.postAdd...);
}

// Copies a spectrum number by number, each read and written whole: the
// generator-bound parameters write the active spectrum's settings and table
// entries from the audio thread without the lock.
void CopySpectrumWhole(YHarmonicSpectrum& to, YHarmonicSpectrum& from) noexcept {
    for (int32_t k = 0; k < YHarmonicSpectrum::kCount; ++k) {
        std::atomic_ref<float>(to.magnitudes[k])
            .store(std::atomic_ref<float>(from.magnitudes[k]).load(std::memory_order_relaxed),
                   std::memory_order_relaxed);
        std::atomic_ref<float>(to.phases[k])
            .store(std::atomic_ref<float>(from.phases[k]).load(std::memory_order_relaxed),
                   std::memory_order_relaxed);
    }
    for (double YHarmonicSpectrum::*setting :
         {&YHarmonicSpectrum::harmonicity, &YHarmonicSpectrum::slope, &YHarmonicSpectrum::fullness,
          &YHarmonicSpectrum::fundamentalMinimum, &YHarmonicSpectrum::sampleRatio,
          &YHarmonicSpectrum::sharpen, &YHarmonicSpectrum::noise, &YHarmonicSpectrum::clean,
          &YHarmonicSpectrum::compress, &YHarmonicSpectrum::harmonize})
        std::atomic_ref<double>(to.*setting)
            .store(std::atomic_ref<double>(from.*setting).load(std::memory_order_relaxed),
                   std::memory_order_relaxed);
}

} // namespace YSignalGeneratorDetail

// Per-caller working memory of a render, so that the audio thread's render
// and an editor's preview never share it.
struct YSignalGenerator::Scratch {
    Scratch() {
        fft.SetNormalizeInverse(true);
        // Taps for the widest kernel: narrower ones reuse them.
        smoothing.Set(YSignalGeneratorDetail::kLongestRadius, 0);
    }
    // Room for the curves as they are, so that a render on the audio thread
    // rebuilds their segments without allocating. Off the audio thread.
    void ReserveCurves(const YSignalGenerator& g) {
        customShape.Reserve(g.customShape.GetPointCount());
        transform.Reserve(g.shapeTransform.GetPointCount());
        amplitude.Reserve(g.amplitudeTransform.GetPointCount());
    }
    // Plans the harmonics synthesis the first time it is needed: shape mode,
    // where most generators stay, never plans. Off the audio thread.
    void PlanHarmonics() { fft.SetSize(YSignalGeneratorDetail::N); }
    bool HarmonicsPlanned() const noexcept { return fft.Size() == YSignalGeneratorDetail::N; }
    // Plans the smoothing's FFT path (its transform, its work buffer and the
    // taps' spectrum) the first time a kernel from half-length 31 is asked
    // for off the audio thread; until then the audio thread convolves
    // directly. Off the audio thread.
    void PlanSmoothing() {
        smoothing.Prepare(YSignalGeneratorDetail::N, true);
        smoothingPlanned = true;
    }

    float s0[YSignalGeneratorDetail::N];
    // s1 and s2 of a render, one after the other: together the periodic
    // extension of the table that the direct smoothing convolves.
    float s12[2 * YSignalGeneratorDetail::N];
    YEnvelopeEvaluator customShape;
    YEnvelopeEvaluator transform;
    YEnvelopeEvaluator amplitude;
    // Harmonics synthesis: planned once, so that a render neither plans nor allocates.
    YFFT fft;
    // The table's smoothing: a circular convolution of the table, through the
    // FFT from half-length 31 on once planned.
    YGaussKernel smoothing;
    bool smoothingPlanned = false;
    // The active spectrum as the render found it.
    YHarmonicSpectrum spectrum;
};

namespace YSignalGeneratorDetail {
// A table's points with its guard points: one before point 0, two after.
constexpr size_t kStoredPoints = size_t(N) + 3;
} // namespace YSignalGeneratorDetail

// The working memory and the table of the renders of generators that are not
// live, one at a time.
struct YSignalGenerator::SharedRender {
    std::mutex lock;
    Scratch work;
    float points[YSignalGeneratorDetail::kStoredPoints] = {};

    static SharedRender& Get() {
        static SharedRender shared;
        return shared;
    }
};

YSignalGenerator::YSignalGenerator() {
    YWaveformTables::Build();
    customShape.SetLock(&lock);
    shapeTransform.SetLock(&lock);
    amplitudeTransform.SetLock(&lock);
    // The settings of a new generator render the default table.
    tablePoints.store(DefaultTable(), std::memory_order_release);
    ResetSettings(false);
}

YSignalGenerator::YSignalGenerator(LiveFromStart) {
    YWaveformTables::Build();
    customShape.SetLock(&lock);
    shapeTransform.SetLock(&lock);
    amplitudeTransform.SetLock(&lock);
    scratch = std::make_unique<Scratch>();
    ownTable = std::make_unique<float[]>(YSignalGeneratorDetail::kStoredPoints);
    tablePoints.store(ownTable.get() + 1, std::memory_order_release);
    live.store(true, std::memory_order_release);
    ResetSettings(true);
}

const float* YSignalGenerator::DefaultTable() {
    static const std::unique_ptr<float[]> points = [] {
        const YSignalGenerator rendered{LiveFromStart{}};
        auto copy = std::make_unique<float[]>(YSignalGeneratorDetail::kStoredPoints);
        std::copy(rendered.ownTable.get(), rendered.ownTable.get() + YSignalGeneratorDetail::kStoredPoints,
                  copy.get());
        return copy;
    }();
    return points.get() + 1;
}

void YSignalGenerator::MakeLive() {
    if (IsLive()) return;
    YScopedLock hold(lock);
    MakeLiveLocked();
}

void YSignalGenerator::MakeLiveLocked() {
    if (scratch) return;
    // Planned for the mode and settings as they stand, as a render off the
    // audio thread would have done.
    auto work = std::make_unique<Scratch>();
    work->ReserveCurves(*this);
    PlanRender(*work, false);
    if (!work->smoothingPlanned && YSignalGeneratorDetail::SmoothsThroughFFT(edited.smoothness))
        work->PlanSmoothing();
    auto points = std::make_unique<float[]>(YSignalGeneratorDetail::kStoredPoints);
    const float* current = GetTable() - 1;
    std::copy(current, current + YSignalGeneratorDetail::kStoredPoints, points.get());
    scratch = std::move(work);
    ownTable = std::move(points);
    tablePoints.store(ownTable.get() + 1, std::memory_order_release);
    live.store(true, std::memory_order_release);
}

YSignalGenerator::~YSignalGenerator() = default;

void YSignalGenerator::ResetCustomShapeCurve(YEnvelope& curve) {
    curve.RemoveAllPoints();
    curve.SetYRange(-1, curve.GetMaxY());
    curve.SetLine(0, 0);
    curve.AddPoint(0.25, 1);
    curve.AddPoint(0.75, -1);
    curve.Sort();
    curve.RefreshCache();
    curve.BumpChangeCounter();
}

namespace YSignalGeneratorDetail {
// The custom sample of every generator that has none.
constexpr float kSilentSample[YSignalGenerator::kTableSize] = {};
} // namespace YSignalGeneratorDetail

const float* YSignalGenerator::GetCustomSample() const noexcept {
    return customSample ? customSample.get() : YSignalGeneratorDetail::kSilentSample;
}

float* YSignalGenerator::EditCustomSample() {
    if (!customSample) customSample.reset(new float[kTableSize]());
    return customSample.get();
}

void YSignalGenerator::ResetStepSequence() {
    YScopedLock hold(lock);
    ResetCustomShapeCurve(customShape);
    customSamplePresent = false;
    if (customSample) std::fill(customSample.get(), customSample.get() + kTableSize, 0.0f);
    steps = YStepSequence();
    fundamental = 1;
    shapeTransformEnable = false;
    amplitudeTransformEnable = false;
    shapeTransform.SetXRange(0, 1);
    shapeTransform.SetYRange(0, 1);
    shapeTransform.SetLine(0, 1);
    shapeTransform.BumpChangeCounter();
    amplitudeTransform.SetXRange(-1, 1);
    amplitudeTransform.SetYRange(-1, 1);
    amplitudeTransform.SetLine(-1, 1);
    amplitudeTransform.BumpChangeCounter();
}

void YSignalGenerator::ResetSettings(bool render) {
    {
        YScopedLock hold(lock);
        mode = kShapeMode;
        ResetStepSequence();
        edited = YGeneratorSettings();
        active = YGeneratorSettings();
        editedSpectrum = YHarmonicSpectrum();
        activeSpectrum = YHarmonicSpectrum();
        harmonicCount = kDefaultHarmonicCount;
        seed = GlobalRandom.NextUInt();
        // The sample's file path and the analyzer's message stay.
        sampleAnalysis.position = 0.2;
        sampleAnalysis.averaging = 1;
        sampleAnalysis.detectionMode = 2;
        sampleAnalysis.available = false;
        std::fill(std::begin(sampleAnalysis.magnitudes), std::end(sampleAnalysis.magnitudes), 0.0f);
        std::fill(std::begin(sampleAnalysis.phases), std::end(sampleAnalysis.phases), 0.0f);
    }
    if (render) {
        CommitPending();
        UpdateTable();
    }
}

void YSignalGenerator::CommitPending() {
    YScopedLock hold(lock);
    // Only a live generator renders on the audio thread.
    if (scratch) {
        scratch->ReserveCurves(*this);
        if (!scratch->smoothingPlanned && YSignalGeneratorDetail::SmoothsThroughFFT(edited.smoothness))
            scratch->PlanSmoothing();
    }
    YSignalGeneratorDetail::CopySpectrumWhole(activeSpectrum, editedSpectrum);
    active.postEnable = edited.postEnable;
    active.postWrap = edited.postWrap;
    YSignalGeneratorDetail::ForEachNumber(
        [](double& to, double& from) { std::atomic_ref<double>(to).store(from, std::memory_order_relaxed); },
        active, edited);
}

bool YSignalGenerator::PlanRender(Scratch& work, bool realtime) {
    if (mode == kHarmonicsMode && !work.HarmonicsPlanned()) {
        // The audio thread cannot plan: the old table and the mark stay
        // until a render off it (the load or edit that chose the mode).
        if (realtime) return false;
        work.PlanHarmonics();
    }
    // A smoothness that a link moved on the audio thread is planned for at
    // the next render off it.
    if (!realtime && mode == kShapeMode && !work.smoothingPlanned &&
        YSignalGeneratorDetail::SmoothsThroughFFT(std::atomic_ref<double>(active.smoothness).load()))
        work.PlanSmoothing();
    return true;
}

bool YSignalGenerator::UpdateTable() {
    using namespace YSignalGeneratorDetail;
    const bool realtime = YIsRealtimeEventThread();
    if (!lock.Acquire(!realtime, 1, false)) return false;
    struct Release {
        YCriticalSection& lock;
        ~Release() { lock.Release(1); }
    } release{lock};
    if (scratch) {
        if (!PlanRender(*scratch, realtime)) return false;
        RenderLocked(ownTable.get() + 1, *scratch);
    } else {
        // Off the audio thread through the shared memory: a table other
        // than the default one makes the generator live.
        if (realtime) return false;
        SharedRender& shared = SharedRender::Get();
        std::lock_guard<std::mutex> holdShared(shared.lock);
        PlanRender(shared.work, false);
        RenderLocked(shared.points + 1, shared.work);
        // A generator that is not live reads the default table.
        if (std::memcmp(shared.points, DefaultTable() - 1, sizeof shared.points) != 0) {
            MakeLiveLocked();
            std::copy(shared.points, shared.points + kStoredPoints, ownTable.get());
        }
    }
    YShapeChangeRecord record;
    record.generator = this;
    tableUpdated.Post(record);
    return true;
}

void YSignalGenerator::RenderLocked(float* t, Scratch& work) {
    renderNeeded.store(0, std::memory_order_relaxed);
    if (mode == kShapeMode) {
        spectrumDirty.store(false, std::memory_order_relaxed);
        // The render holds the settings to their ranges; a held number goes
        // back unless a parameter wrote a new one meanwhile.
        YGeneratorSettings seen;
        seen.postEnable = active.postEnable;
        seen.postWrap = active.postWrap;
        YSignalGeneratorDetail::ForEachNumber(
            [](double& to, double& from) {
                to = std::atomic_ref<double>(from).load(std::memory_order_relaxed);
            },
            seen, active);
        YGeneratorSettings held = seen;
        RenderShape(t, held, work);
        YSignalGeneratorDetail::ForEachNumber(
            [](double& target, double& read, double& kept) {
                if (kept != read && !(std::isnan(kept) && std::isnan(read)))
                    std::atomic_ref<double>(target).compare_exchange_strong(read, kept,
                                                                            std::memory_order_relaxed);
            },
            active, seen, held);
    } else if (mode == kHarmonicsMode) {
        YHarmonicSpectrum& seen = work.spectrum;
        YSignalGeneratorDetail::CopySpectrumWhole(seen, activeSpectrum);
        if (spectrumDirty.exchange(false, std::memory_order_relaxed)) {
            GenerateSpectrum(seen);
            YSignalGeneratorDetail::CopySpectrumWhole(activeSpectrum, seen);
        }
        Synthesise(t, seen, work);
    }
    if (interpolate10) {
        t[-1] = t[kTableSize - 1];
        t[kTableSize] = t[0];
        t[kTableSize + 1] = t[1];
    } else {
        t[-1] = t[0];
        t[kTableSize] = t[kTableSize + 1] = t[kTableSize - 1];
    }
}

void YSignalGenerator::RenderPreview(float* destination) {
    if (mode == kHarmonicsMode) {
        // The flag stays for UpdateTable, which regenerates the active copy.
        if (spectrumDirty.load(std::memory_order_relaxed)) RenderHarmonicSpectrum(editedSpectrum);
        RenderHarmonics(destination, editedSpectrum);
        return;
    }
    if (mode != kShapeMode) return;
    Scratch own;
    YGeneratorSettings settings = edited;
    RenderShape(destination, settings, own);
}

void YStepSequence::Render(const YGeneratorSettings& settings, float* destination,
                           double level) const noexcept {
    using namespace YSignalGeneratorDetail;
    const int32_t n = std::clamp(count, 1, YGeneratorSettings::kStepCount);
    for (int32_t k = 0; k < n; ++k) {
        const int32_t begin = k * N / n;
        const int32_t end = (k + 1) * N / n;
        const int32_t length = end - begin;
        const double g = Held(settings.stepLevels[k], -1e6, 1e6, 0) * level;
        const int32_t type = std::clamp(types[k], 0, YWaveformTables::kStepTypeCount - 1);
        float* out = destination + begin;
        if (type == 0) {
            std::fill(out, out + length, float(g));
            continue;
        }
        const float* shape = YWaveformTables::StepShape(type);
        for (int32_t j = 0; j < length; ++j) {
            const double v = shape[j * YWaveformTables::kStepSize / length];
            out[j] = baseLowest ? float(v * (g + 1)) - 1 : float(v * g);
        }
    }
}

namespace YSignalGeneratorDetail {

// The depths of the three sources mixed over the morph of two shapes, held to 0..1.
struct SourceDepths {
    double custom;
    double steps;
    double sample;
};

// The morph of built-in shapes a and a + 1 by f into out.
void MorphShapes(bool highFrequencyMode, int32_t a, double f, float* out) noexcept {
    auto shapeTable = [&](int32_t index) {
        return highFrequencyMode && index == 11 ? YWaveformTables::HardRectangle()
                                                : YWaveformTables::Shape(index);
    };
    const float* ta = shapeTable(a);
    const float* tb = shapeTable(a + 1);
    const float wa = float(1 - f);
    const float wb = float(f);
    for (int32_t i = 0; i < N; ++i) out[i] = ta[i] * wa + tb[i] * wb;
}

// The morph, custom shape, step sequence and custom sample of g mixed into
// s0 by depth; s1 and s2 are working tables.
void MixSources(const YSignalGenerator& g, const YGeneratorSettings& s, const SourceDepths& depth, int32_t a,
                double f, YEnvelopeEvaluator& customEvaluator, float* s0, float* s1, float* s2) noexcept {
    auto morph = [&](float* out) { MorphShapes(g.highFrequencyMode, a, f, out); };
    auto custom = [&](float* out) {
        customEvaluator.Prepare(g.customShape);
        customEvaluator.FillRamp(out, 0, 1.0 / N, N);
    };
    const double c = depth.custom;
    const double d = depth.steps;
    const double sd = depth.sample;
    const bool sampleFull = g.customSamplePresent && sd >= kFull;
    const bool sampleOn = g.customSamplePresent && sd >= kOn;
    if (sampleFull) {
        std::memcpy(s0, g.GetCustomSample(), sizeof(float) * N);
        return;
    }
    const bool stepsOn = d >= kOn;
    const bool stepsFull = d >= kFull;
    const bool customOn = c >= kOn;
    const bool customFull = c >= kFull;
    if (stepsOn) g.steps.Render(s, stepsFull && !sampleOn ? s0 : s2, d);
    if (stepsFull && !sampleOn) {
        // S0 holds the steps alone.
    } else if (customFull && stepsOn && !sampleOn) {
        for (int32_t i = 0; i < N; ++i) s0[i] = float(s2[i] * d);
        custom(s2);
        for (int32_t i = 0; i < N; ++i) s0[i] += float(s2[i] * (1 - d));
    } else if (customFull && !stepsOn && !sampleOn) {
        custom(s0);
    } else if (!customOn && !stepsOn && !sampleOn) {
        morph(s0);
    } else {
        if (!customFull && !stepsFull)
            morph(s0);
        else
            std::fill(s0, s0 + N, 0.0f);
        if (customOn && !stepsFull) {
            custom(s1);
            for (int32_t i = 0; i < N; ++i) s0[i] = float(s0[i] * (1 - c) + s1[i] * c);
        }
        if (stepsOn)
            for (int32_t i = 0; i < N; ++i) s0[i] = float(s0[i] * (1 - d) + s2[i] * d);
        if (sampleOn) {
            const float* sample = g.GetCustomSample();
            for (int32_t i = 0; i < N; ++i) s0[i] = float(s0[i] * (1 - sd) + sample[i] * sd);
        }
    }
}

// Phase: a rotation of s0 by whole points; the turn is reduced first, so
// huge and negative phases convert to an index without overflow.
void RotatePhase(double phase, float* s0, float* s1) noexcept {
    if (!std::isfinite(phase) || std::fabs(phase) < kAmountOn) return;
    const double turn = phase - std::floor(phase);
    int32_t k = int32_t(RoundHalfToEven(turn * N));
    if (k < 0) k += N;
    if (k >= 1 && k <= N - 1) {
        std::memcpy(s1, s0, sizeof(float) * N);
        for (int32_t i = 0; i < N; ++i) s0[i] = s1[(i - k + N) % N];
    }
}

// Skew (-1..1) bends the time axis of s0 along a cubic through both ends.
void Skew(double skew, float* s0, float* s1) noexcept {
    if (std::fabs(skew) < kAmountOn) return;
    std::memcpy(s1, s0, sizeof(float) * N);
    const double e = std::pow(3.0, skew);
    for (int32_t i = 0; i < N; ++i) {
        const double t = i / double(N - 1);
        const double y = e * (2 * t * t * t - 3 * t * t + t) + 3 * t * t - 2 * t * t * t;
        s0[i] = ReadLinear(s1, double(float(y)) * (N - 1));
    }
}

// Full skew (-30..30) bends the time axis of s0 by a power of 10^|skew|.
void FullSkew(double fullSkew, float* s0, float* s1) noexcept {
    if (std::fabs(fullSkew) < kAmountOn) return;
    std::memcpy(s1, s0, sizeof(float) * N);
    const double u = std::pow(10.0, std::fabs(fullSkew));
    for (int32_t i = 0; i < N; ++i) {
        const double x = i / double(N - 1);
        const double q = fullSkew > 0 ? (N - 1) * std::pow(x, u) : (N - 1) - (N - 1) * std::pow(1 - x, u);
        s0[i] = ReadLinear(s1, q);
    }
}

// Halve (-1..1) moves the border of the two halves of s0, stretching one
// and squeezing the other.
void Halve(double halve, float* s0, float* s1) noexcept {
    const int32_t h = int32_t(halve * 4094);
    if (h == 0) return;
    std::memcpy(s1, s0, sizeof(float) * N);
    s0[0] = s1[0];
    for (int32_t k = 1; k <= h + 4094; ++k) s0[k] = ReadLinear(s1, k * 4095.0 / (h + 4095));
    s0[h + 4095] = s1[4095];
    s0[h + 4096] = s1[4096];
    for (int32_t k = 1; k <= 4094 - h; ++k)
        s0[h + 4096 + k] = ReadLinear(s1 + 4096, std::min(k * 4095.0 / (4095 - h), 4095.0));
    s0[N - 1] = s1[N - 1];
}

// Harmonics 2..8 of s0 added to it at their levels and phases, the
// fundamental first scaled by fundamental; nothing while every level is off.
void AddShapeHarmonics(const YGeneratorSettings& s, double fundamental, float* s0, float* s1) noexcept {
    bool anyHarmonic = false;
    double levels[YGeneratorSettings::kHarmonicCount];
    for (int32_t i = 0; i < YGeneratorSettings::kHarmonicCount; ++i) {
        levels[i] = Held(s.harmonics[i], -1000, 1000, 0);
        anyHarmonic = anyHarmonic || std::fabs(levels[i]) >= kOn;
    }
    if (!anyHarmonic) return;
    const double fundamentalLevel = Held(fundamental, -1000, 1000, 1);
    if (std::fabs(fundamentalLevel - 1) >= kAmountOn)
        for (int32_t i = 0; i < N; ++i) s0[i] = float(s0[i] * fundamentalLevel);
    std::memcpy(s1, s0, sizeof(float) * N);
    for (int32_t hn = 0; hn < YGeneratorSettings::kHarmonicCount; ++hn) {
        const float level = float(levels[hn]);
        if (std::fabs(levels[hn]) < kOn) continue;
        const int32_t n = hn + 2;
        const double rawPhase = std::isfinite(s.harmonicPhases[hn]) ? s.harmonicPhases[hn] : 0;
        double phi = std::fmod(rawPhase, 1.0);
        if (phi < 0) phi += 1;
        if (phi >= kOn) {
            const double q0 = phi * N;
            const int32_t j0 = std::min(int32_t(q0), N - 1);
            const float r = float(q0 - j0);
            for (int32_t i = 0; i < N; ++i) {
                const int32_t at = int32_t((int64_t(j0) + int64_t(i) * n) % N);
                const float v = s1[at];
                s0[i] += level * (v + r * (s1[(at + 1) % N] - v));
            }
        } else {
            for (int32_t i = 0; i < N; ++i) s0[i] += level * s1[int32_t((int64_t(i) * n) % N)];
        }
    }
}

// s0 read through the transformation curve, which maps each point's
// position to the position it takes its value from.
void TransformShape(const YEnvelope& curve, YEnvelopeEvaluator& evaluator, float* s0, float* s1,
                    float* s2) noexcept {
    std::memcpy(s1, s0, sizeof(float) * N);
    evaluator.Prepare(curve);
    evaluator.FillRamp(s2, 0, 1.0 / (N - 1), N);
    for (int32_t i = 0; i < N; ++i) {
        const double q = std::isfinite(s2[i]) ? std::clamp(double(s2[i]), 0.0, 1.0) * N : 0;
        const int32_t j = std::min(int32_t(q), N);
        const float v = s1[j % N];
        s0[i] = float(v + (q - j) * (s1[(j + 1) % N] - v));
    }
}

// The circular smoothing of s0 by smoothness m (above kAmountOn), through
// the FFT when planned; periodic holds the direct convolution's 2 N points.
void Smooth(double m, YGaussKernel& kernel, bool fftPlanned, float* s0, float* periodic) noexcept {
    kernel.Set(SmoothingRadius(m), 0);
    // A half-length of 1 or less leaves the table as it is.
    if (kernel.halfLength <= 1) return;
    if (kernel.halfLength >= kFirstFFTHalfLength && fftPlanned) {
        kernel.Process(s0, s0, N, true);
    } else {
        kernel.FillPeriodicBuffer(s0, periodic, N, N + 2 * kernel.halfLength);
        kernel.ConvolveDirect(s0, periodic, N);
    }
}

// The largest magnitude of the table's finite values, at least least. Eight
// running maxima, one per lane, keep the pass free of branches, so that it
// vectorises.
float Peak(const float* values, float least) noexcept {
    float peaks[8] = {least, least, least, least, least, least, least, least};
    for (int32_t i = 0; i < N; i += 8)
        for (int32_t k = 0; k < 8; ++k) {
            const float a = std::fabs(values[i + k]);
            peaks[k] = peaks[k] < a ? a : peaks[k];
        }
    return *std::max_element(std::begin(peaks), std::end(peaks));
}

// s0 scaled to a peak of 1 (at least 0.1 counts as the peak) into destination.
void NormalizeInto(const float* s0, float* destination) noexcept {
    const float scale = 1 / Peak(s0, 0.1f);
    for (int32_t i = 0; i < N; ++i) destination[i] = s0[i] * scale;
}

// Post-processing: scale and offset, then wrapped or clipped to -1..1.
void PostProcess(const YGeneratorSettings& s, float* destination) noexcept {
    const double scale = Held(s.postScale, -1e6, 1e6, 1);
    const double add = Held(s.postAdd, -1e6, 1e6, 0);
    const float k = float(scale);
    const float offset = float((1 + scale) * add);
    for (int32_t i = 0; i < N; ++i) destination[i] = destination[i] * k + offset;
    if (s.postWrap) {
        for (int32_t i = 0; i < N; ++i) {
            const double x = destination[i];
            destination[i] = float(x - 2 * RoundHalfToEven(x / 2));
        }
    } else {
        for (int32_t i = 0; i < N; ++i) destination[i] = std::clamp(destination[i], -1.0f, 1.0f);
    }
}

} // namespace YSignalGeneratorDetail

void YSignalGenerator::RenderShape(float* destination, YGeneratorSettings& s, Scratch& work) noexcept {
    using namespace YSignalGeneratorDetail;
    float* s0 = work.s0;
    float* s1 = work.s12;
    float* s2 = work.s12 + N;

    // Settings from parameters and stored state may be anything: hold them
    // to ranges that keep every index inside the tables.
    s.shapePosition = Held(s.shapePosition, 0, 15, 5);
    if (!customSamplePresent) s.sampleDepth = 0;
    const SourceDepths depths{Held(s.customShapeDepth, 0, 1, 0), Held(s.stepDepth, 0, 1, 0),
                              Held(s.sampleDepth, 0, 1, 0)};
    const double m = Held(s.smoothness, 0, 1, 0);

    const double p = s.shapePosition;
    const int32_t a = p >= 15 ? 14 : int32_t(p);
    const double f = p >= 15 ? 1.0 : p - a;
    morphFraction = f;
    MixSources(*this, s, depths, a, f, work.customShape, s0, s1, s2);

    RotatePhase(s.phase, s0, s1);
    Skew(Held(s.skew, -1, 1, 0), s0, s1);
    FullSkew(Held(s.fullSkew, -30, 30, 0), s0, s1);
    Halve(Held(s.halve, -1, 1, 0), s0, s1);
    AddShapeHarmonics(s, fundamental, s0, s1);
    if (shapeTransformEnable) TransformShape(shapeTransform, work.transform, s0, s1, s2);
    if (m > kAmountOn) Smooth(m, work.smoothing, work.smoothingPlanned, s0, work.s12);

    // Anything that went non-finite on the way counts as silence. The
    // passes over the table are selects without branches, so that the
    // compiler vectorises them: they run on every render.
    for (int32_t i = 0; i < N; ++i) s0[i] = Finite(s0[i]);
    if (normalize)
        NormalizeInto(s0, destination);
    else
        std::memcpy(destination, s0, sizeof(float) * N);
    if (amplitudeTransformEnable) {
        work.amplitude.Prepare(amplitudeTransform);
        work.amplitude.MapBlock(destination, destination, N);
    }
    if (s.postEnable) PostProcess(s, destination);

    const float sign = invert ? -1.0f : 1.0f;
    for (int32_t i = 0; i < N; ++i) destination[i] = Finite(destination[i]) * sign;
}

void YSignalGenerator::RenderHarmonics(float* destination, const YHarmonicSpectrum& spectrum) {
    Scratch own;
    own.PlanHarmonics();
    Synthesise(destination, spectrum, own);
}

void YSignalGenerator::Synthesise(float* destination, const YHarmonicSpectrum& spectrum,
                                  Scratch& work) const noexcept {
    using namespace YSignalGeneratorDetail;
    // The FFT's packed layout holds bin k at 2k, 2k + 1 for k = 1 .. N/2 - 1,
    // which is where the harmonics go; bins 0 and N/2 stay zero.
    float* bins = work.s0;
    std::fill(bins, bins + N, 0.0f);
    const int32_t count = std::clamp(harmonicCount, 0, YHarmonicSpectrum::kCount);
    for (int32_t k = 0; k < count; ++k) {
        const float m =
            std::isnan(spectrum.magnitudes[k]) ? 0.0f : std::clamp(spectrum.magnitudes[k], 0.0f, 1.0f);
        const float p = std::isfinite(spectrum.phases[k]) ? spectrum.phases[k] : 0.0f;
        const float angle = float(2 * M_PI * double(p - std::floor(p)));
        const float amplitude = m * m;
        bins[2 * (k + 1)] = amplitude * std::sin(angle);
        bins[2 * (k + 1) + 1] = -amplitude * std::cos(angle);
    }
    work.fft.Inverse(bins, destination);
    if (std::fabs(work.fft.outputScale - 1) >= 1e-10f)
        for (int32_t i = 0; i < N; ++i) destination[i] *= work.fft.outputScale;

    for (int32_t i = 0; i < N; ++i) destination[i] = Finite(destination[i]);
    const float peak = Peak(destination, 0);
    float scale = 1;
    if (normalize) {
        if (peak > 1e-10f) scale = 1 / peak;
    } else {
        // One harmonic of magnitude 1 peaks at 1; the table never exceeds 1.
        scale = peak * (N / 2) > 1 ? 1 / peak : float(N / 2);
    }
    if (invert) scale = -scale;
    for (int32_t i = 0; i < N; ++i) destination[i] *= scale;
}
