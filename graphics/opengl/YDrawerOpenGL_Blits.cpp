// The blits: each finds its image's texture in the cache and draws one
// textured quad (the arc a triangle fan), tinted by the GL colour through
// GL_MODULATE: white with the opacity as alpha for bitmaps, the call's colour
// for alpha masks. Images come as const: the cache's descriptor is the only
// thing a draw attaches to them.
#include <GL/glew.h>
#include <algorithm>
#include <cmath>

#include "core/YException.h"
#include "graphics/opengl/YDrawerOpenGL.h"
#include "graphics/opengl/YOpenGLBlend.h"
#include "graphics/opengl/YOpenGLTexture.h"

namespace OpenGLBlits {

// Outer edges of the image part in texture space, not texel centres: s runs across, t down, and
// values above 1 are legal when the part repeats.
struct TexCoords {
    float s1, s2, t1, t2;
};

// Rectangles are inclusive, so the far edge is x2 + 1: with a scale of 1 and an image 10 wide, x
// from 2 to 4 gives s from 0.2 to 0.5. The sum is done in double because x2 + 1 could overflow an
// int32_t.
TexCoords CoordsOf(const YOpenGLTexture& t, const YRect& s) noexcept {
    const double fs = t.GetScaleS() / t.GetImageWidth(), ft = t.GetScaleT() / t.GetImageHeight();
    return {float(s.x1 * fs), float((double(s.x2) + 1) * fs), float(s.y1 * ft),
            float((double(s.y2) + 1) * ft)};
}

// Nearest filtering only for images that allow sharp magnification and are
// enlarged in both directions.
void SetFilter(const YOpenGLTexture& t, bool enlarged) noexcept {
    const GLint filter =
        (t.GetFlags() & YOpenGLTexture::kSharpMagnification) && enlarged ? GL_NEAREST : GL_LINEAR;
    // These parameters belong to the texture that is bound, so callers bind first. They are set
    // again at every draw because the same texture may be enlarged in one draw and reduced in the
    // next.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
}

// The quad from (x1, y1) to (x2, y2), the texture's part on it edge to edge.
void TexturedQuad(const TexCoords& c, float x1, float y1, float x2, float y2) noexcept {
    glBegin(GL_QUADS);
    // glVertex takes the texture coordinate that is current at that moment, so each coordinate has
    // to precede its vertex.
    glTexCoord2f(c.s1, c.t1);
    glVertex2f(x1, y1);
    glTexCoord2f(c.s2, c.t1);
    glVertex2f(x2, y1);
    glTexCoord2f(c.s2, c.t2);
    glVertex2f(x2, y2);
    glTexCoord2f(c.s1, c.t2);
    glVertex2f(x1, y2);
    glEnd();
}

// Both comparisons are strict: 10x10 drawn to 20x10 does not count as enlarged and is filtered
// linearly.
bool Enlarged(const YRect& s, const YRect& d) noexcept {
    return s.Width() < d.Width() && s.Height() < d.Height();
}

// The GL colour stays in force until it is sent again, and PaintGLTexture does not set it, so
// every blit sends its own colour before painting.
void SendWhite(uint8_t opacity) noexcept {
    glColor4ub(255, 255, 255, opacity);
}

// The texture cache takes its image by non-const reference, while the drawing interface hands it
// over as const.
YBitmap* Mutable(const YBitmap* b) noexcept {
    return const_cast<YBitmap*>(b);
}

// The part of a pattern inside its bitmap. A part that starts left of or
// above the bitmap, or lies wholly outside it, has nothing to repeat.
bool PatternInside(YRect& s, const YBitmap& b) noexcept {
    if (s.x1 < 0 || s.y1 < 0) return false;
    // Only the far edges are cut: in a bitmap 16 wide, an x2 of 20 becomes 15. A part that begins
    // past the far edge ends up with x2 below x1 and is reported as empty.
    s.x2 = std::min(s.x2, b.GetWidth() - 1);
    s.y2 = std::min(s.y2, b.GetHeight() - 1);
    return !s.IsEmpty();
}

// A blit's destination cut to the image at the source point, and the source
// rectangle that goes with it; false when nothing is left.
bool FitToImage(YRect& d, YPoint& p, const YImage& image, YRect& s) noexcept {
    // A source point left of the image moves the destination's left edge instead: with d.x1 = 10
    // and p.x = -3, drawing starts at 13 from image column 0. The sum is 64-bit and capped, since
    // subtracting a negative number can exceed the int32_t range.
    if (p.x < 0) {
        d.x1 = int32_t(std::min<int64_t>(int64_t(d.x1) - p.x, INT32_MAX));
        p.x = 0;
    }
    if (p.y < 0) {
        d.y1 = int32_t(std::min<int64_t>(int64_t(d.y1) - p.y, INT32_MAX));
        p.y = 0;
    }
    // Cuts the far edge to the columns that remain: d.x1 = 13, p.x = 0 and an image 8 wide allow
    // x2 up to 20. A source point beyond the image makes d empty. This has to follow the shift
    // above, as it uses the moved d.x1 and p.x.
    d.x2 = int32_t(std::min<int64_t>(d.x2, int64_t(d.x1) + image.GetWidth() - p.x - 1));
    d.y2 = int32_t(std::min<int64_t>(d.y2, int64_t(d.y1) + image.GetHeight() - p.y - 1));
    if (d.IsEmpty()) return false;
    // The source gets exactly the destination's extent, so these blits never scale.
    s = YRect{p.x, p.y, int32_t(p.x + (int64_t(d.x2) - d.x1)), int32_t(p.y + (int64_t(d.y2) - d.y1))};
    return true;
}

} // namespace OpenGLBlits

