/*
 * Defines the parameters of the first and the last section of the utility and does the two pair
 * operations too long to be inline: the panorama and the mid/side coder. Both work in place on the
 * left and right outputs, the panorama at the end of the gain stage and the coder after every
 * other stage. The panorama keeps its last value in its own parameter, which is how one block's
 * glide starts where the previous one ended.
 */
#include "modules/companions/YUtilityChannels.h"

#include <algorithm>
#include <cmath>

#include "modules/companions/YUtilitySetup.h"
#include "parameters/YParameter.h"

namespace YUtilityChannelsDetail {

// The position in this list is the mode number CodePair switches on, so the items and its cases
// must keep the same order.
const char* const kCoderItems[] = {"Left+Right -> Mono+Stereo", "Mono+Stereo -> Left+Right",
                                   "Left+Right -> Mono",        "Left+Right -> Stereo",
                                   "Left+Right -> Left",        "Left+Right -> Right"};
// The choice parameter takes the address of a pointer to the list, which needs a named object with
// static lifetime; the array alone would not give that type.
const char* const* const kCoderList = kCoderItems;

constexpr uint32_t kPanColour = 0xFF007F7D;
// Serves twice in ApplyPanorama: as the smallest move that starts a glide, and as the distance
// from the centre below which nothing is applied.
constexpr double kUnchanged = 1e-10;

} // namespace YUtilityChannelsDetail

// The starting values match the defaults CreateBasic passes later, so a change to one belongs in
// both. They are neutral: full volumes, 0 dB, a centred panorama and a law of 6, which gives a
// level factor of 1. The 6 given to coderMode is the length of kCoderItems and must follow it.
YUtilityChannels::YUtilityChannels()
    : volume(YValueCell<double>(1.0), 0.0, 1.0), gain(YValueCell<double>(0.0), -24.0, 24.0),
      panorama(YValueCell<double>(0.0), -1.0, 1.0), panLaw(YValueCell<double>(6.0), -12.0, 12.0),
      panoramaLeft(YValueCell<double>(-1.0), -1.0, 1.0), panoramaRight(YValueCell<double>(1.0), -1.0, 1.0),
      volumeLeft(YValueCell<double>(1.0), 0.0, 2.0), volumeRight(YValueCell<double>(1.0), 0.0, 2.0),
      coderMode(YValueCell<int32_t>(0), &YUtilityChannelsDetail::kCoderList, 6) {}

void YUtilityChannels::CreateBasic(YUtilitySetup& setup) {
    using namespace YUtilityChannelsDetail;
    YParameter::SetupSection(
        basic, &setup.Owner(), YUtilitySetup::Text("Basic"), YUtilitySetup::Text("Basic"),
        YUtilitySetup::Text("<name>Basic panel</name> contains basic audio processing features."), 0);
    setup.Real(volume, 1.0, "Volume", "Volume",
               "<name>Volume</name> defines the input volume adjustment, which is an alternative to gain "
               "with a different range.");
    setup.Real(gain, 0.0, "Gain", "Gain", "<name>Input gain</name> defines the input gain.");
    setup.Real(panorama, 0.0, "Panorama", "panorama",
               "<name>Panorama</name> defines the panorama applied to the input.");
    setup.Real(panLaw, 6.0, "Panorama law", "panlaw2", YUtilitySetup::Named("P_PanLaw"));
    setup.Real(panoramaLeft, -1.0, "Panorama left", "panoramaleft",
               "<name>Panorama left</name> defines the panorama applied to the left channel only.");
    setup.Real(panoramaRight, 1.0, "Panorama right", "panoramaright",
               "<name>Panorama right</name> defines the panorama applied to the right channel only.");
    // The casts are needed because a braced list in a range-for must have one element type, and
    // these are two different parameter classes.
    for (YParameter* p : {static_cast<YParameter*>(&panorama), static_cast<YParameter*>(&panLaw),
                          static_cast<YParameter*>(&panoramaLeft), static_cast<YParameter*>(&panoramaRight)})
        p->Display().color = kPanColour;
    setup.Real(volumeLeft, 1.0, "Volume left", "VolumeLeft",
               "<name>Volume left</name> defines the input volume adjustment for the left channel.");
    setup.Real(volumeRight, 1.0, "Volume right", "VolumeRight",
               "<name>Volume right</name> defines the input volume adjustment for the right channel.");
    panLaw.SetVersion(800);
    for (YParameter* p : {static_cast<YParameter*>(&panoramaLeft), static_cast<YParameter*>(&panoramaRight)})
        p->SetVersion(62);
    for (YParameter* p : {static_cast<YParameter*>(&volumeLeft), static_cast<YParameter*>(&volumeRight)})
        p->SetVersion(90700);
    setup.Toggle(
        invertLeft, "Invert left channel", "InvertLeft",
        "<name>Invert left channel</name> inverts the sign of all samples in the left channel. It is "
        "useful when processing recordings, that are out-of-phase. It should not be used as a form "
        "of stereo-expansion.",
        0);
    setup.Toggle(invertRight, "Invert right channel", "InvertRight",
                 "<name>Invert right channel</name> inverts the sign of all samples in the right channel. It "
                 "is useful when processing recordings, that are out-of-phase. It should not be used as a "
                 "form of stereo-expansion.",
                 0);
    setup.Toggle(swapLeftRight, "Swap left and right", "SwapLeftRight",
                 "<name>Swap left and right</name> swaps samples between the left and right channels.", 0);
    setup.Toggle(silencePlaybackOn, "Silence when playback is ON", "SilencePlaybackOn",
                 "<name>Silence when playback is ON</name> makes the output of the plugin silent when the "
                 "playback is enabled and can be useful for creating narrated videos for example.",
                 81000);
    setup.Toggle(silencePlaybackOff, "Silence when playback is OFF", "SilencePlaybackOff",
                 "<name>Silence when playback is OFF</name> makes the output of the plugin silent when the "
                 "playback is disabled and can be useful for creating narrated videos for example.",
                 81000);
    setup.Toggle(
        silenceOnline, "Silence when REALTIME", "SilenceOnline",
        "<name>Silence when REALTIME</name> makes the output of the plugin silent when the playback "
        "mode is 'realtime'. Professional hosts do NOT set this flag when rendering the final output "
        "in higher than realtime speed.",
        150000);
    setup.Toggle(silenceOffline, "Silence when OFFLINE", "SilenceOffline",
                 "<name>Silence when OFFLINE</name> makes the output of the plugin silent when the playback "
                 "mode is 'offline'. Professional hosts set this flag when rendering the final output in "
                 "higher than realtime speed.",
                 150000);
}

