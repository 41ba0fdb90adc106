#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "parameters/YParameterKinds.h"
#include "parameters/YUnitValue.h"
#include "parameters/YValueScale.h"
#include "plugin/multiband/YCrossoverLimitParameter.h"
#include "plugin/multiband/YMultibandCrossover.h"
#include "plugin/multiband/YMultibandSettings.h"

class YParameterOwner;

// The parameters of a multiband module: its dry/wet, gains and crossover
// choices and shape values, and per band a gain, a panorama, mute and bypass
// switches and (below the last band) an edge; beside them the display values
// that show the edges in the modes that do not split by frequency.
// Threads: made, named and registered on the UI thread; read by blocks and
// by the crossover builds on either thread, as ranged parameters are.
class YMultibandParameters {
public:
    // The crossover shape values whose change the crossover follows.
    static constexpr int32_t kShapeCount = 6;
    // The stored names of "Crossover type" and "Crossover analog mode".
    static constexpr int32_t kTypeCount = 14;
    static constexpr int32_t kSlopeCount = 8;
    static const char* const kTypeNames[kTypeCount];
    static const char* const kSlopeNames[kSlopeCount];

    YMultibandParameters();
    YMultibandParameters(const YMultibandParameters&) = delete;
    YMultibandParameters& operator=(const YMultibandParameters&) = delete;

    // Names, ranges and defaults, registered with owner in the order hosts
    // number them: the module's values its options ask for, the crossover's,
    // then bandCount bands (gains, edges, panoramas, then mute and bypass
    // band by band). child: the module is another plug-in's (its "Dry"
    // starts at 0). UI thread.
    void Create(YParameterOwner& owner, const YMultibandSettings& settings, int32_t bandCount, bool child);
    // The default edges of n bands (of the band count made), gains and
    // panoramas at 0, nothing muted or bypassed.
    void ResetBands(int32_t n);
    // Fixed bands: the edges spread evenly over the decades from 20 Hz.
    void SpreadEdges(int32_t n);
    // The edges shown the way of a crossover mode; not on the audio thread.
    void ShowEdgesFor(int32_t mode);
    // The display value of the band edges in a mode; null for the frequency.
    const YValue* EdgeDisplayOf(int32_t mode) const noexcept;
    // The crossover's values as the parameters hold them now: type, slope,
    // the first bandCount - 1 edges and the shape values.
    void FillCrossoverSettings(YCrossoverSettings& settings, int32_t bandCount) const noexcept;

    YPercentParameter& DryWet() noexcept { return dryWet; }
    YPercentParameter& DryWet2() noexcept { return dryWet2; }
    YDecibelParameter& InputGain() noexcept { return inputGain; }
    YDecibelParameter& OutputGain() noexcept { return outputGain; }
    YDecibelParameter& TempGain() noexcept { return tempGain; }
    YPercentParameter& LevelSlope() noexcept { return levelSlope; }
    YPercentParameter& LevelValue() noexcept { return levelValue; }
    YDecibelParameter& Tone() noexcept { return tone; }
    YPercentParameter& Smoothing() noexcept { return smoothing; }
    YPercentParameter& SpectralResolution() noexcept { return spectralResolution; }
    YTimeParameter& TransientResolution() noexcept { return transientResolution; }
    YTimeParameter& TransientRelease() noexcept { return transientRelease; }
    YChoiceParameter& CrossoverType() noexcept { return crossoverType; }
    YChoiceParameter& AnalogMode() noexcept { return analogMode; }
    // levelSlope, tone, smoothing, transientRelease, transientResolution, spectralResolution.
    std::array<YRangedParameter*, kShapeCount> ShapeParameters() noexcept;

    // The bands made (every band plug-in has one) and their parameters.
    int32_t BandCount() const noexcept { return int32_t(bandGains.size()); }
    YDecibelParameter& BandGain(int32_t band) noexcept { return *bandGains[size_t(band)]; }
    YPanningParameter& BandPanorama(int32_t band) noexcept { return *bandPanoramas[size_t(band)]; }
    YBoolParameter& BandMute(int32_t band) noexcept { return *bandMutes[size_t(band)]; }
    YBoolParameter& BandBypass(int32_t band) noexcept { return *bandBypasses[size_t(band)]; }
    // The edge above band edge (one fewer than the bands).
    int32_t EdgeCount() const noexcept { return int32_t(bandEdges.size()); }
    YCrossoverLimitParameter& BandEdge(int32_t edge) noexcept { return *bandEdges[size_t(edge)]; }

    const YValue& PanoramaDisplay() const noexcept { return panoramaDisplay; }

private:
    YPercentParameter dryWet;
    YPercentParameter dryWet2;
    YDecibelParameter inputGain;
    YDecibelParameter outputGain;
    YDecibelParameter tempGain;
    YPercentParameter levelSlope;
    YPercentParameter levelValue;
    YDecibelParameter tone;
    YPercentParameter smoothing;
    YPercentParameter spectralResolution;
    YTimeParameter transientResolution;
    YTimeParameter transientRelease;
    YChoiceParameter crossoverType;
    YChoiceParameter analogMode;

    std::vector<std::unique_ptr<YDecibelParameter>> bandGains;
    std::vector<std::unique_ptr<YPanningParameter>> bandPanoramas;
    std::vector<std::unique_ptr<YBoolParameter>> bandMutes;
    std::vector<std::unique_ptr<YBoolParameter>> bandBypasses;
    std::vector<std::unique_ptr<YCrossoverLimitParameter>> bandEdges;

    // How the band edges show in the level and spectrum modes (v as the
    // decibels of v squared), the mid/side, parallel, tonal/transient and
    // serial modes (percent) and the panorama mode (a position).
    YSquaredGainValue levelDisplay{YValueCell<double>(1.0), 0.0, 1.0};
    YPercentValue plainDisplay{YValueCell<double>(0.0), 0.0, 1.0};
    YPanningValue panoramaDisplay{YValueCell<double>(0.0), -1.0, 1.0};
};
