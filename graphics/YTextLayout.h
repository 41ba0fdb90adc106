#pragma once
#include <cstdint>

#include "core/YString.h"
#include "graphics/YGeometry.h"

class YAlphaMask;
class YFont;
struct YGlyph;

// Yields the characters of a text, each with the font that draws it, and
// inline objects of a size (rich text). Positions count items from the start.
// Threads: one thread at a time.
class YTextSource {
public:
    virtual ~YTextSource() = default;
    virtual bool AtEnd() = 0;
    virtual bool IsCharacter() = 0;
    virtual YFont* NextCharacter(char16_t& code) = 0;
    virtual void NextObject(int32_t& width, int32_t& height) = 0;
    virtual void Seek(int32_t position) = 0;

    // The widest run of items between blanks.
    int32_t GetWidestWord();
    // With the single-line flag the line's width, else the widest word.
    int32_t GetMinimalWidth(uint8_t flags);
    // The total height wrapped to a width; widest receives the widest line.
    int32_t GetHeightForWidth(int32_t width, int32_t* widest, uint8_t flags);
    // The smallest width (found by halving) at which the text fits the height.
    int32_t GetWidthForHeight(int32_t maxHeight, uint8_t flags);
};

// One text in one font.
class YPlainTextSource : public YTextSource {
public:
    YPlainTextSource(const YString& text, YFont* font) : text(text), font(font) {}
    bool AtEnd() override { return position >= text.Length(); }
    bool IsCharacter() override { return true; }
    YFont* NextCharacter(char16_t& code) override {
        code = text[position++];
        return font;
    }
    void NextObject(int32_t& width, int32_t& height) override { width = height = 0; }
    void Seek(int32_t newPosition) override { position = newPosition; }

private:
    YString text;
    YFont* font;
    int32_t position = 0;
};

// Where one glyph's mask goes and the box its item occupies.
struct YGlyphPlacement {
    bool isObject = false;
    int32_t x = 0, y = 0; // set only with a mask
    const YAlphaMask* mask = nullptr;
    YRect box;
};

// Lays a text source out in a rectangle: lines broken at blanks to the
// width (or one line up to the first line feed with the single-line flag),
// aligned left, centred, right or justified, the block top, centred or
// bottom; then hands out one placement at a time. It does not draw, never
// cuts glyphs and has no ellipsis. Flags: YTextAlign in graphics/YDrawer.h.
// Threads: one thread at a time; glyph lookups take the face's lock.
class YTextLayout {
public:
    YTextLayout(const YRect& r, YTextSource* source, uint8_t flags);

    // The next placement; false when the text or the rectangle is used up.
    bool NextGlyph(YGlyphPlacement& placement);

    int32_t GetTotalHeight() const noexcept { return totalHeight; }
    int32_t GetWidestLine() const noexcept { return widestLine; }
    int32_t GetLineCount() const noexcept { return lineCount; }

private:
    struct Line {
        int32_t ascent = 0, width = 0, height = 0, advance = 0, textHeight = 0;
        int32_t placed = 0, taken = 0, blanks = 0;
        bool ended = false, textEnded = false;
    };

    Line MeasureLine(int32_t maxWidth);
    Line MeasureSingleLine();
    void StartLine();
    bool NextItem(YGlyphPlacement& placement);

    YTextSource* source;
    YRect rect;
    int64_t boxWidth, boxHeight;
    uint8_t flags;
    Line line;
    Line single;
    int32_t penX = 0, penY = 0;
    int32_t itemsLeft = 0;
    const YGlyph* currentGlyph = nullptr;
    int32_t blanksLeft = 0, extraLeft = 0, extraPerItem = 0;
    int64_t lineTop = 0;
    int32_t takenBefore = 0;
    int32_t totalHeight = 0, widestLine = 0, lineCount = 0, lineIndex = 0;
};

// Adds the glyphs of a text laid out in r into a mask with coverage scaled
// by value; nothing when the font has no face.
void DrawTextIntoMask(YAlphaMask& mask, const YRect& r, const YString& text, YFont& font, uint8_t flags,
                      uint8_t value);
