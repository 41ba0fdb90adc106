#pragma once
#include <cstdint>

#include "kernels/VecFloatArray.h"
#include "parameters/YParameterKinds.h"
#include "plugin/core/YBlockGain.h"

class YUtilitySetup;

// What the utility does to its channels as a whole: the Basic section
// (volumes, gain, panoramas with a pan law, inversion, swap, the silence
// switches) and the mid/side Coder section.
// Threads: made on the UI thread; the block steps on the audio thread, where
// they never allocate, wait or throw. The block steps are inline: every block
// runs them, most of them switched off, and their calls showed at small blocks.
class YUtilityChannels {
public:
    YUtilityChannels();

    // The Basic section's parameters, and later (the last section) the Coder's.
    void CreateBasic(YUtilitySetup& setup);
    void CreateCoder(YUtilitySetup& setup);

    // Whether a silence switch applies to the transport's state.
    bool IsSilenced(bool playing, bool offline) const noexcept {
        return (playing && silencePlaybackOn.IsOn()) || (!playing && silencePlaybackOff.IsOn()) ||
               (offline && silenceOffline.IsOn()) || (!offline && silenceOnline.IsOn());
    }
    // The inputs into the outputs through the stereo width (a pair), the
    // volumes and gains and the panorama; right is null below two channels.
    void ApplyGains(YBlockGain& g, const float* const* inputs, float* const* outputs, int32_t channels,
                    int32_t n) noexcept {
        float* left = outputs[0];
        float* right = channels >= 2 ? outputs[1] : nullptr;
        if (channels == 2)
            g.ApplyStereoWidth(panoramaLeft, panoramaRight, inputs, outputs, n, false);
        else
            g.CopyChannels(inputs, outputs, n);
        g.ApplyGain(volume, outputs, outputs, n, 1.0, false);
        g.ApplyGain(gain, outputs, outputs, n, 1.0, false);
        g.ApplyGainToChannel(volumeLeft, left, left, n, 1.0, false);
        if (right) {
            g.ApplyGainToChannel(volumeRight, right, right, n, 1.0, false);
            ApplyPanorama(left, right, n);
        }
    }
    // The inversion switches and the swap, in place; right may be null.
    void InvertAndSwap(float* left, float* right, int32_t n) noexcept {
        if (invertLeft.IsOn()) VecNegate(left, n);
        if (right && invertRight.IsOn()) VecNegate(right, n);
        if (right && swapLeftRight.IsOn()) VecSwap(left, right, n);
    }
    // The Coder section on a pair, in place, when it is on.
    void Code(float* left, float* right, int32_t n) noexcept {
        if (coder.IsOn()) CodePair(left, right, n);
    }

    YSectionParameter& Basic() noexcept { return basic; }
    YSquaredGainParameter& Volume() noexcept { return volume; }
    YDecibelParameter& Gain() noexcept { return gain; }
    YPanningParameter& Panorama() noexcept { return panorama; }
    YDecibelParameter& PanLaw() noexcept { return panLaw; }
    YPanningParameter& PanoramaLeft() noexcept { return panoramaLeft; }
    YPanningParameter& PanoramaRight() noexcept { return panoramaRight; }
    YSquaredGainParameter& VolumeLeft() noexcept { return volumeLeft; }
    YSquaredGainParameter& VolumeRight() noexcept { return volumeRight; }
    YBoolParameter& InvertLeft() noexcept { return invertLeft; }
    YBoolParameter& InvertRight() noexcept { return invertRight; }
    YBoolParameter& SwapLeftRight() noexcept { return swapLeftRight; }
    YBoolParameter& SilencePlaybackOn() noexcept { return silencePlaybackOn; }
    YBoolParameter& SilencePlaybackOff() noexcept { return silencePlaybackOff; }
    YBoolParameter& SilenceOnline() noexcept { return silenceOnline; }
    YBoolParameter& SilenceOffline() noexcept { return silenceOffline; }
    YSectionParameter& Coder() noexcept { return coder; }
    YChoiceParameter& CoderMode() noexcept { return coderMode; }

private:
    // The panorama with the pan law on the pair, in place.
    void ApplyPanorama(float* left, float* right, int32_t n) noexcept;
    // The Coder's mode on the pair, in place.
    void CodePair(float* left, float* right, int32_t n) noexcept;

    YSectionParameter basic;
    YSquaredGainParameter volume;
    YDecibelParameter gain;
    YPanningParameter panorama;
    YDecibelParameter panLaw;
    YPanningParameter panoramaLeft;
    YPanningParameter panoramaRight;
    YSquaredGainParameter volumeLeft;
    YSquaredGainParameter volumeRight;
    YBoolParameter invertLeft;
    YBoolParameter invertRight;
    YBoolParameter swapLeftRight;
    YBoolParameter silencePlaybackOn;
    YBoolParameter silencePlaybackOff;
    YBoolParameter silenceOnline;
    YBoolParameter silenceOffline;
    YSectionParameter coder;
    YChoiceParameter coderMode;
};
