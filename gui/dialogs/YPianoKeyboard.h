#pragma once
#include <cstdint>
#include <vector>

#include "gui/core/YControl.h"
#include "runtime/YEvent.h"

class YRepeatButton;
class YZoomer;

// A piano keyboard on which the user marks keys: with a marks array (one
// byte per key) a click toggles the key; without one a click makes it the
// current key, an int that may live in the owner (SetKeyLink). Keys are laid
// out 112 pixels an octave before the style's scale and the zoom, or
// stretched to the control's width; a wider keyboard scrolls by the wheel,
// by border buttons (scroll kind 1) or by a zoomer below it (kinds 2 and 3,
// which also zooms by Ctrl and the wheel).
// Threads: the GUI thread.
class YPianoKeyboard : public YControl {
public:
    // Option bits.
    static constexpr uint8_t kOwnsMarks = 0x01, kOwnsHighlights = 0x02, kFitToWidth = 0x04,
                             kOctaveLabels = 0x08, kFollowKey = 0x10, kHasZoomer = 0x20;
    static constexpr int32_t kOctaveWidth = 112;

    // scrollKind 0 stretches the keyboard to the width; 1 to 3 scroll.
    YPianoKeyboard(YControl* parent, const YString& id, int32_t scrollKind);
    ~YPianoKeyboard() override;

    // The current key follows target (null: the control's own value); with
    // scrollToKey the view moves to it. The key is held to 0 .. KeyCount - 1
    // wherever it is read.
    void SetKeyLink(int32_t* target, bool scrollToKey);
    int32_t GetKey() const noexcept;
    void ScrollToKey(int32_t key);
    void ScrollTo(int32_t position);
    // Owned arrays of KeyCount bytes (made when missing).
    uint8_t* UseOwnMarks();
    uint8_t* UseOwnHighlights();

    YPoint GetPreferredSize() override;
    void Arrange() override;
    void Paint(YDrawer& drawer) override;
    int32_t OnEvent(YInputEvent& event) override;
    void GetHelpEntry(YXMLItem& item) override;

    // The colour of a key's top (raised by 20) and of a white key's bottom
    // (lowered by 40): the largest channel moves, the others scale with it.
    static uint32_t Lighter(uint32_t colour) noexcept;
    static uint32_t Darker(uint32_t colour) noexcept;
    // The key under the mouse: lighter by 20, alpha 20 higher.
    static uint32_t Hovered(uint32_t colour) noexcept;
    // The key at a point of the last paint, or -1.
    int32_t KeyAt(YPoint at) const noexcept;

    // Children of the keyboard, or null.
    YZoomer* Zoomer = nullptr;
    YRepeatButton* LeftButton = nullptr;
    YRepeatButton* RightButton = nullptr;
    int32_t ScrollValue = 0;
    int32_t* Scroll = &ScrollValue;
    bool ScrollChanged = false;
    int32_t KeyValue = 0;
    int32_t* Key = &KeyValue;
    bool KeyChanged = false;
    int32_t ZoomValue = 1;
    int32_t* Zoom = &ZoomValue;
    bool ZoomChanged = false;
    std::vector<YRect> UpperRects;
    std::vector<YRect> LowerRects;
    uint8_t* MarkedKeys = nullptr;
    uint8_t* HighlightedKeys = nullptr;
    const char* const* OctaveNames = nullptr;
    YEvent<YControlRecord> KeyClicked;
    struct RoleColor {
        int32_t index;
        uint32_t own;
    };
    RoleColor MarkedColor{2, 0}, HighlightColor{4, 0}, MarkedHighlightColor{3, 0};
    uint8_t Options = 0;
    int32_t FirstOctave = -1;
    int32_t KeyCount = 128;
    int32_t KeyHeight = 0;
    int32_t HoverKey = -1;

private:
    void CreateBorderButtons();
    void CreateZoomer(int32_t scrollKind);
    void OnZoomIn(YControlRecord*);
    void OnZoomOut(YControlRecord*);
    void OnZoomerChanged(YControlRecord*);
    // The zoomer's range over the unzoomed keyboard, its position kept and
    // the span one control width.
    void UpdateZoomerRange();
    // The scroll position; with a zoomer first taken from it.
    int32_t CurrentScroll();
    // Where the keys lie in control coordinates: the client area when the
    // keyboard has border buttons or a zoomer, else the whole control.
    YRect KeyArea() const noexcept;
    // The full width of the keyboard at the current zoom.
    int32_t FullWidth(int32_t octave) const noexcept;
    int32_t ControlWidth() const noexcept;
    int32_t GetZoom() const noexcept;
    void LayoutKeys(YDrawer& drawer, int32_t top, int32_t bottom);
    uint32_t RoleColour(YDrawer& drawer, const RoleColor& role) const;
    void ResizeArrays();
    // Scaled by the style of the control's window, identity without one.
    int32_t StyleScaleX(int32_t length) const;
    int32_t StyleScaleY(int32_t length) const;

    int32_t laidOutCount = 0;
};
