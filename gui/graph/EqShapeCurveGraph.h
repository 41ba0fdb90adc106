#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "core/YArray.h"
#include "dsp/YFilterSectionList.h"
#include "graphics/YGeometry.h"
#include "gui/graph/YValueGraph.h"
#include "kernels/YBiquad.h"

class YFilterBandGraph;
class YHarmonics;

// The magnitude response of a band equaliser as a filled curve over a
// logarithmic axis of 20 Hz to 20 kHz (x = log10 of the frequency) and a dB
// axis. Each paint copies the equaliser's sections and cut cascades under
// its lock (shared: the audio thread keeps running), after running an
// update the equaliser asked for; the response is then evaluated on the
// copies, one column at a time, without a lock. With Band set the graph
// shows that band alone.
// Threads: the GUI thread.
class EqShapeCurveGraph : public YValueGraph {
public:
    static constexpr double kMinFrequencyLog = 1.3010299956639813;
    static constexpr double kMaxFrequencyLog = 4.301029995663981;
    static constexpr int32_t kCascadeSize = 10;

    EqShapeCurveGraph() = default;

    // Brings the copies up to date; draws nothing. Failures end the copy
    // (a YException quietly, others reported) and keep what was copied.
    void Copy();
    // The response in dB at x = log10(frequency in Hz) from the last copy;
    // -200 at and above half the sample rate.
    double GetResponseDb(double x) const;
    // The frequency axis and the dB range of the settings below.
    void Refresh(YGraphEditor& editor);
    void OnViewChanged(YGraphEditor& editor) override { Refresh(editor); }
    void Paint(YGraphEditor& editor, YDrawer& drawer) override;

    YFilterBandGraph* Owner = nullptr;
    int32_t Channel = 0;
    const YHarmonics* Band = nullptr;
    // The dB range: -r..r with r from Range (24 when null), or the explicit range.
    bool SymmetricRange = true;
    const double* Range = nullptr;
    int32_t RangeLow = -60, RangeHigh = 20;
    float OutlineOpacity = 1.0f;
    int32_t OutlineWidth = 2;
    float FillOpacity = 0.3f;
    double BaselineDb = 0.0;

    // The copies of the last paint.
    double SampleRate = 0;
    double LogNyquist = 0;
    std::vector<YFilterSection> Sections;
    int32_t SectionCount = 0;
    int32_t ParallelMode = 0;
    bool HighPassActive = false, LowPassActive = false, AnyCutActive = false;
    std::array<YBiquad, kCascadeSize> HighPass, LowPass;
    int32_t HighPassCount = kCascadeSize, LowPassCount = kCascadeSize;
    YAlignedArray<YPointF, 32> Curve;
};
