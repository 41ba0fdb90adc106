/*
 * The tests run YFileParameter against real files in a temporary folder and without a GUI. They
 * cover the mapping between a normalized position and a file of the value's folder, the queued
 * change notification, the stored attributes and the binding of a view. Notifications are
 * delivered when YPendingEventQueue::Global().ExecuteAll() runs, so a test has to call it before
 * it looks at a counter.
 */
#include "presets/YFileParameter.h"

#include <gtest/gtest.h>

#include "io/xml/YXMLItem.h"
#include "parameters/YStore.h"
#include "runtime/YEvent.h"
#include "testing/YTemporaryFolder.h"

namespace YFileParameterTestsDetail {

YString F(const char* text) {
    return YString::ConstructAnsi(text);
}

// Counts deliveries, which can be fewer than the changes posted.
struct Listener : YEventReceiver {
    int count = 0;
    void On(YParameterEventRecord*) { ++count; }
};

// A control as the parameter sees it, without a GUI.
struct RecordingView final : YFileParameterView {
    int shown = 0;
    bool forgotten = false;
    void ShowValue() override { ++shown; }
    void ForgetParameter() noexcept override { forgotten = true; }
};

} // namespace YFileParameterTestsDetail

using YFileParameterTestsDetail::F;

TEST(YFileParameterTests, FileModeStepsThroughTheFolderOfTheValue) {
    YTemporaryFolder folder;
    // The files are created out of order on purpose: the positions below hold only if the
    // parameter sorts the names.
    for (const char* name : {"kit/c.wav", "kit/a.wav", "kit/b.wav", "one/Deep Kit.take.wav"})
        folder.WriteFile(name, "x");
    YFileParameter parameter;
    YFileParameter::Setup(parameter, nullptr, F("Sample"), F("Sample"), YString(), F("kit/b.wav"),
                          YFileParameter::kFileSelector, nullptr);
    parameter.SetBaseFolder(folder.Text());
    EXPECT_EQ(parameter.GetKind(), 6);
    // b.wav is index 1 of three sorted files, so its position is 1 / (3 - 1) = 0.5; a.wav lies at
    // 0 and c.wav at 1.
    EXPECT_DOUBLE_EQ(parameter.GetNormalized(), 0.5);
    EXPECT_TRUE(parameter.SetNormalizedChecked(1.0));
    EXPECT_EQ(parameter.GetValue(), "kit/c.wav");
    // The result tells whether the value changed, so choosing c.wav a second time gives false.
    EXPECT_FALSE(parameter.SetNormalizedChecked(1.0));
    EXPECT_EQ(parameter.NormalizedToText(0.0), "a");
    EXPECT_EQ(parameter.GetText(), "c");
    // Positions far beyond 0..1 (a damaged stored value) count as its ends.
    EXPECT_EQ(parameter.NormalizedToText(1e308), "c");
    EXPECT_EQ(parameter.NormalizedToText(-1e308), "a");
    // The setter must limit the position before it becomes a file index, since a double this large
    // does not fit an integer.
    EXPECT_TRUE(parameter.SetNormalizedChecked(-2190909091.0));
    EXPECT_EQ(parameter.GetValue(), "kit/a.wav");
    EXPECT_TRUE(parameter.SetNormalizedChecked(1e308));
    EXPECT_EQ(parameter.GetValue(), "kit/c.wav");

    parameter.SetValue(F("one/Deep Kit.take.wav"));
    // With a single file there is no range to divide by, so the position is 0 and each position
    // names that file. Its text loses the last extension alone, which keeps ".take".
    EXPECT_EQ(parameter.GetNormalized(), 0.0);
    EXPECT_EQ(parameter.NormalizedToText(0.7), "Deep Kit.take");
    EXPECT_FALSE(parameter.SetNormalizedChecked(0.9));
    // A folder that doesn't exist offers no file to choose: the text is "Undefined" and the setter
    // refuses.
    parameter.SetValue(F("missing/x.wav"));
    EXPECT_EQ(parameter.NormalizedToText(0.5), "Undefined");
    EXPECT_FALSE(parameter.SetNormalizedChecked(0.5));

    YFileParameter text;
    YFileParameter::Setup(text, nullptr, F("Expression"), F("Expr"), YString(), F("a/b"),
                          YFileParameter::kTextEdit, nullptr);
    // In text mode the value "a/b" is no file to step from, so the position stays 0 and setting it
    // changes nothing.
    EXPECT_FALSE(text.SetNormalizedChecked(1.0));
    EXPECT_EQ(text.GetNormalized(), 0.0);
}

