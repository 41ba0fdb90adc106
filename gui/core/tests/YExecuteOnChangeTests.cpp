/*
 * Checks that ExecuteOnChange calls a control's change handler before it returns and lets nothing
 * the handler throws escape. Listener records the sender and then throws according to its two
 * flags, while Report collects what reaches the system exception hook in the shared reports
 * vector. The test installs that hook around the throwing calls and then puts the previous one
 * back.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/YException.h"
#include "gui/core/YControl.h"
#include "gui/core/YExecuteOnChange.h"
#include "runtime/YEvent.h"

namespace YExecuteOnChangeTestsDetail {

std::vector<std::string> reports;

void Report(const YString& text) {
    reports.push_back(text.ToUtf8());
}

struct Listener : YEventReceiver {
    std::vector<YControl*> senders;
    bool throwOther = false;
    bool throwOwn = false;
    void Changed(YControlRecord* record) {
        senders.push_back(record->control);
        if (throwOwn) ThrowYException(YString::Static("the handler failed"));
        if (throwOther) throw std::runtime_error("the handler broke");
    }
};

TEST(YExecuteOnChangeTests, TheChangeEventRunsAtOnceAndNothingAHandlerThrowsReachesTheCaller) {
    YControl control(nullptr, YString::Static("edited"));
    // Without a handler nothing happens.
    ExecuteOnChange(control);

    Listener listener;
    control.controlEvents[YControl::kChangeEvent].ConnectHandler(&listener, &Listener::Changed);
    ExecuteOnChange(control);
    ASSERT_EQ(listener.senders.size(), 1u);
    EXPECT_EQ(listener.senders[0], &control);
    // Never posted: the GUI tick has nothing to deliver afterwards.
    EXPECT_EQ(YPendingEventQueue::Global().Count(), 0);

    const YSystemExceptionHook saved = SetSystemExceptionHook(&Report);
    reports.clear();
    listener.throwOwn = true;
    ExecuteOnChange(control);
    // Changed tests throwOwn first, so it has to be cleared here; otherwise the second call would
    // throw a YException again and the runtime_error case would not run.
    listener.throwOwn = false;
    listener.throwOther = true;
    ExecuteOnChange(control);
    SetSystemExceptionHook(saved);
    // One plain call and two throwing ones: the sender is recorded before the throw.
    EXPECT_EQ(listener.senders.size(), 3u);
    // A YException is dropped quietly; anything else is reported.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("SYSTEM EXCEPTION!"), std::string::npos) << reports[0];
}

} // namespace YExecuteOnChangeTestsDetail
