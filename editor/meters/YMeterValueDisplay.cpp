#include "editor/meters/YMeterValueDisplay.h"

void YMeterValueDisplay::RestoreDefaults() {
    // The colour a value was made with is its own, not a stored setting.
    YMeterValue defaults(look.name);
    defaults.hasColour = look.hasColour;
    defaults.colour = look.colour;
    look = defaults;
}
