#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/YString.h"
#include "parameters/YShapeParameter.h"
#include "parameters/envelope/YEnvelope.h"
#include "parameters/envelope/YEnvelopeEvaluator.h"
#include "plugin/generator/YSignalGeneratorOwner.h"
#include "runtime/YLock.h"

struct YXMLStore;

class YSignalGenerator;

// The argument of the generator's setting events: the generator and, for
// the per-harmonic and per-step events, the index (-1 otherwise).
struct YGeneratorSettingRecord {
    YPendingEventQueue* postedTo = nullptr;
    YSignalGenerator* generator = nullptr;
    int32_t index = -1;
};

// The settings block of a signal generator in shape mode; the generator
// keeps an edited copy (editors) and an active copy (rendering).
struct YGeneratorSettings {
    static constexpr int32_t kHarmonicCount = 7;
    static constexpr int32_t kStepCount = 32;

    YGeneratorSettings() noexcept {
        for (int32_t i = 0; i < kStepCount; ++i) stepLevels[i] = i % 2 == 0 ? 1 : -1;
    }

    // 0..15; 5 is "Sine".
    double shapePosition = 5;
    double customShapeDepth = 0;
    double stepDepth = 0;
    double smoothness = 0;
    double sampleDepth = 0;
    // Turns.
    double phase = 0;
    double skew = 0;
    double fullSkew = 0;
    double halve = 0;
    // Harmonics 2..8.
    double harmonics[kHarmonicCount] = {};
    double harmonicPhases[kHarmonicCount] = {};
    double stepLevels[kStepCount];
    bool postEnable = false;
    bool postWrap = false;
    double postScale = 1;
    double postAdd = 0;
};

// The spectrum of harmonics mode: harmonic k + 1 at index k, magnitudes
// 0..1, phases in turns, and the settings of the harmonics generator and
// its post-processing. The generator keeps an edited and an active copy.
struct YHarmonicSpectrum {
    static constexpr int32_t kCount = 256;

    float magnitudes[kCount] = {};
    float phases[kCount] = {};
    // -1..1: 1 favours octaves, 0 weighs all alike, -1 favours dissonance.
    double harmonicity = 0.5;
    // -1..1: negative falls towards the high harmonics.
    double slope = -0.5;
    // 0..1: how many harmonics are present.
    double fullness = 0.5;
    // 0..1: the least level of the fundamental.
    double fundamentalMinimum = 0.75;
    // 0..1: share of an analysed sample's harmonics.
    double sampleRatio = 1;
    // Post-processing: sharpen -1..1, the others 0..1; 0 is off.
    double sharpen = 0;
    double noise = 0;
    double clean = 0;
    double compress = 0;
    double harmonize = 0;
};

// The step sequence of shape mode: how many of the settings' step levels
// play, and each step's shape (0 holds the level; the others are step
// shapes that rise from the base).
struct YStepSequence {
    int32_t count = 8;
    int32_t types[YGeneratorSettings::kStepCount] = {};
    // The step shapes rise from -1 (else from 0).
    bool baseLowest = true;
    int32_t quantization = 1;

    // The steps with settings' levels, each level times level, into 8192 floats.
    void Render(const YGeneratorSettings& settings, float* destination, double level) const noexcept;
    // The "Step" sub-item of a shape-mode item with the step depth and levels
    // of s, and the item's "STEPPRESET" marker for the default levels.
    void Store(YXMLItem& item, bool writing, YGeneratorSettings& s);
};

// The audio sample that harmonics mode analyses: where and how its period
// is found, and the harmonics found (square roots of 0..1 and turns) that
// the spectrum's sample ratio mixes in.
struct YSampleAnalysis {
    // 0..1 of the sample's length.
    double position = 0.2;
    double averaging = 1;
    // 0 "Quick", 1 "Accurate by detection", 2 "Accurate by pitch".
    int32_t detectionMode = 2;
    YString filePath;
    bool available = false;
    float magnitudes[YHarmonicSpectrum::kCount] = {};
    float phases[YHarmonicSpectrum::kCount] = {};
    // The sample analyzer's last message for its panel.
    YString analyzerStatus;
};

