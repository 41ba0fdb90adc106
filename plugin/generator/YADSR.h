#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "parameters/YADSRParameter.h"
#include "parameters/envelope/YEnvelope.h"
#include "plugin/generator/YADSRVoice.h"
#include "plugin/generator/YSignalGenerator.h"
#include "runtime/YEvent.h"
#include "runtime/YLock.h"

class YADSR;
class YModulationContext;

// The argument of YADSR's tempo-changed event.
struct YADSRTempoRecord {
    YPendingEventQueue* postedTo = nullptr;
    YADSR* envelope = nullptr;
};

// The stage time t (seconds) snapped to the beat b (seconds) in ADSRTempoSync
// mode m (1..7). A time at or below 0 (or NaN) gives 0; a beat that is not
// positive and finite, or mode 0, leaves the time as it is.
double YADSRSnapTime(double t, int32_t m, double b) noexcept;
// The sustain segment (seconds) between the decay end and the release point
// in mode m at beat b: 0.05 without snapping.
double YADSRSustainSegment(int32_t m, double b) noexcept;

// The envelope's switches and tempo-sync choices beside its numbered
// settings: written by loads and editors, read by the audio thread, so atomics.
struct YADSRSwitches {
    // The attack and release follow the two custom curves.
    std::atomic<bool> customShape{false};
    std::atomic<bool> immediateRelease{true};
    std::atomic<bool> tremoloInDecayStage{false};
    std::atomic<bool> tremoloInReleaseStage{false};
    std::atomic<bool> tremoloRandomPhase{false};
    std::atomic<bool> tremoloBySustain{false};
    // 0..24 and 0..7; see the stored names.
    std::atomic<int32_t> tempoSync{0};
    std::atomic<int32_t> adsrTempoSync{0};
};

// The envelope generator of a modulator in envelope mode: delay, attack,
// hold, decay, sustain and release with shaped segments or two custom curves,
// stage times snapped to the host tempo, and a tremolo subtracted from the
// level. The stored values are the hook's pending record (the host
// parameters write them), the values in effect its active record; both are
// indexed by the constants below, in the order of the modulator's parameters.
// Threads: settings are stored and loaded on the UI thread (the numbers in
// effect are read whole and the flags are atomics, so a load may run during
// playback); NoteOn, NoteOff, Advance and SetTempo run on the audio thread
// and never wait, and allocate nothing once the template
// (ReserveForAudioThread) and the sounding voices are reserved; Update waits for the envelope's lock off the
// audio thread and only tries it on the audio thread (YRealtimeEventScope).
class YADSR : public YADSRHook {
public:
    enum Setting : int32_t {
        kDelay = 0,
        kAttack,
        kHold,
        kDecay,
        kRelease,
        kTremoloFadeIn,
        kSustain,
        kHoldLevel,
        kSmoothing,
        kTremolo,
        kAttackShape,
        kDecayShape,
        kReleaseShape,
        kTremoloRate,
        kSettingCount
    };
    static constexpr int32_t kTempoSyncCount = 25;
    static constexpr int32_t kADSRTempoSyncCount = 8;
    // Points of a curve built from the settings without custom curves: start,
    // delay, attack, hold, decay, sustain end, silent-sustain step and release end.
    static constexpr int32_t kMostShapedPoints = 8;
    // Points of the tremolo table, which has one guard point more.
    static constexpr int32_t kTremoloTableSize = 8192;

    YADSR();
    ~YADSR() override;

    // Key, default, lowest and highest value of a setting.
    static const char* SettingKey(int32_t setting) noexcept;
    static double SettingDefault(int32_t setting) noexcept;
    static double SettingMin(int32_t setting) noexcept;
    static double SettingMax(int32_t setting) noexcept;

    double GetStored(int32_t setting) const noexcept { return pending.numbers[setting]; }
    double GetInEffect(int32_t setting) const noexcept { return active.Load(setting); }
    // Sets the stored value and the value in effect and marks the envelope changed.
    void SetValue(int32_t setting, double value) noexcept;

    // Writes or reads the settings in the store's item (UI thread). Values
    // read are held to their ranges, NaN to the default; a read ends with
    // a rebuild.
    void Store(YXMLStore& store);
    // Two times out of three the tremolo depth becomes 0 after a random preset.
    void AfterRandomPreset() noexcept;

    // Rebuilds the template voice and the shape curve from the values in
    // effect. Waits for the envelope's lock, except on the audio thread,
    // where a busy lock (or a custom curve larger than any built before)
    // keeps the old curve and the envelope marked changed; returns whether
    // it rebuilt. Clears the changed mark when it rebuilt.
    bool Update();
    // Stage times, tremolo flag, release rate and curve of voice from values
    // (indexed as the settings). The curve's points are recycled, so that a
    // rebuild with no more points than before allocates nothing.
    void BuildEnvelope(YADSRVoice& voice, YEnvelope& curve, const double* values);
    // Stores the host tempo (BPM) and computes the voice's tremolo rate,
    // depth and fade-in rate; returns the fade-in rate. A changed tempo
    // rebuilds a tempo-snapped envelope and posts the tempo-changed event.
    double SetTempo(YADSRVoice& voice, double tempo) noexcept;

