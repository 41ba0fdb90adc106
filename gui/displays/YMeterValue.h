#pragma once
#include <cstdint>

#include "core/YString.h"

class YControl;
struct YXMLStore;

// What the control that draws a meter value gets from it.
struct YMeterValueStyle {
    bool active = false;
    double alpha = 0;
    uint32_t colour = 0;
    double fillAlpha = 0, lineAlpha = 0;
    int32_t lineWidth = 0;
    bool marks = false;
    int32_t markRadius = 0;
};

// A named meter display value: whether it shows, and how its curve looks.
// Threads: the GUI thread.
class YMeterValue {
public:
    explicit YMeterValue(const YString& name) : name(name) {}
    virtual ~YMeterValue() = default;

    // "Visible" and "Alpha" when they differ from their defaults, "Color"
    // (hexadecimal) when the value has a colour and it differs; missing keys
    // read the defaults.
    virtual void Store(YXMLStore& store);
    // The drawing state, or only active cleared while the meters are off.
    // The colour is brought to the background's brightness: t = the
    // background's brightest channel when that is 128 or more, else
    // min(the colour's brightest, 128); each channel * t / brightest. The
    // background's colour is its style colour 0.
    void ApplyStyle(YMeterValueStyle& style, bool metersEnabled, YControl* background) const;
    static uint32_t AdjustToBackground(uint32_t colour, uint32_t background) noexcept;

    YString name;
    bool shown = true;
    bool enabled = true;
    double alpha = 0.5;
    bool hasColour = false;
    uint32_t colour = 0;
    double fillAlpha = 0.5;
    double lineAlpha = 1.0;
    int32_t lineWidth = 1;
    int32_t markRadius = 0;
};
