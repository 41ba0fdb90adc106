#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "kernels/YBiquad.h"
#include "modules/dynamics/EqBandFilter.h"

class DynamicsProcessorBase;
class EqBandItem;
class YLock;

// What the equaliser's curve is drawn from: a copy of the built band states
// and of the cut cascades, taken before each paint.
// Threads: filled on the UI thread under the ramp lock; read on the UI thread.
struct EqResponseSource {
    struct Band {
        bool perChannel = false;
        // The first filterCount entries are the band's; the rest keep their
        // storage for the next snapshot.
        std::vector<EqBandFilter> filters;
        int32_t filterCount = 0;
        bool channelEnabled[2] = {true, true};
    };
    int32_t channel = 0;
    double sampleRate = 48000.0;
    // log10 of half the sample rate.
    double top = 4.380211241711606;
    // The first bandCount entries are in use; the list only grows, so that a
    // snapshot reuses the storage of the one before.
    std::vector<Band> bands;
    int32_t bandCount = 0;
    // Set when the graph shows one band item alone (without the cut cascades).
    const EqBandItem* singleItem = nullptr;
    bool highPassOn = false;
    std::array<YBiquad, 10> highPass;
    int32_t highPassCount = 0;
    bool lowPassOn = false;
    std::array<YBiquad, 10> lowPass;
    int32_t lowPassCount = 0;
    bool passFiltersPresent = false;
};

// The magnitude of the whole equaliser curve in dB at x = log10 of a
// frequency; -200 dB at and above half the sample rate and for a silenced
// frequency. Throws "Complex division by zero." for a section whose
// denominator vanishes there.
double EqBandResponseDb(const EqResponseSource& source, double x);

// Per band state, per channel: the band's current total gain in dB.
using EqBandGainArrays = std::vector<std::vector<double>>;
// Makes destination equal to source (count and values).
void CopyBandGainArrays(EqBandGainArrays& destination, const EqBandGainArrays& source);

// The plot rectangle of the curve with its optional scrolling and zoom.
struct EqPlotArea {
    double left = 0, top = 0, right = 1, bottom = 1;
    bool horizontalScroll = false;
    double horizontalPosition = 0, horizontalZoom = 1;
    bool verticalScroll = false;
    double verticalPosition = 0, verticalZoom = 1;
};

// The engine's dB range of the curve: [-range, +range] when the selector is
// set (24 without a range value), else the two whole-number limits.
struct EqShapeRange {
    bool useRange = false;
    const double* range = nullptr;
    int32_t low = -24;
    int32_t high = 24;
};

// The equaliser's curve display: its copy of the engine's bands and its
// axes. Painting belongs to the editor; this holds what it paints from.
// Threads: UI thread.
class EqShapeGraph {
public:
    static constexpr double kMinFrequencyLog = 1.3010299956639813;
    static constexpr double kMaxFrequencyLog = 4.301029995663981;

    // Copies the engine's newest band design (those of singleItem alone when
    // given), cut cascades and band gains for the given channel: the set a
    // rebuild finished for the next block when there is one, else the
    // running set, so that the curve shows what the settings make whether
    // audio runs or not. Holds lock exclusively (the blocks hold it shared)
    // and the hand-over lock meanwhile. The copies go into the storage of the
    // last snapshot, so that the locks cover copying only: a snapshot of an
    // unchanged equaliser allocates nothing. UI thread; waits.
    void TakeSnapshot(DynamicsProcessorBase& processor, YLock* lock, const EqBandItem* singleItem,
                      int32_t channel);
    // Sets the axis state from the plot area and the dB range.
    void SetupAxes(const EqPlotArea& area, const EqShapeRange& range);
    // Axis mappings: pixel column to log10 Hz, dB to pixel row.
    double ColumnToFrequencyLog(double px) const noexcept {
        return (px - left) * decadesPerPixel - negStartX;
    }
    double DbToRow(double db) const noexcept { return (db + negStartDb) * pixelsPerDb + bottom; }

    EqResponseSource source;
    EqBandGainArrays bandGains;

    double low = -24, high = 24;
    double negStartX = 0, pixelsPerDecade = 0, decadesPerPixel = 0, left = 0;
    double negStartDb = 0, pixelsPerDb = 0, dbPerPixel = 0, bottom = 0;
    double inverseFrequencySpan = 0, inverseDbSpan = 0;
};
