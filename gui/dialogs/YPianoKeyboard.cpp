#include "gui/dialogs/YPianoKeyboard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/YLabelRef.h"
#include "graphics/YDrawer.h"
#include "graphics/YLabelContent.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YZoomer.h"
#include "gui/core/YInputEvent.h"
#include "gui/core/YStyleBase.h"
#include "gui/layouts/YObjectLayout.h"
#include "io/xml/YXMLItem.h"

namespace {

// Text through the drawer's helper, which moves the rectangle by the
// drawer's offset (a control paints through one in its window).
inline void ScreenText(YDrawer& drawer, YFont* font, YRect r, const YString& text, uint8_t alignment,
                       uint32_t colour) {
    if (font) drawer.AlignedTextOut(*font, r, text, alignment, colour, YMixingMode::AlphaBlend);
}

struct KeyLayout {
    int32_t upper, lower;
    bool black;
};
// Edges in 1/112 of an octave, per semitone.
constexpr KeyLayout kLayout[12] = {{9, 15, false},  {19, 15, true},  {27, 31, false}, {37, 31, true},
                                   {46, 46, false}, {55, 62, false}, {65, 62, true},  {73, 78, false},
                                   {83, 78, true},  {91, 94, false}, {101, 94, true}, {110, 110, false}};

// The largest channel becomes target(h); the others scale with it, or all
// take it when the colour is black.
template <typename Target> uint32_t MoveBrightness(uint32_t colour, Target target) noexcept {
    const int32_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    const int32_t h = std::max({r, g, b});
    const int32_t t = std::clamp(target(h), 0, 255);
    auto scaled = [&](int32_t c) { return uint32_t(h == 0 ? t : c * t / h); };
    return (colour & 0xFF000000u) | scaled(r) << 16 | scaled(g) << 8 | scaled(b);
}

uint32_t Dimmed(uint32_t colour) noexcept {
    auto part = [&](int32_t shift) { return uint32_t(((colour >> shift) & 0xFF) * 6 / 10) << shift; };
    return (colour & 0xFF000000u) | part(16) | part(8) | part(0);
}

uint32_t WithKeyAlpha(uint32_t colour, uint32_t alpha) noexcept {
    return (colour & 0x00FFFFFFu) | alpha << 24;
}

} // namespace

YPianoKeyboard::YPianoKeyboard(YControl* parent, const YString& id, int32_t scrollKind)
    : YControl(parent, id) {
    controlType = 1;
    Options = kOctaveLabels | (scrollKind == 0 ? kFitToWidth : 0) | (scrollKind > 1 ? kHasZoomer : 0);
    if (scrollKind == 1) CreateBorderButtons();
    if (scrollKind > 1) CreateZoomer(scrollKind);
}

void YPianoKeyboard::CreateBorderButtons() {
    for (bool right : {false, true}) {
        YLabelRef icon(nullptr);
        YLabelContent::WritableOf(icon).SetIcon(right ? 8 : 9);
        YLabelContent::WritableOf(icon).SetTextFormat(0);
        auto* button = new YRepeatButton(this, YString::Static(right ? "Right" : "Left"), icon);
        button->controlType = 1;
        button->Clear(YControlFlag::TabStop);
        button->Set(YControlFlag::UseParentHelp);
        button->minimalClientSize = {14, 14};
        const int32_t step = right ? 55 : -55;
        button->SetAction(std::make_shared<std::function<void()>>(
            [this, step] { ScrollTo(CurrentScroll() + StyleScaleX(step)); }));
        (new YSideLayout(this, right ? 1 : 0))->Add(*button);
        (right ? RightButton : LeftButton) = button;
    }
}

void YPianoKeyboard::CreateZoomer(int32_t scrollKind) {
    Zoomer = new YZoomer(this, YString::Static("Zoomer"), 1, 0, 1, scrollKind == 3 ? 3 : 0, 1e-8);
    Zoomer->ownerZooms = true;
    Zoomer->controlEvents[kChangeEvent].ConnectHandler(this, &YPianoKeyboard::OnZoomerChanged);
    Zoomer->zoomInRequested.ConnectHandler(this, &YPianoKeyboard::OnZoomIn);
    Zoomer->zoomOutRequested.ConnectHandler(this, &YPianoKeyboard::OnZoomOut);
    (new YSideLayout(this, 3))->Add(*Zoomer);
}

void YPianoKeyboard::OnZoomerChanged(YControlRecord*) {
    InvalidateControl();
}

void YPianoKeyboard::OnZoomIn(YControlRecord*) {
    *Zoom = std::min(GetZoom() + 1, 16);
    ZoomChanged = true;
    UpdateZoomerRange();
}

