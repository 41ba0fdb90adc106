#pragma once
#include <atomic>
#include <cstdint>

// Requests for the plug-in's ProcessUpdate on the UI thread: settings
// changed, parameters changed. A parameters request answers a pending
// settings request as well.
// Threads: Raise on any thread; the Take calls on the UI thread.
class YPluginUpdateRequests {
public:
    static constexpr uint8_t kUpdateSettings = 0x01;
    static constexpr uint8_t kUpdateParameters = 0x02;

    void Raise(uint8_t flags) noexcept { requests.fetch_or(flags); }
    // True when parameters were requested; clears every request.
    bool TakeParameters() noexcept {
        if (!(requests.load() & kUpdateParameters)) return false;
        requests.store(0);
        return true;
    }
    bool TakeSettings() noexcept {
        if (!(requests.load() & kUpdateSettings)) return false;
        requests.fetch_and(uint8_t(~kUpdateSettings));
        return true;
    }

private:
    std::atomic<uint8_t> requests{0};
};
