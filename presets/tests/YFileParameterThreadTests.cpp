// A file parameter deleted on one thread while the GUI tick shows its
// change on another (label "threads": they also run under ThreadSanitizer).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "presets/YFileParameter.h"
#include "runtime/YEvent.h"

namespace YFileParameterThreadTestsDetail {

// A control as the parameter sees it, without a GUI, that stays in
// ShowValue until the parameter is being deleted and then looks whether the
// parameter let it go meanwhile.
struct HoldingView final : YFileParameterView {
    std::atomic<bool> inside{false}, deleting{false}, forgotten{false}, forgottenWhileShowing{false};
    void ShowValue() override {
        inside = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!deleting && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        // Time for the destructor to run as far as it goes.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        forgottenWhileShowing = forgotten.load();
    }
    void ForgetParameter() noexcept override { forgotten = true; }
};

} // namespace YFileParameterThreadTestsDetail

// A host's load deletes the parameter's module on its own thread while the
// GUI tick is showing the parameter's posted change: the deletion waits for
// the view to be done before it lets the view go.
TEST(YFileParameterThreadTests, AParameterDeletedWhileTheGUITickShowsItsChangeWaitsForTheView) {
    using YFileParameterThreadTestsDetail::HoldingView;
    HoldingView view;
    auto parameter = std::make_unique<YFileParameter>();
    YFileParameter::Setup(*parameter, nullptr, YString::Static("Sample"), YString::Static("Sample"),
                          YString(), YString::Static("a"), YFileParameter::kTextEdit, nullptr);
    parameter->BindView(&view);
    parameter->PostChange();
    std::thread tick([] { YPendingEventQueue::Global().ExecuteAll(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!view.inside && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_TRUE(view.inside) << "the tick never showed the change";
    view.deleting = true;
    parameter.reset();
    tick.join();
    EXPECT_FALSE(view.forgottenWhileShowing) << "the parameter went while its view was showing it";
    EXPECT_TRUE(view.forgotten);
}
