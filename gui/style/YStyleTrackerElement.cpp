/*
 * Lays out and paints trackers and progress bars along one axis. Read takes the images and numbers
 * from the definition, GetGeometry turns a control's rectangle into the track, the value button
 * and the pixels of the values 0 and 1, and Paint and ValueAt both work from that geometry. A
 * mouse position and the painted pointer therefore agree as long as both sides pass the same value
 * button flag. Rectangles include their last pixel, x2 and y2. A vertical track runs from the
 * bottom up, so its start is the larger coordinate.
 */
#include "gui/style/YStyleTrackerElement.h"

#include <algorithm>
#include <cmath>

#include "graphics/YDrawer.h"
#include "gui/core/YControl.h"
#include "gui/style/YStyle.h"
#include "gui/style/YStyleAttributes.h"
#include "gui/style/YStyledControl.h"
#include "io/xml/YXMLItem.h"

using YStyleAttributes::ReadInt;

namespace {

// A state's size, the height of a strip of frames being its width.
YPoint StateSize(const YStyleStateImage& s) noexcept {
    return {s.width, s.value ? s.width : s.height};
}

// Paints the element into the whole track through a clip narrowed to the
// stretch, so that the stretches of its images line up.
void PaintPiece(YStyleElement& e, YControl& control, YDrawer& drawer, YRect track, YRect piece, YRect saved,
                uint8_t flags) {
    const YRect r{std::max(piece.x1, saved.x1), std::max(piece.y1, saved.y1), std::min(piece.x2, saved.x2),
                  std::min(piece.y2, saved.y2)};
    // Leaving before SetClipRect keeps the clip untouched, so a stretch outside the caller's clip
    // costs no painting.
    if (r.IsEmpty()) return;
    drawer.SetClipRect(r);
    e.Paint(control, drawer, track, flags, true);
    drawer.SetClipRect(saved);
}

} // namespace

// Drops the images only; the numbers stay until Read sets them again, and vertical belongs to the
// owner.
void YStyleTrackerElement::Clear() {
    image.Clear();
    selector.Clear();
    valueButton.Clear();
    pointer.Clear();
}

void YStyleTrackerElement::Read(YXMLItem& item, YStyle& style) {
    constexpr int32_t mode = YStyleStateImage::kResampleOversampled;
    image.Read(item.GetOrAddSubItem(YString("image")), style, mode);
    selector.Read(item.GetOrAddSubItem(YString("selector")), style, mode);
    selectorOverlay = ReadInt(item, YHashedString("selectoroverlay"), 0);
    borderSize = ReadInt(item, YHashedString("bordersize"), 0);
    valueBorderSize = ReadInt(item, YHashedString("valuebordersize"), 0);
    valueButtonEnabled = ReadInt(item, YHashedString("enablevaluebutton"), 0) != 0;
    if (valueButtonEnabled) {
        valueButton.Read(item.GetOrAddSubItem(YString("valuebutton")), style, mode);
        YStyleStateImage& n = valueButton.states[YStyleElement::kNormal];
        // The floor of 60 applies before scaling, so it grows with the style: a width of 40
        // becomes ScaleX(60), one of 80 becomes ScaleX(80). GetGeometry later sizes the button by
        // n.width.
        if (n.images.GetCount() > 0) n.images[0].minw = style.ScaleX(std::max(n.images[0].minw, 60));
        n.width = style.ScaleX(std::max(n.width, 60));
    }
    pointerEnabled = ReadInt(item, YHashedString("enablepointer"), 0) != 0;
    if (pointerEnabled) {
        resizePointerX = ReadInt(item, YHashedString("resizepointerx"), 1);
        resizePointerY = ReadInt(item, YHashedString("resizepointery"), 1);
        pointer.Read(item.GetOrAddSubItem(YString("pointer")), style, mode);
    }
}

