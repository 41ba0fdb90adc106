/*
 * Stacks controls in a row or a column, either over the whole rectangle (object layout) or in a
 * band cut off one side (side layout). Both share the stack code: SumStack adds up the lengths and
 * ratios of the visible controls, and DistributeStack turns the sums and a rectangle into cells.
 * Measure uses the same sums to tell how much room the stack needs. SumStack also writes the
 * length of plastic controls into their size, so it has to run before DistributeStack.
 */
#include "gui/layouts/YObjectLayout.h"

#include <algorithm>

#include "core/YException.h"
#include "core/YHashedString.h"
#include "gui/core/YControl.h"
#include "gui/core/YStyleBase.h"
#include "io/xml/YXMLItem.h"

namespace {

bool Visible(const YControl& c) {
    return c.Has(YControlFlag::Visible);
}

// A share of m by ratio out of b; nothing when no ratio is left to share by.
int32_t Share(int32_t m, int32_t ratio, int32_t b) {
    // The product is formed in 64 bits, since a length times a ratio can exceed 32.
    return b > 0 ? int32_t(int64_t(m) * ratio / b) : 0;
}

[[noreturn]] void ThrowBadDirection() {
    ThrowYException(YString::Static("Invalid side-layout direction."));
}

} // namespace

void YStackLayout::ReadControlAttributes(YControl& control, YXMLItem& element) {
    // The value is added to the gap after this control, both when summing and when placing.
    if (const YXMLAttribute* a = element.FindAttribute(YHashedString("space")))
        control.layoutValue = a->GetValue().GetInt();
}

YStackSums YStackLayout::SumStack(bool column, int32_t thickness, const YExtentFunctions& functions) {
    YStackSums sums;
    const int32_t g = Gap();
    for (YControl* c : controls) {
        if (!Visible(*c)) continue;
        const int32_t ratio = column ? c->layoutRatio.y : c->layoutRatio.x;
        if (c->Has(YControlFlag::Plastic)) {
            int32_t along = 0;
            if (column) {
                // The border on both sides comes off the thickness first, because the plastic
                // extent depends on what is left for the control.
                along = PlasticHeightFor(*c, thickness - 2 * c->effectiveLayoutBorder.x);
                c->size.y = along;
            } else {
                along = PlasticWidthFor(*c, thickness - 2 * c->effectiveLayoutBorder.y);
                c->size.x = along;
            }
            (ratio != 0 ? sums.plasticRatioSum : sums.plasticSum) += along;
            // A plastic control with a ratio has its length in a sum of its own: when arranging it
            // is not fixed length, since the control gets a share of the free length instead.
            sums.ratioSum += ratio;
        } else if (ratio != 0 && !(column && c->IsCollapsed())) {
            // Collapsing changes only the vertical extent.
            sums.ratioSum += ratio;
        } else {
            sums.fixedSum += column ? functions.height(*c) : functions.width(*c);
        }
        // A gap is counted after each visible control, the last included, so callers take one off
        // again. Three fixed controls of 10 with a gap of 4 sum to 42 and occupy 38.
        sums.fixedSum += g + c->layoutValue;
        ++sums.count;
    }
    return sums;
}

