// The clip rectangle, connected and single lines, rectangle outlines, fills,
// two-colour gradients and single pixels: a few immediate-mode calls each.
// Lines are smoothed by the GL; fills are not.
#include <GL/glew.h>
#include <algorithm>

#include "core/YException.h"
#include "graphics/opengl/YDrawerOpenGL.h"
#include "graphics/opengl/YOpenGLBlend.h"

namespace OpenGLLines {

// Swaps each axis by itself: x1 = 10, x2 = 2 becomes 2 and 10, while a y pair already in order
// stays.
YRect Ordered(YRect r) noexcept {
    if (r.x2 < r.x1) std::swap(r.x1, r.x2);
    if (r.y2 < r.y1) std::swap(r.y1, r.y2);
    return r;
}

} // namespace OpenGLLines

// Returns the rectangle last set, even if it has not reached the GL yet.
YRect YDrawerOpenGL::GetClipRect() {
    return clip;
}

void YDrawerOpenGL::SetClipRect(YRect r) {
    if (r == clip) return;
    clip = r;
    // Only marked here; the drawing methods call ApplyPendingClip before they open a primitive. A
    // strip already open keeps the clip it started with.
    scissorDirty = true;
}

// The strip keeps the width and mode of the pen that opened it; each vertex
// brings its own colour, which the GL blends along the segments.
void YDrawerOpenGL::StripVertex(float x, float y, bool integer, int32_t ix, int32_t iy, const YLinePen& pen) {
    // Clip, blending and line width cannot be changed between glBegin and glEnd, so they are all
    // sent before the strip opens. Once it is open, only colours and vertices follow. It stays
    // open between calls, so EndLine must come before any other primitive is begun.
    if (stripVertexCount == 0) {
        ApplyPendingClip();
        SendColour(pen.colour);
        ApplyMixingModeBlend(pen.mode);
        glLineWidth(float(pen.width));
        glBegin(GL_LINE_STRIP);
    } else {
        SendColour(pen.colour);
    }
    // The flag picks the pair that counts; the caller fills the other with zeros.
    if (integer)
        glVertex2i(ix, iy);
    else
        glVertex2f(x, y);
    ++stripVertexCount;
}

void YDrawerOpenGL::LineTo(const YPoint& point, const YLinePen& pen) {
    GuardBorder("YDrawerOpenGL::LineTo", [&] { StripVertex(0, 0, true, point.x, point.y, pen); });
}

void YDrawerOpenGL::LineToF(const YPointF& point, const YLinePen& pen) {
    GuardBorder("YDrawerOpenGL::LineToF",
                [&] { StripVertex(float(point.x), float(point.y), false, 0, 0, pen); });
}

// Only an open strip is ended: a glEnd without its glBegin leaves a GL error
// that the next texture upload would take for its own.
void YDrawerOpenGL::EndLine() {
    GuardBorder("YDrawerOpenGL::LineToF", [&] {
        if (stripVertexCount == 0) return;
        // With the count back at 0, the next LineTo opens a new strip and takes the width and mode
        // of its own pen.
        stripVertexCount = 0;
        glEnd();
    });
}

// Both ends share one colour, and the segment has its own glBegin and glEnd, so a strip from
// LineTo must have been ended before.
void YDrawerOpenGL::Line(const YPoint& from, const YPoint& to, const YLinePen& pen) {
    GuardBorder("YDrawerOpenGL::Line", [&] {
        ApplyPendingClip();
        SendColour(pen.colour);
        ApplyMixingModeBlend(pen.mode);
        glLineWidth(float(pen.width));
        glBegin(GL_LINES);
        glVertex2i(from.x, from.y);
        glVertex2i(to.x, to.y);
        glEnd();
    });
}

