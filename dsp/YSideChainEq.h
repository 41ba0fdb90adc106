#pragma once
#include <cstdint>

#include "dsp/YFilterBandGraph.h"

// The band equaliser of the side-chain filter: its filter update also turns
// the bands into the section list (the band's filter, the repeats of its
// order, the harmonic series of a gain band, or the listen sections that let
// the user hear what one band does).
// Threads: as YFilterBandGraph.
class YSideChainEq : public YFilterBandGraph {
public:
    // Rebuilds cascades and sections under Lock (exclusive), then posts
    // OnDisplayChanged. Nothing before a rate of at least 1 Hz.
    void UpdateFilters() override;
    // Appends the band's sections at inUse and advances it; gainFactor scales
    // every gain. The caller holds Lock.
    void BuildBandSections(YHarmonics& band, YFilterSectionList& list, int32_t& inUse, float gainFactor);

    // The equaliser's own work values; created and released here only.
    int32_t workCount = 2;
    double workValue = 170.0;

private:
    // Appends one designed section for the band.
    void AppendSection(YHarmonics& band, YFilterSectionList& list, int32_t& inUse, int32_t type, double gain,
                       double frequency, double q);
};
