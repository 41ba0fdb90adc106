/*
 * Implements a style whose look comes from an XML definition. LoadDefinition reads the sections
 * into elements, then FillTypeTable gathers borders, offsets and the element that decides the
 * inversion for each control type. The layout methods and PaintDecoration choose their data by the
 * control type's number, so the table, WindowSetOf and the switches must agree on those numbers. A
 * captioned control also carries a record with a panel, made by ArrangeControl and taken down by
 * ReleaseControlData. Several pointers, such as displaySet and valueElement, refer to members of
 * the style itself and are set anew on each load.
 */
#include "gui/style/YTexturedStyle.h"

#include <algorithm>
#include <atomic>
#include <tuple>

#include "graphics/YDrawer.h"
#include "gui/core/YControl.h"
#include "gui/core/YSwitchItem.h"
#include "gui/style/YCaptionButtons.h"
#include "gui/style/YStyleAttributes.h"
#include "gui/style/YStyledControl.h"
#include "io/resources/YResourceLibrary.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"

using YStyleAttributes::ReadInt;

namespace {

// The other control types appear below as plain numbers; FillTypeTable shows which element belongs
// to which number.
constexpr int32_t kRotatorType = 13, kKnobType = 14;

// A cast across to a second base class, which works only at run time. Null means that the control
// does not implement YStyledControl, and callers then fall back to neutral values.
const YStyledControl* StyledOf(const YControl& control) noexcept {
    return dynamic_cast<const YStyledControl*>(&control);
}

// The last pixel is included: a control of 100 by 20 gives 0, 0, 99, 19.
YRect ControlRect(const YControl& control) noexcept {
    const YPoint shown = control.GetEffectiveSize();
    return {0, 0, shown.x - 1, shown.y - 1};
}

// A strip of frames reports its width as its height too, because its frames are square.
YPoint NormalSize(const YStyleElement& e) noexcept {
    const YStyleStateImage& n = e.states[YStyleElement::kNormal];
    return {n.width, n.value ? n.width : n.height};
}

} // namespace

YTexturedStyle::YTexturedStyle() {
    vtracker.vertical = true;
    for (size_t i = 0; i < 3; ++i) {
        // The variants point at the base records from the start, so KnobRecordOf has something to
        // return before a definition is loaded. As these are pointers into this object, a
        // memberwise copy would still refer to the first one.
        rotatorIn[i] = &rotator;
        knobIn[i] = &knob;
    }
}

YTexturedStyle::~YTexturedStyle() = default;

namespace {
// One maker serves all styles of the process; it is atomic so that it can be set and read from
// different threads.
std::atomic<YTexturedStyle::SettingsWindowMaker> settingsWindowMaker{nullptr};
} // namespace

YTexturedStyle::SettingsWindowMaker
YTexturedStyle::SetSettingsWindowMaker(SettingsWindowMaker maker) noexcept {
    // Hands back the previous maker, so a caller can put it back later.
    return settingsWindowMaker.exchange(maker);
}

void YTexturedStyle::GetDescription(YStyleDescription& record) const {
    record.number = 0;
    record.flag = true;
    record.className = YString("YTexturedStyle");
    record.description = YString("Universal textured style using XML definition");
    record.notice = YString("Copyright (C) 2026 Quorvane Digital");
}

YControl* YTexturedStyle::CreateSettingsWindow(YControl* parent) {
    // Loaded once into a local, so the test and the call see the same pointer even if the maker is
    // exchanged in between. Without a maker the result is null.
    const SettingsWindowMaker maker = settingsWindowMaker.load();
    YControl* window = maker ? maker(parent, *this) : nullptr;
    // The window stays open while the user picks colours in windows of
    // its own, whatever the default of new windows.
    if (window) window->Clear(YControlFlag::CloseOnDeactivate);
    return window;
}

// --- Definition ---

