/*
 * Sets up a modulator that can act as oscillator, follower, envelope, random generator or pitch
 * detector, and routes edits and notes to it. The constructor first runs DefineParameters for
 * names, ranges and defaults, then adds the host synchronisation, then connects the handlers.
 * After that an edit reaches a handler, which raises an atomic flag in state, tells the plugin, or
 * marks the envelope for a rebuild. With an audio ability of 0 the follower and pitch groups are
 * not defined and keep their construction values. The shape and the envelope's bound parameters
 * are made separately, by CreateShapeAndEnvelopeParameters.
 */
#include "plugin/modulators/YLFO.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "io/module/YGlobalRegistry.h"
#include "plugin/core/YPluginConfiguration.h"
#include "plugin/modulators/YHostSync.h"
#include "plugin/modulators/YModulatorPlugin.h"
#include "plugin/modulators/YModulatorShape.h"

// The enum's count sizes this table and the ones below it. A text too many fails to compile, but a
// new mode without a text compiles and leaves a null pointer at the end, so the two have to be
// changed together.
const char* const YLFOTexts::kModeTexts[YLFO::kModeCount] = {"Normal", "Envelope", "MIDI Envelope", "Random",
                                                             "Pitch"};
const char* const YLFOTexts::kReleaseTimeModeTexts[YLFO::kReleaseTimeModeCount] = {
    "Manual", "Automatic", "Automatic fast", "Linear 1", "Linear 2", "Opto"};
const char* const YLFOTexts::kFollowerModeTexts[YLFO::kFollowerModeCount] = {"Linear", "Squared",
                                                                             "Logarithmic", "Direct"};
const char* const YLFOTexts::kTransientModeTexts[YLFO::kTransientModeCount] = {
    "Enhanced", "Basic", "Enhanced (attack only)", "Basic (attack only)"};
const char* const YLFOTexts::kGateActionTexts[YLFO::kGateActionCount] = {
    "Start single", "Start", "Start forced", "Start legato", "Stop single", "Stop", "Ignore"};
const char* const YLFOTexts::kEnvelopeSourceTexts[YLFO::kEnvelopeSourceCount] = {"MIDI", "Audio"};
const char* const YLFOTexts::kRandomModeTexts[YLFO::kRandomModeCount] = {"Smooth", "Steps",
                                                                         "Change on MIDI note"};
// The size is a plain 3 here, and PitchGroup's constructor passes the same 3 to detectionMode. A
// further text needs both numbers raised.
const char* const YLFOTexts::kPitchDetectionModeTexts[3] = {"Robust", "Spectrum", "Loudest frequency"};

namespace {

// The choice parameter is given the address of this pointer, not of the table, so the pointer has
// to be an object that outlives every PitchGroup.
const char* const* pitchDetectionModeItems = YLFOTexts::kPitchDetectionModeTexts;

// log10 of 20 Hz, 20 kHz, 50 Hz: the pitch group's frequency range and defaults.
constexpr double kLog20Hz = 1.3010299956639813;
constexpr double kLog20kHz = 4.301029995663981;
constexpr double kLog50Hz = 1.6989700043360187;

} // namespace

// The start values equal the defaults that DefineFollower sets later, such as 0.01 for attack and
// 0.1 for release, and should be kept in step with them: with an audio ability of 0 DefineFollower
// does not run and these values stay. The display formats such as "{0.3}" are given only here,
// since DefineReal passes none.
YLFO::FollowerGroup::FollowerGroup()
    : lfoModulation(YValueCell<double>(0)), attack(YValueCell<double>(0.01)),
      release(YValueCell<double>(0.1)), hold(YValueCell<double>(0)), rmsLength(YValueCell<double>(0.01)),
      delay(YValueCell<double>(0)), phase(YValueCell<double>(0.75)),
      intervalSize(YValueCell<double>(0.5), 0, 2, "{0.3}"), levelMin(YValueCell<double>(-50), -120, 0),
      levelMax(YValueCell<double>(0), -120, 0), threshold(YValueCell<double>(0.025)),
      bandpassMin(YValueCell<double>(20), 20, 20000), bandpassMax(YValueCell<double>(20000), 20, 20000),
      bandpassQ(YValueCell<double>(0.7071067811865476), 0.05, 10, "{0.3}") {}

