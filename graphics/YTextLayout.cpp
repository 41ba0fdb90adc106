/*
 * Breaks text into lines and hands out glyph positions one at a time. The constructor measures
 * every line for the totals and the vertical alignment, then StartLine prepares the first;
 * NextGlyph draws items from NextItem and starts further lines as they are used up. No list of
 * lines is kept: each is measured again when its turn comes. All steps share the source's read
 * position, so whoever moves it must seek back before items are read. The sizing helpers build a
 * layout in a huge box and read its totals.
 */
#include "graphics/YTextLayout.h"

#include <algorithm>
#include <cstring>

#include "graphics/YAlphaMask.h"
#include "graphics/YFont.h"

namespace {

// kCentre and kRight together, 0x03, mean justified text.
constexpr uint8_t kCentre = 0x01, kRight = 0x02, kBottom = 0x04, kVerticalCentre = 0x08, kSingleLine = 0x10;

bool HasFace(const YFont* font) {
    return font && font->HasFace();
}

} // namespace

// Rectangles include their last column and row, hence the + 1; the 64-bit sums keep it from
// overflowing when an edge lies near the int32_t limit.
YTextLayout::YTextLayout(const YRect& r, YTextSource* textSource, uint8_t layoutFlags)
    : source(textSource), rect(r), boxWidth(int64_t(r.x2) - r.x1 + 1), boxHeight(int64_t(r.y2) - r.y1 + 1),
      flags(layoutFlags) {
    if (flags & kSingleLine) {
        lineCount = 1;
        source->Seek(0);
        single = MeasureSingleLine();
        totalHeight = single.height;
        widestLine = single.width;
    } else {
        source->Seek(0);
        int32_t taken = 0, lastExtra = 0;
        for (;;) {
            const Line measured = MeasureLine(int32_t(std::min<int64_t>(boxWidth, INT32_MAX)));
            // Ends the loop at the end of the text, and also when not even the first character
            // fits the width, which would otherwise repeat for ever. A line feed at the very end
            // opens no further line.
            if (measured.taken == 0) break;
            ++lineCount;
            totalHeight += measured.advance;
            widestLine = std::max(widestLine, measured.width);
            lastExtra = measured.height - measured.advance;
            taken += measured.taken;
            source->Seek(taken);
        }
        // Advances include the font's vertical space, which the last line does not need below it:
        // three lines of height 20 and space 4 give 72 - 4 = 68.
        totalHeight += lastExtra;
    }
    int64_t offset = 0;
    // Text taller than the box starts at its top edge, not above it.
    if (flags & kVerticalCentre)
        offset = std::max<int64_t>(0, (boxHeight - totalHeight) / 2);
    else if (flags & kBottom)
        offset = std::max<int64_t>(0, boxHeight - totalHeight);
    lineTop = r.y1 + offset;
    StartLine();
}

