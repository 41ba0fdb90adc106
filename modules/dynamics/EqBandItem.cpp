/*
 * Keeps one band's settings and carries them to and from the XML store by way of an EqBandRecord,
 * so that writing and reading share one call. Type codes become keywords on the way out and codes
 * again on the way in. Construction, reset and loading all end in RefreshCopies, because the band
 * rebuild reads the copies and not the live fields.
 */
#include "modules/dynamics/EqBandItem.h"

#include <algorithm>
#include <cmath>

#include "core/YKeywordTable.h"
#include "parameters/YStore.h"

namespace EqBandItemDetail {

const char* const kTypeNames[EqBandItem::kTypeCount] = {
    "Peak",        "PeakAnalog", "BandShelfHO", "BandShelfOrderHO", "LowShelfHO",
    "HighShelfHO", "LowShelf",   "HighShelf",   "LowSlope",         "HighSlope",
    "BandPass",    "Notch",      "LowPass",     "HighPass",         "AllPass"};

// The normalized q of a stored filter Q: ((Q - 20) / 19.95)^4 held to 0..1.
double WidthOfStoredQ(double q) noexcept {
    // NaN is caught first, since std::clamp would let it through.
    if (std::isnan(q)) return kEqDefaultWidth;
    const double r = q * 0.050125313283208024 - 1.0025062656641606;
    const double x = r * r * r * r;
    // Q 20 gives 0, Q 0.05 gives 1 and Q 1 gives (-0.952)^4, about 0.823. An infinite Q ends at 1.
    return std::isfinite(x) ? std::clamp(x, 0.0, 1.0) : 1.0;
}

const YEqBandRecordRules kRules = {&EqBandItem::TypeName,     &EqBandItem::FindType, &WidthOfStoredQ,
                                   EqBandItem::kDefaultOrder, EqBandItem::kMaxOrder, true};

} // namespace EqBandItemDetail

using namespace EqBandItemDetail;

EqBandItem::EqBandItem() {
    // x and y start in the base class, so the copies' own initial zeros need not match them.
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
    // Must follow dynamics.Reset, which sets the depth that depthCopy takes.
    RefreshCopies();
}

void EqBandItem::RefreshCopies() noexcept {
    xCopy = x;
    yCopy = y;
    qCopy = q;
    depthCopy = dynamics.Depth;
}

const char* EqBandItem::TypeName(int32_t code) noexcept {
    // Any code outside 0..14 reads as "Peak", so the result is never null. The table's order must
    // stay that of the Type enum.
    return code >= 0 && code < kTypeCount ? kTypeNames[code] : kTypeNames[0];
}

int32_t EqBandItem::FindType(const YString& text) {
    static YKeywordTable<kTypeCount> table(kTypeNames);
    return table.Find(text);
}

void EqBandItem::Store(YXMLStore& store) {
    YEqPoint::Store(store);
    YEqBandRecord record{q,
                         type,
                         Order,
                         L,
                         R,
                         Mute,
                         harmonicsDepth,
                         harmonicsMaxCount,
                         harmonicsSemitones,
                         harmonicsLinear,
                         harmonicEnabled};
    StoreEqBandRecord(store, record, kRules);
    // The record was filled from the live fields, so only a reading store has anything to bring
    // back.
    if (!store.IsWriting()) {
        // The graph store holds x and y to the graph's ranges; a lone item keeps
        // them finite at least.
        if (!std::isfinite(x)) x = 0.0;
        if (!std::isfinite(y)) y = 0.0;
        q = record.width;
        type = record.type;
        Order = record.order;
        L = record.left;
        R = record.right;
        Mute = record.mute;
        harmonicsDepth = record.harmonicsDepth;
        harmonicsMaxCount = record.harmonicsMaxCount;
        harmonicsSemitones = record.harmonicsSemitones;
        harmonicsLinear = record.harmonicsLinear;
        harmonicEnabled = record.harmonicEnabled;
    }
    BandDynamicsSettingsIO(dynamics, store, kEqDefaultWidth);
    // Waits for the dynamics to load as well, or depthCopy would keep the depth from before the
    // load.
    if (!store.IsWriting()) RefreshCopies();
}