void YDrawerOpenGL::LineF(const YPointF& from, const YPointF& to, const YLinePen& pen) {
    GuardBorder("YDrawerOpenGL::LineToF", [&] {
        ApplyPendingClip();
        SendColour(pen.colour);
        ApplyMixingModeBlend(pen.mode);
        glLineWidth(float(pen.width));
        glBegin(GL_LINES);
        glVertex2f(float(from.x), float(from.y));
        glVertex2f(float(to.x), float(to.y));
        glEnd();
    });
}

void YDrawerOpenGL::Rectangle(YRect r, const uint32_t& colour, YMixingMode mode) {
    GuardBorder("YDrawerOpenGL::Rectangle", [&] {
        ApplyPendingClip();
        SendColour(colour);
        ApplyMixingModeBlend(mode);
        r = OpenGLLines::Ordered(r);
        // The width is lasting GL state, so without this the outline would take that of the last
        // pen.
        glLineWidth(1);
        // The loop draws the fourth edge back to the first corner by itself.
        glBegin(GL_LINE_LOOP);
        glVertex2i(r.x1, r.y1);
        glVertex2i(r.x2, r.y1);
        glVertex2i(r.x2, r.y2);
        glVertex2i(r.x1, r.y2);
        glEnd();
    });
}

void YDrawerOpenGL::FillRectangle(YRect r, const uint32_t& colour, YMixingMode mode) {
    GuardBorder("YDrawerOpenGL::FillRectangle", [&] {
        ApplyPendingClip();
        SendColour(colour);
        ApplyMixingModeBlend(mode);
        r = OpenGLLines::Ordered(r);
        glBegin(GL_QUADS);
        // Both corners belong to the rectangle, so it is widened by half a pixel on each side: x1
        // = 2 and x2 = 4 fill 1.5 to 4.5, three pixels. The corners must be in order first, since
        // 4 and 2 would give 3.5 to 2.5, only one.
        glVertex2f(float(r.x1) - 0.5f, float(r.y1) - 0.5f);
        glVertex2f(float(r.x2) + 0.5f, float(r.y1) - 0.5f);
        glVertex2f(float(r.x2) + 0.5f, float(r.y2) + 0.5f);
        glVertex2f(float(r.x1) - 0.5f, float(r.y2) + 0.5f);
        glEnd();
    });
}

void YDrawerOpenGL::FillRectangleGradient(YRect r, const uint32_t& first, const uint32_t& second,
                                          int32_t direction, YMixingMode mode) {
    GuardBorder("YDrawerOpenGL::FillRectangleGradient", [&] {
        // The corners are not put in order here, unlike in FillRectangle, so the rectangle is used
        // as it comes.
        if (r.IsEmpty()) return;
        ApplyPendingClip();
        ApplyMixingModeBlend(mode);
        const float x1 = float(r.x1) - 0.5f, x2 = float(r.x2) + 0.5f, y1 = float(r.y1) - 0.5f,
                    y2 = float(r.y2) + 0.5f;
        glBegin(GL_QUADS);
        // A colour holds for the vertices sent after it. Direction 1 gives the first colour to the
        // x1 edge and the second to the x2 edge; any other value runs from y1 to y2. The GL blends
        // in between.
        SendColour(first);
        if (direction == 1) {
            glVertex2f(x1, y1);
            glVertex2f(x1, y2);
            SendColour(second);
            glVertex2f(x2, y2);
            glVertex2f(x2, y1);
        } else {
            glVertex2f(x1, y1);
            glVertex2f(x2, y1);
            SendColour(second);
            glVertex2f(x2, y2);
            glVertex2f(x1, y2);
        }
        glEnd();
    });
}

void YDrawerOpenGL::SetPixel(const YPoint& point, const uint32_t& colour) {
    GuardBorder("YDrawerOpenGL::SetPixel", [&] {
        ApplyPendingClip();
        SendColour(colour);
        // There is no mode parameter, so plain alpha blending is set directly: an alpha of 255
        // replaces the pixel, one of 128 mixes about half of each.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBegin(GL_POINTS);
        glVertex2i(point.x, point.y);
        glEnd();
    });
}
