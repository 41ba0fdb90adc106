/*
 * Sizes, arranges and paints the editor around one background image. LoadBackground fills the
 * image list, ApplyFirstSize derives the starting and smallest size from its largest variant, and
 * Arrange turns the current size into controlZoom, by which it places the recorded controls. Paint
 * relies on the imageRect that Arrange left. The background therefore has to be loaded before the
 * sizing, and the zoom chosen before a source that is not resizable is arranged, since its size
 * comes from the zoom.
 */
#include "editor/YPluginEditorPanel.h"

#include <algorithm>
#include <cmath>

#include "core/YException.h"
#include "editor/generator/YGeneratorEditorElements.h"
#include "graphics/YDrawer.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YStyleBase.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "gui/dialogs/YEnvelopeMenuDialogs.h"
#include "plugin/core/YAudioPlugin.h"

namespace {

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
int32_t Round(double v) noexcept {
    return int32_t(std::lrint(v));
}

// Always above 0, because Arrange divides by it.
double StyleScale(const YControl& control) noexcept {
    const YStyleBase* style = control.GetStyle();
    const double scale = style ? style->GetScale() : 1.0;
    return scale > 0 ? scale : 1.0;
}

// Takes the source as an argument because it runs for the base's initializer, before the panel's
// own source member is bound.
YStatusControlPlugin* StatusPluginOf(YPluginEditorSource& source) {
    YAudioPlugin* plugin = source.GetEditorPlugin();
    return plugin ? &plugin->GetEditor() : nullptr;
}

} // namespace

bool YPluginEditorSource::SetupEditorResources(YWindowsModule& module) {
    module.InitializeGUI();
    return true;
}

YPluginEditorPanel::YPluginEditorPanel(YControl* parent, const YString& id, YPluginEditorSource& owner)
    : YPluginStatusControl(parent, id, StatusPluginOf(owner)), source(owner) {
    InstallEnvelopeMenuDialogs();
    InstallGeneratorEditorElements();
    menuRequested.ConnectMethod(this, &YPluginEditorPanel::OnMenuRequested);
    guiSwitch.ConnectHandler(this, &YPluginEditorPanel::OnGUISwitch);
    // A right click on the background, where no control takes it, asks for
    // the settings menu: a description need not have a menu button.
    clickEvents[kRightClick].ConnectHandler(this, &YPluginEditorPanel::OnBackgroundRightClick);
    source.AttachEditorMeters(this);
    if (YWindows* windows = YWindows::Get())
        windows->timerEvent.ConnectHandler(this, &YPluginEditorPanel::OnGUITick);
    if (YAudioPlugin* plugin = source.GetEditorPlugin())
        plugin->Events().settingsChanged.ConnectHandler(this, &YPluginEditorPanel::OnPluginSettingsChanged);
}

void YPluginEditorPanel::OnPluginSettingsChanged(YPluginEventRecord*) {
    InvalidateAll();
}

void YPluginEditorPanel::OnBackgroundRightClick(YClickRecord* record) {
    // Only a click whose record names the panel itself counts; one on a child control opens no
    // menu.
    if (!record || record->control != this) return;
    YControlRecord request;
    request.control = this;
    menuRequested.Post(request);
}

void YPluginEditorPanel::LoadBackground(const YString& name) {
    // The old variants go first, so two backgrounds never mix. When the new name has no image, the
    // throw leaves the list empty, and Paint then fills the panel with black.
    images = YImageVariantList();
    LoadImageVariants(images, name, &GetGlobalImageRegistry(), YImageAdjustments(), YString());
    if (images.Count() == 0) ThrowYException(YString::Static("Main image is not available."), 0);
}

YPoint YPluginEditorPanel::GetImageSize() const noexcept {
    if (images.Count() == 0) return {};
    // Relies on the list being ordered by size, with the largest variant last.
    const YBitmap& largest = images[images.Count() - 1]->bitmap;
    return {largest.GetWidth(), largest.GetHeight()};
}

