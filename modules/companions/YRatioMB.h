#pragma once

#include "modules/companions/YCompanionMB.h"

class YRatio;

// The multiband ratio module: six YRatio bands on the multiband base, with
// the main input and the side-chain.
// Threads: as YAudioPluginMB.
class YRatioMB : public YCompanionMB<YRatio> {
public:
    explicit YRatioMB(const YModuleDescription* description = nullptr);

    // The catalogue's factory (row "RatioMB").
    static YAudioPlugin* Create(const YModuleDescription* description);
};
