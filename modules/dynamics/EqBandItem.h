#pragma once
#include <array>
#include <cstdint>

#include "core/YString.h"
#include "dsp/YHarmonics.h"
#include "modules/dynamics/EqBandDynamics.h"

class DynamicsProcessorBase;
struct YXMLStore;

// One band of the dynamics engine's equaliser: a point of the band graph
// (x = log10 of the frequency in Hz, y = gain in dB) with its filter shape,
// harmonic copies, channel switches, mute and dynamic-gain settings. The
// processing copies are what the band rebuild reads; they follow the live
// values after every load and reset and when a parameter ramp ends.
// Threads: UI thread (edits, stores); the band rebuild reads it under the
// equaliser's ramp lock.
class EqBandItem : public YEqPoint {
public:
    // Band types, stored by their keywords ("type").
    enum Type : int32_t {
        kPeak = 0,
        kPeakAnalog = 1,
        kBandShelfHO = 2,
        kBandShelfOrderHO = 3,
        kLowShelfHO = 4,
        kHighShelfHO = 5,
        kLowShelf = 6,
        kHighShelf = 7,
        kLowSlope = 8,
        kHighSlope = 9,
        kBandPass = 10,
        kNotch = 11,
        kLowPass = 12,
        kHighPass = 13,
        kAllPass = 14,
    };
    static constexpr int32_t kTypeCount = 15;
    static constexpr int32_t kHarmonicCount = 16;
    static constexpr int32_t kDefaultOrder = 5;
    // Orders a loaded band keeps: what the filter design can build.
    static constexpr int32_t kMinOrder = 0;
    static constexpr int32_t kMaxOrder = 10;

    EqBandItem();
    ~EqBandItem() override;

    // BandItemSettingsIO: the point keys, the shape, harmonics and channel
    // keys, the "Harmonics" sub-item and the band dynamics, in this element.
    // Values read are held to their ranges; a value that is not finite loads
    // the default. Throws what the XML layer throws.
    void Store(YXMLStore& store) override;
    // The defaults of a placed point (x, y and enabled stay).
    void Reset();
    // The processing copies take the live x, y, q and dynamics depth.
    void RefreshCopies() noexcept;
    // The filter Q of the normalized q.
    double GetQ() const noexcept { return EqWidthToQ(q); }

    static const char* TypeName(int32_t type) noexcept;
    // The code of a keyword (case ignored), or -1.
    static int32_t FindType(const YString& text);

    // Normalized width 0..1: Q = 20 - 19.95 q^(1/4).
    double q = kEqDefaultWidth;
    int32_t type = kPeak;
    int32_t Order = kDefaultOrder;
    bool L = true;
    bool R = true;
    bool Mute = false;
    // The processor whose graph holds the item; set by its creator.
    DynamicsProcessorBase* owner = nullptr;
    // Band position, for the per-band records.
    int32_t index = 0;
    double xCopy = 0.0;
    double yCopy = 0.0;
    double qCopy = kEqDefaultWidth;
    double depthCopy = 0.0;
    double harmonicsDepth = 0.0;
    int32_t harmonicsMaxCount = kHarmonicCount;
    double harmonicsSemitones = 12.0;
    std::array<bool, kHarmonicCount> harmonicEnabled{true, true, true, true, true, true, true, true,
                                                     true, true, true, true, true, true, true, true};
    bool harmonicsLinear = false;
    EqBandDynamics dynamics;
};