void YPianoKeyboard::OnZoomOut(YControlRecord*) {
    *Zoom = std::max(GetZoom() - 1, 1);
    ZoomChanged = true;
    UpdateZoomerRange();
}

void YPianoKeyboard::UpdateZoomerRange() {
    if (!Zoomer || (Options & kFitToWidth)) return;
    Zoomer->SetRange(0, FullWidth(StyleScaleX(kOctaveWidth)), Zoomer->GetPosition(),
                     double(ControlWidth()) / GetZoom(), false);
}

int32_t YPianoKeyboard::CurrentScroll() {
    if (Options & kFitToWidth) return 0;
    if (Zoomer) {
        *Scroll = int32_t(std::lround(Zoomer->GetPosition()));
        ScrollChanged = true;
    }
    return *Scroll;
}

YRect YPianoKeyboard::KeyArea() const noexcept {
    const YPoint shown = GetEffectiveSize();
    const bool hasChildren = Zoomer || LeftButton || RightButton;
    if (hasChildren && !clientRect.IsEmpty()) return clientRect;
    return {0, 0, shown.x - 1, shown.y - 1};
}

void YPianoKeyboard::Arrange() {
    YControl::Arrange();
    UpdateZoomerRange();
    if ((Options & kFollowKey) && !MarkedKeys) ScrollToKey(GetKey());
}

YPianoKeyboard::~YPianoKeyboard() {
    if (Options & kOwnsMarks) delete[] MarkedKeys;
    if (Options & kOwnsHighlights) delete[] HighlightedKeys;
}

uint8_t* YPianoKeyboard::UseOwnMarks() {
    if (!(Options & kOwnsMarks)) {
        MarkedKeys = new uint8_t[size_t(std::max(KeyCount, 1))]();
        Options |= kOwnsMarks;
    }
    return MarkedKeys;
}

uint8_t* YPianoKeyboard::UseOwnHighlights() {
    if (!(Options & kOwnsHighlights)) {
        HighlightedKeys = new uint8_t[size_t(std::max(KeyCount, 1))]();
        Options |= kOwnsHighlights;
    }
    return HighlightedKeys;
}

int32_t YPianoKeyboard::StyleScaleX(int32_t length) const {
    const YStyleBase* s = GetStyle();
    return s ? s->ScaleX(length) : length;
}

int32_t YPianoKeyboard::StyleScaleY(int32_t length) const {
    const YStyleBase* s = GetStyle();
    return s ? s->ScaleY(length) : length;
}

int32_t YPianoKeyboard::GetZoom() const noexcept {
    return std::clamp(*Zoom, 1, 16);
}

int32_t YPianoKeyboard::GetKey() const noexcept {
    return std::clamp(*Key, 0, std::max(KeyCount - 1, 0));
}

int32_t YPianoKeyboard::ControlWidth() const noexcept {
    const YRect area = KeyArea();
    return area.x2 - area.x1 + 1;
}

int32_t YPianoKeyboard::FullWidth(int32_t octave) const noexcept {
    return int32_t(int64_t(KeyCount) * octave / 12);
}

void YPianoKeyboard::SetKeyLink(int32_t* target, bool scrollToKey) {
    int32_t* next = target ? target : &KeyValue;
    if (next != Key) {
        Key = next;
        KeyChanged = true;
    }
    InvalidateControl();
    if (scrollToKey) ScrollToKey(GetKey());
}

void YPianoKeyboard::ScrollTo(int32_t position) {
    if (Zoomer && !(Options & kFitToWidth)) {
        Zoomer->SetRange(0, FullWidth(StyleScaleX(kOctaveWidth)), position,
                         double(ControlWidth()) / GetZoom(), false);
    } else if (!(Options & kFitToWidth)) {
        const int32_t end = FullWidth(StyleScaleX(GetZoom() * kOctaveWidth)) - ControlWidth();
        *Scroll = std::max(std::min(position, end), 0);
        ScrollChanged = true;
    }
    InvalidateControl();
}

void YPianoKeyboard::ScrollToKey(int32_t key) {
    const int32_t width = ControlWidth();
    if ((Options & kFitToWidth) || width <= 0) return;
    // A linked key from outside may be anything: keep the product bounded.
    const int64_t k = std::clamp(key, 0, std::max(KeyCount - 1, 0));
    const int32_t zoom = GetZoom();
    const int32_t x = int32_t(int64_t(StyleScaleX(zoom * kOctaveWidth)) * k / 12);
    const int32_t shown = CurrentScroll() * zoom;
    if (x < shown || x >= shown + width) ScrollTo((x - width / 2) / zoom);
}

YPoint YPianoKeyboard::GetPreferredSize() {
    const int32_t width = (Options & kHasZoomer) ? 1 : FullWidth(StyleScaleX(GetZoom() * kOctaveWidth));
    return {width, StyleScaleY(56 + KeyHeight)};
}

