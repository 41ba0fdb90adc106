#pragma once
#include <cstdint>

#include "core/YString.h"

class YControl;

// What of the manual and screenshot generator the GUI core needs so far.
class YManualGenerator {
public:
    // The ids from the root down to the control, each cut to maximalLength
    // characters, joined by "_"; empty ids are left out.
    static YString GetControlPath(const YControl& control, int32_t maximalLength);
};
