/*
 * Supplies the envelope graph's help texts, its pages in the generated manual and the small
 * pictures on its preset labels. GetHelp fills an XML item, and AddManualSubPages hands the manual
 * generator a context menu that is built but never run. A preset label takes a longer path:
 * LoadPresetInto reads the preset into a temporary envelope with the graph's ranges,
 * PaintEnvelopePreview draws that envelope into a bitmap, and the label takes the bitmap over. The
 * graph's own envelope is only read, under its lock.
 */
#include <memory>
#include <vector>

#include "graphics/YBitmap.h"
#include "graphics/YLabelContent.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/core/YStyleBase.h"
#include "gui/graph/YEnvelopeGraph.h"
#include "gui/graph/YEnvelopeGraphMenu.h"
#include "gui/graph/YGraphEditor.h"
#include "gui/manual/YManualGenerator.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YStore.h"

namespace {

void SetHelpAttribute(YXMLItem& item, const char* key, const char* text) {
    YVariant v;
    v.SetText(YString::FromUtf8(text));
    item.SetAttribute(YHashedString(key), v);
}

// The software drawer with a control's style colours.
class ControlColourDrawer : public YDrawerToYBitmap {
public:
    ControlColourDrawer(YBitmap* target, YControl& control) : YDrawerToYBitmap(target), control(control) {}
    // Drawing code that asks the drawer for a colour index, as PaintEnvelopePreview does with
    // index 1, thus gets the colour of the control that shows the picture.
    uint32_t GetColor(int32_t index) override { return control.GetStyleColor(index); }

private:
    // Held by reference: the control must outlive the drawer.
    YControl& control;
};

} // namespace

void YEnvelopeGraph::GetHelp(YXMLItem& item) {
    // A graph that takes no input leaves the item untouched, so it has no help entry.
    if (!(flags & kInteractive)) return;
    SetHelpAttribute(item, "controlname", "Envelope graph");
    SetHelpAttribute(
        item, "control",
        "Envelope graph provides an extremely advanced way to edit any kind of shape that you can imagine. "
        "An envelope has a potentially unlimited number of points, joined by several types of curves whose "
        "curvature you can adjust (drag the dot in the middle of each arc). The surroundings of each point "
        "can be smoothed with the smoothness control, the horizontal pull rod. You can also draw the shape "
        "in drawing mode (available via the main context menu).");
    const char* const entries[6] = {
        "<control>Left mouse button</control> can be used to select points. If there is a <i>point</i> under "
        "the mouse, dragging moves the point or the whole selection. If there is a <i>curvature circle</i>, "
        "dragging sets the tension. If there is a <i>line</i>, dragging moves both edge points. If there is "
        "a "
        "<i>smoothing controller</i>, dragging sets its size. Hold <control>Shift</control> to drag more "
        "precisely. Hold <control>Ctrl</control> to create a new point and to remove any points above or "
        "below.",
        "<control>Left mouse button double click</control> can be used to create a new point. If there is a "
        "<i>point</i>, it will be removed instead. If there is a <i>curvature circle</i>, zero tension will "
        "be "
        "set. If there is a <i>smoothing controller</i>, zero size will be set.",
        "<control>Right mouse button</control> shows a context menu relevant to the object under the cursor "
        "or "
        "to the entire selection. Hold <control>Ctrl</control> to create or remove any points above or "
        "below.",
        "<control>Middle mouse button</control> drag creates a new point and removes any points above or "
        "below. "
        "It is the same as holding Ctrl and dragging using left mouse button.",
        "<control>Mouse wheel</control> over a point modifies its smoothing controller. If no point is "
        "selected, then all points are modified.",
        "<control>Ctrl+A</control> selects all points. <control>Delete</control> deletes all selected "
        "points."};
    // One sub item per entry, in array order.
    for (const char* entry : entries) {
        item.AddSubItem(YString::Static("controlitem")).Value().SetText(YString::FromUtf8(entry));
    }
}

void YEnvelopeGraph::AddManualSubPages(YGraphEditor& editor, YManualGenerator& generator) {
    if (YManualGenerator::Mode() == 2) return;
    std::vector<YEnvelopePoint*> list;
    CollectSelection(list);
    // An installed hook replaces the default page below entirely and receives the same selection.
    auto& hook = YEnvelopeGraphMenuHooks::Global().documentMenu;
    if (hook) return hook(*this, editor, generator, list);
    // The menu keeps a reference to list, so list has to be declared before it and live longer.
    // Both end with this function, after the generator has used the window.
    YEnvelopeGraphMenu menu(&editor, *this, YPoint{0, 0}, list, true);
    generator.OpenSubWindow(menu, YString(), 0);
}

