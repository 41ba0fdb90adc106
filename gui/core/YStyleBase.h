#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/YColor.h"
#include "core/YString.h"
#include "graphics/YGeometry.h"
#include "io/xml/YXMLItem.h"

class YBitmap;
class YAlphaMask;
class YControl;
class YDrawer;
class YFont;
class YResourceLibrary;
class YWindowsModule;
struct YInputEvent;

// What a style class tells about itself (GetDescription).
struct YStyleDescription {
    int32_t number = 0;
    bool flag = true;
    YString className;
    YString description;
    // The maker's rights notice.
    YString notice;
};

// The look of controls as the control tree asks for it: a window's style
// instance (GetInstance for the window's scale) answers the scaling, border,
// caption, metric and client-area questions of measuring and arranging, and
// takes part in painting and input. The style of gui/style derives from it.
// Its own bodies are the neutral style of the GUI core, which a window uses
// while its module has no style (a module without the style library, the
// core's own tests): no borders and no decoration, gaps of 4 pixels between the controls of a
// layout and between grid columns, a 20 pixel caption band for collapsed
// controls, and the system cursors. Of its settings it keeps every
// attribute as given and applies only "Resize", the size factor by which its
// instances multiply every length.
// Threads: the GUI thread; the reference count and the settings operations
// also under the YWindows lock on host threads (the style registry).
class YStyleBase {
public:
    static constexpr int32_t kDefLayoutSpace = 4;
    static constexpr int32_t kDefGridLayoutSpace = 5;
    static constexpr int32_t kNeutralGap = 4;
    static constexpr int32_t kNeutralCaptionHeight = 20;

    YStyleBase() = default;
    virtual ~YStyleBase();
    YStyleBase(const YStyleBase&) = delete;
    YStyleBase& operator=(const YStyleBase&) = delete;

    // A new, empty style object of the same class.
    virtual std::unique_ptr<YStyleBase> Clone() const;
    // The class's description; the neutral style leaves the record as it is.
    virtual void GetDescription(YStyleDescription&) const {}

    // --- Settings (the style registry of YWindows) ---
    // Takes the settings from the item's attributes: "Style" (the style's
    // name), "Resize" (the size factor, 1.0 when absent), "SetDefaultColors".
    virtual void LoadSettings(const YXMLItem& item);
    // Writes the settings as attributes of the item; true when written.
    virtual bool StoreSettings(YXMLItem& item) const;
    // Whether the item names this style with its size factor.
    virtual bool MatchesSettings(const YXMLItem& item) const;
    // Builds the style from its resources and current settings for the
    // module. The neutral style: the size factor reaches every instance; a factor
    // that is not a positive number counts as 1.0.
    virtual void LoadDefinition(YWindowsModule* module);
    // Gives the style a style pack loaded elsewhere (the built-in one),
    // which it then never replaces by a file; false when the style uses no
    // packs (the neutral style).
    virtual bool SetResources(std::shared_ptr<YResourceLibrary>) { return false; }
    // The window in which the user edits the style's settings, owned by the
    // caller; none for a style without settings to edit.
    virtual YControl* CreateSettingsWindow(YControl* /*parent*/) { return nullptr; }
    double GetSizeFactor() const noexcept { return sizeFactor; }

    // References of the modules that use the style, changed atomically by
    // the registry.
    std::atomic<int32_t> referenceCount{0};
    // The module whose definition the style was loaded for.
    YWindowsModule* ownerModule = nullptr;
    // The style that serves the window of root. The neutral style scales by
    // window as the textured style does: its instance for the window's
    // scale (GetScaledInstance). A style of one scale for every window (a
    // plain YStyle) answers with itself.
    virtual YStyleBase& GetInstance(const YControl& root) { return GetScaledInstance(root); }
    // The window scale the instance serves (1.0 for a style that is no
    // instance).
    double GetWindowScale() const noexcept { return scale; }
    int32_t GetInstanceCount() const noexcept { return int32_t(instances.size()); }