// Here a is the length taken by fixed controls and gaps, with one gap too many, and b is the sum
// of ratios still to be served.
void YStackLayout::DistributeStack(bool column, const YRect& r, int32_t a, int32_t b) {
    if (controls.Count() == 0) return;
    int32_t visible = 0;
    YControl* only = nullptr;
    bool keepsAspect = false;
    for (YControl* c : controls)
        if (Visible(*c)) {
            ++visible;
            only = c;
            keepsAspect = keepsAspect || c->Has(YControlFlag::LayoutSaveRatioX) ||
                          c->Has(YControlFlag::LayoutSaveRatioY);
        }
    if (visible == 0) return;
    if (visible == 1) {
        // A lone visible control fills the rectangle, whatever its ratio or size.
        only->PlaceInCell(r);
        return;
    }
    const int32_t g = Gap();
    const int32_t length = column ? r.y2 - r.y1 + 1 : r.x2 - r.x1 + 1;
    // The free length for the ratio controls: a length of 200 with a = 64 and a gap of 4 leaves
    // 140. With aspect-keeping controls the fixed part stays in, as their branch subtracts the
    // minimal widths of the controls after them.
    int32_t m = std::max(0, length - (keepsAspect ? g : a - g));
    YStyleBase& s = controls[0]->GetStyleInstance();
    int32_t edge = column ? (reverse ? r.y2 : r.y1) : (reverse ? r.x2 : r.x1);
    const int32_t n = controls.Count();
    for (int32_t step = 0; step < n; ++step) {
        // In reverse the last control is placed first, at the far edge, so the order on screen
        // stays that of the list.
        const int32_t index = reverse ? n - 1 - step : step;
        YControl& c = *controls[index];
        if (!Visible(c)) continue;
        int32_t v = 0;
        bool ratioControl = false;
        if (column) {
            if (c.IsCollapsed() || c.layoutRatio.y == 0) {
                v = (c.IsCollapsed() ? c.collapsedSize.y : c.size.y) + 2 * c.effectiveLayoutBorder.y;
            } else {
                v = Share(m, c.layoutRatio.y, b);
                // A resizable control is bounded by its maximal size, any other by its minimal
                // size; the bound is scaled by the style before it is compared.
                const int32_t limit = c.Has(YControlFlag::ResizableY) ? c.maximalSize.y : c.minimalSize.y;
                if (limit != YControl::kNoBound) v = std::min(v, s.ScaleY(limit));
                ratioControl = true;
            }
        } else {
            const bool aspect =
                (c.Has(YControlFlag::LayoutSaveRatioX) || c.Has(YControlFlag::LayoutSaveRatioY)) &&
                c.minimalSize.x > 0 && c.minimalSize.y > 0;
            if (aspect) {
                int64_t room = m;
                for (int32_t after = index + 1; after < n; ++after) room -= controls[after]->minimalSize.x;
                const int64_t across = r.y2 - r.y1 + 1 - 2 * c.effectiveLayoutBorder.y;
                // The larger width that fits both the room and the height at the control's
                // proportions, compared as products to divide only once. Minimal size 40 by 20,
                // room 300, height 100: min(6000, 4000) / 20 = 200.
                v = int32_t(std::min(room * c.minimalSize.y, across * c.minimalSize.x) / c.minimalSize.y);
                ratioControl = true;
            } else if (index == 0 && c.Has(YControlFlag::Decoration)) {
                // In a reversed row the first control is placed last, so this gives it all that
                // remains up to the left edge.
                v = edge - r.x1 + 1;
                ratioControl = c.layoutRatio.x != 0;
            } else if (c.layoutRatio.x != 0) {
                v = Share(m, c.layoutRatio.x, b);
                const int32_t limit = c.Has(YControlFlag::ResizableX) ? c.maximalSize.x : c.minimalSize.x;
                if (limit != YControl::kNoBound) v = std::min(v, s.ScaleX(limit));
                ratioControl = true;
            } else {
                v = c.GetEffectiveSize().x + 2 * c.effectiveLayoutBorder.x;
            }
        }
        YRect cell = r;
        if (column) {
            if (reverse)
                cell.y1 = edge - v + 1, cell.y2 = edge;
            else
                cell.y1 = edge, cell.y2 = edge + v - 1;
        } else {
            if (reverse)
                cell.x1 = edge - v + 1, cell.x2 = edge;
            else
                cell.x1 = edge, cell.x2 = edge + v - 1;
        }
        // Length and ratio are taken off together, so rounding and whatever a bound cut away pass
        // on to the later controls. 100 over ratios 1, 1, 1 gives 33, 33 and 34; if the first is
        // bounded to 20, the others get 40 each.
        if (ratioControl) {
            m -= v;
            b -= column ? c.layoutRatio.y : c.layoutRatio.x;
        }
        c.PlaceInCell(cell);
        const int32_t advance = v + g + c.layoutValue;
        edge += reverse ? -advance : advance;
    }
}

int32_t YStackLayout::Thickest(bool column, const YExtentFunctions& functions, bool& any) const {
    int32_t thickest = 0;
    // Tells a stack without visible controls from one whose controls have no thickness.
    any = false;
    for (YControl* c : controls)
        if (Visible(*c)) {
            any = true;
            thickest = std::max(thickest, column ? functions.width(*c) : functions.height(*c));
        }
    return thickest;
}

