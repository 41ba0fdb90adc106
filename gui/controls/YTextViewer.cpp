/*
 * Builds a scrolling, wrapping text view and, around it, a ready-made information window. The
 * YTextViewer constructor creates the text inside the scroller and, with autoSize, measures it,
 * lets InitialSize pick a shape and stores that as the minimal client size.
 * CreateInformationWindow opens a window, fills it with such a viewer and adds the buttons.
 */
#include "gui/controls/YTextViewer.h"

#include <cmath>

#include "graphics/YLabelContent.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YStaticControls.h"
#include "gui/core/OpenGLWindowPainter.h"
#include "gui/core/YControlLayout.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindowsModule.h"

YTextViewer::YTextViewer(YControl* parent, const YString& id, const YLabelRef& label, bool autoSize)
    : YScrollerContainer(parent, id, kVertical, 3) {
    new YOccupyBorderLayout(this, 10, 10, 10, 10);
    mode |= kWheelWithoutModifier;

    YLabelRef wrapping = label;
    YLabelContent& content = YLabelContent::WritableOf(wrapping);
    // Clears only the single-line bit and keeps the rest of the format; this must precede the
    // YStatic, which is built from this label.
    content.SetTextFormat(uint8_t(content.GetTextFormat() & ~YLabelContentInterface::kSingleLine));

    YControl* container = GetInner();
    text = new YStatic(container, YString::Static("static"), wrapping, false);
    text->layoutRatio = {100, 100};
    text->minimalClientSize.x = 200;
    text->Set(YControlFlag::Plastic);
    container->SetClientLayoutControl(text);
    if (!autoSize) return;

    YControl* window = GetRoot();
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    YRect area;
    if (system)
        area = window && window->Has(YControlFlag::HasNativeWindow) ? system->GetMonitorWorkArea(*window)
                                                                    : system->GetWorkAreaAtPoint(nullptr);
    PaintContextDrawer measuring(nullptr, text, {}, 0, 0);
    YLabelContent& shown = YLabelContent::WritableOf(*text->GetLabelRef());
    YPoint natural;
    shown.Measure(measuring, natural.x, natural.y);
    // On a 1920 x 1080 work area the limits are 960 and 540. A text of 300 x 800 gets the width
    // sqrt(960 * 800 * 300 / 540) = 653, and its wrapped height there, at most 540.
    const YPoint chosen =
        InitialSize(natural, {int32_t(area.Width()), int32_t(area.Height())},
                    [&](int32_t width) { return shown.GetHeightForWidth(measuring, width, nullptr); });
    const double scale =
        window && window->Has(YControlFlag::HasNativeWindow) ? YWindowSystem::ScaleOf(*window) : 1.0;
    // The size was chosen in scaled pixels and is stored unscaled: 653 at scale 1.5 becomes 435. A
    // zero, negative or non-finite scale counts as 1.
    const double inverse = scale > 0 && std::isfinite(scale) ? 1.0 / scale : 1.0;
    const YPoint unscaled{int32_t(std::rint(chosen.x * inverse)), int32_t(std::rint(chosen.y * inverse))};
    text->minimalClientSize = unscaled;
    minimalClientSize = unscaled;
}

YTextViewer* CreateTextViewer(YControl* parent, const YString& id, const YLabelRef& label, bool autoSize) {
    return new YTextViewer(parent, id, label, autoSize);
}

YControl* CreateInformationWindow(YControl& parent, const YString& id, const YLabelRef& label,
                                  const YString& title, bool withOkCancel, YButton** first,
                                  YButton** second) {
    YWindowsModule* module = parent.GetModule();
    auto* window = new YControl(module ? module->GetContextControl() : &parent, id);
    YControl* owner = parent.GetRoot();
    if (owner && owner->Has(YControlFlag::ContextRecord)) owner = nullptr;
    // Opened before the viewer is built, because the viewer's constructor asks its root window for
    // the monitor's work area and scale.
    window->OpenWindow(owner, title.IsEmpty() ? YString::Static("Information") : title, true, {0, 0}, {1, 1},
                       false);
    YTextViewer* viewer = CreateTextViewer(window, YString::Static("viewer"), label, true);
    viewer->controlType = 1;
    window->SetClientLayoutControl(viewer);
    if (withOkCancel) {
        YButton* cancel = window->AddOkCancelButtons(0, first, nullptr, nullptr);
        if (second) *second = cancel;
    } else {
        // Both out pointers are optional here, and second is set to null so the caller can tell
        // that there is no second button.
        YButton* close = window->AddCloseButton(nullptr);
        if (first) *first = close;
        if (second) *second = nullptr;
    }
    return window;
}