// One period of a waveform as a table of 8192 floats with one guard point
// before and two after, rendered in shape mode from a morph of two built-in
// shapes, a custom shape curve, a step sequence and a custom sample, then
// transformed (phase, skew, full skew, halve, harmonics, transformation
// curve, smoothing), normalised, mapped, post-processed and inverted.
// A generator pays for its table and its render's working memory only once
// it is live: until then it reads the default table (the one every new
// generator renders, shared by the process) and renders off the audio thread
// through working memory that such generators share. A render whose table
// differs from the default one makes it live, and so does its owner before
// anything may change its settings on the audio thread (MakeLive).
// Threads: editors change the edited settings and the curves on the UI
// thread and commit them under the generator lock; UpdateTable runs on the
// UI thread (waiting for the lock) or on the audio thread, where it only
// tries the lock, allocates nothing and keeps the old table and the render
// mark when the lock is busy or the generator is not live. Readers of the
// table on the audio thread are the generator's owner, which renders it on
// the same thread.
class YSignalGenerator : public YShapeGeneratorHook {
public:
    static constexpr int32_t kTableSize = 8192;
    // Mode 0: shape mode; mode 1: harmonics mode, the table synthesised
    // from the active spectrum.
    static constexpr int32_t kShapeMode = 0;
    static constexpr int32_t kHarmonicsMode = 1;

    YSignalGenerator();
    ~YSignalGenerator() override;

    // Everything back to its defaults; with render the settings are
    // committed and the table rendered.
    void ResetSettings(bool render);
    // The custom shape, custom sample, step sequence, fundamental level and
    // transformation curves back to their defaults.
    void ResetStepSequence();
    // The edited settings over the active ones, under the generator lock,
    // and room in the audio thread's render for the curves' points.
    void CommitPending() override;

    // Renders the active settings into the table and fills the guard points.
    // Returns false when the audio thread found the lock busy or the
    // generator not live, or found harmonics mode before any render off it
    // planned the synthesis (the render mark stays set for the next block).
    bool UpdateTable();
    // Gives the generator its own table (a copy of the current one) and
    // working memory, so that renders on the audio thread can run; nothing
    // when it is live already. Waits for the generator lock: never on the
    // audio thread.
    void MakeLive();
    // Any thread.
    bool IsLive() const noexcept { return live.load(std::memory_order_acquire); }
    // Point 0 of the table that a new generator renders, made once per
    // process; t[-1] .. t[8193] are readable. UI thread for the first call.
    static const float* DefaultTable();
    // Renders the edited settings into destination (8192 floats) without a
    // lock; UI thread.
    void RenderPreview(float* destination);

    // Regenerates the magnitudes and phases of spectrum from its settings,
    // the seed and the analysed sample, under the generator lock (waiting).
    void RenderHarmonicSpectrum(YHarmonicSpectrum& spectrum);
    // Synthesises 8192 points from the first harmonicCount harmonics of
    // spectrum with an inverse FFT, then levels and inverts them. No lock.
    void RenderHarmonics(float* destination, const YHarmonicSpectrum& spectrum);
    // New harmonics generator settings in the edited spectrum from the
    // process-wide random generator: amount 1 draws all ten and the seed,
    // a smaller amount moves each by at most amount. Renders nothing; UI thread.
    void Randomize(double amount);

    // Writes or reads the generator in the store's item; a read renders,
    // and one that throws leaves every setting as it was.
    void Store(YXMLStore& store);
    // The "CustomSample" sub-item of item: the table as FLAC through the
    // installed YCustomSampleCodec (raw floats without one); a FLAC stream
    // longer or shorter than the table gives silence. A read takes the table
    // decoded ahead (see DecodeCustomSample); a write ignores it.
    void StoreCustomSample(YXMLItem& item, bool writing, const std::vector<float>& decoded);
    // The table of item's custom sample, decoded aside so that a load finds
    // damage before it changes anything (throws "Could not load FLAC file."
    // or the value's error); empty when there is no table to take.
    std::vector<float> DecodeCustomSample(YXMLItem& item) const;

