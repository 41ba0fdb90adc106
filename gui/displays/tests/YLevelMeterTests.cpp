#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gui/controls/YButton.h"
#include "gui/core/YInputEvent.h"
#include "gui/displays/YLevelMeter.h"
#include "platform/X11TestInput.h"
#include "testing/YTestGUIFixture.h"
#include "testing/YX11TestHost.h"

namespace YLevelMeterTestsDetail {

// A holder's values: channel i at level i / 16, peak a little above; it
// remembers the highest channel asked for.
class Values : public YLevelMeterValues {
public:
    // The count is fixed for the life of the object, and reads beyond it are answered rather than
    // refused, so a meter that asks too far shows up in highest and not as a crash.
    explicit Values(int32_t channels) : channels(channels) {}
    int32_t GetChannelCount() const override { return channels; }
    // A negative channel is a valid question, answered with a level of 0.5. It leaves highest
    // alone, which starts at -1.
    double GetLevel(int32_t channel) const override {
        highest = std::max(highest, channel);
        return channel < 0 ? 0.5 : channel / 16.0;
    }
    // Goes through the virtual GetLevel, so a peak read is recorded in highest too, and a subclass
    // that overrides the level moves its peaks along with it.
    double GetPeak(int32_t channel) const override { return GetLevel(channel) + 0.1; }
    YString GetValueText(int32_t channel, bool, bool) const override {
        return YString::FromUtf8(channel < 0 ? "-6.0 dB" : "ch");
    }
    int32_t channels;
    // Mutable because the getters that record into it are const.
    mutable int32_t highest = -1;
};

// The meters of an owner, as far as a level meter sees them.
class Meters : public YLevelMeterHost {
public:
    // Counts the call and touches no meter, so a meter's own resets counter stays unchanged when a
    // click is passed on to the owner.
    void ResetAllMeters() override { ++resets; }
    uint8_t GetDisplayFlags() const override { return flags; }
    int32_t resets = 0;
    uint8_t flags = kContentButton;
};

} // namespace YLevelMeterTestsDetail

using namespace YLevelMeterTestsDetail;

TEST(YLevelMeterTests, PanelsShowTheChannelsTheSourceHasUpToTheShownCount) {
    YTestGUIFixture gui;
    // The length is the panel's extent across the bars: its width for vertical bars, its height
    // for horizontal ones.
    struct Case {
        int32_t sourceChannels, toShow;
        uint8_t flags;
        int32_t controls, visible, length;
        bool button;
    };
    // Two or more source channels give eight controls however many are shown, and the shown count
    // decides only visibility and length. Channel texts replace the button for a stereo source,
    // but a mono source keeps it.
    const Case cases[] = {
        // A mono source: one control and the button, also with channel texts.
        {1, 2, YLevelMeterHost::kContentButton | YLevelMeterHost::kChannelTexts, 1, 1, 100, true},
        {2, 2, YLevelMeterHost::kContentButton, 8, 2, 100, true},
        // 12 channels, 2 shown: eight controls, two visible, 100 pixels.
        {12, 2, 0, 8, 2, 100, false},
        {12, 8, YLevelMeterHost::kHorizontal, 8, 8, 400, false},
        {2, 2, YLevelMeterHost::kContentButton | YLevelMeterHost::kChannelTexts, 8, 2, 100, false},
    };
    for (const Case& c : cases) {
        // Source and owner are declared before the meter, so they are destroyed after it; the
        // meter holds plain pointers to both.
        Values values(c.sourceChannels);
        Meters meters;
        meters.flags = c.flags;
        YLevelMeter meter(YString::FromUtf8("Input"));
        meter.meters = &meters;
        meter.source = &values;
        meter.channelsToShow = c.toShow;
        YControl* container = new YControl(gui.module.GetContextControl(), YString::FromUtf8("meters"));
        ASSERT_NE(meter.CreateControl(container), nullptr);
        // Fatal on a mismatch, because the loop below indexes the controls up to the expected
        // count.
        ASSERT_EQ(meter.GetChannelControlCount(), c.controls) << c.sourceChannels;
        int32_t visible = 0;
        for (int32_t i = 0; i < c.controls; ++i)
            visible += meter.GetChannelControl(i)->Has(YControlFlag::Visible);
        EXPECT_EQ(visible, c.visible) << c.sourceChannels << " " << c.toShow;
        const bool horizontal = c.flags & YLevelMeterHost::kHorizontal;
        EXPECT_EQ(horizontal ? meter.GetPanel()->size.y : meter.GetPanel()->size.x, c.length)
            << c.sourceChannels;
        EXPECT_EQ(meter.GetContentButton() != nullptr, c.button) << c.sourceChannels;
        // Update asks only for channels the source has.
        meter.Update();
        // The bound is the source's count, not the shown one: a mono source allows channel 0 at
        // most, a source of 12 allows up to 11.
        EXPECT_LT(values.highest, c.sourceChannels) << c.sourceChannels;
        // A mono meter has a single control, so there is no control 1 to look at.
        if (c.sourceChannels >= 2) {
            EXPECT_DOUBLE_EQ(meter.GetChannelControl(1)->level, 1 / 16.0);
        }
        if (c.button) {
            // This is the text the source gives for a negative channel; a real channel would have
            // read "ch".
            EXPECT_EQ(meter.GetContentButton()->GetLabelRef()->GetText(), YString::FromUtf8("-6.0 dB"));
        }
        delete container;
    }
}

