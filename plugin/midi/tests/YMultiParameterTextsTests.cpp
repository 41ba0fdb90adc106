/*
 * Checks how a multiparameter turns its position into text and back, and how it reports steps,
 * names, help and item lists to the host. The table-driven tests push rows of settings through one
 * shared plugin object, so a row has to set whatever its result depends on. Texts() does the
 * conversions, drawing on the mode, the banks, the step count and the first link's target. Tests
 * that use links initialize the plugin first, then name and resolve the link before reading
 * through it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/midi/YMultiParameter.h"
#include "testing/YTestHostAdapter.h"

namespace YMultiParameterTextsTestsDetail {

// The range 0 to 1 makes a value equal to its normalized position, so link results can be compared
// with plain fractions.
struct Real : YRangedParameter {
    Real(YParameterOwner* owner, const char* name) : YRangedParameter(YValueCell<double>(0), 0, 1) {
        YParameter::SetupReal(*this, owner, YString::ConstructAnsi(name), YString::ConstructAnsi(name),
                              YString());
        SetOption(YParameterFlags::kImmediate, true);
    }
};

// Members are destroyed in reverse order, so multis goes before alpha, and a link cannot outlive
// the parameter it targets.
struct Plugin : YTestGainPlugin {
    Plugin() { multis.Create(this, 2); }
    YMultiParameter& Multi() { return *multis.Get(0); }
    Real alpha{this, "Alpha"};
    YMultiParameterList multis;
};

// Both editor modes make a banks multiparameter discrete: its step count is then the bank count,
// not the step count parameter.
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
    // Switch and trigger report 2 steps whatever the parameter says. With a selector, 4 cyclic
    // banks report 5, one more for the wrap. In the continuous rows a step count of 1 or 2 is
    // reported as 0, while 3 and 11 pass through unchanged and still count as continuous.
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
    // The multiparameter keeps its settings between rows, so all five inputs are set each time,
    // even those a row's kind ignores.
    for (const Case& c : cases) {
        multi.SetMode(c.mode);
        multi.GetPresentation().editorMode = c.editorMode;
        multi.Banks().SetCount(c.banks);
        multi.Banks().SetCyclic(c.cyclic);
        multi.Controls().GetStepCountParameter().Member().SetValue(c.steps);
        EXPECT_EQ(multi.GetValueParameter().GetStepCount(), c.expected) << c.mode << " " << c.editorMode;
        EXPECT_EQ(multi.Texts().IsContinuous(), c.continuous) << c.mode << " " << c.editorMode;
    }
}

TEST(YMultiParameterTextsTests, NamesAndHelpTexts) {
    using namespace YMultiParameterTextsTestsDetail;
    Plugin plugin;
    YMultiParameter& multi = plugin.Multi();
    YMultiValueParameter& value = multi.GetValueParameter();
    // Until a name is set there is no host name, and asking for one gives an empty text.
    EXPECT_FALSE(value.HasHostName());
    EXPECT_EQ(value.GetHostName(true), "");
    struct Case {
        const char *name, *group, *full, *brief;
    };
    // The full form puts the group in front, the brief form puts it in brackets behind, and no
    // group leaves the bare name. A leading asterisk empties only the brief form; HasHostName
    // stays true.
    for (const Case& c :
         {Case{"Drive", "", "Drive", "Drive"}, Case{"Drive", "Tone", "Tone -> Drive", "Drive (Tone)"},
          Case{"*Hidden", "Tone", "Tone -> *Hidden", ""}}) {
        multi.Texts().SetName(YString::ConstructAnsi(c.name));
        multi.Texts().SetGroup(YString::ConstructAnsi(c.group));
        EXPECT_TRUE(value.HasHostName());
        EXPECT_EQ(value.GetHostName(true), c.full) << c.name;
        EXPECT_EQ(value.GetHostName(false), c.brief) << c.name;
    }
    struct Help {
        int32_t editorMode;
        const char *info, *help;
    };
    // Plain text gets its line breaks turned into <p>, but text that already holds tags keeps them
    // as they are. In editor mode 31 the item list before the first tag is cut off, and in mode 32
    // a list without tags leaves no help at all.
    for (const Help& c : {Help{0, "One\nTwo", "One<p>Two"}, Help{0, "<b>One</b>\nTwo", "<b>One</b>\nTwo"},
                          Help{31, "A|B|C<i>Order</i>", "<i>Order</i>"}, Help{32, "A|B|C", ""},
                          Help{0, "#NoSuchRegistryText", ""}}) {
        multi.GetPresentation().editorMode = c.editorMode;
        multi.Texts().SetInfo(YString::ConstructAnsi(c.info));
        EXPECT_EQ(value.GetHelpText(), c.help) << c.info;
    }
}

TEST(YMultiParameterTextsTests, ACheckedSetIgnoresTinyMovesAndASwitchWithoutTimeJumps) {
    using namespace YMultiParameterTextsTestsDetail;
    Plugin plugin;
    YMultiParameter& multi = plugin.Multi();
    YMultiValueParameter& value = multi.GetValueParameter();
    // The start value is 0.5. A move of 5e-9 is refused and leaves the value untouched, while 2e-8
    // is accepted, so the threshold lies between them.
    EXPECT_FALSE(value.SetNormalizedChecked(0.5 + 5e-9));
    EXPECT_EQ(value.GetValue(), 0.5);
    EXPECT_TRUE(value.SetNormalizedChecked(0.5 + 2e-8));

    plugin.Initialize();
    YParameterLink& link = multi.AddLink();
    link.SetParameterName(YString("Alpha"));
    ASSERT_TRUE(link.ResolveTarget());
    multi.SetMode(YMultiParameter::kSwitch);
    multi.PrepareForProcessing();
    value.SetNormalizedChecked(1.0);
    // The phase reaches its end within the set call itself; no audio block runs in this test.
    EXPECT_EQ(multi.Motion().GetSwitchPhase(), 1.0);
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
        YLabelListValue* made = multi.Texts().BuildItemList(labels, list);
        // The unique_ptr owns the list; the returned pointer is only a view of it.
        ASSERT_EQ(made, list.get());
        ASSERT_EQ(labels.size(), 2u) << "step count 1 gives the two ends";
        EXPECT_EQ(labels[0].GetText(), multi.GetValueText(0));
        EXPECT_EQ(labels[1].GetText(), multi.GetValueText(1));
        EXPECT_EQ(made->GetIndex(), 0) << "0.5 of one step rounds to even";
        // A list that exists is kept.
        EXPECT_EQ(multi.Texts().BuildItemList(labels, list), made);
        EXPECT_EQ(labels.size(), 2u);
    }
    multi.SetMode(YMultiParameter::kBanks);
    multi.GetPresentation().editorMode = kSelector;
    multi.Banks().SetCount(3);
    multi.Banks().GetNames()[0] = YString("Soft");
    // The tilde belongs to the stored name only; the list shows and matches the text without it.
    multi.Banks().GetNames()[1] = YString("~Medium");
    multi.Banks().GetNames()[2] = YString("Hard");
    multi.GetValueParameter().Member().SetValue(1.0);
    std::vector<YLabelRef> labels;
    std::unique_ptr<YLabelListValue> list;
    YLabelListValue& banks = *multi.Texts().BuildItemList(labels, list);
    ASSERT_EQ(banks.GetItemCount(), 3);
    EXPECT_EQ(banks.GetText(), "Hard");
    EXPECT_EQ(banks.GetDefaultIndex(), 1);
    EXPECT_EQ(banks.GetTextAt(0.5), "Medium");
    // Positions outside 0 to 1 are clamped to the end banks.
    EXPECT_EQ(banks.GetTextAt(-3), "Soft");
    EXPECT_EQ(banks.GetTextAt(7), "Hard");
    // Matching ignores case. Bank 1 of 3 lies at 1 / (3 - 1) = 0.5, and an unknown text falls back
    // to 0.
    EXPECT_EQ(banks.TextToNormalized(YString("medium")), 0.5);
    EXPECT_EQ(banks.TextToNormalized(YString("none")), 0.0);
    // SetText returns true only when the index changes: going from Hard to Soft does, while
    // repeating Soft or giving an unknown text does not.
    EXPECT_TRUE(banks.SetText(YString("SOFT")));
    EXPECT_EQ(banks.GetIndex(), 0);
    EXPECT_FALSE(banks.SetText(YString("soft")));
    EXPECT_FALSE(banks.SetText(YString("none")));
    // Access by index is strict, unlike access by position: an index equal to the count throws.
    EXPECT_THROW(banks.GetLabelAtIndex(3), YException);
    multi.Texts().SetValueMode(7);
    // A call with filled labels returned the existing list, so labels is emptied before the list
    // has to reflect the new mode. Mode 7 shows bank numbers from 1, hence "3" at the end.
    labels.clear();
    EXPECT_EQ(multi.Texts().BuildItemList(labels, list)->GetTextAt(1), "3");
    // A stored default far beyond 0..1 (it is not clamped when read) is
    // the last bank, and a text asked for far beyond is the last one's.
    multi.GetValueParameter().Member().SetDefault(2190909091.0);
    labels.clear();
    EXPECT_EQ(multi.Texts().BuildItemList(labels, list)->GetDefaultIndex(), 2);
    multi.Texts().SetValueMode(YMultiParameterTexts::kByBankName);
    // 1e308 times the two bank intervals overflows a double, so the result depends on clamping
    // before a bank index is formed.
    EXPECT_EQ(multi.GetValueText(1e308), "Hard");
    EXPECT_EQ(multi.GetValueText(-1e308), "Soft");
}

TEST(YMultiParameterTextsTests, ValueTextsByModeAndKind) {
    using namespace YMultiParameterTextsTestsDetail;
    struct Case {
        int32_t mode, valueMode, steps;
        const char *bank0, *bank1;
        const char* vmExpression;
        double x;
        const char* text;
    };
    // Mode 6 interpolates geometrically, sqrt(100 * 1000) = 316.2, and mode 5 linearly, (100 +
    // 1000) / 2 = 550. A name without a number makes mode 5 show the nearest bank. Mode 4 drops a
    // share too small to show, so 0.9995 reads just "B". Mode 1 maps x to 2x - 1. Three steps snap
    // 0.4 to the middle position, 50%. In mode 9 the part after the semicolon is a number of
    // decimals or a unit, and an unclosed brace yields a message in place of a value.
    const Case cases[] = {
        {YMultiParameter::kBanks, 6, 1, "100 Hz", "1000 Hz", "", 0.5, "316.2 Hz"},
        {YMultiParameter::kBanks, 5, 1, "100 Hz", "1000 Hz", "", 0.5, "550.0 Hz"},
        {YMultiParameter::kBanks, 5, 1, "+1", "+3", "", 0.5, "+2.00"},
        {YMultiParameter::kBanks, 5, 1, "Soft", "1000 Hz", "", 0.25, "Soft"},
        {YMultiParameter::kBanks, 4, 1, "A", "B", "", 0.25, "75% A, 25% B"},
        {YMultiParameter::kBanks, 4, 1, "A", "B", "", 0.9995, "B"},
        {YMultiParameter::kBanks, 3, 1, "A", "B", "", 0.6, "B"},
        {YMultiParameter::kBanks, 7, 1, "A", "B", "", 0.5, "1.50"},
        {YMultiParameter::kBanks, 8, 1, "A", "B", "", 0.25, "1.25 A"},
        {YMultiParameter::kNormal, 3, 1, "A", "B", "", 0.25, "25.0%"},
        {YMultiParameter::kNormal, 1, 1, "", "", "", 0.25, "-50.0%"},
        {YMultiParameter::kNormal, 0, 3, "", "", "", 0.4, "50.0%"},
        {YMultiParameter::kNormal, 9, 1, "", "", "{x*100;1}%", 0.5, "50.0%"},
        {YMultiParameter::kNormal, 9, 1, "", "", "Rate {SR;0} Hz", 0.5, "Rate 48000 Hz"},
        {YMultiParameter::kNormal, 9, 1, "", "", "{x;frequency} and {x*2;3}", 0.5, "0.5000 Hz and 1.000"},
        {YMultiParameter::kNormal, 9, 1, "", "", "{x*100", 0.5, "Missing '}'"},
    };
    Plugin plugin;
    // The expression row with SR reads this rate.
    plugin.GetConfiguration().sampleRate = 48000;
    YMultiParameter& multi = plugin.Multi();
    for (const Case& c : cases) {
        multi.SetMode(c.mode);
        multi.Texts().SetValueMode(c.valueMode);
        multi.Controls().GetStepCountParameter().Member().SetValue(c.steps);
        multi.Banks().SetCount(2);
        multi.Banks().GetNames()[0] = YString::ConstructAnsi(c.bank0);
        multi.Banks().GetNames()[1] = YString::ConstructAnsi(c.bank1);
        multi.Texts().SetExpression(YString::ConstructAnsi(c.vmExpression));
        EXPECT_EQ(multi.GetValueText(c.x), c.text) << c.valueMode << " " << c.x;
    }
    multi.SetMode(YMultiParameter::kNormal);
    // The last row left the expression mode active, so the plain percent mode is restored before
    // the lowest position is expected to read "Off".
    multi.Texts().SetValueMode(0);
    multi.Texts().SetMinIsOff(true);
    EXPECT_EQ(multi.GetValueText(0), "Off");
}

TEST(YMultiParameterTextsTests, TypedTextsByModeAndKind) {
    using namespace YMultiParameterTextsTestsDetail;
    struct Case {
        int32_t mode, valueMode, banks;
        const char* names;
        const char* reverse;
        const char* typed;
        double x;
    };
    // Number 2 of 5 banks gives (2 - 1) / 4 = 0.25, and 9 is clamped to the last bank. Names match
    // by prefix without regard to case. 300 lies halfway between banks at 0.5 and 1, so 0.75.
    // Equal banks "5|5" span no range, so 70 is read as a percentage. In mode 1, -50 becomes (-50
    // + 100) / 200. A plain 150 stays 1.5, but a reverse expression's result is clamped; one that
    // fails to parse returns the typed number itself.
    const Case cases[] = {
        {YMultiParameter::kBanks, 7, 5, "", "", "2", 0.25},
        {YMultiParameter::kBanks, 7, 5, "", "", "9", 1.0},
        {YMultiParameter::kBanks, 3, 2, "Alpha|Beta", "", "b", 1.0},
        {YMultiParameter::kBanks, 3, 3, "Soft|Medium|Hard", "", "med", 0.5},
        {YMultiParameter::kBanks, 3, 2, "Alpha|Beta", "", "zzz", 0.0},
        {YMultiParameter::kBanks, 5, 3, "100 Hz|200 Hz|400 Hz", "", "300", 0.75},
        {YMultiParameter::kBanks, 6, 3, "100 Hz|1000 Hz|10000 Hz", "", "1000", 0.5},
        {YMultiParameter::kBanks, 5, 2, "5|5", "", "70", 0.7},
        {YMultiParameter::kBanks, 7, 1, "", "", "3", 0.0},
        {YMultiParameter::kNormal, 1, 4, "", "", "-50", 0.25},
        {YMultiParameter::kNormal, 0, 4, "", "", "50,5", 0.505},
        {YMultiParameter::kNormal, 0, 4, "", "", "150", 1.5},
        {YMultiParameter::kNormal, 9, 4, "", "x/100", "25", 0.25},
        {YMultiParameter::kNormal, 9, 4, "", "x/100", "250", 1.0},
        {YMultiParameter::kNormal, 9, 4, "", "x/(", "25", 25.0},
    };
    Plugin plugin;
    YMultiParameter& multi = plugin.Multi();
    for (const Case& c : cases) {
        multi.SetMode(c.mode);
        multi.Texts().SetValueMode(c.valueMode);
        multi.Banks().SetCount(c.banks);
        const std::string names = c.names;
        size_t start = 0;
        for (size_t i = 0; start < names.size() && i < multi.Banks().GetNames().size(); ++i) {
            // When no separator is left, find returns npos and min turns it into the text's
            // length. The next start then lies past the end and stops the loop. An empty list
            // leaves the bank names as they were.
            const size_t end = std::min(names.find('|', start), names.size());
            multi.Banks().GetNames()[i] = YString::ConstructAnsi(names.substr(start, end - start).c_str());
            start = end + 1;
        }
        multi.Texts().SetExpressionToValue(YString::ConstructAnsi(c.reverse));
        EXPECT_NEAR(multi.Texts().TextToNormalized(YString::ConstructAnsi(c.typed)), c.x, 1e-9)
            << c.valueMode << " " << c.typed;
    }
}

TEST(YMultiParameterTextsTests, TheFirstParameterModeShowsAndReadsTheTargetsText) {
    using namespace YMultiParameterTextsTestsDetail;
    Plugin plugin;
    plugin.Initialize();
    YMultiParameter& multi = plugin.Multi();
    multi.Texts().SetValueMode(YMultiParameterTexts::kByFirstParameter);
    // With no link there is no target to ask, so the text falls back to a percentage.
    EXPECT_EQ(multi.GetValueText(0.5), "50.0%") << "no link";
    YParameterLink& link = multi.AddLink();
    link.SetParameterName(YString("Alpha"));
    ASSERT_TRUE(link.ResolveTarget());
    // The link maps 0 to its value and 1 to its maximum: 0.2 + 0.5 * (0.6 - 0.2) = 0.4.
    link.SetValue(0.2);
    link.SetMaxValue(0.6);
    EXPECT_EQ(multi.GetValueText(0.5), plugin.alpha.NormalizedToText(0.4));
    EXPECT_NEAR(multi.Texts().TextToNormalized(plugin.alpha.NormalizedToText(0.4)), 0.5, 1e-6);
    // A falling mapping inverts as well.
    link.SetValue(0.9);
    link.SetMaxValue(0.1);
    // The inverse is (0.3 - 0.9) / (0.1 - 0.9) = 0.75; both signs cancel, so a falling range needs
    // no swap of its ends.
    EXPECT_NEAR(multi.Texts().TextToNormalized(plugin.alpha.NormalizedToText(0.3)), 0.75, 1e-6);
    // Banks: the position between the banks whose values hold the target's value.
    multi.SetMode(YMultiParameter::kBanks);
    multi.Banks().SetCount(3);
    // The banks hold 0.1, 0.2 and 0.3. Position 0.75 * 2 = 1.5 is halfway between the last two,
    // which gives 0.25, and reading that text back gives 1.5 / 2 = 0.75.
    for (int32_t bank = 0; bank < 3; ++bank) link.SetBankValue(bank, 0.1 * (bank + 1));
    EXPECT_EQ(multi.GetValueText(0.75), plugin.alpha.NormalizedToText(0.25));
    EXPECT_NEAR(multi.Texts().TextToNormalized(plugin.alpha.NormalizedToText(0.25)), 0.75, 1e-6);
}
