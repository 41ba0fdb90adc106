// Rounded rectangles, circles and triangles. Outlines are GL line loops
// through pixel centres, smoothed by the GL. Filled shapes of radius 1 to 64
// come from cached anti-aliased masks drawn through AlphaMask; larger ones
// are geometry: an aliased strip for rounded rectangles, a polygon with a
// one-pixel alpha ring for discs.
#include <GL/glew.h>
#include <algorithm>
#include <cmath>

#include "core/YException.h"
#include "graphics/opengl/YDrawerOpenGL.h"
#include "graphics/opengl/YOpenGLBlend.h"
#include "kernels/VecDoubleArray.h"
#include "platform/Ipp.h"

namespace OpenGLRounded {

// Arc points per quarter at most: beyond it a larger radius only spaces
// them further apart, so vertex counts cannot overflow or exhaust memory.
constexpr int32_t kMaxArcPoints = 1 << 16;

// One point per pixel of radius keeps neighbours about 1.57 pixels apart. Radius 100 gives 100
// points and radius 100000 gives 65536, so a full ring has at most 4 * 65536 + 4 = 262148
// vertices. The callers turn away a radius below 1 first.
int32_t ArcPoints(int64_t radius) noexcept {
    return int32_t(std::min<int64_t>(radius, kMaxArcPoints));
}

} // namespace OpenGLRounded

using OpenGLRounded::ArcPoints;

// Fills arcA and arcB with the n inner points of a quarter arc, at i * 90 / (n + 1) degrees for i
// from 1 to n; the ends at 0 and 90 degrees are left to the callers. Without fromCorner A is s sin
// and B is s cos, from the centre. Both arrays are scratch that the next call overwrites.
void YDrawerOpenGL::ComputeArcOffsets(double s, int32_t n, bool fromCorner) {
    double* a = arcA.Size(n);
    double* b = arcB.Size(n);
    if (n <= 0) return;
    for (int32_t i = 0; i < n; ++i) a[i] = double(i + 1);
    ippsMulC_64f_I(1.5707963267948966 / (n + 1), a, n);
    ippsCos_64f_A53(a, b, n);
    ippsSin_64f_A53(a, a, n);
    if (!fromCorner) {
        ippsMulC_64f_I(s, a, n);
        ippsMulC_64f_I(s, b, n);
        return;
    }
    // A = s - s cos, B = s - s sin: the arc measured from the corner.
    VecScaleOffsetDouble(a, a, n, -s, s);
    VecScaleOffsetDouble(b, b, n, -s, s);
    // Here a still comes from the sine and b from the cosine. For s = 2 and n = 2 the angles are
    // 30 and 60 degrees, so the swap leaves A = 0.27, 1 and B = 1, 0.27: A rises while B falls.
    std::swap_ranges(a, a + n, b);
}

// stride counts the bytes from one vertex to the next, 0 meaning tightly packed. The GL reads data
// during glDrawArrays, so the buffer has to stay valid until then.
void YDrawerOpenGL::DrawVertexArray(uint32_t primitive, const float* data, int32_t count, int32_t stride) {
    glVertexPointer(2, GL_FLOAT, stride, data);
    glDrawArrays(primitive, 0, count);
    lastArrayVertices = count;
}

