#include <algorithm>
#include <cmath>

#include "modules/dynamics/YZestraComp.h"
#include "plugin/core/YPluginUpdateRequests.h"

namespace YZestraCompUpdateDetail {

double DecibelsToGain(double db) {
    return std::pow(10.0, db / 20.0);
}

// The whole number of samples nearest to seconds x rate, never negative.
int32_t Samples(double seconds, double rate) {
    const double s = seconds * rate;
    if (!(s > 0)) return 0;
    return int32_t(std::min(std::rint(s), 2147483647.0));
}

} // namespace YZestraCompUpdateDetail

void YZestraComp::SetupGainSettings(double rate, double threshold, double takenBack) {
    using namespace YZestraCompUpdateDetail;
    YTransferFollowerSettings& s = gainSettings;
    const bool compensation = parameters.sideChainCompensation.IsOn();
    const double o2 = compensation ? 0.0 : parameters.outputGain2.GetCurrentValue();
    const double inputGain =
        DecibelsToGain(parameters.tempGain.GetCurrentValue() + parameters.drive.GetCurrentValue());
    followerInputGain = float(inputGain);

    static_cast<YFollowerSettings&>(s).SetDefaults();
    s.SampleRate = rate;
    s.Attack = 0;
    s.Release = 0;
    s.Threshold = threshold;
    s.RMSLength = 0;
    s.PeakHold = 0;
    s.TrueRMS = true;
    s.TrueHold = true;
    s.LimitLevel = false;
    s.AttackMode = YFollowerSettings::kFast;
    s.ReleaseMode = YFollowerSettings::kFast;
    // The level is the accumulator times the post gain; the wet part of the
    // audio is scaled by input x post x output gain (and the make-up).
    s.Depth = std::clamp(parameters.dryWet.GetCurrentValue(), 0.0, 1.0);
    s.InputGain = DecibelsToGain(parameters.postGain.GetCurrentValue());
    s.GainFactor = inputGain;
    // The make-up of "Maximize" is applied here from the curve read above,
    // so that the follower's set-up reads no curve itself.
    const double makeUp = compensation ? 0.0 : std::clamp(parameters.maximize.GetCurrentValue(), 0.0, 1.0);
    double full = 1.0;
    if (makeUp > 1e-8) full = transferCurve.ReadFullScale(s.Curve);
    s.OutputGain = DecibelsToGain(parameters.outputGain.GetCurrentValue() - takenBack + o2) *
                   (makeUp > 1e-8 ? makeUp / std::max(full, 1e-5) + (1 - makeUp) : 1.0);
    s.Normalize = 0.0;
    s.Invert = false;
    s.Domain = std::clamp(parameters.shapeMode.GetIndex(), int32_t(0), int32_t(2));
    s.UseSecondCurve = true;
    equalizer.dryWet = s.Depth;
    equalizer.updatePending.store(true, std::memory_order_relaxed);
}

void YZestraComp::SetupGainFollower(double rate, int32_t channels) {
    using namespace YZestraCompUpdateDetail;
    // The gain follower: the accumulator is its level, every channel on its own.
    int32_t lookAheadSamples = Samples(parameters.lookAhead.GetCurrentValue(), rate);
    const int32_t lookAheadRoom = channels > 0 ? gainChannelPointers[0]->LookAhead.GetReservedLength() : 0;
    if (lookAheadSamples > lookAheadRoom) {
        roomWanted.lookAhead.store(lookAheadSamples, std::memory_order_relaxed);
        Events().updateRequests.Raise(YPluginUpdateRequests::kUpdateSettings);
        lookAheadSamples = lookAheadRoom;
    }
    gainFollower.DetectorEnabled = false;
    gainFollower.SideChainAvailable = true;
    gainFollower.ChannelLink = 0.0;
    gainFollower.LookAheadSamples = lookAheadSamples;
    gainFollower.FloorAtThreshold = false;
    gainFollower.KeepRawLevels = true;
    gainFollower.SecondOutput = true;
    gainFollower.MaximumBlockLength = kChunk;
    gainFollower.Setup(gainSettings);
    // The channels read the follower's new coefficients and curves by
    // themselves; they are configured again only for a new look-ahead, as
    // that clears or re-spaces a line of up to a second.
    if (lookAheadSamples != configuredLookAhead) {
        for (int32_t c = 0; c < channels; ++c) gainFollower.ConfigureChannel(*gainChannelPointers[size_t(c)]);
        configuredLookAhead = lookAheadSamples;
    }
}

void YZestraComp::UpdateFollowerSlot(int32_t k, double rate, int32_t channels, double threshold) {
    using namespace YZestraCompUpdateDetail;
    FollowerSlot& slot = slots[size_t(k)];
    const FollowerParameters& f = parameters.followerParameters[size_t(k)];
    slot.active = f.section.IsOn();
    if (!slot.active) return;
    slot.working = slot.settings;
    YFollowerSettings& fs = slot.working;
    fs.SampleRate = rate;
    fs.Attack = f.attack.GetCurrentValue();
    fs.LevelFloor = parameters.superFastAttack.IsOn() ? threshold : 0.0;
    fs.Release = f.release.GetCurrentValue();
    fs.ReleaseMin = f.releaseMin.GetCurrentValue();
    fs.AutoReleaseSpeed = f.autoSpeed.GetCurrentValue();
    fs.Threshold = threshold;
    fs.RMSLength = f.rmsLength.GetCurrentValue();
    fs.PeakHold = f.peakHold.GetCurrentValue();
    fs.ReleaseTimeMode = std::clamp(f.releaseMode.GetIndex(), int32_t(0), int32_t(5));
    slot.follower.SetupCoefficients(fs);
    if (int32_t(slot.delays.size()) < channels) return;
    // A longer RMS window or hold ring than the detector holds is grown
    // by the next ProcessUpdate; until then the detector keeps its sizes.
    for (int32_t c = 0; c < channels; ++c)
        if (!slot.detectors[size_t(c)].ConfigureInPlace(slot.follower)) {
            roomWanted.detectors.store(true, std::memory_order_relaxed);
            Events().updateRequests.Raise(YPluginUpdateRequests::kUpdateSettings);
        }
    slot.preprocessor.SetSampleRate(rate);
    int32_t delaySamples = Samples(f.delay.GetCurrentValue(), rate);
    const int32_t room = channels > 0 ? slot.delays[0].GetReservedLength() : 0;
    if (delaySamples > room) {
        roomWanted.delay.store(std::max(roomWanted.delay.load(std::memory_order_relaxed), delaySamples),
                               std::memory_order_relaxed);
        Events().updateRequests.Raise(YPluginUpdateRequests::kUpdateSettings);
        delaySamples = room;
    }
    for (int32_t c = 0; c < channels; ++c) slot.delays[size_t(c)].SetLength(delaySamples);
}

void YZestraComp::UpdateProcessing() {
    const double rate = configuration.processingSampleRate;
    const int32_t channels = std::min(preparedChannels, int32_t(gainChannelPointers.size()));
    // The smallest threshold of the curve: the followers' and the gain follower's.
    const double threshold = transferCurve.Build(parameters, gainSettings.Curve, gainSettings.SecondCurve);
    SetupGainSettings(rate, threshold, transferCurve.TempGainTakenBack(parameters, threshold));
    SetupGainFollower(rate, channels);
    // An inactive slot keeps its state.
    for (int32_t k = 0; k < kFollowerCount; ++k) UpdateFollowerSlot(k, rate, channels, threshold);
    parameters.CollectUpdateValues(updatedValues, rate);
}
