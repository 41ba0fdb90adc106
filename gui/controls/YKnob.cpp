/*
 * Builds three controls that each edit a YValueBase: a dial, a compact value field and a stepping
 * switcher, plus two helpers that add dials to an owner. The dial and the field leave the editing
 * to YDragValueControl and add sizes, hit areas and painting, while the switcher turns clicks,
 * wheel and keys into steps itself. Under a textured style the dial's size, text band and painting
 * come from the style, so the methods that branch on it must agree. The caption is shared state:
 * it is read and replaced under the control's lock.
 */
#include "gui/controls/YKnob.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/YDrawer.h"
#include "graphics/YLabelContent.h"
#include "gui/controls/YControlConstants.h"
#include "gui/core/OpenGLWindowPainter.h"
#include "gui/core/YAttributeAccess.h"
#include "gui/core/YExecuteOnChange.h"
#include "gui/layouts/YGridLayout.h"
#include "gui/layouts/YObjectLayout.h"
#include "gui/style/YTexturedStyle.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"

namespace yc = YControlConstants;

namespace {

// Both lengths are unscaled; the style's ScaleY and ScaleX convert them where they are used.
constexpr int32_t kKnobSide = 36;
constexpr int32_t kKnobGap = 6;
constexpr int32_t kIconRightTriangle = 8, kIconLeftTriangle = 9;
// The knob's travel: from 135 degrees left of the top to 135 right of it.
constexpr double kKnobSweep = 1.5 * std::numbers::pi;

void SetHelpTexts(YXMLItem& item, const char* name, const char* text) {
    YAttributeAccess::SetText(item, "controlname", YString::FromUtf8(name));
    YAttributeAccess::SetText(item, "control", YString::FromUtf8(text));
}

} // namespace

// --- Knob ---

YKnob::YKnob(YControl* parent, const YString& controlId, YValueBase* initial, bool ownValue)
    : YDragValueControl(parent, controlId, initial, ownValue) {
    controlType = 14;
    layoutRatio = {100, 0};
    Set(YControlFlag::RepaintOnPress);
}

YKnob* YKnob::Create(YControl* parent, const YString& caption, const YString& controlId, YValueBase* initial,
                     bool ownValue) {
    auto* knob = new YKnob(parent, controlId, initial, ownValue);
    knob->SetCaption(YLabelRef(caption, yc::kSingleLineText));
    return knob;
}

void YKnob::SetCaption(const YLabelRef& caption) {
    {
        // The lock covers just the label's replacement and is released before the two invalidating
        // calls below.
        YScopedLock hold(lock);
        captionLabel = caption;
        // Must follow the assignment, which replaces the whole label; set earlier, the format
        // would be lost.
        captionLabel.SetTextFormat(yc::kValueTextFormat);
    }
    InvalidateMinimalSize();
    InvalidateControl();
}

YLabelRef YKnob::GetCaptionLabel() const {
    YScopedLock hold(lock);
    return captionLabel;
}

void YKnob::ReadAttributes(YXMLItem& element) {
    YDragValueControl::ReadAttributes(element);
    // Without the attribute the caption set earlier stays.
    if (const YVariant* v = YAttributeAccess::Find(element, "label"))
        SetCaption(YLabelRef(v->GetString(), yc::kSingleLineText));
}

int32_t YKnob::KnobSide() const {
    return const_cast<YKnob*>(this)->GetStyleInstance().ScaleY(kKnobSide);
}

YPoint YKnob::GetPreferredSize() {
    // Comes before any measuring, because the label measured below holds the value text.
    UpdateValueText();
    // The style's knob element: the dial with its caption above and its
    // value text below.
    if (auto* textured = dynamic_cast<YTexturedStyle*>(&GetStyleInstance()))
        return textured->GetKnobLeastSize(*this);
    // The square knob, and right of it the caption over the value text.
    PaintContextDrawer measuring(nullptr, this, {}, 0, 0);
    YScopedLock hold(lock);
    int32_t captionWidth = 0, captionHeight = 0, valueWidth = 0, valueHeight = 0;
    YLabelRef caption = captionLabel;
    YLabelContent::WritableOf(caption).Measure(measuring, captionWidth, captionHeight);
    if (showValueText) {
        YLabelRef shown = label;
        YLabelContent::WritableOf(shown).Measure(measuring, valueWidth, valueHeight);
    }
    const int32_t text = std::max(captionWidth, valueWidth);
    // The side grows when the two texts stacked are taller than the knob. At scale 1 with two
    // texts 20 high and the wider one 50 wide, the side is max(36, 40) = 40 and the result is 40 +
    // 6 + 50 = 96 by 40. With no text to show, the gap is dropped too and the result is a square.
    const int32_t side = std::max(KnobSide(), captionHeight + valueHeight);
    return {side + (text > 0 ? GetStyleInstance().ScaleX(kKnobGap) + text : 0), side};
}