void YDrawerOpenGL::RoundRectangle(YRect r, int32_t corner, const uint32_t& colour, YMixingMode mode) {
    GuardBorder("YDrawerOpenGL::RoundRectangle", [&] {
        if (corner < 1) {
            Rectangle(r, colour, mode);
            return;
        }
        ApplyPendingClip();
        SendColour(colour);
        ApplyMixingModeBlend(mode);
        glLineWidth(1);
        const int32_t n = ArcPoints(corner);
        ComputeArcOffsets(corner, n, true);
        const double* A = arcA.Data();
        const double* B = arcB.Data();
        float* v = vertices.Size(2 * (4 * n + 8));
        int32_t k = 0;
        const auto put = [&](double x, double y) {
            v[k++] = float(x);
            v[k++] = float(y);
        };
        const double x1 = r.x1, y1 = r.y1, x2 = r.x2, y2 = r.y2, c = corner;
        put(x1 + c, y1);
        put(x2 - c, y1);
        // The loop runs clockwise on the screen. B starts near c and A near 0, so this arc leaves
        // (x2 - c, y1) and arrives at (x2, y1 + c); the other corners trade A, B and signs to keep
        // the points in drawing order.
        for (int32_t i = 0; i < n; ++i) put(x2 - B[i], y1 + A[i]);
        put(x2, y1 + c);
        put(x2, y2 - c);
        for (int32_t i = 0; i < n; ++i) put(x2 - A[i], y2 - B[i]);
        put(x2 - c, y2);
        put(x1 + c, y2);
        for (int32_t i = 0; i < n; ++i) put(x1 + B[i], y2 - A[i]);
        put(x1, y2 - c);
        put(x1, y1 + c);
        for (int32_t i = 0; i < n; ++i) put(x1 + A[i], y1 + B[i]);
        DrawVertexArray(GL_LINE_LOOP, v, k / 2);
    });
}

void YDrawerOpenGL::FillRoundRectangle(YRect r, int32_t corner, const uint32_t& colour, YMixingMode mode) {
    GuardBorder("YDrawerOpenGL::FillRoundRectangle", [&] {
        if (r.x2 < r.x1) std::swap(r.x1, r.x2);
        if (r.y2 < r.y1) std::swap(r.y1, r.y2);
        // Leaves at least one row and one column between the corners: a shorter side of 10 pixels
        // allows radius 4 with 2 left over, one of 9 allows 4 with 1.
        const int64_t limit = (std::min(r.Width(), r.Height()) - 1) / 2;
        const int32_t radius = int32_t(std::min<int64_t>(corner, limit));
        if (radius < 1) {
            FillRectangle(r, colour, mode);
            return;
        }
        if (radius <= kMaskCacheSize) {
            YAlphaMask& mask = cornerMasks[radius - 1];
            // Width 0 marks a mask not made yet. One mask of 2k by 2k serves all four corners, a k
            // by k quarter for each.
            if (mask.GetWidth() == 0) {
                mask.Create(2 * radius, 2 * radius);
                mask.Fill(0);
                mask.FillRoundRectangle(YRect{0, 0, 2 * radius - 1, 2 * radius - 1}, radius, 255);
            }
            const int32_t k = radius;
            AlphaMask(YRect{r.x1, r.y1, r.x1 + k - 1, r.y1 + k - 1}, &mask, YPoint{0, 0}, colour, mode);
            AlphaMask(YRect{r.x1, r.y2 - k + 1, r.x1 + k - 1, r.y2}, &mask, YPoint{0, k}, colour, mode);
            AlphaMask(YRect{r.x2 - k + 1, r.y1, r.x2, r.y1 + k - 1}, &mask, YPoint{k, 0}, colour, mode);
            AlphaMask(YRect{r.x2 - k + 1, r.y2 - k + 1, r.x2, r.y2}, &mask, YPoint{k, k}, colour, mode);
            // The seven pieces meet without overlapping, so a translucent colour or an inverting
            // mode is not applied twice to a pixel. For 0 to 9 both ways and k = 3, the corners
            // take columns 0 to 2 and 7 to 9, the top and bottom bands columns 3 to 6, and the
            // last piece rows 3 to 6 at full width.
            FillRectangle(YRect{r.x1 + k, r.y1, r.x2 - k, r.y1 + k - 1}, colour, mode);
            FillRectangle(YRect{r.x1 + k, r.y2 - k + 1, r.x2 - k, r.y2}, colour, mode);
            FillRectangle(YRect{r.x1, r.y1 + k, r.x2, r.y2 - k}, colour, mode);
            return;
        }
        ApplyPendingClip();
        SendColour(colour);
        ApplyMixingModeBlend(mode);
        const int32_t n = ArcPoints(radius);
        ComputeArcOffsets(radius, n, true);
        const double* A = arcA.Data();
        const double* B = arcB.Data();
        // Pixel centres lie at whole coordinates, so the area reaches half a pixel beyond the
        // outermost centres.
        const double L = r.x1 - 0.5, R = r.x2 + 0.5, T = r.y1 - 0.5, D = r.y2 + 0.5, c = radius;
        float* v = vertices.Size(2 * (4 * n + 4));
        int32_t k = 0;
        const auto put = [&](double x, double y) {
            v[k++] = float(x);
            v[k++] = float(y);
        };
        put(L, T + c);
        put(L, D - c);
        // The strip runs from left to right in pairs, a top point and the bottom point below it,
        // so neighbouring pairs span the full height of the shape.
        for (int32_t i = 0; i < n; ++i) {
            put(L + A[i], T + B[i]);
            put(L + A[i], D - B[i]);
        }
        // B[n - 1] equals A[0], so the last left pair and the first right pair are level and the
        // long edges between them run straight, 0.018 pixels inside T and D at radius 65.
        for (int32_t i = 0; i < n; ++i) {
            put(R - B[i], T + A[i]);
            put(R - B[i], D - A[i]);
        }
        put(R, T + c);
        put(R, D - c);
        DrawVertexArray(GL_TRIANGLE_STRIP, v, k / 2);
    });
}