using namespace OpenGLBlits;

void YDrawerOpenGL::PaintGLTexture(const YRect& d, const YRect& s, const YOpenGLTexture* texture, bool tile,
                                   YMixingMode mode) {
    GuardBorder("YDrawerOpenGL::PaintGLTexture", [&] {
        if (!texture || d.IsEmpty()) return;
        // Clip, blend state and texture must all be set before the quad, because GL rejects such
        // state changes between glBegin and glEnd.
        ApplyPendingClip();
        ApplyMixingModeBlend(mode);
        texture->Bind(tile);
        SetFilter(*texture, Enlarged(s, d));
        // An integer names a pixel's centre, so the quad reaches half a pixel further on each
        // side: x from 10 to 19 becomes 9.5 to 19.5, ten whole pixels.
        TexturedQuad(CoordsOf(*texture, s), float(d.x1) - 0.5f, float(d.y1) - 0.5f, float(d.x2) + 0.5f,
                     float(d.y2) + 0.5f);
        // Leaves no image texture bound, so later GL calls cannot change or draw with this one by
        // accident.
        glBindTexture(GL_TEXTURE_2D, 0);
    });
}

void YDrawerOpenGL::PaintGLTexture(const YRectF& d, const YRect& s, const YOpenGLTexture* texture,
                                   YMixingMode mode) {
    GuardBorder("YDrawerOpenGL::PaintGLTexture", [&] {
        // The negated comparisons also turn away NaN coordinates. Equal edges pass and give a quad
        // one pixel wide or high.
        if (!texture || !(d.x2 >= d.x1) || !(d.y2 >= d.y1)) return;
        ApplyPendingClip();
        ApplyMixingModeBlend(mode);
        texture->Bind(false);
        SetFilter(*texture, d.x2 - d.x1 > double(s.Width()) && d.y2 - d.y1 > double(s.Height()));
        TexturedQuad(CoordsOf(*texture, s), float(d.x1 - 0.5), float(d.y1 - 0.5), float(d.x2 + 0.5),
                     float(d.y2 + 0.5));
        glBindTexture(GL_TEXTURE_2D, 0);
    });
}

void YDrawerOpenGL::BitBlt(YRect d, const YBitmap* source, YPoint p, uint8_t opacity, YMixingMode mode) {
    GuardBorder("YDrawerOpenGL::BitBlt", [&] {
        YRect s;
        if (!source || !FitToImage(d, p, *source, s)) return;
        SendWhite(opacity);
        const YOpenGLTexture* t = YOpenGLTexture::Get(*Mutable(source), s, false);
        PaintGLTexture(d, s, t, false, mode);
    });
}