// The detector and bandpass values repeat the defaults in the audio branch of DefineEnvelope,
// which is skipped when the audio ability is 0. The owner is handed to the parameter set of the
// envelope, whose parameters are bound later in DefineEnvelopeParameters.
YLFO::EnvelopeGroup::EnvelopeGroup(YEventReceiver* owner)
    : lfoModulation(YValueCell<double>(0)), envelopeParameters(owner), phase(YValueCell<double>(0.75)),
      intervalSize(YValueCell<double>(0.5), 0, 2, "{0.3}"), thresholdOn(YValueCell<double>(-40), -80, 0),
      thresholdOff(YValueCell<double>(-60), -80, 0), detectorAttack(YValueCell<double>(0.01)),
      detectorRelease(YValueCell<double>(0.01)), detectorHold(YValueCell<double>(0.02)),
      rmsLength(YValueCell<double>(0.02)), bandpassMin(YValueCell<double>(20), 20, 20000),
      bandpassMax(YValueCell<double>(20000), 20, 20000),
      bandpassQ(YValueCell<double>(0.7071067811865476), 0.05, 10, "{0.3}") {}

YLFO::RandomGroup::RandomGroup()
    : lfoModulation(YValueCell<double>(0)), speed(YValueCell<double>(0), -10, 10, "{0.2}"),
      smoothness(YValueCell<double>(1)), phase(YValueCell<double>(0.75)),
      intervalSize(YValueCell<double>(0.5), 0, 2, "{0.3}") {}

// Frequencies are held as log10 of the value in Hz, so the default of 3 for maxRecognizedFrequency
// means 1000 Hz. The choice detectionMode has no cell of its own but refers to detectionModeIndex
// in the same group, so the field and the parameter show one value.
YLFO::PitchGroup::PitchGroup()
    : lfoModulation(YValueCell<double>(0)), minFrequency(YValueCell<double>(kLog20Hz), kLog20Hz, kLog20kHz),
      maxFrequency(YValueCell<double>(kLog20kHz), kLog20Hz, kLog20kHz),
      minRecognizedFrequency(YValueCell<double>(kLog50Hz), kLog20Hz, kLog20kHz),
      maxRecognizedFrequency(YValueCell<double>(3), kLog20Hz, kLog20kHz),
      detectionMode(YValueCell<int32_t>::Refer(detectionModeIndex), &pitchDetectionModeItems, 3),
      stabilization(YValueCell<double>(0.01)), speed(YValueCell<double>(0.75)),
      threshold(YValueCell<double>(0.1)), accuracy(YValueCell<double>(0.8)),
      fftSize(YValueCell<int32_t>(12), PitchGroup::kMinFFTSize, PitchGroup::kMaxFFTSize),
      autoTuneSpeed(YValueCell<double>(0.5)), autoTuneDepth(YValueCell<double>(0.5)),
      shiftOctaves(YValueCell<int32_t>(0), -10, 10), shiftSemitones(YValueCell<int32_t>(0), -24, 24),
      shiftCents(YValueCell<double>(0), -100, 100, "{+0.1}") {}

YLFO::OscillatorGroup::OscillatorGroup() : frequency(YValueCell<double>(1.0), 0.001, 100) {}

YLFO::DetectionGroup::DetectionGroup()
    : pitchModulation(YValueCell<double>(0)), transientModulation(YValueCell<double>(0)) {}

