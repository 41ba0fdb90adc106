#pragma once
#include <atomic>
#include <cstdint>

#include "parameters/YADSRParameter.h"
#include "parameters/YModulatorList.h"
#include "parameters/YParameterKinds.h"
#include "parameters/YUnitValue.h"
#include "parameters/YValueScale.h"
#include "plugin/core/YMeters.h"
#include "plugin/generator/YADSR.h"
#include "plugin/generator/YSignalGenerator.h"
#include "plugin/midi/YParameterLinkOwner.h"
#include "plugin/modulators/YMIDIResetSettings.h"
#include "plugin/modulators/YOwnedObject.h"

class YHostParameterTable;
class YModulatorPlugin;
class YHostSync;
class YModulatorShape;
class YFollowerDetector;
struct YFollowerSettings;
class YPitchTracker;
class YNoteCorrector;
struct YXMLStore;

// One modulator of a plug-in: a control source that writes one bipolar value
// (-1..1) per step (each point of the plug-in's control grid, YControlGrid)
// through its parameter links into their targets. One
// object serves every mode (LFO shape, level follower, gated or MIDI
// envelope, random, pitch); all members of all modes exist in every
// modulator, and Mode says which one runs.
// The plug-in (YModulatorPlugin) makes it, lists its MIDI part among the
// receivers of its MIDI processor, sets it up, runs ProcessBlock per step
// and stores it.
// Threads: built, defined, named, stored and destroyed on the UI thread;
// Setup on the UI thread under the plug-in's locks; ProcessBlock,
// ProcessNote and Retrigger on the audio thread, where the item lock is
// only tried. The two changed-flags are written by parameter handlers and
// taken by the processing.
// As a YModulator it is also a modulation source of the plug-in's modulated
// parameters: it gives them its last block value, made unipolar.
class YLFO : public YParameterLinkOwner, public YMIDIResetSettings, public YEventReceiver, public YModulator {
public:
    enum Mode : int32_t {
        kNormal = 0,
        kEnvelope = 1,
        kMIDIEnvelope = 2,
        kRandom = 3,
        kPitch = 4,
        kModeCount = 5
    };
    enum ReleaseTimeMode : int32_t {
        kManual = 0,
        kAutomatic,
        kAutomaticFast,
        kLinear1,
        kLinear2,
        kOpto,
        kReleaseTimeModeCount
    };
    enum FollowerMode : int32_t { kLinear = 0, kSquared, kLogarithmic, kDirect, kFollowerModeCount };
    enum TransientMode : int32_t {
        kEnhanced = 0,
        kBasic,
        kEnhancedAttackOnly,
        kBasicAttackOnly,
        kTransientModeCount
    };
    // What an opening or closing gate or the Trigger button does to the envelope.
    enum GateAction : int32_t {
        kStartSingle = 0,
        kStart,
        kStartForced,
        kStartLegato,
        kStopSingle,
        kStop,
        kIgnore,
        kGateActionCount
    };
    enum EnvelopeSource : int32_t { kSourceMIDI = 0, kSourceAudio = 1, kEnvelopeSourceCount };
    enum RandomMode : int32_t { kSmooth = 0, kSteps, kChangeOnMIDINote, kRandomModeCount };

    // Members of the level follower mode ("Envelope").
    struct FollowerGroup {
        FollowerGroup();
        // Every setting at its definition value (a load whose mode does not use them).
        void Reset();
        YPercentParameter lfoModulation;
        YTimeParameter attack;
        YTimeParameter release;
        YTimeParameter hold;
        YTimeParameter rmsLength;
        YTimeParameter delay;
        YPhaseParameter phase;
        YRangedParameter intervalSize;
        YDecibelParameter levelMin;
        YDecibelParameter levelMax;
        YPercentParameter threshold;
        YFrequencyParameter bandpassMin;
        YFrequencyParameter bandpassMax;
        YRangedParameter bandpassQ;
        int32_t releaseTimeMode = kManual;
        bool project = false;
        bool maximize = false;
        int32_t followerMode = kLogarithmic;
        // The follower's meter and time-graph settings ("Meters2"); a reset
        // leaves them.
        YMeters meters;
    };

