#pragma once
#include <cstdint>

#include "gui/core/YControl.h"

class YCornerLayout;
class YScrollBar;

// A viewport onto a larger inner control ("ScrollerContainer", which the
// caller fills): a horizontal bar below and a vertical bar to the right move
// the inner control when it is larger than the viewport, and stretch it to
// the viewport when it is not.
// Threads: the GUI thread.
class YScrollerContainer : public YControl {
public:
    static constexpr uint8_t kHorizontal = 0x01, kVertical = 0x02;
    // Mode bits.
    static constexpr uint8_t kScrolling = 0x01, kRearrangeInner = 0x02, kWheelWithoutModifier = 0x04;

    YScrollerContainer(YControl* parent, const YString& id, uint8_t directions, int32_t type);

    YControl* GetInner() const noexcept { return inner; }
    YScrollBar* GetHorizontalBar() const noexcept { return horizontalBar; }
    YScrollBar* GetVerticalBar() const noexcept { return verticalBar; }

    // "hscrollbar" and "vscrollbar" show or hide a bar until the next arrange.
    void ReadAttributes(YXMLItem& element) override;
    // The inner control's minimal size in the directions that do not scroll.
    YPoint GetPreferredSize() override;
    void Arrange() override;
    void Refresh() override;
    // The wheel with a modifier (or always, by the mode) scrolls.
    int32_t OnEvent(YInputEvent& event) override;

    uint8_t directions = 0;
    uint8_t mode = kScrolling;

private:
    void OnScrollBarChanged(YControlRecord*);
    // Fits one bar to the client length and the content's minimal length;
    // the inner control's offset and length along that axis.
    void FitBar(YScrollBar& bar, bool active, int32_t client, int32_t content, int32_t& offset,
                int32_t& length);

    YScrollBar* horizontalBar = nullptr;
    YScrollBar* verticalBar = nullptr;
    YControl* inner = nullptr;
};