// Reads items from the source's position until the text ends, a line feed comes or the width is
// exceeded. In the result, taken is how far the next line starts and placed how many items are
// shown; they differ by the line feed or the blank at which the line broke. The source is left
// past the measured items, so callers seek afterwards.
YTextLayout::Line YTextLayout::MeasureLine(int32_t maxWidth) {
    Line l;
    if (source->AtEnd()) {
        l.ended = l.textEnded = true;
        return l;
    }
    int32_t w = 0, n = 0, breakAt = 0;
    Line atBreak;
    for (;;) {
        if (source->IsCharacter()) {
            char16_t code = 0;
            YFont* font = source->NextCharacter(code);
            if (HasFace(font)) {
                const YFontFace* face = font->GetFace();
                l.height = std::max(l.height, face->GetLineHeight());
                l.advance = std::max(l.advance, face->GetLineHeight() + font->verticalSpace);
                l.textHeight = std::max(l.textHeight, face->GetLineHeight());
                l.ascent = std::max(l.ascent, face->GetAscent());
                if (code <= 32) {
                    // Saved with the width before this character, so a blank at the break does not
                    // count towards alignment.
                    atBreak = l;
                    atBreak.width = w;
                }
                if (code == u'\n') {
                    l.ended = true;
                    l.taken = n + 1;
                    l.placed = n;
                    l.width = w;
                    break;
                }
                // Control characters have no width, but the line may break after them.
                if (code < 32 && code != u'\t') {
                    breakAt = n + 1;
                } else {
                    if (code == u'\t' || code == u' ') {
                        breakAt = n + 1;
                        ++l.blanks;
                    }
                    const int32_t next = w + font->AdvanceOf(*font->GetGlyph(code));
                    if (next > maxWidth) goto breaking;
                    w = next;
                }
            }
        } else {
            int32_t ow = 0, oh = 0;
            source->NextObject(ow, oh);
            // An object that starts a line is accepted even if it is too wide, and then counts as
            // the full width; refusing it would give a line that takes nothing.
            if (int64_t(w) + ow > maxWidth && w > 0) goto breaking;
            w += int64_t(w) + ow > maxWidth ? maxWidth : ow;
            l.height = std::max(l.height, oh);
        }
        ++n;
        if (source->AtEnd()) {
            l.ended = l.textEnded = true;
            l.taken = l.placed = n;
            l.width = w;
            break;
        }
        continue;
    breaking:
        // With glyphs 10 wide and a maximum of 35, "ab cd" overflows at c: the state saved at the
        // blank gives width 20, taken 3 and placed 2, and the next line starts at c. Blanks is
        // lowered by one because the blank at the break is not shown.
        if (breakAt > 0) {
            const int32_t blanks = l.blanks;
            l = atBreak;
            l.blanks = blanks - 1;
            l.taken = breakAt;
            l.placed = breakAt - 1;
        } else {
            // No place to break was seen, so the word is split before the item that did not fit.
            l.taken = l.placed = n;
            l.width = w;
        }
        break;
    }
    // A line of objects alone has no font to give a baseline, so its last pixel row serves as one.
    if (l.textHeight == 0) l.ascent = l.height - 1;
    return l;
}

// Ignores the box width, so the result may be wider than the box. A line feed ends the line and is
// not counted, and what follows it is not shown.
YTextLayout::Line YTextLayout::MeasureSingleLine() {
    Line l;
    if (source->AtEnd()) {
        l.ended = l.textEnded = true;
        return l;
    }
    int32_t n = 0;
    char16_t last = 0;
    bool lastIsCharacter = false;
    while (!source->AtEnd()) {
        if (source->IsCharacter()) {
            char16_t code = 0;
            YFont* font = source->NextCharacter(code);
            if (code == u'\n') {
                l.ended = true;
                l.taken = l.placed = n;
                if (l.textHeight == 0) l.ascent = l.height - 1;
                return l;
            }
            last = code;
            lastIsCharacter = true;
            if (HasFace(font)) {
                const YFontFace* face = font->GetFace();
                l.height = std::max(l.height, face->GetLineHeight());
                l.advance = std::max(l.advance, face->GetLineHeight() + font->verticalSpace);
                l.textHeight = std::max(l.textHeight, face->GetLineHeight());
                l.ascent = std::max(l.ascent, face->GetAscent());
                if (code == u'\t' || code == u' ') ++l.blanks;
                if (code >= 32 || code == u'\t') l.width += font->AdvanceOf(*font->GetGlyph(code));
            }
        } else {
            int32_t ow = 0, oh = 0;
            source->NextObject(ow, oh);
            l.width += ow;
            l.height = std::max(l.height, oh);
            l.advance = std::max(l.advance, oh);
            lastIsCharacter = false;
        }
        ++n;
    }
    l.ended = l.textEnded = true;
    // One blank or control character at the end is left out: "ab " has n 3 and placed 2.
    l.taken = l.placed = lastIsCharacter && last >= 1 && last <= 32 ? n - 1 : n;
    if (l.textHeight == 0) l.ascent = l.height - 1;
    return l;
}

