#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "graphics/YDrawer.h"
#include "gui/core/ControlTimer.h"
#include "gui/core/YControl.h"

class YSignalGenerator;

// One period of a signal generator's edited waveform, drawn from a table of
// the viewer's own (the generator's table is never read while painting),
// with an optional position mark and the custom sample depth; dragging
// sideways, the wheel and a double click change the generator's phase. The
// pointer stays where a drag began, so a drag never runs out of screen.
// Threads: the GUI thread.
class YWaveformViewer : public YControl {
public:
    static constexpr int32_t kTableSize = 8192;

    YWaveformViewer(YControl* parent, YSignalGenerator* generator);
    ~YWaveformViewer() override;

    YPoint GetPreferredSize() override;
    void Paint(YDrawer& drawer) override;
    int32_t OnEvent(YInputEvent& event) override;
    int32_t GetMouseCursor(YPoint at, const YBitmap*& custom) override;

    // Marks position from now on and repaints whenever the shown mark would
    // move to another column (checked on a GUI timer, 25 times a second).
    void FollowPlayPosition(const std::atomic<double>* position);
    // The timer's check: true when the mark moved (or came or went) since
    // the last paint, and a repaint was asked for.
    bool CheckPlayMark();

    // The mark's colours from colour 1's alpha: centre line, fill, mark.
    static uint32_t CentreAlpha(uint32_t alpha) noexcept {
        return ((alpha + 1) * 5 * (1u << 20) >> 24) & 0x7F;
    }
    static uint32_t FillAlpha(uint32_t alpha) noexcept { return ((alpha + 1) * 100 >> 8) & 0x7F; }
    static uint32_t MarkAlpha(uint32_t alpha) noexcept {
        return ((((alpha + 1) * 200 >> 8) + 1) * 100 >> 8) & 0x7F;
    }
    // "Custom sample depth: 5.0%"; empty at 1e-8 or less.
    static YString DepthText(double depth);

    // The viewer's table copy (guards at -1, kTableSize and kTableSize + 1).
    float* table;
    YSignalGenerator* generator;
    YPoint anchor;
    bool dragging = false;
    // The value dragging edits (the generator's phase); null: no editing.
    double* phase = nullptr;
    // The play position to mark (turns; below 0 none) while showPosition
    // and the generators' shared "ShowHighlightPosition" flag are set; null:
    // no mark. The audio side writes it.
    const std::atomic<double>* playPosition = nullptr;
    bool showPosition = false;
    int32_t shapeType = 0;
    double shapeParameter = 0;
    YAlignedArray<YPointF, 32> points;
    // A right click (the editor's signal type menu); null: the base's.
    std::function<void()> rightClicked;

private:
    class MarkTimer;
    // The mark's column for the current size, or -1 when none is shown.
    int32_t MarkColumn() const;

    float tableCopy[kTableSize + 3] = {};
    std::unique_ptr<MarkTimer> markTimer;
    int32_t paintedMarkColumn = -1;
};
