#pragma once
#include <functional>
#include <initializer_list>

#include "hosts/vst3/YVST3Interfaces.h"

// A timer of the component on the Linux host's run loop, for work that
// needs the UI thread whether or not a view exists (VST3 wants
// restartComponent there): registered on the first run loop that the
// objects offered give (a host's component handler, its context), else on
// the factory context's, and taken off when stopped. The handler the run
// loop holds outlives a stop without calling back.
// Threads: the host's UI thread.
class YVST3RunLoopTimer {
public:
    explicit YVST3RunLoopTimer(std::function<void()> onTimer);
    ~YVST3RunLoopTimer();
    YVST3RunLoopTimer(const YVST3RunLoopTimer&) = delete;
    YVST3RunLoopTimer& operator=(const YVST3RunLoopTimer&) = delete;

    // Stops, then registers every interval milliseconds on the first run
    // loop offered (null entries are skipped). False when none took it.
    bool Start(std::initializer_list<vst3::FUnknown*> offers, vst3::Linux::TimerInterval interval);
    void Stop() noexcept;
    bool IsRunning() const noexcept { return loop != nullptr; }

private:
    class Handler;

    std::function<void()> onTimer;
    vst3::Linux::IRunLoop* loop = nullptr;
    Handler* handler = nullptr;
};