// The owner may be null: the audio ability is then 0 and nothing is asked of a plugin. The steps
// of the body depend on their order, with the parameters first, the synchronisation next and the
// handlers last.
YLFO::YLFO(YModulatorPlugin* owner, int32_t position)
    : YParameterLinkOwner(owner), settings(this), plugin(owner), index(position) {
    // A load that follows decides whether the waveform's parameters are offered.
    if (owner && owner->IsStateLoadFollowing()) settings.oscillator.generator.assignable = false;
    // Runs while hostSync is still empty, which is why DefineParameters tests it before restoring
    // its defaults.
    DefineParameters();
    // Count with the early version tag; made here so that naming and the
    // store find the synchronisation before the first set-up.
    YHostSync* sync = new YHostSync();
    // The holder has the object from here on; sync stays as a shorthand for the calls below.
    settings.oscillator.hostSync.Reset(sync);
    // The option byte has to be complete before Setup reads it. Its initial 0x05 (Phase and late
    // Count) becomes 0x07; with both Count bits set kHasCount wins, so Count gets the parameter
    // version 110300.
    sync->SetOptions(uint8_t(sync->GetOptions() | YHostSync::kHasCount));
    sync->Setup(nullptr);
    // Until this call the rate is kRateNotComputed, -1, which no phase computation should see.
    sync->UpdateSyncRate();
    // Connected only after DefineParameters, so the definitions made during construction reach no
    // handler. Later calls of DefineParameters run with the handlers in place.
    settings.enabledParameter.changed.ConnectHandler(this, &YLFO::OnEnabledSwitchChanged);
    // The range-for over a braced list needs a single element type, hence the cast of each pointer
    // to YRangedParameter. All five times share one handler, so an edit to one of them marks the
    // follower as a whole.
    for (YRangedParameter* time : {static_cast<YRangedParameter*>(&settings.follower.attack),
                                   static_cast<YRangedParameter*>(&settings.follower.release),
                                   static_cast<YRangedParameter*>(&settings.follower.hold),
                                   static_cast<YRangedParameter*>(&settings.follower.rmsLength),
                                   static_cast<YRangedParameter*>(&settings.follower.delay)})
        time->changed.ConnectHandler(this, &YLFO::OnFollowerTimeChanged);
    // The envelope's own rmsLength belongs to this list and not to the follower's: each group has
    // its own flag, and an edit in one leaves the other's flag alone.
    for (YRangedParameter* time : {static_cast<YRangedParameter*>(&settings.envelope.detectorAttack),
                                   static_cast<YRangedParameter*>(&settings.envelope.detectorRelease),
                                   static_cast<YRangedParameter*>(&settings.envelope.detectorHold),
                                   static_cast<YRangedParameter*>(&settings.envelope.rmsLength)})
        time->changed.ConnectHandler(this, &YLFO::OnDetectorTimeChanged);
    // DefineEnvelopeParameters gives this same event to every parameter it binds, so one
    // connection covers them all.
    settings.envelope.settingsChanged.ConnectHandler(this, &YLFO::OnEnvelopeSettingsChanged);
}

YLFO::~YLFO() {
    // Leave the parameter events before the members go.
    DisconnectAll();
}

// The result decides what DefineParameters offers. Above 0 there are the follower, the pitch
// detector and the envelope's audio gate; at 0, which is also the answer without a plugin, the
// envelope's source stays MIDI.
int32_t YLFO::GetAudioAbility() const noexcept {
    return plugin ? plugin->GetModulatorAudioAbility() : 0;
}

// The plugin updates its record of active modulators before OnEnabledChanged runs, so that code
// already finds it up to date. Without a plugin only the second step happens.
void YLFO::OnEnabledSwitchChanged(YParameterEventRecord*) {
    if (plugin) plugin->UpdateModulatorsActive();
    OnEnabledChanged();
}

// Only notes that something changed; several edits before the flag is next read count as one.
// Relaxed order makes the flag itself atomic but orders no other memory, so it says nothing about
// when the new time values become visible.
void YLFO::OnFollowerTimeChanged(YParameterEventRecord*) {
    state.followerChanged.store(true, std::memory_order_relaxed);
}

// Works like OnFollowerTimeChanged, for the times of the envelope's audio detector.
void YLFO::OnDetectorTimeChanged(YParameterEventRecord*) {
    state.detectorChanged.store(true, std::memory_order_relaxed);
}

// The end of the path for an envelope edit: a bound parameter writes the pending setting and posts
// settingsChanged, and this handler marks the envelope so that it takes the settings over.
void YLFO::OnEnvelopeSettingsChanged(YParameterEventRecord*) {
    settings.envelope.envelope.MarkSettingsChanged();
}

