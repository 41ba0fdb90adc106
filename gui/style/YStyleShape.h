#pragma once
#include <cstdint>

#include "core/YColor.h"
#include "gui/style/YStyleColorChange.h"

class YStyle;
class YXMLItem;

// The layout head that states and images share: where an image may be used,
// its nine-slice corners, its oversampling and the fill modes of its parts
// (YBitmapLayout values), then the colour change.
struct YStyleImageLayout {
    YStyleColorChange colorChange;
    int32_t minw = 0;
    int32_t minh = 0;
    int32_t hcorner = 0;
    int32_t vcorner = 0;
    // Never inherited; a value below 1 counts as 1, since sizes are divided by it.
    int32_t oversampling = 1;
    uint8_t hfill = 0;
    uint8_t vfill = 0;
    uint8_t fill = 0;

    // The defaults may be the target itself.
    static void Read(YStyleImageLayout& target, const YXMLItem& item, const YStyleImageLayout& defaults);
};

// The shape of a state: a frame with fill, outline, corners and gradient
// that the drawer paints without an image, and the inversion rule of the
// content drawn over it.
struct YStyleShape {
    int32_t width = 0;
    int32_t height = 0;
    uint8_t minimalsizebycorners = 0;
    int32_t cornersize = 0;
    int32_t linewidth = 1;
    int32_t op = 1;
    uint8_t alpha = 255;
    YColor color;
    YColor rectanglecolor;
    int32_t rectangleborderx = 0;
    int32_t rectanglebordery = 0;
    int32_t rectangleofsx = 0;
    int32_t rectangleofsy = 0;
    int32_t gradient = 16;
    int32_t gradienttype = 2;
    int32_t cornertype = 1;
    int32_t inversion = 3;

    // With the style's InvertColors, the colours written on this item are
    // inverted here; inherited ones arrive inverted already.
    static void Read(YStyleShape& target, const YXMLItem& item, const YStyle& style,
                     const YStyleShape& defaults);
};