    // The "Operations" and "CustomSample" sub-items of the store's item;
    // returns whether "Operations" was kept. A read with damaged data throws
    // before it changes anything; decodedSample is the custom sample when
    // the caller decoded it already.
    bool StoreOperations(YXMLStore& store, const std::vector<float>* decodedSample = nullptr);
    // "Count", "Magnitudes" and "Phases" of the edited spectrum on the
    // store's item, then the edited spectrum over the active one.
    void StoreSpectrum(YXMLStore& store);
    // The harmonics generator, sample and post-processing settings on the
    // store's item, then the edited spectrum over the active one.
    void StoreHarmonicsGenerator(YXMLStore& store);

    // The custom sample table from 8192 samples, copied under the lock held
    // exclusively; marks the generator changed and posts its change event.
    // Does not commit or render. UI thread.
    void SetCustomSample(const float* samples);
    // Takes the custom sample out of the rendering; its table stays. UI thread.
    void ClearCustomSample();
    // The 256 harmonics of one 8192-point period into magnitudes (square
    // roots of 0..1) and phases (turns); then harmonics mode with 256
    // harmonics, committed and rendered. The lock is held for the copy of
    // source with the transform and for the copy of the results. UI thread.
    void AnalyzeToHarmonics(const float* source, float* magnitudes, float* phases);
    // In shape mode: the current table into the edited spectrum by
    // AnalyzeToHarmonics; nothing in harmonics mode. UI thread.
    void ConvertToHarmonics();

    // Point 0 of the table (the own one, or the default one while the
    // generator is not live); t[-1] .. t[8193] are readable. Any thread.
    const float* GetTable() const noexcept { return tablePoints.load(std::memory_order_acquire); }
    double GetMorphFraction() const noexcept { return morphFraction; }
    YLock& GetLock() noexcept { return lock; }

    YGeneratorSettings active;
    YGeneratorSettings edited;
    YEnvelope customShape;
    YEnvelope shapeTransform;
    YEnvelope amplitudeTransform;
    bool customSamplePresent = false;
    // The custom sample's kTableSize points: silence (one table shared by
    // every generator) until the first write makes the generator's own,
    // so that a generator that never loads a sample keeps no table of it.
    // Renders read it only while customSamplePresent, which writers set
    // after it is made. Edit on the UI thread, under the lock where a render
    // may run.
    const float* GetCustomSample() const noexcept;
    float* EditCustomSample();
    YStepSequence steps;
    double fundamental = 1;
    bool shapeTransformEnable = false;
    bool amplitudeTransformEnable = false;
    bool normalize = true;
    bool invert = false;
    int32_t mode = kShapeMode;
    bool highFrequencyMode = false;
    bool interpolateShapeChanges = true;
    bool interpolate10 = true;
    bool assignable = true;
    // The shape parameter set the generator belongs to, which carries out
    // deferred updates (not owned); null for a generator of its own. With an
    // owner and assignable on, editors post deferredUpdate instead of
    // committing.
    YSignalGeneratorOwner* owner = nullptr;
    YHarmonicSpectrum activeSpectrum;
    YHarmonicSpectrum editedSpectrum;
    static constexpr int32_t kDefaultHarmonicCount = 32;
    // Harmonics synthesised, 0..256.
    int32_t harmonicCount = kDefaultHarmonicCount;
    uint64_t seed = 0;
    YSampleAnalysis sampleAnalysis;
    // Set when the active spectrum must be regenerated from its settings
    // before the next harmonics render.
    std::atomic<bool> spectrumDirty{false};
    // Posted by UpdateTable after every render, for the views of the table.
    YEvent<YShapeChangeRecord> tableUpdated;
    // Raised by the editors when a setting changes through them, for the
    // generator's other users (its parameters): one per knob setting and the
    // phase; the harmonic bars, step values and step shapes with the index.
    YEvent<YGeneratorSettingRecord> shapeChanged, customDepthChanged, stepDepthChanged, smoothnessChanged,
        phaseChanged, magnitudeChanged, harmonicPhaseChanged, stepValueChanged, stepShapeChanged;
    // The same for the advanced settings window's warps, Invert, the custom
    // sample's depth ("Depth") and post-processing.
    YEvent<YGeneratorSettingRecord> skewChanged, fullSkewChanged, halveChanged, invertChanged,
        sampleDepthChanged, postScaleChanged, postAddChanged;
    // The same for the harmonics generator window's knobs, posted (their
    // listeners run at the next GUI tick).
    YEvent<YGeneratorSettingRecord> harmonicityChanged, slopeChanged, fullnessChanged,
        fundamentalMinimumChanged, sharpenChanged, noiseChanged, cleanChanged, compressChanged,
        harmonizeChanged, sampleRatioChanged;
    // Posted by editors of a generator whose owner carries out the update.
    YEvent<YShapeChangeRecord> deferredUpdate;
    // Raised by whoever changes the settings outside the editors (windows,
    // parameters, presets): every editor shows them again.
    YEvent<YShapeChangeRecord> refreshRequested;
    // The step values changed other than through the step editor (a preset
    // or a restored state): an open step editor shows them again.
    YEvent<YShapeChangeRecord> stepValuesChanged;
    // Posted (once per GUI tick) after the harmonics changed, for the views
    // of the bars and the spectrum.
    YEvent<YShapeChangeRecord> harmonicsChanged;
    // Only the views must follow (the shared Show position flag switched).
    YEvent<YShapeChangeRecord> displayUpdate;
    // What changed settings outside the generator's editor; each raises its
    // own event of changedElsewhere, and every editor shows them again.
    enum ChangeSource : int32_t {
        kPresetLoaded,
        kStateRestored,
        kAdvancedSettings,
        kHarmonicsGenerator,
        kStepSequence,
        kCustomShape,
        kCustomSample,
        kRandomized,
        kChangeSourceCount
    };
    std::array<YEvent<YShapeChangeRecord>, kChangeSourceCount> changedElsewhere;
    // Raises changedElsewhere[source]. UI thread.
    void NotifyChangedElsewhere(ChangeSource source);
    // Posts harmonicsChanged unless a post is pending. UI thread.
    void NotifyHarmonicsChanged();

