#pragma once
#include "gui/core/YControl.h"

// A direction picked with the mouse: a circle with a line from its centre
// that a left click or drag points at the mouse. The value is a unit vector
// (x to the right, y down), held by the control or by an owner's pair.
// Threads: the GUI thread.
class YVectorEditor : public YControl {
public:
    // outside: the owner's pair of x and y, or null for the control's own.
    YVectorEditor(YControl* parent, const YString& id, double* outside = nullptr);

    // Stores and normalises the pair unless it equals the current one within
    // 1e-10; a pair that is not finite is ignored.
    void SetVector(double x, double y);
    double GetX() const noexcept { return pair[0]; }
    double GetY() const noexcept { return pair[1]; }

    void ReadAttributes(YXMLItem& element) override;
    YPoint GetPreferredSize() override;
    void Paint(YDrawer& drawer) override;
    int32_t OnEvent(YInputEvent& event) override;
    void GetHelpEntry(YXMLItem& item) override;
    bool WriteWindowState(YXMLItem& element) override;
    void RestoreWindowState(YXMLItem& element) override;

    bool valueSet = false;

private:
    double own[2] = {0.0, 0.0};
    double* pair;
};
