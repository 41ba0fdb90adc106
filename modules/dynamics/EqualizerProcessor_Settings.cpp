#include <algorithm>
#include <cmath>

#include "core/YKeywordTable.h"
#include "dsp/YAttributeStore.h"
#include "io/xml/YXMLItem.h"
#include "modules/dynamics/EqualizerProcessor.h"
#include "parameters/YParameterKinds.h"
#include "parameters/YStore.h"

namespace EqualizerProcessorSettingsDetail {

const char* const kHighPassSlopes[EqualizerProcessor::kSlopeCount] = {"Off",   "HP 6",  "HP 12",  "HP 24",
                                                                      "HP 36", "HP 48", "HP 60",  "HP 72",
                                                                      "HP 84", "HP 96", "HP 108", "HP 120"};
const char* const kLowPassSlopes[EqualizerProcessor::kSlopeCount] = {"Off",   "LP 6",  "LP 12",  "LP 24",
                                                                     "LP 36", "LP 48", "LP 60",  "LP 72",
                                                                     "LP 84", "LP 96", "LP 108", "LP 120"};
// What an empty or unknown slope keyword loads: "HP 12" / "LP 12".
constexpr int32_t kFallbackSlope = 2;

using namespace YAttributeStore;

YXMLStore Section(const YXMLStore& store, const char* name) {
    return MakeSubStore(store, store.item->GetOrAddSubItem(YString::Static(name)));
}

// A cut filter's frequency (log10 of Hz) and slope keyword. The frequency
// reads held to 20 Hz .. 20 kHz, and one that is not finite loads the
// default; an absent slope keeps the index.
void StoreCut(YXMLStore& store, const char* frequencyKey, const char* typeKey, YRangedParameter& frequency,
              YChoiceParameter* type, double defaultLog, const char* (*name)(int32_t),
              int32_t (*find)(const YString&)) {
    double value = frequency.GetValue();
    Real(store, frequencyKey, value, defaultLog, kEqMinFrequencyLog, kEqMaxFrequencyLog);
    if (store.IsWriting()) {
        if (type) Set(*store.item, typeKey, TextValue(YString::Static(name(type->GetIndex()))));
        return;
    }
    frequency.Member().SetValue(value);
    frequency.SetCurrentValue(value);
    if (!type) return;
    const YVariant* text = Find(*store.item, typeKey);
    if (!text) return;
    const int32_t index = find(text->GetString());
    type->Member().SelectStep(index >= 0 ? index : kFallbackSlope);
}

} // namespace EqualizerProcessorSettingsDetail

using namespace EqualizerProcessorSettingsDetail;

const char* EqualizerProcessor::HighPassSlopeName(int32_t index) noexcept {
    return kHighPassSlopes[std::clamp(index, 0, kSlopeCount - 1)];
}

const char* EqualizerProcessor::LowPassSlopeName(int32_t index) noexcept {
    return kLowPassSlopes[std::clamp(index, 0, kSlopeCount - 1)];
}

int32_t EqualizerProcessor::FindHighPassSlope(const YString& text) {
    static YKeywordTable<kSlopeCount> table(kHighPassSlopes);
    return table.Find(text);
}

int32_t EqualizerProcessor::FindLowPassSlope(const YString& text) {
    static YKeywordTable<kSlopeCount> table(kLowPassSlopes);
    return table.Find(text);
}

void EqualizerProcessor::UpdateBandList(bool force) {
    const int32_t n = std::max(bandCount, 0);
    if (force || BandItemCount() != n) {
        while (BandItemCount() < n) {
            auto item = std::make_unique<EqBandItem>();
            item->owner = this;
            item->index = BandItemCount();
            bandItems.push_back(std::move(item));
        }
        bandItems.resize(size_t(n));
        if (n == 3) {
            struct Layout {
                double x, y;
                int32_t type;
            };
            const Layout layouts[3] = {{2.3010299956639813, -3.0, EqBandItem::kLowShelfHO},
                                       {0.5 * 2.3010299956639813 + 2.0, 3.0, EqBandItem::kPeak},
                                       {4.0, -3.0, EqBandItem::kHighShelfHO}};
            for (int32_t j = 0; j < 3; j++) {
                EqBandItem& item = *bandItems[size_t(j)];
                item.x = layouts[j].x;
                item.y = layouts[j].y;
                item.type = layouts[j].type;
                item.q = 0.9;
                item.enabled = false;
            }
        } else {
            for (int32_t j = 0; j < n; j++) {
                EqBandItem& item = *bandItems[size_t(j)];
                item.Reset();
                item.enabled = j == n / 2;
                item.y = 0.0;
                item.x = kMinFrequencyLog + (kMaxFrequencyLog - kMinFrequencyLog) * (j + 1) / (n + 1);
            }
            if (n > 0) {
                bandItems.front()->type = EqBandItem::kLowShelfHO;
                bandItems.back()->type = EqBandItem::kHighShelfHO;
            }
        }
        const int32_t gridSize = std::max(channels, 2);
        for (std::unique_ptr<EqBandItem>& item : bandItems) item->dynamics.ResizeLinkGrid(gridSize);
    }
    bandGraph.points.clear();
    for (std::unique_ptr<EqBandItem>& item : bandItems) {
        item->RefreshCopies();
        bandGraph.points.push_back(item.get());
    }
    bandParameters.owner = this;
    bandParameters.BindToBands();
}

void EqualizerProcessor::StoreSettings(YXMLStore& store) {
    const bool writing = store.IsWriting();
    if (!writing) {
        UpdateBandList(true);
        for (std::unique_ptr<EqBandItem>& item : bandItems) item->enabled = false;
    }
    YXMLStore graph = Section(store, "Graph");
    bandGraph.Store(graph);
    YXMLStore areasStore = Section(store, "Areas");
    areas.Store(areasStore);
    UpdateBandList(false);
    Bool(store, "AutoListenEnabled", listenState.autoListen, false);
    if (highPassFrequency)
        StoreCut(store, "HighPassF", "HighPassType", *highPassFrequency, highPassType, kMinFrequencyLog,
                 &HighPassSlopeName, &FindHighPassSlope);
    if (lowPassFrequency)
        StoreCut(store, "LowPassF", "LowPassType", *lowPassFrequency, lowPassType, kMaxFrequencyLog,
                 &LowPassSlopeName, &FindLowPassSlope);
    if (!writing) updatePending.store(true, std::memory_order_release);
}