void YDrawerOpenGL::AlphaMask(YRect d, const YAlphaMask* mask, YPoint p, const uint32_t& colour,
                              YMixingMode mode) {
    GuardBorder("YDrawerOpenGL::AlphaMask", [&] {
        // Skips masks wholly outside the clip before any texture is looked up. Edges are
        // inclusive: d from 5 to 9 against a clip from 10 to 20 gives 10 > 9 and returns, while d
        // ending at 10 still draws one column. The initial clip, ending at -1, lets nothing
        // through.
        if (!mask || std::max(d.x1, clip.x1) > std::min(d.x2, clip.x2) ||
            std::max(d.y1, clip.y1) > std::min(d.y2, clip.y2))
            return;
        YRect s;
        if (!FitToImage(d, p, *mask, s)) return;
        SendColour(colour);
        // The lookup names no source rectangle, unlike that of the bitmaps; the part to draw is
        // chosen by the coordinates made from s.
        const YOpenGLTexture* t = YOpenGLTexture::Get(*const_cast<YAlphaMask*>(mask));
        PaintGLTexture(d, s, t, false, mode);
    });
}

// Unlike BitBlt, this does not cut the destination to the image: the quad covers all of d with the
// coordinates of s, and that does the scaling.
void YDrawerOpenGL::StretchBlt(YRect d, const YBitmap* source, YRect s, uint8_t opacity, YMixingMode mode) {
    GuardBorder("YDrawerOpenGL::StretchBlt", [&] {
        if (!source || d.IsEmpty()) return;
        SendWhite(opacity);
        const YOpenGLTexture* t = YOpenGLTexture::Get(*Mutable(source), s, false);
        PaintGLTexture(d, s, t, false, mode);
    });
}

// A reversed or NaN destination is not tested here; the YRectF overload of PaintGLTexture turns it
// away.
void YDrawerOpenGL::StretchBlt(YRectF d, const YBitmap* source, YRect s, uint8_t opacity, YMixingMode mode) {
    GuardBorder("YDrawerOpenGL::StretchBlt", [&] {
        if (!source) return;
        SendWhite(opacity);
        const YOpenGLTexture* t = YOpenGLTexture::Get(*Mutable(source), s, false);
        PaintGLTexture(d, s, t, mode);
    });
}

// The texture of exactly s, repeated from d's top-left corner: across
// (stretched when not) and down (likewise).
void YDrawerOpenGL::TiledBlit(const YRect& d, const YBitmap* source, YRect s, bool across, bool down,
                              uint8_t opacity, YMixingMode mode) {
    if (!source || d.IsEmpty() || !PatternInside(s, *source)) return;
    // The rectangle starts at 0 because the texture holds only s. A repeated direction takes the
    // destination's length, so a pattern 16 wide over 40 pixels runs to 40 / 16 = 2.5 copies; a
    // stretched direction takes the pattern's own length, which is one copy.
    const YRect repeated{0, 0, int32_t(across ? d.Width() - 1 : s.Width() - 1),
                         int32_t(down ? d.Height() - 1 : s.Height() - 1)};
    SendWhite(opacity);
    const YOpenGLTexture* t = YOpenGLTexture::Get(*Mutable(source), s, true);
    // In a repeated direction source and destination are equally long, so Enlarged is false and
    // tiled blits are filtered linearly whatever the image's flags.
    PaintGLTexture(d, repeated, t, true, mode);
}

void YDrawerOpenGL::PatBlt(YRect d, const YBitmap* pattern, YRect s, uint8_t opacity, YMixingMode mode) {
    GuardBorder("YDrawerOpenGL::PatBlt", [&] { TiledBlit(d, pattern, s, true, true, opacity, mode); });
}

// Stretched across, repeated down.
void YDrawerOpenGL::StretchBltH(YRect d, const YBitmap* source, YRect s, uint8_t opacity, YMixingMode mode) {
    GuardBorder("YDrawerOpenGL::StretchBltH", [&] { TiledBlit(d, source, s, false, true, opacity, mode); });
}