    // Members of the envelope mode ("MIDI Envelope"): the ADSR envelope and
    // what starts and stops it (MIDI notes, an audio level gate, Trigger).
    struct EnvelopeGroup {
        explicit EnvelopeGroup(YEventReceiver* owner);
        // The actions, the Trigger switch, the phase and the settings at
        // their definition values; with audio, the gate's settings too and
        // the source becomes Audio.
        void Reset(bool audio);
        YPercentParameter lfoModulation;
        // Every envelope parameter's change goes on to it.
        YEvent<YParameterEventRecord> settingsChanged;
        YADSR envelope;
        YEnvelopeParameterSet envelopeParameters;
        YPhaseParameter phase;
        YRangedParameter intervalSize;
        int32_t source = kSourceMIDI;
        int32_t actionOn = kStartSingle;
        int32_t actionOff = kStopSingle;
        YBoolParameter trigger;
        // 0: any channel; 1 .. 16: that MIDI channel only.
        int32_t midiChannel = 0;
        int32_t midiNoteMin = 0;
        int32_t midiNoteMax = 127;
        YDecibelParameter thresholdOn;
        YDecibelParameter thresholdOff;
        YTimeParameter detectorAttack;
        YTimeParameter detectorRelease;
        YTimeParameter detectorHold;
        YTimeParameter rmsLength;
        YFrequencyParameter bandpassMin;
        YFrequencyParameter bandpassMax;
        YRangedParameter bandpassQ;
        int32_t releaseTimeMode = kManual;
        bool project = false;
        // The envelope's meter settings ("Meters2"); a reset leaves them.
        YMeters meters;
    };

    struct RandomGroup {
        RandomGroup();
        void Reset();
        YPercentParameter lfoModulation;
        // Base-2 logarithm of the rate factor.
        YRangedParameter speed;
        YPercentParameter smoothness;
        YPhaseParameter phase;
        YRangedParameter intervalSize;
        int32_t randomMode = kSmooth;
        bool eachTargetDifferent = false;
        bool syncToLFO = false;
        bool project = false;
        bool trueRandom = false;
    };

    // Members of the pitch follower mode; frequencies are log10 of Hz.
    struct PitchGroup {
        // Loaded "FFTSize" is held to these (base-2 logarithm of the frame).
        static constexpr int32_t kMinFFTSize = 8;
        static constexpr int32_t kMaxFFTSize = 14;
        PitchGroup();
        void Reset();
        YPercentParameter lfoModulation;
        YLogFrequencyParameter minFrequency;
        YLogFrequencyParameter maxFrequency;
        YLogFrequencyParameter minRecognizedFrequency;
        YLogFrequencyParameter maxRecognizedFrequency;
        YChoiceParameter detectionMode;
        YPercentParameter stabilization;
        YPercentParameter speed;
        YPercentParameter threshold;
        YPercentParameter accuracy;
        YIntValueParameter fftSize;
        YPercentParameter autoTuneSpeed;
        YPercentParameter autoTuneDepth;
        bool autoTuneEnable = false;
        YIntValueParameter shiftOctaves;
        YIntValueParameter shiftSemitones;
        YRangedParameter shiftCents;
        // The choice's index cell.
        int32_t detectionModeIndex = 0;
    };

    // The oscillator of the Normal mode, whose shape the other modes mix in
    // (their "LFO modulation"): its waveform table, the editable shape, its
    // frequency, the host synchronisation and the phase sync group.
    struct OscillatorGroup {
        OscillatorGroup();
        YSignalGenerator generator;
        // Made once the shape's class exists in the modulator's set-up.
        YOwnedObject<YModulatorShape> shape;
        YFrequencyParameter frequency;
        // Made by the modulator's constructor.
        YOwnedObject<YHostSync> hostSync;
        // 0: none; 1 .. 4: modulators of one group share their phase.
        int32_t phaseSyncGroup = 0;
        // The shape table at x >= 0, interpolated. Audio thread.
        double LookupShape(double x) const noexcept;
    };

    // What the Envelope and MIDI Envelope modes share, and the audio
    // analysis units of the modes that listen (made when a mode first
    // needs them, on the UI thread).
    struct DetectionGroup {
        DetectionGroup();
        // How much the detected pitch and transients move the value.
        YPercentParameter pitchModulation;
        YPercentParameter transientModulation;
        int32_t transientMode = kEnhanced;
        YOwnedObject<YFollowerDetector> detector;
        YOwnedObject<YPitchTracker> pitchTracker;
        YOwnedObject<YNoteCorrector> noteCorrector;
        // The follower unit's custom shapes and side-chain filter under
        // "Advanced" with the mode's times; the unit (of plugin) is made
        // first when there is none. UI thread.
        void StoreSettings(YXMLStore& store, YModulatorPlugin* plugin, const YFollowerSettings& times);
        // The follower unit's custom shapes and side-chain filter back to
        // their defaults; nothing without a unit.
        void ResetSettings();
    };

