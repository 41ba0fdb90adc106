#pragma once
#include <cstdint>

#include "core/YString.h"
#include "gui/core/YControl.h"

// What a set-value area drives: in the product, the editor's
// multiparameter (which lives above the GUI and implements this).
class YSetValueTarget {
public:
    virtual ~YSetValueTarget() = default;
    // The normalized position a typed value stands for.
    virtual double TextToNormalized(const YString& text) const = 0;
    // Sets the value; a change below 1e-8 is ignored.
    virtual void SetValueNormalized(double x) = 0;
    // Makes the moving value equal to the value at once, without a ramp.
    virtual void JumpToValue() = 0;
    // An edit by the user: the edit event fires and the host is told.
    virtual void NotifyEdit() = 0;
};

// The "set" area of a skinned editor: paints nothing and, on a left press,
// sets its target to one fixed value ("ratio", else "value" read by the
// target) and tells the host, even when the value did not change.
// Threads: the GUI thread.
class YSkinSetValue : public YControl {
public:
    YSkinSetValue(YControl* parent, const YString& id, YSetValueTarget* target);

    // Throws when "value" or "size" is missing.
    virtual void ReadSkin(YXMLItem& element);
    // No style decoration either: a set area lies over the editor's image.
    bool PaintDecoration(YDrawer&) override { return false; }
    void Paint(YDrawer&) override {}
    int32_t OnEvent(YInputEvent& event) override;
    int32_t GetMouseCursor(YPoint at, const YBitmap*& custom) override;

    // Not owned.
    YSetValueTarget* parameter = nullptr;
    YString valueText;
    // Negative: valueText gives the value.
    double ratio = -1.0;
};