// Kept apart from CreateBasic because the module creates this section last, after the
// expression's, and hosts number the parameters in that order.
void YUtilityChannels::CreateCoder(YUtilitySetup& setup) {
    setup.Section(coder, "Coder", "Coder",
                  "<name>Coder panel</name> contains operations for encoding and decoding the audio signal "
                  "between different representations.");
    setup.Choice(coderMode, "Mode", "CoderMode",
                 "<name>Mode</name> defines type of the encoding to perform. It lets you convert the input "
                 "into mid/side representation, so that you can use it in other plugins for example. It also "
                 "lets you audition the mid, side, left or right channels.");
}

// Pans the pair by the current value, gliding over the block when it has moved. The law setting is
// relative to 6 dB: 6 gives k0 = 1, 0 gives about 0.501 and 12 about 1.995. With k0 = 0.501 and
// the panorama halfway to one side, the scale is 1 - 0.499 * 0.5, about 0.75. Needs n above zero,
// as the step divides by it.
void YUtilityChannels::ApplyPanorama(float* left, float* right, int32_t n) noexcept {
    using namespace YUtilityChannelsDetail;
    // The law level scales both sides by 1 + (k0 - 1) |p|: 1 at the centre, k0 at the ends.
    const float k0 = float(std::pow(10.0, (panLaw.GetCurrentValue() - 6.0) / 20.0));
    // With a factor of 1 the law changes nothing, so the kernels without it are used; the
    // tolerance absorbs float rounding around the default of 6.
    const bool plain = std::fabs(k0 - 1.0f) < 1e-5f;
    const double p = panorama.GetCurrentValue();
    const double previous = panorama.GetRampStart();
    if (std::fabs(p - previous) >= kUnchanged) {
        // Remembered before the glide is rendered, and unclamped, so that the next block compares
        // like with like; a clamped copy would look like a move in every block if the value lay
        // outside -1 to 1.
        panorama.SetRampStart(p);
        const double start = std::clamp(previous, -1.0, 1.0);
        // Dividing by n puts the target one step past the last sample, where the next block
        // begins. From 0 to 0.5 over 256 samples the step is about 0.00195, and the last sample is
        // at about 0.498.
        const float step = float((std::clamp(p, -1.0, 1.0) - start) / double(n));
        if (plain)
            VecStereoMixRamp(left, right, left, right, n, 1.0f, 0.0f, float(start), step, false, nullptr);
        else
            VecStereoPanLawRamp(left, right, left, right, n, 1.0f, 0.0f, float(start), step, k0, 0.0f, false,
                                nullptr);
        return;
    }
    const float e = float(std::clamp(p, -1.0, 1.0));
    // At the centre the law's scale is 1 whatever k0 is, so the pair can be left as it is.
    if (std::fabs(e) < kUnchanged) return;
    if (plain)
        VecStereoMix(left, right, left, right, n, 1.0f, e, false, nullptr);
    else
        VecStereoPanLaw(left, right, left, right, n, 1.0f, e, k0, false, nullptr);
}

// Rewrites the pair according to the chosen mode. It sees the channels after inversion, swap,
// delay, math and expression, so left and right here mean the processed ones.
void YUtilityChannels::CodePair(float* left, float* right, int32_t n) noexcept {
    switch (coderMode.GetIndex()) {
    case 0:
        VecToMidSideHalf(left, right, left, right, n);
        break;
    case 1:
        VecFromMidSide(left, right, left, right, n);
        break;
    case 2:
    case 3: {
        // Both modes put one mono signal on both channels, half the sum or half the difference.
        // Left 0.8 and right 0.2 give 0.5 in mode 2 and 0.3 in mode 3. The right-hand side is
        // computed before either sample is overwritten, which is what lets the loop work in place.
        const float sign = coderMode.GetIndex() == 2 ? 1.0f : -1.0f;
        for (int32_t i = 0; i < n; ++i) left[i] = right[i] = (left[i] + sign * right[i]) * 0.5f;
        break;
    }
    case 4:
        // Auditioning one side overwrites the other channel, so both outputs carry the left
        // signal; mode 5 does the same with the right.
        std::copy(left, left + n, right);
        break;
    case 5:
        std::copy(right, right + n, left);
        break;
    default:
        break;
    }
}
