/*
 * Saves and loads a fixed list of graph points, matched to their sub-items by position alone.
 * StorePointItems moves the points either way and reports the count, from which Store tells on a
 * load which points got no data.
 */
#include "dsp/YGraphPointList.h"

#include <algorithm>
#include <cmath>

#include "dsp/YHarmonics.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YStore.h"

int32_t StorePointItems(YXMLStore& store, std::vector<YEqPoint*>& points, const YString& itemName) {
    YXMLItem& item = *store.item;
    int32_t done = 0;
    if (store.IsWriting()) {
        for (YEqPoint* point : points) {
            YXMLStore sub = MakeSubStore(store, item.AddSubItem(itemName));
            point->Store(sub);
            done++;
        }
        return done;
    }
    // Stops once the list is full, so surplus items are ignored and no point is ever created.
    for (YXMLItem* sub = item.GetFirstSubItem(); sub && done < int32_t(points.size()); sub = sub->GetNext()) {
        if (sub->GetName() != itemName) continue;
        YXMLStore subStore = MakeSubStore(store, *sub);
        points[size_t(done)]->Store(subStore);
        done++;
    }
    return done;
}

void YGraphPointList::Store(YXMLStore& store) {
    static const YString kPoint = YString::Static("point");
    // Saving appends items, so without this a second save into the same item would double the
    // points.
    if (store.IsWriting()) store.item->ClearSubItems();
    const int32_t loaded = StorePointItems(store, points, kPoint);
    if (store.IsWriting()) return;
    for (size_t i = 0; i < points.size(); i++) {
        YEqPoint& point = *points[i];
        // With five points and three items loaded, the points at index 3 and 4 are switched off
        // but keep their positions, which are still clamped.
        if (int32_t(i) >= loaded) point.enabled = false;
        point.x = std::clamp(point.x, xMin, xMax);
        point.y = std::clamp(point.y, yMin, yMax);
    }
}
