#pragma once
#include <cstdint>

#include "gui/controls/YDragValueControl.h"

// The horizontal slider ("tracker"): a thumb dragged along a track. With a
// maximum bound it is an interval tracker: the left button edits the bottom
// limit, the right button the top one. A press jumps the value to the
// pointer; Ctrl or the middle button drags it finely by vertical moves.
// Threads: the GUI thread.
class YTracker : public YValueControl {
public:
    static constexpr uint8_t kFineDrag = 0x01, kAbsoluteDrag = 0x02;

    YTracker(YControl* parent, const YString& id, YValueBase* value, bool ownValue,
             YValueBase* maximum = nullptr, bool ownMaximum = false);

    // The track's geometry, until the style answers it: the thumb's
    // rectangle (control coordinates, inclusive) and the normalized value
    // of a horizontal position, not clamped.
    YRect GetThumbRect(bool ofMaximum = false);
    double GetValueAt(int32_t x);

    uint8_t GetResizable() override { return 1; }
    bool PaintDecoration(YDrawer& drawer) override;
    int32_t OnEvent(YInputEvent& event) override;
    int32_t GetMouseCursor(YPoint at, const YBitmap*& custom) override;
    void GetHelpEntry(YXMLItem& item) override;

    uint8_t dragState = 0;
    YPoint dragStart;
    double savedPosition = 0;

private:
    bool OnThumb(YPoint at);
    void FineDragTo(YPoint at, const YInputEvent& event);
    int32_t OnKey(const YInputEvent& event);
};

// The vertical slider ("vtracker"): operated as a knob, by vertical drags;
// a press on its thumb asks for text entry.
class YVTracker : public YDragValueControl {
public:
    YVTracker(YControl* parent, const YString& id, YValueBase* value, bool ownValue);

    YRect GetThumbRect();
    uint8_t GetResizable() override { return 1; }
    bool PaintDecoration(YDrawer& drawer) override;
    void GetHelpEntry(YXMLItem& item) override;
    bool IsTextEntryPoint(YPoint at) override;
};
