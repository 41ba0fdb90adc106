/*
 * Presents the equaliser's band items to the general band record graph, which this class extends.
 * The nested Records object stands between them: it supplies the band count, the band list, the
 * lock and each band's values, and after a reset or a load it refreshes the copies in the band or
 * asks for an update. That request is a flag, which the response curve's next snapshot can take
 * up.
 */
#include "editor/dynamics/DynamicsProcessorGraph.h"

#include <algorithm>

#include "core/YFormatter.h"
#include "core/YValueText.h"
#include "gui/core/YStyleBase.h"
#include "gui/graph/YGraphEditor.h"
#include "modules/dynamics/DynamicsProcessorBase.h"

namespace DynamicsProcessorGraphDetail {

// The processor's graph: one pointer less, hits where the points are
// painted, images sizing their own band only, colours at the graph colour's
// level, an Alt+Shift drag that narrows the band moving up, and a right
// release that ends the click.
YBandRecordGraph::Behaviour ProcessorBehaviour() {
    YBandRecordGraph::Behaviour behaviour;
    behaviour.pointers = DynamicsProcessorGraph::kPointers;
    behaviour.roundedHits = true;
    behaviour.imageRadiusPerBand = true;
    behaviour.coloursFromGraph = true;
    behaviour.altShiftUpWidens = false;
    behaviour.altShiftFollowsPointer = true;
    behaviour.rightReleaseEndsClick = true;
    behaviour.clampAfterWidthReset = true;
    return behaviour;
}

} // namespace DynamicsProcessorGraphDetail

// The address of records is taken before that member is constructed, so the base constructor may
// keep the pointer but must not call through it. Without an owner the base gets no records at all.
DynamicsProcessorGraph::DynamicsProcessorGraph(DynamicsProcessorBase* owner)
    : YBandRecordGraph(owner ? &records : nullptr, DynamicsProcessorGraphDetail::ProcessorBehaviour()),
      processor(owner) {
    markerRadius = scaledMarkerRadius = kBaseRadius;
    if (processor) {
        listenTarget = &processor->listenState.listenedItem;
        temporaryListenTarget = &processor->listenState.temporaryListen;
    }
}

EqBandItem& DynamicsProcessorGraph::Band(int32_t i) const {
    return processor->Band(i);
}

bool DynamicsProcessorGraph::HasWidth(int32_t type) noexcept {
    return type != EqBandItem::kLowSlope && type != EqBandItem::kHighSlope;
}

// Relies on the order of the type constants: the types with a dynamic gain run from kPeak up to,
// but not including, kBandPass.
bool DynamicsProcessorGraph::HasDynamicGain(int32_t type) noexcept {
    return type >= EqBandItem::kPeak && type < EqBandItem::kBandPass;
}

void DynamicsProcessorGraph::HandleDistances(YGraphEditor& editor, int32_t& near, int32_t& far) {
    YStyleBase& style = editor.GetStyleInstance();
    near = style.ScaleX(kBaseRadius + 10);
    far = style.ScaleX(kBaseRadius + 50);
}

YString DynamicsProcessorGraph::BandWidthText(const EqBandItem& band) {
    YString text("Q ");
    switch (band.type) {
    case EqBandItem::kBandShelfHO:
    case EqBandItem::kBandShelfOrderHO:
    case EqBandItem::kLowShelfHO:
    case EqBandItem::kHighShelfHO:
        text.Append(FormatPercent(band.q));
        break;
    default:
        text.Append(FormatBandQ(band.q));
        break;
    }
    return text;
}

YString DynamicsProcessorGraph::DynamicGainText(const EqBandItem& band) {
    return DynamicGainLine(band.dynamics.Depth);
}

// The clamp keeps indices below the count within the band items, even if the processor's own count
// is larger or negative.
int32_t DynamicsProcessorGraph::Records::BandCount() {
    DynamicsProcessorBase* processor = graph.processor;
    return processor ? std::clamp(processor->BandCount(), 0, processor->BandItemCount()) : 0;
}

YBandRecord DynamicsProcessorGraph::Records::Band(int32_t i) {
    EqBandItem& band = graph.processor->Band(i);
    return {band.selected,
            band.x,
            band.y,
            band.enabled,
            band.q,
            band.dynamics.Depth,
            HasWidth(band.type),
            HasDynamicGain(band.type) && band.dynamics.Enabled,
            nullptr};
}

YGraphPointList& DynamicsProcessorGraph::Records::BandList() {
    return graph.processor->bandGraph;
}

YLock* DynamicsProcessorGraph::Records::Lock() {
    return graph.processor->rampLock;
}

// The copies come last, so that they take the values left by both the reset and the clamp.
void DynamicsProcessorGraph::Records::ResetPlacedBand(int32_t i) {
    EqBandItem& band = graph.processor->Band(i);
    band.Reset();
    graph.ClampPoints();
    band.RefreshCopies();
}

void DynamicsProcessorGraph::Records::TakeOverLoadedBand(int32_t i) {
    graph.processor->Band(i).RefreshCopies();
}

void DynamicsProcessorGraph::Records::BandsLoaded() {
    // The release pairs with the exchange in EqShapeResponseGraph::TakeSnapshot: whoever sees the
    // flag also sees the loaded band values.
    graph.processor->updatePending.store(true, std::memory_order_release);
}

YString DynamicsProcessorGraph::Records::WidthText(int32_t i) {
    return BandWidthText(graph.processor->Band(i));
}
