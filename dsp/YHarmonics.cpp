/*
 * Saves and loads equaliser points and bands, and converts between a band's normalized width and
 * its filter Q. YHarmonics::Store handles the point part first, then passes a copy of the band
 * through StoreEqBandRecord and, on a load, copies the result back. The record code takes type
 * names, order limits and Q conversion from a rules table, so equalisers with different rules can
 * share it.
 */
#include "dsp/YHarmonics.h"

#include <algorithm>
#include <cmath>

#include "core/YKeywordTable.h"
#include "dsp/YAttributeStore.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YStore.h"

namespace YHarmonicsDetail {

// A name's position is the band's type number, which TypeName and FindType both rely on. The names
// are what gets stored, so renaming one makes saved bands of that type load as type 0.
const char* const kTypeNames[YHarmonics::kTypeCount] = {"Peak",     "PeakAnalog", "LowShelf", "HighShelf",
                                                        "LowPass",  "HighPass",   "LowPass6", "HighPass6",
                                                        "BandPass", "Notch"};

using namespace YAttributeStore;

// A whole number written when it differs from the default; read held to
// low..high, cut from a real when cut is set (see YEqBandRecordRules).
void WholeNumber(YXMLStore& store, const char* key, int32_t& value, int32_t defaultValue, int32_t low,
                 int32_t high, bool cut) {
    if (store.IsWriting() || !cut) {
        Int(store, key, value, defaultValue, low, high);
        return;
    }
    const YVariant* v = Find(*store.item, key);
    const double number = v ? v->GetDouble() : 0.0;
    // The clamp works on doubles before the cast, because converting a double outside the int32_t
    // range is undefined. With limits 0..15, 15.9 reads as 15 and 1e12 as 15.
    value = v && std::isfinite(number) ? int32_t(std::clamp(std::trunc(number), double(low), double(high)))
                                       : defaultValue;
}

const YEqBandRecordRules kRules = {
    &YHarmonics::TypeName, &YHarmonics::FindType, &EqQToWidth, 0, YHarmonics::kMaxOrder, false};

bool TextIsOn(const YString& text) {
    return !text.IsEmpty() && text[0] != u'0';
}

} // namespace YHarmonicsDetail

using namespace YHarmonicsDetail;

double EqWidthToQ(double width) noexcept {
    // A negative width is raised to 0 first, since its fourth root would be NaN. Example: width
    // 0.0625 has the root 0.5 and gives 20 - 9.975 = 10.025.
    return 20.0 - 19.95 * std::pow(std::max(width, 0.0), 0.25);
}

double EqQToWidth(double q) noexcept {
    // NaN has to be caught first: it fails both comparisons below and would come out of the clamp
    // as NaN.
    if (std::isnan(q)) return kEqDefaultWidth;
    if (q >= 20.0) return 0.0;
    if (q <= 0.05) return 1.0;
    // Inverse of EqWidthToQ: Q 10.025 gives r = 0.5, and its fourth power is 0.0625 again.
    const double r = (20.0 - q) / 19.95;
    return std::clamp(r * r * r * r, 0.0, 1.0);
}

void YEqPoint::Store(YXMLStore& store) {
    Real(store, "X", x, 0.0);
    Real(store, "Y", y, 0.0);
    Bool(store, "Enabled", enabled, true);
}

const char* YHarmonics::TypeName(int32_t index) noexcept {
    // An index out of range reads as the first name, "Peak", so the result is never null.
    return index >= 0 && index < kTypeCount ? kTypeNames[index] : kTypeNames[0];
}

int32_t YHarmonics::FindType(const YString& name) {
    // Built on the first call and then shared by all later ones.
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
    // The initialisers go by position and must follow the member order of YEqBandRecord. Several
    // neighbours have the same type, so a swapped pair would still compile.
    YEqBandRecord record{width,
                         type,
                         order,
                         left,
                         right,
                         mute,
                         harmonicsDepth,
                         harmonicsMaxCount,
                         harmonicsSemitones,
                         harmonicsLinear,
                         harmonicEnabled};
    StoreEqBandRecord(store, record, kRules);
    // A save leaves the band untouched; only a load has anything to copy back.
    if (store.IsWriting()) return;
    width = record.width;
    type = record.type;
    order = record.order;
    left = record.left;
    right = record.right;
    mute = record.mute;
    harmonicsDepth = record.harmonicsDepth;
    harmonicsMaxCount = record.harmonicsMaxCount;
    harmonicsSemitones = record.harmonicsSemitones;
    harmonicsLinear = record.harmonicsLinear;
    harmonicEnabled = record.harmonicEnabled;
    // Comes last, so that the applied values pick up the point's X and Y as well as the loaded
    // width.
    TakeOverAppliedValues();
}

