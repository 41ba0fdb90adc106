/*
 * Checks parameters whose texts come from somewhere else: links that speak through a target
 * parameter, multiparameter values that ask a hook, and integers with a special text at the
 * bottom. A link finds its target by index in a host table and uses the target's text conversions
 * on its own normalized value; without a usable target it falls back to percentages. Link arrays
 * are also saved to and loaded from XML items. The table and the hook are small fakes held by the
 * tests.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/YValueText.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YLinkParameter.h"
#include "parameters/YUnitValue.h"

namespace YLinkParameterTestsDetail {

// A host table over a list of parameters.
struct Table : YHostParameterLookup {
    // Borrowed pointers: the tests keep the parameters alive for as long as the table is used.
    std::vector<YAutomatable*> parameters;
    int32_t GetParameterCount() const override { return int32_t(parameters.size()); }
    // There is no range check here, so a link has to compare its index with GetParameterCount
    // before calling.
    YAutomatable* GetParameter(int32_t index) const override { return parameters[size_t(index)]; }
};

// A multiparameter whose texts are "v=" and the position; texts give 0.75
// unless they are "low" (-0.5) or "high" (2).
struct Multi : YMultiParameterHook {
    int panels = 0;
    double SetValueFromText(const YString& text) override {
        // Both special texts give positions outside 0 to 1, so the value that receives them has to
        // clamp.
        if (text == "low") return -0.5;
        if (text == "high") return 2;
        return 0.75;
    }
    YString GetValueText(double x) const override {
        YString text("v=");
        text.Append(YString::FromReal(x, 2));
        return text;
    }
    void CreateHelperPanel(YControl*) override { ++panels; }
};

TEST(YLinkParameterTests, LinkValueWithoutTargetIsAPercentage) {
    YParameterLinkBase link(nullptr);
    YLinkValueParameter& value = link.GetValueParameter();
    ASSERT_TRUE(value.SetNormalizedChecked(0.5));
    EXPECT_EQ(value.GetText(), "50.0%");
    // Small percentages get a second decimal, 0.50% against 50.0%.
    EXPECT_EQ(value.NormalizedToText(0.005), "0.50%");
    EXPECT_DOUBLE_EQ(value.TextToNormalized("25"), 0.25);
    // The return value tells whether the value changed, not whether the text was understood: 50
    // means 0.5, which is already set.
    EXPECT_FALSE(value.Link().ParseDisplayText("50")) << "already there";
    EXPECT_TRUE(value.Link().ParseDisplayText("30"));
    EXPECT_DOUBLE_EQ(value.GetValue(), 0.3);
    EXPECT_TRUE(value.Link().ParseDisplayText("150"));
    EXPECT_DOUBLE_EQ(value.GetValue(), 1.0) << "clamped into the range";

    // Without a link around it, the value reports the lock it was given and has no target.
    YLinkValue standAlone(YValueCell<double>(0.2), 0, 1);
    YCriticalSection lock;
    standAlone.SetLock(&lock);
    EXPECT_EQ(standAlone.GetTargetLock(), &lock);
    EXPECT_EQ(standAlone.GetTargetParameter(), nullptr);
    EXPECT_EQ(standAlone.GetDisplayText(), "20.0%");
}

TEST(YLinkParameterTests, LinkValueShowsTheTargetsOwnText) {
    YFrequencyParameter frequency(YValueCell<double>(1000), 20, 20000);
    Table table;
    table.parameters = {&frequency};
    // No index is set in this test, so a new link points at entry 0, the frequency.
    YParameterLinkBase link(&table);
    YLinkValueParameter& value = link.GetValueParameter();
    EXPECT_EQ(value.GetTargetLock(), &link.GetLock());
    value.SetNormalizedChecked(0.5);

    EXPECT_EQ(value.GetTargetParameter(), &frequency);
    EXPECT_EQ(value.GetText(), frequency.NormalizedToText(0.5));
    EXPECT_EQ(value.NormalizedToText(0.25), frequency.NormalizedToText(0.25));
    EXPECT_EQ(value.Link().GetDisplayText(), frequency.NormalizedToText(0.5));
    // The frequency range is linear and 19980 wide: 20 + 0.25 * 19980 = 5015, and 20 + 0.75 *
    // 19980 = 15005 further down.
    EXPECT_DOUBLE_EQ(value.TextToNormalized("5015 Hz"), 0.25);
    EXPECT_TRUE(value.Link().ParseDisplayText("15005 Hz"));
    EXPECT_DOUBLE_EQ(value.GetValue(), 0.75);
}

TEST(YLinkParameterTests, LinkValueWithoutResolvableTargetFallsBackToPercent) {
    YFrequencyParameter frequency(YValueCell<double>(1000), 20, 20000);
    Table table;
    YParameterLinkBase link(&table);
    YLinkValueParameter& value = link.GetValueParameter();
    // The table is filled after the link is built, which works because the target is looked up
    // when it is needed. Entry 1 is the link's own value parameter, which would otherwise ask
    // itself for its text.
    table.parameters = {&frequency, &value};
    value.SetNormalizedChecked(0.5);
    // Indexes outside the table, and the link's own value parameter.
    for (int32_t index : {-1, 2, 1}) {
        link.SetTargetIndex(index);
        EXPECT_EQ(value.GetText(), "50.0%") << index;
        EXPECT_EQ(value.Link().GetDisplayText(), "50.0%") << index;
        EXPECT_DOUBLE_EQ(value.TextToNormalized("40"), 0.4) << index;
    }
    // After the failed lookups a valid index brings the target's texts back at once.
    link.SetTargetIndex(0);
    EXPECT_EQ(value.GetText(), frequency.NormalizedToText(0.5));
    EXPECT_EQ(link.GetMaxValueParameter().GetText(), frequency.NormalizedToText(1.0))
        << "MaxValue starts at 1";
    EXPECT_DOUBLE_EQ(link.GetRangeParameter().GetValue(), 1.0);
}

TEST(YLinkParameterTests, IntegerWithOffTextShowsItAtTheLowestValue) {
    YIntOffParameter steps(YValueCell<int32_t>(0), 0, 8);
    steps.Off().SetOffText("Off");
    EXPECT_EQ(steps.GetText(), "Off");
    EXPECT_EQ(steps.NormalizedToText(0), "Off");
    // The position 3 / 8 on the range 0 to 8 is the integer 3; only the lowest integer is replaced
    // by the off text.
    EXPECT_EQ(steps.NormalizedToText(3.0 / 8), "3");
    steps.Member().SetValue(3);
    EXPECT_EQ(steps.GetText(), "3");
    EXPECT_EQ(steps.Member().GetDisplayText(), "3");
    EXPECT_EQ(steps.NormalizedToText(1), "8");
}

TEST(YLinkParameterTests, SetupIntegerMakesAnImmediateIntegerAtItsInitialValue) {
    YParameterOwner owner;
    YIntValueParameter steps(YValueCell<int32_t>(0), 1, 32);
    // 0x91 has bits 7, 4 and 0 set. Bit 7 must survive the setup, while bits 4 and 0 must go,
    // which leaves 0x80 + 0x20 = 0xa0.
    steps.SetOptionByte(0x91);
    steps.SetOption(YParameterFlags::kImmediate, false);
    // The cell starts at 0, below the range of 1 to 32; the initial value 8 replaces it and
    // becomes the default too.
    SetupInteger(steps, &owner, "Steps", "steps", "", 8);

    EXPECT_EQ(steps.GetName(), "Steps");
    EXPECT_EQ(steps.GetShortName(), "steps");
    EXPECT_TRUE(steps.HasOption(YParameterFlags::kImmediate));
    EXPECT_EQ(steps.GetOptionByte(), 0xa0) << "bit 7 kept, 0x20 set, the rest cleared";
    EXPECT_EQ(steps.GetValue(), 8);
    EXPECT_EQ(steps.Member().GetDefault(), 8);
    EXPECT_TRUE(steps.Member().IsSet());
    ASSERT_EQ(owner.GetOwnParameters().size(), 1u);
    // The owner lists the parameter object itself, not a copy.
    EXPECT_EQ(owner.GetOwnParameters()[0], &steps);
}

TEST(YLinkParameterTests, LinkArrayStoresOneItemPerLinkAndLoadsWithOrWithoutClear) {
    Table table;
    YParameterLinkArray saved;
    for (int i = 0; i < 2; ++i) saved.Append(std::make_unique<YParameterLinkBase>(&table));
    YXMLItem item("MultiParameter");
    YXMLStore write{YXMLStore::kWriting, &item};
    saved.Store(write, "Parameter", false, &table, nullptr);
    ASSERT_EQ(item.GetSubItemCount(), 2);
    EXPECT_EQ(item.GetFirstSubItem()->GetName(), "Parameter");
    // A sub-item under another name must be passed over on loading, or the counts below would be
    // one higher.
    item.AddSubItem("Other");

    struct Case {
        bool clear;
        int32_t count;
    };
    // Without the clear the two loaded links follow the three old ones, giving 5; with it only the
    // loaded two remain.
    for (const Case& c : {Case{true, 2}, Case{false, 5}}) {
        YParameterLinkArray links;
        for (int i = 0; i < 3; ++i) {
            links.Append(std::make_unique<YParameterLinkBase>(&table));
            // These settings differ from those of the saved links, so old and loaded links can be
            // told apart below.
            links.Get(i)->SetInterpolate(false);
            links.Get(i)->SetBankValue(0, 0.1);
        }
        YXMLStore read{0, &item};
        links.Store(read, "Parameter", c.clear, &table, nullptr);
        ASSERT_EQ(links.GetCount(), c.count) << c.clear;
        // The last link is a loaded one in both cases, so it must show interpolation on and 0.5 in
        // its banks.
        YParameterLinkBase* loaded = links.Get(c.count - 1);
        EXPECT_TRUE(loaded->GetInterpolate());
        EXPECT_EQ(loaded->GetBankValue(0), 0.5);
        EXPECT_EQ(loaded->GetBankValue(YParameterLinkBase::kBankCount - 1), 0.5);
        if (!c.clear) {
            EXPECT_FALSE(links.Get(0)->GetInterpolate()) << "old links stay in front";
        }
    }
    saved.Clear();
    EXPECT_EQ(saved.GetCount(), 0);
}

TEST(YLinkParameterTests, MultiValueTakesItsTextsFromTheMultiparameter) {
    Multi multi;
    YMultiValueParameter value(YValueCell<double>(0.5), &multi);
    EXPECT_EQ(value.GetMultiParameter(), &multi);
    EXPECT_EQ(value.GetText(), "v=0.50");
    EXPECT_EQ(value.NormalizedToText(0.25), "v=0.25");
    EXPECT_DOUBLE_EQ(value.TextToNormalized("any"), 0.75);
    // Asking the value for an edit panel ends in the hook's CreateHelperPanel, which the counter
    // records.
    value.Multi().CreateEditPanel(nullptr);
    EXPECT_EQ(multi.panels, 1);

    struct Case {
        const char* text;
        bool changed;
        double value;
    };
    // The rows build on each other, as one value goes through them in order. The second "any"
    // gives 0.75 again and so reports no change, while 2 and -0.5 are clamped to 1 and 0.
    for (const Case& c : {Case{"any", true, 0.75}, Case{"any", false, 0.75}, Case{"high", true, 1.0},
                          Case{"low", true, 0.0}}) {
        EXPECT_EQ(value.Multi().ParseDisplayText(YString::ConstructAnsi(c.text)), c.changed) << c.text;
        EXPECT_DOUBLE_EQ(value.GetValue(), c.value) << c.text;
    }
}

} // namespace YLinkParameterTestsDetail
