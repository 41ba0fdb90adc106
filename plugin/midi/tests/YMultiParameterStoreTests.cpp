/*
 * Checks that a list of multiparameters survives being written to an XML element and read back,
 * and that odd or older input loads to bounded values. The tests build a small plug-in that owns
 * one target parameter and a list of three multiparameters. One Store call on the list serves both
 * directions, and the store object it receives decides whether it writes or reads. A typical test
 * sets up a source, saves it, loads the result into a separate plug-in and compares the two. Other
 * tests build the element by hand, so that it holds just the keys under test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/YException.h"
#include "core/YHashedString.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLBinaryValue.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "plugin/midi/YMultiParameter.h"
#include "testing/YTestHostAdapter.h"

namespace YMultiParameterStoreTestsDetail {

struct Real : YRangedParameter {
    Real(YParameterOwner* owner, const char* name) : YRangedParameter(YValueCell<double>(0), 0, 1) {
        YParameter::SetupReal(*this, owner, YString::ConstructAnsi(name), YString::ConstructAnsi(name),
                              YString());
    }
};

// The target is declared before the list, so it is constructed first and destroyed last, and the
// list lives entirely within its lifetime. The list is created before Initialize runs.
struct Plugin : YTestGainPlugin {
    Plugin() {
        multis.Create(this, 3);
        Initialize();
    }
    Real alpha{this, "Alpha"};
    YMultiParameterList multis;
};

YString Text(const char* text) {
    return YString::ConstructAnsi(text);
}

// Writes the list into a fresh settings element.
void Save(YMultiParameterList& list, YXMLItem& root) {
    YXMLStore store{YXMLStore::kWriting, &root};
    list.Store(store);
}

// The flag 0 instead of kWriting turns the same Store call into a load that overwrites the list
// from the element.
void Load(YMultiParameterList& list, YXMLItem& root) {
    YXMLStore store{0, &root};
    list.Store(store);
}

// GetSubItem takes no name and yields the item the preceding HasSubItem found, so the two calls
// must stay paired and in this order. The expectations do not stop the test when the item is
// absent.
YXMLItem& Element(YXMLItem& root, const char* name) {
    EXPECT_TRUE(root.HasSubItem(Text("MultiParameters")));
    YXMLItem& multis = root.GetSubItem();
    EXPECT_TRUE(multis.HasSubItem(Text(name))) << name;
    return multis.GetSubItem();
}

void SetText(YXMLItem& item, const char* key, const char* text) {
    YVariant value;
    value.SetText(Text(text));
    item.SetAttribute(YHashedString(key), value);
}

} // namespace YMultiParameterStoreTestsDetail

TEST(YMultiParameterStoreTests, EverySettingAndBankValueRoundTripsThroughXMLAndYBX) {
    using namespace YMultiParameterStoreTestsDetail;
    Plugin source;
    YMultiParameter& banks = *source.multis.Get(1);
    banks.Texts().SetName(Text("  Drive "));
    banks.SetMode(YMultiParameter::kBanks);
    // The count comes before the names and the bank values, because index 1 below and banks 0 to 2
    // of the link must exist when they are set.
    banks.Banks().SetCount(3);
    banks.Banks().GetNames()[1] = Text("Mid");
    banks.Banks().SetXYPad(true);
    banks.Banks().SetValuePower(2);
    banks.Controls().GetSpeedParameter().Member().SetValue(0);
    banks.Controls().GetStepCountParameter().Member().SetValue(7);
    banks.GetPresentation().editorMode = 14;
    banks.GetPresentation().color = 0xFF102030;
    banks.GetValueParameter().Member().SetValue(0.25);
    YParameterLink& link = banks.AddLink();
    link.SetParameterName(Text("Alpha"));
    link.ResolveTarget();
    link.SetInterpolate(false);
    for (int32_t bank = 0; bank < 3; ++bank) link.SetBankValue(bank, 0.1 + 0.3 * bank);
    // Expressions count multiparameters from 1, so "mp2" reads the one at index 1. The reader sits
    // at index 2, which is why the loaded copy of index 1 must list 2 as its dependent.
    YParameterLink& expression = source.multis.Get(2)->AddLink();
    expression.SetParameterName(Text("Alpha"));
    expression.expressionEnabled = true;
    expression.parameterExpression = Text("x*mp2");

    YXMLItem first(Text("Plugin"));
    // Saving changes the source, since it trims the name. The second save therefore records the
    // settled state, and that tree is the reference for the comparison at the end.
    Save(source.multis, first);
    EXPECT_EQ(banks.Texts().GetName(), "Drive") << "trimmed after the store";
    YXMLItem written(Text("Plugin"));
    Save(source.multis, written);
    ASSERT_TRUE(written.HasSubItem(Text("MultiParameters")));
    EXPECT_FALSE(written.GetSubItem().HasSubItem(Text("MultiParameter0"))) << "not in use";

    // Both passes store the same tree, once as XML text and once through the Save call. A single
    // Load call reads either form, so no format is passed to it.
    for (bool ybx : {false, true}) {
        YMemoryStream stream;
        if (ybx)
            YXMLDocument::Save(written, stream, false);
        else
            YXMLDocument::WriteXMLText(written, stream, false, false);
        // Writing leaves the stream at its end, and the load has to start from the first byte.
        stream.Seek(0, 0);
        YXMLItem loaded;
        YXMLDocument::Load(loaded, stream);

        Plugin target;
        // The element for index 0 was not written, so this name can only disappear if the load
        // also resets entries that have no element.
        target.multis.Get(0)->Texts().SetName(Text("to be reset"));
        Load(target.multis, loaded);
        YMultiParameter& back = *target.multis.Get(1);
        EXPECT_EQ(target.multis.Get(0)->Texts().GetName(), "") << ybx;
        EXPECT_EQ(back.Texts().GetName(), "Drive") << ybx;
        EXPECT_EQ(back.GetMode(), YMultiParameter::kBanks);
        EXPECT_EQ(back.Banks().GetCount(), 3);
        EXPECT_EQ(back.Banks().GetNames()[1], "Mid");
        EXPECT_TRUE(back.Banks().IsXYPad());
        EXPECT_EQ(back.Banks().GetValuePower(), 2);
        EXPECT_EQ(back.Controls().GetSpeedParameter().GetValue(), 0.0) << "0 differs from the stored default 0.2";
        EXPECT_EQ(back.Controls().GetStepCountParameter().GetValue(), 7);
        EXPECT_EQ(back.GetPresentation().editorMode, 14);
        EXPECT_EQ(back.GetPresentation().color, 0xFF102030u);
        EXPECT_EQ(back.GetValueParameter().GetValue(), 0.25);
        EXPECT_EQ(back.Motion().GetAppliedValue(), 0.25) << "refreshed after the links";
        ASSERT_EQ(back.GetLinkCount(), 1);
        EXPECT_FALSE(back.GetParameterLink(0)->GetInterpolate());
        // The comparison is exact although 0.1, 0.4 and 0.7 have no exact binary form. Storing the
        // values as rounded decimals would fail here.
        for (int32_t bank = 0; bank < 3; ++bank)
            EXPECT_EQ(back.GetParameterLink(0)->GetBankValue(bank), 0.1 + 0.3 * bank) << bank;
        EXPECT_EQ(back.GetParameterLink(0)->GetTarget(), &target.alpha);
        EXPECT_EQ(back.Dependents().Get(), std::vector<int32_t>{2}) << "registered after the load";

        // Saving the loaded list again and comparing whole trees also covers stored settings that
        // have no expectation of their own above.
        YXMLItem again(Text("Plugin"));
        Save(target.multis, again);
        EXPECT_EQ(again.Compare(written), 0) << ybx;
    }
}

// Five attributes in total plus five distinct keys found means that no other key was written. The
// modes are varied to show that none of them adds a key while its settings are at their defaults.
TEST(YMultiParameterStoreTests, ANamedDefaultMultiParameterWritesOnlyItsFixedKeys) {
    using namespace YMultiParameterStoreTestsDetail;
    for (int32_t mode : {YMultiParameter::kNormal, YMultiParameter::kBanks, YMultiParameter::kMeter}) {
        Plugin plugin;
        YMultiParameter& multi = *plugin.multis.Get(0);
        multi.Texts().SetName(Text("Gain"));
        multi.SetMode(mode);
        // The stored default of the speed is 0.2, so this value keeps the speed out of the
        // element.
        multi.Controls().GetSpeedParameter().Member().SetValue(0.2);
        YXMLItem root(Text("Plugin"));
        Save(plugin.multis, root);
        YXMLItem& element = Element(root, "MultiParameter0");
        EXPECT_EQ(element.GetAttributeCount(), 5) << mode;
        for (const char* key : {"Name", "Mode", "ValueMode", "GUIEditorMode2", "GUISameRow"})
            EXPECT_TRUE(element.HasAttribute(YHashedString(key))) << key;
    }
}

TEST(YMultiParameterStoreTests, OlderEditorModeKeysLoadTheirModes) {
    using namespace YMultiParameterStoreTestsDetail;
    struct Case {
        const char* key;
        const char* text;
        int32_t mode;
    };
    // The match for GUIEditorMode depends on case: "XY-pad" gives 20, while "xy-pad" is not
    // recognised and gives 0.
    for (const Case& c : {Case{"GUIEditorMode", "XY-pad big", 20}, Case{"GUIEditorMode", "XY-pad", 20},
                          Case{"GUIEditorMode", "xy-pad", 0}, Case{"GUIEditorMode", "XY-pad 1", 18},
                          Case{"GUIEditorMode", "Spacer", 22}, Case{"GUICheckBoxes", "1", 9},
                          Case{"GUISize", "1", 1}, Case{"GUIEditorMode2", "selector", 14}}) {
        Plugin plugin;
        YXMLItem root(Text("Plugin"));
        YXMLItem& element =
            root.GetOrAddSubItem(Text("MultiParameters")).GetOrAddSubItem(Text("MultiParameter0"));
        SetText(element, c.key, c.text);
        // The check box row also carries a size of 0. The key is wrapped in std::string because
        // comparing two char pointers would compare addresses, not text.
        if (std::string(c.key) == "GUICheckBoxes") SetText(element, "GUISize", "0");
        Load(plugin.multis, root);
        EXPECT_EQ(plugin.multis.Get(0)->GetPresentation().editorMode, c.mode) << c.key << " " << c.text;
    }
}

TEST(YMultiParameterStoreTests, LoadedCountsAndBankValuesAreBounded) {
    using namespace YMultiParameterStoreTestsDetail;
    struct Case {
        const char* bankCount;
        int32_t expected;
    };
    // The count is held to 1 to 128: 500 becomes 128, and both 0 and -7 become 1, so at least one
    // bank remains.
    for (const Case& c : {Case{"500", 128}, Case{"0", 1}, Case{"-7", 1}, Case{"3", 3}}) {
        Plugin plugin;
        YXMLItem root(Text("Plugin"));
        YXMLItem& element =
            root.GetOrAddSubItem(Text("MultiParameters")).GetOrAddSubItem(Text("MultiParameter0"));
        SetText(element, "Mode", "banks");
        SetText(element, "BankCount", c.bankCount);
        YVariant notANumber;
        notANumber.SetDouble(std::nan(""));
        element.SetAttribute(YHashedString("BankValuePower"), notANumber);
        YXMLItem& parameter = element.AddSubItem(Text("Parameter"));
        SetText(parameter, "ParameterName", "Alpha");
        // Older 32-bit floats without ExtRes, one of them out of range.
        const float narrow[3] = {0.25f, 7.0f, -1.0f};
        // The data is 12 bytes, three floats, whatever the bank count says. With 128 banks the
        // bytes run out after bank 2, and with one bank only the first float is used.
        YXMLBinaryValue::Set(parameter, narrow, sizeof narrow, false);
        Load(plugin.multis, root);
        YMultiParameter& multi = *plugin.multis.Get(0);
        EXPECT_EQ(multi.Banks().GetValuePower(), 1.0) << "not a number loads the default";
        EXPECT_EQ(multi.Banks().GetCount(), c.expected) << c.bankCount;
        EXPECT_EQ(int32_t(multi.Banks().GetNames().size()), c.expected);
        YParameterLink& link = *multi.GetParameterLink(0);
        EXPECT_EQ(link.GetBankValue(0), 0.25) << c.bankCount;
        if (c.expected >= 3) {
            EXPECT_EQ(link.GetBankValue(1), 1.0) << "clamped";
            EXPECT_EQ(link.GetBankValue(2), 0.0);
        }
        if (c.expected > 3) {
            EXPECT_EQ(link.GetBankValue(3), 0.0) << "missing bytes read as zero";
        }
        // There is no expectation on the result. The call runs the bank lookup over the bounded
        // count and the short data, and it must come through.
        multi.ApplyToLinks(false, true);
    }
}

TEST(YMultiParameterStoreTests, AnExpressionThatDoesNotParseIsReportedAndLosesNothingElse) {
    using namespace YMultiParameterStoreTestsDetail;
    Plugin source;
    for (int32_t k = 0; k < 3; ++k) {
        YParameterLink& link = source.multis.Get(k)->AddLink();
        link.SetParameterName(Text("Alpha"));
        // All three links hold the same broken text, but only the first has its expression
        // enabled, so only that one is reported. It comes first so that a load which stopped at
        // the error would lose the other two.
        link.expressionEnabled = k == 0;
        link.parameterExpression = Text("(x+");
        source.multis.Get(k)->Texts().SetName(Text("M"));
    }
    YXMLItem root(Text("Plugin"));
    // Saving must not throw, as the expression is stored as plain text even when it cannot be
    // parsed.
    Save(source.multis, root);
    Plugin target;
    YXMLStore store{0, &root};
    EXPECT_THROW(target.multis.Store(store), YException);
    for (int32_t k = 0; k < 3; ++k) {
        ASSERT_EQ(target.multis.Get(k)->GetLinkCount(), 1) << k;
        EXPECT_EQ(target.multis.Get(k)->Texts().GetName(), "M") << k;
    }
    // Without a usable expression the link passes its input through, so 0.3 stays 0.3.
    EXPECT_EQ(target.multis.Get(0)->GetParameterLink(0)->EvaluateExpression(0.3), 0.3) << "trivial";
}
