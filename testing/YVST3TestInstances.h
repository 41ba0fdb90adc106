#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "hosts/vst3/YVST3Interfaces.h"
#include "hosts/vst3/YVST3Strings.h"
#include "testing/YVST3TestFrame.h"
#include "testing/YVST3TestHost.h"

// What the tests that run product instances as a host does share: a host's
// component handler, the lookup of a parameter by its title, and the calls
// that end an instance.
// Threads: the handler's count may be read on any thread; the rest belongs
// to the thread that calls it.
namespace YVST3TestHost {

// A host's component handler that takes every edit, counts the latency
// restarts and, given a frame, offers that frame's run loop as the host's.
class CountingHandler : public Unowned<vst3::IComponentHandler> {
public:
    explicit CountingHandler(YVST3TestFrame* loop = nullptr) : runLoop(loop) {}
    vst3::tresult queryInterface(const vst3::TUID iid, void** object) override {
        if (runLoop && vst3::SameUid(iid, vst3::Linux::IRunLoop::iid))
            return runLoop->queryInterface(iid, object);
        return Unowned<vst3::IComponentHandler>::queryInterface(iid, object);
    }
    vst3::tresult beginEdit(vst3::ParamID) override { return vst3::kResultOk; }
    vst3::tresult performEdit(vst3::ParamID, vst3::ParamValue) override { return vst3::kResultOk; }
    vst3::tresult endEdit(vst3::ParamID) override { return vst3::kResultOk; }
    vst3::tresult restartComponent(int32_t flags) override {
        if (flags & vst3::kLatencyChanged) restarts.fetch_add(1);
        return vst3::kResultOk;
    }

    YVST3TestFrame* runLoop;
    std::atomic<int32_t> restarts{0};
};

// The id of the parameter with this title; a failure of the test, and 0,
// when there is none.
inline vst3::ParamID ParameterIdByTitle(vst3::IEditController& controller, const std::string& wanted) {
    for (int32_t i = 0; i < controller.getParameterCount(); ++i) {
        vst3::ParameterInfo info{};
        controller.getParameterInfo(i, info);
        std::string title;
        for (char16_t unit : ReadVST3Text(info.title, 128)) title.push_back(char(unit));
        if (title == wanted) return info.id;
    }
    ADD_FAILURE() << "no " << wanted << " parameter";
    return 0;
}

// Stops an instance's blocks, takes its handler away and terminates it, as a
// host removes a plug-in.
template <typename Component> void StopAndTerminate(Component& component) {
    component.setProcessing(0);
    component.setActive(0);
    component.setComponentHandler(nullptr);
    component.terminate();
}

} // namespace YVST3TestHost
