#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/YHashedString.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YParameter.h"
#include "parameters/YParameterKinds.h"
#include "parameters/YStore.h"

namespace YParameterTestsDetail {

// XML attributes are looked up by hashed string, so each plain test name is turned into one here.
YHashedString Key(const char* name) {
    return YHashedString().Assign(YString::ConstructAnsi(name));
}

// The attribute's text, or "(absent)".
std::string AttributeText(YXMLItem& item, const char* name) {
    // GetAttribute takes no key: it returns the attribute that the last successful HasAttribute
    // found. The two calls must stay together and in this order.
    if (!item.HasAttribute(Key(name))) return "(absent)";
    return item.GetAttribute().GetString().ToUtf8();
}

// Stores the number as a double variant rather than as text, so the parameter reads a real number.
void SetReal(YXMLItem& item, const char* name, double number) {
    YVariant value;
    value.SetDouble(number);
    item.SetAttribute(Key(name), value);
}

// The flags choose the direction: with kWrite the parameter writes into the item, without it the
// parameter reads from it. The store holds just a pointer to the item, which stays the caller's.
void Store(YAutomatable& parameter, YXMLItem& item, uint8_t flags, bool force = false) {
    YXMLStore store{flags, &item};
    parameter.StoreSettings(store, force);
}

constexpr uint8_t kWrite = YXMLStore::kWriting;
constexpr uint8_t kShortKeys = YXMLStore::kShortKeys;

// Counts the events it receives.
struct Listener : YEventReceiver {
    int count = 0;
    YAutomatable* last = nullptr;
    void On(YParameterEventRecord* record) {
        ++count;
        // Kept so that a test can check which parameter the record names; it stays null until the
        // first event.
        last = record->parameter;
    }
    // Counts the host event's calls of one kind.
    int32_t kind = YParameterHostRecord::kAutomate;
    // The host event carries several kinds of record, so a listener counts the kind it was set to
    // and ignores the others. Two listeners on one event can then tell the kinds apart.
    void OnHost(YParameterHostRecord* record) {
        if (record->kind == kind) ++count;
    }
};

// A ranged parameter -24..24 dB named "Gain", at its default 0.
struct GainParameter : YRangedParameter {
    // The range is 48 dB wide, so a normalized n stands for -24 + 48n: 0.25 gives -12, 0.5 gives
    // 0, 0.75 gives 12 and 1 gives 24. The tests below rely on these numbers.
    explicit GainParameter(YParameterOwner* owner = nullptr)
        : YRangedParameter(YValueCell<double>(0), -24, 24) {
        // The second "Gain" is the short name, from which the store keys "#Gain" and
        // "parameterGain" are made.
        YParameter::SetupReal(*this, owner, "Gain", "Gain", "");
    }
};

// A modulation whose block is one attribute "Depth" while it is non-zero.
struct FakeModulation : YParameterModulationBase {
    double depth = 0;
    uint8_t seenFlags = 0;
    void Store(YXMLStore& store) override {
        // Remembered so that a test can see that the parameter passes its own store flags on to
        // the modulation block.
        seenFlags = store.flags;
        if (store.IsWriting()) {
            if (depth != 0) SetReal(*store.item, "Depth", depth);
        } else {
            // A block without the attribute resets the depth to 0, so a read cannot leave an older
            // depth in place.
            depth = store.item->HasAttribute(Key("Depth")) ? store.item->GetAttribute().GetDouble() : 0;
        }
    }
};

struct FakeControl : YBoundControl {
    // -1 means that the setter was not called; a call leaves 0 or 1. This separates "told false"
    // from "not told".
    int enabled = -1, visible = -1, checked = -1;
    void SetEnabled(bool on) override { enabled = on; }
    void SetVisible(bool on) override { visible = on; }
    void SetChecked(bool on) override { checked = on; }
};

// Counts its own destruction in an outside counter, which must outlive the object.
struct CountedObject : YValueAttachment {
    int* deletions;
    explicit CountedObject(int* counter) : deletions(counter) {}
    ~CountedObject() override { ++*deletions; }
};

// Records what reaches the gain operations of a gain kind.
struct GainKind : YRangedParameter {
    std::vector<double> factors;
    std::vector<int32_t> counts;

protected:
    // Both overrides are protected and are reached through the public ApplyGainFactor and
    // GetGainRamp. What gets recorded is therefore what those two let through after their own
    // checks.
    bool ApplyPositiveGainFactor(double factor) override {
        factors.push_back(factor);
        return true;
    }
    bool ComputeGainRamp(int32_t count, double& start, double& step, double) override {
        counts.push_back(count);
        start = 1;
        // The division relies on the caller passing a count of at least 1.
        step = 1.0 / count;
        return true;
    }
};

// These numbers are pinned because they are the state each new parameter starts from; changing a
// default option bit shows up here first.
TEST(YParameterTests, ConstructionSetsTheDocumentedDefaults) {
    YRangedParameter parameter;
    EXPECT_EQ(parameter.GetOptions(), 0x004f85d8u);
    EXPECT_EQ(parameter.GetOptions2(), 0x5e);
    EXPECT_EQ(parameter.GetVersion(), 0);
    EXPECT_EQ(parameter.GetHostIndex(), 0);
    EXPECT_EQ(parameter.GetOwner(), nullptr);
    EXPECT_EQ(parameter.GetControl(), nullptr);
    // An index of -1 marks an attachment slot that holds nothing.
    EXPECT_EQ(parameter.GetAttachment(7).index, -1);
    EXPECT_EQ(parameter.GetDisplay().number, 100);
    EXPECT_EQ(parameter.GetDisplay().color, 0x80808000u);
    EXPECT_EQ(parameter.GetMaximum(), 1.7e308);
}

TEST(YParameterTests, SetNamesRegistersWithTheOwnerAndFillsTheShortName) {
    YParameterOwner owner;
    YRangedParameter first, second, third;
    // An empty short name is filled from the name, so this parameter gets "Threshold" for both.
    first.SetNames(&owner, "Threshold", "", "<name>Threshold</name>");
    second.SetNames(&owner, "Ratio", "ratio", "");
    // Without an owner the names are still set, but the parameter is registered nowhere.
    third.SetNames(nullptr, "Knee", "knee", "");
    EXPECT_EQ(first.GetShortName(), "Threshold");
    EXPECT_EQ(first.GetHelpText(), "<name>Threshold</name>");
    EXPECT_EQ(second.GetShortName(), "ratio");
    EXPECT_EQ(first.GetOwner(), &owner);
    EXPECT_EQ(third.GetOwner(), nullptr);
    // The owner lists its parameters in the order in which they were named, and the one without an
    // owner is missing.
    EXPECT_EQ(owner.GetOwnParameters(), (std::vector<YAutomatable*>{&first, &second}));

    // An empty name changes neither name; the help text is still taken.
    second.SetNames(nullptr, "", "other", "help");
    EXPECT_EQ(second.GetName(), "Ratio");
    EXPECT_EQ(second.GetShortName(), "ratio");
    EXPECT_EQ(second.GetHelpText(), "help");
}

// A short name of "~" is a marker and not a name: the earlier short name "Gain" stays, and the
// stored option is switched off.
TEST(YParameterTests, TheShortNameTildeKeepsTheParameterOutOfEveryStore) {
    GainParameter parameter;
    parameter.SetNames(nullptr, "Hidden", "~", "");
    EXPECT_EQ(parameter.GetName(), "Hidden");
    EXPECT_EQ(parameter.GetShortName(), "Gain");
    EXPECT_FALSE(parameter.HasOption(YParameterFlags::kStored));

    // Moves the value to 24, away from the default, so that neither an unchanged value nor a
    // missing force can explain the empty item.
    parameter.SetNormalizedChecked(1);
    YXMLItem item;
    Store(parameter, item, kWrite, true);
    EXPECT_EQ(item.GetAttributeCount(), 0);
    // The item now holds a key the parameter would normally read. The value stays 24, neither -6
    // nor the default 0, so reading is skipped as a whole.
    SetReal(item, "#Gain", -6);
    Store(parameter, item, kShortKeys);
    EXPECT_EQ(parameter.GetValue(), 24);
}

// With "Band 12", stripping removes the digits and the space before them, giving "#Band". The keep
// options hold back one or both of the last two characters, giving "#Band2" or "#Band12", still
// without the space. A short name that is all digits leaves just the prefix.
TEST(YParameterTests, StoreKeysTakeThePrefixAndStripTrailingDigits) {
    struct Case {
        const char* shortName;
        bool shortForm, strip;
        uint32_t keep;
        bool stripDigits;
        const char* key;
    };
    constexpr uint32_t kLast = YParameterFlags::kKeepLastCharacter;
    constexpr uint32_t kSecond = YParameterFlags::kKeepSecondLastCharacter;
    for (const Case& c :
         {Case{"Gain", true, false, 0, true, "#Gain"}, Case{"Gain", false, false, 0, true, "parameterGain"},
          Case{"Band 12", true, false, 0, true, "#Band 12"}, Case{"Band 12", true, true, 0, true, "#Band"},
          Case{"Band 12", true, true, kLast, true, "#Band2"},
          Case{"Band 12", true, true, kLast | kSecond, true, "#Band12"},
          Case{"Band 12", false, true, 0, true, "parameterBand"},
          Case{"Band 12", true, true, 0, false, "#Band 12"}, Case{"7", true, true, 0, true, "#"}}) {
        YRangedParameter parameter;
        parameter.SetNames(nullptr, "Name", YString::ConstructAnsi(c.shortName), "");
        // A mask of 0 names no option, so those cases run with neither keep option added.
        parameter.SetOption(c.keep, true);
        // Stripping needs both this option and the strip argument. With the option off, "Band 12"
        // keeps its digits even when stripping is asked for.
        parameter.SetOption2(YParameter::kStripKeyDigits, c.stripDigits);
        EXPECT_EQ(parameter.GetStoreKey(c.shortForm, c.strip).ToUtf8(), c.key)
            << c.shortName << " " << c.keep;
    }
}

// A prefix that already ends in " - " is put in front as it is, while "Band" gets the separator
// added. The second prefix goes before the first, yet the unprefixed name remains the original
// "Depth".
TEST(YParameterTests, NamePrefixKeepsTheFirstUnprefixedName) {
    YRangedParameter parameter;
    parameter.SetNames(nullptr, "Depth", "", "");
    parameter.AddNamePrefix("Attack mod  - ");
    EXPECT_EQ(parameter.GetName(), "Attack mod  - Depth");
    parameter.AddNamePrefix("Band");
    EXPECT_EQ(parameter.GetName(), "Band - Attack mod  - Depth");
    EXPECT_EQ(parameter.GetUnprefixedName(), "Depth");
    EXPECT_EQ(parameter.GetNameText(true), "Band - Attack mod  - Depth");
    // The option affects just the short form, asked for with true; the long form keeps its
    // prefixes.
    parameter.SetOption(YParameterFlags::kShortDisplayUnprefixed, true);
    EXPECT_EQ(parameter.GetNameText(true), "Depth");
    EXPECT_EQ(parameter.GetNameText(false), "Band - Attack mod  - Depth");
}

// Leaving defaults out keeps stores small, and it works because a read without the key loads the
// default again.
TEST(YParameterTests, DefaultValuesAreNotWrittenUnlessForced) {
    GainParameter parameter;
    YXMLItem item;
    Store(parameter, item, kWrite);
    EXPECT_EQ(item.GetAttributeCount(), 0);
    Store(parameter, item, kWrite, true);
    EXPECT_EQ(AttributeText(item, "#Gain"), "0");

    // A fresh item is needed, since the forced write has already put "#Gain" into the first one.
    YXMLItem changed;
    // A quarter of the range is -24 + 0.25 * 48 = -12.
    parameter.SetNormalizedChecked(0.25);
    Store(parameter, changed, kWrite);
    EXPECT_EQ(AttributeText(changed, "#Gain"), "-12");
}

TEST(YParameterTests, ReadingTakesTheKeyThatTheStoreMarkerNames) {
    struct Case {
        uint8_t flags;
        const char* key;
        double expected;
    };
    // The short key is read only with the marker, the older key only without it;
    // a store without the parameter's key loads the default.
    for (const Case& c : {Case{kShortKeys, "#Gain", -6}, Case{0, "parameterGain", -6},
                          Case{kShortKeys, "parameterGain", 0}, Case{0, "#Gain", 0}}) {
        GainParameter parameter;
        // Starts at 24 so that loading the default 0 can be told from not loading at all.
        parameter.SetNormalizedChecked(1);
        YXMLItem item;
        SetReal(item, c.key, -6);
        // Clears the mark left by the change above. Finding it set afterwards shows that the read
        // marks the member, also when it loaded the default.
        parameter.Member().ClearSet();
        Store(parameter, item, c.flags);
        EXPECT_EQ(parameter.GetValue(), c.expected) << c.key << " " << int(c.flags);
        // A read reaches the current value as well, with no SetState or sync in between.
        EXPECT_EQ(parameter.GetCurrentValue(), c.expected) << c.key;
        EXPECT_TRUE(parameter.Member().IsSet());
    }
}

// The option matters just for stores that belong to a preset; an ordinary state store still takes
// the parameter.
TEST(YParameterTests, ParametersOutsidePresetsAreLeftOutOfPresetStores) {
    GainParameter parameter;
    parameter.SetOption(YParameterFlags::kInPresets, false);
    parameter.SetNormalizedChecked(1);

    YXMLItem state;
    Store(parameter, state, kWrite);
    EXPECT_EQ(AttributeText(state, "#Gain"), "24");

    // A sub-item of a preset tree: the root's flags decide.
    YXMLItem preset;
    // The mark is put on the root alone. The parameter is stored into the sub-item and must find
    // the mark by going up to the root.
    preset.SetFlags(kStoreRootPreset);
    YXMLItem& settings = preset.AddSubItem("Settings");
    Store(parameter, settings, kWrite);
    EXPECT_EQ(settings.GetAttributeCount(), 0);
    // Puts in by hand the key that the write left out. The value then stays 24, so a preset read
    // skips the parameter instead of loading -6 or the default.
    SetReal(settings, "#Gain", -6);
    Store(parameter, settings, kShortKeys);
    EXPECT_EQ(parameter.GetValue(), 24);

    parameter.SetOption(YParameterFlags::kInPresets, true);
    Store(parameter, settings, kShortKeys);
    EXPECT_EQ(parameter.GetValue(), -6);
}

TEST(YParameterTests, ChangesBeforeTheNextGuiTickPostOneNotification) {
    GainParameter parameter;
    Listener listener;
    // This is the posted event, which waits in the queue; the changed event used in later tests
    // calls its handlers during the change itself.
    parameter.changePosted.ConnectMethod(&listener, &Listener::On);
    EXPECT_TRUE(parameter.SetNormalizedChecked(0.75));
    EXPECT_TRUE(parameter.SetNormalizedChecked(0.25));
    // The second change finds the event already pending and adds no second entry.
    EXPECT_EQ(parameter.changePosted.PendingCount(), 1);
    EXPECT_EQ(listener.count, 0);
    // Plays the part of the GUI tick by running what is pending.
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(listener.count, 1);
    EXPECT_EQ(listener.last, &parameter);
    // Once the tick has run, the next change posts again.
    parameter.SetNormalizedChecked(0.5);
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(listener.count, 2);

    // Without a handler nothing is queued.
    GainParameter quiet;
    quiet.SetNormalizedChecked(0.75);
    EXPECT_EQ(quiet.changePosted.PendingCount(), 0);
}

// The changed event fires with or without the option; the option decides just whether the owner is
// marked as modified.
TEST(YParameterTests, ChangesMarkTheOwnerOnlyWithTheOption) {
    YParameterOwner owner;
    GainParameter parameter(&owner);
    Listener listener;
    parameter.changed.ConnectMethod(&listener, &Listener::On);
    // Starts from zero so that the flags read below can come from the two changes alone.
    owner.SetModifiedFlags(0);
    parameter.SetOption(YParameterFlags::kMarksOwnerModified, false);
    parameter.SetNormalized(0.75);
    EXPECT_EQ(owner.GetModifiedFlags(), 0);
    // The count is already 1 without running the queue, so SetNormalized calls the handler
    // directly.
    EXPECT_EQ(listener.count, 1);
    parameter.SetOption(YParameterFlags::kMarksOwnerModified, true);
    parameter.SetNormalized(0.25);
    EXPECT_EQ(owner.GetModifiedFlags(), YParameterOwner::ModifiedFlags::kSettingsChanged);
    EXPECT_EQ(listener.count, 2);
}

// SetNormalizedChecked alters the value and SetState decides how the current value follows: by a
// direct copy, or by leaving it to the host.
TEST(YParameterTests, SetStateCopiesOrHandsTheValueToTheHostTable) {
    GainParameter parameter;
    Listener changed, applyEdit, automate;
    applyEdit.kind = YParameterHostRecord::kApplyEdit;
    parameter.changed.ConnectMethod(&changed, &Listener::On);
    parameter.host.ConnectMethod(&applyEdit, &Listener::OnHost);
    // Keeps the default kind, so it counts automate records while the listener above counts
    // apply-edit records of the same event.
    parameter.host.ConnectMethod(&automate, &Listener::OnHost);

    // An immediate parameter takes its value into its current value.
    parameter.SetOption(YParameterFlags::kImmediate | YParameterFlags::kInHostTable, true);
    parameter.SetNormalizedChecked(0.75);
    // The value 12 is copied at once and the changed event fires; the host is not asked to apply
    // an edit.
    parameter.SetState(false, false, false);
    EXPECT_EQ(parameter.GetCurrentValue(), 12);
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(applyEdit.count, 0);

    // A ramped parameter in the host table leaves it to the host table's ramp.
    parameter.SetOption(YParameterFlags::kImmediate, false);
    parameter.SetNormalizedChecked(0.25);
    // The value is now -12 but the current value stays at 12 and the changed event is silent. The
    // host gets one apply-edit and one automate record instead.
    parameter.SetState(true, false, false);
    EXPECT_EQ(parameter.GetCurrentValue(), 12);
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(applyEdit.count, 1);
    EXPECT_EQ(automate.count, 1);

    // Force copies whatever the options say.
    parameter.SetState(false, true, false);
    EXPECT_EQ(parameter.GetCurrentValue(), -12);
    EXPECT_EQ(changed.count, 2);
    EXPECT_EQ(applyEdit.count, 1);
}

TEST(YParameterTests, ModulationSubItemStaysOnlyWhenItHasContent) {
    GainParameter parameter;
    auto modulation = std::make_unique<FakeModulation>();
    // Ownership moves into the parameter on the next line, so a plain pointer is kept for reaching
    // the modulation afterwards.
    FakeModulation* hook = modulation.get();
    parameter.AttachModulation(std::move(modulation));
    EXPECT_TRUE(parameter.HasOption(YParameterFlags::kModulatable));
    // The first modulation stays; a second one is not taken, so the pointer above remains valid.
    parameter.AttachModulation(std::make_unique<FakeModulation>());
    EXPECT_EQ(parameter.GetModulation(), hook);

    YXMLItem empty;
    Store(parameter, empty, kWrite);
    // With a depth of 0 the modulation writes nothing, and its sub-item is not left behind empty.
    EXPECT_EQ(empty.GetSubItemCount(), 0);

    // The value equals its default, but the modulation is still written.
    hook->depth = 0.5;
    YXMLItem item;
    Store(parameter, item, kWrite);
    EXPECT_EQ(item.GetAttributeCount(), 0);
    // The sub-item's name is "MOD" followed by the short store key. HasSubItem also selects what
    // GetSubItem returns, so the test stops here if it is missing.
    ASSERT_TRUE(item.HasSubItem("MOD#Gain"));
    EXPECT_EQ(AttributeText(item.GetSubItem(), "Depth"), "0.5");
    EXPECT_EQ(hook->seenFlags, kWrite);

    // Clears the depth so that the 0.5 expected below can come from the item alone.
    hook->depth = 0;
    Store(parameter, item, kShortKeys);
    EXPECT_EQ(hook->depth, 0.5);
    EXPECT_EQ(hook->seenFlags, kShortKeys);
}

TEST(YParameterTests, ReadingWithoutAModulationBlockLeavesNoSubItem) {
    GainParameter parameter;
    parameter.AttachModulation(std::make_unique<FakeModulation>());
    YXMLItem item;
    // Looking for the modulation block must not create it: a read leaves the item as it found it.
    Store(parameter, item, kShortKeys);
    EXPECT_EQ(item.GetSubItemCount(), 0);
}

TEST(YParameterTests, UpdateControlFollowsTheEnabledAndVisibleOptions) {
    GainParameter parameter;
    FakeControl control;
    // Called with no control bound, which must be allowed.
    parameter.UpdateControl();
    parameter.BindControl(&control);
    parameter.SetOption(YParameterFlags::kEnabled, false);
    // UpdateDisplays reaches the bound control too, as UpdateControl does below.
    parameter.UpdateDisplays();
    EXPECT_EQ(control.enabled, 0);
    EXPECT_EQ(control.visible, 1);
    // A ranged parameter has no checked state to pass on, so this setter is not called.
    EXPECT_EQ(control.checked, -1);
    parameter.SetOption2(YParameter::kVisible, false);
    parameter.SetOption(YParameterFlags::kEnabled, true);
    parameter.UpdateControl();
    EXPECT_EQ(control.enabled, 1);
    EXPECT_EQ(control.visible, 0);
    // The control is declared after the parameter and is destroyed first. Detaching it keeps the
    // parameter from holding a pointer to a dead control.
    parameter.DetachControl();
    EXPECT_EQ(parameter.GetControl(), nullptr);
}

TEST(YParameterTests, OwnedAttachmentsGoWithTheParameter) {
    int deletions = 0;
    {
        YRangedParameter parameter;
        parameter.SetAttachment(0, 3, new CountedObject(&deletions), YParameter::kAttachmentOwned);
        // Uses the same slot 0 as the line before, so the owned object with index 3 is deleted
        // when it is replaced.
        parameter.SetAttachment(0, 4, new CountedObject(&deletions), YParameter::kAttachmentOwned);
        EXPECT_EQ(deletions, 1);
        // Lives on the stack and must not be deleted by the parameter. It is passed without the
        // owned flag, and its own scope ends its life.
        CountedObject borrowed(&deletions);
        parameter.SetAttachment(5, 1, &borrowed, 0);
        EXPECT_EQ(parameter.GetAttachment(0).index, 4);
    }
    EXPECT_EQ(deletions, 3); // the replaced one, the borrowed one and the last owned one
}

TEST(YParameterTests, GainOperationsNeverSeeAnUnusableFactorOrCount) {
    GainKind parameter;
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    // Zero, negative, NaN and infinite factors are refused before the hook runs, so factors holds
    // just the 2 applied below.
    for (double factor : {0.0, -1.0, nan, inf, -inf})
        EXPECT_FALSE(parameter.ApplyGainFactor(factor)) << factor;
    EXPECT_TRUE(parameter.ApplyGainFactor(2));
    EXPECT_EQ(parameter.factors, (std::vector<double>{2}));

    double start = 0, step = 0;
    // Counts below 1 are raised to 1 before they reach the hook, which keeps its 1.0 / count
    // finite: 0 and -64 both arrive as 1.
    for (int32_t count : {0, -64, 64}) EXPECT_TRUE(parameter.GetGainRamp(count, start, step, 1)) << count;
    EXPECT_EQ(parameter.counts, (std::vector<int32_t>{1, 1, 64}));

    // The plain ranged kind has neither.
    YRangedParameter plain;
    EXPECT_FALSE(plain.ApplyGainFactor(2));
    // The last ramp above left start at 1 and step at 1/64. Finding 0 in both shows that a refused
    // ramp clears its outputs.
    EXPECT_FALSE(plain.GetGainRamp(64, start, step, 1));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(step, 0);
}

TEST(YParameterTests, LatencyHandlerFiresTheOwnersEventAtOnce) {
    struct LatencyListener : YEventReceiver {
        std::vector<int32_t> flags;
        void On(YParameterOwner::LatencyRecord* record) { flags.push_back(record->flag); }
    };
    YParameterOwner owner;
    LatencyListener listener;
    owner.latencyChanged.ConnectMethod(&listener, &LatencyListener::On);
    GainParameter parameter(&owner);
    // The owner is the receiver here: a change of this parameter runs the owner's method, which in
    // turn fires latencyChanged.
    parameter.changed.ConnectMethod(&owner, &YParameterOwner::FireLatencyChanged);
    parameter.SetNormalized(0.75);
    // The queue is not run in this test, so the record with flag 1 arrived during SetNormalized.
    EXPECT_EQ(listener.flags, (std::vector<int32_t>{1}));
}

} // namespace YParameterTestsDetail