void YTexturedStyle::LoadDefinition(YWindowsModule* module) {
    YStyle::LoadDefinition(module);
    // Made again at the new scale when next asked for.
    for (YStyleImageEntry& cursor : cursors) cursor.Clear();
    YXMLItem& root = GetResourceLibrary();
    // A section that is missing gets added empty and is then read with its defaults, whereas
    // optional gives null, so that a caller can choose a substitute.
    const auto section = [&](const char* name) -> YXMLItem& {
        return root.GetOrAddSubItem(YString::Static(name));
    };
    const auto optional = [&](const char* name) { return root.FindSubItem(YString::Static(name)); };
    constexpr int32_t kOversampled = YStyleStateImage::kResampleOversampled;

    for (const auto& [kind, name] :
         {std::pair{kWindow, "window"}, std::pair{kPanel, "panel"}, std::pair{kControl, "control"}}) {
        // Clearing first matters because a definition can be loaded into a style that is already
        // filled, for instance at a new scale.
        windows[size_t(kind)].Clear();
        windows[size_t(kind)].Read(section(name), *this);
    }
    // Without its own section, display or editor shares the set of the control type. The pointer
    // then leads to windows[kControl], and the cleared set of its own stays unused.
    const auto optionalSet = [&](int32_t kind, const char* name) {
        windows[size_t(kind)].Clear();
        YXMLItem* item = optional(name);
        if (item) windows[size_t(kind)].Read(*item, *this);
        return item ? &windows[size_t(kind)] : &windows[kControl];
    };
    displaySet = optionalSet(kDisplay, "display");
    editorSet = optionalSet(kEditor, "editor");
    displayElement = &displaySet->background;
    editorElement = &editorSet->background;
    windows[kEdit].Clear();
    windows[kEdit].Read(section("edit"), *this);
    // The same idea for single elements: value and selector fall back to the background of the
    // edit section, which is read just above.
    const auto optionalElement = [&](YStyleElement& e, const char* name) {
        e.Clear();
        YXMLItem* item = optional(name);
        if (item) e.Read(*item, *this, kOversampled);
        return item ? &e : &windows[kEdit].background;
    };
    valueElement = optionalElement(value, "value");
    selectorElement = optionalElement(selector, "selector");
    windows[kMenu].Clear();
    windows[kMenu].Read(section("menu"), *this);
    button.image.Clear();
    button.Read(section("button"), *this);
    captionButton.image.Clear();
    captionButton.Read(section("captionbutton"), *this);
    radioButton.Clear();
    radioButton.Read(section("radiobutton"), *this);
    checkBox.Clear();
    checkBox.Read(section("checkbox"), *this);
    tracker.Clear();
    tracker.Read(section("tracker"), *this);
    vtracker.Clear();
    vtracker.vertical = true;
    YXMLItem* vertical = optional("vtracker");
    // A vtracker section with neither attributes nor sub items counts as absent. The horizontal
    // definition is then read a second time and its track, selector and pointer images are turned;
    // the value button is not turned.
    if (vertical && (vertical->GetAttributeCount() > 0 || vertical->GetSubItemCount() > 0)) {
        vtracker.Read(*vertical, *this);
    } else {
        vtracker.Read(section("tracker"), *this);
        vtracker.image.RotateToVertical();
        vtracker.selector.RotateToVertical();
        vtracker.pointer.RotateToVertical();
    }
    progressBar.Clear();
    progressBar.Read(section("progressbar"), *this);

    const auto readKnobs = [&](YStyleKnobElement& base, std::array<YStyleKnobElement, 3>& variants,
                               std::array<YStyleKnobElement*, 3>& chosen, const char* name,
                               const char* const(&variantNames)[3], bool rotatorFlag) {
        base.Clear();
        base.Read(section(name), *this, rotatorFlag);
        for (size_t i = 0; i < 3; ++i) {
            YXMLItem* item = optional(variantNames[i]);
            // A variant has to exist and be enabled to be read. Otherwise its slot points at the
            // base record, so whatever the variant held before is not reached through it.
            const bool on = item && ReadInt(*item, YHashedString("enabled"), 0) != 0;
            if (on) variants[i].Read(*item, *this, rotatorFlag);
            chosen[i] = on ? &variants[i] : &base;
        }
    };
    // The order, control, display, editor, is the index that KnobRecordOf derives from the
    // background types 4, 5 and 6.
    static const char* const kKnobVariants[3] = {"knobincontrol", "knobindisplay", "knobineditor"};
    static const char* const kRotatorVariants[3] = {"rotatorincontrol", "rotatorindisplay",
                                                    "rotatorineditor"};
    readKnobs(knob, knobVariants, knobIn, "knob", kKnobVariants, false);
    readKnobs(rotator, rotatorVariants, rotatorIn, "rotator", kRotatorVariants, true);

    hscrollBar.Clear();
    hscrollBar.Read(section("hscrollbar"), *this);
    vscrollBar.Clear();
    vscrollBar.Read(section("vscrollbar"), *this);
    tabSet.Clear();
    tabSet.Read(section("tabset"), *this);
    menuBar.Clear();
    menuBar.Read(section("menubar"), *this);

    YXMLItem& checks = section("controlcheckbox");
    // PaintCheckIcon depends on this order: 0 on, 1 off, 2 grayed.
    static const char* const kIcons[3] = {"iconon", "iconoff", "icongrayed"};
    for (size_t i = 0; i < 3; ++i)
        LoadMask(controlCheckIcons[i], checks.GetRequiredAttribute(YHashedString(kIcons[i])).GetString(),
                 true);
    controlCheckAlpha = uint8_t(ReadInt(checks, YHashedString("alpha"), 255));
    YXMLItem& list = section("listcontrol");
    listSelector.Read(list.GetOrAddSubItem(YString("selector")), *this, kOversampled);
    listSelectedItem.Read(list.GetOrAddSubItem(YString("selecteditem")), *this, kOversampled);
    YXMLItem& menu = section("menu");
    menuSelector.Read(menu.GetOrAddSubItem(YString("selector")), *this, kOversampled);
    menuSelectedItem.Read(menu.GetOrAddSubItem(YString("selecteditem")), *this, kOversampled);
    YXMLItem& tree = section("treecontrol");
    treeInvertLineColor = uint8_t(ReadInt(tree, YHashedString("invertlinecolor"), 0));
    treeParentCrossOffset = ReadInt(tree, YHashedString("parentcrossoffset"), 3);
    YXMLItem& splitter = section("splitter");
    splitterV.Read(splitter.GetOrAddSubItem(YString("vimage")), *this, kOversampled);
    splitterH.Read(splitter.GetOrAddSubItem(YString("himage")), *this, kOversampled);

    // Has to come last, since it copies borders out of the elements read above and follows
    // displayElement, editorElement, valueElement and selectorElement.
    FillTypeTable();
}