void YPianoKeyboard::ResizeArrays() {
    const size_t n = size_t(std::max(KeyCount, 0));
    UpperRects.assign(n, YRect{0, 0, -1, -1});
    LowerRects.assign(n, YRect{0, 0, -1, -1});
}

void YPianoKeyboard::LayoutKeys(YDrawer& drawer, int32_t top, int32_t bottom) {
    ResizeArrays();
    const bool fit = Options & kFitToWidth;
    const int32_t zoom = GetZoom();
    const int32_t octave = drawer.ScaleX(zoom * kOctaveWidth);
    const double unit = fit ? double(ControlWidth()) / (double(KeyCount) * kOctaveWidth / 12.0) : 0.0;
    const YRect area = KeyArea();
    const int32_t origin = area.x1 + (fit ? 0 : -*Scroll * zoom);
    const int32_t middle = top + (bottom - top + 1) * 2 / 3;
    int32_t previousUpper = 0, previousLower = 0;
    for (int32_t key = 0; key < KeyCount; key++) {
        const int32_t o = key / 12, s = key % 12;
        const int32_t start =
            fit ? origin + int32_t(std::lround(o * kOctaveWidth * unit)) : origin + o * octave;
        const KeyLayout& k = kLayout[s];
        const int32_t a = fit ? origin + int32_t(std::lround((o * kOctaveWidth + k.upper) * unit))
                              : start + drawer.ScaleX(k.upper) * zoom;
        const int32_t b = fit ? origin + int32_t(std::lround((o * kOctaveWidth + k.lower) * unit))
                              : start + drawer.ScaleX(k.lower) * zoom;
        const int32_t upperLeft = s == 0 ? start : previousUpper + 1;
        const int32_t upperRight = (s == 4 || s == 11) ? a - 1 : a;
        UpperRects[size_t(key)] = {upperLeft, top, upperRight, middle - 1};
        if (!k.black) {
            const int32_t lowerLeft = s == 0 ? start : previousLower + 1;
            LowerRects[size_t(key)] = {lowerLeft, middle, b - 1, bottom};
        }
        // The next key starts one pixel right of this key's edges, black or white.
        previousUpper = a;
        previousLower = b;
    }
    laidOutCount = KeyCount;
}

uint32_t YPianoKeyboard::Lighter(uint32_t colour) noexcept {
    return MoveBrightness(colour, [](int32_t h) { return std::min(h, 235) + 20; });
}

uint32_t YPianoKeyboard::Darker(uint32_t colour) noexcept {
    return MoveBrightness(colour, [](int32_t h) { return std::max(h - 40, 0); });
}

uint32_t YPianoKeyboard::Hovered(uint32_t colour) noexcept {
    const uint32_t alpha = std::min<uint32_t>((colour >> 24) + 20, 255);
    return WithKeyAlpha(Lighter(colour), alpha);
}

uint32_t YPianoKeyboard::RoleColour(YDrawer& drawer, const RoleColor& role) const {
    return (role.own >> 24) != 0 ? role.own : drawer.GetColor(role.index);
}

void YPianoKeyboard::Paint(YDrawer& drawer) {
    const YRect area = KeyArea();
    if (area.x2 < area.x1 || area.y2 < area.y1 || KeyCount <= 0) return;
    CurrentScroll();
    const int32_t labels = (Options & kOctaveLabels) ? drawer.ScaleY(14) : 0;
    const int32_t top = KeyHeight > 0 ? area.y2 + 1 - drawer.ScaleY(KeyHeight) : area.y1;
    const int32_t bottom = area.y2 - labels;
    LayoutKeys(drawer, std::max(top, area.y1), bottom);

    const uint32_t alpha = drawer.GetColor(1) >> 24;
    const uint32_t white = WithKeyAlpha(0xF0F0F0u, alpha),
                   cKey = WithKeyAlpha(KeyCount > 12 ? 0xB4B4B4u : 0xF0F0F0u, alpha),
                   black = WithKeyAlpha(0x141414u, alpha);
    const uint32_t marked = RoleColour(drawer, MarkedColor), highlight = RoleColour(drawer, HighlightColor),
                   both = RoleColour(drawer, MarkedHighlightColor);
    const int32_t current = GetKey();
    for (int32_t key = 0; key < KeyCount; key++) {
        const int32_t s = key % 12;
        const bool isBlack = kLayout[s].black;
        const bool m = MarkedKeys ? MarkedKeys[key] != 0 : key == current;
        const bool h = HighlightedKeys && HighlightedKeys[key] != 0;
        uint32_t colour = m && h ? both : m ? marked : h ? highlight : 0;
        if (m || h) {
            if (isBlack) colour = Dimmed(colour);
        } else {
            colour = isBlack ? black : s == 0 ? cKey : white;
        }
        if (key == HoverKey) colour = Hovered(colour);
        const uint32_t ends = (((colour >> 24) + 1) * alpha) / 256;
        drawer.FillRectangleGradient(UpperRects[size_t(key)], WithKeyAlpha(Lighter(colour), ends),
                                     WithKeyAlpha(colour, ends), 0, YMixingMode::AlphaBlend);
        if (!isBlack)
            drawer.FillRectangleGradient(LowerRects[size_t(key)], WithKeyAlpha(colour, ends),
                                         WithKeyAlpha(Darker(colour), ends), 0, YMixingMode::AlphaBlend);
        if (labels > 0 && (s == 11 || key == KeyCount - 1)) {
            const int32_t o = key / 12;
            const YRect strip{UpperRects[size_t(o * 12)].x1, bottom + 1,
                              LowerRects[size_t(key)].IsEmpty() ? UpperRects[size_t(key)].x2
                                                                : LowerRects[size_t(key)].x2,
                              area.y2};
            drawer.FillRectangle(strip, black, YMixingMode::AlphaBlend);
            char name[16];
            std::snprintf(name, sizeof name, "C%d", FirstOctave + o);
            const YString text = YString::FromUtf8(OctaveNames ? OctaveNames[o] : name);
            if (YFont* font = GetFont()) ScreenText(drawer, font, strip, text, OctaveNames ? 9 : 8, white);
        }
    }
}

