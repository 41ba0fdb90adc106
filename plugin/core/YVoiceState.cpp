#include "plugin/core/YVoiceState.h"

YCompositeVoiceState::~YCompositeVoiceState() {
    // The parts live inside this state's memory: ended, never freed.
    for (int32_t i = 0; i < partCount; ++i) GetPart(i).~YVoiceState();
}

void YCompositeVoiceState::Reset() noexcept {
    for (int32_t i = 0; i < partCount; ++i) GetPart(i).Reset();
}