namespace {

// Takes the short name's place in the definitions below, where the pitch detection choice passes a
// real one, "PitchDetectionMode".
const YString kTilde("~");

// The text is looked up and expanded at the time of the call, and nothing is cached here.
YString RegistryText(const char* key) {
    return YGlobalRegistry::Get().GetExpandedText(YString::ConstructAnsi(key));
}

// Range, default and value, then the real set-up with the names. Every
// reset of a modulator defines its parameters again: the names are literals,
// referred to rather than copied.
void DefineReal(YRangedParameter& parameter, const char* name, const YString& help, double min, double max,
                double defaultValue) {
    // The arguments end with minimum, maximum and default: the call for "Level min" with -120, 0,
    // -50 gives a range from -120 to 0 and a default of -50. The name has to be a literal or
    // otherwise outlive the parameter, because YString::Static refers to it without a copy.
    parameter.Member().SetRange(min, max);
    parameter.Member().SetDefault(defaultValue);
    parameter.Member().SetValue(defaultValue);
    YParameter::SetupReal(parameter, nullptr, YString::Static(name), kTilde, help);
    // The current value is separate from the value set above. Setting it too keeps a parameter
    // that is defined again from staying at its earlier current value.
    parameter.SetCurrentValue(defaultValue);
}

void DefineInteger(YIntValueParameter& parameter, const char* name, const YString& help, int32_t min,
                   int32_t max, int32_t defaultValue) {
    // Takes the same argument order as DefineReal, but the names go in through SetNames and no
    // current value is set separately.
    parameter.Member().SetRange(min, max);
    parameter.Member().SetDefault(defaultValue);
    parameter.Member().SetValue(defaultValue);
    parameter.SetNames(nullptr, YString::Static(name), kTilde, help);
}

// Passes false for every switch, so Enabled, Side-chain, MIDI reset and Trigger are all off after
// a definition.
void DefineSwitch(YBoolParameter& parameter, const char* name, const YString& help) {
    YParameter::SetupSwitch(parameter, nullptr, YString::Static(name), kTilde, help, false, 0, 0);
}

// The help texts that the parameters of several modes share.
struct SharedHelp {
    // These three come from the registry anew in each DefineParameters call, because the struct is
    // a local object there; the other texts are fixed.
    YString attack = RegistryText("D_Attack");
    YString release = RegistryText("D_Release");
    YString hold = RegistryText("D_PeakHold");
    YString phase{"<name>Phase</name> defines the offset from zero of the signal curve."};
    YString interval{"<name>Interval</name> defines the size of the interval from the oscillator shape "
                     "in addition to <control>Phase</control>."};
    YString bandpassMin{"<name>Minimum</name> defines the high-pass filter cut-off frequency."};
    YString q{"<name>Q</name> defines the bandwidth for the high-pass and low-pass filters."};
};

// The follower mode's parameters and the detection amounts it shares with the
// envelope mode.
void DefineFollower(YLFO::FollowerGroup& f, YLFO::DetectionGroup& detection, const SharedHelp& help) {
    // Called only with an audio ability above 0. The two amounts at the end live in the detection
    // group, not in the follower group, so that the envelope mode can use the same ones.
    DefineReal(f.lfoModulation, "LFO modulation",
               YString("<name>LFO modulation</name> defines the amount of LFO modulation to be applied in "
                       "addition to the follower."),
               0, 1, 0);
    DefineReal(f.attack, "Attack", help.attack, 0, 1, 0.01);
    DefineReal(f.release, "Release", help.release, 0, 10, 0.1);
    // Settings such as this one, project, maximize and followerMode are assigned directly. They
    // get no name, range or help text here, but a reset still has to put them back, so a new one
    // needs its line too.
    f.releaseTimeMode = YLFO::kManual;
    DefineReal(f.hold, "Hold", help.hold, 0, 10, 0);
    DefineReal(f.rmsLength, "RMS length", RegistryText("D_RMSLength"), 0, 1, 0.01);
    DefineReal(f.delay, "Delay",
               YString("<name>Delay</name> defines how much the follower output should be delayed."), 0, 10,
               0);
    f.project = false;
    DefineReal(f.phase, "Phase", help.phase, 0, 1, 0.75);
    DefineReal(f.intervalSize, "Interval size", help.interval, 0, 2, 0.5);
    f.maximize = false;
    f.followerMode = YLFO::kLogarithmic;
    DefineReal(f.levelMin, "Level min",
               YString("<name>Level min</name> defines the minimum input level that is transformed into a "
                       "modulator value of 0%."),
               -120, 0, -50);
    DefineReal(f.levelMax, "Level max",
               YString("<name>Level max</name> defines the maximum input level that is transformed into a "
                       "modulator value of 100%."),
               -120, 0, 0);
    DefineReal(f.threshold, "Threshold",
               YString("<name>Maximize</name> enables threshold-based maximization."), 0, 1, 0.025);
    DefineReal(f.bandpassMin, "Bandpass min", help.bandpassMin, 20, 20000, 20);
    // The same text as the envelope group's, with the space after "frequency.".
    DefineReal(f.bandpassMax, "Bandpass max",
               YString("<name>Maximum</name> defines the low-pass filter cut-off frequency. The bandpass is "
                       "disabled if both frequencies are set to their limits, thus from 20Hz to 20kHz."),
               20, 20000, 20000);
    DefineReal(f.bandpassQ, "Bandpass Q", help.q, 0.05, 10, 0.7071067811865476);
    DefineReal(detection.pitchModulation, "Pitch modulation",
               YString("<name>Pitch modulation</name> lets you employ the pitch detector (configurable from "
                       "the <reference>Pitch tab</reference>) in the detector."),
               0, 1, 0);
    DefineReal(
        detection.transientModulation, "Transient modulation",
        YString("<name>Transient modulation</name> lets you detect transients and blend that detection "
                "with the control signal."),
        0, 1, 0);
}

// The envelope mode's parameters; with audio (ability above 0) its gate too,
// and the gate becomes its source.
void DefineEnvelope(YLFO::EnvelopeGroup& e, int32_t ability, const SharedHelp& help) {
    DefineReal(
        e.lfoModulation, "LFO modulation",
        YString("<name>LFO modulation</name> defines the amount of LFO modulation applied in addition to "
                "the envelope."),
        0, 1, 0);
    // The MIDI source is the starting point for every modulator; the audio branch below replaces
    // it.
    e.source = YLFO::kSourceMIDI;
    e.actionOn = YLFO::kStartSingle;
    e.actionOff = YLFO::kStopSingle;
    DefineSwitch(e.trigger, "Trigger", YString("<name>Trigger</name> button servers for manual triggering."));
    // Sustain is one of the settings for which DefineEnvelopeParameters takes the stored number as
    // the parameter's default, so the envelope should have its reset settings before the
    // parameters are bound.
    e.envelope.SetValue(YADSR::kAttack, 0.02);
    e.envelope.SetValue(YADSR::kRelease, 0.2);
    e.envelope.SetValue(YADSR::kSustain, 1.0);
    e.envelope.switches.immediateRelease = false;
    if (ability > 0) {
        e.source = YLFO::kSourceAudio;
        // The two threshold defaults lie 20 apart: a level of -50 is below the note-on level of
        // -40 yet above the note-off level of -60.
        DefineReal(e.thresholdOn, "Threshold on",
                   YString("<name>Threshold On</name> defines the note-on level."), -80, 0, -40);
        DefineReal(e.thresholdOff, "Threshold off",
                   YString("<name>Threshold Off</name> defines the note off level."), -80, 0, -60);
        DefineReal(e.detectorAttack, "Detector Attack", help.attack, 0, 1, 0.01);
        DefineReal(e.detectorRelease, "Detector Release", help.release, 0, 10, 0.01);
        DefineReal(e.detectorHold, "Detector Hold", help.hold, 0, 10, 0.02);
        DefineReal(e.rmsLength, "RMS length",
                   YString("<name>RMS length</name> defines the window length used for smoothing the input."),
                   0, 1, 0.02);
        DefineReal(e.bandpassMin, "Bandpass min", help.bandpassMin, 20, 20000, 20);
        DefineReal(
            e.bandpassMax, "Bandpass max",
            YString("<name>Maximum</name> defines the low-pass filter cut-off frequency.The bandpass is "
                    "disabled if both frequencies are set to their limits, thus from 20Hz to 20kHz."),
            20, 20000, 20000);
        DefineReal(e.bandpassQ, "Bandpass Q", help.q, 0.05, 10, 0.7071067811865476);
        // Set only in the audio branch, together with the detector times it goes with.
        e.releaseTimeMode = YLFO::kManual;
    }
    e.project = false;
    DefineReal(e.phase, "Phase", help.phase, 0, 1, 0.75);
    DefineReal(e.intervalSize, "Interval size", help.interval, 0, 2, 0.5);
}

// Needs no audio ability, so it runs for each modulator, as DefineEnvelope does.
void DefineRandom(YLFO::RandomGroup& r, const SharedHelp& help) {
    DefineReal(
        r.lfoModulation, "LFO modulation",
        YString("<name>LFO modulation</name> defines the amount of LFO modulation applied in addition to "
                "the random generator."),
        0, 1, 0);
    DefineReal(
        r.speed, "Speed",
        YString("<name>Speed</name> defines the speed of the random changes proportional to the current "
                "tempo."),
        -10, 10, 0);
    DefineReal(
        r.smoothness, "Smoothness",
        YString("<name>Smoothness</name> defines the amount of smoothing of the randomizer curve in order "
                "to minimize abrupt edges."),
        0, 1, 1);
    r.randomMode = YLFO::kSmooth;
    r.eachTargetDifferent = r.syncToLFO = r.project = false;
    DefineReal(r.phase, "Phase", help.phase, 0, 1, 0.75);
    DefineReal(r.intervalSize, "Interval size", help.interval, 0, 2, 0.5);
    r.trueRandom = false;
}

// The four frequency parameters take log10 values, so limits and defaults have to be passed in
// that form: 20 as a limit would mean 10 to the power of 20 Hz, not 20 Hz.
void DefinePitch(YLFO::PitchGroup& p) {
    DefineReal(p.lfoModulation, "LFO modulation",
               YString("<name>LFO modulation</name> defines the amount of LFO modulation applied in addition "
                       "to the pitch detector."),
               0, 1, 0);
    DefineInteger(
        p.shiftOctaves, "Shift octaves",
        YString("<name>Octaves</name> shifts the detected pitch by the specified number of octaves."), -10,
        10, 0);
    DefineInteger(p.shiftSemitones, "Shift semitones",
                  YString("<name>Semitones</name> shifts the detected pitch by the specified number of "
                          "semitones."),
                  -24, 24, 0);
    DefineReal(p.shiftCents, "Shift cents",
               YString("<name>Cents</name> shifts the detected pitch by the specified number of cents of a "
                       "semitone."),
               -100, 100, 0);
    DefineReal(p.minFrequency, "Min frequency",
               YString("<name>Min frequency</name> defines the frequency, which will cause the modulated "
                       "parameters to have their minimum values."),
               kLog20Hz, kLog20kHz, kLog20Hz);
    DefineReal(p.maxFrequency, "Max frequency",
               YString("<name>Max frequency</name> defines the frequency, which will cause the modulated "
                       "parameters to have their maximum values."),
               kLog20Hz, kLog20kHz, kLog20kHz);
    DefineReal(p.minRecognizedFrequency, "Min recognized frequency",
               YString("<name>Min frequency</name> defines the minimum recognizable frequency."), kLog20Hz,
               kLog20kHz, kLog50Hz);
    // The default of 3 is 1000 Hz, well inside the range, while the upper limit is 20 kHz.
    DefineReal(p.maxRecognizedFrequency, "Max recognized frequency",
               YString("<name>Max frequency</name> defines the maximum recognizable frequency."), kLog20Hz,
               kLog20kHz, 3);
    YParameter::SetupChoice(
        p.detectionMode, nullptr, YString("Pitch detection mode"), YString("PitchDetectionMode"),
        YString("<name>Pitch detection mode</name> controls the way the pitch is detected."), 0);
    DefineReal(p.stabilization, "Stabilization",
               YString("<name>Stabilization</name> specifies how quickly can the pitch make bigger changes."),
               0, 1, 0.01);
    DefineReal(p.speed, "Speed", YString("<name>Speed</name> specifies how quickly the pitch can change."), 0,
               1, 0.75);
    DefineReal(p.threshold, "Threshold",
               YString("<name>Threshold</name> controls the minimum input level for the pitch to change."), 0,
               1, 0.1);
    DefineReal(
        p.accuracy, "Detection accuracy",
        YString("<name>Accuracy</name> defines how quickly and accurately the detector will work at the "
                "expense of higher CPU usage."),
        0, 1, 0.8);
    DefineInteger(p.fftSize, "FFT size",
                  YString("<name>FFT size</name> defines the resolution of the pitch detector (for 44/48kHz "
                          "sampling rates, automatically converted when needed)."),
                  YLFO::PitchGroup::kMinFFTSize, YLFO::PitchGroup::kMaxFFTSize, 12);
    p.autoTuneEnable = false;
    DefineReal(
        p.autoTuneSpeed, "Auto-tune speed",
        YString("<name>Speed</name> defines how quickly the plugin adjusts, when a note has been changed."),
        0, 1, 0.5);
    DefineReal(p.autoTuneDepth, "Auto-tune depth",
               YString("<name>Depth</name> defines how accurate the output should be."), 0, 1, 0.5);
}

} // namespace

