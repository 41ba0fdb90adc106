// Point lists: polylines, filled polygons and the graph painters. Thin lines
// are one smoothed GL line strip; thick ones an opaque core and two
// one-pixel fringes whose alpha falls to 0, their width from the vertex
// normals. Fills are single polygons or strips without anti-aliasing.
// Polylines and graphs draw from two points on, polygons from three.
#include <GL/glew.h>
#include <algorithm>
#include <cmath>

#include "core/YException.h"
#include "graphics/opengl/YDrawerOpenGL.h"
#include "graphics/opengl/YOpenGLBlend.h"
#include "kernels/VecDoubleArray.h"
#include "platform/Ipp.h"

namespace OpenGLPolygons {

using PointList = YAlignedArray<YPointF, 32>;

// The sum is taken unsigned because signed overflow is undefined in C++: 2147483647 with an offset
// of 1 becomes -2147483648.
void SendPoint(const YPoint& p, const YPoint& offset) noexcept {
    // 32-bit additions that wrap, as the software drawer adds offsets.
    glVertex2i(int32_t(uint32_t(p.x) + uint32_t(offset.x)), int32_t(uint32_t(p.y) + uint32_t(offset.y)));
}

} // namespace OpenGLPolygons

using OpenGLPolygons::PointList;

// Fills the member normals with one vector of length s per point, which stays there until the next
// call. A single point gets a zero vector.
void YDrawerOpenGL::ComputeVertexNormals(const YPointF* p, int32_t n, double s) {
    YPointF* N = normals.Size(n);
    if (n < 2) {
        if (n == 1) N[0] = YPointF{0, 0};
        return;
    }
    // N[i] holds the segment that ends at point i. No segment ends at point 0, so it later takes
    // the direction of the first one.
    for (int32_t i = 1; i < n; ++i) N[i] = YPointF{p[i].x - p[i - 1].x, p[i].y - p[i - 1].y};
    // Treats the points as pairs of doubles, x then y, so YPointF must hold exactly these two.
    // pairs + 2 is therefore N[1], and n - 1 segments follow from there.
    double* pairs = reinterpret_cast<double*>(N);
    VecNormalizePairsDouble(pairs + 2, pairs + 2, n - 1);
    N[0] = N[1];
    VecToggleSignOffset64(pairs, pairs, n);
    // Each interior point takes the bisector of the normals before and
    // after it; where the line turns back on itself it keeps the incoming one.
    for (int32_t i = 1; i + 1 < n; ++i) {
        // Going upwards, N[i + 1] is still the plain segment normal when it is read. Going
        // downwards, it would already be a bisector.
        const YPointF sum{N[i].x + N[i + 1].x, N[i].y + N[i + 1].y};
        // Normals (0, 1) and (1, 0) add up to (1, 1), whose 2 passes the test, and it is scaled to
        // about (0.71, 0.71) below. On a full turn (0, 1) and (0, -1) add up to 0, which has no
        // direction to normalise.
        if (std::abs(sum.x) + std::abs(sum.y) > 0.5) N[i] = sum;
    }
    // Only the n - 2 interior points were summed; the two end points still have unit length.
    if (n > 2) VecNormalizePairsDouble(pairs + 2, pairs + 2, n - 2);
    // Every vector has two doubles, hence 2 * n values. A scale of 1 would change nothing and is
    // skipped.
    if (std::abs(s - 1) >= 1e-10) ippsMulC_64f_I(s, pairs, 2 * n);
}

// Leaves the thickness to the GL's line width, where PolyLineF builds thick lines from triangles.
void YDrawerOpenGL::PolyLine(const YPoint* points, int32_t count, const YLinePen& pen, const YPoint& origin) {
    GuardBorder("YDrawerOpenGL::PolyLine", [&] {
        if (!points || count < 2) return;
        ApplyPendingClip();
        SendColour(pen.colour);
        ApplyMixingModeBlend(pen.mode);
        glLineWidth(float(pen.width));
        glBegin(GL_LINE_STRIP);
        for (int32_t i = 0; i < count; ++i) OpenGLPolygons::SendPoint(points[i], origin);
        glEnd();
    });
}

