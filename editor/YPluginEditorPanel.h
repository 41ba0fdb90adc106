#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/YGeometry.h"
#include "graphics/YImageEntry.h"
#include "gui/core/YControl.h"
#include "gui/skin/YValueBinding.h"

class YAutomatable;
class YSpectrumAnalyzer;
class YXMLItem;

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
    // The GUI description (root element "plugin"), or null without one.
    virtual YXMLItem* GetGUIDescription() { return nullptr; }
    // The controls' parameters, numbered 1..count as the description's
    // numeric targets count them; null outside.
    virtual int32_t GetEditorParameterCount() const { return 0; }
    virtual YAutomatable* GetEditorParameter(int32_t) { return nullptr; }
    // The analyzer of a description's "analyzer" element for slot 0..15,
    // replacing (and deleting) the one there. A source that feeds analyzers
    // moves it out; one that does not leaves it to the panel, which keeps
    // it for as long as the panel lives.
    virtual void TakeDescriptionAnalyzer(int32_t, std::unique_ptr<YSpectrumAnalyzer>&) {}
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
    // Builds the editor from the GUI description (root, else the source's):
    // the variant, its background, and one control per "control" element
    // at its "pos" (image pixels), bound to its target. A control that
    // cannot be built throws "Error loading control ..." and ends the load;
    // the controls before it stay. A second call during a load does nothing.
    void LoadGUIDescription(YXMLItem* root = nullptr);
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
    int32_t GetControlRecordCount() const noexcept { return int32_t(records.size()); }
    YControl* GetRecordedControl(int32_t index) const noexcept { return records[size_t(index)].control; }

    void Arrange() override;
    void Paint(YDrawer& drawer) override;

private:
    struct ControlRecord {
        YControl* control;
        double* zoom;
        YRect rect;
    };

    // Builds and binds one "control" element; the control, its zoom pair
    // and its size, or no control for a kind that is not built.
    YControl* CreateDescribedControl(YXMLItem& element, const YString& type, const YString& target,
                                     double*& zoom);
    // The graph editor of an "analyzer" element.
    YControl* CreateAnalyzerControl(YXMLItem& element);

    YPluginEditorSource& source;
    // Destroyed before the controls (the base's children) they repaint.
    std::vector<std::unique_ptr<YValueBinding>> bindings;
    // Analyzers no source took; destroyed before their editors (the base's
    // children), which they detach.
    struct AnalyzerDeleter {
        void operator()(YSpectrumAnalyzer* analyzer) const noexcept;
    };
    std::vector<std::unique_ptr<YSpectrumAnalyzer, AnalyzerDeleter>> keptAnalyzers;
    bool loading = false;
    // The selected GUI variant, brought into 0..GUICount-1 by each load.
    int32_t variantIndex = 0;
    YImageVariantList images;
    std::vector<ControlRecord> records;
    double zoomX = 0, zoomY = 0;
    double controlZoom = 1.0;
    YRect imageRect;
};
