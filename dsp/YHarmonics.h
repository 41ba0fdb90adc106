#pragma once
#include <array>
#include <cstdint>

#include "core/YString.h"

struct YXMLStore;

// Band frequencies are kept as base-10 logarithms of Hz: 20 Hz .. 20 kHz.
constexpr double kEqMinFrequencyLog = 1.3010299956639813;
constexpr double kEqMaxFrequencyLog = 4.301029995663981;
// The normalized width of Q = 1/sqrt(2), every band's default.
constexpr double kEqDefaultWidth = 0.8746168546108438;

// A band width w in 0..1 and its filter Q: Q = 20 - 19.95 w^(1/4) (w 0 is
// Q 20, w 1 is Q 0.05).
double EqWidthToQ(double width) noexcept;
// The width of a Q, held to 0..1: a Q of 20 or more gives 0 (the narrowest
// band), one of 0.05 or less (0 and below included) gives 1; NaN gives the
// default width.
double EqQToWidth(double q) noexcept;

// A point of the band equaliser's frequency/gain plane: x = log10 of the
// frequency in Hz, y = gain in dB.
// Threads: the UI thread edits points under the equaliser's lock
// (exclusive); the filter build reads them under the same lock.
class YEqPoint {
public:
    virtual ~YEqPoint() = default;

    // "X", "Y" (written when not 0) and "Enabled" (written when off); a
    // missing key reads its default, a value that is not finite reads 0.
    virtual void Store(YXMLStore& store);

    // The point graph's selection; not stored.
    bool selected = false;
    double x = 0.0;
    double y = 0.0;
    bool enabled = true;
};

// One band of the band equaliser: a point with a filter type, width, order,
// channel switches, mute and a harmonic series (copies of the band at
// harmonics of its frequency, types Peak to HighShelf only). The filter
// build reads the applied values, which follow the current ones after every
// load and reset and when the equaliser applies an edit.
// Threads: as YEqPoint.
class YHarmonics : public YEqPoint {
public:
    static constexpr int32_t kTypeCount = 10;
    static constexpr int32_t kHarmonicCount = 16;
    static constexpr int32_t kMaxOrder = 15;

    YHarmonics() noexcept { TakeOverAppliedValues(); }

    // Writes or reads the band's attributes and its "Harmonics" sub-item.
    // Values read are held to their ranges: width 0..1, "Order" 0..15,
    // "Harmonics.MaxCount" 0..16, depth -1..1, semitones 1..48.
    void Store(YXMLStore& store) override;
    // The applied values become the current X, Y, width and dynamic gain.
    void TakeOverAppliedValues() noexcept;
    double GetQ() const noexcept { return EqWidthToQ(width); }

    // The band type names "Peak" .. "Notch" and the index of a name (case
    // ignored), or -1.
    static const char* TypeName(int32_t index) noexcept;
    static int32_t FindType(const YString& name);

    double width = kEqDefaultWidth;
    int32_t type = 0;
    // Pass, notch and all-pass types: cascaded sections minus one.
    int32_t order = 0;
    bool left = true;
    bool right = true;
    bool mute = false;
    double appliedX = 0.0;
    double appliedY = 0.0;
    double appliedWidth = kEqDefaultWidth;
    double appliedDynamicGain = 0.0;
    // Gain factor from one harmonic copy to the next; 0: no copies.
    double harmonicsDepth = 0.0;
    int32_t harmonicsMaxCount = kHarmonicCount;
    double harmonicsSemitones = 12.0;
    std::array<bool, kHarmonicCount> harmonicEnabled{true, true, true, true, true, true, true, true,
                                                     true, true, true, true, true, true, true, true};
    bool harmonicsLinear = false;
    // The dynamics block's switch and gain in dB (-24 .. 24); stored by the
    // dynamics module's band store, not here.
    bool dynamicsEnabled = false;
    double dynamicGain = 0.0;
};

// The stored record of an equaliser band beside its point: "q" (the filter
// Q of the width), "type", "Order", the "Harmonics.*" keys, "L", "R",
// "Mute" and the "Harmonics" sub-item of the sixteen harmonic switches, each
// written only when it differs from its default. Read values are held to
// their ranges; a missing key or a value that is not finite reads the default.
struct YEqBandRecord {
    double width = kEqDefaultWidth;
    int32_t type = 0;
    int32_t order = 0;
    bool left = true;
    bool right = true;
    bool mute = false;
    double harmonicsDepth = 0.0;
    int32_t harmonicsMaxCount = YHarmonics::kHarmonicCount;
    double harmonicsSemitones = 12.0;
    bool harmonicsLinear = false;
    std::array<bool, YHarmonics::kHarmonicCount> harmonicEnabled{
        true, true, true, true, true, true, true, true, true, true, true, true, true, true, true, true};
};

// What differs between the equalisers that store the record: their type
// keywords, orders, how a stored Q becomes a width and how whole numbers
// read ("Order", "Harmonics.MaxCount").
struct YEqBandRecordRules {
    const char* (*typeName)(int32_t index) noexcept;
    int32_t (*findType)(const YString& name);
    double (*widthOfQ)(double q) noexcept;
    int32_t defaultOrder;
    int32_t maxOrder;
    // True: a whole number reads as a real cut towards zero (not finite:
    // the default); false: as the variant's integer, rounded.
    bool cutWholeNumbers;
};

// Writes or reads the band record in the store's item. Throws what the XML layer throws.
void StoreEqBandRecord(YXMLStore& store, YEqBandRecord& record, const YEqBandRecordRules& rules);

// Sixteen switches as attributes prefix + number (first .. first + 15),
// written only when they differ from the default. A read takes a sub-item of
// that name (its required "value"), else the attribute, else the default; a
// text is off when empty or starting with '0'.
void StoreBoolArray16(YXMLStore& store, bool* flags, const YString& prefix, int32_t first, bool defaultOn);