YPoint YPluginEditorPanel::FitSizeToAspect(YPoint requested) const noexcept {
    const YPoint image = GetImageSize();
    // An image of no size has no aspect to keep.
    if (image.x <= 0 || image.y <= 0) return requested;
    // The 64-bit product keeps large sides from overflowing; the quotient is cut, not rounded. A
    // 600x1200 image asked for 500x800 gives 400x800, and a 1600x900 image asked for 800x800 gives
    // 800x450.
    if (image.x < image.y) return {int32_t(int64_t(image.x) * requested.y / image.y), requested.y};
    return {requested.x, int32_t(int64_t(requested.x) * image.y / image.x)};
}

void YPluginEditorPanel::ApplyFirstSize() {
    // A zoom of 0 means not chosen yet, so later calls keep the first choice. At a system scale of
    // 1 the zoom is 0.5, and a 1600x900 image starts at 800x450.
    if (zoomX == 0) {
        YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
        const double scale = system ? system->GetScaleFactor(*this) : 1.0;
        zoomX = zoomY = 0.5 * (scale > 0 ? scale : 1.0);
    }
    const YPoint image = GetImageSize();
    const YPoint zoomed{Round(image.x * zoomX), Round(image.y * zoomY)};
    YPoint first = zoomed;
    YPoint stored = source.GetRememberedEditorSize();
    if (source.IsEditorResizable() && stored.x > 0 && stored.y > 0) {
        const YPoint work = GetWorkAreaSize();
        if (work.x > 0 && work.y > 0) stored = {std::min(stored.x, work.x), std::min(stored.y, work.y)};
        // Limiting each side by itself can break the aspect, so the fit comes after it. For a
        // 1600x900 image, a stored 1200x675 in a 1000x700 work area becomes 1000x675, then
        // 1000x562.
        stored = FitSizeToAspect(stored);
        const double scale = StyleScale(*this);
        first = {Round(stored.x * scale), Round(stored.y * scale)};
    }
    // Taken from the zoomed image, not from the remembered size, so a small remembered size is
    // raised to it and cannot lower the limit.
    const YPoint smallest{zoomed.x / 2, zoomed.y / 2};
    SetFixedSize(std::max(first.x, smallest.x), std::max(first.y, smallest.y));
    // The user may resize it down to half the zoomed image.
    Set(YControlFlag::ResizableX);
    Set(YControlFlag::ResizableY);
    minimalSize = smallest;
}

int32_t YPluginEditorPanel::GetResizeGrabSize() {
    return resizeBorder < 0 ? YControl::GetResizeGrabSize() : Round(resizeBorder * controlZoom);
}

// Only notes the control; its position and size are set by the next Arrange. The record keeps bare
// pointers, so the control must outlive it, and a given zoom must point to two doubles, as Arrange
// writes both.
void YPluginEditorPanel::AddControlRecord(YControl* control, double* zoom, YRect rect) {
    // Placed on the background image, which covers the whole panel: not
    // inside the border that the style gives the panel's client area.
    control->Set(YControlFlag::OverlayControl);
    records.push_back({control, zoom, rect});
}

void YPluginEditorPanel::Arrange() {
    YPoint shown = GetEffectiveSize();
    const YPoint image = GetImageSize();
    const double scale = StyleScale(*this);
    // Settled before the size is remembered, so that the stored size is the one really shown.
    if (!source.IsEditorResizable()) {
        shown = {Round(image.x * zoomX), Round(image.y * zoomY)};
        SetFixedSize(shown.x, shown.y);
    }
    // An empty size is not stored, as it would erase the remembered one. Dividing by the style
    // scale undoes the multiplication in ApplyFirstSize.
    if (shown.x > 0 && shown.y > 0)
        source.SetRememberedEditorSize({Round(shown.x / scale), Round(shown.y / scale)});
    YControl::Arrange();
    imageRect = {0, 0, shown.x - 1, shown.y - 1};
    // The width alone sets the zoom for both axes, so controls keep their proportions even when
    // the height departs from the aspect.
    controlZoom = image.x > 0 ? double(shown.x) / image.x : 1.0;
    for (const ControlRecord& record : records) {
        const double m = controlZoom;
        record.control->position = {Round(record.rect.x1 * m), Round(record.rect.y1 * m)};
        // Rectangles include their last pixel, hence the + 1: at zoom 0.5, x from 100 to 199 gives
        // position 50 and width 50.
        record.control->SetFixedSize(Round((record.rect.x2 - record.rect.x1 + 1) * m),
                                     Round((record.rect.y2 - record.rect.y1 + 1) * m));
        if (record.zoom) record.zoom[0] = record.zoom[1] = m;
    }
}