TEST(YFileParameterTests, SettingTheNormalizedValuePostsOneNotificationEvenWithoutAChange) {
    YTemporaryFolder folder;
    for (const char* name : {"kit/a.wav", "kit/b.wav", "kit/c.wav"}) folder.WriteFile(name, "x");
    YFileParameter parameter;
    YFileParameter::Setup(parameter, nullptr, F("Sample"), F("Sample"), YString(), F("kit/b.wav"),
                          YFileParameter::kFileSelector, nullptr);
    parameter.SetBaseFolder(folder.Text());
    YFileParameterTestsDetail::Listener listener;
    parameter.changePosted.ConnectMethod(&listener, &YFileParameterTestsDetail::Listener::On);
    EXPECT_TRUE(parameter.SetNormalizedChecked(1.0));
    EXPECT_FALSE(parameter.SetNormalizedChecked(1.0));
    // Two calls leave one pending notification, because a post joins the one still waiting. After
    // delivery the third call posts anew although the value stays the same, which brings the count
    // to 2.
    EXPECT_EQ(parameter.changePosted.PendingCount(), 1);
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(listener.count, 1);
    EXPECT_FALSE(parameter.SetNormalizedChecked(1.0));
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(listener.count, 2);
}

TEST(YFileParameterTests, TheValueAndTheCustomPathFlagAreStored) {
    YFileParameter parameter;
    YFileParameter::Setup(parameter, nullptr, F("Sample"), F("Sample"), YString(), F("/abs/x.wav"),
                          YFileParameter::kFileSelector, nullptr);
    parameter.SetCustomPath(true);
    YXMLItem state(F("State"));
    YXMLStore writing{YXMLStore::kWriting, &state};
    parameter.StoreSettings(writing, false);
    // One attribute holds the value, the other the custom path flag. The flag is written when set,
    // so the plain item further down has one attribute.
    EXPECT_EQ(state.GetAttributeCount(), 2);

    YFileParameter reader;
    YFileParameter::Setup(reader, nullptr, F("Sample"), F("Sample"), YString(), YString(),
                          YFileParameter::kFileSelector, nullptr);
    YXMLStore reading{YXMLStore::kShortKeys, &state};
    reader.StoreSettings(reading, false);
    EXPECT_EQ(reader.GetValue(), "/abs/x.wav");
    EXPECT_TRUE(reader.IsCustomPath());
    parameter.SetCustomPath(false);
    YXMLItem plain(F("State"));
    YXMLStore writingPlain{YXMLStore::kWriting, &plain};
    parameter.StoreSettings(writingPlain, false);
    EXPECT_EQ(plain.GetAttributeCount(), 1);
    YXMLStore readingPlain{YXMLStore::kShortKeys, &plain};
    reader.StoreSettings(readingPlain, false);
    // The reader still had the flag from the first item; a missing attribute must therefore clear
    // it rather than leave it as it was.
    EXPECT_FALSE(reader.IsCustomPath());
}

// A bound view shows each posted change until another view, a detach or the
// parameter's end makes it forget the parameter.
TEST(YFileParameterTests, ABoundViewHearsOfChangesUntilTheParameterLetsItGo) {
    using YFileParameterTestsDetail::RecordingView;
    // Declared outside the block so that the views outlive the parameter, whose destructor still
    // calls ForgetParameter on the bound one.
    RecordingView first, second, third;
    {
        YFileParameter parameter;
        YFileParameter::Setup(parameter, nullptr, F("Sample"), F("Sample"), YString(), F("a"),
                              YFileParameter::kTextEdit, nullptr);
        parameter.BindView(&first);
        parameter.PostChange();
        YPendingEventQueue::Global().ExecuteAll();
        EXPECT_EQ(first.shown, 1);
        EXPECT_FALSE(first.forgotten);

        // Binding replaces the earlier view, which is told at once, without waiting for the queue.
        parameter.BindView(&second);
        EXPECT_TRUE(first.forgotten);
        EXPECT_EQ(parameter.GetBoundView(), &second);
        parameter.PostChange();
        YPendingEventQueue::Global().ExecuteAll();
        EXPECT_EQ(first.shown, 1);
        EXPECT_EQ(second.shown, 1);

        parameter.DetachControl();
        EXPECT_TRUE(second.forgotten);
        EXPECT_EQ(parameter.GetBoundView(), nullptr);
        // Posting with no view bound must be harmless, and the detached view's count stays at 1.
        parameter.PostChange();
        YPendingEventQueue::Global().ExecuteAll();
        EXPECT_EQ(second.shown, 1);

        parameter.BindView(&third);
    }
    EXPECT_TRUE(third.forgotten);
}
