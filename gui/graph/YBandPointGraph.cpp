#include "gui/graph/YBandPointGraph.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "dsp/YFilterBandGraph.h"
#include "dsp/YHarmonics.h"
#include "gui/core/YStyleBase.h"
#include "gui/graph/YGraphEditor.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "runtime/YLock.h"

namespace YBandPointGraphDetail {

constexpr double kResetWidth = 0.8746168546108438;

} // namespace YBandPointGraphDetail

YBandPointGraph::YBandPointGraph(YFilterBandGraph* equaliser) : owner(equaliser) {}

int32_t YBandPointGraph::BandCount() const noexcept {
    return owner ? std::min(owner->BandCount(), owner->BandRecordCount()) : 0;
}

YHarmonics& YBandPointGraph::Band(int32_t i) const {
    return owner->Band(i);
}

void YBandPointGraph::Refresh(YGraphEditor& editor) {
    if (owner) {
        const YGraphPointList& list = owner->BandList();
        minimumX = list.xMin;
        maximumX = list.xMax;
        minimumY = list.yMin;
        maximumY = list.yMax;
    }
    YValueGraph::Refresh(editor);
}

int32_t YBandPointGraph::ColumnOfBand(const YHarmonics& band) const noexcept {
    return int32_t(ColumnOf(band.x));
}

int32_t YBandPointGraph::RowOfBand(const YHarmonics& band) const noexcept {
    return int32_t(RowOf(band.y));
}

int32_t YBandPointGraph::HitPoint(int32_t x, int32_t y) const {
    const int32_t t = (3 * scaledMarkerRadius) / 2;
    int32_t disabled = -1;
    for (int32_t i = 0; i < BandCount(); ++i) {
        const YHarmonics& band = Band(i);
        if (std::abs(ColumnOfBand(band) - x) > t || std::abs(RowOfBand(band) - y) > t) continue;
        if (band.enabled) return i;
        disabled = i;
    }
    return disabled;
}

int32_t YBandPointGraph::HitWidthHandle(YGraphEditor& editor, int32_t pointer, int32_t x, int32_t y) {
    const int32_t reach = editor.GetStyleInstance().ScaleX(markerRadius + 50);
    for (int32_t i = 0; i < BandCount(); ++i) {
        const YHarmonics& band = Band(i);
        if (!band.enabled || !HasWidth(band.type)) continue;
        const int32_t column = ColumnOfBand(band);
        if (std::abs(RowOfBand(band) - y) > scaledMarkerRadius || std::abs(column - x) > reach) continue;
        if (pointer >= 0 && pointer < kPointers)
            pointers[pointer].grabbedSide = x < column || (handleOptions & kWidthHandleBySide);
        return i;
    }
    return -1;
}

int32_t YBandPointGraph::HitDynamicHandle(YGraphEditor& editor, int32_t pointer, int32_t x, int32_t y) {
    if (!(handleOptions & kShowDynamicHandles)) return -1;
    const bool up = handleOptions & kDynamicHandleUp, down = handleOptions & kDynamicHandleDown;
    const int32_t reach = editor.GetStyleInstance().ScaleX(markerRadius + 50);
    for (int32_t i = 0; i < BandCount(); ++i) {
        const YHarmonics& band = Band(i);
        if (!band.enabled || !HasGain(band.type) || !band.dynamicsEnabled) continue;
        if (std::abs(ColumnOfBand(band) - x) > scaledMarkerRadius) continue;
        const int32_t above = RowOfBand(band) - y;
        const bool inZone = up && down ? std::abs(above) <= reach
                            : up       ? above >= 0 && above <= reach
                            : down     ? -above >= 0 && -above <= reach
                                       : false;
        if (!inZone) continue;
        if (pointer >= 0 && pointer < kPointers)
            pointers[pointer].grabbedSide = y < RowOfBand(band) || (handleOptions & kDynamicHandleBySign);
        return i;
    }
    return -1;
}

void YBandPointGraph::ClampPoints() {
    if (!owner) return;
    const YGraphPointList& list = owner->BandList();
    for (int32_t i = 0; i < BandCount(); ++i) {
        YHarmonics& band = Band(i);
        band.x = std::max(list.xMin, std::min(list.xMax, band.x));
        band.y = std::max(list.yMin, std::min(list.yMax, band.y));
    }
}

void YBandPointGraph::NotifyChanged(PointerRecord& record, bool notify, int32_t band) {
    if (displayOptions & kImmediateNotify) {
        if (!notify) return;
        YBandPointRecord argument{nullptr, this, band};
        OnPointChanged.ExecuteImmediately(argument);
    } else if (band >= 0 && band < 256) {
        record.changed.set(size_t(band));
    }
}

void YBandPointGraph::FinishDrag(PointerRecord& record) {
    const std::bitset<256> changed = record.changed;
    record = PointerRecord{};
    for (int32_t band = 0; band < 256; ++band)
        if (changed.test(size_t(band))) {
            YBandPointRecord argument{nullptr, this, band};
            OnPointChanged.ExecuteImmediately(argument);
        }
}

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

bool YBandPointGraph::SaveToXML(YXMLItem& item) {
    if (!owner) return false;
    YScopedLock hold = YScopedLock::IfAny(owner->lock, true, 0);
    YXMLStore store{YXMLStore::kWriting, &item};
    owner->BandList().Store(store);
    return true;
}

void YBandPointGraph::LoadFromXML(YXMLItem& item) {
    if (!owner) return;
    {
        // In place: the sections, parameters and marker images keep pointing
        // at the same bands.
        YScopedLock hold = YScopedLock::IfAny(owner->lock, true, 1);
        YXMLStore store{0, &item};
        owner->BandList().Store(store);
        ClampPoints();
        for (int32_t i = 0; i < BandCount(); ++i) Band(i).TakeOverAppliedValues();
    }
    owner->UpdateFilters();
}
