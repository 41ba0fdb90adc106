#pragma once
#include <cstdint>

#include "core/YString.h"

class YXMLItem;

enum class YColorizeAlgorithm : int32_t {
    FullBrightness = 0,
    LinearBrightness = 1,
    BrightnessOnlySaturated = 2
};

// The colourise and adjustment settings that travel with a named image.
// Nothing of the record applies unless colorizeEnable is set. Reals: 1
// stands for the full range 255.
struct YImageAdjustments {
    bool colorizeEnable = false;
    uint32_t colorizeColour = 0xFF800000u;
    double brightness = 0;
    double contrast = 1;
    double saturation = 0;
    double hue = 0;
    bool colorizeSaturation = false;
    bool colorizeBrightness = false;
    YColorizeAlgorithm colorizeAlgorithm = YColorizeAlgorithm::FullBrightness;

    // True when applying the record changes pixels.
    bool IsActive() const noexcept;
    // The text that tells records apart (the adjusted copies' registry key).
    YString GetKeyText() const;
    // The description attributes "ColorizeEnable" to "ColorizeAlgorithm":
    // written only when they differ from the defaults; missing ones read as
    // the defaults.
    void Write(YXMLItem& item) const;
    void Read(const YXMLItem& item);
};