    // Starts or restarts voice offset samples into the current step.
    void NoteOn(YADSRVoice& voice, double offset) noexcept;
    // As NoteOn; with a context and the envelope's parameter set, the note
    // takes each parameter's value modulated through its modulation target
    // (once, at its start) and gets its own curve and tremolo values. On the
    // audio thread a busy envelope lock, or custom curves (whose points
    // could need allocating), start the note from the template instead.
    void NoteOn(YADSRVoice& voice, double offset, YModulationContext* context,
                YEnvelopeParameterSet* parameters) noexcept;
    // Releases voice (with releaseNow, at once when ImmediateRelease is set).
    void NoteOff(YADSRVoice& voice, double offset, bool releaseNow) noexcept;
    // As NoteOff; with a context, a modulated Release or ReleaseShape is
    // taken again and the voice's curve rebuilt from its per-note values.
    void NoteOff(YADSRVoice& voice, double offset, bool releaseNow, YModulationContext* context,
                 YEnvelopeParameterSet* parameters) noexcept;
    // Renders voice by dt samples; returns the level (0..1) at the start of the step.
    double Advance(YADSRVoice& voice, double dt) noexcept;

    // Room in the template voice for the audio thread's rebuilds of any
    // curve (YADSRVoice::Reserve); the voices that sound reserve their own.
    // Before the envelope first runs on the audio thread; UI thread.
    void ReserveForAudioThread() { templateVoice.Reserve(); }

    // Hz; rates that are not positive and finite count as 0 (every stage time 0).
    void SetSampleRate(double rate) noexcept;
    double GetSampleRate() const noexcept { return sampleRate; }
    double GetTempo() const noexcept { return tempo; }
    YLock& GetLock() noexcept { return lock; }

    YADSRVoice& GetTemplate() noexcept { return templateVoice; }
    YEnvelope& GetShapeCurve() noexcept { return shapeCurve; }
    YEnvelope& GetCustomAttack() noexcept { return customAttack; }
    YEnvelope& GetCustomRelease() noexcept { return customRelease; }
    // The tremolo waveform ("TremoloShape"), made by its first caller or a
    // load that reads one; until then the audio thread reads the default
    // shape's table (shared by every generator), which a made one starts
    // from too. UI thread.
    YSignalGenerator& GetTremoloShape();

    YADSRSwitches switches;
    YEvent<YADSRTempoRecord> tempoChanged;
    // Raised at once after a read of the settings, so that the parameters
    // over them refresh (UI thread).
    YEvent<YParameterEventRecord> settingsLoaded;

protected:
    void StoreSettings(YXMLStore& store) override { Store(store); }

private:
    void ResetCustomCurves();
    // The tremolo waveform at the voice's phase (0 <= phase < 1). A load
    // renders the waveform under its generator's lock, which the audio
    // thread only tries: when busy, the voice's last value.
    float TremoloAt(YADSRVoice& voice) noexcept;
    // The attack position at which the curve reaches level.
    double MatchAttack(YADSRVoice& voice, double level) noexcept;
    // The voice's stage times, tremolo values and curve from its per-note
    // values under the envelope's lock (tried on the audio thread); false
    // when the lock was busy, or for custom curves on the audio thread.
    bool BuildNoteCurve(YADSRVoice& voice) noexcept;
    // SetTempo's work; the caller holds the lock when voice is the template.
    double ApplyTempo(YADSRVoice& voice, double newTempo) noexcept;
    // The template's stage times, tremolo values and curve into voice.
    void CopyTemplate(YADSRVoice& voice) noexcept;
    // The start position, reset, tremolo phase and fade of a note-on.
    void StartVoice(YADSRVoice& voice, double offset, YModulationContext* context) noexcept;

    YCriticalSection lock;
    YADSRVoice templateVoice;
    YEnvelope shapeCurve;
    YEnvelope customAttack;
    YEnvelope customRelease;
    // Scratch for the custom release curve while building.
    YEnvelope releaseScratch;
    // The curve of a note with its own values; its points are recycled
    // from note to note.
    YEnvelope noteCurve;
    // The most points the shape curve held, so that the audio thread knows
    // which custom rebuild would allocate.
    int32_t builtPoints = 0;
    int32_t builtReleasePoints = 0;
    double sampleRate = 0;
    // Set by the audio thread, read by rebuilds on any thread.
    std::atomic<double> tempo{120};
    // Owned by tremoloStore; published once, for the audio thread.
    std::unique_ptr<YSignalGenerator> tremoloStore;
    std::atomic<YSignalGenerator*> tremoloShape{nullptr};
};