    // The owner's play position in turns, written by the audio side after
    // each block and read by the editors without a lock; -1 while the
    // generator has no position source.
    std::atomic<double> position{-1};
    // Whether editors mark the position ("ShowHighlightPosition"): one flag
    // shared by every generator. UI thread.
    static bool& ShowHighlightPosition() noexcept;

    // An editor's update after an edit: a generator with an owner and
    // assignable on is marked for rendering and deferredUpdate posted once
    // per GUI tick to whoever listens (the owner commits); any other commits
    // and renders at once. UI thread.
    void RequestUpdate();
    // The advanced settings window's presets: "Operations" and the custom
    // sample on the store's item, under the lock. A read decodes the sample
    // first, so a damaged one throws before anything changes.
    void StoreAdvancedSettings(YXMLStore& store);

    // Makes curve the default custom shape: (0, 0), (0.25, 1), (0.75, -1), (1, 0), y range -1..1.
    static void ResetCustomShapeCurve(YEnvelope& curve);

private:
    struct Scratch;
    struct SharedRender;
    // The generator that renders the default table: live from the start.
    struct LiveFromStart {};
    explicit YSignalGenerator(LiveFromStart);

    // The render of UpdateTable into t (point 0) with work, under the lock
    // and planned; fills the guard points.
    void RenderLocked(float* t, Scratch& work);
    // Plans work for the render of the current mode and settings; false on
    // the audio thread when only a plan off it would do. Under the lock.
    bool PlanRender(Scratch& work, bool realtime);
    // MakeLive's work with the lock held.
    void MakeLiveLocked();
    void RenderShape(float* destination, YGeneratorSettings& settings, Scratch& scratch) noexcept;
    void GenerateSpectrum(YHarmonicSpectrum& spectrum) const noexcept;
    void Synthesise(float* destination, const YHarmonicSpectrum& spectrum, Scratch& scratch) const noexcept;

    YCriticalSection lock;
    std::unique_ptr<float[]> customSample;
    // A live generator's 8192 points and the guard points.
    std::unique_ptr<float[]> ownTable;
    // Point 0 of the own table or of the default table.
    std::atomic<const float*> tablePoints{nullptr};
    double morphFraction = 0;
    // A live generator's render memory; set with live.
    std::unique_ptr<Scratch> scratch;
    std::atomic<bool> live{false};
};
