#pragma once
#include <chrono>
#include <cstring>
#include <vector>

#include "hosts/vst3/YVST3Interfaces.h"

// A VST3 host's plug frame and Linux run loop for the editor tests: it
// records the timers and file-descriptor handlers registered on it and the
// view sizes asked for, and runs the handlers when the test pumps it. Lives
// in the test's scope; reference counting only counts.
// Threads: the test's thread.
class YVST3TestFrame : public vst3::IPlugFrame, public vst3::Linux::IRunLoop {
public:
    // offerRunLoop false: the frame answers no run loop.
    explicit YVST3TestFrame(bool offerRunLoop = true) : offerRunLoop(offerRunLoop) {}

    vst3::tresult queryInterface(const vst3::TUID iid, void** object) override {
        *object = nullptr;
        if (vst3::SameUid(iid, vst3::IPlugFrame::iid) || vst3::SameUid(iid, vst3::FUnknown::iid))
            *object = static_cast<vst3::IPlugFrame*>(this);
        else if (offerRunLoop && vst3::SameUid(iid, vst3::Linux::IRunLoop::iid))
            *object = static_cast<vst3::Linux::IRunLoop*>(this);
        else
            return vst3::kNoInterface;
        ++references;
        return vst3::kResultOk;
    }
    uint32_t addRef() override { return uint32_t(++references); }
    uint32_t release() override { return uint32_t(--references); }

    vst3::tresult resizeView(vst3::IPlugView* view, vst3::ViewRect* newSize) override {
        resizes.push_back(*newSize);
        if (view) view->onSize(newSize);
        return vst3::kResultOk;
    }

    vst3::tresult registerEventHandler(vst3::Linux::IEventHandler* handler,
                                       vst3::Linux::FileDescriptor fd) override {
        handler->addRef();
        fdHandlers.push_back({handler, fd});
        return vst3::kResultOk;
    }
    vst3::tresult unregisterEventHandler(vst3::Linux::IEventHandler* handler) override {
        for (size_t i = 0; i < fdHandlers.size(); ++i)
            if (fdHandlers[i].handler == handler) {
                handler->release();
                fdHandlers.erase(fdHandlers.begin() + long(i));
                return vst3::kResultOk;
            }
        return vst3::kInvalidArgument;
    }
    vst3::tresult registerTimer(vst3::Linux::ITimerHandler* handler, vst3::Linux::TimerInterval ms) override {
        if (refuseTimers) return vst3::kResultFalse;
        handler->addRef();
        timers.push_back({handler, ms});
        return vst3::kResultOk;
    }
    vst3::tresult unregisterTimer(vst3::Linux::ITimerHandler* handler) override {
        for (size_t i = 0; i < timers.size(); ++i)
            if (timers[i].handler == handler) {
                handler->release();
                timers.erase(timers.begin() + long(i));
                return vst3::kResultOk;
            }
        return vst3::kInvalidArgument;
    }

    // Runs every registered handler once, as a run loop would over time.
    void Pump() {
        for (const Timer& t : std::vector<Timer>(timers)) t.handler->onTimer();
        for (const FdHandler& h : std::vector<FdHandler>(fdHandlers)) h.handler->onFDIsSet(h.fd);
    }

    struct Timer {
        vst3::Linux::ITimerHandler* handler;
        vst3::Linux::TimerInterval interval;
    };
    struct FdHandler {
        vst3::Linux::IEventHandler* handler;
        vst3::Linux::FileDescriptor fd;
    };
    std::vector<Timer> timers;
    std::vector<FdHandler> fdHandlers;
    std::vector<vst3::ViewRect> resizes;
    bool offerRunLoop;
    bool refuseTimers = false;
    int references = 1;
};