// Rebuilds both tables from nothing, so types not named here keep a default entry and a zero
// layout border. The metrics are copies: a later change to an element does not reach the table
// until this runs again.
void YTexturedStyle::FillTypeTable() {
    types = {};
    layoutBorders = {};
    // The two elements have separate roles: from supplies the borders and offsets, while element
    // is the one whose state PaintBackground asks for the inversion.
    const auto fill = [&](int32_t type, const YStyleElement& from, YStyleElement* element, bool layoutBorder,
                          bool enlarge) {
        TypeEntry& t = types[size_t(type)];
        t.borderx = from.borderx;
        t.bordery = from.bordery;
        t.contentoffsetx = from.contentoffsetx;
        t.contentoffsety = from.contentoffsety;
        t.invertclicked = from.invertclicked;
        t.element = element;
        if (layoutBorder) layoutBorders[size_t(type)] = {from.deflayoutborderx, from.deflayoutbordery};
        if (enlarge) {
            // Borders of images drawn oversampled were scaled with them.
            const YStyleStateImage& n = from.states[YStyleElement::kNormal];
            if (!(n.images.GetCount() > 0 && n.images[0].oversampling > 1)) {
                // Adds what a border of 8 gains by scaling, instead of scaling the border itself:
                // if ScaleX(8) is 12, a border of 5 becomes 9. At a scale that leaves 8 unchanged
                // nothing is added.
                const int32_t sx = ScaleX(8), sy = ScaleY(8);
                if (sx > 8 || sy > 8) {
                    t.borderx += sx - 8;
                    t.bordery += sy - 8;
                }
            }
        }
    };
    const auto own = [&](int32_t type, YStyleElement& e, bool layoutBorder, bool enlarge) {
        fill(type, e, &e, layoutBorder, enlarge);
    };
    own(2, windows[kWindow].background, false, true);
    own(3, windows[kPanel].background, true, true);
    own(4, windows[kControl].background, true, true);
    own(5, *displayElement, true, true);
    own(6, *editorElement, true, true);
    own(8, button.image, true, false);
    own(9, captionButton.image, true, false);
    own(10, checkBox.image, true, false);
    // Makes room for the mark on the left. Borders count on both sides, so each takes half of mark
    // and space, and the offset shifts the content by the same half. With a width of 16 and a
    // space of 4, z is 10: 20 more pixels on the left, none on the right. It must follow own(10),
    // whose values it adds to.
    const int32_t z = (checkBox.on.states[YStyleElement::kNormal].width + checkBox.contentSpace + 1) / 2;
    types[10].borderx += z;
    types[10].contentoffsetx += z;
    // With a value button the content is drawn on the button, so the button's state decides the
    // inversion, while the borders still come from the track image.
    fill(11, tracker.image, tracker.valueButtonEnabled ? &tracker.valueButton : &tracker.image, true, false);
    fill(12, vtracker.image, vtracker.valueButtonEnabled ? &vtracker.valueButton : &vtracker.image, true,
         false);
    fill(13, rotator.face, rotator.valueButtonEnabled ? &rotator.valueButton : &rotator.face, true, false);
    fill(14, knob.face, knob.valueButtonEnabled ? &knob.valueButton : &knob.face, true, false);
    own(15, hscrollBar.image, true, false);
    own(16, vscrollBar.image, true, false);
    own(17, windows[kEdit].background, true, false);
    own(18, *valueElement, true, false);
    own(19, *valueElement, true, false);
    own(20, *selectorElement, true, false);
    fill(21, progressBar.image,
         progressBar.valueButtonEnabled ? &progressBar.valueButton : &progressBar.image, true, false);
    // For tabs and menu bars the inversion comes from the selected item, not from the strip behind
    // it.
    fill(22, tabSet.image, &tabSet.selectedItem, true, false);
    own(23, windows[kMenu].background, false, true);
    fill(24, menuBar.image, &menuBar.selectedItem, true, false);
}

// --- Lookups ---

const YTexturedStyle::TypeEntry& YTexturedStyle::GetTypeEntry(int32_t controlType) const noexcept {
    // Types out of range share this default entry. Being static, it stays valid for callers that
    // hold the reference.
    static const TypeEntry none;
    return controlType >= 0 && controlType < YControl::kControlTypeCount ? types[size_t(controlType)] : none;
}

YPoint YTexturedStyle::GetElementBorders(int32_t controlType) const noexcept {
    const TypeEntry& t = GetTypeEntry(controlType);
    return {t.borderx, t.bordery};
}

YPoint YTexturedStyle::GetDefaultLayoutBorder(int32_t controlType) {
    return controlType >= 0 && controlType < YControl::kControlTypeCount ? layoutBorders[size_t(controlType)]
                                                                         : YPoint{};
}

bool YTexturedStyle::IsContentInverted(const YControl& control, uint8_t state) const {
    bool inverted = YStyle::IsContentInverted(control, state);
    // The clicked state turns the base's answer around for types that ask for it, so a pressed
    // button that was not inverted becomes inverted.
    if ((state & kClicked) && GetTypeEntry(control.controlType).invertclicked) inverted = !inverted;
    return inverted;
}

uint32_t YTexturedStyle::ApplyStateToColor(uint32_t colour, YControl& control, uint8_t state) {
    return YStyle::ApplyStateToColor(YColor(colour), control, state).GetValue();
}

// Maps the container types to their sets and gives null for the rest. Types 5 and 6 go through
// pointers, as they may share the set of type 4. PaintDecoration uses the result without a test,
// so its container cases must all be listed here.
YStyleWindowElement* YTexturedStyle::WindowSetOf(int32_t controlType) noexcept {
    switch (controlType) {
    case 2:
        return &windows[kWindow];
    case 3:
        return &windows[kPanel];
    case 4:
        return &windows[kControl];
    case 5:
        return displaySet;
    case 6:
        return editorSet;
    case 17:
        return &windows[kEdit];
    case 23:
        return &windows[kMenu];
    default:
        return nullptr;
    }
}

const YStyleWindowElement* YTexturedStyle::WindowSetOf(int32_t controlType) const noexcept {
    // The cast is harmless because the other overload only chooses a pointer and changes nothing,
    // and the result becomes const again on return.
    return const_cast<YTexturedStyle*>(this)->WindowSetOf(controlType);
}

const YStyleCaptionElement* YTexturedStyle::GetCaptionElement(int32_t controlType,
                                                              int32_t captionType) const noexcept {
    const YStyleWindowElement* set = WindowSetOf(controlType);
    return set ? set->GetCaption(captionType) : nullptr;
}

int32_t YTexturedStyle::GetCaptionHeight(int32_t controlType, int32_t captionType, bool omit) const noexcept {
    const YStyleCaptionElement* c = GetCaptionElement(controlType, captionType);
    // With a height of 24 and a top border of 3 this gives 27, or 24 with omit. The layout methods
    // pass omit for controls with a window frame. No caption gives 0.
    return c ? c->captionheight + (omit ? 0 : c->topborder) : 0;
}

