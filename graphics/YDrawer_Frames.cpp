/*
 * Paints a frame from its description: first the fill, then the border over or around it, in a way
 * chosen by corner type, corner size and border width. Frames that need no special corners share
 * one short path; rounded, cut and exterior corners are composed from polygons, clipped circles,
 * single rows and straight bars. The bar painters take an inset so that they can meet corner
 * pieces or each other without overlap. Gradients are reduced to one or two fills by the drawer's
 * two-direction primitive.
 */
#include "core/YKeywordTable.h"
#include "graphics/YDrawer.h"

namespace {

// The position of a word is the cornerType number that PaintFrame tests, so entries cannot be
// reordered without changing its cases.
const char* const kCornerTypes[] = {"Normal",
                                    "Round",
                                    "Round exterior",
                                    "Round left line",
                                    "Round right line",
                                    "Round left & right line",
                                    "Round top line",
                                    "Round bottom line",
                                    "Round top & bottom line",
                                    "Triangle",
                                    "Triangle exterior"};
YKeywordTable<11> cornerTable(kCornerTypes);
// Positions match the cases of FillGradient: 0 to 3 run vertically, 4 to 7 horizontally.
const char* const kGradientTypes[] = {
    "Vertical",   "Vertical inverted",   "Vertical double",   "Vertical double inverted",
    "Horizontal", "Horizontal inverted", "Horizontal double", "Horizontal double inverted"};
YKeywordTable<8> gradientTable(kGradientTypes);

} // namespace

int32_t FindFrameCornerType(const YString& word) {
    return cornerTable.Find(word);
}
int32_t FindGradientType(const YString& word) {
    return gradientTable.Find(word);
}

// The inset a shortens both bars at the top and the bottom. An inset of 0 includes the frame's
// corners; the border width leaves them to other pieces.
void YDrawer::PaintFrameSideBars(const YFrameDescription& f, int32_t a, bool left, bool right) {
    const YRect& r = f.rect;
    const uint32_t colour = f.borderColor;
    if (left) FillRectangle(YRect{r.x1, r.y1 + a, r.x1 + f.borderWidth - 1, r.y2 - a}, colour, f.borderMode);
    if (right) FillRectangle(YRect{r.x2 - f.borderWidth + 1, r.y1 + a, r.x2, r.y2 - a}, colour, f.borderMode);
}

// The same scheme turned by a quarter: a shortens the bars at the left and the right.
void YDrawer::PaintFrameTopBottomBars(const YFrameDescription& f, int32_t a, bool top, bool bottom) {
    const YRect& r = f.rect;
    const uint32_t colour = f.borderColor;
    if (top) FillRectangle(YRect{r.x1 + a, r.y1, r.x2 - a, r.y1 + f.borderWidth - 1}, colour, f.borderMode);
    if (bottom)
        FillRectangle(YRect{r.x1 + a, r.y2 - f.borderWidth + 1, r.x2 - a, r.y2}, colour, f.borderMode);
}

void YDrawer::FillGradient(YRect r, const uint32_t& first, const uint32_t& second, int32_t type,
                           YMixingMode mode) {
    const uint32_t a = first, b = second;
    // The middle row and column belong to the first half: rows 0 to 9 split into 0 to 4 and 5 to
    // 9.
    const int32_t ym = (r.y1 + r.y2) / 2, xm = (r.x1 + r.x2) / 2;
    switch (type) {
    case 0:
        FillRectangleGradient(r, a, b, 2, mode);
        break;
    case 1:
        FillRectangleGradient(r, b, a, 2, mode);
        break;
    case 2:
    case 3:
        // Type 2 runs from the first colour to the second and back, type 3 the other way round;
        // both halves meet in the same colour.
        FillRectangleGradient(YRect{r.x1, r.y1, r.x2, ym}, type == 2 ? a : b, type == 2 ? b : a, 2, mode);
        FillRectangleGradient(YRect{r.x1, ym + 1, r.x2, r.y2}, type == 2 ? b : a, type == 2 ? a : b, 2, mode);
        break;
    case 4:
        FillRectangleGradient(r, a, b, 1, mode);
        break;
    case 5:
        FillRectangleGradient(r, b, a, 1, mode);
        break;
    case 6:
    case 7:
        FillRectangleGradient(YRect{r.x1, r.y1, xm, r.y2}, type == 6 ? a : b, type == 6 ? b : a, 1, mode);
        FillRectangleGradient(YRect{xm + 1, r.y1, r.x2, r.y2}, type == 6 ? b : a, type == 6 ? a : b, 1, mode);
        break;
    // A type outside 0 to 7, such as the -1 of an unknown word, draws nothing.
    default:
        break;
    }
}