// The core of w - 1 pixels, and on each side a fringe from the core's edge
// to half a pixel past half the width, alpha falling linearly to 0.
void YDrawerOpenGL::ThickPolyLine(const YPointF* p, int32_t n, const YLinePen& pen, const YPoint& origin) {
    ApplyMixingModeBlend(pen.mode);
    // The width must be above 1, which PolyLineF ensures, since h is 0 at 1 and k divides by it. A
    // width of 5 gives h = 2 and k = 1.5: the core reaches 2 pixels to each side and the fringe 3.
    const double h = pen.width * 0.5 - 0.5, k = (pen.width * 0.5 + 0.5) / h;
    ComputeVertexNormals(p, n, h);
    const YPointF* N = normals.Data();
    float* v = vertices.Size(4 * n);
    uint32_t* c = colours.Size(2 * n);
    // The top byte of the word is alpha. Keeping the other three lets the fringe fade out in the
    // pen's own colour instead of drifting towards black.
    const uint32_t opaque = ColourArrayWord(pen.colour), clear = opaque & 0x00FFFFFFu;
    for (int32_t i = 0; i < n; ++i) {
        // Even entries are the outer edge and odd ones the core's edge, in the order in which the
        // loop below writes the vertices. Both sides share this one array.
        c[2 * i] = clear;
        c[2 * i + 1] = opaque;
    }
    glEnableClientState(GL_COLOR_ARRAY);
    for (const double side : {1.0, -1.0}) {
        for (int32_t i = 0; i < n; ++i) {
            // With p.x + origin.x = 10, N.x = 2 and k = 1.5, side 1 gives 13 outside and 12 at the
            // core, side -1 gives 7 and 8.
            const double x = p[i].x + origin.x, y = p[i].y + origin.y;
            v[4 * i] = float(x + side * k * N[i].x);
            v[4 * i + 1] = float(y + side * k * N[i].y);
            v[4 * i + 2] = float(x + side * N[i].x);
            v[4 * i + 3] = float(y + side * N[i].y);
        }
        // The GL keeps only the pointer and reads the colours while drawing, so c must stay valid
        // and unchanged until then.
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, c);
        DrawVertexArray(GL_TRIANGLE_STRIP, v, 2 * n);
    }
    // Turned off before the core, which has one colour. The current colour is undefined after
    // drawing with a colour array, so SendColour has to follow.
    glDisableClientState(GL_COLOR_ARRAY);
    for (int32_t i = 0; i < n; ++i) {
        const double x = p[i].x + origin.x, y = p[i].y + origin.y;
        // The core reuses v now that both fringes are drawn. Its edges are the fringes' inner
        // points exactly, so there is no gap, and no overlap that would blend a translucent pen
        // twice.
        v[4 * i] = float(x + N[i].x);
        v[4 * i + 1] = float(y + N[i].y);
        v[4 * i + 2] = float(x - N[i].x);
        v[4 * i + 3] = float(y - N[i].y);
    }
    SendColour(pen.colour);
    DrawVertexArray(GL_TRIANGLE_STRIP, v, 2 * n);
}

void YDrawerOpenGL::PolyLineF(const PointList& points, const YLinePen& pen, const YPoint& origin) {
    GuardBorder("YDrawerOpenGL::PolyLineF", [&] {
        const int32_t n = points.Count();
        if (n < 2) return;
        ApplyPendingClip();
        if (pen.width <= 1) {
            SendColour(pen.colour);
            ApplyMixingModeBlend(pen.mode);
            glLineWidth(float(pen.width));
            float* v = vertices.Size(2 * n);
            // The origin is added in double and the sum then narrowed to float, which loses less
            // than adding two rounded floats.
            for (int32_t i = 0; i < n; ++i) {
                v[2 * i] = float(points[i].x + origin.x);
                v[2 * i + 1] = float(points[i].y + origin.y);
            }
            DrawVertexArray(GL_LINE_STRIP, v, n);
            return;
        }
        // The clip has been applied by now; blending and colours are sent by ThickPolyLine itself.
        ThickPolyLine(points.Data(), n, pen, origin);
    });
}

void YDrawerOpenGL::FillPolygon(const YPoint* points, int32_t count, const uint32_t& colour, YMixingMode mode,
                                const YPoint& origin) {
    GuardBorder("YDrawerOpenGL::FillPolygon", [&] {
        if (!points || count < 3) return;
        ApplyPendingClip();
        SendColour(colour);
        ApplyMixingModeBlend(mode);
        // The GL closes the outline from the last point to the first, and promises a correct fill
        // only for convex polygons.
        glBegin(GL_POLYGON);
        for (int32_t i = 0; i < count; ++i) OpenGLPolygons::SendPoint(points[i], origin);
        glEnd();
    });
}