// Puts the modulator into its default state, both at construction and on a later reset. Links are
// cleared before any parameter is redefined, and the change flags are cleared last. It takes no
// lock itself.
void YLFO::DefineParameters() {
    ClearLinks();
    const int32_t ability = GetAudioAbility();

    DefineSwitch(settings.enabledParameter, "Enabled", YString());
    // Has to agree with the switch, which the line above has just defined as off. The same pairing
    // follows below for midiResetSeen and the MIDI reset switch.
    state.enabledSeen = false;
    settings.restoreWhenDisabled = false;
    settings.oscillator.phaseSyncGroup = 0;
    DefineReal(settings.oscillator.frequency, "Frequency",
               YString("<name>Frequency</name> defines the modulation speed."), 0.001, 100, 1.0);
    settings.phase = 1.0;
    state.followerValue = state.envelopeValue = 0;
    DefineSwitch(
        settings.sideChain, "Side-chain",
        YString("<name>Side-chain input</name> makes the modulator analyze the side-chain input instead "
                "of the regular input."));
    settings.feedbackChannel = 0;
    // Empty during the constructor's call, which makes the object only afterwards. On a later
    // reset the existing object is kept and just gets its defaults and a new rate.
    if (settings.oscillator.hostSync) settings.oscillator.hostSync->RestoreDefaults();
    DefineSwitch(settings.midiResetParameter, "MIDI reset parameter", YString());
    state.midiResetSeen = false;
    // Assigned directly, because SetMode would take the processing lock and run Setup in the
    // middle of the definitions.
    settings.mode = kNormal;
    settings.detection.transientMode = kEnhanced;

    const SharedHelp help;
    // The follower and pitch groups are defined only with audio, whereas the captions further down
    // are set on their parameters in either case.
    if (ability > 0) {
        settings.detection.ResetSettings();
        DefineFollower(settings.follower, settings.detection, help);
    }
    DefineEnvelope(settings.envelope, ability, help);
    DefineRandom(settings.random, help);
    state.lastRandomIndex = 0;
    if (ability > 0) DefinePitch(settings.pitch);
    // The short forms that controls show.
    for (auto [parameter, caption] : std::initializer_list<std::pair<YParameter*, const char*>>{
             {&settings.follower.bandpassMin, "Min"},
             {&settings.follower.bandpassMax, "Max"},
             {&settings.follower.bandpassQ, "Q"},
             {&settings.envelope.detectorAttack, "Attack"},
             {&settings.envelope.detectorRelease, "Release"},
             {&settings.envelope.bandpassMin, "Min"},
             {&settings.envelope.bandpassMax, "Max"},
             {&settings.envelope.bandpassQ, "Q"},
             {&settings.pitch.minRecognizedFrequency, "Min recognized"},
             {&settings.pitch.maxRecognizedFrequency, "Max recognized"}})
        parameter->SetCaption(YString::Static(caption));
    // Comes after all definitions: on a reset the handlers are connected, and a flag raised by the
    // definitions above would otherwise remain as if the user had edited a time.
    state.followerChanged.store(false, std::memory_order_relaxed);
    state.detectorChanged.store(false, std::memory_order_relaxed);
}

