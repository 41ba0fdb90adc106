/*
 * Computes the sizes of a tree of rich text elements: containers stack their children, paragraphs
 * break their spans into lines, boxes report a size of their own and rows set cells side by side.
 * Calls pass from parent to child with a YRichTextContext that carries the drawer and the
 * defaults, and sizes come back up. Layout stores its result in the element's height, while
 * Measure, GetMinimalWidth and GetHeight just return theirs. A row also keeps column widths in its
 * cells, and Measure and GetMinimalWidth overwrite them, so Layout works them out anew before it
 * places anything.
 */
#include "gui/richtext/YRichTextElement.h"

#include <algorithm>

#include "graphics/YAlphaMask.h"
#include "graphics/YBitmap.h"
#include "graphics/YDrawer.h"
#include "graphics/YFont.h"
#include "graphics/YTextLayout.h"
#include "gui/richtext/YRichTextDocument.h"
#include "gui/richtext/YRichTextSpanSource.h"

namespace YRichTextElementDetail {

// Bottom edge for a paragraph that is measured without a height limit.
constexpr int32_t kUnbounded = 0x7FFFFFFE;

// A missing font, or one without a face, counts as height 0, so callers need no check of their
// own.
int32_t LineHeightOf(const YFont* font) {
    return font && font->HasFace() ? font->GetFace()->GetLineHeight() : 0;
}

// Sizes are summed in 64 bits and pass through here on their way back to 32, so huge markup values
// stick at the limit instead of wrapping to the other sign.
int32_t Saturate(int64_t value) {
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// An image's size as it is shown: a scalable image scaled by the style and
// divided by its own factor.
YPoint DisplaySize(YDrawer& drawer, const YImage* image) {
    // No image gives a zero size. An image without the scalable flag keeps its own pixels whatever
    // the drawer's scale.
    if (!image) return {};
    if (!(image->GetFlags() & YImage::kScalable)) return {image->GetWidth(), image->GetHeight()};
    // The lower bound of 1 keeps a factor of 0 from dividing by zero. If ScaleX doubles, an image
    // 64 wide with divisor 2 shows at 128 / 2 = 64.
    const int32_t divisor = std::max<int32_t>(image->GetScaleDivisor(), 1);
    return {drawer.ScaleX(image->GetWidth()) / divisor, drawer.ScaleY(image->GetHeight()) / divisor};
}

} // namespace YRichTextElementDetail

using namespace YRichTextElementDetail;

// Font -1 selects font 0. A colour whose top byte is zero, that is up to 0x00FFFFFF, is replaced
// by the drawer's colour 0. The drawer and document are kept as pointers, so both must outlive the
// context.
YRichTextContext::YRichTextContext(const YRichTextDocument* shown, YDrawer& target, int32_t font,
                                   uint32_t colour)
    : document(shown), drawer(&target), defaultFont(font == -1 ? 0 : font),
      defaultColour(colour <= 0x00FFFFFFu ? target.GetColor(0) : colour) {}

// A percentage has no meaning here, as there is no extent to relate it to and its value would be
// scaled like pixels; callers test for kPercent first. A metric is returned as the drawer gives
// it, without further scaling.
int32_t YRichTextSize::Absolute(YDrawer& drawer, bool vertical) const {
    if (kind == kMetric) return drawer.GetMetric(metric);
    return vertical ? drawer.ScaleY(value) : drawer.ScaleX(value);
}

// The two kinds are limited differently. Pixels and metrics are cut to the available extent, but a
// percentage is not: 25 percent of 300 is 75, and 150 percent of 200 is 300. The product is formed
// in 64 bits because value times available can exceed 32.
int32_t YRichTextSize::Resolve(YDrawer& drawer, int32_t available, bool vertical) const {
    if (kind == kPercent) return Saturate(int64_t(value) * available / 100);
    return std::min(available, Absolute(drawer, vertical));
}

// ---------------------------------------------------------------------------
// Containers

YRichTextContainer::YRichTextContainer(const YRichTextContainer& other) : YRichTextElement(other) {
    // The children are cloned one by one through their virtual Clone, so the copy owns a separate
    // tree and keeps each child's real type.
    children.reserve(other.children.size());
    for (const auto& child : other.children) children.push_back(child->Clone());
}

std::unique_ptr<YRichTextElement> YRichTextContainer::Clone() const {
    return std::make_unique<YRichTextContainer>(*this);
}

int32_t YRichTextContainer::Layout(YRichTextContext& context, int32_t width, int32_t available) {
    int64_t used = 0;
    // Children are stacked: each gets the full width but just the height its predecessors left.
    // With 100 available and a first child of 70, the second is offered 30. Once the children have
    // used more than there is, the offer turns negative.
    for (const auto& child : children) used += child->Layout(context, width, Saturate(available - used));
    // The reported height is cut to what was available, even if the children used more.
    height = Saturate(std::min<int64_t>(available, used));
    return height;
}

// Adds up the children's heights and takes the widest child's width. Unlike Layout, it neither
// cuts the total to a limit nor stores it in this container's height.
int32_t YRichTextContainer::Measure(YRichTextContext& context, int32_t maximum, int32_t& naturalWidth) {
    naturalWidth = 0;
    int64_t total = 0;
    for (const auto& child : children) {
        int32_t w = 0;
        total += child->Measure(context, maximum, w);
        naturalWidth = std::max(naturalWidth, w);
    }
    return Saturate(total);
}

int32_t YRichTextContainer::GetMinimalWidth(YRichTextContext& context) {
    int32_t widest = 0;
    for (const auto& child : children) widest = std::max(widest, child->GetMinimalWidth(context));
    return widest;
}

int32_t YRichTextContainer::GetHeight(YRichTextContext& context) {
    int64_t total = 0;
    for (const auto& child : children) total += child->GetHeight(context);
    return Saturate(total);
}

void YRichTextContainer::AppendPlainText(YString& text) const {
    for (const auto& child : children) child->AppendPlainText(text);
}

bool YRichTextContainer::IsWidthDependent() const {
    // One dependent child at any depth is enough, since nested containers ask their own children
    // in turn. An empty container answers false.
    return std::any_of(children.begin(), children.end(),
                       [](const auto& child) { return child->IsWidthDependent(); });
}

// ---------------------------------------------------------------------------
// Paragraphs

YRichTextSpan::YRichTextSpan(const YRichTextSpan& other)
    : inlineElement(other.inlineElement ? other.inlineElement->Clone() : nullptr), text(other.text),
      fontIndex(other.fontIndex), colourKind(other.colourKind), colour(other.colour), alpha(other.alpha),
      inverse(other.inverse) {}

std::unique_ptr<YRichTextElement> YRichTextParagraph::Clone() const {
    return std::make_unique<YRichTextParagraph>(*this);
}

int32_t YRichTextParagraph::FirstSpanLineHeight(YRichTextContext& context) const {
    // Stands in for a paragraph whose layout comes out with height 0, so that it still takes up a
    // line in its first font. Without spans there is no font to ask and the height stays 0.
    return spans.empty() ? 0 : LineHeightOf(context.drawer->GetFont(spans[0].fontIndex));
}

int32_t YRichTextParagraph::Layout(YRichTextContext& context, int32_t width, int32_t available) {
    YRichTextSpanSource source(context, *this, false);
    // The rectangle starts at 0 and takes inclusive edges, hence the minus one: a width of 200
    // runs from 0 to 199.
    const YTextLayout layout(YRect{0, 0, width - 1, available - 1}, &source, flags);
    height = layout.GetTotalHeight();
    if (height == 0) height = FirstSpanLineHeight(context);
    return height;
}

// Breaks lines at the given maximum with no height limit, so the natural width is that of the
// widest line after wrapping at that maximum.
int32_t YRichTextParagraph::Measure(YRichTextContext& context, int32_t maximum, int32_t& naturalWidth) {
    YRichTextSpanSource source(context, *this, false);
    const YTextLayout layout(YRect{0, 0, maximum - 1, kUnbounded}, &source, flags);
    naturalWidth = layout.GetWidestLine();
    const int32_t total = layout.GetTotalHeight();
    return total != 0 ? total : FirstSpanLineHeight(context);
}

void YRichTextParagraph::AppendPlainText(YString& text) const {
    for (const YRichTextSpan& span : spans)
        if (!span.inlineElement) text.Append(span.text);
    // The line break is added even after a paragraph without text, so paragraphs stay separate in
    // the plain text. Inline elements leave no trace in it.
    text.Append(YString::Static("\n"));
}

int32_t YRichTextParagraph::GetMinimalWidth(YRichTextContext& context) {
    YRichTextSpanSource source(context, *this, false);
    return source.GetMinimalWidth(flags);
}

// Gives the height of a single line, the tallest among the spans' fonts. Nothing is wrapped, and
// the size of inline elements does not count.
int32_t YRichTextParagraph::GetHeight(YRichTextContext& context) {
    int32_t tallest = 0;
    for (const YRichTextSpan& span : spans)
        tallest = std::max(tallest, LineHeightOf(context.drawer->GetFont(span.fontIndex)));
    return tallest != 0 ? tallest : FirstSpanLineHeight(context);
}

// ---------------------------------------------------------------------------
// Boxes

int32_t YRichTextBox::Layout(YRichTextContext& context, int32_t, int32_t) {
    // A box does not adapt to the offered width or height; both parameters are ignored.
    height = GetNaturalSize(context).y;
    // A set height can raise the box above its natural size but not shrink it: natural 20 with a
    // set 32 gives 32, with a set 10 it stays 20. A percentage is left out here.
    if (heightSize.kind != YRichTextSize::kPercent && heightSize.TakesPart())
        height = std::max(height, heightSize.Absolute(*context.drawer, true));
    return height;
}

int32_t YRichTextBox::Measure(YRichTextContext& context, int32_t, int32_t& naturalWidth) {
    const YPoint size = GetNaturalSize(context);
    naturalWidth = size.x;
    return size.y;
}

int32_t YRichTextBox::GetMinimalWidth(YRichTextContext& context) {
    return GetNaturalSize(context).x;
}

int32_t YRichTextBox::GetHeight(YRichTextContext& context) {
    return GetNaturalSize(context).y;
}

std::unique_ptr<YRichTextElement> YRichTextImage::Clone() const {
    return std::make_unique<YRichTextImage>(*this);
}

YPoint YRichTextImage::GetNaturalSize(YRichTextContext& context) {
    YDrawer& drawer = *context.drawer;
    // The meaning of value depends on source: an index for the drawer's message icons or icon
    // masks, or a key into the document's image table.
    if (source == kBitmap) return DisplaySize(drawer, drawer.GetMessageIcon(value));
    if (source == kIcon) return DisplaySize(drawer, drawer.GetIconMask(value));
    if (source == kTable && context.document) {
        const YBitmap* bitmap = nullptr;
        YAlphaMask* mask = nullptr;
        // A slot may hold a bitmap or a mask, and the bitmap wins if both are set. Without a
        // document, or with a key that no slot holds, the image has size zero.
        if (context.document->FindImage(value, bitmap, mask))
            return bitmap ? DisplaySize(drawer, bitmap) : DisplaySize(drawer, mask);
    }
    return {};
}

YRichTextLine::YRichTextLine() {
    // A new line spans 100 percent of the width unless its size is changed later.
    widthSize = YRichTextSize{YRichTextSize::kPercent, 100, 0};
}

std::unique_ptr<YRichTextElement> YRichTextLine::Clone() const {
    return std::make_unique<YRichTextLine>(*this);
}

YPoint YRichTextLine::GetNaturalSize(YRichTextContext&) {
    // The natural width counts a single pixel for the line itself, so a full-width line does not
    // widen the text around it. With hspace 4, vspace 3 and thickness 2 the size is 9 by 8.
    return {Saturate(2 * int64_t(hspace) + 1), Saturate(2 * int64_t(vspace) + thickness)};
}

std::unique_ptr<YRichTextElement> YRichTextRectangle::Clone() const {
    return std::make_unique<YRichTextRectangle>(*this);
}

std::unique_ptr<YRichTextElement> YRichTextIndicator::Clone() const {
    return std::make_unique<YRichTextIndicator>(*this);
}

// ---------------------------------------------------------------------------
// Cells

std::unique_ptr<YRichTextElement> YRichTextCell::Clone() const {
    return std::make_unique<YRichTextCell>(*this);
}

int32_t YRichTextCell::Frame(YDrawer& drawer) const {
    // Padding and border count on both sides: at unit scale, padding 3 and border 1 give 8. The
    // horizontal scale is used for both directions, as callers take the same value off width and
    // height.
    return Saturate(2 * int64_t(drawer.ScaleX(padding)) + 2 * int64_t(drawer.ScaleX(border)));
}

int32_t YRichTextCell::Layout(YRichTextContext& context, int32_t w, int32_t available) {
    const int32_t frame = Frame(*context.drawer);
    // The parameter w includes the frame, so the content is laid out in what remains: 100 with a
    // frame of 8 leaves 92. The qualified call is needed to reach the stacking code of the base
    // class instead of recursing.
    const int32_t inner = YRichTextContainer::Layout(context, Saturate(int64_t(w) - frame),
                                                     Saturate(int64_t(available) - frame));
    height = Saturate(int64_t(frame) + inner);
    return height;
}

int32_t YRichTextCell::Measure(YRichTextContext& context, int32_t maximum, int32_t& naturalWidth) {
    const int32_t frame = Frame(*context.drawer);
    const int32_t inner =
        YRichTextContainer::Measure(context, Saturate(int64_t(maximum) - frame), naturalWidth);
    // The base call has set the content's width; the frame is added so that the caller gets the
    // outer width. An empty cell therefore still measures as its frame.
    naturalWidth = Saturate(int64_t(naturalWidth) + frame);
    return Saturate(int64_t(inner) + frame);
}

int32_t YRichTextCell::GetMinimalWidth(YRichTextContext& context) {
    int32_t widest = YRichTextContainer::GetMinimalWidth(context);
    // A set width describes the content without the frame, which is added last. A percentage is
    // skipped because it depends on the row, which resolves it itself.
    if (width.kind != YRichTextSize::kPercent)
        widest = std::max(widest, width.Absolute(*context.drawer, false));
    return Saturate(int64_t(widest) + Frame(*context.drawer));
}

int32_t YRichTextCell::GetHeight(YRichTextContext& context) {
    return Saturate(int64_t(YRichTextContainer::GetHeight(context)) + Frame(*context.drawer));
}

// ---------------------------------------------------------------------------
// Rows

std::unique_ptr<YRichTextElement> YRichTextRow::Clone() const {
    return std::make_unique<YRichTextRow>(*this);
}

int32_t YRichTextRow::Frame(YDrawer& drawer) const {
    return Saturate(2 * int64_t(drawer.ScaleX(padding)) + 2 * int64_t(drawer.ScaleX(border)));
}

// Fills computedWidth for autosize cells and those with a pixel or metric width, and returns their
// sum. Percent cells get no width yet, but those with 0 percent are assigned their share here, so
// this must run before ComputePercentWidths.
int32_t YRichTextRow::ComputeFixedWidths(YRichTextContext& context) {
    YDrawer& drawer = *context.drawer;
    int64_t fixed = 0;
    int32_t percentTotal = 0, sharing = 0;
    for (size_t k = 0; k < children.size(); ++k) {
        YRichTextCell& cell = Cell(k);
        const int64_t frame =
            2 * int64_t(drawer.ScaleX(cell.padding)) + 2 * int64_t(drawer.ScaleX(cell.border));
        // Autosize is tested first, so such a cell's own width setting plays no part here, even if
        // it is a percentage.
        if (cell.autosize) {
            int32_t natural = 0;
            cell.Measure(context, 0x7FFFFFFF, natural);
            cell.computedWidth = Saturate(natural + frame);
            fixed += cell.computedWidth;
        } else if (cell.width.kind == YRichTextSize::kPercent) {
            percentTotal = Saturate(int64_t(percentTotal) + cell.width.value);
            if (cell.width.value == 0) ++sharing;
        } else {
            cell.computedWidth = Saturate(cell.width.Absolute(drawer, false) + frame);
            fixed += cell.computedWidth;
        }
    }
    if (sharing > 0) {
        // More than 100 percent leaves nothing to share.
        int32_t rest = std::max(100 - percentTotal, 0);
        // Dividing what is left by the cells still waiting spreads the rounding without losing
        // any: three cells sharing 100 get 33, 33 and 34. With one cell at 40 percent, two sharing
        // cells get 30 each.
        for (size_t k = 0; k < children.size() && sharing > 0; ++k) {
            YRichTextCell& cell = Cell(k);
            if (cell.autosize || cell.width.kind != YRichTextSize::kPercent || cell.width.value != 0)
                continue;
            const int32_t share = rest / sharing;
            // The share is written into the cell's setting, so from the next call on, a nonzero
            // share counts as a stated percentage.
            cell.width.value = share;
            rest -= share;
            --sharing;
        }
    }
    return Saturate(fixed);
}

// Percentages refer to what the fixed cells leave over, not to the whole row: with 300 available
// and 100 fixed, a 50 percent cell gets 100. Available must already exclude the row's frame and
// cell gaps.
void YRichTextRow::ComputePercentWidths(int32_t available, int32_t fixedTotal) {
    const int64_t rest = int64_t(available) - fixedTotal;
    for (size_t k = 0; k < children.size(); ++k) {
        YRichTextCell& cell = Cell(k);
        if (!cell.autosize && cell.width.kind == YRichTextSize::kPercent)
            cell.computedWidth = Saturate(int64_t(cell.width.value) * rest / 100);
    }
}

namespace YRichTextElementDetail {

// There is one gap fewer than there are cells, so 3 cells with a spacing of 5 need 10. The empty
// case is handled apart because size() - 1 is unsigned and would wrap around.
int64_t Spaces(const YRichTextRow& row) {
    return row.children.empty() ? 0 : int64_t(row.children.size() - 1) * row.cellSpaces;
}

} // namespace YRichTextElementDetail

using namespace YRichTextElementDetail;

int32_t YRichTextRow::Layout(YRichTextContext& context, int32_t width, int32_t available) {
    const int32_t frame = Frame(*context.drawer);
    // The widths must be settled before any cell is laid out, since each cell breaks its lines at
    // its computedWidth. Measuring autosize cells can also change widths in rows nested inside
    // them, which the cells' Layout then sets again.
    const int32_t fixed = ComputeFixedWidths(context);
    ComputePercentWidths(Saturate(int64_t(width) - frame - Spaces(*this)), fixed);
    int32_t tallest = 0;
    // Cells stand side by side, so each is offered the same height and the tallest one sets the
    // row's.
    for (size_t k = 0; k < children.size(); ++k)
        tallest = std::max(
            tallest, Cell(k).Layout(context, Cell(k).computedWidth, Saturate(int64_t(available) - frame)));
    height = Saturate(int64_t(frame) + tallest);
    // The set height acts as a minimum here. A percentage relates to the height available to the
    // row, and a pixel or metric height is cut to it.
    if (rowHeight.TakesPart()) height = std::max(height, rowHeight.Resolve(*context.drawer, available, true));
    return height;
}

int32_t YRichTextRow::Measure(YRichTextContext& context, int32_t maximum, int32_t& naturalWidth) {
    YDrawer& drawer = *context.drawer;
    // A set pixel or metric height decides the result alone, without measuring the cells' heights
    // and without adding the frame. The width is then the minimal one.
    if (rowHeight.TakesPart() && rowHeight.kind != YRichTextSize::kPercent) {
        naturalWidth = GetMinimalWidth(context);
        return rowHeight.Absolute(drawer, true);
    }
    const int32_t frame = Frame(drawer);
    int64_t natural = frame + Spaces(*this);
    const int32_t fixed = ComputeFixedWidths(context);
    ComputePercentWidths(Saturate(int64_t(maximum) - frame - Spaces(*this)), fixed);
    int64_t need = 0;
    int32_t tallest = 0;
    for (size_t k = 0; k < children.size(); ++k) {
        YRichTextCell& cell = Cell(k);
        int32_t w = 0;
        tallest = std::max(tallest, cell.Measure(context, cell.computedWidth, w));
        if (cell.autosize || cell.width.kind != YRichTextSize::kPercent)
            natural += cell.computedWidth;
        else if (cell.width.value > 0)
            need = std::max(need, (int64_t(w) * 100 + cell.width.value - 1) / cell.width.value);
    }
    naturalWidth = Saturate(natural + need);
    return Saturate(int64_t(tallest) + frame);
}

// Fixed and autosize cells count with their computed width, while percent cells are converted from
// their minimal width to the shared remainder, as in Measure. Frame and gaps are added at the end.
int32_t YRichTextRow::GetMinimalWidth(YRichTextContext& context) {
    const int32_t fixed = ComputeFixedWidths(context);
    int64_t need = 0;
    for (size_t k = 0; k < children.size(); ++k) {
        YRichTextCell& cell = Cell(k);
        if (cell.autosize || cell.width.kind != YRichTextSize::kPercent || cell.width.value <= 0) continue;
        need = std::max(need, (int64_t(cell.GetMinimalWidth(context)) * 100 + cell.width.value - 1) /
                                  cell.width.value);
    }
    return Saturate(int64_t(fixed) + need + Frame(*context.drawer) + Spaces(*this));
}

// A set pixel or metric height is returned as it is, with no frame added. Otherwise, and also for
// a percentage, the tallest cell plus the frame counts.
int32_t YRichTextRow::GetHeight(YRichTextContext& context) {
    if (rowHeight.TakesPart() && rowHeight.kind != YRichTextSize::kPercent)
        return rowHeight.Absolute(*context.drawer, true);
    int32_t tallest = 0;
    for (size_t k = 0; k < children.size(); ++k) tallest = std::max(tallest, Cell(k).GetHeight(context));
    return Saturate(int64_t(tallest) + Frame(*context.drawer));
}
