/*
 * Loads and saves the equalizer's bands, areas, listen switch and pass filters, and keeps the band
 * list in step with bandCount. StoreSettings serves both directions, and the store's writing state
 * picks between them. A load first resets the band list, then reads the sections, renews the
 * copies and bindings, and finally raises updatePending. Slopes are stored as keywords, which the
 * name and find functions translate from and to indices.
 */
#include <algorithm>
#include <cmath>

#include "dsp/YAttributeStore.h"
#include "dsp/YEqCutFilters.h"
#include "io/xml/YXMLItem.h"
#include "modules/dynamics/EqualizerProcessor.h"
#include "parameters/YParameterKinds.h"
#include "parameters/YStore.h"

namespace EqualizerProcessorSettingsDetail {

// What an empty or unknown slope keyword loads: "HP 12" / "LP 12".
constexpr int32_t kFallbackSlope = 2;

using namespace YAttributeStore;

// The sub-item is added when absent, on loading as well, so a missing section reads as an empty
// one.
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
    // Saving ends here, so it never writes back into the parameters.
    if (store.IsWriting()) {
        if (type) Set(*store.item, typeKey, TextValue(YString::Static(name(type->GetIndex()))));
        return;
    }
    // The loaded frequency goes to both the member and the current value so that the two agree.
    frequency.Member().SetValue(value);
    frequency.SetCurrentValue(value);
    if (!type) return;
    const YVariant* text = Find(*store.item, typeKey);
    if (!text) return;
    const int32_t index = find(text->GetString());
    // A negative index means the keyword was not found; passed on as it is, it would select a step
    // outside the list.
    type->Member().SelectStep(index >= 0 ? index : kFallbackSlope);
}

} // namespace EqualizerProcessorSettingsDetail

using namespace EqualizerProcessorSettingsDetail;

// The slope keywords are the band equaliser's cut filter keywords.
static_assert(EqualizerProcessor::kSlopeCount == YEqCutFilters::kTypeCount);

// A static function, so its address can serve both as SlopeList's template argument and as
// StoreCut's name callback.
const char* EqualizerProcessor::HighPassSlopeName(int32_t index) noexcept {
    return YEqCutFilters::HighPassTypeName(index);
}

const char* EqualizerProcessor::LowPassSlopeName(int32_t index) noexcept {
    return YEqCutFilters::LowPassTypeName(index);
}

int32_t EqualizerProcessor::FindHighPassSlope(const YString& text) {
    return YEqCutFilters::FindHighPassType(text);
}

int32_t EqualizerProcessor::FindLowPassSlope(const YString& text) {
    return YEqCutFilters::FindLowPassType(text);
}

void EqualizerProcessor::UpdateBandList(bool force) {
    // A negative count becomes 0; cast to size_t in the resize below, it would turn into a huge
    // number.
    const int32_t n = std::max(bandCount, 0);
    if (force || BandItemCount() != n) {
        while (BandItemCount() < n) {
            auto item = std::make_unique<EqBandItem>();
            item->owner = this;
            // Read before the push_back, so the index equals the position the item is about to
            // take.
            item->index = BandItemCount();
            bandItems.push_back(std::move(item));
        }
        // Shrinking destroys the surplus bands, which leaves stale pointers in bandGraph.points
        // until they are rebuilt below.
        bandItems.resize(size_t(n));
        if (n == 3) {
            struct Layout {
                double x, y;
                int32_t type;
            };
            // x is log10 of the frequency: 2.301 is 200 Hz and 4.0 is 10 kHz. The middle, 0.5 *
            // 2.301 + 2.0 = 3.151, is halfway between them on the log scale, about 1414 Hz.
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
                // Spaces the bands evenly inside the log range, never on its ends: with n = 5 they
                // sit at 1/6 to 5/6 of it, and only index 2 starts enabled.
                item.x = kMinFrequencyLog + (kMaxFrequencyLog - kMinFrequencyLog) * (j + 1) / (n + 1);
            }
            // front() and back() need a non-empty list. With a single band both are the same item,
            // and the high shelf, assigned last, stays.
            if (n > 0) {
                bandItems.front()->type = EqBandItem::kLowShelfHO;
                bandItems.back()->type = EqBandItem::kHighShelfHO;
            }
        }
        const int32_t gridSize = std::max(channels, 2);
        for (std::unique_ptr<EqBandItem>& item : bandItems) item->dynamics.ResizeLinkGrid(gridSize);
    }
    // The graph only borrows the bands that bandItems owns, so its points are rebuilt on each
    // call, even when the count was right.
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
        // The default layout may enable its middle band; switching all off keeps a band on only if
        // the settings say so.
        for (std::unique_ptr<EqBandItem>& item : bandItems) item->enabled = false;
    }
    YXMLStore graph = Section(store, "Graph");
    bandGraph.Store(graph);
    YXMLStore areasStore = Section(store, "Areas");
    areas.Store(areasStore);
    // Not forced, as that would reset the bands just loaded.
    UpdateBandList(false);
    Bool(store, "AutoListenEnabled", listenState.autoListen, false);
    if (highPassFrequency)
        StoreCut(store, "HighPassF", "HighPassType", *highPassFrequency, highPassType, kMinFrequencyLog,
                 &HighPassSlopeName, &FindHighPassSlope);
    if (lowPassFrequency)
        StoreCut(store, "LowPassF", "LowPassType", *lowPassFrequency, lowPassType, kMaxFrequencyLog,
                 &LowPassSlopeName, &FindLowPassSlope);
    // Raised last with release order, so a thread that acquires the flag also sees the loaded
    // values.
    if (!writing) updatePending.store(true, std::memory_order_release);
}
