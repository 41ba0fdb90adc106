#include <gtest/gtest.h>

#include <vector>

#include "plugin/midi/YMultiParameter.h"
#include "testing/YTestHostAdapter.h"

namespace YMultiParameterTextsTestsDetail {

struct Real : YRangedParameter {
    Real(YParameterOwner* owner, const char* name) : YRangedParameter(YValueCell<double>(0), 0, 1) {
        YParameter::SetupReal(*this, owner, YString::ConstructAnsi(name), YString::ConstructAnsi(name),
                              YString());
        SetOption(kImmediate, true);
    }
};

struct Plugin : YTestGainPlugin {
    Plugin() { multis.Create(this, 2); }
    YMultiParameter& Multi() { return *multis.Get(0); }
    Real alpha{this, "Alpha"};
    YMultiParameterList multis;
};

constexpr int32_t kSelector = 14;
constexpr int32_t kCheckBoxes = 9;

} // namespace YMultiParameterTextsTestsDetail

TEST(YMultiParameterTextsTests, StepCountAndContinuityFollowTheKindAndTheEditorMode) {
    using namespace YMultiParameterTextsTestsDetail;
    struct Case {
        int32_t mode, editorMode, banks;
        bool cyclic;
        int32_t steps, expected;
        bool continuous;
    };
    const Case cases[] = {
        {YMultiParameter::kSwitch, 0, 4, false, 1, 2, false},
        {YMultiParameter::kTrigger, kSelector, 4, false, 7, 2, false},
        {YMultiParameter::kBanks, kSelector, 4, false, 1, 4, false},
        {YMultiParameter::kBanks, kSelector, 4, true, 1, 5, false},
        {YMultiParameter::kBanks, kCheckBoxes, 6, false, 9, 6, false},
        {YMultiParameter::kBanks, 0, 4, false, 1, 0, true},
        {YMultiParameter::kBanks, 0, 4, false, 3, 3, true},
        {YMultiParameter::kNormal, kSelector, 4, false, 2, 0, true},
        {YMultiParameter::kNormal, 0, 4, false, 11, 11, true},
    };
    Plugin plugin;
    YMultiParameter& multi = plugin.Multi();
    for (const Case& c : cases) {
        multi.mode = c.mode;
        multi.presentation.editorMode = c.editorMode;
        multi.SetBankCount(c.banks);
        multi.cyclicMode = c.cyclic;
        multi.GetStepCountParameter().Member().SetValue(c.steps);
        EXPECT_EQ(multi.GetValueParameter().GetStepCount(), c.expected) << c.mode << " " << c.editorMode;
        EXPECT_EQ(multi.IsContinuous(), c.continuous) << c.mode << " " << c.editorMode;
    }
}

TEST(YMultiParameterTextsTests, NamesAndHelpTexts) {
    using namespace YMultiParameterTextsTestsDetail;
    Plugin plugin;
    YMultiParameter& multi = plugin.Multi();
    YMultiValueParameter& value = multi.GetValueParameter();
    EXPECT_FALSE(value.HasHostName());
    EXPECT_EQ(value.GetHostName(true), "");
    struct Case {
        const char *name, *group, *full, *brief;
    };
    for (const Case& c :
         {Case{"Drive", "", "Drive", "Drive"}, Case{"Drive", "Tone", "Tone -> Drive", "Drive (Tone)"},
          Case{"*Hidden", "Tone", "Tone -> *Hidden", ""}}) {
        multi.name = YString::ConstructAnsi(c.name);
        multi.group = YString::ConstructAnsi(c.group);
        EXPECT_TRUE(value.HasHostName());
        EXPECT_EQ(value.GetHostName(true), c.full) << c.name;
        EXPECT_EQ(value.GetHostName(false), c.brief) << c.name;
    }
    struct Help {
        int32_t editorMode;
        const char *info, *help;
    };
    for (const Help& c : {Help{0, "One\nTwo", "One<p>Two"}, Help{0, "<b>One</b>\nTwo", "<b>One</b>\nTwo"},
                          Help{31, "A|B|C<i>Order</i>", "<i>Order</i>"}, Help{32, "A|B|C", ""},
                          Help{0, "#NoSuchRegistryText", ""}}) {
        multi.presentation.editorMode = c.editorMode;
        multi.info = YString::ConstructAnsi(c.info);
        EXPECT_EQ(value.GetHelpText(), c.help) << c.info;
    }
}

