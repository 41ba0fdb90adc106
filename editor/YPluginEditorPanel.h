#pragma once
#include <cstdint>
#include <vector>

#include "graphics/YGeometry.h"
#include "graphics/YImageEntry.h"
#include "gui/core/YControl.h"

// What the editor needs of its plug-in: its images and its remembered
// editor size.
// Threads: the GUI thread.
class YPluginEditorSource {
public:
    virtual ~YPluginEditorSource() = default;
    // Registers the plug-in's images; runs before every panel is built.
    virtual void PrepareEditorImages() = 0;
    // The editor size the user left, in unscaled pixels; a side of 0 or
    // less means none.
    virtual YPoint GetRememberedEditorSize() const = 0;
    virtual void SetRememberedEditorSize(YPoint size) = 0;
    // Whether the user may resize the editor (the description's "resizable").
    virtual bool IsEditorResizable() const { return true; }
};

// The editor contents of a plug-in: paints its background image, keeps the
// editor at the image's aspect ratio, places its controls scaled with the
// editor's width (positions are background-image pixels; window pixels are
// image pixels times the zoom) and remembers the size in the plug-in.
// Threads: the GUI thread.
class YPluginEditorPanel : public YControl {
public:
    YPluginEditorPanel(YControl* parent, const YString& id, YPluginEditorSource& source);

    // Fills the background list with the named image of the global registry
    // and its numbered size variants; throws "Main image is not available."
    // when there is none.
    void LoadBackground(const YString& name);
    // The first size: the remembered size held to the work area and the
    // image's aspect, times the style scale; without one the image size
    // times the zoom, which is half the window system's scale (the images
    // are drawn at twice the design size). The smallest size is half the
    // zoomed image.
    void ApplyFirstSize();

    // A requested size fitted to the image's aspect: a portrait image keeps
    // the height, any other the width; without an image the request.
    YPoint FitSizeToAspect(YPoint requested) const noexcept;
    // The largest variant's size, (0, 0) without one.
    YPoint GetImageSize() const noexcept;
    double GetZoom() const noexcept { return zoomX; }
    double GetControlZoom() const noexcept { return controlZoom; }

    // A control placed at rect (image pixels, inclusive); zoom, when given,
    // receives the control zoom at every arrangement.
    void AddControlRecord(YControl* control, double* zoom, YRect rect);

    void Arrange() override;
    void Paint(YDrawer& drawer) override;

private:
    struct ControlRecord {
        YControl* control;
        double* zoom;
        YRect rect;
    };

    YPluginEditorSource& source;
    YImageVariantList images;
    std::vector<ControlRecord> records;
    double zoomX = 0, zoomY = 0;
    double controlZoom = 1.0;
    YRect imageRect;
};