// Measures the line that begins at takenBefore, sets the pen for it and moves takenBefore and
// lineTop on to the following one. Both are then ahead of the line being placed.
void YTextLayout::StartLine() {
    source->Seek(takenBefore);
    line = (flags & kSingleLine) ? single : MeasureLine(int32_t(std::min<int64_t>(boxWidth, INT32_MAX)));
    // Marking the text as ended keeps a single line from being stretched when justified.
    if (flags & kSingleLine) line.textEnded = true;
    itemsLeft = 0;
    // The single line places its items; a trailing blank is taken with them.
    if (line.taken == 0 && line.placed == 0) return;
    const int32_t first = takenBefore;
    takenBefore += (flags & kSingleLine) ? std::max(line.taken, line.placed) : line.taken;
    extraPerItem = extraLeft = 0;
    blanksLeft = line.blanks;
    // Negative when a single line is wider than the box. Centred text then hangs over both sides,
    // and right-aligned text starts left of the box.
    const int64_t room = boxWidth - line.width;
    if ((flags & 0x03) != 0x03) {
        int64_t offset = 0;
        if (flags & kCentre)
            offset = (room + 1) >> 1;
        else if (flags & kRight)
            offset = room;
        penX = int32_t(rect.x1 + offset);
    } else {
        penX = rect.x1;
        // The last line of a paragraph or of the text keeps its natural spacing.
        if (!line.textEnded && !line.ended) {
            const int32_t n = line.taken;
            // A room of 25 with 11 items taken gives 2 after each item and leaves 5, which
            // NextItem shares among the blanks. A line of fewer than two items has no gap to
            // divide by.
            extraPerItem = n < 2 ? 0 : int32_t(room / (n - 1));
            extraLeft = int32_t(room - int64_t(extraPerItem) * (n - 1));
        }
    }
    penY = int32_t(lineTop);
    // Measuring has moved the source past the line, so it goes back to the first item before any
    // is placed.
    source->Seek(first);
    lineTop += line.advance;
    itemsLeft = line.placed;
}

// Fills p for the next item of the current line and moves the pen; false when the line is used up.
// A blank may give a placement without a mask, so callers test mask before drawing.
bool YTextLayout::NextItem(YGlyphPlacement& p) {
    for (;;) {
        if (source->AtEnd() || itemsLeft <= 0) return false;
        --itemsLeft;
        int32_t across = 0, down = 0;
        p = YGlyphPlacement{};
        if (source->IsCharacter()) {
            char16_t code = 0;
            YFont* font = source->NextCharacter(code);
            if (HasFace(font)) {
                // Consumed without a placement, though it uses up one of the line's items.
                if (code < 32 && code != u'\t') {
                    currentGlyph = nullptr;
                    continue;
                }
                const YGlyph* glyph = font->GetGlyph(code);
                currentGlyph = glyph;
                if (glyph->mask) {
                    p.x = penX + glyph->left;
                    // All fonts on the line share the baseline at the line's largest ascent. With
                    // penY 100, ascent 16 and a glyph top of 12, the mask starts at row 104; a
                    // positive verticalShift raises it.
                    p.y = penY + line.ascent - glyph->top - font->verticalShift;
                    p.mask = glyph->mask.get();
                }
                across = font->AdvanceOf(*glyph);
                down = glyph->advanceY;
                if ((code == u' ' || code == u'\t') && blanksLeft > 0) {
                    // Dividing by the blanks still to come uses up the remainder exactly: 5 pixels
                    // over two blanks add 2 and then 3.
                    const int32_t q = extraLeft / blanksLeft;
                    across += q;
                    extraLeft -= q;
                    --blanksLeft;
                }
            }
        } else {
            int32_t oh = 0;
            source->NextObject(across, oh);
            p.isObject = true;
            currentGlyph = nullptr;
        }
        p.box = YRect{penX, penY, penX + across - 1, penY + line.height - 1};
        penX += across + extraPerItem;
        penY += down;
        return true;
    }
}

bool YTextLayout::NextGlyph(YGlyphPlacement& placement) {
    // The constructor has already started the first line, so lineIndex counts the lines finished.
    // StartLine runs once more after the last one and leaves nothing to place.
    while (lineIndex < lineCount) {
        if (NextItem(placement)) return true;
        // lineTop is already the top of the next line. One that starts inside the box is placed
        // even if its lower part falls outside.
        if (rect.y2 < lineTop) return false;
        StartLine();
        ++lineIndex;
    }
    return false;
}

// Adds up advances between characters of code 32 or less. An object joins the word next to it,
// since it does not end one.
int32_t YTextSource::GetWidestWord() {
    Seek(0);
    int32_t best = 0, sum = 0;
    while (!AtEnd()) {
        if (IsCharacter()) {
            char16_t code = 0;
            YFont* font = NextCharacter(code);
            if (!HasFace(font)) continue;
            if (code <= 32) {
                best = std::max(best, sum);
                sum = 0;
            } else {
                sum += font->AdvanceOf(*font->GetGlyph(code));
            }
        } else {
            int32_t w = 0, h = 0;
            NextObject(w, h);
            sum += w;
        }
    }
    // The last word has no blank after it, so its sum is compared here.
    return std::max(best, sum);
}