int32_t YStackLayout::MinimalStackLength(int32_t a, int32_t b, const YExtentFunctions& functions) {
    // The length at which each ratio control reaches its own height: ratios 1 and 3 with heights
    // 20 and 30 ask for 4 * 20 / 1 = 80 and 4 * 30 / 3 = 40, so 80. Plastic and collapsed controls
    // are left out because the sums in a already cover them.
    int32_t d = 0;
    if (b >= 1)
        for (YControl* c : controls)
            if (Visible(*c) && c->layoutRatio.y >= 1 && !c->Has(YControlFlag::Plastic) && !c->IsCollapsed())
                d = std::max(d, int32_t(int64_t(b) * functions.height(*c) / c->layoutRatio.y));
    return std::max(0, d + a - Gap());
}

// The same for widths, but without the fixed part, which the callers add. Collapsed controls count
// here, as collapsing leaves the width alone.
int32_t YStackLayout::RowRatioMaximum(int32_t b, const YExtentFunctions& functions) {
    int32_t r = 0;
    if (b >= 1)
        for (YControl* c : controls)
            if (Visible(*c) && c->layoutRatio.x > 0 && !c->Has(YControlFlag::Plastic))
                r = std::max(r, int32_t(int64_t(b) * functions.width(*c) / c->layoutRatio.x));
    return r;
}

// --- Object layout ---

int32_t YObjectLayout::EffectiveDirection() const {
    if (!autoFlip) return direction;
    for (YControl* c : controls)
        if (Visible(*c) && !c->IsCollapsed()) return direction;
    // Reached when each visible control is collapsed, and also when none is visible.
    return direction == 0 ? 1 : 0;
}

YRect YObjectLayout::Arrange(YControl&, YRect r) {
    const bool column = EffectiveDirection() == 1;
    const int32_t thickness = column ? r.x2 - r.x1 + 1 : r.y2 - r.y1 + 1;
    const YStackSums sums = SumStack(column, thickness, kNaturalExtents);
    if (sums.count > 0) DistributeStack(column, r, sums.plasticSum + sums.fixedSum, sums.ratioSum);
    // What the stack leaves free is not handed on; the answer does not depend on r.
    return YRect{};
}

void YObjectLayout::Measure(YControl&, YLayoutMeasure& v, const YExtentFunctions& functions) {
    if (controls.Count() == 0) return;
    const bool column = EffectiveDirection() == 1;
    const int32_t g = Gap();
    bool any = false;
    const int32_t d = Thickest(column, functions, any);
    if (any) {
        const YStackSums sums = SumStack(column, d, functions);
        if (column) {
            // Unlike in Arrange, plastic controls with a ratio count in full, so that the measured
            // length has room for them.
            const int32_t e = MinimalStackLength(sums.plasticRatioSum + sums.fixedSum + sums.plasticSum,
                                                 sums.ratioSum, functions);
            v.consumedWidth += g + d;
            v.innerWidth = std::max(0, v.innerWidth - g - d);
            v.innerHeight = std::max(v.innerHeight, e);
        } else {
            const int32_t e = sums.plasticRatioSum + sums.fixedSum + sums.plasticSum;
            const int32_t r = RowRatioMaximum(sums.ratioSum, functions);
            v.consumedHeight += g + d;
            v.innerHeight = std::max(0, v.innerHeight - g - d);
            v.innerWidth = std::max({0, v.innerWidth, r + e - g});
        }
    }
    v.gapLeft = v.gapTop = v.gapRight = v.gapBottom = 0;
}

uint8_t YObjectLayout::GetResizable() {
    uint8_t answer = 0;
    for (YControl* c : controls) {
        if (!Visible(*c)) continue;
        if (c->layoutRatio.x > 0 && (c->GetResizable() & 0x01)) answer |= 0x01;
        if (c->layoutRatio.y > 0 && (c->GetResizable() & 0x02)) answer |= 0x02;
    }
    return answer;
}

// --- Side layout ---

YControl* YSideLayout::SinglePlastic() const {
    // Hidden controls count too: a plastic control beside a hidden one is not single.
    if (controls.Count() != 1) return nullptr;
    YControl* c = controls[0];
    return c->Has(YControlFlag::Plastic) && Visible(*c) ? c : nullptr;
}