YStyleTrackerElement::Geometry YStyleTrackerElement::GetGeometry(const YStyle& style, YRect r,
                                                                 bool valueButtonFlag) const {
    Geometry g;
    g.track = r;
    if (valueButtonFlag && valueButtonEnabled) {
        const YPoint size = StateSize(valueButton.states[YStyleElement::kNormal]);
        if (vertical) {
            // With r from row 0 to 99 and h at 16, the button takes rows 83 to 99 and the track
            // ends at row 82.
            const int32_t h = std::max(size.y, style.ScaleY(16));
            g.valueButton = g.track;
            g.valueButton.y1 = g.track.y2 - h;
            g.track.y2 = g.track.y2 - h - 1;
        } else if (!(size.x * 1.3 > double(g.track.Width()))) {
            // Reached only when 1.3 times the button's width fits the track: a 60 pixel button
            // needs 78 pixels. Otherwise valueButton stays as constructed, and Paint tests it with
            // IsEmpty.
            g.valueButton = g.track;
            g.valueButton.x1 = g.track.x2 - size.x;
            g.track.x2 = g.track.x2 - size.x - 1;
        }
    }
    const int32_t b = borderSize;
    if (vertical) {
        g.track.y1 += b;
        g.track.y2 -= b;
        g.start = g.track.y2;
        g.end = g.track.y1;
    } else {
        g.track.x1 += b;
        g.track.x2 -= b;
        g.start = g.track.x1;
        g.end = g.track.x2;
    }
    if (pointerEnabled) {
        YPoint p = StateSize(pointer.states[YStyleElement::kNormal]);
        if (vertical) {
            const int32_t tw = int32_t(g.track.Width());
            // The pointer is enlarged here, not shrunk, and keeps its proportions: 20 by 10 in a
            // track 40 wide becomes 40 wide and ((10 + 1) * 40 - 1) / 20 = 21 high.
            if (resizePointerX && tw > p.x) {
                // A pointer without width keeps its height.
                if (resizePointerY && p.x > 0) p.y = ((p.y + 1) * tw - 1) / p.x;
                p.x = tw;
            }
            // Half a pointer stays free at both ends, so that a pointer centred on the value 0 or
            // 1 does not stick out of the track.
            g.start -= p.y / 2;
            g.end += p.y / 2;
        } else {
            const int32_t th = int32_t(g.track.Height());
            if (resizePointerY && th > p.y) {
                if (resizePointerX && p.y > 0) p.x = ((p.x + 1) * th - 1) / p.y;
                p.y = th;
            }
            g.start += p.x / 2;
            g.end -= p.x / 2;
        }
        g.pointerSize = p;
    }
    const int32_t v = valueBorderSize;
    if (vertical) {
        g.start -= v;
        g.end += v;
    } else {
        g.start += v;
        g.end -= v;
    }
    return g;
}

double YStyleTrackerElement::ValueAt(const Geometry& g, int32_t x) noexcept {
    // Keeps a track without length from dividing by zero. In a vertical track both differences are
    // negative and cancel out: start 90, end 10 and x 50 give 0.5.
    if (g.end == g.start) return 0;
    return double(x - g.start) / double(g.end - g.start);
}

