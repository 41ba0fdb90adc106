#pragma once

#include "plugin/multiband/YAudioPluginMB.h"

// The multiband saturator: six YSaturator bands on the multiband base (the
// product's chain holds one with four "Analog" bands at "24dB/oct").
// Threads: as YAudioPluginMB.
class YSaturatorMB : public YAudioPluginMB {
public:
    static constexpr int32_t kBands = 6;

    explicit YSaturatorMB(const YModuleDescription* description = nullptr);

    // The catalogue's factory (rows "SaturatorMB" and "SatMB").
    static YAudioPlugin* Create(const YModuleDescription* description);
};