void YDrawerOpenGL::FillPolygonF(const PointList& points, const uint32_t& colour, YMixingMode mode,
                                 const YPoint& origin) {
    GuardBorder("YDrawerOpenGL::FillPolygon", [&] {
        const int32_t n = points.Count();
        if (n < 3) return;
        ApplyPendingClip();
        SendColour(colour);
        ApplyMixingModeBlend(mode);
        glBegin(GL_POLYGON);
        // Unlike the integer version, the offset is added in double, so nothing wraps.
        for (const YPointF& p : points) glVertex2f(float(p.x + origin.x), float(p.y + origin.y));
        glEnd();
    });
}

void YDrawerOpenGL::PaintHorizontalPolyLine(const PointList& points, const YLinePen& pen,
                                            const YPoint& origin) {
    GuardBorder("YDrawerOpenGL::PaintHorizontalPolyLine", [&] {
        const int32_t n = points.Count();
        if (n < 2) return;
        if (pen.width <= 1) {
            // Passed on before any state is sent, because PolyLineF applies clip, colour and
            // blending itself.
            PolyLineF(points, pen, origin);
            return;
        }
        ApplyPendingClip();
        SendColour(pen.colour);
        ApplyMixingModeBlend(pen.mode);
        const YPointF* q = points.Data();
        // A vertical span at every point, top at 2i, bottom at 2i + 1.
        const float h = float(pen.width) * 0.5f - 0.5f;
        float* v = vertices.Size(4 * n);
        // The fringes get their own buffer, since v holds the spans that the core is drawn from at
        // the end.
        float* f = fringe.Size(4 * n);
        uint32_t* c = colours.Size(2 * n);
        // With a width of 5, h is 2, so a point at y = 100 spans 98 to 102.
        for (int32_t i = 0; i < n; ++i) {
            const float y = float(q[i].y + origin.y);
            v[4 * i] = v[4 * i + 2] = float(q[i].x + origin.x);
            v[4 * i + 1] = y - h;
            v[4 * i + 3] = y + h;
        }
        const auto top = [&](int32_t j) -> float& { return v[4 * j + 1]; };
        const auto bottom = [&](int32_t j) -> float& { return v[4 * j + 3]; };
        // Each pass lets a span take in one neighbour, so steep parts stay
        // closed; after about 2n passes nothing changes any more.
        if (q[1].x == q[0].x + 1) {
            // Runs only when the first two points are one pixel apart. A width of 5 gives four
            // passes, k = 2 to 5, two in each direction, unless 2n + 2 is fewer. The 64-bit
            // arithmetic keeps 2 * n from overflowing.
            const int64_t passes = std::min<int64_t>(int64_t(pen.width) - 1, 2 * int64_t(n) + 2);
            for (int64_t k = 2; k < passes + 2; ++k) {
                if (k % 2 == 1) {
                    // Span j takes in span j + 1, which this pass has not changed yet, so a span
                    // grows by one neighbour only. The opposite order would carry one extreme
                    // across the whole graph in a single pass.
                    for (int32_t j = 0; j + 1 < n; ++j) {
                        const float t = std::min({top(j), top(j + 1), bottom(j + 1)});
                        const float b = std::max({bottom(j), top(j + 1), bottom(j + 1)});
                        top(j) = t;
                        bottom(j) = b;
                    }
                } else {
                    // The mirror image: span j + 1 takes in span j, and j runs downwards so that
                    // span j is still unchanged. With spans of 98 to 102 and 108 to 112, the
                    // second becomes 98 to 112 and closes the step.
                    for (int32_t j = n - 2; j >= 0; --j) {
                        const float t = std::min({top(j), bottom(j), top(j + 1)});
                        const float b = std::max({top(j), bottom(j), bottom(j + 1)});
                        top(j + 1) = t;
                        bottom(j + 1) = b;
                    }
                }
            }
        }
        // Taken from the original points, not from the grown spans. Length 1 makes the fringe one
        // pixel wide.
        ComputeVertexNormals(q, n, 1);
        const YPointF* N = normals.Data();
        const uint32_t opaque = ColourArrayWord(pen.colour), clear = opaque & 0x00FFFFFFu;
        for (int32_t i = 0; i < n; ++i) {
            // The reverse of the order in ThickPolyLine: here the span's edge is written first and
            // the outer point second.
            c[2 * i] = opaque;
            c[2 * i + 1] = clear;
        }
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, c);
        for (const int32_t side : {0, 1}) {
            // Side 0 takes the top vertices and moves against the normal, side 1 the bottom ones
            // along it. The signs are fixed while the normals turn with the direction of travel,
            // so the order of the points decides which way the fringes lie.
            const float sign = side == 0 ? -1.0f : 1.0f;
            for (int32_t i = 0; i < n; ++i) {
                const float x = v[4 * i + 2 * side], y = v[4 * i + 2 * side + 1];
                f[4 * i] = x;
                f[4 * i + 1] = y;
                f[4 * i + 2] = x + sign * float(N[i].x);
                f[4 * i + 3] = y + sign * float(N[i].y);
            }
            DrawVertexArray(GL_TRIANGLE_STRIP, f, 2 * n);
        }
        // The core has one colour, and SendColour must come after the array draws, which leave the
        // current colour undefined.
        glDisableClientState(GL_COLOR_ARRAY);
        SendColour(pen.colour);
        DrawVertexArray(GL_TRIANGLE_STRIP, v, 2 * n);
    });
}

