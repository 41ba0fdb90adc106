// A drag on a value that a host's thread writes meanwhile, as a plug-in's
// host values write its parameters (label "threads").

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "gui/controls/YDragValueControl.h"
#include "parameters/YValue.h"
#include "runtime/YLock.h"
#include "testing/YRecordingWindowSystem.h"

namespace DragValueHostThreadTests {

constexpr double kInc = 0.00025;

// A host's thread that writes the value as the plug-in's host values do:
// only when it gets the value's lock at once. Each step of the value first
// lets it try to hand an older value back, and so does each change event,
// after which what the change event read is kept.
class YHandingBackHost : public YEventReceiver {
public:
    void HandBack(YValueBase& value) {
        std::thread host([&] {
            if (!lock.Acquire(false)) return;
            value.SetNormalized(older);
            lock.Release();
        });
        host.join();
    }
    void OnChange(YControlRecord* record) {
        YValueBase& value = *static_cast<YValueControl*>(record->control)->GetValue();
        const double read = value.GetNormalized();
        HandBack(value);
        told.push_back(read);
        afterChange.push_back(value.GetNormalized());
    }
    YCriticalSection lock;
    double older = 0;
    std::vector<double> told, afterChange;
};

class YHandedBackValue : public YValue {
public:
    YHandedBackValue(YHandingBackHost& hostThread, double initial)
        : YValue(YValueCell<double>(0.25), 0, 1, "{0.0000}"), host(hostThread) {
        SetValue(initial);
    }
    bool Increment(int32_t count, int32_t shift) override {
        host.HandBack(*this);
        return YValue::Increment(count, shift);
    }

private:
    YHandingBackHost& host;
};

// A window of 300 by 200 with a drag value control at (50, 50), 100 by 40,
// editing a value 0..1 that starts at 0.5 and that the host writes.
class YDragValueControlHostThreadTests : public ::testing::Test {
protected:
    void SetUp() override {
        window = new YControl(gui.Context(), YString::Static("window"));
        window->size = {300, 200};
        gui.OpenWindow(window, {100, 100}, {300, 200});
        window->Clear(YControlFlag::AutoSaveState);
        control =
            new YDragValueControl(window, YString::Static("gain"), new YHandedBackValue(host, 0.5), true);
        control->position = {50, 50};
        control->size = {100, 40};
        control->Clear(YControlFlag::GrowToMinimal);
        window->ShowWindow();
        window->Set(YControlFlag::WindowFocused);
        control->SetFocus();
    }
    void TearDown() override { delete window; }
    void Send(int32_t type, YPoint at) {
        YInputEvent e;
        e.Control = window;
        e.Type = type;
        e.X = at.x;
        e.Y = at.y;
        gui.system->pointer = at;
        window->DispatchEvent(e);
    }
    double Value() const { return control->GetValue()->GetNormalized(); }

    YHandingBackHost host;
    YRecordingGUIFixture gui;
    YControl* window = nullptr;
    YDragValueControl* control = nullptr;
};

} // namespace DragValueHostThreadTests

using namespace DragValueHostThreadTests;

// A host hands older values back on its own thread, landing between the
// step's restore and the step or while the change event reads the value:
// the drag holds the value's lock through both, so the host's value waits
// for its next turn, and each move counts from where the last one left it.
TEST_F(YDragValueControlHostThreadTests,
       AHostValueWrittenOnItsThreadWaitsUntilTheStepAndItsChangeEventAreDone) {
    host.older = 0.5;
    control->valueLock = &host.lock;
    control->controlEvents[YControl::kChangeEvent].ConnectMethod(&host, &YHandingBackHost::OnChange);
    Send(kLeftDown, {100, 70});
    for (int32_t move = 1; move <= 3; ++move) {
        Send(kMouseMove, {100, 60});
        EXPECT_NEAR(Value(), 0.5 + move * 160 * kInc, 1e-9) << "move " << move;
    }
    Send(kLeftUp, {100, 60});
    const std::vector<double> stepped{0.5 + 160 * kInc, 0.5 + 320 * kInc, 0.5 + 480 * kInc};
    ASSERT_EQ(host.told.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(host.told[i], stepped[i], 1e-9) << "the value the change event hands on, move " << i + 1;
        EXPECT_NEAR(host.afterChange[i], stepped[i], 1e-9) << "move " << i + 1;
    }
}