// The meters' layout numbers shape the panel: the name's font (0) and,
// beside horizontal bars, its width (3); the value texts' font (1) and
// width (2). The name sits where the channels start, the button where they
// end, and the channels share the rest, side by side for vertical bars and
// stacked for horizontal ones.
TEST(YLevelMeterTests, ThePanelIsLaidOutByTheMetersLayoutNumbers) {
    YTestGUIFixture gui;
    class Numbered : public Meters {
    public:
        // The numbers all differ, so a mixed-up index fails an expectation. The index is not
        // checked and must lie in 0..4.
        int32_t GetLayoutNumber(int32_t i) const override {
            static constexpr int32_t kNumbers[5] = {3, 2, 55, 60, 30};
            return kNumbers[i];
        }
    };
    // Looks through direct children only and gives null when no id matches.
    const auto child = [](YControl& panel, const char* id) -> YControl* {
        for (int32_t i = 0; i < panel.GetChildCount(); ++i)
            if (panel.GetChild(i)->GetId() == YString::FromUtf8(id)) return panel.GetChild(i);
        return nullptr;
    };
    struct Case {
        uint8_t flags;
        bool horizontal, texts;
    };
    for (const Case& c : {Case{YLevelMeterHost::kContentButton, false, false},
                          Case{YLevelMeterHost::kContentButton | YLevelMeterHost::kHorizontal, true, false},
                          Case{YLevelMeterHost::kChannelTexts, false, true},
                          Case{YLevelMeterHost::kChannelTexts | YLevelMeterHost::kHorizontal, true, true}}) {
        SCOPED_TRACE(int(c.flags));
        // Two channels matter here: with one, the button would stay even when channel texts are
        // on.
        Values values(2);
        Numbered meters;
        meters.flags = c.flags;
        YLevelMeter meter(YString::FromUtf8("Input"));
        meter.meters = &meters;
        meter.source = &values;
        YControl* container = new YControl(gui.module.GetContextControl(), YString::FromUtf8("meters"));
        ASSERT_NE(meter.CreateControl(container), nullptr);
        YControl& panel = *meter.GetPanel();
        // The panel is sized by hand, long side along the bars, and Arrange must run before any
        // position below is read.
        panel.SetSize(c.horizontal ? 300 : 100, c.horizontal ? 100 : 300);
        panel.Arrange();
        YControl* name = child(panel, "name");
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->fontIndex, 3);
        const YControl& first = *meter.GetChannelControl(0);
        const YControl& second = *meter.GetChannelControl(1);
        if (c.horizontal) {
            EXPECT_EQ(name->minimalClientSize.x, 60);
            EXPECT_GE(first.position.x, name->position.x + name->size.x) << "the name is not beside the bars";
            EXPECT_GT(second.position.y, first.position.y) << "horizontal bars are not stacked";
        } else {
            EXPECT_GE(first.position.y, name->position.y + name->size.y) << "the name is not above the bars";
            EXPECT_GT(second.position.x, first.position.x) << "vertical bars are not side by side";
        }
        if (YButton* content = meter.GetContentButton()) {
            EXPECT_EQ(content->fontIndex, 2);
            // Only horizontal bars take layout number 2, 55, as the button's width; with vertical
            // bars it is 100 whatever that number says.
            EXPECT_EQ(content->minimalClientSize.x, c.horizontal ? 55 : 100);
            EXPECT_EQ(content->minimalClientSize.y, 16);
            if (c.horizontal)
                EXPECT_GE(content->position.x, first.position.x + first.size.x)
                    << "the button is not after the bars";
            else
                EXPECT_GE(content->position.y, first.position.y + first.size.y)
                    << "the button is not below the bars";
        }
        EXPECT_EQ(meter.GetContentButton() != nullptr, !c.texts);
        YButton* text = meter.GetChannelControl(0)->GetReadout();
        ASSERT_EQ(text != nullptr, c.texts);
        if (text) {
            EXPECT_EQ(text->fontIndex, 2);
            // The readout gets its text from Update. "ch" shows that it asked for a real channel
            // and not a negative one.
            meter.Update();
            EXPECT_EQ(text->GetLabelRef()->GetText(), YString::FromUtf8("ch"));
        }
        delete container;
    }
}