    // What the processing keeps between blocks (values after Setup in the
    // processing's own unit).
    struct ProcessingState {
        // The phase's step per sample in the last block.
        double phaseIncrement = 0;
        double followerValue = 0;
        double envelopeValue = 0;
        // The sounding envelope of the "MIDI Envelope" mode.
        YADSRVoice envelopeVoice;
        // Set by the follower's and the gate detector's time parameters;
        // the processing takes them.
        std::atomic<bool> followerChanged{false};
        std::atomic<bool> detectorChanged{false};
        // Raised on the audio thread when a detection buffer has to change
        // its size (new lengths, frame size or overlap); ProcessUpdate then
        // does it on the UI thread under the plug-in's processing lock.
        std::atomic<bool> detectionSetUpPending{false};
        // Raised on the audio thread when the oscillator's generator had a
        // render to make before it was live; ProcessUpdate makes it live.
        std::atomic<bool> generatorLivePending{false};
        // The last state of the MIDI reset switch and of Enabled.
        bool midiResetSeen = false;
        bool enabledSeen = false;
        double shapePosition = 0;
        int32_t noteCounter = 0;
        bool previousTrigger = false;
        uint64_t randomKeys[4] = {};
        uint64_t lastRandomIndex = 0;
        double currentRandomValue = 0;
        double freeRandomClock = 0;
        double pitchValue = 0;
    };

    // What the modulator stores and its editors and loads set: its
    // switches, the members of every mode, the mode itself and the MIDI
    // part's phase; owner receives the envelope's parameter events.
    struct Settings {
        explicit Settings(YEventReceiver* owner) : envelope(owner) {}
        YBoolParameter enabledParameter;
        OscillatorGroup oscillator;
        YBoolParameter sideChain;
        FollowerGroup follower;
        EnvelopeGroup envelope;
        RandomGroup random;
        PitchGroup pitch;
        DetectionGroup detection;
        bool restoreWhenDisabled = false;
        // The oscillator's phase in turns; a retrigger sets it to the MIDI
        // reset settings' own phase.
        double phase = 1.0;
        // 0: none; k: the modular engine's feedback channel k.
        int32_t feedbackChannel = 0;
        YBoolParameter midiResetParameter;
        bool arpReset = false;
        int32_t mode = kNormal;
    };

    // owner: the plug-in; index: the position in its list.
    YLFO(YModulatorPlugin* owner, int32_t index);
    ~YLFO() override;

    // --- Definition and naming. UI thread ---
    // Back to a new modulator: no links, mode Normal, every parameter and
    // setting at its definition value.
    void DefineParameters();
    // The shape's and the envelope's parameter sets; the plug-in calls it
    // once after construction.
    void CreateShapeAndEnvelopeParameters();
    // Enters every parameter in the plug-in's table under the modulator's
    // groups ("Modulators - Mod 1", "... - Follower", ...) with its version
    // tag, none of them automatable.
    void RegisterParameters(YHostParameterTable& table);
    // "Modulators - Mod " and the index + 1.
    YString GetGroupName() const;
    // The plug-in's reinitialisation: the link range parameters and the
    // shape's parameter block are made or dropped as their switches say;
    // true when either changed.
    bool Initialize();
    // Before the reinitialisation: the range parameters (as for every link
    // owner), then the shape's generator stays assignable only while a link
    // or controller of the outermost plug-in targets its parameter block;
    // true when either was switched off.
    bool Shutdown() override;

    // Switches to mode (held to the modes) under the plug-in's processing
    // lock and prepares the modulator for it there, so that what the mode
    // needs is sized before the next block. UI thread.
    void SetMode(int32_t newMode);

    // --- Storage. UI thread, inside the plug-in's state store ---
    // The settings of the current mode, the MIDI part, the waveform and host
    // synchronisation; reading resets the groups the mode does not use and
    // bounds every loaded value.
    void StoreSettings(YXMLStore& store);
    // The second pass: "Enabled", then the links.
    void StoreParameters(YXMLStore& store);
    // The link list: one "Parameter" per link with its value backup; a read
    // replaces the list under the item lock and resolves the targets.
    void StoreLinks(YXMLStore& store);
    // True when a link is enabled (only then is the modulator written).
    bool HasEnabledLink();

