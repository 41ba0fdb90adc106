/*
 * Checks parameter links, which turn a controller position from -1 to 1 into a value for a named
 * target, and the way they are stored. The stages are called one by one: MapRange for the span,
 * CompileExpression and EvaluateExpression for the formula, ApplyShape for the curve and SetTarget
 * for the write. Arithmetic alone works on a link without a plug-in, while finding a target by
 * name uses an initialized Plugin. The last tests cover the value helpers that leave out defaults,
 * and the owner that stores and resolves a whole list of links.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/YException.h"
#include "core/YHashedString.h"
#include "io/xml/YXMLItem.h"
#include "plugin/midi/YParameterLink.h"
#include "plugin/midi/YParameterLinkOwner.h"
#include "plugin/midi/YValueStore.h"
#include "testing/YTestHostAdapter.h"

namespace YParameterLinkTestsDetail {

struct Real : YRangedParameter {
    Real(YParameterOwner* owner, const char* name) : YRangedParameter(YValueCell<double>(0), 0, 1) {
        YParameter::SetupReal(*this, owner, YString::ConstructAnsi(name), YString::ConstructAnsi(name),
                              YString());
    }
};

// A plug-in with two plain targets, "Alpha" and "Beta", in its host table.
struct Plugin : YTestGainPlugin {
    Real alpha{this, "Alpha"};
    Real beta{this, "Beta"};
};

YString Text(const char* text) {
    return YString::ConstructAnsi(text);
}

bool HasKey(YXMLItem& item, const char* key) {
    return item.HasAttribute(YHashedString(key));
}

} // namespace YParameterLinkTestsDetail

// With value 0.2, range 0.6 and maximum 0.8, mode 0 runs from 0 to twice the value, mode 1 from 0
// to the range, mode 3 from the value down to 0, and mode 4 from the value to the maximum. Value
// plus range is also 0.8, so modes 2 and 4 expect the same numbers. Position 0 gives the middle of
// the span, invert swaps its ends, and the unknown mode 9 stays at the value.
TEST(YParameterLinkTests, RangeModesSpreadTheControllerAsDocumented) {
    using namespace YParameterLinkTestsDetail;
    struct Case {
        int32_t mode;
        bool invert;
        double low, middle, high;
    };
    for (const Case& c :
         {Case{0, false, 0.0, 0.2, 0.4}, Case{1, false, 0.0, 0.3, 0.6}, Case{2, false, 0.2, 0.5, 0.8},
          Case{3, false, 0.2, 0.1, 0.0}, Case{4, false, 0.2, 0.5, 0.8}, Case{4, true, 0.8, 0.5, 0.2},
          Case{1, true, 0.6, 0.3, 0.0}, Case{9, false, 0.2, 0.2, 0.2}}) {
        YParameterLink link(nullptr);
        link.SetValue(0.2);
        link.SetRange(0.6);
        link.SetMaxValue(0.8);
        link.SetFullRange(c.mode);
        link.invert = c.invert;
        EXPECT_NEAR(link.MapRange(-1, nullptr), c.low, 1e-12) << c.mode << c.invert;
        EXPECT_NEAR(link.MapRange(0, nullptr), c.middle, 1e-12) << c.mode << c.invert;
        EXPECT_NEAR(link.MapRange(1, nullptr), c.high, 1e-12) << c.mode << c.invert;
    }
}

// Neither link sets a mode, so both use the initial mode 4, from value to maximum. The second link
// borrows the span 0.1 to 0.3 but applies its own invert, so position 1 gives 0.1 and -1 gives
// 0.3. Without the flag its own span 0.5 to 1.0 counts again, and -1 gives 1.0.
TEST(YParameterLinkTests, UseFirstRangeTakesTheFirstLinksRangeButKeepsItsOwnInvert) {
    using namespace YParameterLinkTestsDetail;
    YParameterLink first(nullptr), second(nullptr);
    first.SetValue(0.1);
    first.SetMaxValue(0.3);
    first.useFirstRange = true;
    second.SetValue(0.5);
    second.SetMaxValue(1.0);
    second.useFirstRange = true;
    second.invert = true;
    EXPECT_NEAR(first.MapRange(1, &first), 0.3, 1e-12) << "no effect on the first link";
    EXPECT_NEAR(second.MapRange(1, &first), 0.1, 1e-12);
    EXPECT_NEAR(second.MapRange(-1, &first), 0.3, 1e-12);
    second.useFirstRange = false;
    EXPECT_NEAR(second.MapRange(-1, &first), 1.0, 1e-12);
}

// Numbers in the text count from 1 and indices from 0, so p1 is index 0 and mp3 is index 2 with
// the multiParameter mark. Case does not matter and repeats are merged, so p1 and P1 share one
// reference. A bare p reads as p0, index -1, while the p inside exp or pi is no reference at all.
TEST(YParameterLinkTests, ExpressionReferencesAreNamesOfTheirOwn) {
    using namespace YParameterLinkTestsDetail;
    struct Case {
        const char* text;
        std::vector<std::pair<int32_t, bool>> references;
        double x, result;
    };
    // References start with the value 0, so only constants and x count here. "p-2" is recorded as
    // index -3, yet the result of -2 shows that the arithmetic still subtracts 2.
    for (const Case& c : {Case{"2*p1 + P1 - mp3", {{0, false}, {2, true}}, 0.5, 0.0},
                          Case{"p0 + p-2", {{-1, false}, {-3, false}}, 0.5, -2.0},
                          Case{"exp(x)", {}, 0.0, 1.0}, Case{"pi*x", {}, 1.0, 3.141592653589793},
                          Case{"x+p", {{-1, false}}, 0.25, 0.25}, Case{"exp(x)", {}, 1000.0, 0.0}}) {
        YParameterLink link(nullptr);
        link.expressionEnabled = true;
        link.parameterExpression = Text(c.text);
        link.CompileExpression();
        YLinkExpression* expression = link.GetExpression();
        ASSERT_NE(expression, nullptr) << c.text;
        ASSERT_EQ(expression->references.size(), c.references.size()) << c.text;
        for (size_t i = 0; i < c.references.size(); ++i) {
            EXPECT_EQ(expression->references[i].index, c.references[i].first) << c.text;
            EXPECT_EQ(expression->references[i].multiParameter, c.references[i].second) << c.text;
        }
        // The extra variable is x, which takes slot 0, so reference i sits in slot i + 1 of the
        // context.
        EXPECT_EQ(expression->context.GetCount(), int32_t(c.references.size()) + 1) << c.text;
        EXPECT_NEAR(link.EvaluateExpression(c.x), c.result, 1e-12) << c.text << " (not finite counts as 0)";
    }
    YParameterLink link(nullptr);
    link.expressionEnabled = true;
    link.parameterExpression = Text("2*p1 + P1 - mp3");
    link.CompileExpression();
    EXPECT_EQ(link.GetExpression()->context.GetName(1), "p1");
    EXPECT_EQ(link.GetExpression()->context.GetName(2), "mp3");
    link.GetExpression()->references[0].value = 0.25;
    link.GetExpression()->references[1].value = 0.5;
    // 2 * 0.25 + 0.25 - 0.5 = 0.25: both spellings of p1 read the same reference value.
    EXPECT_NEAR(link.EvaluateExpression(0), 0.25, 1e-12);
}

// A formula that is only x, whatever its case and spaces, needs no variables and hands its input
// back unchanged, hence the exact comparison. Storing still writes the text as typed, not a tidied
// form of it.
TEST(YParameterLinkTests, ACapitalXWithSpacesIsTrivialButStillStored) {
    using namespace YParameterLinkTestsDetail;
    YParameterLink link(nullptr);
    link.expressionEnabled = true;
    link.parameterExpression = Text(" X ");
    link.CompileExpression();
    ASSERT_NE(link.GetExpression(), nullptr);
    EXPECT_TRUE(link.GetExpression()->trivial);
    EXPECT_EQ(link.GetExpression()->context.GetCount(), 0);
    EXPECT_EQ(link.EvaluateExpression(0.3), 0.3);

    YXMLItem item("Parameter");
    YXMLStore write{YXMLStore::kWriting, &item};
    link.Store(write);
    EXPECT_EQ(item.GetAttributeText(YHashedString("ParameterExpression"), YString()), " X ");
}

// What a failed compilation leaves depends on what was there before. A link without an expression
// keeps none, and a link with a working one gets a trivial one instead of going on with the old
// formula. In both cases EvaluateExpression returns its input.
TEST(YParameterLinkTests, AFailedCompilationLeavesNoOrATrivialExpressionAndRetries) {
    using namespace YParameterLinkTestsDetail;
    YParameterLink fresh(nullptr);
    fresh.expressionEnabled = true;
    fresh.parameterExpression = Text("(x+");
    EXPECT_THROW(fresh.CompileExpression(), YException);
    EXPECT_EQ(fresh.GetExpression(), nullptr);
    EXPECT_EQ(fresh.EvaluateExpression(0.4), 0.4);

    YParameterLink link(nullptr);
    link.expressionEnabled = true;
    link.parameterExpression = Text("x*2");
    link.CompileExpression();
    EXPECT_EQ(link.EvaluateExpression(0.25), 0.5);
    link.parameterExpression = Text("(x+");
    EXPECT_THROW(link.CompileExpression(), YException);
    EXPECT_EQ(link.EvaluateExpression(0.25), 0.25) << "trivial after the failure";
    // The text has not changed since the last call, so a link that remembered it as compiled would
    // return quietly here and hide the error.
    EXPECT_THROW(link.CompileExpression(), YException) << "compiles again, not taken as done";
    link.parameterExpression = Text("X*2");
    EXPECT_NO_THROW(link.CompileExpression());
    EXPECT_EQ(link.EvaluateExpression(0.25), 0.5);
}

TEST(YParameterLinkTests, StoredFormRoundTripsAndMissingKeysLoadTheirStoredDefaults) {
    using namespace YParameterLinkTestsDetail;
    Plugin plugin;
    plugin.Initialize();
    YParameterLink saved(&plugin);
    saved.SetParameterName(Text("Beta"));
    ASSERT_TRUE(saved.ResolveTarget());
    saved.SetName(Text("Link"));
    saved.SetValue(0.25);
    saved.SetMaxValue(0.75);
    saved.SetRange(0.5);
    // Mode 2 differs both from the 4 of a new link and from the 0 that a missing key loads, so the
    // check after loading can only pass if the mode was really stored.
    saved.SetFullRange(2);
    saved.invert = true;
    saved.useFirstRange = true;
    saved.expressionEnabled = true;
    saved.expressionPostProcess = true;
    saved.parameterExpression = Text("1-x");
    saved.shapeEnabled = true;
    // The curve falls from 1 to 0, so an input of 0.25 has to come out as 0.75 after loading.
    saved.GetShape().SetLine(1, 0);
    saved.PrepareShape();

    YXMLItem item("Parameter");
    YXMLStore write{YXMLStore::kWriting, &item};
    saved.Store(write);
    EXPECT_FALSE(HasKey(item, "ParameterEnabled")) << "written only when false";

    YParameterLink loaded(&plugin);
    YXMLStore read{0, &item};
    loaded.Store(read);
    // `loaded` was given neither a name nor a ResolveTarget call, so Store itself must have read
    // the name and found the row.
    EXPECT_EQ(loaded.GetTargetIndex(), saved.GetTargetIndex());
    EXPECT_GE(loaded.GetTargetIndex(), 0);
    EXPECT_TRUE(loaded.IsEnabled());
    EXPECT_EQ(loaded.GetName(), "Link");
    EXPECT_EQ(loaded.GetValue(), 0.25);
    EXPECT_EQ(loaded.GetMaxValue(), 0.75);
    EXPECT_EQ(loaded.GetRange(), 0.5);
    EXPECT_EQ(loaded.GetFullRange(), 2);
    EXPECT_TRUE(loaded.invert && loaded.useFirstRange && loaded.expressionPostProcess);
    EXPECT_NEAR(loaded.EvaluateExpression(0.25), 0.75, 1e-12) << "compiled on load";
    EXPECT_NEAR(loaded.ApplyShape(0.25), 0.75, 1e-9) << "the curve came back";

    YXMLItem bare("Parameter");
    YXMLItem& name = bare;
    YVariant text;
    text.SetText(Text("Alpha"));
    // The name is required here: a link read without one stops loading before it gets to the other
    // fields.
    name.SetAttribute(YHashedString("ParameterName"), text);
    name.AddSubItem(Text("Shape"));
    YParameterLink old(&plugin);
    YXMLStore readBare{0, &bare};
    old.Store(readBare);
    // Missing keys do not mean the values of a new link. An item without them loads as value 0.5
    // and mode 0, while a newly constructed link has 0.0 and 4, as checked at the end. Changing
    // one pair to match the other would change how sparse items load.
    EXPECT_EQ(old.GetValue(), 0.5);
    EXPECT_EQ(old.GetFullRange(), 0);
    EXPECT_FALSE(old.shapeEnabled) << "a Shape item without ShapeEnabled is ignored";

    YParameterLink fresh(&plugin);
    EXPECT_EQ(fresh.GetValue(), 0.0);
    EXPECT_EQ(fresh.GetFullRange(), 4);
}

// Without a ParameterName the link is switched off with row index 0, and reading stops there. The
// stored value 0.9 therefore does not replace 0.3, and the broken formula, which would throw if
// compiled, is never reached.
TEST(YParameterLinkTests, AnEmptyNameDisablesTheLinkAndEndsItsLoading) {
    using namespace YParameterLinkTestsDetail;
    YXMLItem item("Parameter");
    YVariant value;
    value.SetDouble(0.9);
    item.SetAttribute(YHashedString("Value"), value);
    YVariant on;
    on.SetInt8(1);
    item.SetAttribute(YHashedString("ParameterExpressionEnabled"), on);
    YVariant bad;
    bad.SetText(Text("(x+"));
    item.SetAttribute(YHashedString("ParameterExpression"), bad);

    YParameterLink link(nullptr);
    link.SetValue(0.3);
    YXMLStore read{0, &item};
    EXPECT_NO_THROW(link.Store(read)) << "nothing compiled";
    EXPECT_FALSE(link.IsEnabled());
    EXPECT_EQ(link.GetTargetIndex(), 0);
    EXPECT_EQ(link.GetValue(), 0.3) << "the other fields keep their values";
    EXPECT_EQ(link.GetExpression(), nullptr);
}

TEST(YParameterLinkTests, SetTargetTouchesTheTargetOnlyWhenItsValueChanges) {
    using namespace YParameterLinkTestsDetail;
    Plugin plugin;
    plugin.Initialize();
    YParameterLink link(&plugin);
    link.SetParameterName(Text("Alpha"));
    ASSERT_TRUE(link.ResolveTarget());
    ASSERT_EQ(link.GetTarget(), &plugin.alpha);

    link.SetTarget(0.4);
    EXPECT_DOUBLE_EQ(plugin.alpha.GetValue(), 0.4);
    EXPECT_DOUBLE_EQ(plugin.alpha.GetCurrentValue(), 0.4);
    // Moving only the current value away leaves a mark: a second write of 0.4 would bring it back
    // from 0.1 to 0.4.
    plugin.alpha.SetCurrentValue(0.1);
    link.SetTarget(0.4);
    EXPECT_DOUBLE_EQ(plugin.alpha.GetCurrentValue(), 0.1) << "no SetNormalized for an unchanged value";

    // An unknown name is not treated like an empty one. The link stays enabled with a negative row
    // index, and SetTarget then writes nothing to the former target.
    link.SetParameterName(Text("No such row at all"));
    link.ResolveTarget();
    EXPECT_LT(link.GetTargetIndex(), 0);
    EXPECT_TRUE(link.IsEnabled());
    link.SetTarget(0.9);
    EXPECT_DOUBLE_EQ(plugin.alpha.GetValue(), 0.4);
}

TEST(YValueStoreTests, DefaultsAreNotWrittenAndReadsAreClamped) {
    using namespace YParameterLinkTestsDetail;
    YXMLItem item("Item");
    YXMLStore write{YXMLStore::kWriting, &item};
    bool on = false;
    int32_t count = 3;
    StoreBoolValue(write, Text("On"), on, true);
    StoreIntValue(write, Text("Count"), count, 3);
    YRangedParameter real(YValueCell<double>(0.2 + 5e-11), 0, 1);
    StoreRealValue(write, Text("Near"), real, 0.2);
    real.Member().SetValue(0.2 + 2e-10);
    StoreRealValue(write, Text("Far"), real, 0.2);
    EXPECT_TRUE(HasKey(item, "On"));
    EXPECT_FALSE(HasKey(item, "Count"));
    EXPECT_FALSE(HasKey(item, "Near"));
    EXPECT_TRUE(HasKey(item, "Far"));

    YVariant seven;
    seven.SetDouble(7.0);
    item.SetAttribute(YHashedString("Big"), seven);
    YVariant notANumber;
    notANumber.SetDouble(std::nan(""));
    item.SetAttribute(YHashedString("NaN"), notANumber);
    YXMLStore read{0, &item};
    struct Case {
        const char* key;
        double defaultValue, expected;
    };
    // Reading clamps to the range 0 to 1, including the default itself: 7 becomes 1, and the
    // default -3 of the absent key becomes 0. A stored NaN ends at 1, not at the default of 0.5.
    for (const Case& c : {Case{"Big", 0.5, 1.0}, Case{"Absent", -3.0, 0.0}, Case{"NaN", 0.5, 1.0}}) {
        YRangedParameter target(YValueCell<double>(0.5), 0, 1);
        StoreRealValue(read, Text(c.key), target, c.defaultValue);
        EXPECT_EQ(target.GetValue(), c.expected) << c.key;
        EXPECT_EQ(target.GetCurrentValue(), c.expected) << c.key;
    }
    bool readOn = true;
    StoreBoolValue(read, Text("On"), readOn, true);
    EXPECT_FALSE(readOn);
    // Starts at 0 so that the 3 must come from the default: a missing key assigns it instead of
    // leaving the variable alone.
    int32_t readCount = 0;
    StoreIntValue(read, Text("Count"), readCount, 3);
    EXPECT_EQ(readCount, 3);
}

TEST(YParameterLinkOwnerTests, ABadExpressionLosesNoOtherLinkAndIsReported) {
    using namespace YParameterLinkTestsDetail;
    Plugin plugin;
    plugin.Initialize();
    YParameterLinkOwner saved(&plugin);
    for (const char* name : {"Alpha", "Beta", "Gain"}) {
        YParameterLink& link = saved.AddLink();
        link.SetParameterName(Text(name));
        link.ResolveTarget();
    }
    saved.GetParameterLink(0)->expressionEnabled = true;
    saved.GetParameterLink(0)->parameterExpression = Text("(x+");
    saved.GetParameterLink(2)->expressionEnabled = true;
    saved.GetParameterLink(2)->parameterExpression = Text("x/2");
    YXMLItem item("MultiParameter");
    YXMLStore write{YXMLStore::kWriting, &item};
    saved.StoreLinks(write);

    YParameterLinkOwner loaded(&plugin);
    // One link is there before the read, so appending would give 4 links instead of 3.
    loaded.AddLink();
    YXMLStore read{0, &item};
    EXPECT_THROW(loaded.StoreLinks(read), YException);
    ASSERT_EQ(loaded.GetLinkCount(), 3) << "the list was replaced, every link read";
    EXPECT_EQ(loaded.GetParameterLink(0)->EvaluateExpression(0.5), 0.5) << "trivial";
    EXPECT_EQ(loaded.GetParameterLink(1)->GetTarget(), &plugin.beta);
    EXPECT_EQ(loaded.GetParameterLink(2)->EvaluateExpression(0.5), 0.25);
}

TEST(YParameterLinkOwnerTests, ThePluginsTableMaintenanceResolvesTheLinksByName) {
    using namespace YParameterLinkTestsDetail;
    Plugin plugin;
    plugin.Initialize();
    YParameterLinkOwner owner(&plugin);
    YParameterLink& named = owner.AddLink();
    named.SetParameterName(Text("Beta"));
    // A wrong index set on purpose: the name decides, and resolving has to overwrite the index.
    named.SetTargetIndex(-5);
    YParameterLink& unnamed = owner.AddLink();
    plugin.GetChildren().ResolveLinkTargets(owner);
    EXPECT_EQ(named.GetTarget(), &plugin.beta);
    EXPECT_EQ(named.GetValueParameter().GetTargetParameter(), &plugin.beta) << "one row index shared";
    EXPECT_FALSE(unnamed.IsEnabled());
    EXPECT_EQ(unnamed.GetTargetIndex(), 0);
    // `named` was obtained before the second AddLink, so the equal address shows that links do not
    // move when the list grows.
    EXPECT_EQ(static_cast<YLinkOwnerHook&>(owner).GetLink(0), &named);
}