namespace OpenGLRounded {

// A ring of 4n + 4 points about the centre, from the top clockwise on the
// screen, every stride-th float pair of out.
void PutRing(float* out, int32_t stride, double cx, double cy, double radius, const double* A,
             const double* B, int32_t n) noexcept {
    int32_t k = 0;
    const auto put = [&](double x, double y) {
        out[k] = float(x);
        out[k + 1] = float(y);
        // With stride 2 a ring fills floats 0, 1, 4, 5 and so on, which lets two rings interleave
        // in one buffer.
        k += 2 * stride;
    };
    put(cx, cy - radius);
    for (int32_t i = 0; i < n; ++i) put(cx + A[i], cy - B[i]);
    put(cx + radius, cy);
    for (int32_t i = 0; i < n; ++i) put(cx + B[i], cy + A[i]);
    put(cx, cy + radius);
    for (int32_t i = 0; i < n; ++i) put(cx - A[i], cy + B[i]);
    put(cx - radius, cy);
    for (int32_t i = 0; i < n; ++i) put(cx - B[i], cy - A[i]);
}

} // namespace OpenGLRounded

void YDrawerOpenGL::Circle(YPoint centre, int32_t radius, const uint32_t& colour, YMixingMode mode) {
    GuardBorder("YDrawerOpenGL::Circle", [&] {
        if (radius < 1) {
            SetPixel(centre, colour);
            return;
        }
        ApplyPendingClip();
        SendColour(colour);
        ApplyMixingModeBlend(mode);
        glLineWidth(1);
        const int32_t n = ArcPoints(radius);
        ComputeArcOffsets(radius, n, false);
        float* v = vertices.Size(2 * (4 * n + 4));
        OpenGLRounded::PutRing(v, 1, centre.x, centre.y, radius, arcA.Data(), arcB.Data(), n);
        DrawVertexArray(GL_LINE_LOOP, v, 4 * n + 4);
    });
}

