/*
 * Checks how level meters held by a YMeters gain and lose their panels, and when they are fed.
 * AddLevelMeter passes a meter's ownership to the meters, AttachContainer builds the panels inside
 * a container control, and DetachContainer has to come before that container is deleted. Whether a
 * meter is fed depends on its own setting, on the visibility of the controls around its panel as
 * of the last Update, and on the switch for hidden graphs.
 */
#include <gtest/gtest.h>

#include "editor/meters/YEditorMeterDisplays.h"
#include "editor/meters/YHistoryDisplay.h"
#include "editor/meters/YMeterValueDisplay.h"

#include <memory>

#include "gui/controls/YStaticControls.h"
#include "gui/core/YInputEvent.h"
#include "gui/displays/YLevelMeter.h"
#include "plugin/core/YMeters.h"
#include "testing/YTestGUIFixture.h"

namespace YMetersLevelMeterTestsDetail {

// Fixed levels for a chosen number of channels. The meters hold a plain pointer to it, so the
// tests declare it before the YMeters and it outlives them.
class Values : public YLevelMeterValues {
public:
    explicit Values(int32_t channels) : channels(channels) {}
    int32_t GetChannelCount() const override { return channels; }
    double GetLevel(int32_t) const override { return 0.5; }
    double GetPeak(int32_t) const override { return 0.7; }
    YString GetValueText(int32_t, bool, bool) const override { return YString::FromUtf8("-6.0 dB"); }
    int32_t channels;
};

} // namespace YMetersLevelMeterTestsDetail

using namespace YMetersLevelMeterTestsDetail;

TEST(YMetersLevelMeterTests, MetersRegisteredBeforeTheEditorGetPanelsWhenItOpens) {
    YTestGUIFixture gui;
    Values stereo(2), twelve(12);
    YMeters meters;
    auto first = std::make_unique<YLevelMeter>(YString::FromUtf8("Input"));
    first->source = &stereo;
    // Kept because the unique_ptr is empty after the move; it stays good as long as the meters own
    // the meter.
    YLevelMeter* input = first.get();
    meters.AddLevelMeter(std::move(first));
    EXPECT_EQ(input->GetPanel(), nullptr) << "no container yet: no control";
    EXPECT_EQ(input->meters, &meters);

    // Three rounds of opening and closing show that the panels can be built again. The second
    // meter is added in round 0 with the container open; in later rounds AttachContainer makes its
    // panel.
    for (int32_t round = 0; round < 3; ++round) {
        YControl* container = new YControl(gui.module.GetContextControl(), YString::FromUtf8("meters"));
        meters.AttachContainer(container);
        ASSERT_NE(input->GetPanel(), nullptr);
        EXPECT_EQ(input->GetPanel()->GetParent(), container);
        // One registered while open gets its panel at once.
        if (round == 0) {
            auto second = std::make_unique<YLevelMeter>(YString::FromUtf8("Sides"));
            second->source = &twelve;
            meters.AddLevelMeter(std::move(second));
        }
        EXPECT_NE(static_cast<YLevelMeter&>(meters.GetLevelMeter(1)).GetPanel(), nullptr);
        // Its source offers twelve channels, but the controls stop at the number the meters allow.
        EXPECT_EQ(static_cast<YLevelMeter&>(meters.GetLevelMeter(1)).GetChannelControlCount(),
                  meters.GetMaxShownChannels());
        // A click resets every meter, a Ctrl+click only its own.
        const int32_t before = static_cast<YLevelMeter&>(meters.GetLevelMeter(1)).resets;
        YInputEvent click;
        click.Type = kLeftDown;
        input->GetChannelControl(0)->OnEvent(click);
        EXPECT_EQ(static_cast<YLevelMeter&>(meters.GetLevelMeter(1)).resets, before + 1);
        click.Modifiers = kModifierCtrl;
        input->GetChannelControl(0)->OnEvent(click);
        EXPECT_EQ(static_cast<YLevelMeter&>(meters.GetLevelMeter(1)).resets, before + 1);
        // Closing: the container takes the panels, the meters forget them.
        meters.DetachContainer();
        delete container;
        EXPECT_EQ(input->GetPanel(), nullptr);
        EXPECT_EQ(input->GetChannelControlCount(), 0);
    }
}

// A meter whose panel sits in a hidden holder (the product places no module
// meters) is not fed, whatever its own setting; shown again, it is fed from
// the next GUI tick. The explicit switch for hidden graphs still feeds it.
TEST(YMetersLevelMeterTests, AMeterInAHiddenHolderIsNotFed) {
    YTestGUIFixture gui;
    Values stereo(2);
    YMeters meters;
    meters.Setup(2, 48000);
    meters.SetActive(true);
    auto owned = std::make_unique<YLevelMeter>(YString::FromUtf8("Input"));
    owned->source = &stereo;
    YLevelMeter* meter = owned.get();
    meters.AddLevelMeter(std::move(owned));
    YControl* holder = new YControl(gui.module.GetContextControl(), YString::FromUtf8("holder"));
    // Hidden before the container is attached, so the meter has to start out unfed without any
    // Update.
    holder->SetVisible(false);
    meters.AttachContainer(holder);
    ASSERT_NE(meter->GetPanel(), nullptr);
    EXPECT_TRUE(meter->IsShown()) << "its own setting shows it";
    EXPECT_FALSE(meters.ShouldProcessShownGraph(meter));
    EXPECT_FALSE(meters.ShouldProcessGraph(meter));
    EXPECT_FALSE(YMeters::ShouldFeed(meter, nullptr));

    holder->SetVisible(true);
    // The change of visibility counts from this tick; the same goes for hiding it again below.
    meters.Update();
    EXPECT_TRUE(meters.ShouldProcessShownGraph(meter));
    EXPECT_TRUE(meters.ShouldProcessGraph(meter));
    holder->SetVisible(false);
    meters.Update();
    EXPECT_FALSE(meters.ShouldProcessShownGraph(meter));
    // Takes effect without another Update, while the holder is still hidden.
    meters.SetProcessHidden(true);
    EXPECT_TRUE(meters.ShouldProcessGraph(meter));
    meters.DetachContainer();
    delete holder;
}