int32_t YTextSource::GetMinimalWidth(uint8_t layoutFlags) {
    if (layoutFlags & kSingleLine)
        return YTextLayout(YRect{0, 0, 2147483645, 2147483645}, this, layoutFlags).GetWidestLine();
    return GetWidestWord();
}

// The box is practically endless in height, so the width alone decides the breaks. The pointer
// widest may be null.
int32_t YTextSource::GetHeightForWidth(int32_t width, int32_t* widest, uint8_t layoutFlags) {
    const YTextLayout layout(YRect{0, 0, width - 1, 2147483646}, this, layoutFlags);
    if (widest) *widest = layout.GetWidestLine();
    return layout.GetTotalHeight();
}

// Searches for a narrow width whose wrapped text is no taller than maxHeight, between the widest
// word and the width without wrapping. If even the unwrapped text is too tall, that full width is
// returned.
int32_t YTextSource::GetWidthForHeight(int32_t maxHeight, uint8_t layoutFlags) {
    if (layoutFlags & kSingleLine)
        return YTextLayout(YRect{0, 0, 2147483645, 2147483645}, this, 0).GetWidestLine();
    int32_t lo = GetWidestWord();
    int32_t hi = YTextLayout(YRect{0, 0, 2147483645, 2147483646}, this, 0).GetWidestLine();
    while (hi - lo > 1) {
        const int32_t mid = lo + (hi - lo) / 2;
        const YTextLayout layout(YRect{0, 0, mid - 1, 2147483646}, this, 0);
        // Taking the widest line instead of mid skips widths that would give the same breaks.
        if (layout.GetTotalHeight() > maxHeight)
            lo = mid;
        else
            hi = layout.GetWidestLine();
    }
    return hi;
}

void YAlphaMask::AddTextLayout(const YTextLayout& layout, uint8_t value) {
    // Placing glyphs advances the layout, so a copy is used up instead of the const original. Both
    // use the same source, whose position must still be where the layout left it.
    YTextLayout copy = layout;
    YGlyphPlacement p;
    while (copy.NextGlyph(p))
        if (p.mask)
            AddMask(YRect{p.x, p.y, p.x + p.mask->GetWidth() - 1, p.y + p.mask->GetHeight() - 1}, *p.mask,
                    YPoint{}, value);
}

void DrawTextIntoMask(YAlphaMask& mask, const YRect& r, const YString& text, YFont& font, uint8_t flags,
                      uint8_t value) {
    if (!font.HasFace()) return;
    // The layout keeps using the source, so the source has to be declared first and outlive it.
    YPlainTextSource source(text, &font);
    const YTextLayout layout(r, &source, flags);
    mask.AddTextLayout(layout, value);
}

// The box is too wide for wrapping to matter, so only line feeds break the text.
void YFont::MeasureText(const YString& text, int32_t& measuredWidth, int32_t& measuredHeight) {
    YPlainTextSource source(text, this);
    const YTextLayout layout(YRect{0, 0, 2147483645, 2147483645}, &source, 0);
    measuredWidth = layout.GetWidestLine();
    measuredHeight = layout.GetTotalHeight();
}

// Draws the text upright into a temporary mask and turns that by a quarter, so the result is h
// wide and w high.
void YFont::RenderToAlphaMask(const YString& text, YAlphaMask& result, bool counterClockwise) {
    int32_t w = 0, h = 0;
    MeasureText(text, w, h);
    YAlphaMask temporary;
    temporary.Create(w, h);
    temporary.Fill(0);
    // 0x19 is a single line, centred in both directions.
    if (HasFace()) DrawTextIntoMask(temporary, YRect{0, 0, w - 1, h - 1}, text, *this, 0x19, 255);
    result.Create(h, w);
    if (!temporary.GetBytes()) return;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // For a text 50 wide and 20 high, the pixel at 0, 0 goes to 0, 49 counter-clockwise,
            // so the text reads upwards, and to 19, 0 clockwise, so it reads downwards.
            if (counterClockwise)
                result.At(y, w - 1 - x) = temporary.At(x, y);
            else
                result.At(h - 1 - y, x) = temporary.At(x, y);
        }
}
