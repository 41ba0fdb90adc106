/*
 * Saves and loads the frequency bands of a graph and their row settings, with the same Store calls
 * serving both directions. YGraphAreas::Store takes the lock and lets StoreItems make one
 * sub-store per area, in which each area handles its own keys. The row settings follow on the
 * owner's item itself.
 */
#include "dsp/YGraphAreas.h"

#include <algorithm>
#include <cmath>

#include "core/YColor.h"
#include "dsp/YAttributeStore.h"
#include "dsp/YHarmonics.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YStore.h"

namespace YGraphAreasDetail {

// log10 of 440 Hz, where a new area starts and ends.
constexpr double kDefaultAreaLog = 2.6434526764861874;

using namespace YAttributeStore;

// A frequency member in a sub-item's "value": always written; read when
// present, held to the range.
void StoreFrequency(YXMLStore& store, const char* itemName, YValue& value) {
    const YString name = YString::Static(itemName);
    if (store.IsWriting()) {
        Set(store.item->GetOrAddSubItem(name), "value", TextValue(value.GetText()));
        return;
    }
    YXMLItem* sub = store.item->FindSubItem(name);
    const YVariant* stored = sub ? Find(*sub, "value") : nullptr;
    if (!stored) return;
    const double number = stored->GetDouble();
    // A number that is not finite is dropped and the current frequency stays. A stored 5 (100 kHz)
    // is accepted here and then brought down to about 4.301 (20 kHz) by the clamp.
    if (std::isfinite(number)) value.SetValue(number);
    value.Clamp();
}

} // namespace YGraphAreasDetail

using namespace YGraphAreasDetail;

// Both ends start at 440 Hz, so a new area has no width until its frequencies are set or loaded.
// Limits and increments are in log10 units, not in Hz.
YGraphArea::YGraphArea()
    : min(YValueCell<double>(kDefaultAreaLog), kEqMinFrequencyLog, kEqMaxFrequencyLog, YSmallString()),
      max(YValueCell<double>(kDefaultAreaLog), kEqMinFrequencyLog, kEqMaxFrequencyLog, YSmallString()) {
    for (YValue* value : {&min, &max}) value->SetIncrements(0.00075, 0.0075);
}

YLabelRef YGraphArea::GetLabel() const {
    return YLabelRef(name, kValueLabelFormat);
}

void YGraphArea::Store(YXMLStore& store) {
    StoreFrequency(store, "Min", min);
    StoreFrequency(store, "Max", max);
    YXMLItem& item = *store.item;
    if (store.IsWriting()) {
        Set(item, "Color", TextValue(YColor(color).ToHexText()));
        Set(item, "Enabled", BoolValue(IsEnabled()));
        Set(item, "Row", IntValue(row));
        Set(item, "Height", IntValue(height));
        Set(item, "Name", TextValue(name));
        return;
    }
    if (const YVariant* v = Find(item, "Color")) color = YColor::FromHexText(v->GetString()).GetValue();
    const YVariant* on = Find(item, "Enabled");
    // Goes through the virtual setter, as saving goes through IsEnabled, so a derived class that
    // keeps the switch elsewhere is served in both directions.
    SetEnabled(!on || on->GetBool());
    // A negative row or an empty height would place the area outside every
    // row span the painter computes.
    if (const YVariant* v = Find(item, "Row")) row = std::max(v->GetInt(), 0);
    if (const YVariant* v = Find(item, "Height")) height = std::max(v->GetInt(), 1);
    if (const YVariant* v = Find(item, "Name")) name = v->GetString();
}

// These values must stay equal to the member initialisers and to the defaults in Store: a setting
// at its default is not written, so a differing default would change it on the next load.
void YGraphAreas::Reset() {
    YScopedLock hold(lock);
    areas.clear();
    rowHeight = 20;
    fromTop = invertRows = maximizeRows = false;
    alpha = 0.5;
    borderAlpha = 1.0;
}

// Takes no lock itself, so a caller other than Store has to hold the areas' lock around it.
void YGraphAreas::StoreItems(YXMLStore& store, const YString& itemName, bool replace) {
    if (store.IsWriting()) {
        for (const std::unique_ptr<YGraphArea>& area : areas) {
            YXMLStore sub = MakeSubStore(store, store.item->AddSubItem(itemName));
            area->Store(sub);
        }
        return;
    }
    if (replace) areas.clear();
    for (YXMLItem* sub = store.item->GetFirstSubItem(); sub; sub = sub->GetNext()) {
        // Sub-items with other names are skipped, so areas can share the item with different
        // content.
        if (sub->GetName() != itemName) continue;
        // Each area is loaded into a fresh object, so keys missing from the item leave the
        // constructor's values. It joins the list only after its load has finished, so an
        // exception never leaves a half-read area in it.
        auto area = std::make_unique<YGraphArea>();
        YXMLStore subStore = MakeSubStore(store, *sub);
        area->Store(subStore);
        areas.push_back(std::move(area));
    }
}

// The lock is held for the whole pass, so areas and row settings are saved or replaced as one
// consistent set.
void YGraphAreas::Store(YXMLStore& store) {
    YScopedLock hold(lock);
    StoreItems(store, YString::Static("Item"), true);
    YAttributeStore::Int(store, "RowHeight", rowHeight, 20, INT32_MIN, INT32_MAX);
    YAttributeStore::Bool(store, "FromTop", fromTop, false);
    YAttributeStore::Bool(store, "InvertRows", invertRows, false);
    YAttributeStore::Bool(store, "MaximizeRows", maximizeRows, false);
    YAttributeStore::Real(store, "Alpha", alpha, 0.5);
    YAttributeStore::Real(store, "BorderAlpha", borderAlpha, 1.0);
}
