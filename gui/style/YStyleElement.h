#pragma once
#include <array>
#include <cstdint>

#include "graphics/YGeometry.h"
#include "gui/style/YStyleImage.h"
#include "gui/style/YStyleShape.h"

class YControl;
class YDrawer;
class YStyle;
class YXMLItem;

// One drawing state of an element: its layout and shape, its images, and
// the bindings of a knob or selector to the control's value.
struct YStyleStateImage : YStyleImageLayout, YStyleShape {
    // Read modes: every image resampled, only oversampled ones, none.
    static constexpr int32_t kResampleAll = 1;
    static constexpr int32_t kResampleOversampled = 0;
    static constexpr int32_t kResampleNone = -1;
    // The state's brightness rule for the content drawn over it.
    static constexpr int32_t kNotInverted = 0;
    static constexpr int32_t kInverted = 1;
    static constexpr int32_t kByParent = 2;
    static constexpr int32_t kAutomatic = 3;

    int32_t defined = 0;
    YStyleImageList images;
    YPoint firstImageSize{1, 1};
    // With a value the images are strips of square frames (or turn with
    // rotate); with arc the frame is drawn between the second value and the
    // value. Set by the knob and selector readers.
    const double* value = nullptr;
    const double* secondValue = nullptr;
    uint8_t arc = 0;
    uint8_t rotate = 0;
    double baseAngle = 0;

    // The template every element starts from: no colour, AlphaBlend, a
    // round corner and an automatic inversion.
    static YStyleStateImage Template();
    // Reads the state over the defaults; returns the oversampling factor the
    // images were resampled with (1 for none).
    static int32_t Read(YStyleStateImage& state, const YXMLItem& item, YStyle& style,
                        const YStyleStateImage& defaults, int32_t mode);
    // The size from the images, defined, and the shape colours tinted by
    // the main colours.
    static void Finish(YStyleStateImage& state, const YStyle& style);
    // The two shape colours tinted by the control's colorize colour.
    void GetShapeColors(const YControl& control, YColor& color, YColor& lineColor) const;
    // Images and shape into r (inclusive) at the alpha.
    void Paint(YControl& control, YDrawer& drawer, YRect r, uint8_t alpha, bool paintImages);
    // Sets the control's content-inverted flag by the rule; true for the
    // rule "By the parent".
    bool ApplyInversion(YControl& control) const;
    // The image painted into r: the first whose minimal size fits; null
    // when none fits.
    YStyleImage* ChooseImage(YRect r) noexcept;
    // The frame a value selects in a strip: at least one frame, the value
    // held to 0..1 (not a number: 0), the index to the frames.
    static int32_t FrameIndex(const YBitmap& strip, double value) noexcept;
};

// A visual part of a control kind in seven drawing states.
struct YStyleElement {
    enum State : int32_t { kNormal, kFocused, kHl, kFocusedHl, kClicked, kClickedHl, kDisabled, kStateCount };

    std::array<YStyleStateImage, kStateCount> states{};
    std::array<uint8_t, kStateCount> alphas{255, 255, 255, 255, 255, 255, 255};
    int32_t borderx = 0;
    int32_t bordery = 0;
    int32_t contentoffsetx = 0;
    int32_t contentoffsety = 0;
    int32_t deflayoutborderx = 0;
    int32_t deflayoutbordery = 0;
    uint8_t invertclicked = 0;

    YStyleElement();
    YStyleStateImage& State(int32_t s) noexcept { return states[size_t(s)]; }

    // Reads the element item (a missing "normal" is added to it). Throws what
    // reading an image throws.
    void Read(YXMLItem& item, YStyle& style, int32_t mode);
    // The painted state and the state whose alpha applies, for the control
    // state flags (1 enabled, 2 focused, 4 highlighted, 8 clicked).
    void SelectState(uint8_t flags, int32_t& image, int32_t& alpha) const noexcept;
    // The selected state painted at its alpha; returns the state painted.
    YStyleStateImage& Paint(YControl& control, YDrawer& drawer, YRect r, uint8_t flags, bool paintImages);
    // Empty images, every state undefined, borders and offsets zero.
    void Clear();
    // A quarter turn: images turned clockwise, horizontal and vertical
    // sizes exchanged.
    void RotateToVertical();
};