// Point i of n takes the source's colour at position i / n, its baseline
// vertex the same (vertically uniform) or the base colour; the strip blends
// between them.
void YDrawerOpenGL::PaintHorizontalGraph(const PointList& curve, int32_t baseline,
                                         const YColorGradient* source, YMixingMode mode,
                                         const YPoint& origin) {
    GuardBorder("YDrawerOpenGL::PaintHorizontalGraph", [&] {
        const int32_t n = curve.Count();
        // A null source draws nothing, like a curve of fewer than two points.
        if (n < 2 || !source) return;
        ApplyPendingClip();
        SendColour(source->GetBaseColor(0));
        ApplyMixingModeBlend(mode);
        float* v = vertices.Size(4 * n);
        uint32_t* c = colours.Size(2 * n);
        // The addition is done in double, so a large baseline plus the origin cannot overflow an
        // int.
        const float base = float(double(baseline) + origin.y);
        const bool uniform = source->IsVerticallyUniform();
        // Positions run from 0 to (n - 1) / n: four points take 0, 0.25, 0.5 and 0.75, so 1 itself
        // is not reached.
        const float step = 1.0f / float(n);
        for (int32_t i = 0; i < n; ++i) {
            const float x = float(curve[i].x + origin.x);
            v[4 * i] = v[4 * i + 2] = x;
            v[4 * i + 1] = float(curve[i].y + origin.y);
            v[4 * i + 3] = base;
            const float p = float(i) * step;
            c[2 * i] = ColourArrayWord(source->GetColorAt(p));
            // Relies on c[2 * i] having just been set. A uniform source thus needs one lookup per
            // point.
            c[2 * i + 1] = uniform ? c[2 * i] : ColourArrayWord(source->GetBaseColor(p));
        }
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, c);
        DrawVertexArray(GL_TRIANGLE_STRIP, v, 2 * n);
        // Left enabled, the array would colour later draws that send only vertices.
        glDisableClientState(GL_COLOR_ARRAY);
    });
}

// The band between two curves, over the points both have.
void YDrawerOpenGL::PaintHorizontalIntervalGraph(const PointList& first, const PointList& second,
                                                 const uint32_t& colour, YMixingMode mode,
                                                 const YPoint& origin) {
    GuardBorder("YDrawerOpenGL::PaintHorizontalIntervalGraph", [&] {
        // Curves of 5 and 3 points give a band over the first 3; the rest of the longer one is
        // ignored.
        const int32_t n = std::min(first.Count(), second.Count());
        if (n < 2) return;
        ApplyPendingClip();
        SendColour(colour);
        ApplyMixingModeBlend(mode);
        float* v = vertices.Size(4 * n);
        for (int32_t i = 0; i < n; ++i) {
            // Vertices alternate between the curves, so each step from i to i + 1 adds two
            // triangles that fill the band there. Each curve keeps its own x, and the two need not
            // match.
            v[4 * i] = float(first[i].x + origin.x);
            v[4 * i + 1] = float(first[i].y + origin.y);
            v[4 * i + 2] = float(second[i].x + origin.x);
            v[4 * i + 3] = float(second[i].y + origin.y);
        }
        DrawVertexArray(GL_TRIANGLE_STRIP, v, 2 * n);
    });
}