void YDrawerOpenGL::FillCircle(YPoint centre, int32_t radius, const uint32_t& colour, YMixingMode mode) {
    GuardBorder("YDrawerOpenGL::FillCircle", [&] {
        if (radius < 1) {
            SetPixel(centre, colour);
            return;
        }
        if (radius <= kMaskCacheSize) {
            YAlphaMask& mask = discMasks[radius - 1];
            if (mask.GetWidth() == 0) {
                mask.Create(2 * radius + 1, 2 * radius + 1);
                mask.Fill(0);
                mask.FillCircle(YPoint{radius, radius}, radius, 255);
            }
            // The box is worked out in 64 bits and clamped, because a centre near the end of the
            // int32_t range would overflow: x = 2147483647 with radius 5 keeps 2147483647 as its
            // right edge.
            const int64_t cx = centre.x, cy = centre.y;
            const auto fit = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
            AlphaMask(YRect{fit(cx - radius), fit(cy - radius), fit(cx + radius), fit(cy + radius)}, &mask,
                      YPoint{0, 0}, colour, mode);
            return;
        }
        ApplyPendingClip();
        SendColour(colour);
        ApplyMixingModeBlend(mode);
        const int32_t n = ArcPoints(radius);
        const int32_t ring = 4 * n + 4;
        // The disc is solid up to radius - 0.5 and fades out at radius + 0.5, so half the alpha is
        // left at the radius itself.
        ComputeArcOffsets(radius - 0.5, n, false);
        float* v = vertices.Size(2 * (2 * ring + 2));
        OpenGLRounded::PutRing(v, 2, centre.x, centre.y, radius - 0.5, arcA.Data(), arcB.Data(), n);
        // Scaling the inner offsets saves a second round of sines: at radius 100 the factor is
        // 100.5 / 99.5 = 1.01005.
        const double grow = (radius + 0.5) / (radius - 0.5);
        ippsMulC_64f_I(grow, arcA.Data(), n);
        ippsMulC_64f_I(grow, arcB.Data(), n);
        OpenGLRounded::PutRing(v + 2, 2, centre.x, centre.y, radius + 0.5, arcA.Data(), arcB.Data(), n);
        // The strip ends on copies of its first inner and outer points; without them the ring
        // would stay open just before the top.
        v[4 * ring] = v[0];
        v[4 * ring + 1] = v[1];
        v[4 * ring + 2] = v[2];
        v[4 * ring + 3] = v[3];
        uint32_t* c = colours.Size(2 * ring + 2);
        // Only the alpha byte differs: 0x80FF0000 gives 0x800000FF and 0x000000FF. Keeping the red
        // in the outer points lets the edge fade without darkening.
        const uint32_t opaque = ColourArrayWord(colour), clear = opaque & 0x00FFFFFFu;
        for (int32_t i = 0; i < 2 * ring + 2; i += 2) {
            c[i] = opaque;
            c[i + 1] = clear;
        }
        // The inner ring alone (every second vertex), then the ring between
        // the radii with its alpha falling to 0.
        DrawVertexArray(GL_POLYGON, v, ring, 16);
        // The polygon above took its colour from SendColour. The array is switched off again
        // afterwards, or later draws would read their colours from this buffer. The GL's current
        // colour is undefined after such a draw, so the next primitive has to send its own.
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, c);
        DrawVertexArray(GL_TRIANGLE_STRIP, v, 2 * ring + 2);
        glDisableClientState(GL_COLOR_ARRAY);
    });
}

void YDrawerOpenGL::FillTriangle(YPoint a, YPoint b, YPoint c, const uint32_t& colour, YMixingMode mode) {
    GuardBorder("YDrawerOpenGL::FillTriangle", [&] {
        ApplyPendingClip();
        SendColour(colour);
        ApplyMixingModeBlend(mode);
        struct V {
            double x, y;
        };
        // Coincident corners give a zero vector instead of a division by zero.
        const auto unit = [](const YPoint& from, const YPoint& to) {
            const double dx = double(to.x) - from.x, dy = double(to.y) - from.y;
            const double length = std::sqrt(dx * dx + dy * dy);
            return length > 0 ? V{dx / length, dy / length} : V{0, 0};
        };
        const V ab = unit(a, b), bc = unit(b, c), ca = unit(c, a);
        // Each corner moves out by half the sum of the unit vectors pointing
        // into it, so pixels whose centres lie on an edge are covered.
        glBegin(GL_TRIANGLES);
        // For corners (0, 0), (10, 0) and (0, 10) the first moves to (-0.5, -0.5), the second to
        // about (10.85, -0.35) and the third to about (-0.35, 10.85).
        glVertex2f(float(a.x + 0.5 * (ca.x - ab.x)), float(a.y + 0.5 * (ca.y - ab.y)));
        glVertex2f(float(b.x + 0.5 * (ab.x - bc.x)), float(b.y + 0.5 * (ab.y - bc.y)));
        glVertex2f(float(c.x + 0.5 * (bc.x - ca.x)), float(c.y + 0.5 * (bc.y - ca.y)));
        glEnd();
    });
}
