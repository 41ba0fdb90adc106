#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/YString.h"
#include "dsp/YDSPUnit.h"
#include "dsp/YMeterFeedTarget.h"
#include "runtime/YEvent.h"

// The little of the editor's meters, graphs
// and displays that the meter sources need, as stand-ins: each keeps the
// fields and operations the meter sources use, nothing more.

struct YXMLStore;
class YMeterDisplayStandIn;

// The argument record of a display's released event.
struct YMeterDisplayEventRecord {
    YPendingEventQueue* postedTo = nullptr;
    YMeterDisplayStandIn* display = nullptr;
};

// Stand-in: the editor's meter display base (YMeterDisplay), which replaces it.
// What every meter display holds: its source unit, two visibility bytes
// (shown, enabled), the range, mode and style settings, a name and a caption.
// The released event runs, immediately, when the meters let go of the display
// (the editor closes), before the display is deleted.
// Threads: settings on the UI thread; the visibility bytes and the meters are
// also read on the audio thread (YMeterFeedTarget).
class YMeterDisplayStandIn : public YMeterFeedTarget {
public:
    explicit YMeterDisplayStandIn(const YString& displayName = YString()) : name(displayName) {}
    YMeterDisplayStandIn(const YMeterDisplayStandIn&) = delete;
    YMeterDisplayStandIn& operator=(const YMeterDisplayStandIn&) = delete;
    virtual ~YMeterDisplayStandIn() = default;

    // GUI tick: takes the source's current value.
    virtual void Update();
    // What the meters ask of their graphs and displays: set-up for a channel
    // count and rate, reset (graphs), and the display's own settings in a
    // sub-item of the meters' settings; RestoreDefaults when a load finds
    // none. The base keeps nothing of its own.
    virtual void Setup(int32_t /*channels*/, double /*sampleRate*/) {}
    virtual void Reset() noexcept {}
    virtual void Store(YXMLStore& /*store*/) {}
    virtual void RestoreDefaults() {}

    YDSPUnit* source = nullptr;
    int32_t rangeSetting[2] = {0, 0};
    int32_t mode = 0;
    int32_t style = 0;
    YString name;
    YString caption;
    double value = 0;
    YEvent<YMeterDisplayEventRecord> released;
};

// Stand-in: the editor's level display (YLevelDisplay), which replaces it.
// A level display, registered with the meters as a graph.
class YLevelDisplayStandIn : public YMeterDisplayStandIn {
public:
    using YMeterDisplayStandIn::YMeterDisplayStandIn;
};

// Stand-in: the editor's YGraph, which replaces it.
// Graph base: value-to-position mapping, its inverse and the value text are
// what derived graphs replace. The draw data are the two curves a graph editor
// draws (level and peak), not owned.
// Threads: UI.
class YGraphStandIn {
public:
    YGraphStandIn() = default;
    YGraphStandIn(const YGraphStandIn&) = delete;
    YGraphStandIn& operator=(const YGraphStandIn&) = delete;
    virtual ~YGraphStandIn() = default;

    virtual double ValueToPosition(double value) const { return value; }
    virtual double PositionToValue(double position) const { return position; }
    // The shared value text of graphs: the value with one decimal.
    virtual YString ValueText(double value) const { return YString::FromReal(value, 1); }

    // Redraws from the draw data; counts refreshes.
    void Refresh() noexcept { refreshCount++; }

    const float* drawData[2] = {nullptr, nullptr};
    int32_t drawCount = 0;
    int32_t refreshCount = 0;
};

// Stand-in: the editor's YGraphEditor, which replaces it.
// The graph editor a graph is drawn and refreshed in.
// Threads: UI.
class YGraphEditorStandIn {
public:
    void AddGraph(YGraphStandIn* graph, bool flag);
    const std::vector<YGraphStandIn*>& GetGraphs() const noexcept { return graphs; }

private:
    std::vector<YGraphStandIn*> graphs;
};