    // --- Instance operations ---
    // The factor of the instance's lengths: the window's scale times the
    // style's size factor.
    virtual double GetScale() const noexcept { return scale * sizeFactor; }
    // A length in window pixels.
    virtual int32_t ScaleX(int32_t length) const noexcept;
    virtual int32_t ScaleY(int32_t length) const noexcept;
    // The length with or without the style's borders of the control
    // (direction 0 horizontal, 1 vertical).
    virtual int32_t AddBorders(const YControl& control, int32_t direction, int32_t length);
    virtual int32_t RemoveBorders(const YControl& control, int32_t direction, int32_t length);
    // The smallest size the control's frame needs.
    virtual YPoint GetBorderSizes(const YControl& control);
    // The outer minimal size for an inner total size.
    virtual YPoint GetContentRect(const YControl& control, YPoint inner);
    // The size a collapsed control takes.
    virtual YPoint GetCaptionSize(const YControl& control);
    virtual YPoint GetDefaultLayoutBorder(int32_t controlType);
    // 4 "DefLayoutSpace", 5 "DefGridLayoutSpace".
    virtual int32_t GetMetric(int32_t index);
    // The client rectangle and the children's area, control-relative and
    // inclusive, from the control's effective size.
    virtual void ComputeClientRects(const YControl& control, YRect& client, YRect& children);
    virtual void ArrangeControl(YControl&) {}
    virtual void ReleaseControlData(YControl&) {}
    virtual void ResetControlMetrics(YControl&) {}
    virtual int32_t PreviewEvent(YControl&, YInputEvent&) { return 0; }
    // The font of the index and the colour of the number (alpha in the top
    // byte) for the control in its paint state (0x01 enabled, 0x02 focused,
    // 0x04 hot, 0x08 pressed). The neutral style: one system font for every index
    // (null when the system has none), so that texts measure and show, and
    // opaque black, as a drawer without a style answers.
    virtual YFont* GetControlFont(int32_t, YControl&, uint8_t);
    virtual uint32_t GetColor(int32_t, YControl&, uint8_t) { return 0xFF000000u; }
    // A colour (alpha in the top byte) at the state's alpha and readable on
    // the control's background. The neutral style: unchanged.
    virtual uint32_t ApplyStateToColor(uint32_t colour, YControl&, uint8_t) { return colour; }
    // The colour laid over a whole root window while a window it owns is
    // shown above it or while it is blocked (alpha 0: none, as here).
    virtual YColor GetVeilColor() const noexcept { return YColor(); }
    // The mask of a standard icon at the icon size; null when the style has
    // none (drawers then draw their own sign).
    virtual YAlphaMask* FindIconMask(int32_t) { return nullptr; }
    // The image of a cursor kind; null: the window system's own cursor.
    virtual const YBitmap* GetStandardImage(int32_t, YControl&, uint8_t) { return nullptr; }
    // The hot spot of that image (pixels) and the alpha below which its
    // pixels are transparent.
    virtual YPoint GetStandardImageHotSpot(int32_t) { return {}; }
    static constexpr uint8_t kCursorAlphaThreshold = 50;
    // Whether the window point lies on the window's caption bar.
    virtual bool IsOverCaption(YControl& window, YPoint point);
    virtual void PaintBackground(YControl&) {}
    // Paints the control's decoration; true when its content is to be
    // painted as well.
    virtual bool PaintDecoration(YControl&, YDrawer&) { return true; }

    // The style of every module without one of its own.
    static YStyleBase& Default();

protected:
    // The instance for the window of root, made on first use and kept with
    // the style; this style itself serves the windows of its own scale.
    // An instance that cannot be made (a YException) leaves the window
    // with this style.
    YStyleBase& GetScaledInstance(const YControl& root);
    // Makes the instance for a window scale (already checked to be a
    // positive number); the neutral style clones itself with the scale and
    // its size factor.
    virtual std::unique_ptr<YStyleBase> MakeInstance(double windowScale);
    void SetWindowScale(double windowScale) noexcept { scale = windowScale; }
    const std::vector<std::unique_ptr<YStyleBase>>& Instances() const noexcept { return instances; }

private:
    double scale = 1.0;
    double sizeFactor = 1.0;
    YXMLItem settings;
    std::vector<std::unique_ptr<YStyleBase>> instances;
};