    // --- Processing (the processing's own unit). Audio thread unless said ---
    // Prepares for the plug-in's sample rate and channel count; UI thread
    // under the plug-in's locks.
    void Setup();
    // One value from the step's n samples of c input channels (inputs may
    // be null: nothing to hear), written through the links.
    void ProcessBlock(float* const* inputs, int32_t n, int32_t c) noexcept;
    // Whether the mode analyses the plug-in's audio input (not a feedback
    // channel of the modular engine). Audio thread.
    bool HearsInput() const noexcept;
    void ProcessUpdate() noexcept;
    // The Enabled switch changed: backs up or restores the link targets.
    void OnEnabledChanged();

    // --- MIDI part ---
    // Nothing while disabled; the (re)trigger rule, then the envelope's and
    // random mode's note rules.
    void ProcessNote(const YMIDINoteEvent& event) override;
    // The phase becomes the MIDI part's Phase while Enabled is on.
    void Retrigger() override;
    // The envelope's and random mode's note rules (the processing's unit).
    void ApplyNoteRules(const YMIDINoteEvent& event) noexcept;

    // --- Fields ---
    YModulatorPlugin* GetPlugin() const noexcept { return plugin; }
    int32_t GetIndex() const noexcept { return index; }
    int32_t GetVersionBase() const noexcept { return versionBase; }
    void SetVersionBase(int32_t base) noexcept { versionBase = base; }
    // The plug-in's side-chain capability: 0 no audio, 1 main input, 2 also
    // the side-chain.
    int32_t GetAudioAbility() const noexcept;
    bool IsSwitchedOn() const noexcept override { return settings.enabledParameter.IsOn(); }
    Settings& GetSettings() noexcept { return settings; }
    const Settings& GetSettings() const noexcept { return settings; }
    // What the processing keeps between blocks, for its views and tests.
    ProcessingState& GetState() noexcept { return state; }

    // --- Modulation source (the processing's own unit). Audio thread ---
    // "LFO " and the index + 1; UI thread.
    YString GetModulatorName() const override;
    // The value of the last ProcessBlock mapped from -1..1 to 0..1; constant
    // for the whole block, so every n gets the same value.
    double GetValue(YModulationContext& context, YModulatorState* modulatorState, YParameter& parameter,
                    int32_t n, bool forBlock) override;
    void RenderBlock(YModulationContext& context, YModulatorState* modulatorState, YParameter& parameter,
                     float* buffer, int32_t n) override;
    bool IsConstantInBlock(YModulationContext& context, YModulatorState* modulatorState, int32_t n) override;
    // The bipolar value the links were last given (0 before the first block).
    double GetLastValue() const noexcept { return lastValue.load(std::memory_order_relaxed); }

protected:
    // "ValueBackup": the target's value saved while the modulator runs,
    // written unless -1.
    void StoreLinkExtras(YParameterLink& link, YXMLStore& store) override;

private:
    // The plug-in recounts its active modulators, then OnEnabledChanged.
    void OnEnabledSwitchChanged(YParameterEventRecord*);
    void OnFollowerTimeChanged(YParameterEventRecord*);
    void OnDetectorTimeChanged(YParameterEventRecord*);
    // On an edit of the envelope's parameters (any thread): the envelope is
    // rebuilt before its next use.
    void OnEnvelopeSettingsChanged(YParameterEventRecord*);
    void DefineEnvelopeParameters();
    // In "MIDI Envelope" mode, the room of the envelope's template and of
    // the sounding voice for the audio thread; the other modes never sound
    // the envelope and keep none. UI thread, with processing kept out.
    void ReserveEnvelope();

    Settings settings;
    ProcessingState state;
    // Written by ProcessBlock, read by the modulated parameters (a render on
    // another thread may read it too).
    std::atomic<double> lastValue{0.0};

    YModulatorPlugin* plugin;
    int32_t index;
    int32_t versionBase = 0;
    YString groupName;
};

// The stored texts of the modulator's enumerations, in value order.
struct YLFOTexts {
    static const char* const kModeTexts[YLFO::kModeCount];
    static const char* const kReleaseTimeModeTexts[YLFO::kReleaseTimeModeCount];
    static const char* const kFollowerModeTexts[YLFO::kFollowerModeCount];
    static const char* const kTransientModeTexts[YLFO::kTransientModeCount];
    static const char* const kGateActionTexts[YLFO::kGateActionCount];
    static const char* const kEnvelopeSourceTexts[YLFO::kEnvelopeSourceCount];
    static const char* const kRandomModeTexts[YLFO::kRandomModeCount];
    static const char* const kPitchDetectionModeTexts[3];
};
