#pragma once
#include <cstdint>

// What a multiband module is made with and stores beside its parameters: the
// option bits its derived module chooses (which parameters exist, fixed
// bands, band latency alignment, a switchable master) and the switches of its
// state ("DryWetAffectsInputGain" to "CollapsedMultiBandMeters", the pins of
// the dry/wet values at their ends).
// Threads: chosen by the constructor of the derived module, read and stored
// on the UI thread; the block processing reads them.
struct YMultibandSettings {
    // mbOptions bits.
    static constexpr uint8_t kFixedBands = 0x01;
    static constexpr uint8_t kHasDryWet = 0x08;
    static constexpr uint8_t kHasDryWet2 = 0x10;
    static constexpr uint8_t kHasInputGain = 0x20;
    static constexpr uint8_t kHasOutputGain = 0x40;
    static constexpr uint8_t kHasTempGain = 0x80;
    // mbOptions2 bits.
    static constexpr uint8_t kDefaultMBDryWetAffectsInputGain = 0x02;
    static constexpr uint8_t kDefaultMBDryWetAffectsOutputGain = 0x04;
    static constexpr uint8_t kBandLatencyDelays = 0x08;
    static constexpr uint8_t kMasterSwitchable = 0x40;

    bool Has(uint8_t bit) const noexcept { return (mbOptions & bit) != 0; }
    bool Has2(uint8_t bit) const noexcept { return (mbOptions2 & bit) != 0; }

    int32_t defaultBandCount = 3;
    uint8_t mbOptions = kHasDryWet | kHasInputGain | kHasOutputGain;
    uint8_t mbOptions2 = kMasterSwitchable;
    bool dryWetAffectsInputGain = true;
    bool dryWetAffectsInputPan = true;
    bool mbDryWetAffectsInputGain = false;
    bool mbDryWetAffectsOutputGain = true;
    float outputGainFactor = 1.0f;
    bool filterSideChain = true;
    bool masterEnabled = true;
    bool collapsedBandEditor = false;
    bool collapsedMultiBandMeters = true;
    bool dryWetPinnedDry = false, dryWetPinnedWet = false;
    bool dryWet2PinnedDry = false, dryWet2PinnedWet = false;
    double tempGainFactor = 1.0;
};