TEST(YMultiParameterTextsTests, ACheckedSetIgnoresTinyMovesAndASwitchWithoutTimeJumps) {
    using namespace YMultiParameterTextsTestsDetail;
    Plugin plugin;
    YMultiParameter& multi = plugin.Multi();
    YMultiValueParameter& value = multi.GetValueParameter();
    EXPECT_FALSE(value.SetNormalizedChecked(0.5 + 5e-9));
    EXPECT_EQ(value.GetValue(), 0.5);
    EXPECT_TRUE(value.SetNormalizedChecked(0.5 + 2e-8));

    plugin.Initialize();
    YParameterLink& link = multi.AddLink();
    link.SetParameterName(YString("Alpha"));
    ASSERT_TRUE(link.ResolveTarget());
    multi.mode = YMultiParameter::kSwitch;
    multi.PrepareForProcessing();
    value.SetNormalizedChecked(1.0);
    EXPECT_EQ(multi.switchPhase, 1.0);
    value.SetNormalized(1.0);
    EXPECT_EQ(plugin.alpha.GetValue(), 1.0) << "the link follows at once";
}

TEST(YMultiParameterTextsTests, ItemListsHoldTheStepsOrTheBanks) {
    using namespace YMultiParameterTextsTestsDetail;
    Plugin plugin;
    YMultiParameter& multi = plugin.Multi();
    {
        std::vector<YLabelRef> labels;
        std::unique_ptr<YLabelListValue> list;
        YLabelListValue* made = multi.BuildItemList(labels, list);
        ASSERT_EQ(made, list.get());
        ASSERT_EQ(labels.size(), 2u) << "step count 1 gives the two ends";
        EXPECT_EQ(labels[0].GetText(), multi.GetValueText(0));
        EXPECT_EQ(labels[1].GetText(), multi.GetValueText(1));
        EXPECT_EQ(made->GetIndex(), 0) << "0.5 of one step rounds to even";
        // A list that exists is kept.
        EXPECT_EQ(multi.BuildItemList(labels, list), made);
        EXPECT_EQ(labels.size(), 2u);
    }
    multi.mode = YMultiParameter::kBanks;
    multi.presentation.editorMode = kSelector;
    multi.SetBankCount(3);
    multi.GetBankNames()[0] = YString("Soft");
    multi.GetBankNames()[1] = YString("~Medium");
    multi.GetBankNames()[2] = YString("Hard");
    multi.GetValueParameter().Member().SetValue(1.0);
    std::vector<YLabelRef> labels;
    std::unique_ptr<YLabelListValue> list;
    YLabelListValue& banks = *multi.BuildItemList(labels, list);
    ASSERT_EQ(banks.GetItemCount(), 3);
    EXPECT_EQ(banks.GetText(), "Hard");
    EXPECT_EQ(banks.GetDefaultIndex(), 1);
    EXPECT_EQ(banks.GetTextAt(0.5), "Medium");
    EXPECT_EQ(banks.GetTextAt(-3), "Soft");
    EXPECT_EQ(banks.GetTextAt(7), "Hard");
    EXPECT_EQ(banks.TextToNormalized(YString("medium")), 0.5);
    EXPECT_EQ(banks.TextToNormalized(YString("none")), 0.0);
    EXPECT_TRUE(banks.SetText(YString("SOFT")));
    EXPECT_EQ(banks.GetIndex(), 0);
    EXPECT_FALSE(banks.SetText(YString("soft")));
    EXPECT_FALSE(banks.SetText(YString("none")));
    EXPECT_THROW(banks.GetLabelAtIndex(3), YException);
    multi.valueMode = 7;
    labels.clear();
    EXPECT_EQ(multi.BuildItemList(labels, list)->GetTextAt(1), "3");
}
