#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "graphics/YAlphaMask.h"
#include "gui/style/YPackStyle.h"
#include "gui/style/YStyleControlElements.h"
#include "gui/style/YStyleElement.h"
#include "gui/style/YStyleImageEntry.h"
#include "gui/style/YStyleKnobElement.h"
#include "gui/style/YStyleTrackerElement.h"
#include "gui/style/YStyleWindowElement.h"

// The style every window paints with: one element per control kind read
// from the style definition, a control-type table of borders, content
// offsets and inversion elements, and the background and decoration
// painters of the standard control kinds.
// Every table lookup is bounded: a control type outside 0..24 gets a zero
// entry, no element and paints nothing.
// Threads: the GUI thread, under the global GUI lock.
class YTexturedStyle : public YPackStyle {
public:
    // One entry of the control-type table.
    struct TypeEntry {
        int32_t borderx = 0;
        int32_t bordery = 0;
        int32_t contentoffsetx = 0;
        int32_t contentoffsety = 0;
        uint8_t invertclicked = 0;
        // The element whose states decide the type's content inversion.
        YStyleElement* element = nullptr;
    };

    YTexturedStyle();
    ~YTexturedStyle() override;

    // Reads fonts, colours and metrics (YStyle), then every control-kind
    // section, and fills the control-type table. Throws on a definition
    // without "fonts" and on a "controlcheckbox" without its three icons.
    void LoadDefinition(YWindowsModule* module) override;
    // "YTexturedStyle", "Universal textured style using XML definition" and
    // the maker's notice.
    void GetDescription(YStyleDescription& record) const override;

    // The style configuration window lives a floor above the style: the
    // product installs its maker. Without one there is no window.
    using SettingsWindowMaker = YControl* (*)(YControl* parent, YTexturedStyle& style);
    static SettingsWindowMaker SetSettingsWindowMaker(SettingsWindowMaker maker) noexcept;
    YControl* CreateSettingsWindow(YControl* parent) override;

    const TypeEntry& GetTypeEntry(int32_t controlType) const noexcept;
    YPoint GetElementBorders(int32_t controlType) const noexcept;
    // The borders the control measures with: the window border metrics for
    // a control with the window-frame flag, else its element's.
    YPoint GetBorderPair(const YControl& control);
    YPoint GetDefaultLayoutBorder(int32_t controlType) override;
    bool IsContentInverted(const YControl& control, uint8_t state) const override;
    using YStyle::ApplyStateToColor;
    uint32_t ApplyStateToColor(uint32_t colour, YControl& control, uint8_t state) override;
    // The caption size element of a container kind; null for other kinds
    // and caption type 0.
    const YStyleCaptionElement* GetCaptionElement(int32_t controlType, int32_t captionType) const noexcept;
    // Caption height plus its top border (unless omitted); 0 without caption.
    int32_t GetCaptionHeight(int32_t controlType, int32_t captionType, bool omitTopBorder) const noexcept;

    // --- Geometry of the control tree ---
    int32_t AddBorders(const YControl& control, int32_t direction, int32_t length) override;
    int32_t RemoveBorders(const YControl& control, int32_t direction, int32_t length) override;
    YPoint GetBorderSizes(const YControl& control) override;
    YPoint GetContentRect(const YControl& control, YPoint inner) override;
    YPoint GetCaptionSize(const YControl& control) override;
    void ComputeClientRects(const YControl& control, YRect& client, YRect& children) override;
    bool IsOverCaption(YControl& window, YPoint point) override;

    // --- Cursors ---
    // The picture of a cursor kind 0..15 at the instance's scale, made on
    // first use; null for other kinds and when it cannot be made.
    const YBitmap* GetStandardImage(int32_t kind, YControl& control, uint8_t state) override;
    YPoint GetStandardImageHotSpot(int32_t kind) override;
    const YStyleImageEntry& GetCursorEntry(int32_t kind);

    // --- Caption panel ---
    // Creates the caption panel of a captioned control and arranges it.
    void ArrangeControl(YControl& control) override;
    // Removes the caption panel and its buttons.
    void ReleaseControlData(YControl& control) override;

