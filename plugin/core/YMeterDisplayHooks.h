#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/YString.h"
#include "runtime/YEvent.h"

// The little of the DSP building blocks and of the editor's meters, graphs
// and displays that the meter sources need. Everything in this header stands
// in until those subsystems exist: it keeps their names and the fields and
// operations the meter sources use, nothing more.

class YMeters;
class YMeterDisplay;

// Base of the meter detectors: set up for a channel count and a time constant
// (in the detector's own scale), fed one channel block at a time, read on the
// GUI tick. Derived detectors keep their own per-channel records.
// Threads: Setup on the UI thread while the unit is not fed (before its
// source registers it, or in the plug-in's set-up under the processing lock);
// Process and Reset on the audio thread, never allocating, waiting or
// throwing; the read-outs on the UI thread while the unit is fed.
class YDSPUnit : public YEventReceiver {
public:
    YDSPUnit() = default;
    ~YDSPUnit() override = default;

    virtual void Setup(int32_t newChannelCount, double newTimeConstant);
    virtual void Reset() noexcept {}
    virtual void Process(int32_t channel, const float* samples, int32_t count) noexcept = 0;
    // The level the unit shows now, the largest over its channels.
    virtual double GetCurrentValue() const noexcept { return 0; }
    // Display position of a level.
    virtual double LevelToPosition(double level) const noexcept { return level; }

    int32_t GetChannelCount() const noexcept { return channelCount; }
    double GetTimeConstant() const noexcept { return timeConstant; }

private:
    int32_t channelCount = 0;
    double timeConstant = 0;
};

// The argument record of a display's released event.
struct YMeterDisplayEventRecord {
    YPendingEventQueue* postedTo = nullptr;
    YMeterDisplay* display = nullptr;
};

// What every meter display holds: its source unit, two visibility bytes
// (shown, enabled), the range, mode and style settings, a name and a caption.
// The released event runs, immediately, when the meters let go of the display
// (the editor closes), before the display is deleted.
// Threads: settings on the UI thread; the visibility bytes and the meters are
// also read on the audio thread, so they are atomics.
class YMeterDisplay {
public:
    explicit YMeterDisplay(const YString& displayName = YString()) : name(displayName) {}
    YMeterDisplay(const YMeterDisplay&) = delete;
    YMeterDisplay& operator=(const YMeterDisplay&) = delete;
    virtual ~YMeterDisplay() = default;

    // GUI tick: takes the source's current value.
    virtual void Update();

    void SetVisibility(bool flag) noexcept {
        shown.store(flag, std::memory_order_relaxed);
        enabled.store(flag, std::memory_order_relaxed);
    }
    bool IsShown() const noexcept { return shown.load(std::memory_order_relaxed); }
    bool IsEnabled() const noexcept { return enabled.load(std::memory_order_relaxed); }
    YMeters* GetMeters() const noexcept { return meters.load(std::memory_order_acquire); }

    YDSPUnit* source = nullptr;
    int32_t rangeSetting[2] = {0, 0};
    int32_t mode = 0;
    int32_t style = 0;
    YString name;
    YString caption;
    double value = 0;
    YEvent<YMeterDisplayEventRecord> released;

private:
    friend class YMeters;
    std::atomic<bool> shown{false};
    std::atomic<bool> enabled{false};
    std::atomic<YMeters*> meters{nullptr};
};

// A level display, registered with the meters as a graph.
class YLevelDisplay : public YMeterDisplay {
public:
    using YMeterDisplay::YMeterDisplay;
};

// A named level-meter value: a display with a range pair and range flag; a new
// one carries the meter values' defaults (range 0..1, flag off).
class YMeterValue : public YMeterDisplay {
public:
    using YMeterDisplay::YMeterDisplay;

    float rangePair[2] = {0.0f, 1.0f};
    int32_t rangeFlag = 0;
};

// Graph base: value-to-position mapping, its inverse and the value text are
// what derived graphs replace. The draw data are the two curves a graph editor
// draws (level and peak), not owned.
// Threads: UI.
class YGraph {
public:
    YGraph() = default;
    YGraph(const YGraph&) = delete;
    YGraph& operator=(const YGraph&) = delete;
    virtual ~YGraph() = default;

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

// The graph editor a graph is drawn and refreshed in.
// Threads: UI.
class YGraphEditor {
public:
    void AddGraph(YGraph* graph, bool flag);
    const std::vector<YGraph*>& GetGraphs() const noexcept { return graphs; }

private:
    std::vector<YGraph*> graphs;
};

// The editor's meters: they own the detector units of their processing list
// and every display registered with them, update the shown displays on the
// GUI tick, and tell the audio thread whether a display is to be fed now.
// Threads: registration, settings, Tick and ReleaseAll on the UI thread;
// ShouldProcessGraph on the audio thread.
class YMeters {
public:
    YMeters() = default;
    YMeters(const YMeters&) = delete;
    YMeters& operator=(const YMeters&) = delete;
    ~YMeters() { ReleaseAll(); }

    // Each takes ownership.
    void AddUnit(YDSPUnit* unit);
    void AddGraph(YMeterDisplay* display);
    void AddDisplay(YMeterDisplay* display);

    // Every display's released event runs, then the displays and the units
    // are deleted.
    void ReleaseAll();

    // True when the meters are active and enabled and either hidden graphs are
    // processed or the display is shown and enabled; false for no display or
    // one that is not registered. Audio thread: no lock, no allocation.
    static bool ShouldProcessGraph(const YMeterDisplay* display) noexcept;

    void SetActive(bool flag) noexcept { active.store(flag, std::memory_order_relaxed); }
    void SetEnabled(bool flag) noexcept { enabled.store(flag, std::memory_order_relaxed); }
    void SetProcessHidden(bool flag) noexcept { processHidden.store(flag, std::memory_order_relaxed); }

    // GUI tick: updates every display that is shown.
    void Tick();

    int32_t GetUnitCount() const noexcept { return int32_t(units.size()); }
    int32_t GetGraphCount() const noexcept { return int32_t(graphs.size()); }
    int32_t GetDisplayCount() const noexcept { return int32_t(displays.size()); }

private:
    void Adopt(std::vector<std::unique_ptr<YMeterDisplay>>& list, YMeterDisplay* display);

    std::atomic<bool> active{true};
    std::atomic<bool> enabled{true};
    std::atomic<bool> processHidden{false};
    std::vector<std::unique_ptr<YDSPUnit>> units;
    std::vector<std::unique_ptr<YMeterDisplay>> graphs;
    std::vector<std::unique_ptr<YMeterDisplay>> displays;
};
