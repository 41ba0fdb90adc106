#pragma once
#include <atomic>

// Whether a meters host feeds its graphs and displays now: while it is
// active, not frozen and enabled, and shown or in a detached view; and
// whether it feeds hidden graphs too.
// Threads: set on the UI thread (enabled and the hidden graphs also by a
// state load); read on the audio thread, atomics only.
class YMeterGate {
public:
    bool IsOpen() const noexcept {
        return active.load(std::memory_order_relaxed) && !frozen.load(std::memory_order_relaxed) &&
               enabled.load(std::memory_order_relaxed) &&
               (shown.load(std::memory_order_relaxed) || detachedView.load(std::memory_order_relaxed));
    }

    void SetActive(bool on) noexcept { active.store(on, std::memory_order_relaxed); }
    bool IsActive() const noexcept { return active.load(std::memory_order_relaxed); }
    void SetFrozen(bool on) noexcept { frozen.store(on, std::memory_order_relaxed); }
    void SetEnabled(bool on) noexcept { enabled.store(on, std::memory_order_relaxed); }
    bool IsEnabled() const noexcept { return enabled.load(std::memory_order_relaxed); }
    // Without a mode control the meters count as shown.
    void SetShown(bool on) noexcept { shown.store(on, std::memory_order_relaxed); }
    bool IsShown() const noexcept { return shown.load(std::memory_order_relaxed); }
    void SetDetachedView(bool present) noexcept { detachedView.store(present, std::memory_order_relaxed); }
    void SetProcessHidden(bool on) noexcept { processHiddenGraphs.store(on, std::memory_order_relaxed); }
    bool ProcessesHidden() const noexcept { return processHiddenGraphs.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> active{false};
    std::atomic<bool> frozen{false};
    std::atomic<bool> enabled{true};
    std::atomic<bool> shown{true};
    std::atomic<bool> detachedView{false};
    std::atomic<bool> processHiddenGraphs{false};
};