int32_t YPianoKeyboard::KeyAt(YPoint at) const noexcept {
    auto inside = [&](const YRect& r) {
        return at.x >= r.x1 && at.x <= r.x2 && at.y >= r.y1 && at.y <= r.y2;
    };
    const int32_t n = std::min(laidOutCount, int32_t(UpperRects.size()));
    for (int32_t key = 0; key < n; key++)
        if (inside(UpperRects[size_t(key)]) || inside(LowerRects[size_t(key)])) return key;
    return -1;
}

int32_t YPianoKeyboard::OnEvent(YInputEvent& event) {
    switch (event.Type) {
    case kLeftDown: {
        const int32_t key = KeyAt({event.X - totalPosition.x, event.Y - totalPosition.y});
        bool changed = false;
        if (key >= 0 && MarkedKeys) {
            MarkedKeys[key] = MarkedKeys[key] ? 0 : 1;
            changed = true;
        } else if (key >= 0 && key != *Key) {
            KeyChanged = true;
            *Key = key;
            changed = true;
        }
        if (changed) {
            controlEvents[kChangeEvent].Post(YControlRecord{nullptr, this, nullptr});
            InvalidateControl();
        }
        KeyClicked.Post(YControlRecord{nullptr, this, nullptr});
        return 1;
    }
    case kMouseMove: {
        const int32_t key = KeyAt({event.X - totalPosition.x, event.Y - totalPosition.y});
        if (key != HoverKey) {
            HoverKey = key;
            InvalidateControl();
        }
        return YControl::OnEvent(event);
    }
    case kMouseLeave:
        if (HoverKey >= 0) {
            HoverKey = -1;
            InvalidateControl();
        }
        return YControl::OnEvent(event);
    case kMouseWheel: {
        // Alt and the wheel are the window's (its zoom), not the keyboard's.
        if (event.Modifiers & kModifierAlt) return YControl::OnEvent(event);
        const int32_t delta = event.WheelDelta;
        if ((event.Modifiers & kModifierCtrl) && Zoomer) {
            if (delta > 0)
                Zoomer->ZoomIn(true, false);
            else
                Zoomer->ZoomOut(true, false);
            InvalidateControl();
            return 1;
        }
        const int32_t steps = std::abs(delta) >= 120 ? delta / 120 : (delta > 0) - (delta < 0);
        ScrollTo(CurrentScroll() + 20 * steps);
        return 1;
    }
    default:
        return YControl::OnEvent(event);
    }
}

void YPianoKeyboard::GetHelpEntry(YXMLItem& item) {
    YControl::GetHelpEntry(item);
    // A variant that holds text appends to it: each text gets its own.
    YVariant nameText, sentenceText;
    nameText.SetText(YString::Static("Piano"));
    item.SetAttribute(YHashedString("controlname"), nameText);
    sentenceText.SetText(
        YString::Static("Piano provides an easy way to mark a set of keys for some purpose."));
    item.SetAttribute(YHashedString("control"), sentenceText);
    for (const char* entry :
         {"<control>Left mouse button</control> marks or unmarks a particular key.",
          "<control>Mouse-wheel</control> or <control>border buttons</control> scroll the piano "
          "if the display does not fit in the available space."})
        item.AddSubItem(YString::Static("controlitem")).Value().SetText(YString::Static(entry));
}
