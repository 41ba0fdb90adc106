#pragma once
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "parameters/YParameterKinds.h"
#include "parameters/YUnitValue.h"

class YUtilitySetup;

// A time in seconds on the square-law curve, shown in milliseconds.
class YTimeSquareParameter : public YRangedParameterOf<YTimeSquareValue> {
public:
    YTimeSquareParameter(double initial, double min, double max);
};

// The utility's recursive per-channel stages: the DC blocker (up to six
// one-pole high-pass stages), the RMS detector with its hold and the
// envelope detector, each in its own section.
// Threads: made on the UI thread; Prepare on the set-up path; the block steps
// on the audio thread, where they never allocate, wait or throw. Their
// switches are checked inline: every block passes them.
class YUtilityFilters {
public:
    YUtilityFilters();

    // The DC blocker's section; later the RMS and the Envelope sections.
    void CreateDCBlocker(YUtilitySetup& setup);
    void CreateDetectors(YUtilitySetup& setup);
    // State for channels, empty; the coefficients are recomputed.
    void Prepare(int32_t channels);

    // Each step runs on count channels in place when its section is on.
    void ProcessDCBlocker(float* const* channels, int32_t count, int32_t n) noexcept {
        if (!dcBlocker.IsOn()) return;
        for (int32_t c = 0; c < count; ++c) BlockDC(channels[c], n, &dcStages[size_t(c) * kDCStages]);
    }
    void ProcessDetectors(float* const* channels, int32_t count, int32_t n, double sampleRate) noexcept {
        UpdateCoefficients(sampleRate);
        if (rmsEnabled.IsOn()) ProcessRMS(channels, count, n);
        if (envelopeEnabled.IsOn()) ProcessEnvelope(channels, count, n);
    }
    // The samples the sections on ring for after the input ends.
    int64_t TailLength(double sampleRate) const noexcept;

    YSectionParameter& DCBlocker() noexcept { return dcBlocker; }
    YPercentParameter& DCQuality() noexcept { return dcQuality; }
    YChoiceParameter& DCAttenuation() noexcept { return dcAttenuation; }
    YSectionParameter& RMSEnabled() noexcept { return rmsEnabled; }
    YTimeSquareParameter& RMSLength() noexcept { return rmsLength; }
    YTimeParameter& RMSHold() noexcept { return rmsHold; }
    YSectionParameter& EnvelopeEnabled() noexcept { return envelopeEnabled; }
    YTimeParameter& Attack() noexcept { return attack; }
    YTimeParameter& Release() noexcept { return release; }

private:
    struct DCStage {
        double x1 = 0, y1 = 0;
    };
    static constexpr int32_t kDCStages = 6;

    // The detectors' coefficients follow their times; exp runs only when one moved.
    void UpdateCoefficients(double sampleRate) noexcept {
        const double times[4] = {rmsLength.GetCurrentValue(), rmsHold.GetCurrentValue(),
                                 attack.GetCurrentValue(), release.GetCurrentValue()};
        if (sampleRate != coefficientRate ||
            !std::equal(std::begin(times), std::end(times), coefficientTimes))
            ComputeCoefficients(times, sampleRate);
    }
    void ComputeCoefficients(const double (&times)[4], double sampleRate) noexcept;
    // One channel through the stages the attenuation asks for.
    void BlockDC(float* x, int32_t n, DCStage* stages) noexcept;
    void ProcessRMS(float* const* channels, int32_t count, int32_t n) noexcept;
    void ProcessEnvelope(float* const* channels, int32_t count, int32_t n) noexcept;

    YSectionParameter dcBlocker;
    YPercentParameter dcQuality;
    YChoiceParameter dcAttenuation;
    YSectionParameter rmsEnabled;
    YTimeSquareParameter rmsLength;
    YTimeParameter rmsHold;
    YSectionParameter envelopeEnabled;
    YTimeParameter attack;
    YTimeParameter release;

    // kDCStages per channel.
    std::vector<DCStage> dcStages;
    std::vector<double> rmsState;
    std::vector<double> envelopeState;
    // Coefficients, recomputed when their times change (audio thread).
    double coefficientTimes[4] = {-1, -1, -1, -1};
    double rmsC = 0, rmsH = 0, envelopeA = 0, envelopeR = 0;
    double coefficientRate = 0;
};