YStyleKnobElement& YTexturedStyle::KnobRecordOf(const YControl& control) noexcept {
    const bool isRotator = control.controlType == kRotatorType;
    const int32_t background = control.GetBackgroundType();
    // Backgrounds other than 4, 5 and 6 use the base record. The variant pointers may lead to that
    // record as well, so two controls on different backgrounds can share one.
    const int32_t variant = background == 4 ? 0 : background == 5 ? 1 : background == 6 ? 2 : -1;
    if (variant < 0) return isRotator ? rotator : knob;
    return *(isRotator ? rotatorIn : knobIn)[size_t(variant)];
}

// --- Geometry ---

YPoint YTexturedStyle::GetBorderPair(const YControl& control) {
    // A control inside a window frame has the frame's border, taken from the metrics, instead of
    // the border of its element.
    if (control.Has(YControlFlag::WindowFrame))
        return {GetMetric(kWindowBorderSizeX), GetMetric(kWindowBorderSizeY)};
    return GetElementBorders(control.controlType);
}

int32_t YTexturedStyle::AddBorders(const YControl& control, int32_t direction, int32_t length) {
    const YPoint b = GetBorderPair(control);
    // Both sides count: a length of 100 with a border of 4 becomes 108. RemoveBorders takes the
    // same amount off again; a direction other than 0 means the height.
    return length + 2 * (direction ? b.y : b.x);
}

int32_t YTexturedStyle::RemoveBorders(const YControl& control, int32_t direction, int32_t length) {
    const YPoint b = GetBorderPair(control);
    return length - 2 * (direction ? b.y : b.x);
}

YPoint YTexturedStyle::GetBorderSizes(const YControl& control) {
    // The size needed around empty content is what the style itself takes up, the caption
    // included.
    return GetContentRect(control, YPoint{});
}

YPoint YTexturedStyle::GetContentRect(const YControl& control, YPoint inner) {
    const int32_t type = control.controlType;
    const YPoint b = GetBorderPair(control);
    const bool framed = control.Has(YControlFlag::WindowFrame);
    if (type == kRotatorType || type == kKnobType) {
        const YStyleKnobElement& k = type == kRotatorType ? rotator : knob;
        const int32_t size = k.GetKnobSize(*this), bx = ScaleX(b.x), by = ScaleY(b.y);
        // With a value button the content stands beside the dial, so the widths add up; without
        // one it lies over the dial and the larger wins. A dial of 40, content of 30 and bx of 2
        // give 74 or 40.
        const int32_t width =
            k.valueButtonEnabled ? size + inner.x + 2 * bx : std::max(size, inner.x + 2 * bx);
        return {width, std::max(size, inner.y + 2 * by)};
    }
    if (type == 15 || type == 16) {
        const YStyleScrollBarElement& s = type == 15 ? hscrollBar : vscrollBar;
        const YPoint a = NormalSize(s.image);
        // A scroll bar gets no border added; image, configured size and content compete and the
        // largest wins.
        return {std::max({a.x, s.scrollBarSize, inner.x}), std::max({a.y, s.scrollBarSize, inner.y})};
    }
    // The caption takes the place of the upper border, so only the lower one is added to it.
    // Content 50 high, a border of 4 and a caption of 24 give 78, against 58 without a caption.
    YPoint out{inner.x + 2 * b.x, control.captionType != 0
                                      ? inner.y + b.y + GetCaptionHeight(type, control.captionType, framed)
                                      : inner.y + 2 * b.y};
    // The caption's title must not be cut by its buttons.
    if (control.captionType != 0) out.x = std::max(out.x, YCaptionButtons::MinimalWidth(*this, control));
    // A progress bar does not get smaller than its normal image.
    if (type == 21) {
        const YPoint p = NormalSize(progressBar.image);
        out = {std::max(out.x, p.x), std::max(out.y, p.y)};
    }
    return out;
}

YPoint YTexturedStyle::GetCaptionSize(const YControl& control) {
    const YPoint b = GetElementBorders(control.controlType);
    const YStyleCaptionElement* c = GetCaptionElement(control.controlType, control.captionType);
    // Without a caption nothing but the two borders remains, and the width is left to the caller.
    if (!c) return {0, 2 * b.y};
    // A collapsed control keeps the width of its caption's buttons and text.
    int32_t width = 0;
    if (const auto* record = static_cast<const YCaptionButtons*>(control.FindService(YCaptionButtons::kTag));
        record && record->panel) {
        // Brings minimalSize up to date before it is read on the next line.
        record->panel->ComputeMinimalSize();
        width = record->panel->minimalSize.x;
    }
    // If the background also runs behind the band, its lower border stays visible and is added.
    // With backgroundundercaption the body starts below the band and a collapsed control does not
    // paint it, so there is no border to show.
    return {width, c->captionheight + (c->backgroundundercaption ? 0 : b.y)};
}