bool YEnvelopeGraph::MakePresetLabel(YXMLItem& preset, YLabelRef& label, YControl& control) {
    // The hold lasts to the end of the function, so the ranges can't change between the four reads
    // below.
    auto hold = YScopedLock::IfAny(GetEnvelopeLock(), true, 0);
    YEnvelope picture;
    // Without an envelope the picture keeps the ranges it was constructed with.
    if (envelope) {
        picture.SetXRange(envelope->GetMinX(), envelope->GetMaxX());
        picture.SetYRange(envelope->GetMinY(), envelope->GetMaxY());
    }
    LoadPresetInto(preset, picture);

    const YStyleBase* style = control.GetStyle();
    const int32_t width = style ? style->ScaleX(48) : 48, height = style ? style->ScaleY(48) : 48;
    auto bitmap = std::make_shared<YBitmap>(width, height);
    const uint32_t colour = control.GetStyleColor(4);
    // The label colour with zero alpha: transparent, yet with the same red, green and blue as the
    // outline.
    const uint32_t background = colour & 0x00FFFFFFu;
    bitmap->Fill(&background);
    ControlColourDrawer drawer(bitmap.get(), control);
    // The outline gets about an eighth of the colour's alpha: (alpha + 1) << 21 puts (alpha + 1) /
    // 8 into the top byte and the mask drops the fraction. Alpha 255 gives 256 / 8 = 32, alpha 127
    // gives 16.
    const uint32_t outline = (colour & 0x00FFFFFFu) | ((((colour >> 24) + 1) << 21) & 0x3F000000u);
    drawer.Rectangle(YRect{0, 0, width - 1, height - 1}, outline, YMixingMode::Copy);
    PaintEnvelopePreview(picture, drawer, YMixingMode::Overlay);
    // The label takes the bitmap over, so this comes after the last drawing call.
    YLabelContent::WritableOf(label).SetOwnedImage(std::move(bitmap));
    return true;
}

void YEnvelopeGraph::LoadPresetInto(YXMLItem& preset, YEnvelope& picture) {
    // The mark makes the stored points move into the picture's ranges.
    YXMLItem& root = GetStoreRoot(preset);
    // Or-ed in, so the root's other flags stay. It must happen before Store reads the preset, and
    // the mark remains on the item afterwards.
    root.SetFlags(uint8_t(root.GetFlags() | kStoreRootPreset));
    YXMLStore store{0, &preset};
    picture.Store(store, true);
}

void YEnvelopeGraph::PaintEnvelopePreview(const YEnvelope& source, YDrawer& drawer, YMixingMode mode) {
    const int32_t w = drawer.GetWidth(), h = drawer.GetHeight();
    // Below three pixels the margins leave no column or row to draw in; n would be 0 or less for a
    // width of 2 or less.
    if (w < 3 || h < 3) return;
    const double minX = source.GetMinX(), maxX = source.GetMaxX();
    const double minY = source.GetMinY(), rangeY = source.GetMaxY() - minY;
    // An empty range has no picture (and would divide by zero).
    if (!(maxX > minX) || !(rangeY > 0)) return;
    const YLinePen pen{drawer.GetColor(1), 1, mode};
    YEnvelopeEvaluator preview;
    preview.Prepare(source, true, false);
    // One column stays free on either side. For w = 48, n is 46 and the line covers columns 1 to
    // 46, with samples 1/46 of the range apart; the last sample lies one step before maxX.
    const int32_t n = w - 2;
    std::vector<float> values(static_cast<size_t>(n));
    preview.FillRamp(values.data(), minX, (maxX - minX) / n, n);
    for (int32_t k = 0; k < n; ++k) {
        // Pixel rows grow downwards, so the value is subtracted from the bottom. With h = 48 the
        // least value lands on row 46, the middle of the range on 23 and the greatest on 0.
        drawer.LineToF(YPointF{double(k + 1), (h - 2) - (values[size_t(k)] - minY) * (h - 2) / rangeY}, pen);
    }
    drawer.EndLine();
}
