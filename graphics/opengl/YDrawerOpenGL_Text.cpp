// Text: the layout places the glyphs and the font renders and keeps their
// coverage masks; each mask is drawn through the drawer's own AlphaMask, so
// its texture is made once and stays with the mask.
#include <algorithm>
#include <cstdint>

#include "core/YException.h"
#include "graphics/YFont.h"
#include "graphics/YTextLayout.h"
#include "graphics/opengl/YDrawerOpenGL.h"

void YDrawerOpenGL::AlignedTextOut(YFont* font, YRect r, const YString& text, uint8_t alignment,
                                   const uint32_t& colour, YMixingMode mode) {
    GuardBorder("YDrawerOpenGL::AlignedTextOut", [&] {
        if (!font || !font->HasFace() || !font->GetFace()->HasFace()) return;
        const uint32_t copy = colour;
        YPlainTextSource source(text, font);
        YTextLayout layout(r, &source, alignment);
        YGlyphPlacement placement;
        while (layout.NextGlyph(placement)) {
            const YAlphaMask* mask = placement.mask;
            if (!mask) continue;
            const auto far = [](int32_t start, int32_t size) {
                return int32_t(std::min<int64_t>(int64_t(start) + size - 1, INT32_MAX));
            };
            const YRect glyph{placement.x, placement.y, far(placement.x, mask->GetWidth()),
                              far(placement.y, mask->GetHeight())};
            AlphaMask(glyph, mask, YPoint{}, copy, mode);
        }
    });
}
