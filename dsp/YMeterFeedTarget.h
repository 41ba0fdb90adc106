#pragma once
#include <atomic>

class YMeterFeedTarget;

// The meters a graph or display is registered with, as the audio thread asks
// them whether to feed it now. The plug-in's meters implement it.
// Threads: the audio thread; atomics only, never waiting.
class YMeterFeedHost {
public:
    virtual bool ShouldProcessShownGraph(const YMeterFeedTarget* graph) const noexcept = 0;
    virtual bool ShouldProcessGraph(const YMeterFeedTarget* display) const noexcept = 0;

protected:
    ~YMeterFeedHost() = default;
};

// What the audio side reads of a meter graph or display before it feeds the
// source it shows: whether it is shown and enabled, and the meters it is
// registered with. The displays live in the GUI; the sources that feed them
// know them only through this.
// Threads: set on the UI thread, read on the audio thread (atomics).
class YMeterFeedTarget {
public:
    explicit YMeterFeedTarget(bool visible = false) noexcept : shown(visible), enabled(visible) {}
    YMeterFeedTarget(const YMeterFeedTarget&) = delete;
    YMeterFeedTarget& operator=(const YMeterFeedTarget&) = delete;

    void SetVisibility(bool flag) noexcept {
        shown.store(flag, std::memory_order_relaxed);
        enabled.store(flag, std::memory_order_relaxed);
    }
    void SetShown(bool flag) noexcept { shown.store(flag, std::memory_order_relaxed); }
    void SetEnabled(bool flag) noexcept { enabled.store(flag, std::memory_order_relaxed); }
    bool IsShown() const noexcept { return shown.load(std::memory_order_relaxed); }
    bool IsEnabled() const noexcept { return enabled.load(std::memory_order_relaxed); }
    // Whether a control of it can be seen now: one in a hidden holder is not,
    // and is not fed however its own setting shows it. True until the GUI
    // says otherwise.
    void SetOnScreen(bool flag) noexcept { onScreen.store(flag, std::memory_order_relaxed); }
    bool IsOnScreen() const noexcept { return onScreen.load(std::memory_order_relaxed); }

    // Set by the meters when they take the object, cleared when they let go.
    void SetFeedHost(const YMeterFeedHost* host) noexcept { feedHost.store(host, std::memory_order_release); }
    const YMeterFeedHost* GetFeedHost() const noexcept { return feedHost.load(std::memory_order_acquire); }

protected:
    ~YMeterFeedTarget() = default;

private:
    std::atomic<bool> shown;
    std::atomic<bool> enabled;
    std::atomic<bool> onScreen{true};
    std::atomic<const YMeterFeedHost*> feedHost{nullptr};
};
