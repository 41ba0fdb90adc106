#pragma once
#include <array>
#include <cstdint>

#include "gui/style/YStyleElement.h"

class YControl;
class YDrawer;
class YStyle;
class YXMLItem;

// One caption size of a container kind: the band's element and the metrics
// of the caption and its panel, scaled to the style instance.
struct YStyleCaptionElement {
    YStyleElement element;
    uint8_t captiontextcolorbw = 1;
    int32_t captionfont = 0;
    int32_t captionheight = 0;
    int32_t topborder = 0;
    int32_t captionimageheight = 0;
    int32_t contenttopborder = 0;
    int32_t contentbottomborder = 0;
    int32_t contentleftborder = 0;
    int32_t contentrightborder = 0;
    int32_t captiontextoffset = 0;
    uint8_t backgroundundercaption = 0;
    uint8_t painthighcaption = 1;
    uint8_t centertext = 1;

    // factor: the oversampling of the background's first normal image.
    void Read(YXMLItem& item, YStyle& style, int32_t factor);
};

// The background and the three caption sizes of a container kind.
struct YStyleWindowElement {
    YStyleElement background;
    std::array<YStyleCaptionElement, 3> captions;

    void Clear();
    void Read(YXMLItem& item, YStyle& style);
    // Caption type 1 small, 2 normal, 3 large; null for any other.
    const YStyleCaptionElement* GetCaption(int32_t captionType) const noexcept;
    YStyleCaptionElement* GetCaption(int32_t captionType) noexcept;
    // Background and caption band into r, then the caption text.
    void Paint(YControl& control, YDrawer& drawer, YStyle& style, YRect r, uint8_t flags);
};
