#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "core/YString.h"
#include "dsp/YHarmonics.h"
#include "kernels/YBiquad.h"

class YChoiceParameter;
class YRangedParameter;

// The cut filters of the band equaliser: a high-pass and a low-pass cascade
// of up to ten sections, each designed from its frequency parameter (log10
// of Hz) and its slope choice ("Off", first order, then 2 to 20 poles in
// even steps: "HP 6" .. "HP 120", "LP 6" .. "LP 120").
// Threads: parameters and Design on the set-up and edit paths under the
// equaliser's lock; the cascades are run on the audio thread.
class YEqCutFilters {
public:
    static constexpr int32_t kCascadeSize = 10;
    static constexpr int32_t kTypeCount = 12;

    YEqCutFilters();
    ~YEqCutFilters();

    // Creates the four parameters; until then no cascade is ever designed.
    void CreateParameters();
    YRangedParameter* HighPassFrequency() noexcept { return highPassFrequency.get(); }
    YRangedParameter* LowPassFrequency() noexcept { return lowPassFrequency.get(); }
    YChoiceParameter* HighPassType() noexcept { return highPassType.get(); }
    YChoiceParameter* LowPassType() noexcept { return lowPassType.get(); }

    // Designs both cascades for the rate from the parameters; with off (a
    // listen mode holds) both stay off. A cut is active from 21 Hz up (high
    // pass) or to 19999 Hz (low pass), and only below 0.499 of the rate.
    void Design(double sampleRate, bool off);

    bool HighPassActive() const noexcept { return highPassActive; }
    bool LowPassActive() const noexcept { return lowPassActive; }
    int32_t HighPassCount() const noexcept { return highPassCount; }
    int32_t LowPassCount() const noexcept { return lowPassCount; }
    YBiquad* HighPassCascade() noexcept { return highPass.data(); }
    YBiquad* LowPassCascade() noexcept { return lowPass.data(); }
    const YBiquad& HighPassSection(int32_t i) const noexcept { return highPass[size_t(i)]; }
    const YBiquad& LowPassSection(int32_t i) const noexcept { return lowPass[size_t(i)]; }

    static const char* HighPassTypeName(int32_t index) noexcept;
    static const char* LowPassTypeName(int32_t index) noexcept;
    // The index of a slope keyword (case ignored), or -1.
    static int32_t FindHighPassType(const YString& text);
    static int32_t FindLowPassType(const YString& text);
    // Designs a cascade of slope index type at f: none for 0, one first-order
    // section for 1, type - 1 Butterworth sections above; returns the count.
    static int32_t DesignCascade(std::array<YBiquad, kCascadeSize>& cascade, int32_t type, double f,
                                 double fs, int32_t firstOrderType, int32_t secondOrderType);
    // Q of section j of an n-section Butterworth cascade, highest Q first.
    static double ButterworthQ(int32_t j, int32_t n) noexcept;

private:
    bool highPassActive = false;
    bool lowPassActive = false;
    std::array<YBiquad, kCascadeSize> highPass;
    int32_t highPassCount = kCascadeSize;
    std::array<YBiquad, kCascadeSize> lowPass;
    int32_t lowPassCount = kCascadeSize;
    std::unique_ptr<YRangedParameter> highPassFrequency;
    std::unique_ptr<YRangedParameter> lowPassFrequency;
    std::unique_ptr<YChoiceParameter> highPassType;
    std::unique_ptr<YChoiceParameter> lowPassType;
    // The values the parameters refer to.
    int32_t highPassIndex = 2;
    int32_t lowPassIndex = 2;
    double highPassLog = kEqMinFrequencyLog;
    double lowPassLog = kEqMaxFrequencyLog;
};
