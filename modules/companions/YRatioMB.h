#pragma once

#include "plugin/multiband/YAudioPluginMB.h"

// The multiband ratio module: six YRatio bands on the multiband base, with
// the main input and the side-chain.
// Threads: as YAudioPluginMB.
class YRatioMB : public YAudioPluginMB {
public:
    static constexpr int32_t kBands = 6;

    explicit YRatioMB(const YModuleDescription* description = nullptr);

    // The catalogue's factory (row "RatioMB").
    static YAudioPlugin* Create(const YModuleDescription* description);
};
