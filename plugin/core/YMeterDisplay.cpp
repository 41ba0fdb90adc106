/*
 * Copies the source's current value; without a source the last one stays.
 */
#include "plugin/core/YMeterDisplay.h"

void YMeterDisplay::Update() {
    if (source) value = source->GetCurrent();
}
