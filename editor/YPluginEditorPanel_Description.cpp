// The editor built from the GUI description.
#include <algorithm>
#include <string>

#include "core/YException.h"
#include "editor/YDescriptionAttributes.h"
#include "editor/YPluginEditorPanel.h"
#include "graphics/YImageEntry.h"
#include "gui/skin/YSkinTextFormat.h"
#include "io/xml/YXMLItem.h"

using namespace YDescriptionAttributes;

namespace {

// Positions and sizes of a damaged description are held to what a
// background image can have, so that no control's rectangle wraps.
constexpr int32_t kMaxImagePixels = 1 << 20;

YPoint HeldToImage(YPoint p, int32_t lowest) noexcept {
    return {std::clamp(p.x, lowest, kMaxImagePixels), std::clamp(p.y, lowest, kMaxImagePixels)};
}

} // namespace

void YPluginEditorPanel::LoadGUIDescription(YXMLItem* given) {
    if (loading) return;
    loading = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{loading};

    if (!variantRead) {
        variantIndex = source.LoadEditorVariant();
        variantRead = true;
    }
    YXMLItem* root = given ? given : source.GetGUIDescription();
    if (!root) ThrowYException(YString::Static("The plug-in has no GUI description."), 0);
    // A count below one would leave no variant to choose (and divide by zero).
    const int32_t count = std::max(1, IntOr(*root, "GUICount", 1));
    const int32_t index = ((variantIndex % count) + count) % count;
    variantIndex = index;
    YXMLItem* gui = root->FindSubItem(YString::FromUtf8("GUI" + std::to_string(index)));
    if (!gui) gui = root;

    YString background = Text(*gui, "Background");
    if (background.IsEmpty()) background = YString::Static("plugin");
    LoadBackground(background);
    bottomStretch = IntOr(*gui, "BottomStretch", 0);
    designHeight = IntOr(*gui, "Height", 0);
    bottomColor = ReadColorAttribute(*gui, "BottomColor", 0);
    allowEnlarging = IntOr(*gui, "AllowEnlarging", 1) != 0;
    allowCentering = IntOr(*gui, "AllowCentering", 0) != 0;
    if (root->FindAttribute(YHashedString("ResizingBorderSize")))
        resizeBorder = uint8_t(IntOr(*root, "ResizingBorderSize", 0));
    previousControl = nullptr;
    GroupMultiParameters();

    for (YXMLItem* element = gui->GetFirstSubItem(); element; element = element->GetNext()) {
        if (Lower(element->GetName()) != "control") continue;
        const YString type = Text(*element, "type");
        const YString target = Text(*element, "target");
        const YPoint pos = HeldToImage(ParsePair(Text(*element, "pos")), -kMaxImagePixels);
        try {
            double* zoom = nullptr;
            YControl* control = CreateDescribedControl(*element, type, target, pos, zoom);
            previousControl = control;
            if (!control) continue;
            YPoint size = control->size;
            if (element->FindAttribute(YHashedString("size"))) size = ParsePair(Text(*element, "size"));
            size = HeldToImage(size, 0);
            AddControlRecord(control, zoom, {pos.x, pos.y, pos.x + size.x - 1, pos.y + size.y - 1});
        } catch (const YException& e) {
            Fail("Error loading control " + target.ToUtf8() + " of type " + type.ToUtf8() +
                 ".\n\nError: " + e.GetMessage().ToUtf8());
        } catch (const std::exception& e) {
            Fail("Error loading control " + target.ToUtf8() + " of type " + type.ToUtf8() +
                 ".\n\nError: " + e.what());
        }
    }
    // Controls marked with "sortindex" come last (the sort keeps the order
    // of equal keys).
    SortChildren();
}

void YPluginEditorPanel::ClearControls() {
    DetachMultiParameters();
    // The bindings and handlers go before the controls they name.
    bindings.clear();
    actions.clear();
    triggers.clear();
    gestures.clear();
    bypassSwitches.clear();
    records.clear();
    previousControl = nullptr;
    // Analyzers detach from their editors, which go next.
    keptAnalyzers.clear();
    source.ReleaseDescriptionAnalyzers();
    // The meters let go of their holder, which goes with the children, and
    // get a new one.
    source.DetachEditorMeters();
    DeleteChildren(0);
    source.AttachEditorMeters(this);
    setTargets.clear();
}

void YPluginEditorPanel::ReloadGUI() {
    const int32_t previous = variantIndex;
    ClearControls();
    variantIndex = previous + 1;
    try {
        LoadGUIDescription();
        source.SaveEditorVariant(variantIndex);
    } catch (const YException&) {
        // A variant that does not load must not become the one every later
        // editor starts with.
        ClearControls();
        variantIndex = previous;
        LoadGUIDescription();
        UpdateLayout();
        throw;
    }
    UpdateLayout();
}