// A number outside the modes is held to the nearest valid one, so a value past the end selects the
// last mode. Choosing the mode already set does nothing.
void YLFO::SetMode(int32_t newMode) {
    newMode = std::clamp(newMode, int32_t(kNormal), int32_t(kModeCount - 1));
    // Held until the function returns, so the comparison, the new mode and Setup form one step for
    // code that takes the same lock. Without a plugin there is no lock to take.
    YScopedLock hold = YScopedLock::IfAny(plugin ? &plugin->Locks().GetProcessingLock() : nullptr);
    if (settings.mode == newMode) return;
    settings.mode = newMode;
    Setup();
}

// Makes a new shape on each call and binds the envelope's parameters. The shape's version and
// features are filled in before its Setup, and the envelope set's flags before
// DefineEnvelopeParameters.
void YLFO::CreateShapeAndEnvelopeParameters() {
    // The shape's parameters are link targets of at least version 5, never host-automatable.
    auto* made = new YModulatorShape;
    settings.oscillator.shape.Reset(made);
    // A versionBase of 3 gives 5, and one of 7 stays 7.
    made->version = std::max(5, versionBase);
    if (plugin) made->features = plugin->GetOptions().modulatorShapeFeatures;
    made->Setup(settings.oscillator.generator, YString(), YPluginConfiguration::IsACMEnabled());
    settings.envelope.envelopeParameters.SetFlags(YEnvelopeParameterSet::kFullEnvelope);
    DefineEnvelopeParameters();
}

