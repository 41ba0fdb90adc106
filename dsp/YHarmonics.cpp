#include "dsp/YHarmonics.h"

#include <algorithm>
#include <cmath>

#include "core/YKeywordTable.h"
#include "dsp/YAttributeStore.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YStore.h"

namespace YHarmonicsDetail {

const char* const kTypeNames[YHarmonics::kTypeCount] = {"Peak",     "PeakAnalog", "LowShelf", "HighShelf",
                                                        "LowPass",  "HighPass",   "LowPass6", "HighPass6",
                                                        "BandPass", "Notch"};

using namespace YAttributeStore;

// The stored real, or fallback when missing or not finite.
double ReadDouble(const YXMLStore& store, const char* key, double fallback) {
    const YVariant* v = Find(*store.item, key);
    if (!v) return fallback;
    const double number = v->GetDouble();
    return std::isfinite(number) ? number : fallback;
}

bool ReadBool(const YXMLStore& store, const char* key, bool fallback) {
    const YVariant* v = Find(*store.item, key);
    return v ? v->GetBool() : fallback;
}

int32_t ReadInt(const YXMLStore& store, const char* key, int32_t fallback) {
    const YVariant* v = Find(*store.item, key);
    return v ? v->GetInt() : fallback;
}

bool TextIsOn(const YString& text) {
    return !text.IsEmpty() && text[0] != u'0';
}

} // namespace YHarmonicsDetail

using namespace YHarmonicsDetail;

double EqWidthToQ(double width) noexcept {
    return 20.0 - 19.95 * std::pow(std::max(width, 0.0), 0.25);
}

double EqQToWidth(double q) noexcept {
    if (std::isnan(q)) return kEqDefaultWidth;
    if (q >= 20.0) return 0.0;
    if (q <= 0.05) return 1.0;
    const double r = (20.0 - q) / 19.95;
    return std::clamp(r * r * r * r, 0.0, 1.0);
}

void YEqPoint::Store(YXMLStore& store) {
    if (store.IsWriting()) {
        if (std::fabs(x) >= 1e-10) Set(*store.item, "X", RealValue(x));
        if (std::fabs(y) >= 1e-10) Set(*store.item, "Y", RealValue(y));
        if (!enabled) Set(*store.item, "Enabled", BoolValue(false));
        return;
    }
    x = ReadDouble(store, "X", 0.0);
    y = ReadDouble(store, "Y", 0.0);
    enabled = ReadBool(store, "Enabled", true);
}

const char* YHarmonics::TypeName(int32_t index) noexcept {
    return index >= 0 && index < kTypeCount ? kTypeNames[index] : kTypeNames[0];
}

int32_t YHarmonics::FindType(const YString& name) {
    static YKeywordTable<kTypeCount> table(kTypeNames);
    return table.Find(name);
}

void YHarmonics::TakeOverAppliedValues() noexcept {
    appliedX = x;
    appliedY = y;
    appliedWidth = width;
    appliedDynamicGain = dynamicGain;
}

void YHarmonics::Store(YXMLStore& store) {
    YEqPoint::Store(store);
    static const YString kHarmonicsItem = YString::Static("Harmonics");
    static const YString kItemPrefix = YString::Static("Item");
    if (store.IsWriting()) {
        if (std::fabs(19.292893218813454 - 19.95 * std::pow(std::max(width, 0.0), 0.25)) > 1e-5)
            Set(*store.item, "q", RealValue(GetQ()));
        if (type != 0) {
            Set(*store.item, "type", TextValue(YString::Static(TypeName(type))));
        }
        if (order != 0) Set(*store.item, "Order", IntValue(order));
        if (std::fabs(harmonicsDepth) >= 1e-10)
            Set(*store.item, "Harmonics.Depth", RealValue(harmonicsDepth));
        if (harmonicsMaxCount != kHarmonicCount)
            Set(*store.item, "Harmonics.MaxCount", IntValue(harmonicsMaxCount));
        if (std::fabs(harmonicsSemitones - 12.0) >= 1e-10)
            Set(*store.item, "Harmonics.Semitones", RealValue(harmonicsSemitones));
        if (harmonicsLinear) Set(*store.item, "Harmonics.Linear", BoolValue(true));
        if (!left) Set(*store.item, "L", BoolValue(false));
        if (!right) Set(*store.item, "R", BoolValue(false));
        if (mute) Set(*store.item, "Mute", BoolValue(true));
        YXMLItem& harmonics = store.item->GetOrAddSubItem(kHarmonicsItem);
        YXMLStore sub = MakeSubStore(store, harmonics);
        StoreBoolArray16(sub, harmonicEnabled.data(), kItemPrefix, 0, true);
        if (harmonics.GetAttributeCount() == 0 && harmonics.GetSubItemCount() == 0) harmonics.Delete();
        return;
    }
    const YVariant* q = Find(*store.item, "q");
    width = q ? EqQToWidth(q->GetDouble()) : kEqDefaultWidth;
    const YVariant* typeText = Find(*store.item, "type");
    type = typeText ? std::max(FindType(typeText->GetString()), 0) : 0;
    order = std::clamp(ReadInt(store, "Order", 0), 0, kMaxOrder);
    harmonicsDepth = std::clamp(ReadDouble(store, "Harmonics.Depth", 0.0), -1.0, 1.0);
    harmonicsMaxCount = std::clamp(ReadInt(store, "Harmonics.MaxCount", kHarmonicCount), 0, kHarmonicCount);
    harmonicsSemitones = std::clamp(ReadDouble(store, "Harmonics.Semitones", 12.0), 1.0, 48.0);
    harmonicsLinear = ReadBool(store, "Harmonics.Linear", false);
    left = ReadBool(store, "L", true);
    right = ReadBool(store, "R", true);
    mute = ReadBool(store, "Mute", false);
    if (YXMLItem* harmonics = store.item->FindSubItem(kHarmonicsItem)) {
        YXMLStore sub = MakeSubStore(store, *harmonics);
        StoreBoolArray16(sub, harmonicEnabled.data(), kItemPrefix, 0, true);
    }
    TakeOverAppliedValues();
}

void StoreBoolArray16(YXMLStore& store, bool* flags, const YString& prefix, int32_t first, bool defaultOn) {
    YXMLItem& item = *store.item;
    for (int32_t i = 0; i < YHarmonics::kHarmonicCount; i++) {
        YString name = prefix;
        name.Append(YString::FromInteger(int64_t(first) + i));
        const YHashedString key = Key(name);
        if (store.IsWriting()) {
            if (flags[i] != defaultOn) item.SetAttribute(key, BoolValue(flags[i]));
            continue;
        }
        if (YXMLItem* sub = item.FindSubItem(name)) {
            flags[i] = TextIsOn(sub->GetRequiredAttribute(Key("value")).GetString());
        } else if (const YXMLAttribute* attribute = item.FindAttribute(key)) {
            flags[i] = TextIsOn(attribute->GetValue().GetString());
        } else {
            flags[i] = defaultOn;
        }
    }
}
