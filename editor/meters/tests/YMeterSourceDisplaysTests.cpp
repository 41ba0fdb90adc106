/*
 * Checks how meter sources get their detectors and displays, hand them to a YMeters and lose them
 * again. The usual order is CreateDisplays, which makes the objects, then Register, which gives
 * them to the meters, then Show, after which ProcessBlock and ProcessConstant pass samples to the
 * detector and YMeters::Update brings them to the displays. Once registered, the objects live as
 * long as the meters, so a source may outlive them and has to drop its pointers. The last two
 * tests feed from a second thread: one while this thread holds the event lock, one while it shows,
 * reads and releases.
 */
#include <gtest/gtest.h>

#include "editor/meters/YEditorMeterDisplays.h"
#include "editor/meters/YHistoryDisplay.h"
#include "editor/meters/YMeterValueDisplay.h"

#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "editor/meters/YUnitLevelMeter.h"
#include "plugin/core/YMeterDisplay.h"
#include "plugin/core/YMeterSource.h"
#include "plugin/core/YMeters.h"
#include "runtime/YEvent.h"
#include "runtime/YLock.h"
#include "testing/YAudioThread.h"

namespace YMeterSourceDisplaysTestsDetail {

std::vector<float> Constant(int count, float value) {
    return std::vector<float>(size_t(count), value);
}

TEST(YMeterSourceDisplaysTests, LevelGraphMapsDecibelsToPositions) {
    YLevelGraph graph;
    YMeterHistoryGraph plain;
    struct Case {
        double decibels, position;
    };
    // The scale is linear over 80 dB: position = 1 + decibels / 80, so -20 gives 0.75. It is not
    // clamped: -100 gives -0.25, and the way back returns -100.
    for (const Case& c : {Case{-80, 0}, Case{0, 1}, Case{-40, 0.5}, Case{-20, 0.75}, Case{-100, -0.25}}) {
        EXPECT_DOUBLE_EQ(graph.ValueToPosition(c.decibels), c.position) << c.decibels;
        EXPECT_DOUBLE_EQ(graph.PositionToValue(c.position), c.decibels) << c.decibels;
        // The decibel graph changes the positions but not the text: a plain history graph words
        // the same value alike.
        EXPECT_EQ(graph.ValueText(c.decibels), plain.ValueText(c.decibels)) << c.decibels;
    }
}

TEST(YMeterSourceDisplaysTests, RegisterHandsTheObjectsToTheMetersAndSettingsReachTheDisplays) {
    YMeters meters;
    meters.SetActive(true);
    YLevelMeterSource level;
    YHistoryMeterSource history(32);
    YLinearMeterSource linear;
    level.CreateDisplays(YEditorMeterDisplays::Get(), YString("Input"), YString("Input level"));
    history.CreateDisplays(YEditorMeterDisplays::Get(), YString("Gain"), YString("Gain history"));
    linear.CreateDisplays(YEditorMeterDisplays::Get(), YString("Lin"), YString("Lin value"));
    // Creating the displays does not make a source active; that comes with Register.
    EXPECT_FALSE(level.IsActive());
    // The static casts to these detector types, here and in the other tests, rest on the two
    // checks below.
    ASSERT_NE(dynamic_cast<YDecibelDetector*>(level.GetDetector()), nullptr);
    ASSERT_NE(dynamic_cast<YLevelHistory*>(history.GetDetector()), nullptr);
    // The linear source's detector leaves a value as it is on the graph, with no decibel mapping.
    EXPECT_EQ(linear.GetDetector()->ToGraphPosition(0.5), 0.5);
    // The level is shown by the detector's own level meter, hidden until shown.
    ASSERT_NE(dynamic_cast<YUnitLevelMeter*>(level.GetLevelDisplay()), nullptr);
    EXPECT_FALSE(level.GetLevelDisplay()->IsShown());
    EXPECT_EQ(level.GetMeterValue()->source, level.GetDetector());
    EXPECT_EQ(level.GetLevelDisplay()->name, YString("Input"));
    EXPECT_EQ(level.GetMeterValue()->name, YString("Input level"));
    EXPECT_EQ(static_cast<YMeterValueDisplay*>(level.GetMeterValue())->rangePair[1],
              1.0f); // meter value defaults
    EXPECT_EQ(static_cast<YMeterValueDisplay*>(level.GetMeterValue())->rangeFlag, 0);
    auto* display = static_cast<YHistoryDisplay*>(history.GetHistoryDisplay());
    ASSERT_NE(display, nullptr);
    // A history source has a history display in place of a level display, so callers must expect
    // null here.
    EXPECT_EQ(history.GetLevelDisplay(), nullptr);
    EXPECT_EQ(display->name, YString("Gain"));
    EXPECT_EQ(display->caption, YString("Gain history"));
    EXPECT_EQ(display->rangePair[0], 0.8f);
    EXPECT_EQ(display->rangePair[1], 1.0f);
    EXPECT_EQ(display->rangeFlag, 1);
    EXPECT_EQ(display->GetBufferSize(), 32);

    level.Register(meters);
    history.Register(meters);
    level.Register(meters); // once only
    EXPECT_TRUE(level.IsActive());
    EXPECT_TRUE(history.IsActive());
    // Each source adds one time graph, and the second Register of the level source adds none: 2,
    // not 3. The level source alone brings a level meter.
    EXPECT_EQ(meters.GetTimeGraphCount(), 2);
    EXPECT_EQ(meters.GetLevelMeterCount(), 1);
    EXPECT_EQ(&meters.GetLevelMeter(0), level.GetLevelDisplay());
    EXPECT_EQ(meters.GetDisplayCount(), 2);

    // The settings go through the base class, so both kinds of source must pass them on to
    // whatever displays they own.
    for (YMeterSource* source : {static_cast<YMeterSource*>(&level), static_cast<YMeterSource*>(&history)}) {
        source->Show(true);
        source->SetDisplayRange(3);
        source->SetDisplayMode(2);
        source->SetDisplayStyle(5);
        source->SetName(YString("N"));
        source->SetCaption(YString("C"));
    }
    EXPECT_TRUE(level.GetLevelDisplay()->IsShown());
    EXPECT_EQ(level.GetLevelDisplay()->name, YString("N"));
    for (YMeterDisplay* d :
         {static_cast<YMeterDisplay*>(level.GetMeterValue()), static_cast<YMeterDisplay*>(display)}) {
        EXPECT_TRUE(d->IsShown());
        EXPECT_TRUE(d->IsEnabled());
        // One SetDisplayRange call sets both entries of the pair.
        EXPECT_EQ(d->rangeSetting[0], 3);
        EXPECT_EQ(d->rangeSetting[1], 3);
        EXPECT_EQ(d->mode, 2);
        EXPECT_EQ(d->style, 5);
        EXPECT_EQ(d->name, YString("N"));
        EXPECT_EQ(d->caption, YString("C"));
    }
    // The GUI tick updates what is shown.
    history.GetDetector()->Setup(1, 0);
    float loud = 0.5f;
    history.ProcessBlock(0, &loud, 1);
    history.ProcessBlock(0, &loud, 1);
    meters.Setup(2, 48000);
    meters.Update();
    // One Update gives one refresh, however many blocks came before it.
    EXPECT_EQ(display->GetGraph().refreshCount, 1);
    EXPECT_EQ(display->GetLevelBuffer()[0], 0.5f);
    // Forgetting an unregistered source frees its objects (checked by the
    // sanitizer build); a forgotten source does nothing.
    linear.ForgetDisplays();
    EXPECT_EQ(linear.GetDetector(), nullptr);
    // With the detector gone, Show and Register must do nothing: the time graph count stays at the
    // 2 of the other sources.
    linear.Show(true);
    linear.Register(meters);
    EXPECT_EQ(meters.GetTimeGraphCount(), 2);
}

TEST(YMeterSourceDisplaysTests, ReleasedDisplaysMakeTheSourcesForgetThem) {
    // The sources stand outside the inner scope on purpose: the meters are destroyed first, and
    // with them the registered detectors and displays.
    YLevelMeterSource level;
    YHistoryMeterSource history(8);
    {
        YMeters meters;
        meters.SetActive(true);
        level.CreateDisplays(YEditorMeterDisplays::Get(), YString("In"), YString("In"));
        history.CreateDisplays(YEditorMeterDisplays::Get(), YString("Gr"), YString("Gr"));
        level.Register(meters);
        history.Register(meters);
        level.Show(true);
        history.Show(true);
    }
    for (YMeterSource* source : {static_cast<YMeterSource*>(&level), static_cast<YMeterSource*>(&history)}) {
        EXPECT_FALSE(source->IsActive());
        EXPECT_EQ(source->GetDetector(), nullptr);
        EXPECT_EQ(source->GetLevelDisplay(), nullptr);
        EXPECT_EQ(source->GetMeterValue(), nullptr);
        // Feeding or showing a source whose objects are gone must be harmless, since the audio
        // side may go on calling it.
        float block[4] = {1, 1, 1, 1};
        source->ProcessBlock(0, block, 4);
        source->ProcessConstant(0, 1, 4);
        source->Show(true);
    }
    // A source may create and register again with new meters.
    YMeters again;
    again.SetActive(true);
    level.CreateDisplays(YEditorMeterDisplays::Get(), YString("In"), YString("In"));
    level.Register(again);
    EXPECT_TRUE(level.IsActive());
    EXPECT_EQ(again.GetTimeGraphCount(), 1);
}

// The UI thread holds the lock of the event subscriptions, as it does while
// it connects a display; the audio thread still feeds both kinds of source.
TEST(YMeterSourceDisplaysTests, FeedingNeverWaitsForTheUi) {
    YMeters meters;
    meters.SetActive(true);
    YLevelMeterSource level;
    YHistoryMeterSource history(8);
    level.CreateDisplays(YEditorMeterDisplays::Get(), YString("In"), YString("In"));
    history.CreateDisplays(YEditorMeterDisplays::Get(), YString("Gr"), YString("Gr"));
    level.GetDetector()->Setup(1, 10);
    history.GetDetector()->Setup(1, 1);
    level.Register(meters);
    history.Register(meters);
    level.Show(true);
    history.Show(true);
    // Taken after the displays are registered and shown, so that the feeding alone runs against
    // the held lock.
    YScopedLock hold(YEventLock());
    // The feed needs a thread of its own: a lock held by this thread can make only another thread
    // wait.
    auto fed = std::async(std::launch::async, [&] {
        // The initializer sets the first sample to 0.5 and the other 15 to zero, so the peak
        // expected below is 0.5 from one sample.
        float block[16] = {0.5f};
        for (int i = 0; i < 100; i++) {
            level.ProcessBlock(0, block, 16);
            history.ProcessBlock(0, block, 16);
            history.ProcessConstant(0, 0.25f, 70);
        }
    });
    // A guard against a hang, not a measure of speed; the lock goes before
    // the result is judged so that a failure cannot hang.
    const std::future_status status = fed.wait_for(std::chrono::seconds(30));
    // The future of std::async waits for its task when destroyed, and it is destroyed before the
    // lock declared above it. If the assertion returned with the lock still held, a feed stuck on
    // that lock would never end.
    hold.Unlock();
    ASSERT_EQ(status, std::future_status::ready);
    EXPECT_FLOAT_EQ(float(static_cast<YDecibelDetector*>(level.GetDetector())->GetHeldPeak(0)), 0.5f);
    EXPECT_GT(static_cast<YLevelHistory*>(history.GetDetector())->GetHistoryPosition(0), 0);
}

// Run under ThreadSanitizer: the audio thread feeds two sources while the UI
// thread shows and hides them, ticks the meters, reads the detectors and at
// last releases the meters; the audio side keeps feeding throughout.
TEST(YMeterSourceDisplaysTests, AudioThreadFeedsWhileTheUiReadsAndReleases) {
    YLevelMeterSource level;
    YHistoryMeterSource history(16);
    // Held by pointer so that the test can release the meters while the audio thread still runs.
    auto meters = std::make_unique<YMeters>();
    meters->SetActive(true);
    meters->Setup(2, 48000);
    level.CreateDisplays(YEditorMeterDisplays::Get(), YString("In"), YString("In"));
    history.CreateDisplays(YEditorMeterDisplays::Get(), YString("Gr"), YString("Gr"));
    // Both detectors are set up for two channels before the audio thread starts, as its callback
    // feeds channels 0 and 1.
    level.GetDetector()->Setup(2, 100);
    history.GetDetector()->Setup(2, 4);
    // This raw pointer is good until the meters are reset; every read through it comes before
    // that.
    auto* detector = static_cast<YDecibelDetector*>(level.GetDetector());
    level.Register(*meters);
    history.Register(*meters);
    level.Show(true);
    history.Show(true);

    const std::vector<float> block = Constant(32, 0.25f);
    // The callback uses the sources and the block by reference, so they are declared before the
    // thread and outlive it.
    YAudioThread audio([&](int32_t) {
        for (int32_t channel = 0; channel < 2; channel++) {
            level.ProcessBlock(channel, block.data(), 32);
            history.ProcessBlock(channel, block.data(), 32);
            history.ProcessConstant(channel, 0.5f, 100);
        }
    });
    double largest = 0;
    // At least 200 rounds, and on until 50 blocks are counted: a quick UI loop could otherwise end
    // before the audio thread had done much.
    for (int round = 0; round < 200 || audio.GetBlockCount() < 50; round++) {
        meters->Update();
        // Rounds alternate between channels 0 and 1, and the largest value is kept, so a round
        // that finds no new level does no harm.
        largest = std::max(largest, detector->TakeMaximum(round % 2));
        // Hides at rounds 5, 25, 45 and shows at 15, 35, 55. The loop may end while hidden, for
        // instance after round 210, which is why the level is shown again below.
        if (round % 10 == 5) level.Show(round % 20 != 5);
        if (round % 2) std::this_thread::yield();
    }
    // Shown again, the next blocks reach the detector whatever happened before.
    level.Show(true);
    audio.WaitForBlocks(2);
    largest = std::max(largest, detector->TakeMaximum(0));
    // The release happens in the middle of the feeding; the ten blocks after it run against
    // sources that have lost their detectors.
    meters.reset();
    audio.WaitForBlocks(10);
    audio.Stop();
    // The level source is fed nothing but 0.25; the constant 0.5 goes to the history source alone.
    EXPECT_FLOAT_EQ(float(largest), 0.25f);
    EXPECT_EQ(level.GetDetector(), nullptr);
    EXPECT_EQ(history.GetDetector(), nullptr);
}

} // namespace YMeterSourceDisplaysTestsDetail