void YTexturedStyle::ComputeClientRects(const YControl& control, YRect& client, YRect& children) {
    const int32_t type = control.controlType;
    const YPoint shown = control.GetEffectiveSize();
    const YPoint b = GetBorderPair(control);
    // Coordinates are those of the control and include the last pixel: a width of 100 with a
    // border of 4 gives 4 to 95.
    client = {b.x, b.y, shown.x - 1 - b.x, shown.y - 1 - b.y};
    // The caption element is tested as well, so a caption type on a control without captions keeps
    // the normal upper border.
    if (control.captionType != 0 && GetCaptionElement(type, control.captionType))
        client.y1 = GetCaptionHeight(type, control.captionType, control.Has(YControlFlag::WindowFrame));
    children = client;
    const YStyledControl* styled = StyledOf(control);
    if ((type == 11 || type == 12) && (type == 11 ? tracker : vtracker).valueButtonEnabled && styled &&
        styled->ShowsValueButton()) {
        const auto g = (type == 11 ? tracker : vtracker).GetGeometry(*this, ControlRect(control), true);
        // Content of a tracker goes into its value button. When the track is too narrow for a
        // button, the geometry leaves it empty and the normal client area stays.
        if (!g.valueButton.IsEmpty()) client = children = g.valueButton;
    } else if (type == kRotatorType || type == kKnobType) {
        const YStyleKnobElement& k = type == kRotatorType ? rotator : knob;
        // Centres the dial's height in the control. For a control of 100 by 50, a dial of 40 and
        // borders of 2, d is 5 and the client covers rows 7 to 42. Its left edge is 2, or 41
        // beside the dial when there is a value button.
        const int32_t size = k.GetKnobSize(*this), d = (shown.y - size) / 2;
        const int32_t bx = ScaleX(b.x), by = ScaleY(b.y);
        client = {bx + (k.valueButtonEnabled ? size - 1 : 0), d + by, shown.x - bx - 1, size + d - 1 - by};
        children = client;
    }
    YPoint offset{GetTypeEntry(type).contentoffsetx, GetTypeEntry(type).contentoffsety};
    // A pressed button moves its content a little. The constness is cast away because
    // GetEffectiveEnabled cannot be called on a const control.
    if ((type == 8 || type == 9) && (const_cast<YControl&>(control).GetEffectiveEnabled() & kClicked)) {
        const YStyleButtonElement& e = type == 8 ? button : captionButton;
        offset.x += e.contentMoveX;
        offset.y += e.contentMoveY;
    }
    for (YRect* r : {&client, &children})
        *r = {r->x1 + offset.x, r->y1 + offset.y, r->x2 + offset.x, r->y2 + offset.y};
}

bool YTexturedStyle::IsOverCaption(YControl& window, YPoint point) {
    // Without a caption the upper border serves as the area to hit. Only the vertical position is
    // tested, so the buttons in the caption count as part of it.
    const int32_t limit = window.captionType != 0
                              ? GetCaptionHeight(window.controlType, window.captionType, false)
                              : GetElementBorders(window.controlType).y;
    return point.y >= 0 && point.y < limit;
}

double YTexturedStyle::GetTrackerValueAt(const YControl& control, int32_t x) {
    const YStyledControl* styled = StyledOf(control);
    // The button flag and rectangle must be the ones PaintDecoration uses, or the value under the
    // mouse would drift from the painted pointer. A control that is not a YStyledControl counts as
    // showing the button in both places.
    const auto g =
        tracker.GetGeometry(*this, ControlRect(control), styled ? styled->ShowsValueButton() : true);
    return YStyleTrackerElement::ValueAt(g, x);
}

YRect YTexturedStyle::GetTrackerValueButtonRect(const YControl& control) {
    const YStyledControl* styled = StyledOf(control);
    return tracker.GetGeometry(*this, ControlRect(control), styled ? styled->ShowsValueButton() : true)
        .valueButton;
}

YRect YTexturedStyle::GetVTrackerValueButtonRect(const YControl& control) {
    const YStyledControl* styled = StyledOf(control);
    return vtracker.GetGeometry(*this, ControlRect(control), styled ? styled->ShowsValueButton() : true)
        .valueButton;
}

// --- Cursors ---

const YStyleImageEntry& YTexturedStyle::GetCursorEntry(int32_t kind) {
    // A kind out of range gives an entry without a picture instead of reading past the array.
    static const YStyleImageEntry none;
    if (kind < 0 || kind >= YStyleCursors::kCount) return none;
    YStyleImageEntry& entry = cursors[size_t(kind)];
    // The pictures are 64 pixels for 32 logical ones.
    if (!entry.bitmap) YStyleCursors::Load(entry, kind, ScaleX(32), ScaleY(32));
    return entry;
}

const YBitmap* YTexturedStyle::GetStandardImage(int32_t kind, YControl&, uint8_t) {
    // The entry keeps ownership, so the pointer is good only until the next LoadDefinition.
    return GetCursorEntry(kind).bitmap.get();
}

YPoint YTexturedStyle::GetStandardImageHotSpot(int32_t kind) {
    const YStyleImageEntry& entry = GetCursorEntry(kind);
    return {entry.hotX, entry.hotY};
}

// --- Caption panel ---

void YTexturedStyle::ArrangeControl(YControl& control) {
    auto* record = static_cast<YCaptionButtons*>(control.FindService(YCaptionButtons::kTag));
    if (!record) {
        const YStyleCaptionElement* c = GetCaptionElement(control.controlType, control.captionType);
        // Controls without a caption get no record. One that already has a record skips this test
        // and is arranged again, even if its caption type has changed.
        if (!c || control.captionType == 0) return;
        auto made = std::make_unique<YCaptionButtons>();
        // The unique_ptr keeps the record until the control has accepted it. A negative answer
        // means it was not inserted, and the record is deleted on return.
        if (control.InsertService(YCaptionButtons::kTag, 2, made.get()) < 0) return;
        record = made.release();
        // The panel is held by a bare pointer; ReleaseControlData deletes it.
        record->panel = new YCaptionPanel(&control, c);
    }
    record->Arrange(*this, control);
}

// Undoes ArrangeControl, and does nothing for a control without a record.
void YTexturedStyle::ReleaseControlData(YControl& control) {
    auto* record = static_cast<YCaptionButtons*>(control.FindService(YCaptionButtons::kTag));
    if (!record) return;
    // Walks the items the control still has and only compares the recorded pointers with them. An
    // item removed in the meantime may no longer exist, so its pointer is not followed. Clearing
    // button keeps the remaining items from pointing at buttons that go away.
    for (int32_t i = 0; i < control.GetItemCount(); ++i)
        for (const auto& [item, button] : record->itemButtons)
            if (item == control.GetItem(i)) item->button = nullptr;
    delete record->panel;
    // The record can be found until the next statement removes it, so a null panel tells
    // PaintCaptionText and GetCaptionSize to do without one.
    record->panel = nullptr;
    control.RemoveService(YCaptionButtons::kTag);
}

// --- Painting ---

