#pragma once
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "gui/core/YControl.h"

class YDrawer;
class YSwitchItem;
class YTexturedStyle;
struct YStyleCaptionElement;

// The caption-button flags of a control (YControl::captionButtons).
namespace YCaptionButtonFlags {
constexpr uint8_t kClose = 0x01;
constexpr uint8_t kMaximize = 0x02;
constexpr uint8_t kMinimize = 0x04;
constexpr uint8_t kCollapse = 0x10;
} // namespace YCaptionButtonFlags

// A button of a caption band: a standard icon (the style's mask, or a
// drawn sign while the style has no icon set), clicked on a left release
// over it.
class YCaptionButton : public YControl {
public:
    // Standard icons of the caption buttons.
    static constexpr int32_t kCloseIcon = 26, kMinimizeIcon = 29, kCollapseIcon = 31, kMaximizeIcon = 33;

    YCaptionButton(YControl* panel, const YString& id, int32_t icon, std::function<void()> click);
    int32_t OnEvent(YInputEvent& event) override;
    void Paint(YDrawer& drawer) override;
    // A switched button shows the pressed look.
    uint8_t GetEffectiveEnabled() override;

    // A standard icon, or -1 for a button that shows its text.
    int32_t icon;
    YString text;
    // A maximize button shows whether its window is maximized.
    bool switched = false;
    // From its item (see YSwitchItem::unswitchable).
    bool unswitchable = false;

private:
    // The icon centred in the area at the button's left.
    void PaintIcon(YDrawer& drawer, YPoint area);

    std::function<void()> click;
};

// The caption band's panel: the text area, then the buttons; a double click
// collapses or maximizes the captioned control.
class YCaptionPanel : public YControl {
public:
    YCaptionPanel(YControl* captioned, const YStyleCaptionElement* element);
    int32_t OnEvent(YInputEvent& event) override;

    const YStyleCaptionElement* element;
    YControl* textArea;
};

// What the style attaches to a captioned control (service tag "CCDE"):
// the panel, a child of the control, and its buttons.
class YCaptionButtons : public YControlService {
public:
    static constexpr uint32_t kTag = MakeServiceTag("CCDE");

    ~YCaptionButtons() override;
    // Places the panel in the band and shows a switch button per attached
    // item, then the buttons the control's flags, its window and its
    // collapsible flag allow; hides the panel when the control has no caption.
    void Arrange(YTexturedStyle& style, YControl& control);
    // The width the control's caption band needs to show its whole text
    // beside its item buttons and its window buttons (0 without a band).
    static int32_t MinimalWidth(YTexturedStyle& style, const YControl& control);

    YCaptionPanel* panel = nullptr;
    YCaptionButton* close = nullptr;
    YCaptionButton* minimize = nullptr;
    YCaptionButton* maximize = nullptr;
    YCaptionButton* collapse = nullptr;
    // The buttons of the control's switch items, in the items' order.
    std::vector<std::pair<YSwitchItem*, YCaptionButton*>> itemButtons;
    int32_t shown = 0;
};
