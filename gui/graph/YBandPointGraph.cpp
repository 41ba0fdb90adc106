/*
 * Connects the general band point graph to the equaliser's own bands. The nested Records object
 * answers the base class's questions about count, values, lock and texts by forwarding to the
 * owner, and passes loaded bands on to the filter rebuild. The static helpers reset a band and
 * format its values.
 */
#include "gui/graph/YBandPointGraph.h"

#include <algorithm>

#include "dsp/YFilterBandGraph.h"
#include "dsp/YHarmonics.h"
#include "gui/graph/YGraphEditor.h"

namespace YBandPointGraphDetail {

constexpr double kResetWidth = 0.8746168546108438;

} // namespace YBandPointGraphDetail

// The base is constructed before records and owner, so its constructor may keep the address but
// must not call through it. Without an equaliser it gets null.
YBandPointGraph::YBandPointGraph(YFilterBandGraph* equaliser)
    : YBandRecordGraph(equaliser ? &records : nullptr, Behaviour{}), owner(equaliser) {}

YHarmonics& YBandPointGraph::Band(int32_t i) const {
    return owner->Band(i);
}

// Leaves position, enabled, selected and dynamicGain as they are; a caller placing a band sets
// those it needs itself.
void YBandPointGraph::ResetBandParameters(YHarmonics& band) {
    band.width = YBandPointGraphDetail::kResetWidth;
    band.type = 0;
    band.order = 0;
    band.harmonicsDepth = 0;
    band.harmonicsMaxCount = 16;
    band.harmonicsSemitones = 12;
    band.harmonicEnabled.fill(true);
    band.harmonicsLinear = false;
    band.left = band.right = true;
    band.mute = false;
    band.TakeOverAppliedValues();
}

YString YBandPointGraph::BandQText(const YHarmonics& band) {
    YString text("Q ");
    text.Append(FormatBandQ(band.width));
    return text;
}

YString YBandPointGraph::FormatDynamicGain(const YHarmonics& band) {
    return DynamicGainLine(band.dynamicGain);
}

YString YBandPointGraph::PointReadout(YGraphEditor& editor, int32_t band) {
    if (readoutFormatter) return readoutFormatter(*this, band);
    return YBandRecordGraph::PointReadout(editor, band);
}

// The smaller of both counts keeps an index valid for either list. The methods below use the owner
// unchecked, so they need one and an index below this count.
int32_t YBandPointGraph::Records::BandCount() {
    YFilterBandGraph* owner = graph.owner;
    return owner ? std::min(owner->BandCount(), owner->BandRecordCount()) : 0;
}

YBandRecord YBandPointGraph::Records::Band(int32_t i) {
    // The width flag is false for types 6, 7 and 11, the bits set in 0x8C0; the gain flag needs a
    // type from 0 to 3 and dynamics switched on.
    YHarmonics& band = graph.owner->Band(i);
    const YBitmap* image = graph.markerImages && i < graph.markerImageCount ? graph.markerImages[i] : nullptr;
    return {band.selected,
            band.x,
            band.y,
            band.enabled,
            band.width,
            band.dynamicGain,
            HasWidth(band.type),
            HasGain(band.type) && band.dynamicsEnabled,
            image};
}

YGraphPointList& YBandPointGraph::Records::BandList() {
    return graph.owner->BandList();
}

YLock* YBandPointGraph::Records::Lock() {
    return graph.owner->lock;
}

void YBandPointGraph::Records::ResetPlacedBand(int32_t i) {
    ResetBandParameters(graph.owner->Band(i));
}

void YBandPointGraph::Records::TakeOverLoadedBand(int32_t i) {
    graph.owner->Band(i).TakeOverAppliedValues();
}

void YBandPointGraph::Records::BandsLoaded() {
    graph.owner->UpdateFilters();
}

YString YBandPointGraph::Records::WidthText(int32_t i) {
    return BandQText(graph.owner->Band(i));
}

void YFilterBandPointGraph::GetHelp(YXMLItem& list) {
    YBandPointGraph::GetHelp(list);
    AddRightButtonHelp(list);
}