TEST(YLevelMeterTests, AClickResetsEveryMeterAndACtrlClickOnlyItsOwn) {
    YTestGUIFixture gui;
    Values values(2);
    Meters meters;
    YLevelMeter meter(YString::FromUtf8("Output"));
    meter.meters = &meters;
    meter.source = &values;
    YControl* container = new YControl(gui.module.GetContextControl(), YString::FromUtf8("meters"));
    meter.CreateControl(container);
    YInputEvent click;
    click.Type = kLeftDown;
    // The event goes straight to the control, so no native window is needed. The same event is
    // used again below with Ctrl added.
    meter.GetChannelControl(0)->OnEvent(click);
    EXPECT_EQ(meters.resets, 1);
    EXPECT_EQ(meter.resets, 0);
    click.Modifiers = kModifierCtrl;
    meter.GetChannelControl(1)->OnEvent(click);
    EXPECT_EQ(meters.resets, 1);
    EXPECT_EQ(meter.resets, 1);
    // Without meters a click resets the meter itself.
    meter.meters = nullptr;
    meter.OnClick(false);
    EXPECT_EQ(meter.resets, 2);
    delete container;
}

// Whichever goes first, the meter or its container, nothing is left that
// points at the other: a meter takes its panel with it, a container that
// goes leaves the meter without controls, and a panel of an earlier
// container going later does not take the new one's.
TEST(YLevelMeterTests, AMeterAndItsContainerLetGoOfEachOther) {
    YTestGUIFixture gui;
    Values values(2);
    YControl* container = new YControl(gui.module.GetContextControl(), YString::FromUtf8("meters"));
    {
        // The inner scope ends the meter while its container lives on, the first of the two orders
        // of destruction.
        YLevelMeter meter(YString::FromUtf8("Input"));
        meter.source = &values;
        meter.CreateControl(container);
        EXPECT_EQ(container->GetChildCount(), 1);
    }
    EXPECT_EQ(container->GetChildCount(), 0) << "the meter took its panel";

    YLevelMeter meter(YString::FromUtf8("Output"));
    meter.source = &values;
    meter.CreateControl(container);
    YControl* second = new YControl(gui.module.GetContextControl(), YString::FromUtf8("second"));
    // Makes the meter drop its first panel, which stays in the old container, so that the next
    // CreateControl builds a second one. Deleting the old container then destroys a panel the
    // meter no longer uses, and that must not clear its pointers to the new one.
    meter.ForgetControls();
    meter.CreateControl(second);
    delete container;
    ASSERT_NE(meter.GetPanel(), nullptr) << "the earlier panel went, not the new one";
    EXPECT_EQ(meter.GetChannelControlCount(), 8);
    delete second;
    EXPECT_EQ(meter.GetPanel(), nullptr);
    EXPECT_EQ(meter.GetChannelControlCount(), 0);
    // With no controls left, Update has nothing to fill and must simply return; reaching the end
    // is the check.
    meter.Update();
}

