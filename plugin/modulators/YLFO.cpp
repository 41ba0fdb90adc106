#include "plugin/modulators/YLFO.h"

#include "io/module/YGlobalRegistry.h"
#include "plugin/modulators/YModulatorPlugin.h"

const char* const YLFO::kModeTexts[kModeCount] = {"Normal", "Envelope", "MIDI Envelope", "Random", "Pitch"};
const char* const YLFO::kReleaseTimeModeTexts[kReleaseTimeModeCount] = {
    "Manual", "Automatic", "Automatic fast", "Linear 1", "Linear 2", "Opto"};
const char* const YLFO::kFollowerModeTexts[kFollowerModeCount] = {"Linear", "Squared", "Logarithmic",
                                                                  "Direct"};
const char* const YLFO::kTransientModeTexts[kTransientModeCount] = {
    "Enhanced", "Basic", "Enhanced (attack only)", "Basic (attack only)"};
const char* const YLFO::kGateActionTexts[kGateActionCount] = {
    "Start single", "Start", "Start forced", "Start legato", "Stop single", "Stop", "Ignore"};
const char* const YLFO::kEnvelopeSourceTexts[kEnvelopeSourceCount] = {"MIDI", "Audio"};
const char* const YLFO::kRandomModeTexts[kRandomModeCount] = {"Smooth", "Steps", "Change on MIDI note"};
const char* const YLFO::kPitchDetectionModeTexts[3] = {"Robust", "Spectrum", "Loudest frequency"};

namespace {

const char* const* pitchDetectionModeItems = YLFO::kPitchDetectionModeTexts;

// log10 of 20 Hz, 20 kHz, 50 Hz: the pitch group's frequency range and defaults.
constexpr double kLog20Hz = 1.3010299956639813;
constexpr double kLog20kHz = 4.301029995663981;
constexpr double kLog50Hz = 1.6989700043360187;

} // namespace

YLFO::FollowerGroup::FollowerGroup()
    : lfoModulation(YValueCell<double>(0)), attack(YValueCell<double>(0.01)),
      release(YValueCell<double>(0.1)), hold(YValueCell<double>(0)), rmsLength(YValueCell<double>(0.01)),
      delay(YValueCell<double>(0)), phase(YValueCell<double>(0.75)),
      intervalSize(YValueCell<double>(0.5), 0, 2, "{0.3}"), levelMin(YValueCell<double>(-50), -120, 0),
      levelMax(YValueCell<double>(0), -120, 0), threshold(YValueCell<double>(0.025)),
      bandpassMin(YValueCell<double>(20), 20, 20000), bandpassMax(YValueCell<double>(20000), 20, 20000),
      bandpassQ(YValueCell<double>(0.7071067811865476), 0.05, 10, "{0.3}") {}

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

YLFO::PitchGroup::PitchGroup()
    : lfoModulation(YValueCell<double>(0)), minFrequency(YValueCell<double>(kLog20Hz), kLog20Hz, kLog20kHz),
      maxFrequency(YValueCell<double>(kLog20kHz), kLog20Hz, kLog20kHz),
      minRecognizedFrequency(YValueCell<double>(kLog50Hz), kLog20Hz, kLog20kHz),
      maxRecognizedFrequency(YValueCell<double>(3), kLog20Hz, kLog20kHz),
      detectionMode(YValueCell<int32_t>::Refer(detectionModeIndex), &pitchDetectionModeItems, 3),
      stabilization(YValueCell<double>(0.01)), speed(YValueCell<double>(0.75)),
      threshold(YValueCell<double>(0.1)), accuracy(YValueCell<double>(0.8)),
      fftSize(YValueCell<int32_t>(12), kMinFFTSize, kMaxFFTSize), autoTuneSpeed(YValueCell<double>(0.5)),
      autoTuneDepth(YValueCell<double>(0.5)), shiftOctaves(YValueCell<int32_t>(0), -10, 10),
      shiftSemitones(YValueCell<int32_t>(0), -24, 24),
      shiftCents(YValueCell<double>(0), -100, 100, "{+0.1}") {}

YLFO::YLFO(YModulatorPlugin* owner, int32_t position)
    : YParameterLinkOwner(owner), frequency(YValueCell<double>(1.0), 0.001, 100), envelope(this),
      pitchModulation(YValueCell<double>(0)), transientModulation(YValueCell<double>(0)), plugin(owner),
      index(position) {
    DefineParameters();
    for (YRangedParameter* time :
         {static_cast<YRangedParameter*>(&follower.attack), static_cast<YRangedParameter*>(&follower.release),
          static_cast<YRangedParameter*>(&follower.hold), static_cast<YRangedParameter*>(&follower.rmsLength),
          static_cast<YRangedParameter*>(&follower.delay)})
        time->changed.ConnectHandler(this, &YLFO::OnFollowerTimeChanged);
    for (YRangedParameter* time : {static_cast<YRangedParameter*>(&envelope.detectorAttack),
                                   static_cast<YRangedParameter*>(&envelope.detectorRelease),
                                   static_cast<YRangedParameter*>(&envelope.detectorHold),
                                   static_cast<YRangedParameter*>(&envelope.rmsLength)})
        time->changed.ConnectHandler(this, &YLFO::OnDetectorTimeChanged);
}

YLFO::~YLFO() {
    // Leave the parameter events before the members go.
    DisconnectAll();
}

int32_t YLFO::GetAudioAbility() const noexcept {
    return plugin ? plugin->GetModulatorAudioAbility() : 0;
}

void YLFO::OnFollowerTimeChanged(YParameterEventRecord*) {
    followerChanged.store(true, std::memory_order_relaxed);
}

void YLFO::OnDetectorTimeChanged(YParameterEventRecord*) {
    detectorChanged.store(true, std::memory_order_relaxed);
}

void YLFO::DefineParameters() {
    ClearLinks();
    mode = kNormal;
    enabledSeen = false;
    restoreWhenDisabled = false;
    phaseSyncGroup = 0;
    phase = 1.0;
    followerValue = envelopeValue = 0;
    feedbackChannel = 0;
    midiResetSeen = false;
    transientMode = kEnhanced;
    followerChanged.store(false, std::memory_order_relaxed);
    detectorChanged.store(false, std::memory_order_relaxed);
}

void YLFO::CreateShapeAndEnvelopeParameters() {}

void YLFO::ProcessNote(const YMIDINoteEvent& event) {
    if (!IsSwitchedOn()) return;
    YMIDIResetSettings::ProcessNote(event);
    ApplyNoteRules(event);
}

void YLFO::Retrigger() {
    if (IsSwitchedOn()) phase = YMIDIResetSettings::phase;
}