void YPluginEditorPanel::Paint(YDrawer& drawer) {
    const YPoint shown = GetEffectiveSize();
    if (images.Count() == 0) {
        drawer.FillRectangle({0, 0, shown.x - 1, shown.y - 1}, 0xFF000000u, YMixingMode::AlphaBlend);
        return;
    }
    const YRect r = imageRect;
    const bool filled =
        (bottomColor >> 24) != 0 && bottomStretch == 0 && (r.Width() < shown.x || r.Height() < shown.y);
    if (filled) drawer.FillRectangle({0, 0, shown.x - 1, shown.y - 1}, bottomColor, YMixingMode::AlphaBlend);
    // Drawn from a texture, the background lives there alone.
    const bool textures = drawer.DrawsFromTextures();
    YBitmap* variant = nullptr;
    try {
        variant = &SelectImageVariantEntry(images, int32_t(r.Width()), true).GetBitmap(textures);
    } catch (const YException&) {
        // An image that does not load paints as no image.
    }
    // In texture mode the pixels may be gone, so a texture alone is enough to draw from; without
    // textures the pixels are required.
    if (!variant || variant->GetWidth() <= 0 || variant->GetHeight() <= 0 ||
        (!variant->GetPixels() && !(textures && variant->GetTexture()))) {
        drawer.FillRectangle({0, 0, shown.x - 1, shown.y - 1}, 0xFF000000u, YMixingMode::AlphaBlend);
        return;
    }
    const int32_t vw = variant->GetWidth(), vh = variant->GetHeight();
    // The image keeps its aspect across the panel's width.
    const int32_t height =
        int32_t(std::min<int64_t>(r.Height(), std::llround(double(vh) * double(r.Width()) / vw)));
    // A 1600x900 variant on an 800x500 panel covers rows 0 to 449 and leaves 50 below. On a panel
    // shorter than 450 the whole image is squeezed to fit.
    drawer.StretchBlt(YRect{r.x1, r.y1, r.x2, r.y1 + height - 1}, variant, YRect{0, 0, vw - 1, vh - 1}, 255,
                      YMixingMode::Copy);
    // After the full fill the rest already has its colour; a second blend would darken or thicken
    // a translucent one.
    if (filled || r.y1 + height > r.y2) return;
    const YRect below{r.x1, r.y1 + height, r.x2, r.y2};
    const int32_t largest = GetImageSize().y;
    // bottomStretch counts rows of the largest variant and is scaled to the one drawn: 40 rows of
    // 900 become 20 in a variant 450 high. The clamp keeps at least one row.
    const int32_t band = bottomStretch <= 0 || largest <= 0
                             ? 0
                             : std::clamp(int32_t(int64_t(bottomStretch) * vh / largest), 1, vh);
    if (band > 0)
        // The bottom band of the image stretched over the rest.
        drawer.StretchBlt(below, variant, YRect{0, vh - band, vw - 1, vh - 1}, 255, YMixingMode::Copy);
    else if ((bottomColor >> 24) != 0)
        drawer.FillRectangle(below, bottomColor, YMixingMode::AlphaBlend);
    // A transparent bottom colour leaves the rest as it is.
}