// Both updates run in any case: the shape's result is only added to the first one, so a change in
// the range parameters does not skip the shape's parameter block. The result is true when either
// has changed.
bool YLFO::Initialize() {
    bool changed = UpdateRangeParameters();
    if (YModulatorShape* shape = settings.oscillator.shape.Get())
        if (shape->UpdateParameterBlock(YPluginConfiguration::IsACMEnabled())) changed = true;
    return changed;
}

// Returns true when the base class reports a change or when the check of the shape altered the
// generator's assignable flag. Without a shape or a plugin only the base class's answer counts.
bool YLFO::Shutdown() {
    const bool ranges = YParameterLinkOwner::Shutdown();
    YModulatorShape* shape = settings.oscillator.shape.Get();
    if (!shape || !plugin) return ranges;
    // The search for links starts at the outermost plugin, so a link held there also counts when
    // this modulator's plugin sits inside another one.
    YAudioPlugin& outermost = plugin->GetTopLevel();
    // Read before CheckAssignable, which may change the flag; the return line compares the two
    // states.
    const bool assignable = settings.oscillator.generator.assignable;
    shape->CheckAssignable(
        [&](YAutomatable& parameter) { return outermost.GetChildren().IsLinkTarget(&parameter); });
    return ranges || assignable != settings.oscillator.generator.assignable;
}