// Repeated across, stretched down.
void YDrawerOpenGL::StretchBltV(YRect d, const YBitmap* source, YRect s, uint8_t opacity, YMixingMode mode) {
    GuardBorder("YDrawerOpenGL::StretchBltV", [&] { TiledBlit(d, source, s, true, false, opacity, mode); });
}

// The texture of s for a blit that draws its own primitive, with the clip
// and the blend state set; null when there is nothing to draw.
const YOpenGLTexture* YDrawerOpenGL::StartTexturedBlit(const YRect& d, const YBitmap* source, YRect& s,
                                                       uint8_t opacity, YMixingMode mode) {
    // On success the caller still has to bind the texture, set its filter and unbind it after
    // drawing.
    if (!source || d.IsEmpty()) return nullptr;
    SendWhite(opacity);
    const YOpenGLTexture* t = YOpenGLTexture::Get(*Mutable(source), s, false);
    if (!t) return nullptr;
    ApplyPendingClip();
    ApplyMixingModeBlend(mode);
    return t;
}

void YDrawerOpenGL::RotatedBlt(YRect d, const YBitmap* source, YRect s, float angle, uint8_t opacity,
                               YMixingMode mode) {
    GuardBorder("YDrawerOpenGL::RotatedBlt", [&] {
        const YOpenGLTexture* t = StartTexturedBlit(d, source, s, opacity, mode);
        if (!t) return;
        t->Bind(false);
        SetFilter(*t, Enlarged(s, d));
        const TexCoords c = CoordsOf(*t, s);
        // The angle is in radians.
        const double cs = std::cos(double(angle)), sn = std::sin(double(angle));
        // For x from 10 to 19 the centre is 14.5 and the half width 5, so at angle 0 the corners
        // lie at 9.5 and 19.5, just as in PaintGLTexture.
        const double cx = (double(d.x1) + d.x2) / 2, cy = (double(d.y1) + d.y2) / 2;
        const double hw = double(d.Width()) / 2, hh = double(d.Height()) / 2;
        // Turns an offset from the centre. At a quarter turn (hw, 0) lands at (cx, cy - hw), so
        // positive angles carry the right side towards smaller y.
        const auto corner = [&](double u, double v) {
            glVertex2f(float(cx + u * cs + v * sn), float(cy - u * sn + v * cs));
        };
        glBegin(GL_QUADS);
        glTexCoord2f(c.s1, c.t1);
        corner(-hw, -hh);
        glTexCoord2f(c.s2, c.t1);
        corner(hw, -hh);
        glTexCoord2f(c.s2, c.t2);
        corner(hw, hh);
        glTexCoord2f(c.s1, c.t2);
        corner(-hw, hh);
        glEnd();
        glBindTexture(GL_TEXTURE_2D, 0);
    });
}

