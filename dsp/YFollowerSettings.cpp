/*
 * Moves a follower's settings between the record and the attributes of an XML item. Store runs the
 * same list of keys in both directions, and the store's mode decides whether a field is written or
 * read. Numbers and switches go through the attribute store, modes through StoreMode as keyword
 * text. A default-constructed record supplies most of the defaults.
 */
#include "dsp/YFollowerSettings.h"

#include <algorithm>
#include <cmath>

#include "core/YKeywordTable.h"
#include "dsp/YAttributeStore.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"

namespace YFollowerSettingsDetail {

// An entry's index is its enumeration value, so the order must match the header's. The texts
// themselves are what gets stored: after a rename, older stored text reads as the default.
const char* const kReleaseTimeModes[] = {"Manual",   "Automatic", "Automatic fast",
                                         "Linear 1", "Linear 2",  "Opto"};
const char* const kShapes[] = {"Slowest", "Slow",    "Medium", "Fast",
                               "Fastest", "Extreme", "Custom", "Custom (logarithmic)"};
YKeywordTable<6> releaseTimeModes(kReleaseTimeModes);
YKeywordTable<8> shapes(kShapes);

// An enumeration as its keyword text. Read: an empty text gives the default;
// a found index below `lowest` (not found, or a value that reads as the
// default) gives the default.
template <int32_t N>
void StoreMode(YXMLItem& item, bool writing, const char* key, int32_t& value, int32_t byDefault,
               YKeywordTable<N>& table, int32_t lowest) {
    const YHashedString name(key);
    if (writing) {
        // A value outside the table is left out like the default, so it reads back as the default.
        if (value != byDefault && value >= 0 && value < N) {
            YVariant text;
            text.SetText(YString::Static(table.Keyword(value)));
            item.SetAttribute(name, text);
        }
        return;
    }
    value = byDefault;
    if (!item.HasAttribute(name)) return;
    // GetAttribute takes no name; it relies on the HasAttribute call just before it.
    const YString text = item.GetAttribute().GetString();
    if (text.Length() == 0) return;
    const int32_t found = table.Find(text);
    if (found >= lowest) value = found;
}

} // namespace YFollowerSettingsDetail

void YFollowerSettings::SetDefaults() noexcept {
    // The assignment below resets the whole record, so the rate has to be carried across it.
    const double rate = SampleRate;
    *this = YFollowerSettings();
    SampleRate = rate;
}

const char* YFollowerSettings::ReleaseTimeModeKeyword(int32_t mode) noexcept {
    return mode >= 0 && mode < kReleaseTimeModeCount ? YFollowerSettingsDetail::kReleaseTimeModes[mode] : "";
}

const char* YFollowerSettings::ShapeKeyword(int32_t shape) noexcept {
    return shape >= 0 && shape < kShapeCount ? YFollowerSettingsDetail::kShapes[shape] : "";
}

void YFollowerSettings::Store(YXMLStore& store) {
    using namespace YFollowerSettingsDetail;
    if (!store.item) return;
    YXMLItem& item = *store.item;
    const bool writing = store.IsWriting();
    const YFollowerSettings byDefault;
    namespace S = YAttributeStore;
    S::Real(store, "Attack", Attack, byDefault.Attack, 0.0, kLongestTime);
    S::Real(store, "Release", Release, byDefault.Release, 0.0, kLongestTime);
    S::Real(store, "ReleaseMin", ReleaseMin, byDefault.ReleaseMin, 0.0, kLongestTime);
    S::Real(store, "AutoReleaseSpeed", AutoReleaseSpeed, byDefault.AutoReleaseSpeed);
    S::Real(store, "Threshold", Threshold, byDefault.Threshold);
    S::Real(store, "RMSLength", RMSLength, byDefault.RMSLength, 0.0, kLongestWindow);
    S::Real(store, "PeakHold", PeakHold, byDefault.PeakHold, 0.0, kLongestWindow);
    S::Bool(store, "TrueRMS", TrueRMS, true);
    // The fallback here is false although a new record holds true. A set TrueHold is therefore
    // written, and false is what a missing key means.
    S::Bool(store, "TrueHold", TrueHold, false);
    S::Bool(store, "LimitLevel", LimitLevel, false);
    // With lowest at 1, "Manual" (index 0) is not taken from the table but still reads as kManual,
    // the default.
    StoreMode(item, writing, "ReleaseTimeMode", ReleaseTimeMode, int32_t(kManual), releaseTimeModes, 1);
    StoreMode(item, writing, "AttackMode", AttackMode, int32_t(kFast), shapes, 0);
    StoreMode(item, writing, "ReleaseMode", ReleaseMode, int32_t(kFast), shapes, 0);
}