    // --- Painting ---
    // Decides the control's content inversion; paints nothing.
    void PaintBackground(YControl& control) override;
    // The control's element; false when a tracker painted its pointer.
    bool PaintDecoration(YControl& control, YDrawer& drawer) override;
    // The list and menu item background: selected, then current over it.
    void PaintItemBackground(YControl& control, YDrawer& drawer, YRect r, uint8_t itemFlags, bool current);
    // A list item's check icon, coloured by the shape colour.
    void PaintCheckIcon(YControl& control, YDrawer& drawer, int32_t checkState, YRect r);
    // A tree's expander: a filled circle, with a cross while collapsed.
    void PaintTreeExpander(YControl& control, YDrawer& drawer, YRect r, int32_t crossX, int32_t crossY,
                           bool expanded);
    void PaintTreeLine(YControl& control, YDrawer& drawer, YPoint from, YPoint to);
    // A tab or a menu bar entry; the painted state's inversion applies to the control.
    void PaintTabItem(YControl& control, YDrawer& drawer, YRect r, bool selected);
    void PaintMenuBarItem(YControl& control, YDrawer& drawer, YRect r, bool selected, bool enabled);
    // orientation 2: a vertical bar ("vimage"), else horizontal ("himage").
    void PaintSplitterBar(YControl& control, YDrawer& drawer, YRect r, int32_t orientation, bool pressed);
    // Hands a scroll bar's mouse event to it with the arrow size along its axis.
    void HandleScrollBarMouse(YControl& control, YInputEvent& event);
    // The cursor kind over a scroll bar: 9 "move" on the locator and while
    // it is dragged, 4 "link" over an arrow area, else 0 "arrow".
    int32_t GetScrollBarCursor(const YControl& control, YPoint at) const;
    // Raises width and height to what a knob's or rotator's name and value
    // text need in their fonts.
    void MeasureKnobTexts(YControl& control, int32_t& width, int32_t& height);
    // A knob's least size: its dial, the caption band above and the value
    // band below, and at least as wide as its texts.
    YPoint GetKnobLeastSize(YControl& control);
    // The heights of a knob's caption band above its dial and of its value
    // band below it.
    YPoint GetKnobTextBands(YControl& control);
    // The value a tracker position stands for; 0 for a track of no length.
    double GetTrackerValueAt(const YControl& control, int32_t x);
    // The value button of a horizontal or vertical tracker over the
    // control's paint rectangle, with its value button option; empty when
    // the record or the control has none.
    YRect GetTrackerValueButtonRect(const YControl& control);
    YRect GetVTrackerValueButtonRect(const YControl& control);

    // The records, read by the painters and by tests.
    std::array<YStyleWindowElement, 7> windows; // window, panel, control, menu, edit, display, editor
    YStyleElement value, selector;
    YStyleElement* displayElement = nullptr;
    YStyleElement* editorElement = nullptr;
    YStyleElement* valueElement = nullptr;
    YStyleElement* selectorElement = nullptr;
    YStyleWindowElement* displaySet = nullptr;
    YStyleWindowElement* editorSet = nullptr;
    YStyleButtonElement button, captionButton;
    YStyleCheckElement checkBox, radioButton;
    YStyleTrackerElement tracker, vtracker, progressBar;
    YStyleKnobElement rotator, knob;
    // In a control, a display, an editor.
    std::array<YStyleKnobElement, 3> rotatorVariants, knobVariants;
    std::array<YStyleKnobElement*, 3> rotatorIn{}, knobIn{};
    YStyleScrollBarElement hscrollBar, vscrollBar;
    YStyleItemsElement tabSet, menuBar;
    std::array<YAlphaMask, 3> controlCheckIcons; // on, off, grayed
    uint8_t controlCheckAlpha = 255;
    YStyleElement listSelector, listSelectedItem, menuSelector, menuSelectedItem;
    int32_t treeParentCrossOffset = 3;
    uint8_t treeInvertLineColor = 0;
    YStyleElement splitterV, splitterH;

    enum WindowKind : int32_t { kWindow, kPanel, kControl, kMenu, kEdit, kDisplay, kEditor };

protected:
    std::unique_ptr<YStyle> MakeEmpty() const override { return std::make_unique<YTexturedStyle>(); }

private:
    // The element set of a container kind; null for other kinds.
    YStyleWindowElement* WindowSetOf(int32_t controlType) noexcept;
    const YStyleWindowElement* WindowSetOf(int32_t controlType) const noexcept;
    // The knob record of a rotator or knob by the kind of background it sits on.
    YStyleKnobElement& KnobRecordOf(const YControl& control) noexcept;
    void FillTypeTable();
    void PaintCheckBox(YControl& control, YDrawer& drawer, YRect r, uint8_t flags);
    void PaintScrollBar(YControl& control, YDrawer& drawer, YRect r, uint8_t flags);
    void PaintSizeGrip(YControl& control, YDrawer& drawer, YRect r);

    std::array<TypeEntry, YControl::kControlTypeCount> types{};
    std::array<YStyleImageEntry, YStyleCursors::kCount> cursors;
    std::array<YPoint, YControl::kControlTypeCount> layoutBorders{};
};
