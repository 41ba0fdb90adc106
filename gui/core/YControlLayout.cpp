/*
 * Measures controls and arranges them through layouts that hold plain pointers to them in an
 * ordered list. Measure folds the extents of a layout into a shared YLayoutMeasure, using either
 * the natural or the minimal functions, while Arrange takes a rectangle, uses its part and returns
 * what is left. The margin kind narrows the rectangle; the overlay kind hands all of it to one
 * control.
 */
#include "gui/core/YControlLayout.h"

#include <algorithm>

#include "core/YHashedString.h"
#include "gui/core/YControl.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YStyleBase.h"
#include "io/xml/YXMLItem.h"

namespace {

// A plastic control's current size is left out, otherwise a width it once had would keep it from
// shrinking. With a minimum of 40, an effective size of 60 and a border of 5 the result is 70, or
// 50 when plastic.
int32_t NaturalWidth(const YControl& c) {
    const int32_t w =
        c.Has(YControlFlag::Plastic) ? c.minimalSize.x : std::max(c.minimalSize.x, c.GetEffectiveSize().x);
    return w + 2 * c.effectiveLayoutBorder.x;
}

int32_t NaturalHeight(const YControl& c) {
    const bool collapsed = c.IsCollapsed();
    if (c.Has(YControlFlag::Plastic))
        return (collapsed ? 0 : c.minimalSize.y) + 2 * c.effectiveLayoutBorder.y;
    return std::max(collapsed ? c.collapsedSize.y : c.size.y, collapsed ? 0 : c.minimalSize.y) +
           2 * c.effectiveLayoutBorder.y;
}

int32_t MinimalWidth(const YControl& c) {
    if (c.IsCollapsed()) return c.collapsedSize.x + 2 * c.effectiveLayoutBorder.x;
    // With a ratio of 0 the present size is a floor too: minimum 30, size 80 and border 2 give 84,
    // but 34 with any other ratio.
    if (c.layoutRatio.x == 0 && !c.Has(YControlFlag::Plastic))
        return std::max(c.minimalSize.x, c.size.x) + 2 * c.effectiveLayoutBorder.x;
    return c.minimalSize.x + 2 * c.effectiveLayoutBorder.x;
}

int32_t MinimalHeight(const YControl& c) {
    if (c.IsCollapsed()) return c.collapsedSize.y + 2 * c.effectiveLayoutBorder.y;
    if (c.layoutRatio.y == 0 && !c.Has(YControlFlag::Plastic))
        return std::max(c.minimalSize.y, c.size.y) + 2 * c.effectiveLayoutBorder.y;
    return c.minimalSize.y + 2 * c.effectiveLayoutBorder.y;
}

// An attribute read as an integer when present.
bool ReadInt(YXMLItem& element, const char* name, int32_t& out) {
    // A missing attribute leaves out untouched, so the value set earlier stays in force.
    const YXMLAttribute* attribute = element.FindAttribute(YHashedString(name));
    if (!attribute) return false;
    out = attribute->GetValue().GetInt();
    return true;
}

} // namespace

const YExtentFunctions kNaturalExtents{&NaturalWidth, &NaturalHeight};
const YExtentFunctions kMinimalExtents{&MinimalWidth, &MinimalHeight};

YControlLayout::YControlLayout(YControl* owner) {
    // Runs before the derived part exists: a virtual call made on the layout from AppendLayout
    // would reach the base version.
    if (owner) owner->AppendLayout(this);
}

YControlLayout::~YControlLayout() {
    // The kinds' own removals have gone with their parts by now: the base
    // one runs, for all controls at once (one by one from the front would
    // cost the square of their number).
    for (YControl* control : controls) {
        // The controls are detached, not deleted; without this their ownerLayout would dangle.
        control->Clear(YControlFlag::LayoutManaged);
        control->ownerLayout = nullptr;
    }
    controls.RemoveAll();
}

void YControlLayout::ReadAttributes(YXMLItem& element) {
    ReadInt(element, "layoutspace", space);
    ReadInt(element, "deflayoutborderx", defaultBorderX);
    ReadInt(element, "deflayoutbordery", defaultBorderY);
}

void YControlLayout::AddControl(YControl& control) {
    // Flag, back link and list entry belong together; RemoveControl undoes all three.
    control.Set(YControlFlag::LayoutManaged);
    // A negative default keeps the control's own border, while 0 replaces it. Controls already
    // added are not touched when a default changes.
    if (defaultBorderX >= 0) control.layoutBorder.x = defaultBorderX;
    if (defaultBorderY >= 0) control.layoutBorder.y = defaultBorderY;
    control.ownerLayout = this;
    controls.Add(&control);
}

void YControlLayout::RemoveControl(YControl& control) {
    YGUIBasics::RemoveFirst(controls, &control);
    control.Clear(YControlFlag::LayoutManaged);
    control.ownerLayout = nullptr;
}

void YControlLayout::Add(YControl& control) {
    AddControl(control);
    control.layoutValue = 0;
}

int32_t YControlLayout::IndexOf(const YControl* control) const noexcept {
    for (int32_t i = 0; i < controls.Count(); ++i)
        if (controls[i] == control) return i;
    return -1;
}

