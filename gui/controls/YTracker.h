#pragma once
#include <cstdint>

#include "gui/controls/YDragValueControl.h"
#include "gui/style/YStyledControl.h"

class YTexturedStyle;

// The horizontal slider ("tracker"): a thumb dragged along a track. With a
// maximum bound it is an interval tracker: the left button edits the bottom
// limit, the right button the top one. A press jumps the value to the
// pointer; Ctrl or the middle button drags it finely by vertical moves.
// A textured style paints the track, its marked range and the pointers from
// the values it reads here, and says which value a position stands for and
// where the value button lies; under the neutral style the tracker paints a
// plain track and thumb of its own.
// Threads: the GUI thread.
class YTracker : public YValueControl, public YStyledControl {
public:
    static constexpr uint8_t kFineDrag = 0x01, kAbsoluteDrag = 0x02;

    YTracker(YControl* parent, const YString& id, YValueBase* value, bool ownValue,
             YValueBase* maximum = nullptr, bool ownMaximum = false);

    // The thumb's rectangle (control coordinates, inclusive): the style's
    // value button, where a press asks for text entry; the plain thumb of the
    // neutral style. The normalized value of a horizontal position, not
    // clamped, is the style's answer.
    YRect GetThumbRect(bool ofMaximum = false);
    double GetValueAt(int32_t x);

    YValueBase* GetStyleValue() const override { return value; }
    YValueBase* GetStyleMaxValue() const override { return maximum; }
    bool ShowsValueButton() const override { return (valueFlags & kThumbContent) != 0; }
    // The value text and bar, under the style's pointers.
    void PaintValueOverlay(YDrawer& drawer) override { YValueControl::Paint(drawer); }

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
// a press on its thumb (a textured style's value button) asks for text entry.
class YVTracker : public YDragValueControl, public YStyledControl {
public:
    YVTracker(YControl* parent, const YString& id, YValueBase* value, bool ownValue);

    YRect GetThumbRect();
    uint8_t GetResizable() override { return 1; }
    bool PaintDecoration(YDrawer& drawer) override;
    void GetHelpEntry(YXMLItem& item) override;
    bool IsTextEntryPoint(YPoint at) override;

    YValueBase* GetStyleValue() const override { return value; }
    bool ShowsValueButton() const override { return (valueFlags & kThumbContent) != 0; }
    void PaintValueOverlay(YDrawer& drawer) override { YDragValueControl::Paint(drawer); }
};