bool YStyleTrackerElement::Paint(YStyle& style, YControl& control, YDrawer& drawer, double first,
                                 double second, YRect r, uint8_t flags, bool valueButtonFlag) {
    const YRect saved = drawer.GetClipRect();
    Geometry g = GetGeometry(style, r, valueButtonFlag);
    if (!g.valueButton.IsEmpty()) valueButton.Paint(control, drawer, g.valueButton, flags, true);
    YRect& t = g.track;
    int32_t p = vertical ? t.y1 : t.x1, q = vertical ? t.y2 : t.x2;
    const int32_t len = g.end - g.start - 1;
    // With start 10 and end 111, len is 100 and the value 0.5 lands on pixel 60.
    const auto pos = [&](double value) { return g.start + int32_t(std::trunc(len * value)); };
    if (vertical) {
        // kNoValue must not reach pos, whose product would not fit an int32_t; the range then runs
        // to the track's edge. As values rise upwards, first moves the lower edge q and second the
        // upper edge p.
        if (first != kNoValue) q = pos(first);
        if (second != kNoValue) p = pos(second);
    } else {
        if (first != kNoValue) p = pos(first);
        if (second != kNoValue) q = pos(second);
    }
    // With a pointer that keeps its height, the track shrinks to its image's own thickness and is
    // centred: rows 0 to 29 with an image 10 high become rows 10 to 19.
    if (pointerEnabled && resizePointerY == 0) {
        const YPoint size = StateSize(image.states[YStyleElement::kNormal]);
        if (vertical) {
            t.x1 = (t.x1 + t.x2 - size.x + 1) / 2;
            t.x2 = t.x1 + size.x - 1;
        } else {
            t.y1 = (t.y1 + t.y2 - size.y + 1) / 2;
            t.y2 = t.y1 + size.y - 1;
        }
    }
    // Without overlay the image is painted only outside the range, so a translucent selector does
    // not blend with it. With overlay the image fills the track and the selector goes on top.
    if (selectorOverlay == 0) {
        if (vertical) {
            if (q < saved.y2)
                PaintPiece(image, control, drawer, t, YRect{t.x1, q + 1, t.x2, t.y2}, saved, flags);
            if (p > saved.y1)
                PaintPiece(image, control, drawer, t, YRect{t.x1, t.y1, t.x2, p - 1}, saved, flags);
            PaintPiece(selector, control, drawer, t, YRect{t.x1, p, t.x2, q}, saved, flags);
        } else {
            if (p > saved.x1)
                PaintPiece(image, control, drawer, t, YRect{t.x1, t.y1, p - 1, t.y2}, saved, flags);
            if (q < saved.x2)
                PaintPiece(image, control, drawer, t, YRect{q + 1, t.y1, t.x2, t.y2}, saved, flags);
            PaintPiece(selector, control, drawer, t, YRect{p, t.y1, q, t.y2}, saved, flags);
        }
    } else {
        image.Paint(control, drawer, t, flags, true);
        PaintPiece(selector, control, drawer, t, vertical ? YRect{t.x1, p, t.x2, q} : YRect{p, t.y1, q, t.y2},
                   saved, flags);
    }
    drawer.SetClipRect(saved);

    if (!pointerEnabled || control.controlType == 21) return true;
    auto* styled = dynamic_cast<YStyledControl*>(&control);
    // Comes before the pointers, which must cover the value bar.
    if (styled) styled->PaintValueOverlay(drawer);
    const bool hasValue = styled && styled->GetStyleValue(), hasMax = styled && styled->GetStyleMaxValue();
    const YPoint ps = g.pointerSize;
    if (vertical) {
        const int32_t left = (t.x1 + t.x2 - ps.x + 1) / 2;
        if (hasValue)
            pointer.Paint(control, drawer,
                          YRect{left, p - ps.y / 2, left + ps.x - 1, p - ps.y / 2 + ps.y - 1}, flags, true);
        if (hasMax)
            pointer.Paint(control, drawer,
                          YRect{left, q - ps.y / 2, left + ps.x - 1, q - ps.y / 2 + ps.y - 1}, flags, true);
    } else {
        const int32_t top = (t.y1 + t.y2 - ps.y + 1) / 2;
        // A value without a maximum arrives as second, which is q here and p in a vertical track,
        // so its pointer belongs there. With both links the two ends get the same picture.
        if (hasValue)
            pointer.Paint(control, drawer, YRect{q - ps.x / 2, top, q - ps.x / 2 + ps.x - 1, top + ps.y - 1},
                          flags, true);
        if (hasMax)
            pointer.Paint(control, drawer, YRect{p - ps.x / 2, top, p - ps.x / 2 + ps.x - 1, top + ps.y - 1},
                          flags, true);
    }
    return false;
}
