// Drives the software drawer with hostile primitives and arguments on a
// small bitmap. The input is a bitmap size and clip rectangle, then up to
// 64 operations, each an operation byte and its arguments; numbers are
// drawn mostly small, sometimes at the ends of their range, sometimes raw
// (huge or negative radii, far and non-finite points, negative counts).
// Whatever the bytes say, every call returns, no pixel outside the clip
// rectangle changes, and (under ASan) nothing is read or written outside
// a bitmap.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "graphics/YAlphaMask.h"
#include "graphics/YBitmap.h"
#include "graphics/software/YDrawerToYBitmap.h"

namespace SoftwareDrawerFuzzDetail {

// Decodes the input into arguments. It keeps a pointer to the bytes and no copy, so they must
// outlive it, and only Byte() moves the position; the other draws are built from it.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data(data), size(size) {}
    bool AtEnd() const { return position >= size; }
    // Past the end this gives 0 and stays where it is, so no draw needs a length check. An
    // operation begun on the last byte still gets its arguments: Int() becomes 0, Real() 0.0 and
    // list lengths 0.
    uint8_t Byte() { return position < size ? data[position++] : 0; }

    // The first byte picks the form. Remainders 0 to 4 take one signed byte, so five selectors in
    // eight give -128 to 127: the bytes 2 and 0xF6 give -10.
    int32_t Int() {
        // 46340 squared is 2147395600, which still fits in int32_t; 46341 squared is 2147488281,
        // which does not.
        static constexpr int32_t kEnds[] = {std::numeric_limits<int32_t>::min(),
                                            std::numeric_limits<int32_t>::max(),
                                            46340,
                                            46341,
                                            -46341,
                                            32767,
                                            32768,
                                            -32768,
                                            -32769,
                                            1 << 30,
                                            -(1 << 30),
                                            65535,
                                            65536,
                                            1000000000};
        switch (Byte() % 8) {
        case 5: {
            // Gathered unsigned, so bits may leave at the top without signed overflow. The first
            // byte ends up highest: FF FF FF FE gives -2.
            uint32_t raw = 0;
            for (int i = 0; i < 4; ++i) raw = raw << 8 | Byte();
            return int32_t(raw);
        }
        case 6:
            // The remainder follows the table's length, now 14, so byte 16 picks entry 2, 46340.
            // Adding an entry changes what existing inputs pick.
            return kEnds[Byte() % std::size(kEnds)];
        case 7:
            return int16_t(uint16_t(Byte() << 8 | Byte()));
        default:
            return int8_t(Byte());
        }
    }

    // Remainders 0 to 2 give a small number with a fraction in steps of 1/256. The fraction is
    // added to the signed whole part, so -2 with a fraction byte of 128 is -1.5, not -2.5.
    double Real() {
        static constexpr double kEnds[] = {std::numeric_limits<double>::quiet_NaN(),
                                           std::numeric_limits<double>::infinity(),
                                           -std::numeric_limits<double>::infinity(),
                                           1e300,
                                           -1e300,
                                           32767.99,
                                           32768.0,
                                           -32768.99,
                                           2147483647.5,
                                           2147483648.0,
                                           -2147483649.0,
                                           1e-12};
        switch (Byte() % 6) {
        case 3: {
            uint64_t raw = 0;
            for (int i = 0; i < 8; ++i) raw = raw << 8 | Byte();
            double value;
            // Copies the bits instead of converting the number, so every double can come out,
            // NaNs, infinities and denormals included.
            std::memcpy(&value, &raw, sizeof value);
            return value;
        }
        case 4:
            return kEnds[Byte() % std::size(kEnds)];
        case 5:
            // Int() reads a selector byte of its own. Every int32_t is exact in a double, so this
            // form brings the integer limits to the floating-point calls unchanged.
            return Int();
        default:
            return int8_t(Byte()) + Byte() / 256.0;
        }
    }

    // Braces evaluate from left to right, so the members take their bytes in order; the arguments
    // of an ordinary call would have no fixed order. Nothing sorts the corners of a rectangle,
    // which may be inverted.
    YPoint Point() { return {Int(), Int()}; }
    YPointF PointF() { return {Real(), Real()}; }
    YRect Rect() { return {Int(), Int(), Int(), Int()}; }
    uint32_t Colour() {
        return uint32_t(Byte()) << 24 | uint32_t(Byte()) << 16 | uint32_t(Byte()) << 8 | Byte();
    }
    // Mostly a mode of the table, now and then one outside it.
    YMixingMode Mode() {
        // 224 is 8 times 28, so the bytes below it spread evenly over modes 0 to 27: 30 gives mode
        // 2. The other 32 values, one in eight, take any Int(), which may still land inside the
        // table.
        const uint8_t b = Byte();
        return YMixingMode(b < 224 ? b % 28 : Int());
    }
    YLinePen Pen() { return {Colour(), Int(), Mode()}; }

private:
    const uint8_t* data;
    size_t size;
    size_t position = 0;
};

