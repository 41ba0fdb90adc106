#pragma once
#include <cstdint>

#include "core/YString.h"
#include "plugin/modular/YAudioPluginModular.h"
#include "product/YPluginCreationInfo.h"

// A modular plug-in with a side-chain input: the first of the product's
// classes. It fixes the generic limits of a product shell (multiparameters,
// modulators, buses); the product's description overrides them later.
// Threads: built and destroyed on the host's UI thread.
class YXXXPlugin : public YAudioPluginModular {
public:
    YXXXPlugin(const YPluginCreationInfo& info, int32_t processorSlots);

    const YString& GetSideChainName() const noexcept { return sideChainName; }
    int32_t GetProcessorSlots() const noexcept { return processorSlots; }

protected:
    // Input and output buses the product registers with its host channels.
    int32_t inputBusCount = 2;
    int32_t outputBusCount = 2;

private:
    YString sideChainName;
    int32_t processorSlots;
};