void StoreEqBandRecord(YXMLStore& store, YEqBandRecord& r, const YEqBandRecordRules& rules) {
    static const YString kHarmonicsItem = YString::Static("Harmonics");
    static const YString kItemPrefix = YString::Static("Item");
    const bool writing = store.IsWriting();
    if (writing) {
        // The constant is 20 - 1/sqrt(2), so the difference is the band's Q minus the default Q.
        // Within 1e-5 the key is left out, and a load then restores exactly kEqDefaultWidth.
        if (std::fabs(19.292893218813454 - 19.95 * std::pow(std::max(r.width, 0.0), 0.25)) > 1e-5)
            Set(*store.item, "q", RealValue(EqWidthToQ(r.width)));
        if (r.type != 0) Set(*store.item, "type", TextValue(YString::Static(rules.typeName(r.type))));
    } else {
        const YVariant* q = Find(*store.item, "q");
        r.width = q ? rules.widthOfQ(q->GetDouble()) : kEqDefaultWidth;
        const YVariant* typeText = Find(*store.item, "type");
        // An unknown name is found as -1 and becomes type 0, so the type never turns negative.
        r.type = typeText ? std::max(rules.findType(typeText->GetString()), 0) : 0;
    }
    WholeNumber(store, "Order", r.order, rules.defaultOrder, 0, rules.maxOrder, rules.cutWholeNumbers);
    Real(store, "Harmonics.Depth", r.harmonicsDepth, 0.0, -1.0, 1.0);
    WholeNumber(store, "Harmonics.MaxCount", r.harmonicsMaxCount, YHarmonics::kHarmonicCount, 0,
                YHarmonics::kHarmonicCount, rules.cutWholeNumbers);
    Real(store, "Harmonics.Semitones", r.harmonicsSemitones, 12.0, 1.0, 48.0);
    Bool(store, "Harmonics.Linear", r.harmonicsLinear, false);
    Bool(store, "L", r.left, true);
    Bool(store, "R", r.right, true);
    Bool(store, "Mute", r.mute, false);
    if (writing) {
        YXMLItem& harmonics = store.item->GetOrAddSubItem(kHarmonicsItem);
        YXMLStore sub = MakeSubStore(store, harmonics);
        StoreBoolArray16(sub, r.harmonicEnabled.data(), kItemPrefix, 0, true);
        // The sub-item had to exist before the switches could be written. If all are on, nothing
        // was stored in it, and an item that is still empty is removed again.
        if (harmonics.GetAttributeCount() == 0 && harmonics.GetSubItemCount() == 0) harmonics.Delete();
        return;
    }
    if (YXMLItem* harmonics = store.item->FindSubItem(kHarmonicsItem)) {
        YXMLStore sub = MakeSubStore(store, *harmonics);
        StoreBoolArray16(sub, r.harmonicEnabled.data(), kItemPrefix, 0, true);
    }
}

void StoreBoolArray16(YXMLStore& store, bool* flags, const YString& prefix, int32_t first, bool defaultOn) {
    YXMLItem& item = *store.item;
    for (int32_t i = 0; i < YHarmonics::kHarmonicCount; i++) {
        YString name = prefix;
        // Prefix "Item" with first 0 gives "Item0" to "Item15". The sum is formed in 64 bits, so a
        // large first cannot overflow.
        name.Append(YString::FromInteger(int64_t(first) + i));
        if (store.IsWriting()) {
            if (flags[i] != defaultOn) item.SetAttribute(Key(name), BoolValue(flags[i]));
            continue;
        }
        const YVariant* stored = FindElement(item, name);
        flags[i] = stored ? TextIsOn(stored->GetString()) : defaultOn;
    }
}
