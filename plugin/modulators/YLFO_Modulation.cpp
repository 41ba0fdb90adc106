/*
 * Hands the last processed block's value to the modulated parameters, mapped from -1..1 to 0..1,
 * so a stored 0 reads as 0.5; the single read and the filled buffer use the same formula and
 * therefore agree.
 */
#include <algorithm>

#include "platform/Ipp.h"
#include "plugin/modulators/YLFO.h"

YString YLFO::GetModulatorName() const {
    YString name("LFO ");
    name.Append(YString::FromInteger(index + 1));
    return name;
}

double YLFO::GetValue(YModulationContext&, YModulatorState*, YParameter&, int32_t, bool) {
    return 0.5 * GetLastValue() + 0.5;
}

void YLFO::RenderBlock(YModulationContext&, YModulatorState*, YParameter&, float* buffer, int32_t n) {
    if (buffer && n > 0) ippsSet_32f(float(0.5 * GetLastValue() + 0.5), buffer, n);
}

bool YLFO::IsConstantInBlock(YModulationContext&, YModulatorState*, int32_t) {
    // One value per sub-block: ProcessBlock runs before the block's parameters are read.
    return true;
}
