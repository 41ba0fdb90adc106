#include "plugin/core/YSubBlockState.h"

#include <algorithm>

#include "plugin/core/YProcessingConfiguration.h"

void YSubBlockState::Size(const YProcessingConfiguration& c) {
    const size_t pointers =
        size_t(c.channelStride) * size_t(std::max({c.inputBusCount, c.outputBusCount, 1}));
    if (inputs.size() < pointers) inputs.assign(pointers, nullptr);
    if (outputs.size() < pointers) outputs.assign(pointers, nullptr);
}
