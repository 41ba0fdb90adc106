#pragma once
#include <cstdint>
#include <map>
#include <memory>

#include "core/YString.h"
#include "graphics/YAlphaMask.h"
#include "gui/graph/YValueGraph.h"
#include "gui/scales/YScaleMarks.h"
#include "runtime/YEvent.h"

class YHarmonicBarGraph;

struct YHarmonicBarRecord {
    YPendingEventQueue* postedTo = nullptr;
    YHarmonicBarGraph* graph = nullptr;
    int32_t bar = -1;
};

// A rendered bar label, turned to read from bottom to top, and its text.
struct YHarmonicLabel {
    YAlphaMask mask;
    YString text;
};

// One bar per harmonic of a generator (its magnitudes or its phases),
// growing from the default value, with the octave bars (harmonics 1, 2, 4,
// 8, ...) highlighted and labelled "Fundamental" and "+k oct". The left
// button draws the bars under the pointer, Ctrl nudges the first bar
// touched by 0.1 % of the range per pixel while the pointer stays put, the
// right button resets (Ctrl) or opens the value menu. The graph edits the
// owner's array in place and reports every edit through changeEvent.
// Threads: the GUI thread.
class YHarmonicBarGraph : public YValueGraph {
public:
    static constexpr int32_t kPointers = 16;
    static constexpr int32_t kMaxBars = 256;
    static constexpr uint8_t kBarsAlongX = 0x01, kOneAlpha = 0x02;

    struct YBarPointerState {
        bool dragging = false;
        bool rightDown = false;
        int32_t lockedBar = -1;
    };

    void Paint(YGraphEditor& editor, YDrawer& drawer) override;
    int32_t OnEvent(YGraphEditor& editor, YInputEvent& event) override;
    int32_t GetMouseCursor(YGraphEditor& editor, YPoint at, void*) override;

    // The bar takes the default value, then changeEvent and a repaint.
    void ResetBar(YGraphEditor& editor, int32_t bar);
    // *count limited to the kMaxBars entries of values; 0: nothing to show.
    int32_t BarCount() const noexcept;
    // The label of bar i ("Fundamental", "+k oct"), empty for a bar that is
    // no octave.
    static YString LabelOf(int32_t i);
    static bool IsOctave(int32_t i) noexcept { return i >= 0 && ((i + 1) & i) == 0; }
    // The cached label of a bar, null when it has none yet.
    const YHarmonicLabel* CachedLabel(int32_t bar) const;

    float* values = nullptr;
    int32_t* count = nullptr;
    double minimum = 0, maximum = 1;
    double defaultValue = 0;
    int32_t steps = 1;
    int32_t barColour = 1;
    int32_t highlightColour = 4;
    uint8_t barAlphaFactor = 220;
    YBarPointerState pointers[kPointers];
    YPoint lastPosition;
    YEvent<YHarmonicBarRecord> changeEvent;
    uint8_t barFlags = kBarsAlongX | kOneAlpha;

private:
    void SetBar(YGraphEditor& editor, int32_t bar, double value);
    int32_t RightAction(YGraphEditor& editor, int32_t bar, uint8_t modifiers);
    void PaintLabel(YDrawer& drawer, int32_t bar, const YRect& box, uint32_t barColourValue);

    std::map<int32_t, std::unique_ptr<YHarmonicLabel>> labels;
};

class YGraphEditor;

// The signal generator editor's two bar graphs, "Magnitudes" over
// "Phases", and the x scale that both editors share: one mark per bar edge.
class YHarmonicGraphs {
public:
    YHarmonicGraphs();
    ~YHarmonicGraphs();
    YHarmonicGraphs(const YHarmonicGraphs&) = delete;
    YHarmonicGraphs& operator=(const YHarmonicGraphs&) = delete;

    // n + 1 marks at i / n labelled i, lent to both editors; the editors are
    // repainted.
    void RebuildMarks(int32_t n);

    YHarmonicBarGraph magnitudes;
    YHarmonicBarGraph phases;
    YGraphEditor* magnitudesEditor = nullptr;
    YGraphEditor* phasesEditor = nullptr;
    YScaleMarks marks;
};
