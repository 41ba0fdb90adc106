#pragma once
#include <cstdint>
#include <vector>

#include "core/YString.h"
#include "parameters/envelope/YEnvelope.h"

class EqBandItem;
struct YXMLStore;

// The dynamic-gain settings of one equaliser band: how much the band's gain
// follows its own detector, the detector's times and source, the channel
// link and an optional gain curve. A plain record inside its band item.
// Threads: edited, stored and loaded on the UI thread; the band rebuild reads
// it under the equaliser's ramp lock.
class EqBandDynamics {
public:
    // What the detector measures ("Dynamics.Mode").
    enum Mode : int32_t { kFilteredCompensated = 0, kFiltered = 1, kEntireSpectrum = 2 };
    // How the detected level becomes gain ("Dynamics.Shape").
    enum Shape : int32_t { kLinear = 0, kSquared = 1, kLogarithmic = 2 };
    static constexpr int32_t kModeCount = 3;
    static constexpr int32_t kShapeCount = 3;
    // Grids of more channels than this are stored with separated names
    // ("LinkGrid1_11"), since the joined ones collide from 11 channels on.
    static constexpr int32_t kJoinedLinkGridChannels = 10;

    EqBandDynamics();
    EqBandDynamics(const EqBandDynamics&) = delete;
    EqBandDynamics& operator=(const EqBandDynamics&) = delete;

    // Every field to its reset value; the detector filters take defaultQ.
    void Reset(double defaultQ);
    // The link grid becomes n rows of n, keeping the cells that remain; new
    // cells are 1 (fully linked).
    void ResizeLinkGrid(int32_t n);
    // Link weight of channel column as heard by channel row; 1 outside the grid.
    float LinkWeight(int32_t row, int32_t column) const noexcept;

    static const char* ModeName(int32_t mode) noexcept;
    static const char* ShapeName(int32_t shape) noexcept;
    // The code of a keyword (case ignored), or -1.
    static int32_t FindMode(const YString& text);
    static int32_t FindShape(const YString& text);

    bool Enabled = true;
    // The item that holds the record; set by the band rebuild, not stored.
    EqBandItem* item = nullptr;
    double Depth = 0.0;
    // Seconds; 0 lets the band rebuild choose from the band frequency.
    double Attack = 0.0;
    double Release = 0.0;
    double RMSLength = 0.002;
    double PeakHold = 0.002;
    double Threshold = 0.0;
    double LevelGain = 0.0;
    double LinkChannels = 1.0;
    double DetectorDelay = 0.0;
    double Transient = 0.0;
    // Row i, column j: weight of channel j in channel i's detector.
    std::vector<std::vector<float>> LinkGrid;
    bool LinkGridEnabled = false;
    int32_t Mode = kFilteredCompensated;
    int32_t Shape = kSquared;
    bool InputMeasurement = false;
    bool SideChain = false;
    // Detector band-pass: log10 of Hz and normalized q.
    double HighPass = 1.3010299956639813;
    double HighPassQ = 0.8746168546108438;
    double LowPass = 4.301029995663981;
    double LowPassQ = 0.8746168546108438;
    bool BandPassEnabled = false;
    YEnvelope GainShape;
    bool GainShapeEnabled = false;
    double GainShapeShift = 0.0;
    double GainShapeScale = 1.0;
    bool HarmonicsByFundamental = false;
};

// Writes or reads the record in the band's own element; defaultQ is what the
// detector filter Qs leave out and load when absent. Values read are held to
// the ranges of their parameters, and a value that is not finite loads the
// default. Throws what the XML layer throws.
void BandDynamicsSettingsIO(EqBandDynamics& dynamics, YXMLStore& store, double defaultQ);