void YDrawer::FillSplitGradient(YRect r, const uint32_t& first, const uint32_t& second, int32_t direction,
                                YMixingMode mode) {
    const uint32_t a = first, b = second;
    if (direction == 2) {
        const int32_t ym = (r.y1 + r.y2) / 2;
        FillRectangleGradient(YRect{r.x1, r.y1, r.x2, ym}, a, b, 2, mode);
        FillRectangleGradient(YRect{r.x1, ym + 1, r.x2, r.y2}, b, a, 2, mode);
    } else {
        const int32_t xm = (r.x1 + r.x2) / 2;
        // The direction is passed on as it is: with 1 the halves mirror each other left and right,
        // while any other value here still splits left and right but shades each half from top to
        // bottom.
        FillRectangleGradient(YRect{r.x1, r.y1, xm, r.y2}, a, b, direction, mode);
        FillRectangleGradient(YRect{xm + 1, r.y1, r.x2, r.y2}, b, a, direction, mode);
    }
}

void YDrawer::PaintFrame(const YFrameDescription& f) {
    // Only the alpha byte decides whether a part is drawn; a gradient colour cannot make a frame
    // with a transparent fill colour visible.
    const bool border = (f.borderColor >> 24) != 0, fill = (f.fillColor >> 24) != 0;
    if (!border && !fill) return;
    const YRect& r = f.rect;
    const int32_t u = f.borderWidth, o = f.cornerSize, t = f.cornerType;
    const uint32_t borderColour = f.borderColor, fillColour = f.fillColor, gradientColour = f.gradientColor;
    const auto standardFill = [&] {
        if (!fill) return;
        // With a border the fill is inset on all four sides, also for the corner types that draw
        // only one or two lines; without one it covers the whole rectangle.
        const YRect inner = border ? YRect{r.x1 + u, r.y1 + u, r.x2 - u, r.y2 - u} : r;
        if (gradientColour == fillColour)
            FillRectangle(inner, fillColour, f.fillMode);
        else
            FillGradient(inner, fillColour, gradientColour, f.gradientType, f.fillMode);
    };
    const auto lineBorders = [&] {
        switch (t) {
        case 3:
        case 4:
        case 5:
            // Type 3 draws the left bar, 4 the right and 5 both; the conditions below do the same
            // for top, bottom and both with 6, 7 and 8.
            PaintFrameSideBars(f, u, t != 4, t != 3);
            break;
        case 6:
        case 7:
        case 8:
            PaintFrameTopBottomBars(f, u, t != 7, t != 6);
            break;
        default:
            // Full-height side bars with top and bottom bars inset by u cover each border pixel
            // once, which matters when a translucent colour is blended. Any width up to 1,
            // including 0, gives the one-pixel outline.
            if (u > 1) {
                PaintFrameSideBars(f, 0, true, true);
                PaintFrameTopBottomBars(f, u, true, true);
            } else {
                Rectangle(r, borderColour, f.borderMode);
            }
        }
    };
    // Round and triangle corners depend on the corner size, the remaining types on the border
    // width: theirs differ from plain lines only when the border is wider than one pixel.
    const bool simple = t == 0 || ((t == 1 || t == 9) && o <= 0) || (t != 1 && t != 9 && u <= 1);
    if (simple) {
        standardFill();
        if (border) lineBorders();
        return;
    }
    if (t == 1) {
        // Rounded frames use the plain fill colour and a fixed outline; the gradient and the
        // border width play no part. The fill covers all of r, so the border has to follow it.
        if (fill) FillRoundRectangle(r, o, fillColour, f.fillMode);
        if (border) RoundRectangle(r, o, borderColour, f.borderMode);
        return;
    }
    if (t == 9 && u < o) {
        YAlignedArray<YPoint, 32> points;
        const YPoint origin{};
        // A thin border follows the same eight points as the fill. With r from 0 to 9 and o = 3
        // they start (0,3), (0,6), (3,9), (6,9).
        if (u <= 1) {
            for (const YPoint& p : {YPoint{r.x1, r.y1 + o}, YPoint{r.x1, r.y2 - o}, YPoint{r.x1 + o, r.y2},
                                    YPoint{r.x2 - o, r.y2}, YPoint{r.x2, r.y2 - o}, YPoint{r.x2, r.y1 + o},
                                    YPoint{r.x2 - o, r.y1}, YPoint{r.x1 + o, r.y1}})
                points.Add(p);
            if (fill) FillPolygon(points.Data(), points.Count(), fillColour, f.fillMode, origin);
            if (border) {
                // Added only after the fill: the outline needs its first point again to close, the
                // polygon does not.
                points.Add(points[0]);
                PolyLine(points.Data(), points.Count(), YLinePen{borderColour, 1, f.borderMode}, origin);
            }
            return;
        }
        if (fill) {
            // The inner octagon. Its right and top points lie on the innermost column and row of
            // the border, so the border is painted after it.
            for (const YPoint& p :
                 {YPoint{r.x1 + u, r.y1 + o}, YPoint{r.x1 + u, r.y2 - o}, YPoint{r.x1 + o, r.y2 - u},
                  YPoint{r.x2 - o, r.y2 - u}, YPoint{r.x2 - u + 1, r.y2 - o}, YPoint{r.x2 - u + 1, r.y1 + o},
                  YPoint{r.x2 - o, r.y1 + u - 1}, YPoint{r.x1 + o, r.y1 + u - 1}})
                points.Add(p);
            FillPolygon(points.Data(), points.Count(), fillColour, f.fillMode, origin);
        }
        if (border) {
            // Slanted bands in the order top left, bottom left, bottom right, top right. With r
            // starting at 0, o = 4 and u = 2 the first is (0,4), (2,4), (5,2), (5,0).
            const YPoint corners[4][4] = {
                {{r.x1, r.y1 + o}, {r.x1 + u, r.y1 + o}, {r.x1 + o + 1, r.y1 + u}, {r.x1 + o + 1, r.y1}},
                {{r.x1, r.y2 - o - 1},
                 {r.x1 + u, r.y2 - o - 1},
                 {r.x1 + o + 1, r.y2 - u},
                 {r.x1 + o + 1, r.y2}},
                {{r.x2, r.y2 - o - 1}, {r.x2 - u, r.y2 - o - 1}, {r.x2 - o, r.y2 - u}, {r.x2 - o, r.y2}},
                {{r.x2, r.y1 + o}, {r.x2 - u, r.y1 + o}, {r.x2 - o, r.y1 + u}, {r.x2 - o, r.y1}}};
            for (const auto& corner : corners) FillPolygon(corner, 4, borderColour, f.borderMode, origin);
            // The inset o + 1 starts the straight bars at the column and row where the corner
            // bands end, 5 in that example.
            PaintFrameSideBars(f, o + 1, true, true);
            PaintFrameTopBottomBars(f, o + 1, true, true);
        }
        return;
    }
    standardFill();
    if (!border) return;
    switch (t) {
    case 2: {
        // One square of border width per corner; the order must match centres, as both are read
        // with the same index.
        const YRect squares[4] = {
            YRect{r.x1, r.y1, r.x1 + u - 1, r.y1 + u - 1}, YRect{r.x1, r.y2 - u + 1, r.x1 + u - 1, r.y2},
            YRect{r.x2 - u + 1, r.y2 - u + 1, r.x2, r.y2}, YRect{r.x2 - u + 1, r.y1, r.x2, r.y1 + u - 1}};
        // Each centre lies diagonally just inside its square: for u = 3 at the left edge 0 the
        // square covers 0 to 2 and the centre is at 3. Clipped to the square, the circle of radius
        // u leaves a quarter disc that rounds the outer corner.
        const YPoint centres[4] = {
            {r.x1 + u, r.y1 + u}, {r.x1 + u, r.y2 - u}, {r.x2 - u, r.y2 - u}, {r.x2 - u, r.y1 + u}};
        {
            YClipRectGuard guard(this, squares[0], true);
            for (int i = 0; i < 4; ++i) {
                // Each square is intersected with the clip rectangle saved at the start, not with
                // the previous square, which it would not meet.
                if (i > 0) guard.SetRect(squares[i], true);
                // An empty result leaves an earlier clip rectangle in force, so drawing now would
                // paint outside this square.
                if (!guard.IsEmpty()) FillCircle(centres[i], u, borderColour, f.borderMode);
            }
            // The bars below need the original clip rectangle; under the last square's they would
            // be cut away.
            guard.Restore();
        }
        PaintFrameSideBars(f, u, true, true);
        PaintFrameTopBottomBars(f, u, true, true);
        break;
    }
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
        lineBorders();
        break;
    case 10:
        // The right ends mirror the left ones, so the cut corners are symmetric.
        for (int32_t i = 0; i < u; ++i) {
            // The rows widen from the outer edge inwards: with r from 0 to 19 and u = 3, row 0
            // covers 2 to 17, row 1 covers 1 to 18 and row 2 covers 0 to 19.
            const int32_t p = r.x1 + u - 1 - i, q = r.x2 - u + 1 + i;
            // p passes q when the frame is narrower than its two borders; ordering them keeps the
            // rectangle from being reversed.
            FillRectangle(YRect{std::min(p, q), r.y1 + i, std::max(p, q), r.y1 + i}, borderColour,
                          f.borderMode);
            FillRectangle(YRect{std::min(p, q), r.y2 - i, std::max(p, q), r.y2 - i}, borderColour,
                          f.borderMode);
        }
        // The rows above already cover the top and bottom u rows, so only the sides between them
        // remain.
        PaintFrameSideBars(f, u, true, true);
        break;
    default:
        break;
    }
}
