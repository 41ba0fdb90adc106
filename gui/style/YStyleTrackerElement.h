#pragma once
#include <cstdint>

#include "gui/style/YStyleElement.h"

class YControl;
class YDrawer;
class YStyle;
class YXMLItem;

// The look of a tracker, vertical tracker or progress bar: the track, the
// selector over the marked range, an optional value button at one end and
// an optional pointer at the value.
struct YStyleTrackerElement {
    // Handed to the painter for "no value".
    static constexpr double kNoValue = 1.7e308;

    bool vertical = false;
    YStyleElement image;
    YStyleElement selector;
    YStyleElement valueButton;
    YStyleElement pointer;
    int32_t selectorOverlay = 0;
    int32_t borderSize = 0;
    int32_t valueBorderSize = 0;
    int32_t resizePointerX = 1;
    int32_t resizePointerY = 1;
    bool valueButtonEnabled = false;
    bool pointerEnabled = false;

    struct Geometry {
        YRect track;
        YPoint pointerSize;
        YRect valueButton;
        int32_t start = 0;
        int32_t end = 0;
    };

    void Clear();
    void Read(YXMLItem& item, YStyle& style);
    // The track within r less the value button, the pointer size and the
    // pixels of the values 0 and 1 along the track. A pointer image without
    // size is not resized.
    Geometry GetGeometry(const YStyle& style, YRect r, bool valueButtonFlag) const;
    // Returns true when no pointer was painted.
    bool Paint(YStyle& style, YControl& control, YDrawer& drawer, double first, double second, YRect r,
               uint8_t flags, bool valueButtonFlag);
    // The value under a position: (x - start) / (end - start), not held to
    // 0..1; 0 for a track whose start is its end.
    static double ValueAt(const Geometry& g, int32_t x) noexcept;
};
