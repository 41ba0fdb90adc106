#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "gui/core/YControl.h"
#include "gui/skin/YValueBinding.h"
#include "parameters/YParameterKinds.h"
#include "testing/YTestGUIFixture.h"

// The parameter record of a control: found again, replaced by a second
// attach, refused when the table has no room, cleared with the binding.
TEST(YValueBindingTests, TheControlRecordsItsParameterInOneServiceEntry) {
    YTestGUIFixture gui;
    YControl control(gui.module.GetContextControl(), YString::Static("knob"));
    YRangedParameter first, second;
    auto a = AttachValueToControl(first, control);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(FindAttachedValue(control), &first);
    const int32_t entry = control.FindServiceIndex(YValueBinding::kServiceTag);
    EXPECT_EQ(entry, 2) << "'PARA' starts its search at entry 2";
    auto b = AttachValueToControl(second, control);
    EXPECT_EQ(FindAttachedValue(control), &second);
    EXPECT_EQ(control.FindServiceIndex(YValueBinding::kServiceTag), entry) << "the entry is reused";
    // The first binding goes without touching the second's record.
    a.reset();
    EXPECT_EQ(FindAttachedValue(control), &second);
    b.reset();
    EXPECT_EQ(FindAttachedValue(control), nullptr);

    // Sixteen other tags leave no room: the attach is refused after sixteen probes.
    YControl full(gui.module.GetContextControl(), YString::Static("full"));
    for (uint32_t tag = 1; tag <= 16; ++tag) ASSERT_GE(full.InsertService(tag, 1, &full), 0);
    EXPECT_EQ(AttachValueToControl(first, full), nullptr);
    EXPECT_EQ(FindAttachedValue(full), nullptr);
}

namespace YValueBindingTestsDetail {

// A control that counts its repaint requests and the threads they came on.
class CountingControl : public YControl {
public:
    using YControl::YControl;
    void InvalidateControl() override {
        ++requests;
        if (std::this_thread::get_id() != gui) ++offThread;
        YControl::InvalidateControl();
    }
    std::thread::id gui = std::this_thread::get_id();
    int32_t requests = 0;
    int32_t offThread = 0;
};

// A control whose repaint, asked for on another thread than the GUI's (a
// host's thread moving the parameter), keeps that thread inside the
// binding's handler until the GUI thread is destroying the binding, and then
// looks whether the binding still records its parameter here.
class HoldingControl : public YControl {
public:
    using YControl::YControl;
    void InvalidateControl() override {
        if (std::this_thread::get_id() == gui) {
            YControl::InvalidateControl();
            return;
        }
        inside = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!closing && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        // Time for the destructor to run as far as it goes.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        recordKept = FindAttachedValue(*this) != nullptr;
    }
    std::thread::id gui = std::this_thread::get_id();
    std::atomic<bool> inside{false}, closing{false}, recordKept{false};
};

} // namespace YValueBindingTestsDetail

// A change made on the audio thread (a modulator moving the parameter) never
// touches the control there: its changes fold into one repaint at the next
// GUI tick. A change on the GUI thread repaints at once.
TEST(YValueBindingTests, AudioThreadChangesRepaintOnTheGUITick) {
    using YValueBindingTestsDetail::CountingControl;
    YTestGUIFixture gui;
    CountingControl control(gui.module.GetContextControl(), YString::Static("knob"));
    YRangedParameter parameter;
    auto binding = AttachValueToControl(parameter, control);
    ASSERT_NE(binding, nullptr);
    std::thread audio([&] {
        YRealtimeEventScope block;
        for (int32_t i = 0; i < 10; ++i) parameter.SetNormalized(0.1 * i);
    });
    audio.join();
    EXPECT_EQ(control.requests, 0);
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(control.requests, 1) << "ten changes, one repaint";
    EXPECT_EQ(control.offThread, 0);
    parameter.SetNormalized(0.95);
    EXPECT_EQ(control.requests, 2);
}

// A binding destroyed on the GUI thread while another thread is inside its
// change handler waits for that call before any part of it goes: the call
// still finds the control's record of the parameter.
TEST(YValueBindingTests, DestroyingABindingWaitsForItsHandlerOnAnotherThread) {
    using YValueBindingTestsDetail::HoldingControl;
    YTestGUIFixture gui;
    HoldingControl control(gui.module.GetContextControl(), YString::Static("knob"));
    YRangedParameter parameter;
    auto binding = AttachValueToControl(parameter, control);
    ASSERT_NE(binding, nullptr);
    std::thread host([&] { parameter.SetNormalized(0.7); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!control.inside && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_TRUE(control.inside) << "the change never reached the handler";
    control.closing = true;
    binding.reset();
    host.join();
    EXPECT_TRUE(control.recordKept) << "the binding's record went while its handler ran";
    EXPECT_EQ(FindAttachedValue(control), nullptr);
    EXPECT_EQ(parameter.changed.HandlerCount(), 0);
}