void YTexturedStyle::PaintBackground(YControl& control) {
    // Paints nothing: this method only settles whether the content is drawn inverted. A control
    // with ownInversion has decided that for itself.
    if (control.ownInversion) return;
    const int32_t type = control.controlType;
    YStyleElement* e = type == kRotatorType || type == kKnobType ? &KnobRecordOf(control).valueButton
                                                                 : GetTypeEntry(type).element;
    // Types without an element, labels on a panel for example, follow their parent; without a
    // parent they are not inverted.
    if (!e) {
        control.contentInverted = control.GetParent() && control.GetParent()->contentInverted;
        return;
    }
    int32_t image = 0, alpha = 0;
    e->SelectState(control.GetEffectiveEnabled(), image, alpha);
    e->states[size_t(image)].ApplyInversion(control);
}

// Paints the control's own look by its type. The result is true except where the tracker element
// reports that it went on to the pointers, and types not listed paint nothing.
bool YTexturedStyle::PaintDecoration(YControl& control, YDrawer& drawer) {
    const uint8_t flags = control.GetEffectiveEnabled();
    const YRect r = ControlRect(control);
    const YStyledControl* styled = StyledOf(control);
    switch (control.controlType) {
    case 2:
        windows[kWindow].Paint(control, drawer, *this, r, flags);
        PaintSizeGrip(control, drawer, r);
        break;
    case 3:
    case 4:
    case 5:
    case 6:
    case 17:
    case 23:
        WindowSetOf(control.controlType)->Paint(control, drawer, *this, r, flags);
        break;
    case 8:
        button.image.Paint(control, drawer, r, flags, true);
        break;
    case 9:
        captionButton.image.Paint(control, drawer, r, flags, true);
        break;
    case 18:
    case 19:
        valueElement->Paint(control, drawer, r, flags, true);
        break;
    case 20:
        selectorElement->Paint(control, drawer, r, flags, true);
        break;
    case 22:
        tabSet.image.Paint(control, drawer, r, flags, true);
        break;
    case 24:
        menuBar.image.Paint(control, drawer, r, flags, true);
        break;
    case 10:
        PaintCheckBox(control, drawer, r, flags);
        break;
    case 11:
    case 12: {
        YValueBase* first = styled ? styled->GetStyleValue() : nullptr;
        YValueBase* second = styled ? styled->GetStyleMaxValue() : nullptr;
        double a = YStyleTrackerElement::kNoValue, b = YStyleTrackerElement::kNoValue;
        // Two links mark the range between them, such as 0.25 to 0.75. A value alone is passed as
        // second, so the range starts at the track's beginning. Without links both stay kNoValue
        // and the range covers the whole track.
        if (first && second) {
            a = first->GetSteppedNormalized();
            b = second->GetSteppedNormalized();
        } else if (first) {
            b = first->GetSteppedNormalized();
        }
        return (control.controlType == 11 ? tracker : vtracker)
            .Paint(*this, control, drawer, a, b, r, flags, styled ? styled->ShowsValueButton() : true);
    }
    case 21:
        // Progress is a range that starts at 0, and a progress bar is laid out without its value
        // button.
        return progressBar.Paint(*this, control, drawer, 0, styled ? styled->GetProgress() : 0, r, flags,
                                 false);
    case kRotatorType:
    case kKnobType:
        KnobRecordOf(control).Paint(*this, drawer, control, flags);
        break;
    case 15:
    case 16:
        PaintScrollBar(control, drawer, r, flags);
        break;
    default:
        break;
    }
    return true;
}

void YTexturedStyle::PaintCheckBox(YControl& control, YDrawer& drawer, YRect r, uint8_t flags) {
    const YStyledControl* styled = StyledOf(control);
    YStyleCheckElement& k = styled && styled->IsRadioButton() ? radioButton : checkBox;
    k.image.Paint(control, drawer, r, flags, true);
    const int32_t state = styled ? styled->GetCheckState() : 0;
    const int32_t bx = k.image.borderx;
    // The width of the check box's on mark is used for radio buttons too, as in FillTypeTable, so
    // the marks of both kinds are centred in one column and texts line up.
    const int32_t wOn = checkBox.on.states[YStyleElement::kNormal].width;
    YStyleElement& mark = k.Mark(state);
    const YPoint m = NormalSize(mark);
    // Centres the mark in that column. With wOn 16, a mark of 12 and a border of 3, left is (4 + 6
    // + 1) / 2 = 5: the mark covers 5 to 16 within the column 3 to 18.
    const int32_t left = (wOn - m.x + 2 * bx + 1) / 2, top = (int32_t(r.Height()) - m.y) / 2;
    mark.Paint(control, drawer, YRect{left, top, left + m.x - 1, top + m.y - 1}, flags, false);
}

void YTexturedStyle::PaintScrollBar(YControl& control, YDrawer& drawer, YRect r, uint8_t flags) {
    const bool horizontal = control.controlType == 15;
    YStyleScrollBarElement& b = horizontal ? hscrollBar : vscrollBar;
    bool dark = false;
    if (YControl* parent = control.GetParent()) {
        const YColor c(parent->GetStyleColor(1));
        // The brightest channel decides, so a strong blue of 200 counts as light although it looks
        // dark. Without a parent the light images are used.
        dark = std::max({c.GetRed(), c.GetGreen(), c.GetBlue()}) < 128;
    }
    (dark ? b.imageDark : b.image).Paint(control, drawer, r, flags, true);
    auto* styled = dynamic_cast<YStyledControl*>(&control);
    if (!styled) return;
    // The span has to be recomputed before it is read, as it depends on the arrow and locator
    // sizes of this style.
    styled->UpdateLocatorSpan(horizontal ? b.arrowSize.x : b.arrowSize.y,
                              horizontal ? b.locatorMinimum.x : b.locatorMinimum.y);
    const YPoint span = styled->GetLocatorSpan();
    const YRect locator = horizontal ? YRect{span.x, 0, span.y, r.y2} : YRect{0, span.x, r.x2, span.y};
    (dark ? b.locatorDark : b.locator).Paint(control, drawer, locator, flags, true);
}