void YControlLayout::MoveControl(int32_t from, int32_t to) {
    if (from < 0 || from >= controls.Count()) return;
    // The target index counts after the removal: moving 0 to 2 in A B C D gives B C A D. The check
    // on from must come first, as it also turns away an empty list, for which the clamp bounds
    // would be reversed.
    to = std::clamp(to, 0, controls.Count() - 1);
    YControl* moved = controls[from];
    controls.RemoveAt(from, false);
    controls.InsertAt(to, moved);
}

YStyleBase* YControlLayout::FirstControlStyle() const {
    if (controls.Count() == 0) return nullptr;
    return &controls[0]->GetStyleInstance();
}

int32_t YControlLayout::Gap() const {
    YStyleBase* styleInstance = FirstControlStyle();
    if (!styleInstance) return 0;
    // A negative space tightens the style's gap but never past zero: a metric of 6 with space -10
    // gives 0.
    return std::max(0, styleInstance->GetMetric(YStyleBase::kDefLayoutSpace) + space);
}

int32_t YControlLayout::PlasticWidthFor(YControl& control, int32_t height) {
    YStyleBase& s = control.GetStyleInstance();
    // The plastic size is computed for the content alone, so the borders come off the given height
    // first and are added to the resulting width afterwards. Axis 0 is horizontal, 1 vertical.
    return s.AddBorders(control, 0, control.ComputePlasticSize(1, s.RemoveBorders(control, 1, height)));
}

int32_t YControlLayout::PlasticHeightFor(YControl& control, int32_t width) {
    YStyleBase& s = control.GetStyleInstance();
    return s.AddBorders(control, 1, control.ComputePlasticSize(0, s.RemoveBorders(control, 0, width)));
}

// --- Margin layout ---

YOccupyBorderLayout::YOccupyBorderLayout(YControl* owner, int32_t leftMargin, int32_t topMargin,
                                         int32_t rightMargin, int32_t bottomMargin)
    : YControlLayout(owner), left(leftMargin), top(topMargin), right(rightMargin), bottom(bottomMargin) {}

void YOccupyBorderLayout::ReadAttributes(YXMLItem& element) {
    YControlLayout::ReadAttributes(element);
    ReadInt(element, "x1", left);
    ReadInt(element, "y1", top);
    ReadInt(element, "x2", right);
    // The bottom margin: "y2", the top margin when it is absent.
    if (!ReadInt(element, "y2", bottom)) bottom = top;
}

YRect YOccupyBorderLayout::Arrange(YControl& owner, YRect r) {
    YStyleBase& s = owner.GetStyleInstance();
    r.x1 += s.ScaleX(left);
    r.y1 += s.ScaleY(top);
    // Clamped against the x1 already moved, so margins too large give an empty rectangle, not an
    // inverted one. With scaled margins 10 and 20, 0..100 becomes 10..80 and 0..25 becomes 10..10.
    r.x2 = std::max(r.x1, r.x2 - s.ScaleX(right));
    r.y2 = std::max(r.y1, r.y2 - s.ScaleY(bottom));
    return r;
}

void YOccupyBorderLayout::Measure(YControl& owner, YLayoutMeasure& v, const YExtentFunctions&) {
    YStyleBase& s = owner.GetStyleInstance();
    const int32_t g = controls.Count() > 0 ? Gap() : 0;
    const int32_t mx = s.ScaleX(left + right);
    const int32_t my = s.ScaleY(top + bottom);
    // Margins and gap pass from the inner extent to the consumed one: with my 20, no gap and an
    // inner height of 100, 20 are consumed and 80 stay inside.
    v.consumedHeight += my + g;
    v.innerHeight = std::max(0, v.innerHeight - my - g);
    v.innerWidth = std::max(v.innerWidth, mx);
    v.consumedWidth += mx + g;
    v.innerWidth = std::max(0, v.innerWidth - mx - g);
    v.innerHeight = std::max(v.innerHeight, my);
    v.gapLeft = v.gapTop = v.gapRight = v.gapBottom = 0;
}

// --- Overlay layout ---

YRect YOverlayLayout::Arrange(YControl&, YRect r) {
    for (YControl* c : controls)
        if (c->Has(YControlFlag::Visible)) {
            // The first visible control in list order takes the whole cell, and the empty result
            // leaves nothing for others. If none is visible, the rectangle passes on unchanged.
            c->PlaceInCell(r);
            return YRect{};
        }
    return r;
}

void YOverlayLayout::Measure(YControl&, YLayoutMeasure& v, const YExtentFunctions& functions) {
    // Heights come first because a plastic control's width depends on the final height: with
    // heights 20 and 30, it is computed for 30. The controls share one cell, so extents are
    // maximised, not summed.
    int32_t h = 0;
    for (YControl* c : controls)
        if (measureHidden || c->Has(YControlFlag::Visible)) h = std::max(h, functions.height(*c));
    int32_t w = 0;
    for (YControl* c : controls) {
        if (!measureHidden && !c->Has(YControlFlag::Visible)) continue;
        w = std::max(w, c->Has(YControlFlag::Plastic) ? PlasticWidthFor(*c, h) : functions.width(*c));
    }
    v.innerWidth = std::max(v.innerWidth, w);
    v.innerHeight = std::max(v.innerHeight, h);
    v.gapLeft = v.gapTop = v.gapRight = v.gapBottom = 0;
}

uint8_t YOverlayLayout::GetResizable() {
    uint8_t answer = 0;
    // Hidden controls count as well; an empty layout answers 0.
    for (YControl* c : controls) answer |= c->GetResizable();
    return answer;
}
