#pragma once

#include "modules/companions/YCompanionMB.h"

class YSaturator;

// The multiband saturator: six YSaturator bands on the multiband base, with
// multiparameters and modulators of its own (the product's chain holds one
// with four "Analog" bands at "24dB/oct" whose mixes four random modulators
// move).
// Threads: as YAudioPluginMB.
class YSaturatorMB : public YCompanionMB<YSaturator> {
public:
    static constexpr int32_t kMultiParameters = 32;
    static constexpr int32_t kModulators = 4;

    explicit YSaturatorMB(const YModuleDescription* description = nullptr);

    // The catalogue's factory (rows "SaturatorMB" and "SatMB").
    static YAudioPlugin* Create(const YModuleDescription* description);
};
