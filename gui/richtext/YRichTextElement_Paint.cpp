/*
 * Paints a laid-out tree of rich text elements and holds the colour arithmetic and the span reader
 * that this needs. A container, row, cell or paragraph paints its background first, gets back the
 * inversion state for its content and hands that on with a rectangle. Stacking relies on the
 * heights stored by Layout, so Layout has to run before Paint, while a row works out its cell
 * widths again from the rectangle it gets. A paragraph lets the text layout pull items from the
 * span source, then asks the source for the span and colour of the item just placed. Rectangles
 * include their last row and column, so a width is x2 - x1 + 1.
 */
#include <algorithm>
#include <cmath>

#include "graphics/YAlphaMask.h"
#include "graphics/YBitmap.h"
#include "graphics/YDrawer.h"
#include "graphics/YFont.h"
#include "graphics/YTextLayout.h"
#include "gui/richtext/YRichTextDocument.h"
#include "gui/richtext/YRichTextElement.h"
#include "gui/richtext/YRichTextSpanSource.h"

using namespace YRichTextColours;

namespace YRichTextPaintDetail {

constexpr YMixingMode kBlend = YMixingMode::AlphaBlend;

// The greatest of the three channels serves as the brightness of a colour; alpha has no part in
// it.
int32_t MaxChannel(uint32_t c) noexcept {
    return std::max({int32_t(c >> 16 & 255), int32_t(c >> 8 & 255), int32_t(c & 255)});
}

// Scales the three channels by one ratio, which keeps the hue, and leaves alpha alone. The
// denominator must not be 0, so callers treat a brightness of 0 separately.
uint32_t MapChannels(uint32_t c, int32_t numerator, int32_t denominator) noexcept {
    uint32_t result = c & 0xFF000000u;
    for (int32_t shift = 0; shift <= 16; shift += 8) {
        const int32_t v = int32_t(c >> shift & 255) * numerator / denominator;
        result |= uint32_t(std::clamp(v, 0, 255)) << shift;
    }
    return result;
}

// The level must lie in 0 to 255: a greater one would carry into the next channel and into alpha.
uint32_t Grey(uint32_t c, int32_t level) noexcept {
    return (c & 0xFF000000u) | uint32_t(level) * 0x010101u;
}

// A fill from the colour at the edges to its shade at the middle row.
void GradientFill(YDrawer& drawer, const YRect& r, uint32_t colour) {
    if (r.IsEmpty()) return;
    const uint32_t shade = Shade(colour);
    // The sum is taken in 64 bits since two large coordinates could overflow 32. Rows 10 to 13
    // give middle 11, so the halves are 10-11 and 12-13.
    const int32_t middle = int32_t((int64_t(r.y1) + r.y2) / 2);
    drawer.FillRectangleGradient(YRect{r.x1, r.y1, r.x2, middle}, colour, shade, 2, kBlend);
    // A single row has its middle at y2 and is covered by the first half alone.
    if (middle < r.y2)
        drawer.FillRectangleGradient(YRect{r.x1, middle + 1, r.x2, r.y2}, shade, colour, 2, kBlend);
}

// Saturates instead of wrapping. The result can be empty when the rectangle is smaller than twice
// the amount, so what is drawn into it has to allow for that.
YRect Shrunk(const YRect& r, int64_t by) {
    return YRect{int32_t(std::clamp<int64_t>(r.x1 + by, INT32_MIN, INT32_MAX)),
                 int32_t(std::clamp<int64_t>(r.y1 + by, INT32_MIN, INT32_MAX)),
                 int32_t(std::clamp<int64_t>(r.x2 - by, INT32_MIN, INT32_MAX)),
                 int32_t(std::clamp<int64_t>(r.y2 - by, INT32_MIN, INT32_MAX))};
}

int32_t Clamp32(int64_t value) {
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace YRichTextPaintDetail

using namespace YRichTextPaintDetail;

namespace YRichTextColours {

// Example for the dark case: 0xFF402010 has brightness 64, so the channels 64, 32 and 16 times 255
// / 64 give 0xFFFF7F3F.
uint32_t Contrast(uint32_t c) noexcept {
    const int32_t m = MaxChannel(c);
    if (m >= 128) return Grey(c, 0);
    if (m == 0) return Grey(c, 255);
    return MapChannels(c, 255, m);
}

// The step applies to the brightest channel and the others follow in proportion: white becomes
// 0xFFEFEFEF (255 to 239), 0xFF202020 becomes 0xFF303030 (32 to 48). Black has no ratio to scale
// by and becomes grey 16.
uint32_t Shade(uint32_t c) noexcept {
    const int32_t m = MaxChannel(c);
    if (m >= 128) return MapChannels(c, m - 16, m);
    if (m == 0) return Grey(c, 16);
    return MapChannels(c, m + 16, m);
}

// Flips the colour channels and keeps alpha; a second call restores the colour.
uint32_t Invert(uint32_t c) noexcept {
    return c ^ 0x00FFFFFFu;
}

uint32_t ScaleAlpha(uint32_t c, uint8_t alpha) noexcept {
    // Adding 1 makes 255 neutral: 256 * 255 / 256 is 255 again, where 255 * 255 / 256 would lose a
    // level each time. An opaque colour takes exactly the given alpha.
    const uint32_t a = ((c >> 24) + 1) * alpha / 256;
    return (c & 0x00FFFFFFu) | a << 24;
}

} // namespace YRichTextColours

// ---------------------------------------------------------------------------
// The span source

YRichTextSpanSource::YRichTextSpanSource(YRichTextContext& shown, YRichTextParagraph& laidOut, bool colours)
    : context(shown), paragraph(laidOut), withColours(colours) {
    // Without spans the length stays 0, so AtEnd goes to MoveToNextSpan, which reports the end
    // before any span is indexed.
    if (!paragraph.spans.empty()) ApplySpanStyle();
}

// Loads the current span into the cached fields but leaves the character position to the caller.
// The cached pointers lead into the span's text, so the spans must not change while the source is
// in use.
void YRichTextSpanSource::ApplySpanStyle() {
    const YRichTextSpan& s = paragraph.spans[span];
    length = s.text.Length();
    isElement = s.inlineElement != nullptr;
    bytes = s.text.StaticText();
    units = s.text.Units();
    // An element has neither font nor text colour; both fields keep what an earlier text span left
    // there.
    if (isElement) return;
    font = context.drawer->GetFont(s.fontIndex == -1 ? context.defaultFont : s.fontIndex);
    if (!withColours) return;
    uint32_t base = s.colourKind == -1 ? context.defaultColour : context.drawer->GetColor(s.colourKind);
    base = ScaleAlpha(base, s.alpha);
    // The explicit colour supplies hue and alpha, the style colour only the brightness. Over a
    // style grey of 0x808080, a red of 0xFFFF0000 (if the drawer's state leaves it as it is)
    // becomes 0xFF800000. Explicit black has no hue to scale and turns into a grey of the style's
    // brightness.
    if (s.colour >> 24) {
        const uint32_t explicitColour = context.drawer->ApplyStateToColor(ScaleAlpha(s.colour, s.alpha));
        const int32_t x = MaxChannel(base), v = MaxChannel(explicitColour);
        base = v == 0 ? Grey(explicitColour, x) : MapChannels(explicitColour, x, v);
    }
    colour = base;
}

bool YRichTextSpanSource::MoveToNextSpan() {
    const std::vector<YRichTextSpan>& spans = paragraph.spans;
    if (spans.empty()) return true;
    while (character >= length) {
        // Looks ahead without changing the state, so at the end of the text the source stays on
        // its last span and AtEnd can be asked again.
        size_t next = span + 1;
        while (next < spans.size() && spans[next].text.IsEmpty()) ++next;
        if (next >= spans.size()) return true;
        // Adding the length of the span being left is enough, because the spans skipped in between
        // are empty.
        spanStart += length;
        span = next;
        character = 0;
        ApplySpanStyle();
    }
    return false;
}

// Valid only after AtEnd gave false and IsCharacter gave true; there is no bounds check here.
YFont* YRichTextSpanSource::NextCharacter(char16_t& code) {
    // Going through uint8_t prevents sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
    code = units ? units[character] : char16_t(uint8_t(bytes[character]));
    ++character;
    // Recorded apart from the current span, so that LastSpan and LastColour still answer for this
    // item once AtEnd has moved on.
    lastSpan = span;
    lastColour = colour;
    return font;
}

// An inline element that is not a box reports size 0 by 0 but is still consumed as an item.
void YRichTextSpanSource::NextObject(int32_t& w, int32_t& h) {
    w = h = 0;
    YRichTextSpan& s = paragraph.spans[span];
    if (auto* box = dynamic_cast<YRichTextBox*>(s.inlineElement.get())) {
        const YPoint size = box->GetNaturalSize(context);
        w = size.x;
        h = size.y;
    }
    // Uses up the whole span, so the next AtEnd moves past it.
    character = s.text.Length();
    lastSpan = span;
}

void YRichTextSpanSource::Seek(int32_t position) {
    const std::vector<YRichTextSpan>& spans = paragraph.spans;
    if (spans.empty()) return;
    // The span is the first one that reaches the position (the last span
    // past the end). The layout seeks to the start of the line it measures
    // or places, near the span it visited last, so the walk starts there.
    const int64_t target = std::max(position, 0);
    // With spans of 3 and 4 characters, position 3 belongs to the end of the first span: coming
    // from the second, spanStart 3 >= 3 steps back, and the next AtEnd moves forward again.
    // Position 5 gives the second span at character 2.
    while (span > 0 && spanStart >= target) {
        --span;
        spanStart -= spans[span].text.Length();
        ++spansWalked;
    }
    while (span + 1 < spans.size() && spanStart + spans[span].text.Length() < target) {
        spanStart += spans[span].text.Length();
        ++span;
        ++spansWalked;
    }
    // The limit holds a position past the end of the text at the end of the last span.
    character = int32_t(std::min<int64_t>(target - spanStart, spans[span].text.Length()));
    ApplySpanStyle();
}

// ---------------------------------------------------------------------------
// Backgrounds

bool YRichTextElement::PaintBackground(YRichTextContext& context, YRect r, bool inverted, int32_t border,
                                       uint8_t borderAlpha) const {
    YDrawer& drawer = *context.drawer;
    // Inversion takes precedence over border and fills, which are not painted then. Inside an area
    // already inverted the state flips back, so nested inversions cancel.
    if (invert) {
        uint32_t c = drawer.GetColor(0);
        if (inverted) c = Invert(c);
        c = (c & 0x00FFFFFFu) | ((c >> 24) * 255 + 255) / 256 << 24;
        GradientFill(drawer, r, c);
        return !inverted;
    }
    if (border > 0) {
        uint32_t c = drawer.GetColor(0);
        if (inverted) c = Invert(c);
        c = ScaleAlpha(c, borderAlpha);
        // Draws the border as nested frames one pixel wide. Each pass shrinks the local copy of r,
        // so the fills below cover only what lies inside the border.
        for (int32_t n = 0; n < border && !r.IsEmpty(); ++n) {
            drawer.Rectangle(r, c, kBlend);
            r = Shrunk(r, 1);
        }
    }
    // A fill in style colour 0 comes before fillColour and passes the incoming inversion state on
    // unchanged.
    if (fillAlpha != 0) {
        uint32_t c = drawer.GetColor(0);
        if (inverted) c = Invert(c);
        GradientFill(drawer, r, ScaleAlpha(c, fillAlpha));
        return inverted;
    }
    if (fillColour >> 24) {
        GradientFill(drawer, r, inverted ? Contrast(fillColour) : fillColour);
        return false;
    }
    return inverted;
}

// ---------------------------------------------------------------------------
// Containers, rows and cells

void YRichTextContainer::PaintChildren(YRichTextContext& context, const YRect& r, bool inverted) {
    // Runs in 64 bits, as summed heights can leave the 32-bit range. Narrowing top below is sound
    // because the loop ends once it passes r.y2.
    int64_t top = r.y1;
    for (const auto& child : children) {
        if (top > r.y2) break;
        // Heights 10, 0 and 5 from row 100 give rows 100-109, nothing and 110-114. A child that
        // starts inside r keeps its full height even if it ends below r.
        const int64_t bottom = top + child->height - 1;
        if (child->height > 0)
            child->Paint(context, YRect{r.x1, int32_t(top), r.x2, Clamp32(bottom)}, inverted);
        top = bottom + 1;
    }
}

void YRichTextContainer::Paint(YRichTextContext& context, const YRect& r, bool inverted) {
    // The background is painted while the argument is evaluated, hence before the children.
    PaintChildren(context, r, PaintBackground(context, r, inverted, 0, 255));
}

void YRichTextRow::Paint(YRichTextContext& context, const YRect& r, bool inverted) {
    YDrawer& drawer = *context.drawer;
    const int32_t p = drawer.ScaleX(padding), b = drawer.ScaleX(border);
    const bool state = PaintBackground(context, r, inverted, b, borderAlpha);
    const YRect inner = Shrunk(r, int64_t(p) + b);
    // Must come before ComputePercentWidths, which needs the fixed total. Both leave their results
    // in the cells' computedWidth, read in the loop below.
    const int32_t fixed = ComputeFixedWidths(context);
    // The test for no children keeps the unsigned size() - 1 from wrapping. Three cells with
    // spaces of 4 in 100 pixels leave 92 for the cells.
    const int64_t spaces = children.empty() ? 0 : int64_t(children.size() - 1) * cellSpaces;
    ComputePercentWidths(Clamp32(int64_t(inner.x2) - inner.x1 + 1 - spaces), fixed);
    int64_t x = inner.x1;
    for (size_t k = 0; k < children.size() && x <= inner.x2; ++k) {
        // Each cell gets the row's full inner height and places its content in it by its own
        // valign.
        YRichTextCell& cell = Cell(k);
        if (cell.computedWidth > 0)
            cell.Paint(context, YRect{int32_t(x), inner.y1, Clamp32(x + cell.computedWidth - 1), inner.y2},
                       state);
        x += int64_t(cell.computedWidth) + cellSpaces;
    }
}

void YRichTextCell::Paint(YRichTextContext& context, const YRect& r, bool inverted) {
    YDrawer& drawer = *context.drawer;
    const int32_t p = drawer.ScaleX(padding), b = drawer.ScaleX(border);
    const bool state = PaintBackground(context, r, inverted, b, borderAlpha);
    YRect inner = Shrunk(r, int64_t(p) + b);
    // The rows of the content less one: the stored height counts padding and border on both sides.
    // In rows 0-99 with a frame of 3 and height 46, t is 39; bottom alignment gives 57-96,
    // centring gives top 30 and rows 30-69.
    const int64_t t = int64_t(height) - 2 * (int64_t(p) + b) - 1;
    if (valign == 2 && inner.y2 - t > inner.y1) inner.y1 = Clamp32(inner.y2 - t);
    if (valign == 1) {
        const int64_t top = (int64_t(r.y1) + r.y2 - t + 1) / 2;
        // Content too tall to be centred stays at the top of the inner area.
        if (top > inner.y1) {
            inner.y1 = Clamp32(top);
            inner.y2 = Clamp32(top + t);
        }
    }
    PaintChildren(context, inner, state);
}

// ---------------------------------------------------------------------------
// Paragraphs

void YRichTextParagraph::Paint(YRichTextContext& context, const YRect& r, bool inverted) {
    YDrawer& drawer = *context.drawer;
    YRichTextSpanSource source(context, *this, true);
    YTextLayout layout(r, &source, flags);
    uint32_t inverseBox = drawer.GetColor(0);
    if (inverted) inverseBox = Invert(inverseBox);
    // Has to precede the glyph loop, or the fill would cover the text.
    const bool state = PaintBackground(context, r, inverted, 0, 255);
    YGlyphPlacement placement;
    while (layout.NextGlyph(placement)) {
        const YRichTextSpan& span = source.LastSpan();
        if (placement.isObject) {
            // An inverse span on an inverted background counts as not inverted: the two cancel
            // out.
            if (span.inlineElement) span.inlineElement->Paint(context, placement.box, state != span.inverse);
            continue;
        }
        uint32_t colour = source.LastColour();
        if (span.inverse) {
            // Filled before the mask is tested, so an item without a mask, or with invisible text,
            // still gets its inverse box.
            drawer.FillRectangle(placement.box, inverseBox, kBlend);
            if (!state) colour = Contrast(colour);
        } else if (state) {
            colour = Contrast(colour);
        }
        const YAlphaMask* mask = placement.mask;
        if (!mask || (colour >> 24) == 0) continue;
        // The last column is x + width - 1: a mask 8 wide at x 10 covers 10 to 17.
        const YRect glyph{placement.x, placement.y, Clamp32(int64_t(placement.x) + mask->GetWidth() - 1),
                          Clamp32(int64_t(placement.y) + mask->GetHeight() - 1)};
        drawer.AlphaMask(glyph, mask, YPoint{}, colour, kBlend);
    }
}

// ---------------------------------------------------------------------------
// Boxes

YRect YRichTextBox::Place(YRichTextContext& context, const YRect& r) {
    YDrawer& drawer = *context.drawer;
    const YPoint natural = GetNaturalSize(context);
    const int64_t available = int64_t(r.x2) - r.x1 + 1, availableHeight = int64_t(r.y2) - r.y1 + 1;
    int64_t w = natural.x, h = natural.y;
    // The natural size is a lower limit: a size from the markup can enlarge the box but not make
    // it smaller.
    if (widthSize.TakesPart()) w = std::max<int64_t>(w, widthSize.Resolve(drawer, Clamp32(available), false));
    if (heightSize.TakesPart())
        h = std::max<int64_t>(h, heightSize.Resolve(drawer, Clamp32(availableHeight), true));
    int64_t x = r.x1, y = r.y1;
    // In columns 0-99 a width of 40 goes to 60-99 when right-aligned and to 30-69 when centred. A
    // box as wide as r or wider starts at r.x1 and is cut to r at the return; the vertical axis
    // works alike.
    if (w < available) {
        if (align == 2) x = r.x2 - w + 1;
        if (align == 1) x = (r.x2 - w + 1 + r.x1) / 2;
    }
    if (h < availableHeight) {
        if (valign == 2) y = r.y2 - h + 1;
        if (valign == 1) y = (r.y1 + r.y2 - h + 1) / 2;
    }
    return YRect{Clamp32(std::max<int64_t>(r.x1, x)), Clamp32(std::max<int64_t>(r.y1, y)),
                 Clamp32(std::min<int64_t>(r.x2, x + w - 1)), Clamp32(std::min<int64_t>(r.y2, y + h - 1))};
}

void YRichTextBox::Paint(YRichTextContext& context, const YRect& r, bool inverted) {
    const YRect placed = Place(context, r);
    // A size of 0 gives an empty rectangle, so PaintContent gets only rectangles with an area.
    if (!placed.IsEmpty()) PaintContent(context, placed, inverted);
}

void YRichTextImage::PaintContent(YRichTextContext& context, const YRect& placed, bool inverted) {
    YDrawer& drawer = *context.drawer;
    const YBitmap* bitmap = nullptr;
    YAlphaMask* mask = nullptr;
    if (source == kBitmap)
        bitmap = drawer.GetMessageIcon(value);
    else if (source == kIcon)
        mask = drawer.GetIconMask(value);
    else if (context.document)
        context.document->FindImage(value, bitmap, mask);
    // A bitmap wins over a mask and ignores the inversion state; its strength is the alpha of
    // style colour 1. With neither, or with one of no size, nothing is painted.
    if (bitmap && bitmap->GetWidth() > 0 && bitmap->GetHeight() > 0) {
        const uint8_t alpha = uint8_t(drawer.GetColor(1) >> 24);
        drawer.StretchBlt(placed, bitmap, YRect{0, 0, bitmap->GetWidth() - 1, bitmap->GetHeight() - 1}, alpha,
                          kBlend);
    } else if (mask && mask->GetWidth() > 0 && mask->GetHeight() > 0) {
        const uint32_t colour = inverted ? Contrast(context.defaultColour) : context.defaultColour;
        drawer.PaintMaskToFit(placed, mask, YRect{0, 0, mask->GetWidth() - 1, mask->GetHeight() - 1}, 0,
                              colour, kBlend, YPoint{-1, -1});
    }
}

void YRichTextLine::PaintContent(YRichTextContext& context, const YRect& placed, bool inverted) {
    YDrawer& drawer = *context.drawer;
    uint32_t colour = colourKind == -1 ? context.defaultColour : drawer.GetColor(colourKind);
    colour = ScaleAlpha(colour, alpha);
    if ((colour >> 24) == 0 || thickness <= 0) return;
    if (inverted) colour = Invert(colour);
    // Centres the line: rows 0-12 and thickness 1 give top 6. hspace is taken off at both ends, so
    // columns 0-99 with 6 leave 6-93.
    const int64_t top = (int64_t(placed.y1) + placed.y2 - thickness + 1) / 2;
    drawer.FillRectangle(YRect{Clamp32(int64_t(placed.x1) + hspace), Clamp32(top),
                               Clamp32(int64_t(placed.x2) - hspace), Clamp32(top + thickness - 1)},
                         colour, kBlend);
}

void YRichTextRectangle::PaintContent(YRichTextContext& context, const YRect& placed, bool) {
    YDrawer& drawer = *context.drawer;
    YRect r = placed;
    if (frameColour >> 24) {
        drawer.Rectangle(r, drawer.ApplyStateToColor(frameColour), kBlend);
        // Keeps the fill inside the frame, so that a translucent frame does not blend with it.
        r = Shrunk(r, 1);
    }
    if ((colour >> 24) && !r.IsEmpty()) drawer.FillRectangle(r, drawer.ApplyStateToColor(colour), kBlend);
}

void YRichTextIndicator::PaintContent(YRichTextContext& context, const YRect& placed, bool) {
    YDrawer& drawer = *context.drawer;
    // Here w is one less than the width, so that the minimum falls on the first column and the
    // maximum on the last.
    const int64_t left = placed.x1, right = placed.x2, w = right - left;
    const double span = maximum - minimum;
    // Without a range (or with values that are no numbers) there is no bar
    // position: the indicator is drawn empty.
    const bool ranged = std::isfinite(span) && span != 0 && std::isfinite(middle) && std::isfinite(value);
    auto positionOf = [&](double v) {
        const double x = double(left) + std::trunc((v - minimum) * double(w) / span);
        // Limited before the cast, since converting a double outside the range of int64_t is
        // undefined.
        return int64_t(std::clamp(x, double(left) - double(w) - 2, double(right) + double(w) + 2));
    };
    const int64_t xm = ranged ? positionOf(middle) : left;
    if (ranged && (colour >> 24)) {
        // The limits are put in order first because std::clamp requires it; a minimum above the
        // maximum gives a bar running from right to left.
        const double v = std::clamp(value, std::min(minimum, maximum), std::max(minimum, maximum));
        const int64_t xv = positionOf(v);
        // The bar joins both positions whichever is greater. From -1 to 1 with middle 0 and value
        // 0.5, columns 0-100 give xm 50 and xv 75.
        const YRect bar{Clamp32(std::min(xm, xv)), placed.y1 + 1, Clamp32(std::max(xm, xv)), placed.y2 - 1};
        GradientFill(drawer, bar, colour);
    }
    if (frameColour >> 24) {
        const uint32_t frame = drawer.ApplyStateToColor(frameColour);
        // Drawn after the bar, so the frame and the three-column mark at the middle value lie on
        // top of it.
        drawer.Rectangle(Shrunk(placed, 1), frame, kBlend);
        if (ranged)
            drawer.FillRectangle(YRect{Clamp32(xm - 1), placed.y1 + 2, Clamp32(xm + 1), placed.y2 - 2}, frame,
                                 kBlend);
    }
}