void YTexturedStyle::PaintSizeGrip(YControl& control, YDrawer& drawer, YRect r) {
    if (!control.IsRoot() || !control.sizeGrip ||
        !(control.Has(YControlFlag::ResizableX) || control.Has(YControlFlag::ResizableY)))
        return;
    // The grip keeps clear of the frame line. With a line of 1 and borders of 6 and 8, o is 2 and
    // s is the larger of 6 and 6 * 15 / 10 = 9, which puts the right angle 2 pixels from the
    // corner and makes the legs 7 long.
    const int32_t w = std::max(1, windows[kWindow].background.states[YStyleElement::kNormal].linewidth);
    const int32_t o = w + 1;
    const TypeEntry& t = GetTypeEntry(2);
    const int32_t s = std::max(w + 5, std::min(t.borderx, t.bordery) * 15 / 10);
    drawer.FillTriangle(YPoint{r.x2 - s, r.y2 - o}, YPoint{r.x2 - o, r.y2 - o}, YPoint{r.x2 - o, r.y2 - s},
                        0xFF000000u, YMixingMode::AlphaBlend);
}

void YTexturedStyle::PaintItemBackground(YControl& control, YDrawer& drawer, YRect r, uint8_t itemFlags,
                                         bool current) {
    uint8_t flags = drawer.GetState();
    // Bit 4 of the item flags means enabled and bit 8 selected. The enabled bit can only be taken
    // away here, so an item in a disabled control stays disabled.
    if (!(itemFlags & 4)) flags = uint8_t(flags & ~kEnabled);
    const bool menu = control.controlType == 23;
    YStyleElement& selected = menu ? menuSelectedItem : listSelectedItem;
    YStyleElement& currentElement = menu ? menuSelector : listSelector;
    // The order matters: the mark of the current item lies over that of the selected one when an
    // item is both.
    if (itemFlags & 8) selected.Paint(control, drawer, r, flags, true);
    if (current) currentElement.Paint(control, drawer, r, flags, true);
    if (!(itemFlags & 8) && !current) {
        // A plain item resets the inversion, because the item painted before it may have changed
        // the flag.
        control.contentInverted = control.paintInverted;
        return;
    }
    int32_t image = 0, alpha = 0;
    selected.SelectState(control.GetEffectiveEnabled(), image, alpha);
    if (selected.states[size_t(image)].ApplyInversion(control))
        control.contentInverted = control.paintInverted;
}

void YTexturedStyle::PaintCheckIcon(YControl&, YDrawer& drawer, int32_t checkState, YRect r) {
    const int32_t low = checkState & 3;
    // Only the low two bits count: 1 and 3 show the on icon, 2 the grayed one and 0 the off one.
    YAlphaMask& icon = controlCheckIcons[low == 1 || low == 3 ? 0 : low == 2 ? 2 : 1];
    const uint8_t state = drawer.GetState();
    float f = 1.0f;
    if (!(state & kEnabled)) f *= GetStateAlpha(0);
    if (state & kFocused) f *= GetStateAlpha(1);
    if (state & kHighlighted) f *= GetStateAlpha(2);
    if (state & kClicked) f *= GetStateAlpha(3);
    // The factors of the states multiply with the configured alpha: 0.5 and 200 give 100. The cap
    // keeps the result within a byte.
    const uint32_t k = uint32_t(std::min(255.0f, f * float(controlCheckAlpha)));
    const YColor shape(drawer.GetColor(1));
    const uint32_t colour = YStyleColorChange::TintOf(shape, int32_t(k)).GetValue();
    if (icon.GetWidth() > 0 && icon.GetHeight() > 0)
        drawer.PaintMaskToFit(r, &icon, YRect{0, 0, icon.GetWidth() - 1, icon.GetHeight() - 1}, 0, colour,
                              YMixingMode::AlphaBlend, YPoint{-1, -1});
}

namespace {

int32_t Brightness(YColor c) noexcept {
    // The weights add up to 65535, one less than 65536, so white gives 254 and an even grey of 128
    // gives 127. Against the limit of 128 used below, grey turns light from 129 on.
    return int32_t((c.GetRed() * 19595u + c.GetGreen() * 38469u + c.GetBlue() * 7471u) >> 16);
}

YColor BlackOrWhite(bool black, YColor alphaOf) noexcept {
    // Keeps the alpha of the given colour, so a translucent line stays translucent after the
    // change.
    return YColor((black ? 0u : 0x00FFFFFFu) | uint32_t(alphaOf.GetAlpha()) << 24);
}

} // namespace