bool YKnob::IsTextEntryPoint(YPoint at) {
    const YPoint extent = GetEffectiveSize();
    // The style draws the value text in a band below the dial.
    if (auto* textured = dynamic_cast<YTexturedStyle*>(&GetStyleInstance())) {
        // A band of 0 means there is no value text to hit. In a control 80 high with a band of 15,
        // rows 65 to 79 count.
        const int32_t band = textured->GetKnobTextBands(*this).y;
        return band > 0 && at.x >= 0 && at.x < extent.x && at.y >= extent.y - band && at.y < extent.y;
    }
    // The plain knob fills a square as wide as the control is high, and the text starts right of
    // it: at 96 by 40, x from 41 to 95 counts. A control no wider than it is high has no such
    // area. This must stay in step with the side used by GetPreferredSize and PaintKnob.
    const int32_t height = IsCollapsed() ? collapsedSize.y : extent.y;
    return at.x > height && at.x < extent.x && at.y >= 0 && at.y < extent.y;
}

YString YKnob::GetKnobCaption() const {
    YScopedLock hold(lock);
    return captionLabel.GetText();
}

int32_t YKnob::GetKnobCaptionBorder() const {
    YScopedLock hold(lock);
    return YLabelContent::Of(captionLabel).borderX;
}

YString YKnob::GetKnobValueText() const {
    // Empty while the value text is hidden, in line with GetPreferredSize, which then reserves no
    // room for it.
    if (!showValueText) return {};
    YScopedLock hold(lock);
    return label.GetText();
}

bool YKnob::StylePaintsKnob() const {
    return dynamic_cast<const YTexturedStyle*>(&GetStyleInstance()) != nullptr;
}

void YKnob::Paint(YDrawer& drawer) {
    // Needed even when the style does the painting, since GetKnobValueText hands out the same
    // label.
    UpdateValueText();
    if (!StylePaintsKnob()) PaintKnob(drawer);
}