void Check(bool condition) {
    // abort() also works in builds where assert is compiled out, and the fuzzer reports it as a
    // crash.
    if (!condition) std::abort();
}

// A little pattern of every alpha, so blends have something to work on.
void Paint(YBitmap& bitmap, uint32_t seed) {
    // The arithmetic is unsigned and wraps. The pixels depend only on seed and position, so an
    // input replays the same way each time.
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
        for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
            bitmap.At(x, y) = (seed + uint32_t(x) * 0x01030507u + uint32_t(y) * 0x0B0D1113u) * 2654435761u;
}

} // namespace SoftwareDrawerFuzzDetail

using namespace SoftwareDrawerFuzzDetail;

// The order of the draws is the input format: adding, removing or moving one gives all later bytes
// another meaning, and saved inputs then replay something else. No call is wrapped in a try block,
// so an exception also fails the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in(data, size);
    // Adding 1 keeps each side within 1 to 48, so even an empty input has a bitmap of one pixel.
    YBitmap target(1 + in.Byte() % 48, 1 + in.Byte() % 48);
    Paint(target, 17);
    // Edges run from -1 to 48, one past either side of the largest bitmap, and the first may
    // exceed the second.
    const YRect clip{in.Byte() % 50 - 1, in.Byte() % 50 - 1, in.Byte() % 50 - 1, in.Byte() % 50 - 1};
    target.SetClipRect(clip);
    // Read back, since the checks at the end must use the rectangle the bitmap really holds, not
    // the one asked for.
    const YRect kept = target.GetClipRect();
    // Must come after Paint and SetClipRect and before the first operation: it is the reference
    // for the pixels outside the clip.
    const YBitmap before(target);
    YBitmap source(1 + in.Byte() % 9, 1 + in.Byte() % 9);
    Paint(source, 91);
    YAlphaMask mask;
    mask.Create(1 + in.Byte() % 9, 1 + in.Byte() % 9);
    mask.Fill(in.Byte());

    // One drawer serves all operations, so any state it keeps carries over from one to the next.
    YDrawerToYBitmap drawer(&target);
    std::vector<YPoint> points;
    YAlignedArray<YPointF, 32> first, second;
    // The end of input is tested only between operations; one that has started finishes on zeros.
    for (int op = 0; op < 64 && !in.AtEnd(); ++op) {
        const uint8_t kind = in.Byte() % 30;
        const auto fillPoints = [&] {
            points.clear();
            for (int i = in.Byte() % 24; i > 0; --i) points.push_back(in.Point());
        };
        const auto fillReal = [&](YAlignedArray<YPointF, 32>& list) {
            list.RemoveAll();
            for (int i = in.Byte() % 40; i > 0; --i) list.Add(in.PointF());
        };
        // A count up to the list's own, or negative.
        const auto count = [&] {
            const uint8_t b = in.Byte();
            // Call after fillPoints. The drawer gets a bare pointer, so a positive count must
            // never exceed the list; bytes from 240 give -240 to -255 instead.
            return b >= 240 ? -int32_t(b) : int32_t(points.size());
        };
        switch (kind) {
        case 0: {
            // Drawn in a statement of its own, so its bytes come before those of the call's other
            // arguments.
            const YRect r = in.Rect();
            drawer.FillRectangle(r, in.Colour(), in.Mode());
            break;
        }
        case 1: {
            const YRect r = in.Rect();
            drawer.Rectangle(r, in.Colour(), in.Mode());
            break;
        }
        case 2: {
            const YRect r = in.Rect();
            const YPoint p = in.Point();
            drawer.BitBlt(r, &source, p, in.Byte(), in.Mode());
            break;
        }
        case 3: {
            const YRect r = in.Rect();
            const int32_t radius = in.Int();
            drawer.RoundRectangle(r, radius, in.Colour(), in.Mode());
            break;
        }
        case 4: {
            const YRect r = in.Rect();
            const int32_t radius = in.Int();
            drawer.FillRoundRectangle(r, radius, in.Colour(), in.Mode());
            break;
        }
        case 5: {
            const YPoint c = in.Point();
            const int32_t radius = in.Int();
            drawer.Circle(c, radius, in.Colour(), in.Mode());
            break;
        }
        case 6: {
            const YPoint c = in.Point();
            const int32_t radius = in.Int();
            drawer.FillCircle(c, radius, in.Colour(), in.Mode());
            break;
        }
        case 7: {
            const YPoint a = in.Point(), b = in.Point(), c = in.Point();
            drawer.FillTriangle(a, b, c, in.Colour(), in.Mode());
            break;
        }
        case 8: {
            fillPoints();
            const int32_t n = count();
            const YLinePen pen = in.Pen();
            drawer.PolyLine(points.data(), n, pen, in.Point());
            break;
        }
        case 9: {
            fillReal(first);
            const YLinePen pen = in.Pen();
            drawer.PolyLineF(first, pen, in.Point());
            break;
        }
        case 10: {
            fillPoints();
            const int32_t n = count();
            const uint32_t colour = in.Colour();
            const YMixingMode mode = in.Mode();
            drawer.FillPolygon(points.data(), n, colour, mode, in.Point());
            break;
        }
        case 11: {
            fillReal(first);
            const uint32_t colour = in.Colour();
            const YMixingMode mode = in.Mode();
            drawer.FillPolygonF(first, colour, mode, in.Point());
            break;
        }
        case 12: {
            fillReal(first);
            const YLinePen pen = in.Pen();
            drawer.PaintHorizontalPolyLine(first, pen, in.Point());
            break;
        }
        case 13: {
            fillReal(first);
            const int32_t baseline = in.Int();
            // A plain colour, a shade to a second one, or the palette.
            const uint32_t colour = in.Colour(), second = in.Colour();
            // From here to the end of the case, second is a colour and hides the point list of
            // that name.
            std::array<uint32_t, YPaletteGradient::kEntries> entries;
            // Once the input is spent, in.Colour() is 0 and the remaining entries equal colour.
            for (uint32_t& entry : entries) entry = colour ^ in.Colour();
            // An odd number, negative ones included, makes both ends the same colour.
            const YTwoColorGradient two(colour, in.Int() % 2 ? colour : second);
            const YPaletteGradient palette(entries, second);
            // The cast gives both branches the base type, so the reference binds to one of the two
            // locals without copying or slicing it.
            const YColorGradient& colours = in.Int() % 2 ? static_cast<const YColorGradient&>(palette) : two;
            const int32_t countBefore = first.Count();
            drawer.PaintHorizontalGraph(first, baseline, &colours, in.Mode(), in.Point());
            // Painting must leave the caller's list as long as it was.
            Check(first.Count() == countBefore);
            break;
        }
        case 14: {
            fillReal(first);
            // Filled separately, so the lengths may differ, even 39 points against none.
            fillReal(second);
            const uint32_t colour = in.Colour();
            const YMixingMode mode = in.Mode();
            drawer.PaintHorizontalIntervalGraph(first, second, colour, mode, in.Point());
            break;
        }
        case 15: {
            const YPoint p = in.Point();
            drawer.SetPixel(p, in.Colour());
            break;
        }
        case 16: {
            const YPoint a = in.Point(), b = in.Point();
            drawer.Line(a, b, in.Pen());
            break;
        }
        case 17: {
            const YPointF a = in.PointF(), b = in.PointF();
            drawer.LineF(a, b, in.Pen());
            break;
        }
        case 18: {
            // Operations come in any order, so this may run before any other line call.
            const YPoint p = in.Point();
            drawer.LineTo(p, in.Pen());
            break;
        }
        case 19: {
            const YPointF p = in.PointF();
            drawer.LineToF(p, in.Pen());
            break;
        }
        case 20:
            drawer.EndLine();
            break;
        case 21: {
            const YRect r = in.Rect(), s = in.Rect();
            drawer.PatBlt(r, &source, s, in.Byte(), in.Mode());
            break;
        }
        case 22:
        case 23:
        case 24: {
            // The three stretches share one decoding, so changing only the operation byte sends
            // the same arguments to another of them.
            const YRect r = in.Rect(), s = in.Rect();
            const uint8_t opacity = in.Byte();
            const YMixingMode mode = in.Mode();
            if (kind == 22) drawer.StretchBlt(r, &source, s, opacity, mode);
            if (kind == 23) drawer.StretchBltH(r, &source, s, opacity, mode);
            if (kind == 24) drawer.StretchBltV(r, &source, s, opacity, mode);
            break;
        }
        case 25: {
            const YRect r = in.Rect(), s = in.Rect();
            const float angle = float(in.Real());
            drawer.RotatedBlt(r, &source, s, angle, in.Byte(), in.Mode());
            break;
        }
        case 26: {
            const YRect r = in.Rect(), s = in.Rect();
            const double a = in.Real(), b = in.Real();
            drawer.StretchBltArc(r, &source, s, a, b, in.Byte(), in.Mode());
            break;
        }
        case 27: {
            const YRect r = in.Rect();
            const uint32_t a = in.Colour(), b = in.Colour();
            const int32_t direction = in.Int();
            drawer.FillRectangleGradient(r, a, b, direction, in.Mode());
            break;
        }
        case 28: {
            const YRect r = in.Rect();
            const YPoint p = in.Point();
            drawer.AlphaMask(r, &mask, p, in.Colour(), in.Mode());
            break;
        }
        default: {
            const YRectF r{in.Real(), in.Real(), in.Real(), in.Real()};
            const YRect s = in.Rect();
            drawer.StretchBlt(r, &source, s, in.Byte(), in.Mode());
            break;
        }
        }
    }
    // A call that changes the clip for its own work has to restore it.
    Check(target.GetClipRect() == kept);
    for (int32_t y = 0; y < target.GetHeight(); ++y)
        for (int32_t x = 0; x < target.GetWidth(); ++x)
            if (x < kept.x1 || x > kept.x2 || y < kept.y1 || y > kept.y2)
                Check(target.At(x, y) == before.At(x, y));
    return 0;
}
