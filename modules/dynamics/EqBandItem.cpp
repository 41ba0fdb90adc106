#include "modules/dynamics/EqBandItem.h"

#include <algorithm>
#include <cmath>

#include "core/YKeywordTable.h"
#include "dsp/YAttributeStore.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YStore.h"

namespace EqBandItemDetail {

const char* const kTypeNames[EqBandItem::kTypeCount] = {
    "Peak",        "PeakAnalog", "BandShelfHO", "BandShelfOrderHO", "LowShelfHO",
    "HighShelfHO", "LowShelf",   "HighShelf",   "LowSlope",         "HighSlope",
    "BandPass",    "Notch",      "LowPass",     "HighPass",         "AllPass"};

using namespace YAttributeStore;

double ReadReal(const YXMLStore& store, const char* key, double fallback, double low, double high) {
    const YVariant* v = Find(*store.item, key);
    const double number = v ? v->GetDouble() : fallback;
    return std::isfinite(number) ? std::clamp(number, low, high) : fallback;
}

int32_t ReadInt(const YXMLStore& store, const char* key, int32_t fallback, int32_t low, int32_t high) {
    const YVariant* v = Find(*store.item, key);
    if (!v) return fallback;
    const double number = v->GetDouble();
    if (!std::isfinite(number)) return fallback;
    return int32_t(std::clamp(std::trunc(number), double(low), double(high)));
}

bool ReadBool(const YXMLStore& store, const char* key, bool fallback) {
    const YVariant* v = Find(*store.item, key);
    return v ? v->GetBool() : fallback;
}

// The normalized q of a stored filter Q: ((Q - 20) / 19.95)^4 held to 0..1.
double WidthOfStoredQ(double q) {
    if (std::isnan(q)) return kEqDefaultWidth;
    const double r = q * 0.050125313283208024 - 1.0025062656641606;
    const double x = r * r * r * r;
    return std::isfinite(x) ? std::clamp(x, 0.0, 1.0) : 1.0;
}

} // namespace EqBandItemDetail

using namespace EqBandItemDetail;

EqBandItem::EqBandItem() {
    RefreshCopies();
}

EqBandItem::~EqBandItem() = default;

void EqBandItem::Reset() {
    q = kEqDefaultWidth;
    type = kPeak;
    Order = kDefaultOrder;
    harmonicsDepth = 0.0;
    harmonicsMaxCount = kHarmonicCount;
    harmonicsSemitones = 12.0;
    harmonicEnabled.fill(true);
    harmonicsLinear = false;
    L = true;
    R = true;
    Mute = false;
    dynamics.Reset(kEqDefaultWidth);
    RefreshCopies();
}

void EqBandItem::RefreshCopies() noexcept {
    xCopy = x;
    yCopy = y;
    qCopy = q;
    depthCopy = dynamics.Depth;
}

const char* EqBandItem::TypeName(int32_t code) noexcept {
    return code >= 0 && code < kTypeCount ? kTypeNames[code] : kTypeNames[0];
}

int32_t EqBandItem::FindType(const YString& text) {
    static YKeywordTable<kTypeCount> table(kTypeNames);
    return table.Find(text);
}

void EqBandItem::Store(YXMLStore& store) {
    YEqPoint::Store(store);
    static const YString kHarmonicsItem = YString::Static("Harmonics");
    static const YString kItemPrefix = YString::Static("Item");
    if (store.IsWriting()) {
        if (std::fabs(19.292893218813454 - 19.95 * std::pow(std::max(q, 0.0), 0.25)) > 1e-5)
            Set(*store.item, "q", RealValue(GetQ()));
        if (type != kPeak) Set(*store.item, "type", TextValue(YString::Static(TypeName(type))));
        if (Order != kDefaultOrder) Set(*store.item, "Order", IntValue(Order));
        if (std::fabs(harmonicsDepth) >= 1e-10)
            Set(*store.item, "Harmonics.Depth", RealValue(harmonicsDepth));
        if (harmonicsMaxCount != kHarmonicCount)
            Set(*store.item, "Harmonics.MaxCount", IntValue(harmonicsMaxCount));
        if (std::fabs(harmonicsSemitones - 12.0) >= 1e-10)
            Set(*store.item, "Harmonics.Semitones", RealValue(harmonicsSemitones));
        if (harmonicsLinear) Set(*store.item, "Harmonics.Linear", BoolValue(true));
        if (!L) Set(*store.item, "L", BoolValue(false));
        if (!R) Set(*store.item, "R", BoolValue(false));
        if (Mute) Set(*store.item, "Mute", BoolValue(true));
        YXMLItem& harmonics = store.item->GetOrAddSubItem(kHarmonicsItem);
        YXMLStore sub = MakeSubStore(store, harmonics);
        StoreBoolArray16(sub, harmonicEnabled.data(), kItemPrefix, 0, true);
        if (harmonics.GetAttributeCount() == 0 && harmonics.GetSubItemCount() == 0) harmonics.Delete();
        BandDynamicsSettingsIO(dynamics, store, kEqDefaultWidth);
        return;
    }
    // The graph store holds x and y to the graph's ranges; a lone item keeps
    // them finite at least.
    if (!std::isfinite(x)) x = 0.0;
    if (!std::isfinite(y)) y = 0.0;
    const YVariant* storedQ = Find(*store.item, "q");
    q = storedQ ? WidthOfStoredQ(storedQ->GetDouble()) : kEqDefaultWidth;
    const YVariant* typeText = Find(*store.item, "type");
    type = typeText ? std::max(FindType(typeText->GetString()), 0) : kPeak;
    Order = ReadInt(store, "Order", kDefaultOrder, kMinOrder, kMaxOrder);
    harmonicsDepth = ReadReal(store, "Harmonics.Depth", 0.0, -1.0, 1.0);
    harmonicsMaxCount = ReadInt(store, "Harmonics.MaxCount", kHarmonicCount, 0, kHarmonicCount);
    harmonicsSemitones = ReadReal(store, "Harmonics.Semitones", 12.0, 1.0, 48.0);
    harmonicsLinear = ReadBool(store, "Harmonics.Linear", false);
    L = ReadBool(store, "L", true);
    R = ReadBool(store, "R", true);
    Mute = ReadBool(store, "Mute", false);
    if (YXMLItem* harmonics = store.item->FindSubItem(kHarmonicsItem)) {
        YXMLStore sub = MakeSubStore(store, *harmonics);
        StoreBoolArray16(sub, harmonicEnabled.data(), kItemPrefix, 0, true);
    }
    BandDynamicsSettingsIO(dynamics, store, kEqDefaultWidth);
    RefreshCopies();
}