void YKnob::PaintKnob(YDrawer& drawer) {
    const YRect r = clientRect;
    // The smaller dimension limits the dial so that it fits the rectangle. It is centred
    // vertically but sits at the left edge, which leaves the rest of the width to the texts.
    const int32_t side = std::min(int32_t(r.Height()), int32_t(r.Width()));
    const YPoint centre{r.x1 + side / 2, r.y1 + int32_t(r.Height()) / 2};
    // Leaves a margin of 2 around the circle, so a side of 36 gives radius 16; the lower bound
    // keeps a tiny control from getting a zero or negative radius.
    const int32_t radius = std::max(side / 2 - 2, 2);
    const uint32_t ink = drawer.GetColor(1);
    const uint8_t state = GetEffectiveEnabled();
    drawer.FillCircle(centre, radius, yc::WithAlpha(ink, state & 0x04 ? 0x40 : 0x2C),
                      YMixingMode::AlphaBlend);
    drawer.Circle(centre, radius, yc::WithAlpha(ink, 0x70), YMixingMode::AlphaBlend);
    // Without a value the dial is just the disc and its ring; the caption is still painted below.
    if (value) {
        // The arc from the origin to the value, and the pointer.
        const auto pointAt = [&](double x, double reach) {
            // Maps a normalized value to an angle from the top: 0 gives -135 degrees, 0.5 gives 0
            // and 1 gives 135. Sine drives x and minus cosine drives y because y grows downwards,
            // so angle 0 points up.
            const double angle = -0.75 * std::numbers::pi + x * kKnobSweep;
            return YPointF{float(centre.x + std::sin(angle) * reach),
                           float(centre.y - std::cos(angle) * reach)};
        };
        // The arc starts at the value's origin, not at the left end of the travel. With origin 0.5
        // and value 0.25 it runs from the top back to -67.5 degrees; the differences below are
        // then negative and need no separate case.
        const double origin = value->GetOriginNormalized(), now = value->GetSteppedNormalized();
        const YLinePen arc{GetValueBarColor() | 0xFF000000u, std::max(side / 12, 2), YMixingMode::AlphaBlend};
        const int32_t segments = 24;
        // The arc is made of 24 straight pieces. Over the full travel each spans 270 / 24 = 11.25
        // degrees, and shorter arcs get finer pieces.
        for (int32_t i = 0; i < segments; ++i) {
            const double a = origin + (now - origin) * i / segments,
                         b = origin + (now - origin) * (i + 1) / segments;
            drawer.LineF(pointAt(a, radius - 1.5), pointAt(b, radius - 1.5), arc);
        }
        const YLinePen pointer{yc::WithAlpha(ink, 0xE0), std::max(side / 16, 2), YMixingMode::AlphaBlend};
        // The pointer stops short of the arc: at radius 16 it reaches from 4 to 12.8, while the
        // arc lies at 14.5.
        drawer.LineF(pointAt(now, radius * 0.25), pointAt(now, radius * 0.8), pointer);
    }
    // Taken only now, as the labels below are what it guards; the dial above is drawn without it.
    YScopedLock hold(lock);
    const int32_t left = r.x1 + side + GetStyleInstance().ScaleX(kKnobGap);
    // The dial has used up the width, so there is no room for text.
    if (left > r.x2) return;
    const int32_t middle = r.y1 + int32_t(r.Height()) / 2;
    // With both texts the caption gets the upper half and the value the lower one: from top 0 with
    // height 36, the caption ends at 17 and the value starts at 18. Without the value text the
    // caption gets the full height.
    if (showValueText) {
        uint8_t leftAlign = 1;
        YLabelRef caption = captionLabel;
        YLabelContent::WritableOf(caption).Paint(drawer, {left, r.y1, r.x2, middle - 1}, &leftAlign, 255);
        YLabelRef shown = label;
        YLabelContent::WritableOf(shown).Paint(drawer, {left, middle, r.x2, r.y2}, &leftAlign, textAlpha);
    } else {
        uint8_t leftAlign = 1;
        YLabelRef caption = captionLabel;
        YLabelContent::WritableOf(caption).Paint(drawer, {left, r.y1, r.x2, r.y2}, &leftAlign, 255);
    }
}

void YKnob::GetHelpEntry(YXMLItem& item) {
    YDragValueControl::GetHelpEntry(item);
    SetHelpTexts(item, "Knob", "Knob simulates physical knobs used to edit various values.");
}

// --- Value button ---

YValueButton::YValueButton(YControl* parent, const YString& controlId, YValueBase* initial, bool ownValue)
    : YDragValueControl(parent, controlId, initial, ownValue) {
    controlType = 19;
    layoutRatio.y = 0;
    valueBarAlpha = -1;
    textAlphaMetric = 43;
    textColorizeMetric = 47;
    textAlpha = yc::kStaticTextAlpha;
    Set(YControlFlag::RepaintOnPress);
}

bool YValueButton::PaintDecoration(YDrawer& drawer) {
    // The base paints first, so the translucent fill and frame blend over its work; its result is
    // passed on unchanged.
    const bool content = YDragValueControl::PaintDecoration(drawer);
    // The field's frame, until the style paints value buttons.
    const YPoint extent = GetEffectiveSize();
    const uint32_t ink = drawer.GetColor(1);
    drawer.FillRectangle({0, 0, extent.x - 1, extent.y - 1},
                         yc::WithAlpha(ink, GetEffectiveEnabled() & 0x04 ? 0x28 : 0x18),
                         YMixingMode::AlphaBlend);
    drawer.Rectangle({0, 0, extent.x - 1, extent.y - 1}, yc::WithAlpha(ink, 0x50), YMixingMode::AlphaBlend);
    return content;
}

void YValueButton::GetHelpEntry(YXMLItem& item) {
    YDragValueControl::GetHelpEntry(item);
    SetHelpTexts(
        item, "Value button",
        "Value button is an alternative to the knobs and its main advantage is that it is very small. In "
        "some cases the button simply serves as a clickable item and a menu is shown when clicked. However "
        "the mouse wheel and other controls still do work.");
}

// --- Switcher ---

