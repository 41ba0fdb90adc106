#include "dsp/YFollowerSettings.h"

#include <algorithm>
#include <cmath>

#include "core/YKeywordTable.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"

namespace YFollowerSettingsDetail {

const char* const kReleaseTimeModes[] = {"Manual",   "Automatic", "Automatic fast",
                                         "Linear 1", "Linear 2",  "Opto"};
const char* const kShapes[] = {"Slowest", "Slow",    "Medium", "Fast",
                               "Fastest", "Extreme", "Custom", "Custom (logarithmic)"};
YKeywordTable<6> releaseTimeModes(kReleaseTimeModes);
YKeywordTable<8> shapes(kShapes);

// One real key: written when it differs from its default by 1e-10 or more;
// read back held to 0..longest, a non-finite value reading as the default.
void StoreTime(YXMLItem& item, bool writing, const char* key, double& value, double byDefault,
               double longest) {
    const YHashedString name(key);
    if (writing) {
        if (std::fabs(value - byDefault) >= 1e-10) {
            YVariant number;
            number.SetDouble(value);
            item.SetAttribute(name, number);
        }
        return;
    }
    if (!item.HasAttribute(name)) {
        value = byDefault;
        return;
    }
    const double read = item.GetAttribute().GetDouble();
    value = std::isfinite(read) ? std::clamp(read, 0.0, longest) : byDefault;
}

// A real key that is not a time: only non-finite values are refused.
void StoreReal(YXMLItem& item, bool writing, const char* key, double& value, double byDefault) {
    const YHashedString name(key);
    if (writing) {
        if (std::fabs(value - byDefault) >= 1e-10) {
            YVariant number;
            number.SetDouble(value);
            item.SetAttribute(name, number);
        }
        return;
    }
    const double read = item.HasAttribute(name) ? item.GetAttribute().GetDouble() : byDefault;
    value = std::isfinite(read) ? read : byDefault;
}

// A boolean is written only when it differs from what a missing key reads.
void StoreBool(YXMLItem& item, bool writing, const char* key, bool& value, bool whenMissing) {
    const YHashedString name(key);
    if (writing) {
        if (value != whenMissing) {
            YVariant flag;
            flag.SetInt8(value ? 1 : 0);
            item.SetAttribute(name, flag);
        }
        return;
    }
    value = item.HasAttribute(name) ? item.GetAttribute().GetBool() : whenMissing;
}

// An enumeration as its keyword text. Read: an empty text gives the default;
// a found index below `lowest` (not found, or a value that reads as the
// default) gives the default.
template <int32_t N>
void StoreMode(YXMLItem& item, bool writing, const char* key, int32_t& value, int32_t byDefault,
               YKeywordTable<N>& table, int32_t lowest) {
    const YHashedString name(key);
    if (writing) {
        if (value != byDefault && value >= 0 && value < N) {
            YVariant text;
            text.SetText(YString::Static(table.Keyword(value)));
            item.SetAttribute(name, text);
        }
        return;
    }
    value = byDefault;
    if (!item.HasAttribute(name)) return;
    const YString text = item.GetAttribute().GetString();
    if (text.Length() == 0) return;
    const int32_t found = table.Find(text);
    if (found >= lowest) value = found;
}

} // namespace YFollowerSettingsDetail

void YFollowerSettings::SetDefaults() noexcept {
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
    StoreTime(item, writing, "Attack", Attack, byDefault.Attack, kLongestTime);
    StoreTime(item, writing, "Release", Release, byDefault.Release, kLongestTime);
    StoreTime(item, writing, "ReleaseMin", ReleaseMin, byDefault.ReleaseMin, kLongestTime);
    StoreReal(item, writing, "AutoReleaseSpeed", AutoReleaseSpeed, byDefault.AutoReleaseSpeed);
    StoreReal(item, writing, "Threshold", Threshold, byDefault.Threshold);
    StoreTime(item, writing, "RMSLength", RMSLength, byDefault.RMSLength, kLongestWindow);
    StoreTime(item, writing, "PeakHold", PeakHold, byDefault.PeakHold, kLongestWindow);
    StoreBool(item, writing, "TrueRMS", TrueRMS, true);
    StoreBool(item, writing, "TrueHold", TrueHold, false);
    StoreBool(item, writing, "LimitLevel", LimitLevel, false);
    StoreMode(item, writing, "ReleaseTimeMode", ReleaseTimeMode, int32_t(kManual), releaseTimeModes, 1);
    StoreMode(item, writing, "AttackMode", AttackMode, int32_t(kFast), shapes, 0);
    StoreMode(item, writing, "ReleaseMode", ReleaseMode, int32_t(kFast), shapes, 0);
}