TEST(YLevelMeterTests, ScreenshotOfTwoAndTwelveChannelMeters) {
    YX11TestHost host(560, 160);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YTestGUIFixture gui;
    YControl* window = new YControl(gui.module.GetContextControl(), YString::FromUtf8("window"));
    window->size = {560, 160};
    // Levels that show: channel i at 0.35 + 0.07 i, peaks 0.1 above.
    class Loud : public Values {
    public:
        using Values::Values;
        // Clamps the channel, so a negative one reads 0.35. The highest of the eight shown,
        // channel 7, is at 0.35 + 0.49 = 0.84 with its peak at 0.94, still below 1.
        double GetLevel(int32_t channel) const override { return 0.35 + 0.07 * std::max(channel, 0); }
    } stereo(2), twelve(12);
    Meters meters;
    YLevelMeter first(YString::FromUtf8("Stereo")), second(YString::FromUtf8("Twelve"));
    first.meters = second.meters = &meters;
    first.source = &stereo;
    second.source = &twelve;
    second.channelsToShow = 8;
    // The second panel starts at 130: 10 for the margin, 100 for the stereo panel and a gap of 20.
    first.CreateControl(window)->position = {10, 10};
    second.CreateControl(window)->position = {130, 10};
    first.Update();
    second.Update();
    window->CreateNativeWindow(YString::FromUtf8("Meters"), false, {}, window->size, nullptr, true);
    ASSERT_TRUE(window->SetHostParent(host.Window()));
    window->ShowWindow();
    window->Relayout();
    host.Pump(1000);
    host.SaveScreenshot(host.Capture(), "LevelMeters");

    // XTest: a click on a stereo channel resets every meter, Ctrl+click its own.
    const YPoint channel{10 + 20, 10 + 70};
    // The point (30, 80) lies 20 across and 70 down inside the stereo panel, which was placed at
    // (10, 10).
    host.MoveTo(channel.x, channel.y);
    host.Pump(100);
    host.Button(1, true);
    host.Button(1, false);
    // The wait is given a condition, but the exact count is checked afterwards, so a click that
    // reset twice would fail.
    host.Pump(2000, [&] { return meters.resets > 0; });
    EXPECT_EQ(meters.resets, 1);
    EXPECT_EQ(first.resets, 0);
    constexpr unsigned long kCtrlKey = 0xffe3;
    // Ctrl goes down and is pumped through before the button is pressed, so the click arrives with
    // the modifier already set. It is released again afterwards because key state belongs to the X
    // server and would outlast this test.
    X11TestInput::Key(host.Display(), kCtrlKey, true);
    host.Pump(100);
    host.Button(1, true);
    host.Button(1, false);
    X11TestInput::Key(host.Display(), kCtrlKey, false);
    host.Pump(2000, [&] { return first.resets > 0; });
    EXPECT_EQ(first.resets, 1);
    EXPECT_EQ(meters.resets, 1);
    // The window goes while both meters are still alive, so they must drop their controls before
    // their own destructors run.
    delete window;
}