YRect YSideLayout::Arrange(YControl&, YRect r) {
    if (direction < 0 || direction > 3) ThrowBadDirection();
    if (controls.Count() == 0) return r;
    // A single plastic control runs along the whole band, so its thickness follows from the band's
    // length. This has to be set before Thickest measures it.
    if (YControl* c = SinglePlastic()) {
        if (Vertical())
            c->minimalSize.x = PlasticWidthFor(*c, r.y2 - r.y1 + 1);
        else
            c->minimalSize.y = PlasticHeightFor(*c, r.x2 - r.x1 + 1);
    }
    bool any = false;
    const int32_t t = Thickest(Vertical(), kNaturalExtents, any);
    if (!any) return r;
    const YStackSums sums = SumStack(Vertical(), t, kNaturalExtents);
    if (t < 1) return r;
    YRect band = r;
    switch (direction) {
    case 0:
        // The band includes its last pixel: from x 0 with a thickness of 30 it ends at 29, and
        // with a gap of 4 the remaining rectangle starts at 34.
        band.x2 = r.x1 + t - 1;
        break;
    case 1:
        band.x1 = r.x2 - t + 1;
        break;
    case 2:
        band.y2 = r.y1 + t - 1;
        break;
    default:
        band.y1 = r.y2 - t + 1;
        break;
    }
    DistributeStack(Vertical(), band, sums.plasticSum + sums.fixedSum, sums.ratioSum);
    const int32_t g = Gap();
    switch (direction) {
    case 0:
        r.x1 += t + g;
        break;
    case 1:
        r.x2 -= t + g;
        break;
    case 2:
        r.y1 += t + g;
        break;
    default:
        r.y2 -= t + g;
        break;
    }
    return r;
}

void YSideLayout::Measure(YControl&, YLayoutMeasure& v, const YExtentFunctions& functions) {
    if (direction < 0 || direction > 3) ThrowBadDirection();
    if (controls.Count() == 0) return;
    bool any = false;
    const int32_t t = Thickest(Vertical(), functions, any);
    if (!any) return;
    const YStackSums sums = SumStack(Vertical(), t, functions);
    if (t < 1) return;
    const int32_t g = Gap();
    if (Vertical()) {
        const int32_t e = MinimalStackLength(sums.plasticSum + sums.fixedSum, sums.ratioSum, functions);
        v.consumedWidth += t + g;
        v.innerWidth -= t + g;
        // The part of the gap that innerWidth could not cover, read before the value is raised to
        // 0. Width 50, thickness 48 and gap 4 leave -2, so 2 is trailing; from width 0 it is the
        // whole 4.
        const int32_t trailing = std::max(0, std::min(-v.innerWidth, g));
        (direction == 0 ? v.gapLeft : v.gapRight) = trailing;
        v.gapTop = v.gapBottom = 0;
        v.innerWidth = std::max(0, v.innerWidth);
        v.innerHeight = std::max(v.innerHeight, e);
    } else {
        const int32_t e = sums.plasticSum + sums.fixedSum;
        const int32_t r = RowRatioMaximum(sums.ratioSum, functions);
        v.consumedHeight += t + g;
        v.innerHeight -= t + g;
        const int32_t trailing = std::max(0, std::min(-v.innerHeight, g));
        (direction == 2 ? v.gapTop : v.gapBottom) = trailing;
        v.gapLeft = v.gapRight = 0;
        v.innerHeight = std::max(0, v.innerHeight);
        v.innerWidth = std::max({0, v.innerWidth, r + e - g});
    }
}

void YSideLayout::MeasureMinimal(YControl& owner, YLayoutMeasure& v) {
    // There is no rectangle yet in this pass, so the owner's scaled minimal client size serves as
    // the band's length. An invalid direction falls through to Measure, which throws.
    if (YControl* c = SinglePlastic()) {
        YStyleBase& s = owner.GetStyleInstance();
        if (direction == 0 || direction == 1)
            c->minimalSize.x = PlasticWidthFor(*c, s.ScaleY(owner.minimalClientSize.y));
        else if (direction == 2 || direction == 3)
            c->minimalSize.y = PlasticHeightFor(*c, s.ScaleX(owner.minimalClientSize.x));
    }
    Measure(owner, v, kMinimalExtents);
}

uint8_t YSideLayout::GetResizable() {
    for (YControl* c : controls) {
        if (!Visible(*c)) continue;
        // Only the direction along the band counts, since its thickness comes from the controls
        // and not from free space.
        if (!Vertical() && c->layoutRatio.x > 0 && (c->GetResizable() & 0x01)) return 0x01;
        if (Vertical() && c->layoutRatio.y > 0 && (c->GetResizable() & 0x02)) return 0x02;
    }
    return 0;
}