// Binds each parameter of the set to a pair of numbers inside the envelope. The parameters work on
// those numbers by reference, so the envelope has to stay in place for as long as they are bound.
void YLFO::DefineEnvelopeParameters() {
    YEnvelopeParameterSet& set = settings.envelope.envelopeParameters;
    YADSR& adsr = settings.envelope.envelope;
    set.SetEnvelope(&adsr);
    // One row for each parameter; setting is the index of its number in both the pending and the
    // active array.
    struct Row {
        YRangedParameter* parameter;
        int32_t setting;
        const char* name;
        const char* shortName;
        // Levels keep the range they were made with.
        bool ranged;
        // Read only when ranged is true, so the 0 and 1 in the sustain row, for instance, have no
        // effect.
        double min, max;
    };
    const Row rows[] = {
        {&set.delay, YADSR::kDelay, "Delay", "Delay", true, 0, 10},
        {&set.attack, YADSR::kAttack, "Attack", "Attack", true, 0, 10},
        {&set.hold, YADSR::kHold, "Hold", "Hold", true, 0, 10},
        {&set.decay, YADSR::kDecay, "Decay", "Decay", true, 0, 10},
        {&set.release, YADSR::kRelease, "Release", "Release", true, 0, 10},
        {&set.tremoloFadeIn, YADSR::kTremoloFadeIn, "Tremolo fade-in", "TremoloFadeIn", true, 0, 10},
        {&set.sustain, YADSR::kSustain, "Sustain", "Sustain", false, 0, 1},
        {&set.smoothing, YADSR::kSmoothing, "Smoothing", "Smoothing", false, 0, 1},
        {&set.holdLevel, YADSR::kHoldLevel, "Hold level", "HoldLevel", false, 0, 1},
        {&set.tremolo, YADSR::kTremolo, "Tremolo", "Tremolo", false, 0, 1},
        {&set.attackShape, YADSR::kAttackShape, "Attack shape", "AttackShape", true, -1, 1},
        {&set.decayShape, YADSR::kDecayShape, "Decay shape", "DecayShape", true, -1, 1},
        {&set.releaseShape, YADSR::kReleaseShape, "Release shape", "ReleaseShape", true, -1, 1},
        {&set.tremoloRate, YADSR::kTremoloRate, "Tremolo rate", "TremoloRate", true, -2, 2},
    };
    // The value is the envelope's stored setting, the current value the
    // setting in effect, so that host ramps, links and modulation reach the
    // envelope; an edit marks it for a rebuild, a load refreshes the parameters.
    const YBindingController controller{nullptr, 0, &settings.envelope.settingsChanged};
    for (const Row& row : rows) {
        YRangedParameter& parameter = *row.parameter;
        const YString name = YString::ConstructAnsi(row.name), key = YString::ConstructAnsi(row.shortName);
        // For the attack row this is pending.numbers[kAttack], which an edit changes, and the line
        // after it picks active.numbers[kAttack], the number in effect.
        double& stored = adsr.pending.numbers[row.setting];
        double& inEffect = adsr.active.numbers[row.setting];
        if (row.ranged) {
            YParameter::SetupBound(parameter, controller, name, key, row.min, row.max, stored, inEffect,
                                   &adsr.settingsLoaded);
        } else {
            // With no range given, the default comes from the envelope: whatever the pending
            // number is at this moment becomes both default and value.
            parameter.Member().SetDefault(stored);
            parameter.Member().SetValue(stored);
            YParameter::SetupBoundKeepRange(parameter, controller, name, key, stored, inEffect,
                                            &adsr.settingsLoaded);
        }
        // Applies to both kinds of row, so the host can automate all of these parameters, unlike
        // those of the shape.
        parameter.SetOption(YParameterFlags::kAutomatable, true);
    }
}

// A modulator that is switched off ignores the note completely. The qualified call runs the base
// class's handling, since a plain ProcessNote here would call this method again; the note rules
// come after it.
void YLFO::ProcessNote(const YMIDINoteEvent& event) {
    if (!IsSwitchedOn()) return;
    YMIDIResetSettings::ProcessNote(event);
    ApplyNoteRules(event);
}

// Two phases are involved: settings.phase is the running one, and the qualified name picks the
// base class's member, the phase to restart from. While switched off the running phase stays as it
// is.
void YLFO::Retrigger() {
    if (IsSwitchedOn()) settings.phase = YMIDIResetSettings::phase;
}