YSwitcher::YSwitcher(YControl* parent, const YString& controlId, YValueBase* initial, bool ownValue,
                     bool arrows)
    : YValueControl(parent, controlId, initial, ownValue) {
    controlType = 18;
    layoutRatio.y = 0;
    Set(YControlFlag::TabStop);
    textAlphaMetric = 44;
    textColorizeMetric = 48;
    // Code that uses rightArrow or leftArrow has to allow for null, as OnEvent and Paint do,
    // because a switcher may be built without them.
    if (!arrows) return;
    for (bool right : {true, false}) {
        YLabelRef icon(nullptr);
        YLabelContent::WritableOf(icon).SetIcon(right ? kIconRightTriangle : kIconLeftTriangle);
        YLabelContent::WritableOf(icon).SetTextFormat(0);
        auto* arrow = new YRepeatButton(this, YString::Static(right ? "Right" : "Left"), icon);
        arrow->controlType = 1;
        arrow->minimalClientSize = {14, 14};
        arrow->clickEvent.ConnectMethod(this, right ? &YSwitcher::OnRight : &YSwitcher::OnLeft);
        // Both at the right: the right arrow outermost, the left one beside it.
        (new YSideLayout(this, 1))->Add(*arrow);
        (right ? rightArrow : leftArrow) = arrow;
    }
}

void YSwitcher::Step(int32_t direction) {
    // A missing value or a refused increment ends here, so neither a repaint nor the change
    // handling follows a step that did not happen.
    if (!value || !value->Increment(direction, 0)) return;
    Refresh();
    ExecuteOnChange(*this);
}

bool YSwitcher::Inside(const YInputEvent& event) const {
    // Event coordinates are absolute, so the control's total position is taken off first: an event
    // at 130, 60 on a control at 100, 50 becomes 30, 10. All four edges of the client rectangle
    // count as inside.
    const YPoint at{event.X - totalPosition.x, event.Y - totalPosition.y};
    return at.x >= clientRect.x1 && at.x <= clientRect.x2 && at.y >= clientRect.y1 && at.y <= clientRect.y2;
}

// Returns 1 for an event that is used up here. Each case that breaks out instead hands the event
// to YValueControl, including clicks outside the client rectangle.
int32_t YSwitcher::OnEvent(YInputEvent& event) {
    // The constructor makes both arrows or neither, so the right one stands for the pair.
    const bool noArrows = !rightArrow || !rightArrow->Has(YControlFlag::Visible);
    switch (event.Type) {
    case kLeftDown:
    case kLeftDoubleClick:
        if (!Inside(event)) break;
        // The press is used up without acting, under the same condition as the release that opens
        // the chooser. With arrows showing and no value, both go to the base.
        if (noArrows || value) return 1;
        break;
    case kLeftUp:
        // A click on the field lists the values to choose from.
        if (!Inside(event)) break;
        if (noArrows || value) {
            ShowStepChooser();
            return 1;
        }
        break;
    case kRightUp:
        if (!Inside(event)) break;
        // The event is handed over only when there is a value; the click is used up in either
        // case.
        HandleValueClick(value ? &event : nullptr);
        return 1;
    case kMouseWheel: {
        // A wheel turn with a modifier held is left to the base.
        if (event.Modifiers & (kModifierCtrl | kModifierAlt | kModifierShift)) break;
        // One wheel notch is 120. The division drops the remainder, so 240 gives 2 and 180 gives
        // 1. A smaller turn would give 0 and is raised to one step in its direction, so 30 gives 1
        // and -30 gives -1; a delta of 0 stays 0.
        int32_t steps = event.WheelDelta / 120;
        if (std::abs(event.WheelDelta) < 120)
            steps = event.WheelDelta > 0 ? 1 : event.WheelDelta < 0 ? -1 : 0;
        if (steps != 0 && value && value->Increment(steps, 0)) {
            Refresh();
            ExecuteOnChange(*this);
        }
        // Used up even when nothing changed, so the base does not handle the same turn again.
        return 1;
    }
    case kKeyDown:
        if (event.KeyCode == yc::kKeyUpArrow || event.KeyCode == yc::kKeyDownArrow) {
            // Step itself checks for a missing value, so the arrow keys are used up either way,
            // unlike Enter, which goes to the base without one.
            Step(event.KeyCode == yc::kKeyUpArrow ? 1 : -1);
            return 1;
        }
        if (event.KeyCode == yc::kKeyEnter && value) {
            ShowStepChooser();
            return 1;
        }
        break;
    case kKeyUp:
        // Releases are used up under the same conditions as their presses, so the base does not
        // see half a keystroke.
        if (event.KeyCode == yc::kKeyUpArrow || event.KeyCode == yc::kKeyDownArrow) return 1;
        if (event.KeyCode == yc::kKeyEnter && value) return 1;
        break;
    default:
        break;
    }
    return YValueControl::OnEvent(event);
}

