/*
 * Checks the concrete parameter kinds: integers, choices, switches, sections, reals and
 * percentages. A parameter is driven by position, typed text or stored attribute, and is read back
 * as value, position and text. Ranged parameters hold two numbers, the value that is stored and
 * shown and the current value that processing reads, and several tests pin down which call moves
 * which. Storing skips what equals the default, so reading an item without the attribute has to
 * restore that default. The last test binds parameters to variables owned by a controller.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/YException.h"
#include "core/YHashedString.h"
#include "core/YRandom.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YParameterKinds.h"
#include "parameters/YStore.h"
#include "testing/YExpectThrows.h"

namespace YParameterKindsTestsDetail {

// Runs a check in the C locale and again in one that writes a decimal comma.
template <typename Check> void InEveryLocale(Check&& check) {
    for (const char* locale : {"C", "de_DE.UTF-8", "de_DE.utf8"}) {
        // setlocale returns null for a locale that is not installed, and that round is skipped.
        // Both spellings of the German locale are tried because systems name it differently.
        if (!std::setlocale(LC_ALL, locale)) continue;
        SCOPED_TRACE(locale);
        check();
    }
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_ALL, "C");
}

YHashedString Key(const char* name) {
    return YHashedString().Assign(YString::ConstructAnsi(name));
}

std::string AttributeText(YXMLItem& item, const char* name) {
    // HasAttribute also selects the attribute that GetAttribute then returns, so the two calls
    // have to stay in this order.
    if (!item.HasAttribute(Key(name))) return "(absent)";
    return item.GetAttribute().GetString().ToUtf8();
}

void SetText(YXMLItem& item, const char* name, const char* text) {
    YVariant value;
    // The attribute is stored as text, as it would come from a file, so reading it exercises the
    // conversion to the parameter's own type.
    value.SetText(YString::ConstructAnsi(text));
    item.SetAttribute(Key(name), value);
}

void SetNumber(YXMLItem& item, const char* name, double number) {
    YVariant value;
    // A number goes in without passing through text, which lets NaN reach the parameter unchanged.
    value.SetDouble(number);
    item.SetAttribute(Key(name), value);
}

// The flags choose the direction: with kWriting the parameter is written into the item, without it
// the parameter is loaded from the item.
void Store(YAutomatable& parameter, YXMLItem& item, uint8_t flags, bool force = false) {
    YXMLStore store{flags, &item};
    parameter.StoreSettings(store, force);
}

constexpr uint8_t kWrite = YXMLStore::kWriting;
// When reading, this flag selects the keys that start with "#"; without it the older keys starting
// with "parameter" are looked up.
constexpr uint8_t kShortKeys = YXMLStore::kShortKeys;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

const char* const kModeNames[] = {"Peak", "RMS", "Smart", "\xC9tat"};
// Choices take the address of a list pointer, not the list, so the list behind it can be swapped
// while the parameter lives. That pointer therefore has to outlive the parameter, which is why
// these are constants at namespace level.
const char* const* const kModes = kModeNames;
const char* const kSingleName[] = {"Only"};
const char* const* const kSingle = kSingleName;

struct Listener : YEventReceiver {
    int count = 0;
    void On(YParameterEventRecord*) { ++count; }
    void OnAutomate(YParameterHostRecord* record) {
        // Other host records pass through uncounted, so count stays the number of automation
        // messages.
        if (record->kind == YParameterHostRecord::kAutomate) ++count;
    }
};

struct FakeControl : YBoundControl {
    // The value -1 means the setter was not called, which keeps it apart from a call with false.
    int enabled = -1, visible = -1, checked = -1;
    void SetEnabled(bool on) override { enabled = on; }
    void SetVisible(bool on) override { visible = on; }
    void SetChecked(bool on) override { checked = on; }
};

// A preset collection whose identity is one attribute "CurrentPresetID" while it has one.
struct FakePresets : YPresetManagerHook {
    int refreshes = 0, captions = 0;
    YString id;
    void RefreshCurrentPreset() override { ++refreshes; }
    void UpdatePresetCaption() override { ++captions; }
    void StoreCurrentPreset(YXMLStore& store) override {
        if (store.IsWriting()) {
            // The fake writes a fixed text, whatever the id holds; an empty id writes nothing,
            // which the section reads as having no preset.
            if (!id.IsEmpty()) SetText(*store.item, "CurrentPresetID", "A1");
        } else {
            // A missing attribute clears the id, so loading does not leave an old preset behind.
            id = store.item->HasAttribute(Key("CurrentPresetID")) ? store.item->GetAttribute().GetString()
                                                                  : YString();
        }
    }
};

// A scale that cannot map bounds of 0 or below (a logarithmic axis).
class PositiveRangeValue : public YValue {
public:
    using YValue::YValue;

protected:
    void CheckRange(double newMin, double newMax) const override {
        // The negated comparison also refuses NaN, for which newMin <= 0 would be false.
        if (!(newMin > 0) || !(newMax > 0)) ThrowYException("not positive", YException::kBadArgument);
    }
};

struct ScaledParameter : YRangedParameter {
    // Hands a value member with its own range check to the base class, so the setup can be tested
    // against a scale that refuses some bounds.
    explicit ScaledParameter(std::unique_ptr<YValue> member) : YRangedParameter(std::move(member)) {}
};

std::unique_ptr<YChoiceParameter> MakeChoice(const char* const* const* items, int32_t count,
                                             int32_t index = 0) {
    auto choice = std::make_unique<YChoiceParameter>(YValueCell<int32_t>(index), items, count);
    // The index serves both as the first value and as the default, so a fresh choice counts as
    // unchanged.
    YParameter::SetupChoice(*choice, nullptr, "Mode", "", "", index);
    return choice;
}

std::unique_ptr<YBoolParameter> MakeSwitch(bool defaultOn = false) {
    auto parameter = std::make_unique<YBoolParameter>();
    YParameter::SetupSwitch(*parameter, nullptr, "Bypass", "", "", defaultOn, 0, 0);
    return parameter;
}

std::unique_ptr<YSectionParameter> MakeSection() {
    auto section = std::make_unique<YSectionParameter>();
    YParameter::SetupSwitchedSection(*section, nullptr, "Sidechain", "sc", "", 0, false);
    return section;
}

std::unique_ptr<YIntValueParameter> MakeInteger(int32_t min, int32_t max, const YSmallString& format = "") {
    // The cell starts at the minimum and so the default is the minimum as well. For -10..10 the
    // default position is 0, not the middle.
    auto parameter = std::make_unique<YIntValueParameter>(YValueCell<int32_t>(min), min, max, format);
    parameter->SetNames(nullptr, "Steps", "", "");
    return parameter;
}

std::unique_ptr<YRangedParameter> MakeRanged(double min, double max,
                                             const YSmallString& format = "{+0.2} dB") {
    auto parameter = std::make_unique<YRangedParameter>(YValueCell<double>(min), min, max, format);
    YParameter::SetupReal(*parameter, nullptr, "Gain", "", "");
    return parameter;
}

std::unique_ptr<YFloatPercentParameter> MakePercent(float min, float max) {
    auto parameter = std::make_unique<YFloatPercentParameter>(YValueCell<float>(min), min, max);
    YParameter::SetupReal(*parameter, nullptr, "Mix", "", "");
    return parameter;
}

// Each case builds a fresh parameter through the base class pointer, so one loop can run all kinds
// without state left from the case before.
struct KindCase {
    const char* label;
    std::function<std::unique_ptr<YParameter>()> make;
};

TEST(YParameterKindsTests, NormalizedPositionsAndTextsRoundTripForEveryKind) {
    const KindCase cases[] = {
        {"integer", [] { return MakeInteger(0, 10); }},
        {"signed integer", [] { return MakeInteger(-12, 12, "{+0} st"); }},
        {"choice", [] { return MakeChoice(&kModes, 4); }},
        {"switch", [] { return MakeSwitch(); }},
        {"section", [] { return MakeSection(); }},
        {"decibels", [] { return MakeRanged(-24, 24); }},
        {"plain real", [] { return MakeRanged(0.001, 2.5, "{0.4}"); }},
        {"float percent", [] { return MakePercent(0, 2); }},
    };
    InEveryLocale([&] {
        for (const KindCase& c : cases) {
            std::unique_ptr<YParameter> parameter = c.make();
            for (double x : {0.0, 0.123, 1.0 / 3, 0.5, 0.77, 1.0}) {
                SCOPED_TRACE(std::string(c.label) + " at " + std::to_string(x));
                parameter->SetNormalizedChecked(x);
                const double position = parameter->GetValueNormalized();
                const YString text = parameter->GetText();
                EXPECT_EQ(parameter->NormalizedToText(position), text);
                // The text must not follow the locale: a decimal comma could read back as a
                // different number on another system, or depend on the host's settings.
                EXPECT_EQ(text.ToUtf8().find(','), std::string::npos) << text.ToUtf8();
                const double back = parameter->TextToNormalized(text);
                // The parameter is first moved to the far end, so the text can only match again if
                // the position read from it really restores the value.
                parameter->SetNormalizedChecked(back < 0.5 ? 1 : 0);
                parameter->SetNormalizedChecked(back);
                EXPECT_EQ(parameter->GetText(), text);
                // The text rounds, so the position may shift a little. A third of 0..2 is 0.6667,
                // shown as 66.7%, which reads back as 0.3335.
                EXPECT_NEAR(parameter->GetValueNormalized(), position, 1e-3);
            }
        }
    });
}

TEST(YParameterKindsTests, DegenerateRangesAndListsGiveNoNotANumber) {
    const KindCase cases[] = {
        {"integer 5..5", [] { return MakeInteger(5, 5); }},
        {"real 2..2", [] { return MakeRanged(2, 2); }},
        {"percent 0.5..0.5", [] { return MakePercent(0.5f, 0.5f); }},
        {"one item", [] { return MakeChoice(&kSingle, 1); }},
        {"no items", [] { return MakeChoice(&kSingle, 0); }},
    };
    for (const KindCase& c : cases) {
        // The ranges hold a single value and the lists have at most one entry, so a position
        // computed as (value - min) / (max - min) or index / (count - 1) would divide by 0, or by
        // -1 for the empty list.
        std::unique_ptr<YParameter> parameter = c.make();
        const YString before = parameter->GetText();
        for (double x : {0.0, 0.3, 1.0, kNaN}) {
            SCOPED_TRACE(std::string(c.label) + " at " + std::to_string(x));
            // There is no other value to move to, so the call reports no change for any position,
            // NaN included.
            EXPECT_FALSE(parameter->SetNormalizedChecked(x));
            parameter->SetNormalized(x);
            for (double position : {parameter->GetValueNormalized(), parameter->GetNormalized(),
                                    parameter->GetDefaultNormalized(), parameter->TextToNormalized(before)}) {
                EXPECT_TRUE(position >= 0 && position <= 1) << position;
            }
            EXPECT_EQ(parameter->GetValueNormalized(), 0);
            // The text for a NaN position is left open; the parameter's own text must still be the
            // one from before.
            if (!std::isnan(x)) {
                EXPECT_EQ(parameter->NormalizedToText(x), before);
            }
            EXPECT_EQ(parameter->GetText(), before);
        }
    }
}

TEST(YParameterKindsTests, IntegerPositionsRoundHalvesToEven) {
    auto parameter = MakeInteger(0, 10);
    struct Case {
        double x;
        int32_t value;
    };
    for (const Case& c :
         {Case{0.55, 6}, Case{0.45, 4}, Case{0.25, 2}, Case{1.2, 10}, Case{-0.3, 0}, Case{kNaN, 0}}) {
        parameter->SetNormalizedChecked(c.x);
        EXPECT_EQ(parameter->GetValue(), c.value) << c.x;
    }
    // 0.01 is 0.1 on this range and rounds to the 0 already held, so no change is reported.
    EXPECT_FALSE(parameter->SetNormalizedChecked(0.01));
    // Both ends count, so 0..10 has 10 - 0 + 1 = 11 steps.
    EXPECT_EQ(parameter->GetStepCount(), 11);
    EXPECT_DOUBLE_EQ(MakeInteger(-10, 10)->GetDefaultNormalized(), 0);
}

TEST(YParameterKindsTests, PositionsBeyondTheRangeAreHeldBeforeProcessingReadsThem) {
    // Positions far beyond the range (a damaged stored value) reach the
    // value that processing reads only after the clamp: a float's
    // conversion of 1e308 would overflow.
    const double infinity = std::numeric_limits<double>::infinity();
    auto percent = MakePercent(0, 100);
    auto gain = MakeRanged(-24, 24);
    for (double x : {1e308, 2190909091.0, -1e308, infinity, -infinity}) {
        percent->SetNormalized(x);
        // SetNormalized moves the current value directly, so this is the number processing would
        // see, already held to 0..100.
        EXPECT_EQ(percent->GetCurrentValue(), x > 0 ? 100.0f : 0.0f) << x;
        gain->SetNormalized(x);
        EXPECT_EQ(gain->GetCurrentValue(), x > 0 ? 24 : -24) << x;
    }
}

TEST(YParameterKindsTests, ChoicePositionsSelectTheNearestItem) {
    auto four = MakeChoice(&kModes, 4);
    EXPECT_TRUE(four->SetNormalizedChecked(1));
    EXPECT_EQ(four->GetIndex(), 3);
    EXPECT_TRUE(four->SetNormalizedChecked(0));
    EXPECT_EQ(four->GetIndex(), 0);
    EXPECT_FALSE(four->SetNormalizedChecked(0.1));

    auto three = MakeChoice(&kModes, 3, 1);
    struct Case {
        double x;
        int32_t index;
    };
    // The items share the range in equal parts, here thirds. The border 1/3 still belongs to the
    // first item and 0.34 lies in the second, although 0.34 * 2 = 0.68 would not suggest a border
    // there.
    for (const Case& c : {Case{1.0 / 3, 0}, Case{0.34, 1}, Case{1, 2}}) {
        three->SetNormalizedChecked(c.x);
        EXPECT_EQ(three->GetIndex(), c.index) << c.x;
    }
    // The way back uses index / (count - 1): index 2 of three items is at 1, and the default index
    // 1 at 0.5.
    EXPECT_EQ(three->GetValueNormalized(), 1);
    EXPECT_EQ(three->GetDefaultNormalized(), 0.5);
    EXPECT_EQ(three->TextToNormalized("smart"), 1);
    // A text that matches no item selects the first one.
    EXPECT_EQ(three->TextToNormalized("Missing"), 0);
    // The comparison ignores case and the accent on the first letter, so plain letters find the
    // last item.
    EXPECT_EQ(MakeChoice(&kModes, 4)->TextToNormalized("etat"), 1);
}

TEST(YParameterKindsTests, TypingOffTurnsASwitchOff) {
    for (const char* text : {"Off", "off", "OFF", "0"})
        EXPECT_EQ(MakeSwitch()->TextToNormalized(YString::ConstructAnsi(text)), 0) << text;
    // Only an off word or 0 switches off; other texts such as "yes" count as on.
    for (const char* text : {"On", "1", "yes"})
        EXPECT_EQ(MakeSwitch()->TextToNormalized(YString::ConstructAnsi(text)), 1) << text;

    auto parameter = MakeSwitch(true);
    Listener changed, posted;
    parameter->changed.ConnectMethod(&changed, &Listener::On);
    parameter->changePosted.ConnectMethod(&posted, &Listener::On);
    EXPECT_TRUE(parameter->SetNormalizedChecked(parameter->TextToNormalized("Off")));
    EXPECT_FALSE(parameter->IsOn());
    EXPECT_EQ(parameter->GetText(), "Off");
    EXPECT_EQ(changed.count, 1);
    // The changed event has already run at this point, while changePosted waits in the queue until
    // ExecuteAll.
    EXPECT_EQ(parameter->changePosted.PendingCount(), 1);
    // 0.2 means off, and the switch is already off. No change is reported and nothing more is
    // queued, so the posted count below stays at 1.
    EXPECT_FALSE(parameter->SetNormalizedChecked(0.2));
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(posted.count, 1);

    // A section's switch posts to the host side but fires no changed event.
    auto section = MakeSection();
    Listener sectionChanged;
    section->changed.ConnectMethod(&sectionChanged, &Listener::On);
    EXPECT_TRUE(section->SetNormalizedChecked(section->TextToNormalized("On")));
    EXPECT_TRUE(section->IsOn());
    EXPECT_TRUE(section->SetNormalizedChecked(section->TextToNormalized("Off")));
    EXPECT_EQ(sectionChanged.count, 0);
}

TEST(YParameterKindsTests, RangedValueAndCurrentValueMoveSeparately) {
    double variable = 0;
    // The value lives in the variable itself, so the test can watch it apart from the current
    // value.
    YRangedParameter parameter(YValueCell<double>::Refer(variable), 0, 10, "{0.2}");
    parameter.SetOption(YParameterFlags::kImmediate, true);
    parameter.SetRangedOptions(0xff);
    YParameter::SetupReal(parameter, nullptr, "Time", "", "");
    EXPECT_FALSE(parameter.HasOption(YParameterFlags::kImmediate));
    // The setup clears the three lowest option bits and leaves the others: 0xff becomes 0xf8.
    EXPECT_EQ(parameter.GetRangedOptions(), 0xf8);
    EXPECT_TRUE(parameter.IsCurrentSet());

    Listener changed;
    parameter.changed.ConnectMethod(&changed, &Listener::On);
    // SetNormalized moves only the current value and fires changed; the stored value in the
    // variable stays at 0.
    parameter.SetNormalized(0.5);
    EXPECT_EQ(parameter.GetCurrentValue(), 5);
    EXPECT_EQ(variable, 0);
    EXPECT_EQ(changed.count, 1);

    // SetNormalizedChecked is the counterpart: it writes the value, leaves the current value at 5
    // and fires no event. From here on the two positions differ, 0.5 against 0.2.
    EXPECT_TRUE(parameter.SetNormalizedChecked(0.2));
    EXPECT_EQ(variable, 2);
    EXPECT_EQ(parameter.GetCurrentValue(), 5);
    EXPECT_DOUBLE_EQ(parameter.GetNormalized(), 0.5);
    EXPECT_DOUBLE_EQ(parameter.GetValueNormalized(), 0.2);
    EXPECT_FALSE(parameter.SetNormalizedChecked(0.2));
    EXPECT_EQ(changed.count, 1);

    // Copies the value into the current value and the start of the ramp together, so processing
    // jumps to 2 without gliding from 5.
    parameter.SyncCurrentValue();
    EXPECT_EQ(parameter.GetCurrentValue(), 2);
    EXPECT_EQ(parameter.GetRampStart(), 2);
    EXPECT_EQ(*parameter.GetCurrentPointer(), 2);
    EXPECT_EQ(parameter.GetText(), "2.00");
    EXPECT_EQ(parameter.GetKind(), YParameterFlags::kKindReal);
}

TEST(YParameterKindsTests, SetupRealStartsAtTheDefaultAndKeepsExplicitSteps) {
    YRangedParameter parameter(YValueCell<double>(3), 0, 10);
    parameter.Member().SetIncrements(0.5, 2);
    parameter.SetNormalizedChecked(1);
    YParameter::SetupReal(parameter, nullptr, "Time", "", "");
    // The setup puts the current value and the ramp start at the default 3 but does not touch the
    // value, which remains at 10. Code that wants both alike has to call SyncCurrentValue
    // afterwards.
    EXPECT_EQ(parameter.GetCurrentValue(), 3);
    EXPECT_EQ(parameter.GetRampStart(), 3);
    EXPECT_EQ(parameter.GetValue(), 10);
    EXPECT_EQ(parameter.Member().GetInc(), 0.5);
    EXPECT_EQ(parameter.Member().GetMaxInc(), 2);
}

TEST(YParameterKindsTests, SetupRealRefusesRangesThatCannotBeMapped) {
    YParameterOwner owner;
    const double inf = std::numeric_limits<double>::infinity();
    YRangedParameter infinite(YValueCell<double>(0), 0, inf);
    YRangedParameter notANumber(YValueCell<double>(0), kNaN, 1);
    ScaledParameter logarithmic(std::make_unique<PositiveRangeValue>(YValueCell<double>(1), 0, 20000));
    for (YRangedParameter* parameter : {static_cast<YRangedParameter*>(&infinite), &notANumber,
                                        static_cast<YRangedParameter*>(&logarithmic)}) {
        ExpectThrows([&] { YParameter::SetupReal(*parameter, &owner, "Cutoff", "", ""); },
                     YException::kBadArgument);
        // The range is checked before the name is given or the owner told, so a refused parameter
        // is left unnamed and unregistered.
        EXPECT_EQ(parameter->GetName(), "");
    }
    EXPECT_TRUE(owner.GetOwnParameters().empty());

    ScaledParameter positive(std::make_unique<PositiveRangeValue>(YValueCell<double>(20), 20, 20000));
    EXPECT_NO_THROW(YParameter::SetupReal(positive, &owner, "Cutoff", "", ""));
    EXPECT_EQ(owner.GetOwnParameters().size(), 1u);
}

TEST(YParameterKindsTests, FloatPercentShowsAndReadsPercentages) {
    auto parameter = MakePercent(0, 2);
    parameter->SetNormalizedChecked(0.25);
    EXPECT_EQ(parameter->GetValue(), 0.5f);
    EXPECT_EQ(parameter->GetText(), "50.0%");
    EXPECT_EQ(parameter->NormalizedToText(1), "200.0%");
    // The typed 150 is the value 1.5, and 1.5 / 2 gives the position 0.75.
    EXPECT_DOUBLE_EQ(parameter->TextToNormalized("150"), 0.75);
    parameter->SetNormalized(0.5);
    EXPECT_EQ(parameter->GetCurrentValue(), 1.0f);
}

TEST(YParameterKindsTests, ChoicesStoredByNameFollowTheirItem) {
    const char* names[] = {"Peak", "RMS", "Smart"};
    const char* const* items = names;
    YChoiceParameter parameter(YValueCell<int32_t>(0), &items, 3);
    YParameter::SetupChoice(parameter, nullptr, "Mode", "", "", 1);
    // The lowest bit of this byte makes the choice store its item's name; the tests below use 0x14
    // for storing by index.
    EXPECT_EQ(parameter.GetOptionByte(), 0x15);
    EXPECT_TRUE(parameter.HasOption(YParameterFlags::kImmediate));
    EXPECT_EQ(parameter.GetIndex(), 1);
    EXPECT_TRUE(parameter.Member().IsSet());

    YXMLItem item;
    Store(parameter, item, kWrite);
    // The index still equals the default 1, so nothing is written.
    EXPECT_EQ(item.GetAttributeCount(), 0);
    parameter.SetNormalizedChecked(1);
    Store(parameter, item, kWrite);
    EXPECT_EQ(AttributeText(item, "#Mode"), "Smart");

    // The items were reordered: the stored name still finds its item.
    const char* reordered[] = {"Smart", "Peak", "RMS"};
    // The parameter holds the address of items, so this assignment alone gives it the new order.
    items = reordered;
    Store(parameter, item, kShortKeys);
    EXPECT_EQ(parameter.GetIndex(), 0);
    EXPECT_EQ(parameter.GetText(), "Smart");

    // A name that no longer exists loads the first item, not the default.
    SetText(item, "#Mode", "Gone");
    Store(parameter, item, kShortKeys);
    // An attribute with an unknown name and a missing attribute end differently: the first loads
    // item 0, the second below loads the default, item 1.
    EXPECT_EQ(parameter.GetIndex(), 0);
    YXMLItem empty;
    Store(parameter, empty, kShortKeys);
    EXPECT_EQ(parameter.GetIndex(), 1);
}

TEST(YParameterKindsTests, ChoicesReadTheirOlderKeys) {
    struct Case {
        uint8_t optionByte;
        const char* attributes[2][2];
        int32_t index;
    };
    // When storing by name the Enum key wins over the plain one, and the plain index is used only
    // if the Enum key is missing. When storing by index the Enum key is ignored and an index of 9
    // is held to the last item, 3. The "#" key in the fourth case is not read without its flag.
    for (const Case& c : {Case{0x15, {{"parameterModeEnum", "RMS"}, {"parameterMode", "2"}}, 1},
                          Case{0x15, {{"parameterMode", "2"}, {"", ""}}, 2},
                          Case{0x14, {{"parameterModeEnum", "RMS"}, {"parameterMode", "9"}}, 3},
                          Case{0x14, {{"#Mode", "1"}, {"", ""}}, 0},
                          Case{0x15, {{"parameterModeEnum", "Gone"}, {"", ""}}, 0}}) {
        auto parameter = MakeChoice(&kModes, 4, 0);
        parameter->SetOptionByte(c.optionByte);
        YXMLItem item;
        for (const auto& attribute : c.attributes)
            if (*attribute[0]) SetText(item, attribute[0], attribute[1]);
        Store(*parameter, item, 0);
        EXPECT_EQ(parameter->GetIndex(), c.index) << c.attributes[0][0] << " " << int(c.optionByte);
    }

    // By index with the store marker: the index, held to the list.
    auto parameter = MakeChoice(&kModes, 4, 0);
    parameter->SetOptionByte(0x14);
    parameter->SetNormalizedChecked(1);
    YXMLItem item;
    Store(*parameter, item, kWrite);
    // The position 1 selected item 3, which is written as its index.
    EXPECT_EQ(AttributeText(item, "#Mode"), "3");
    SetText(item, "#Mode", "-4");
    Store(*parameter, item, kShortKeys);
    EXPECT_EQ(parameter->GetIndex(), 0);
}

TEST(YParameterKindsTests, IntegersAndSwitchesStoreTypedAttributes) {
    auto integer = MakeInteger(0, 10);
    YXMLItem item;
    Store(*integer, item, kWrite);
    EXPECT_EQ(item.GetAttributeCount(), 0);
    integer->SetNormalizedChecked(0.7);
    Store(*integer, item, kWrite);
    EXPECT_EQ(AttributeText(item, "#Steps"), "7");
    // The attribute keeps its integer type instead of turning into text.
    EXPECT_EQ(item.FindAttribute(Key("#Steps"))->GetValue().GetType(), YVariant::kInt32);
    SetText(item, "#Steps", "50");
    // The flag is cleared so that the check below shows that loading sets it. The stored 50 is
    // beyond the range and loads as 10.
    integer->Member().ClearSet();
    Store(*integer, item, kShortKeys);
    EXPECT_EQ(integer->GetValue(), 10);
    EXPECT_TRUE(integer->Member().IsSet());
    YXMLItem empty;
    Store(*integer, empty, kShortKeys);
    EXPECT_EQ(integer->GetValue(), 0);

    auto parameter = MakeSwitch();
    YXMLItem switches;
    Store(*parameter, switches, kWrite);
    EXPECT_EQ(switches.GetAttributeCount(), 0);
    parameter->SetNormalizedChecked(1);
    Store(*parameter, switches, kWrite);
    EXPECT_EQ(AttributeText(switches, "#Bypass"), "1");
    // The item now holds both keys with opposite numbers, so the result shows which key each flag
    // selects: 0 by the older key, 1 by the short one.
    SetText(switches, "parameterBypass", "0");
    Store(*parameter, switches, 0);
    EXPECT_FALSE(parameter->IsOn());
    Store(*parameter, switches, kShortKeys);
    EXPECT_TRUE(parameter->IsOn());
}

TEST(YParameterKindsTests, RangedReadsAreClampedIntoTheRange) {
    struct Case {
        double stored;
        double value;
    };
    // Stored numbers outside 0..1 are held at the bounds, and NaN ends at 0.5, the number the
    // variable began with. A read moves the value and the current value together, so processing
    // does not keep an old number.
    for (const Case& c : {Case{5, 1}, Case{-3, 0}, Case{0.25, 0.25}, Case{kNaN, 0.5}}) {
        double variable = 0.5;
        YRangedParameter parameter(YValueCell<double>::Refer(variable), 0, 1);
        YParameter::SetupReal(parameter, nullptr, "Mix", "", "");
        YXMLItem item;
        SetNumber(item, "#Mix", c.stored);
        Store(parameter, item, kShortKeys);
        EXPECT_EQ(variable, c.value) << c.stored;
        EXPECT_EQ(parameter.GetCurrentValue(), c.value) << c.stored;
    }
}

TEST(YParameterKindsTests, SectionsStoreTheirSwitchCollapseAndPresets) {
    YSectionParameter section;
    YParameter::SetupSwitchedSection(section, nullptr, "Sidechain", "sc", "", 1, true);
    EXPECT_EQ(section.GetFlags1(), 0x50);
    EXPECT_EQ(section.GetFlags2(), YSectionParameter::kSwitchable | YSectionParameter::kSetupFlag);
    EXPECT_EQ(section.GetDisplay().kind, 2);
    EXPECT_FALSE(section.HasOption(YParameterFlags::kOptionBit17));
    EXPECT_FALSE(section.HasOption(YParameterFlags::kUnlisted));
    EXPECT_TRUE(section.IsOn());

    // Collapsible, expanded and not collapsed by default: no "Collapse".
    section.SetFlags1(YSectionParameter::kCollapsible);
    YXMLItem item;
    Store(section, item, kWrite);
    EXPECT_EQ(item.GetAttributeCount(), 0);
    section.SetNormalizedChecked(0);
    // The section is still expanded, but now its default is collapsed. The state differs from the
    // default, so "#scCollapse" has to be written as 0.
    section.SetFlags1(YSectionParameter::kCollapsible | YSectionParameter::kCollapsedByDefault);
    Store(section, item, kWrite);
    EXPECT_EQ(AttributeText(item, "#sc"), "0");
    EXPECT_EQ(AttributeText(item, "#scCollapse"), "0");

    // Reading: a preset takes the switch but leaves the layout alone.
    YXMLItem preset;
    // This flag marks the item as a preset. The collapse state is then left alone, whereas reading
    // an ordinary item without the attribute below falls back to the collapsed default.
    preset.SetFlags(kStoreRootPreset);
    SetText(preset, "#sc", "1");
    Store(section, preset, kShortKeys);
    EXPECT_TRUE(section.IsOn());
    EXPECT_FALSE(section.IsCollapsed());
    YXMLItem state;
    Store(section, state, kShortKeys);
    EXPECT_TRUE(section.IsOn());
    EXPECT_TRUE(section.IsCollapsed());

    // The preset collection's sub-item stays only when it holds something.
    auto presets = std::make_unique<FakePresets>();
    // The plain pointer is taken before the move because the section owns the manager afterwards;
    // it is valid only while the section keeps it.
    FakePresets* manager = presets.get();
    section.SetPresetManager(std::move(presets));
    YXMLItem withPresets;
    Store(section, withPresets, kWrite);
    // The manager wrote nothing, so no empty sub-item stays behind.
    EXPECT_EQ(withPresets.GetSubItemCount(), 0);
    manager->id = "A1";
    Store(section, withPresets, kWrite);
    ASSERT_TRUE(withPresets.HasSubItem("#scPresetManager"));
    // Clearing the id first proves that the next read brings it back from the sub-item.
    manager->id = YString();
    Store(section, withPresets, kShortKeys);
    EXPECT_EQ(manager->id, "A1");
    section.SectionRefresh();
    section.UpdateDisplays();
    EXPECT_EQ(manager->refreshes, 1);
    EXPECT_EQ(manager->captions, 1);
}

TEST(YParameterKindsTests, HeaderSectionsWithoutASwitchStayOutOfTheHostTable) {
    YSectionParameter section;
    YParameter::SetupSection(section, nullptr, "Detector", "", "", 0);
    // Without a switch there is nothing for the host to automate, so the section is kept off its
    // list. It is off but still counts as set.
    EXPECT_TRUE(section.HasOption(YParameterFlags::kUnlisted));
    EXPECT_TRUE(section.HasOption(YParameterFlags::kImmediate));
    EXPECT_EQ(section.GetFlags2(), 0);
    EXPECT_FALSE(section.IsOn());
    EXPECT_TRUE(section.IsSet());
    EXPECT_EQ(section.GetKind(), YParameterFlags::kKindSection);

    // Nothing to store without a switch, a collapse state or presets.
    section.SetNormalizedChecked(1);
    YXMLItem item;
    // Even a forced store writes nothing here.
    Store(section, item, kWrite, true);
    EXPECT_EQ(item.GetAttributeCount(), 0);

    FakeControl control, second;
    section.BindControl(&control);
    section.BindSecondControl(&second);
    section.UpdateControl();
    // The check mark is left untouched as long as the section has no switch. Once kSwitchable is
    // set, the state from the earlier SetNormalizedChecked(1) reaches the control.
    EXPECT_EQ(control.checked, -1);
    section.SetFlags2(YSectionParameter::kSwitchable);
    section.UpdateControl();
    EXPECT_EQ(control.checked, 1);
    EXPECT_EQ(control.enabled, 1);
    // Detaching drops both controls at once, so the section keeps no pointer to them.
    section.DetachControl();
    EXPECT_EQ(section.GetControl(), nullptr);
    EXPECT_EQ(section.GetSecondControl(), nullptr);
}

TEST(YParameterKindsTests, SwitchSetupWritesItsOptionByte) {
    struct Case {
        int32_t flag;
        uint8_t optionByte;
    };
    // The flags 1 and 3 give the same byte. The default of on, the integer 7 and the immediate
    // option come out alike for all four flags.
    for (const Case& c : {Case{0, 0x0c}, Case{1, 0x09}, Case{2, 0x08}, Case{3, 0x09}}) {
        YBoolParameter parameter;
        YParameter::SetupSwitch(parameter, nullptr, "Bypass", "", "", true, 7, c.flag);
        EXPECT_EQ(parameter.GetOptionByte(), c.optionByte) << c.flag;
        EXPECT_EQ(parameter.GetInteger(), 7);
        EXPECT_TRUE(parameter.IsOn());
        EXPECT_TRUE(parameter.GetDefault());
        EXPECT_TRUE(parameter.HasOption(YParameterFlags::kImmediate));
    }
}

TEST(YParameterKindsTests, RandomizeDrawsFromTheSharedStateOnlyWhenAllowed) {
    YIntValueParameter parameter(YValueCell<int32_t>(3), 3, 9);
    Listener changed;
    parameter.changed.ConnectMethod(&changed, &Listener::On);
    // Without the randomizable bit the call does nothing: the value stays and is not marked as
    // set.
    parameter.Randomize();
    EXPECT_EQ(parameter.GetValue(), 3);
    EXPECT_FALSE(parameter.Member().IsSet());

    parameter.SetOptionByte(YIntValueParameter::kRandomizable);
    for (uint64_t seed : {uint64_t(12345), uint64_t(0xfedcba987654)}) {
        GlobalRandom.Seed(seed);
        // The expected draw is computed by hand from the seed, as one step of a 48-bit linear
        // generator. The range 3..9 has 7 values, so the upper bits are taken modulo 7. Seed 12345
        // gives 454757875, remainder 5, and the value 3 + 5 = 8. Unsigned overflow in the product
        // is harmless, because the mask keeps only the low 48 bits.
        const uint64_t next = (seed * 25214903917ull + 11) & ((uint64_t(1) << 48) - 1);
        parameter.Randomize();
        EXPECT_EQ(parameter.GetValue(), 3 + int32_t(uint32_t(next >> 16) % 7)) << seed;
    }
    EXPECT_TRUE(parameter.Member().IsSet());
    // Randomizing sets the value without firing changed, so a caller has to announce it if
    // listeners need to know.
    EXPECT_EQ(changed.count, 0);
}

} // namespace YParameterKindsTestsDetail

TEST(YParameterKindsTests, BoundParametersLiveInTheirControllersVariables) {
    using namespace YParameterKindsTestsDetail;
    YParameterOwner plugin;
    YEvent<YParameterEventRecord> controllerChanged;
    YEvent<YParameterEventRecord> refresh;
    Listener forwarded;
    controllerChanged.ConnectMethod(&forwarded, &Listener::On);
    const YBindingController controller{&plugin, 150000, &controllerChanged};

    // Both variables stay in use by the parameter after the setup, so they are declared before it
    // and outlive it.
    double value = 4, glide = -1;
    YRangedParameter parameter(YValueCell<double>(0), 0, 1);
    // Bounds in either order.
    YParameter::SetupBound(parameter, controller, "Depth", "depth", 10, -10, value, glide, &refresh);
    EXPECT_EQ(parameter.Member().GetMin(), -10);
    EXPECT_EQ(parameter.Member().GetMax(), 10);
    EXPECT_EQ(parameter.Member().GetDefault(), 4) << "the variable's number is the default";
    EXPECT_EQ(parameter.GetName(), "Depth");
    EXPECT_EQ(parameter.GetStoreKey(true, false), "#depth");
    EXPECT_EQ(parameter.GetVersion(), 150000);
    EXPECT_EQ(parameter.GetOwner(), &plugin);
    EXPECT_TRUE(plugin.GetOwnParameters().empty()) << "set up without an owner plug-in";
    EXPECT_EQ(glide, 4) << "processing starts at the value";

    // The value goes to the value variable, the current value to the glide variable.
    EXPECT_TRUE(parameter.SetNormalizedChecked(0.75));
    EXPECT_EQ(value, 5);
    parameter.SetNormalized(0.25);
    EXPECT_EQ(glide, -5);
    EXPECT_EQ(forwarded.count, 1) << "the change reached the controller";

    // The controller writes its variable and refreshes the parameter.
    value = 8;
    Listener automated;
    parameter.host.ConnectMethod(&automated, &Listener::OnAutomate);
    YParameterEventRecord record;
    // The refresh carries the controller's 8 over to the current value, tells the host and fires
    // the change once more.
    refresh.ExecuteImmediately(record);
    EXPECT_EQ(glide, 8);
    EXPECT_EQ(automated.count, 1);
    EXPECT_EQ(forwarded.count, 2);

    // Keeping the range: range and default stay.
    double otherValue = 0.25, otherGlide = 0;
    YRangedParameter kept(YValueCell<double>(0), 0, 2);
    kept.Member().SetDefault(1.5);
    // The controller entry has no owner and no event, and the refresh event is null as well; all
    // three may be left out.
    YParameter::SetupBoundKeepRange(kept, YBindingController{nullptr, 9, nullptr}, "Width", "width",
                                    otherValue, otherGlide, nullptr);
    EXPECT_EQ(kept.Member().GetMax(), 2);
    EXPECT_EQ(kept.Member().GetDefault(), 1.5);
    // The value comes from the variable although the default stays at 1.5, so here the two differ
    // from the start.
    EXPECT_EQ(kept.GetValue(), 0.25);
    EXPECT_EQ(otherGlide, 0.25);
    EXPECT_EQ(kept.GetVersion(), 9);
    kept.SetNormalized(1);
    EXPECT_EQ(otherGlide, 2);
    EXPECT_EQ(glide, 8) << "another parameter's variable is left alone";

    // Naming only.
    YRangedParameter named(YValueCell<double>(0.5), 0, 1);
    YParameter::SetupNamed(named, controller, "Mix", "mix");
    EXPECT_EQ(named.GetName(), "Mix");
    EXPECT_EQ(named.GetVersion(), 150000);
    EXPECT_EQ(named.GetOwner(), nullptr);
    named.SetNormalized(1);
    EXPECT_EQ(forwarded.count, 2) << "a named parameter forwards nothing";

    // Bounds that are not finite change nothing.
    double untouched = 2, untouchedGlide = 2;
    YRangedParameter refused(YValueCell<double>(0), 0, 1);
    for (double bad : {kNaN, std::numeric_limits<double>::infinity()}) {
        // The refusal comes before anything is written: the old range and the empty name remain.
        // The same parameter can therefore be used for both bad bounds.
        ExpectThrows(
            [&] {
                YParameter::SetupBound(refused, controller, "Bad", "bad", 0, bad, untouched, untouchedGlide,
                                       nullptr);
            },
            YException::kBadArgument);
        EXPECT_EQ(refused.Member().GetMax(), 1);
        EXPECT_EQ(refused.GetName(), "");
    }
}
