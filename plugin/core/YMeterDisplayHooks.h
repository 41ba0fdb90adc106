#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/YString.h"
#include "dsp/YDSPUnit.h"
#include "runtime/YEvent.h"

// The little of the editor's meters, graphs
// and displays that the meter sources need, as stand-ins: each keeps the
// fields and operations the meter sources use, nothing more.

class YMetersStandIn;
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
// also read on the audio thread, so they are atomics.
class YMeterDisplayStandIn {
public:
    explicit YMeterDisplayStandIn(const YString& displayName = YString()) : name(displayName) {}
    YMeterDisplayStandIn(const YMeterDisplayStandIn&) = delete;
    YMeterDisplayStandIn& operator=(const YMeterDisplayStandIn&) = delete;
    virtual ~YMeterDisplayStandIn() = default;

    // GUI tick: takes the source's current value.
    virtual void Update();

    void SetVisibility(bool flag) noexcept {
        shown.store(flag, std::memory_order_relaxed);
        enabled.store(flag, std::memory_order_relaxed);
    }
    bool IsShown() const noexcept { return shown.load(std::memory_order_relaxed); }
    bool IsEnabled() const noexcept { return enabled.load(std::memory_order_relaxed); }
    YMetersStandIn* GetMeters() const noexcept { return meters.load(std::memory_order_acquire); }

    YDSPUnit* source = nullptr;
    int32_t rangeSetting[2] = {0, 0};
    int32_t mode = 0;
    int32_t style = 0;
    YString name;
    YString caption;
    double value = 0;
    YEvent<YMeterDisplayEventRecord> released;

private:
    friend class YMetersStandIn;
    std::atomic<bool> shown{false};
    std::atomic<bool> enabled{false};
    std::atomic<YMetersStandIn*> meters{nullptr};
};

// Stand-in: the editor's level display (YLevelDisplay), which replaces it.
// A level display, registered with the meters as a graph.
class YLevelDisplayStandIn : public YMeterDisplayStandIn {
public:
    using YMeterDisplayStandIn::YMeterDisplayStandIn;
};

// Stand-in: the editor's YMeterValue, which replaces it.
// A named level-meter value: a display with a range pair and range flag; a new
// one carries the meter values' defaults (range 0..1, flag off).
class YMeterValueStandIn : public YMeterDisplayStandIn {
public:
    using YMeterDisplayStandIn::YMeterDisplayStandIn;

    float rangePair[2] = {0.0f, 1.0f};
    int32_t rangeFlag = 0;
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

// Stand-in: the editor's YMeters, which replace it.
// The editor's meters: they own the detector units of their processing list
// and every display registered with them, update the shown displays on the
// GUI tick, and tell the audio thread whether a display is to be fed now.
// Threads: registration, settings, Tick and ReleaseAll on the UI thread;
// ShouldProcessGraph on the audio thread.
class YMetersStandIn {
public:
    YMetersStandIn() = default;
    YMetersStandIn(const YMetersStandIn&) = delete;
    YMetersStandIn& operator=(const YMetersStandIn&) = delete;
    ~YMetersStandIn() { ReleaseAll(); }

    // Each takes ownership.
    void AddUnit(YDSPUnit* unit);
    void AddGraph(YMeterDisplayStandIn* display);
    void AddDisplay(YMeterDisplayStandIn* display);

    // Every display's released event runs, then the displays and the units
    // are deleted.
    void ReleaseAll();

    // True when the meters are active and enabled and either hidden graphs are
    // processed or the display is shown and enabled; false for no display or
    // one that is not registered. Audio thread: no lock, no allocation.
    static bool ShouldProcessGraph(const YMeterDisplayStandIn* display) noexcept;

    void SetActive(bool flag) noexcept { active.store(flag, std::memory_order_relaxed); }
    void SetEnabled(bool flag) noexcept { enabled.store(flag, std::memory_order_relaxed); }
    void SetProcessHidden(bool flag) noexcept { processHidden.store(flag, std::memory_order_relaxed); }

    // GUI tick: updates every display that is shown.
    void Tick();

    int32_t GetUnitCount() const noexcept { return int32_t(units.size()); }
    int32_t GetGraphCount() const noexcept { return int32_t(graphs.size()); }
    int32_t GetDisplayCount() const noexcept { return int32_t(displays.size()); }

private:
    void Adopt(std::vector<std::unique_ptr<YMeterDisplayStandIn>>& list, YMeterDisplayStandIn* display);

    std::atomic<bool> active{true};
    std::atomic<bool> enabled{true};
    std::atomic<bool> processHidden{false};
    std::vector<std::unique_ptr<YDSPUnit>> units;
    std::vector<std::unique_ptr<YMeterDisplayStandIn>> graphs;
    std::vector<std::unique_ptr<YMeterDisplayStandIn>> displays;
};