void YDrawerOpenGL::StretchBltArc(YRect d, const YBitmap* source, YRect s, double a, double b,
                                  uint8_t opacity, YMixingMode mode) {
    GuardBorder("YDrawerOpenGL::StretchBltArc", [&] {
        const YOpenGLTexture* t = StartTexturedBlit(d, source, s, opacity, mode);
        if (!t) return;
        // The order of the two angles does not matter. Nearly equal or NaN angles draw nothing.
        const double lo = std::min(a, b), hi = std::max(a, b);
        if (!(std::abs(lo - hi) >= 1e-10)) return;
        const TexCoords c = CoordsOf(*t, s);
        const double dx = double(d.x2) - d.x1, dy = double(d.y2) - d.y1;
        // Eighths of a turn, numbered 0 to 7: 2.0 radians gives floor(2.55) = 2. The clamp puts a
        // full turn into 7 and negative angles into 0, which keeps the index within kFixed.
        const auto octant = [](double phi) {
            return int32_t(std::clamp(std::floor(phi * 4 / 3.14159265358979323846), 0.0, 7.0));
        };
        // The point of the rim in the direction phi, on the rectangle's edge.
        const auto rim = [&](double phi) {
            double sn = std::sin(phi), cs = std::cos(phi);
            // Close to a diagonal both parts snap to ±1, so the point falls exactly on a corner.
            // Otherwise the division by the larger part projects the direction from the circle
            // onto the square.
            if (std::abs(std::abs(sn) - std::abs(cs)) < 1e-8) {
                sn = double((sn > 0) - (sn < 0));
                cs = double((cs > 0) - (cs < 0));
            } else if (std::abs(sn) > std::abs(cs)) {
                cs /= std::max(std::abs(sn), 1e-10);
                sn = sn > 0 ? 1.0 : -1.0;
            } else {
                sn /= std::max(std::abs(cs), 1e-10);
                cs = cs > 0 ? 1.0 : -1.0;
            }
            // Angle 0 is the middle of the bottom edge (u 0.5, v 1); a quarter turn is the middle
            // of the left edge (u 0, v 0.5), then come top and right. At π/6 the scaled sine is
            // 0.577, so u is about 0.21 on the bottom edge.
            const double u = 0.5 - 0.5 * sn, v = 0.5 + 0.5 * cs;
            switch (octant(phi)) {
            case 0:
            case 7:
                glTexCoord2f(float(c.s1 + u * (c.s2 - c.s1)), c.t2);
                glVertex2f(float(d.x1 + u * dx + 0.5), float(d.y2 + 0.5));
                break;
            case 1:
            case 2:
                glTexCoord2f(c.s1, float(c.t1 + v * (c.t2 - c.t1)));
                glVertex2f(float(d.x1 - 0.5), float(d.y1 + v * dy + 0.5));
                break;
            case 3:
            case 4:
                glTexCoord2f(float(c.s1 + u * (c.s2 - c.s1)), c.t1);
                glVertex2f(float(d.x1 + u * dx - 0.5), float(d.y1 - 0.5));
                break;
            default:
                glTexCoord2f(c.s2, float(c.t1 + v * (c.t2 - c.t1)));
                glVertex2f(float(d.x2 + 0.5), float(d.y1 + v * dy - 0.5));
                break;
            }
        };
        // u and v are fractions of the rectangle; ox and oy are the half-pixel shifts out to its
        // outer edge.
        struct Fixed {
            double u, v, ox, oy;
        };
        // Entry j is the point where octant j ends: 0 the bottom left corner, 1 the middle of the
        // left edge, 2 the top left corner, and so on round the rectangle.
        static constexpr Fixed kFixed[8] = {{0, 1, -0.5, 0.5}, {0, 0.5, -0.5, 0}, {0, 0, -0.5, -0.5},
                                            {0.5, 0, 0, -0.5}, {1, 0, 0.5, -0.5}, {1, 0.5, 0.5, 0},
                                            {1, 1, 0.5, 0.5},  {0.5, 1, 0, 0.5}};
        t->Bind(false);
        SetFilter(*t, Enlarged(s, d));
        glBegin(GL_TRIANGLE_FAN);
        // The fan's hub is the centre of both image and destination; all triangles share it.
        glTexCoord2f(c.s1 + (c.s2 - c.s1) / 2, c.t1 + (c.t2 - c.t1) / 2);
        glVertex2f(float(d.x1 + dx / 2), float(d.y1 + dy / 2));
        rim(lo);
        // Adds the fixed points between the two angles, without which a triangle would cut across
        // a corner. From 0.5 to 2.0 radians (octants 0 and 2) these are the bottom left corner and
        // the middle of the left edge. Within one octant there are none, and a single triangle is
        // drawn.
        for (int32_t j = octant(lo); j < octant(hi); ++j) {
            const Fixed& f = kFixed[j];
            glTexCoord2f(float(c.s1 + f.u * (c.s2 - c.s1)), float(c.t1 + f.v * (c.t2 - c.t1)));
            glVertex2f(float(d.x1 + f.u * dx + f.ox), float(d.y1 + f.v * dy + f.oy));
        }
        rim(hi);
        glEnd();
        glBindTexture(GL_TEXTURE_2D, 0);
    });
}
