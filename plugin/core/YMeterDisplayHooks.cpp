/*
 * Copies the source's current value; without a source the last one stays.
 */
#include "plugin/core/YMeterDisplayHooks.h"

void YMeterDisplayStandIn::Update() {
    if (source) value = source->GetCurrent();
}