int32_t YSwitcher::GetMouseCursor(YPoint at, const YBitmap*& custom) {
    if (value) return yc::kCursorLink;
    return YValueControl::GetMouseCursor(at, custom);
}

bool YSwitcher::PaintDecoration(YDrawer& drawer) {
    const bool content = YValueControl::PaintDecoration(drawer);
    const YPoint extent = GetEffectiveSize();
    drawer.Rectangle({0, 0, extent.x - 1, extent.y - 1}, yc::WithAlpha(drawer.GetColor(1), 0x50),
                     YMixingMode::AlphaBlend);
    return content;
}

void YSwitcher::Paint(YDrawer& drawer) {
    YValueControl::Paint(drawer);
    // The arrows' triangles, until the style has its icons.
    const uint32_t ink = yc::WithAlpha(drawer.GetColor(1), value ? 0xC0 : 0x50);
    for (YRepeatButton* arrow : {rightArrow, leftArrow}) {
        if (!arrow || !arrow->Has(YControlFlag::Visible)) continue;
        const YPoint at = ChildOrigin(*arrow);
        const YPoint extent = arrow->GetEffectiveSize();
        // A quarter of the arrow's smaller side, at least 2 so that the triangle stays visible; a
        // 14 by 14 arrow gives 3.
        const int32_t half = std::max(std::min(extent.x, extent.y) / 4, 2);
        const YPoint centre{at.x + extent.x / 2, at.y + extent.y / 2};
        // The sign alone mirrors the shape. With centre 7, 7 and half 3 the right arrow has
        // corners 4,4 and 4,10 and its tip at 10,7; the left one has 10,4 and 10,10 with the tip
        // at 4,7.
        const int32_t tip = arrow == rightArrow ? half : -half;
        const YPoint triangle[3] = {
            {centre.x - tip, centre.y - half}, {centre.x - tip, centre.y + half}, {centre.x + tip, centre.y}};
        drawer.FillPolygon(triangle, 3, ink, YMixingMode::AlphaBlend, {});
    }
}

void YSwitcher::GetHelpEntry(YXMLItem& item) {
    // Goes straight to YControl, past YValueControl, so the mouse and key help consists of the
    // items added here.
    YControl::GetHelpEntry(item);
    SetHelpTexts(
        item, "Switcher",
        "Switcher is an alternative to a tracker or knob control, but it has a limited set of values.");
    yc::AddHelpItem(
        item, "<control>Left mouse button</control> shows a menu with list of all possible values. This "
              "function might be unavailable in certain cases when the number of possible values is too "
              "high.");
    yc::AddHelpItem(item, "<control>Right mouse button</control> shows a menu with additional options. Hold "
                          "<control>ctrl/cmd</control> to select the default value.");
    yc::AddHelpItem(
        item, "<control>Up</control> and <control>Down</control> arrow keys, <control>buttons</control> in "
              "the control and <control>mouse-wheel</control> increase or decrease the value.");
}

// --- Knob panels ---

YKnob* AddKnob(YControl& owner, const YLabelRef& caption, const YString& controlId, YValueBase* initial,
               bool ownValue) {
    auto* knob = new YKnob(&owner, controlId, initial, ownValue);
    knob->SetCaption(caption);
    YControlLayout* layout = owner.GetLastLayout();
    // An owner without a layout gets a grid here, whereas AddLabeledKnob leaves its knob unplaced
    // in that case.
    if (!layout) layout = new YGridLayout(&owner, 2);
    layout->Add(*knob);
    layout->SetSpan(*knob, 2, true);
    return knob;
}

// Takes plain text and lets Create build the single-line label. Unlike AddKnob it sets no span, so
// the layout's default applies.
YKnob* AddLabeledKnob(YControl& owner, const YString& caption, const YString& controlId, YValueBase* initial,
                      bool ownValue) {
    YKnob* knob = YKnob::Create(&owner, caption, controlId, initial, ownValue);
    // Without a layout the knob stays where its owner places it.
    if (YControlLayout* layout = owner.GetLastLayout()) layout->Add(*knob);
    return knob;
}