void YTexturedStyle::PaintTreeExpander(YControl& control, YDrawer& drawer, YRect r, int32_t crossX,
                                       int32_t crossY, bool expanded) {
    YColor line(control.GetStyleColor(1));
    const bool light = Brightness(line) >= 128;
    // A light line turns black and a dark one white. The contrast is worked out afterwards from
    // the new colour, or the cross could vanish into its disc.
    if (treeInvertLineColor) line = BlackOrWhite(light, line);
    const YColor contrast = BlackOrWhite(Brightness(line) >= 128, line);
    const YPoint centre{(r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2};
    const int32_t radius = int32_t(r.Width()) / 2 - 2;
    // An expanded node is a disc in the contrast colour with a ring in the line colour. A
    // collapsed one is filled with the line colour and carries the cross.
    if (expanded) {
        drawer.FillCircle(centre, radius, contrast.GetValue(), YMixingMode::AlphaBlend);
        drawer.Circle(centre, radius, line.GetValue(), YMixingMode::AlphaBlend);
        return;
    }
    drawer.FillCircle(centre, radius, line.GetValue(), YMixingMode::AlphaBlend);
    drawer.Circle(centre, radius, line.GetValue(), YMixingMode::AlphaBlend);
    const int32_t o = treeParentCrossOffset;
    const YLinePen pen{contrast.GetValue(), 1, YMixingMode::AlphaBlend};
    drawer.Line({r.x1 + o, crossY}, {r.x2 - o, crossY}, pen);
    drawer.Line({crossX, r.y1 + o}, {crossX, r.y2 - o}, pen);
    drawer.EndLine();
}

void YTexturedStyle::PaintTreeLine(YControl& control, YDrawer& drawer, YPoint from, YPoint to) {
    YColor line(control.GetStyleColor(1));
    // The same rule as for the expander, so lines and discs have one colour.
    if (treeInvertLineColor) line = BlackOrWhite(Brightness(line) >= 128, line);
    drawer.Line(from, to, YLinePen{line.GetValue(), 1, YMixingMode::AlphaBlend});
    drawer.EndLine();
}

namespace {

void PaintItem(YStyleElement& e, YControl& control, YDrawer& drawer, YRect r, uint8_t flags) {
    // Paint returns the state it used, so the inversion matches the picture on screen. When
    // ApplyInversion answers true, the content goes back to the inversion the control is painted
    // with.
    YStyleStateImage& painted = e.Paint(control, drawer, r, flags, true);
    if (painted.ApplyInversion(control)) control.contentInverted = control.paintInverted;
}

} // namespace

void YTexturedStyle::PaintTabItem(YControl& control, YDrawer& drawer, YRect r, bool selected) {
    PaintItem(selected ? tabSet.selectedItem : tabSet.item, control, drawer, r, drawer.GetState());
}

void YTexturedStyle::PaintMenuBarItem(YControl& control, YDrawer& drawer, YRect r, bool selected,
                                      bool enabled) {
    uint8_t flags = drawer.GetState();
    // Only takes the enabled bit away: a menu bar item cannot look enabled while the drawer's
    // state is disabled.
    if (!enabled) flags = uint8_t(flags & ~kEnabled);
    PaintItem(selected ? menuBar.selectedItem : menuBar.item, control, drawer, r, flags);
}

void YTexturedStyle::PaintSplitterBar(YControl& control, YDrawer& drawer, YRect r, int32_t orientation,
                                      bool pressed) {
    // The clicked bit comes from pressed alone; whatever the drawer's state says about it is
    // removed first.
    const uint8_t flags = uint8_t((drawer.GetState() & ~kClicked) | (pressed ? kClicked : 0));
    (orientation == 2 ? splitterV : splitterH).Paint(control, drawer, r, flags, true);
}

void YTexturedStyle::HandleScrollBarMouse(YControl& control, YInputEvent& event) {
    if (auto* styled = dynamic_cast<YStyledControl*>(&control))
        styled->HandleScrollMouse(control.controlType == 15 ? hscrollBar.arrowSize.x : vscrollBar.arrowSize.y,
                                  event);
}

int32_t YTexturedStyle::GetScrollBarCursor(const YControl& control, YPoint at) const {
    const auto* styled = StyledOf(control);
    // Asked first, because the mouse may leave the locator, or even the bar, during a drag and the
    // cursor should not change then.
    if (styled && styled->IsLocatorDragged()) return 9;
    const bool horizontal = control.controlType == 15;
    const int32_t a = horizontal ? hscrollBar.arrowSize.x : vscrollBar.arrowSize.y;
    const YPoint shown = control.GetEffectiveSize();
    const int32_t p = horizontal ? at.x : at.y, n = horizontal ? shown.x : shown.y;
    // Arrows take a pixels at both ends: with a length of 200 and arrows of 16, positions below 16
    // and above 184 count as arrows.
    if (p < a || p > n - a) return 4;
    const YPoint span = styled ? styled->GetLocatorSpan() : YPoint{0, -1};
    // Without a locator the span is 0 to -1, which no position satisfies, so the answer is 0.
    return p < span.x || p > span.y ? 0 : 9;
}

YPoint YTexturedStyle::GetKnobTextBands(YControl& control) {
    // Returns the height of the text bands above the dial in x and below it in y, as
    // GetKnobLeastSize adds them up. Without a styled control there are no texts and both are 0.
    const YStyleKnobElement& k = KnobRecordOf(control);
    const YStyledControl* styled = StyledOf(control);
    if (!styled) return {0, 0};
    return k.TextBands(
        control, [&](int32_t index) { return &GetFont(index, &control); }, styled->GetKnobCaption(),
        styled->GetKnobValueText());
}

YPoint YTexturedStyle::GetKnobLeastSize(YControl& control) {
    int32_t width = 0, height = 0;
    MeasureKnobTexts(control, width, height);
    const YStyleKnobElement& k = KnobRecordOf(control);
    const YPoint bands = GetKnobTextBands(control);
    const int32_t dial = k.GetKnobSize(*this);
    // The margin is added only when there is text. With a dial of 48, texts of 40 and a metric of
    // 6, the width is 52; without texts it is 48.
    const int32_t texts = width > 0 ? width + 2 * GetMetric(2) : 0;
    return {std::max(dial, texts), bands.x + dial + bands.y};
}

// Raises width and height to the larger of the two texts but does not reset them, so callers start
// them at 0. A control that is not styled leaves them unchanged.
void YTexturedStyle::MeasureKnobTexts(YControl& control, int32_t& width, int32_t& height) {
    const YStyledControl* styled = StyledOf(control);
    if (!styled) return;
    const YStyleKnobElement& k = control.controlType == kRotatorType ? rotator : knob;
    for (const auto& [font, text, upper] :
         {std::tuple{k.unitsFont, styled->GetKnobValueText(), false},
          std::tuple{k.labelFont, styled->GetKnobCaption(), k.upperCaseName}}) {
        // Lives for one pass of the loop, so the upper case setting of the name does not carry
        // over to the value text.
        const YStyleKnobElement::TextCase textCase(control, upper);
        int32_t w = 0, h = 0;
        GetFont(font, &control).MeasureText(text, w, h);
        width = std::max(width, w);
        height = std::max(height, h);
    }
}
