#pragma once
#include <cstdint>

#include "core/YLabelRef.h"
#include "graphics/YAlphaMask.h"
#include "gui/core/YControl.h"
#include "runtime/YLock.h"

// The base of every control that shows a label (a text, markup, an icon or
// an image): statics, value controls, buttons and check boxes. It owns the
// label, reads its description attributes, measures the control from it and
// paints it; a vertical text is rendered once into an alpha mask and shown
// as the label's image.
// Threads: the GUI thread; the label, the vertical text and its mask under
// the control's lock.
class YStaticBase : public YControl {
public:
    // Auto-size bits: the preferred width, the preferred height from the label.
    static constexpr uint8_t kAutoWidth = 0x01, kAutoHeight = 0x02;

    YStaticBase(YControl* parent, const YString& id, const YLabelRef& label);

    // The base attributes and child elements, then the label's ("text",
    // "stml", "icon", "bitmap", "font", "alignment", "borderx", "bordery",
    // "spacebetweentextandbitmap").
    void ReadAttributes(YXMLItem& element) override;
    void ReleaseStyleData() override;
    YPoint GetPreferredSize() override;
    int32_t ComputePlasticSize(int32_t direction, int32_t offered) override;
    // Types 0 "empty" and 1 "nobackground" paint only the contrast backdrop
    // of a highlighted control; the others the style's background.
    bool PaintDecoration(YDrawer& drawer) override;
    // The label into the client rectangle at the text alpha.
    void Paint(YDrawer& drawer) override;

    // Swaps the label under the lock, then OnLabelChanged and a repaint.
    void SetLabel(const YLabelRef& label);
    // The label to show in an area of the size; the base ignores both.
    virtual YLabelRef GetLabel(YDrawer* drawer = nullptr, YPoint size = {}) const;
    YLabelRef* GetLabelRef() noexcept { return &label; }
    // Replaces the vertical text (bottomToTop: read from bottom to top);
    // shown from the next measure or paint. No repaint.
    void SetVerticalText(const YString& text, bool bottomToTop);
    // Centred single-line value text filling the width.
    void SetValueTextLayout();

    uint8_t autoSize = kAutoWidth | kAutoHeight;
    // Above 0: a label that can wrap and is wider asks for this width (at
    // least its widest word) and the height it wraps to there.
    int32_t labelWrapWidth = 0;
    uint8_t textAlpha = 255;
    // Painted in the highlighted look: a background-less control gets a
    // contrast backdrop.
    bool highlighted = false;

protected:
    // Derived controls re-measure or restyle a new label here.
    virtual void OnLabelChanged(YLabelRef&) {}
    // Renders the vertical text into the mask and shows it; under the lock.
    void UpdateTextMask(YDrawer& drawer);
    // The label painted into r (control coordinates) at the text alpha.
    void PaintLabel(YDrawer& drawer, const YLabelRef& shown, const YRect& r);

    mutable YCriticalSection lock;
    YLabelRef label;

private:
    YString verticalText;
    YAlphaMask textMask;
    bool bottomToTop = true;
};

// The single-line static text ("static").
class YStatic : public YStaticBase {
public:
    YStatic(YControl* parent, const YString& id, const YLabelRef& label, bool stretch);
};

// The label beside a control ("label"): a static that keeps the style's
// label space to its right.
class YLabel : public YStaticBase {
public:
    YLabel(YControl* parent, const YString& id, const YLabelRef& label);
    YLabel(YControl* parent, const YString& id, const YString& text);
    YPoint GetPreferredSize() override;
};

// A filled rectangle of one colour, with an optional label on top: the
// colour previews of the colour dialogs.
class YColorSwatch : public YStaticBase {
public:
    YColorSwatch(YControl* parent, const YString& id);

    YPoint GetPreferredSize() override;
    void Paint(YDrawer& drawer) override;
    int32_t GetMouseCursor(YPoint at, const YBitmap*& custom) override;

    // The style colour shown while the own colour is fully transparent.
    int32_t styleColor = 1;
    uint8_t alpha = 255;
    uint32_t color = 0x00FFFFFF;
    int32_t cornerRadius = 0;
    int32_t inset = 0;
    bool clickable = false;
};

// A bare container ("panel" with its background, "container" without).
class YPanel : public YControl {
public:
    YPanel(YControl* parent, const YString& id, bool withBackground);
    // Posts the change event for the GUI tick.
    void OnChanged() override;
};

// The contrast backdrop of a colour: its own hue at full brightness behind
// a dark colour, black behind a bright one; the alpha stays.
uint32_t ContrastBackdrop(uint32_t color) noexcept;
