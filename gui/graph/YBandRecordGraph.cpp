/*
 * Connects a graph to its owner's band records: it takes over their ranges, finds the band or
 * handle under a pixel, reports changes and loads or saves the bands. Hit tests use the pixel
 * mapping set up by Refresh and the radius in scaledMarkerRadius, so both must be current. Changes
 * are either raised at once or collected in a pointer record until FinishDrag. Without records the
 * band count is 0, which keeps the loops from touching the null owner.
 */
#include "gui/graph/YBandRecordGraph.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "dsp/YGraphPointList.h"
#include "gui/core/YStyleBase.h"
#include "gui/graph/YGraphEditor.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "runtime/YLock.h"

// A negative count from the owner is treated as 0. Record does not check for null, so callers rely
// on this count.
int32_t YBandRecordGraph::BandCount() const noexcept {
    return records ? std::max(records->BandCount(), 0) : 0;
}

// The ranges must be in place before the base class refreshes, since the mapping is built from
// them. Without records the previous ranges stay.
void YBandRecordGraph::Refresh(YGraphEditor& editor) {
    if (records) {
        const YGraphPointList& list = records->BandList();
        minimumX = list.xMin;
        maximumX = list.xMax;
        minimumY = list.yMin;
        maximumY = list.yMax;
    }
    YValueGraph::Refresh(editor);
}

// A column of 10.6 is tested as 11 when rounded and as 10 otherwise.
int32_t YBandRecordGraph::HitColumn(const YBandRecord& band) const noexcept {
    const double column = ColumnOf(band.x);
    return behaviour.roundedHits ? int32_t(std::nearbyint(column)) : int32_t(column);
}

int32_t YBandRecordGraph::HitRow(const YBandRecord& band) const noexcept {
    const double row = RowOf(band.y);
    return behaviour.roundedHits ? int32_t(std::nearbyint(row)) : int32_t(row);
}

int32_t YBandRecordGraph::HandleReach(YGraphEditor& editor) const {
    return editor.GetStyleInstance().ScaleX(markerRadius + 50);
}

// The target is a square half as large again as the marker: radius 8 accepts offsets up to 12
// pixels each way. The first enabled band wins at once; among disabled ones the last match is
// kept.
int32_t YBandRecordGraph::HitPoint(int32_t x, int32_t y) const {
    const int32_t t = (3 * scaledMarkerRadius) / 2;
    int32_t disabled = -1;
    for (int32_t i = 0; i < BandCount(); ++i) {
        const YBandRecord band = Record(i);
        if (std::abs(HitColumn(band) - x) > t || std::abs(HitRow(band) - y) > t) continue;
        if (band.enabled) return i;
        disabled = i;
    }
    return disabled;
}

// The zone is the whole strip on both sides of the point, not just the drawn handle, and includes
// the marker itself. The lowest-numbered matching band wins.
int32_t YBandRecordGraph::HitWidthHandle(YGraphEditor& editor, int32_t pointer, int32_t x, int32_t y) {
    const int32_t reach = HandleReach(editor);
    for (int32_t i = 0; i < BandCount(); ++i) {
        const YBandRecord band = Record(i);
        if (!band.enabled || !band.hasWidth) continue;
        const int32_t column = HitColumn(band);
        if (std::abs(HitRow(band) - y) > scaledMarkerRadius || std::abs(column - x) > reach) continue;
        // With kWidthHandleBySide the grab counts as the left handle wherever the pointer is.
        if (pointer >= 0 && pointer < kMaxPointers)
            pointers[pointer].grabbedSide = x < column || (handleOptions & kWidthHandleBySide);
        return i;
    }
    return -1;
}

int32_t YBandRecordGraph::HitDynamicHandle(YGraphEditor& editor, int32_t pointer, int32_t x, int32_t y) {
    if (!(handleOptions & kShowDynamicHandles)) return -1;
    const bool up = handleOptions & kDynamicHandleUp, down = handleOptions & kDynamicHandleDown;
    const int32_t reach = HandleReach(editor);
    for (int32_t i = 0; i < BandCount(); ++i) {
        const YBandRecord band = Record(i);
        if (!band.enabled || !band.hasDynamicGain) continue;
        if (std::abs(HitColumn(band) - x) > scaledMarkerRadius) continue;
        // Positive when the pointer is above the point, as rows grow downward: row 100 and y 70
        // give 30.
        const int32_t above = HitRow(band) - y;
        const bool inZone = up && down ? std::abs(above) <= reach
                            : up       ? above >= 0 && above <= reach
                            : down     ? -above >= 0 && -above <= reach
                                       : false;
        if (!inZone) continue;
        if (pointer >= 0 && pointer < kMaxPointers)
            pointers[pointer].grabbedSide = above > 0 || (handleOptions & kDynamicHandleBySign);
        return i;
    }
    return -1;
}

// Changes band values, so the caller must hold the owner's lock, as LoadFromXML does.
void YBandRecordGraph::ClampPoints() {
    if (!records) return;
    const YGraphPointList& list = records->BandList();
    for (int32_t i = 0; i < BandCount(); ++i) {
        const YBandRecord band = Record(i);
        // std::clamp requires its lower bound first, and a range may run downward, such as 24 to
        // -24.
        band.x = std::clamp(band.x, std::min(list.xMin, list.xMax), std::max(list.xMin, list.xMax));
        band.y = std::clamp(band.y, std::min(list.yMin, list.yMax), std::max(list.yMin, list.yMax));
    }
}

void YBandRecordGraph::RaiseChanged(int32_t band) {
    YBandPointRecord argument{nullptr, this, band};
    OnPointChanged.ExecuteImmediately(argument);
}

// In immediate mode, notify decides whether the event is raised. Otherwise the band is marked
// whatever notify says, and indices outside 0 to 255 are dropped.
void YBandRecordGraph::NotifyChanged(PointerRecord& record, bool notify, int32_t band) {
    if (displayOptions & kImmediateNotify) {
        if (notify) RaiseChanged(band);
    } else if (band >= 0 && band < 256) {
        record.changed.set(size_t(band));
    }
}

void YBandRecordGraph::FinishDrag(PointerRecord& record) {
    // Copied first because the reset clears the set. Handlers then find the record idle, and each
    // changed band is raised once, in ascending order, however many moves changed it.
    const std::bitset<256> changed = record.changed;
    record = PointerRecord{};
    for (int32_t band = 0; band < 256; ++band)
        if (changed.test(size_t(band))) RaiseChanged(band);
}

bool YBandRecordGraph::SaveToXML(YXMLItem& item) {
    if (!records) return false;
    YScopedLock hold = YScopedLock::IfAny(records->Lock(), true, 0);
    YXMLStore store{YXMLStore::kWriting, &item};
    records->BandList().Store(store);
    return true;
}

void YBandRecordGraph::LoadFromXML(YXMLItem& item) {
    if (!records) return;
    {
        // In place and never more than the owner's bands: its parameters,
        // filter sections and marker images keep pointing at the same bands.
        YScopedLock hold = YScopedLock::IfAny(records->Lock(), true, 1);
        YXMLStore store{0, &item};
        records->BandList().Store(store);
        // Must come before the takeover below, so that the owner receives values already within
        // the ranges.
        ClampPoints();
        for (int32_t i = 0; i < BandCount(); ++i) records->TakeOverLoadedBand(i);
    }
    // Stands outside the block so that the owner is told after the lock is released.
    records->BandsLoaded();
}
