/*
 * Checks how a modular processor's settings travel to and from an XML element. A single method,
 * Processor::Store, does both directions, and the flag given to the YXMLStore decides which. The
 * tests place a processor in a Modular, fill an element by hand or from a scrambled processor,
 * read it in, and then check the fields or write them out again. What is written depends on state
 * outside the element: the kind of the module, which may fix the input and output counts, and the
 * embedded flag of the owner, which selects between layer and trigger keys.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/YHashedString.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "plugin/modular/tests/YModularTestPlugins.h"

namespace YModularProcessorSettingsTestsDetail {

using YModularTestPlugins::Modular;
using YModularTestPlugins::TestKinds;
using Processor = YAudioPluginModular::Processor;

YString SettingText(const char* text) {
    return YString::ConstructAnsi(text);
}

// The store works on the caller's element through a pointer, so the settings land in the element
// itself. The returned reference is that same element, not a copy.
YXMLItem& WriteSettings(Processor& p, YXMLItem& element) {
    YXMLStore store{YXMLStore::kWriting, &element};
    p.Store(store);
    return element;
}

// Flags of 0 make the same Store call read. A key that the element lacks resets its setting to the
// default instead of leaving the old value, so a test needs to set only the keys it is about.
void ReadSettings(Processor& p, YXMLItem& element) {
    YXMLStore store{0, &element};
    p.Store(store);
}

void SetInt(YXMLItem& element, const char* key, int32_t value) {
    YVariant v;
    v.SetInt(value);
    element.SetAttribute(YHashedString().Assign(SettingText(key)), v);
}
// The number goes in unchecked, infinity and NaN included, so any limiting a test sees is done by
// the reading side.
void SetReal(YXMLItem& element, const char* key, double value) {
    YVariant v;
    v.SetDouble(value);
    element.SetAttribute(YHashedString().Assign(SettingText(key)), v);
}
void SetText(YXMLItem& element, const char* key, const char* value) {
    YVariant v;
    v.SetText(SettingText(value));
    element.SetAttribute(YHashedString().Assign(SettingText(key)), v);
}

// Names come in list order, so comparing the result with a fixed vector also checks the order in
// which the attributes were written.
std::vector<std::string> AttributeNames(const YXMLItem& element) {
    std::vector<std::string> names;
    for (const YXMLAttribute* a = element.GetAttributes().GetFirst(); a; a = a->next)
        names.push_back(a->GetName().Text().ToUtf8());
    return names;
}
// Walks the direct children only; items nested deeper are not listed.
std::vector<std::string> SubItemNames(const YXMLItem& element) {
    std::vector<std::string> names;
    for (const YXMLItem* item = element.GetFirstSubItem(); item; item = item->GetNext())
        names.push_back(item->GetName().ToUtf8());
    return names;
}

// Every setting away from its default, as an editor and a bank could leave it.
void Scramble(Processor& p) {
    p.enabled.SetOn(false);
    p.SetMuted(true);
    p.SetSkipWhenBypassed(true);
    // Must come before the bank lines below: current bank 2 and the edits of banks 1 and 2 need
    // three banks, indexes 0 to 2.
    p.Banks().SetCount(3);
    p.Banks().SetCurrent(2);
    p.Banks().SetUpdateMP(SettingText("1,3"));
    p.Banks().SetUpdateLevel(2);
    p.Banks().Sync(true);
    // Differs from the current bank, 2, so a reader that mixed up the two numbers would fail the
    // round trip.
    p.Banks().Selector().Member().SetValue(1);
    // One bank gets an attribute and the next a sub-item, so both kinds of bank content have to
    // survive saving.
    SetInt(p.Banks().Get(1), "Gain", 7);
    p.Banks().Get(2).AddSubItem(SettingText("Inner"));
    p.Routing().inputCount = 3;
    // Sets bits 63, 2 and 0. Bit 63 is the sign bit of a signed 64-bit integer, so the mask is
    // damaged if it is narrowed or clamped on its way through a document.
    p.Routing().maskIn = (uint64_t(1) << 63) | 5;
    p.Routing().maskInSteal = uint64_t(1) << 63;
    // The count above is 3, so only the first three entries carry test values and the rest stay at
    // -1. The -2 checks that a negative index other than -1 is kept as it is.
    p.Routing().inputIndex = {5, -2, 0, -1, -1, -1};
    p.Routing().inputSteal = {1, 0, 1, 0, 0, 0};
    p.Routing().outputCount = 4;
    p.Routing().maskOut = ~uint64_t(0);
    p.Routing().outputIndex = {2, 3, 4, 5, -1, -1};
    // The highest channel that reading accepts; 16 would come back as -1.
    p.SetFeedbackChannel(15);
    p.SetFeedbackGain(0.25);
    p.Selection().enableMIDIInput = true;
    p.Selection().midiChannel = 16;
    p.Selection().noteMin = 12;
    p.Selection().noteMax = 100;
    p.SetSynchronizePhaseIndex(3);
    // The ampersand and angle brackets are markup characters in XML, so the text forms must escape
    // them when saving and restore them when loading.
    p.SetNotes(SettingText("kick & snare <left>"));
    // Layer and trigger settings are both changed here because the owner's embedded flag decides
    // which of them are stored. One scrambled processor therefore serves both kinds of owner.
    p.Selection().layerVelocityOn = 10;
    p.Selection().layerVelocityMax = 90;
    p.Selection().layerSustainOn = false;
    p.Selection().layerSustainOff = false;
    p.Triggers().triggerNoteOn = false;
    p.Triggers().triggerNoteOff = true;
    p.Triggers().triggerSustainOn = true;
    p.Triggers().triggerSustainOff = true;
    p.Triggers().triggerCCOn = true;
    p.Triggers().triggerCCOff = true;
    // Zero is a valid controller number and differs from the default of 66, so a reader that took
    // 0 for a missing value would be caught.
    p.Triggers().triggerCC = 0;
    p.Triggers().triggerProbability = 0.5;
    p.Triggers().velocityIncPerSec = 0.3;
    p.Triggers().velocityOverride = true;
    p.Triggers().velocityBy = YModularTriggers::kLengthVelocity;
}

} // namespace YModularProcessorSettingsTestsDetail

using namespace YModularProcessorSettingsTestsDetail;

// Each document form runs with a plain and an embedded owner, eight passes in all. The settings go
// from processor to element, stream, new element and second processor, and are then written once
// more. Comparing the two written elements covers every stored key at once. It can't reveal a
// setting that is never stored, since both elements would lack it, so some values are also checked
// directly on the second processor.
TEST(YModularProcessorSettingsTests, EverySettingRoundTripsThroughEachDocumentForm) {
    struct Form {
        const char* name;
        std::function<void(const YXMLItem&, YStream&)> save;
    };
    const std::vector<Form> forms = {
        {"YBX", [](const YXMLItem& item, YStream& s) { YXMLDocument::Save(item, s, false); }},
        {"compressed YBX", [](const YXMLItem& item, YStream& s) { YXMLDocument::Save(item, s, true); }},
        {"XML text",
         [](const YXMLItem& item, YStream& s) { YXMLDocument::WriteXMLText(item, s, false, false); }},
        {"compressed XML text",
         [](const YXMLItem& item, YStream& s) { YXMLDocument::WriteXMLText(item, s, true, false); }},
    };
    for (bool embedded : {false, true}) {
        for (const Form& form : forms) {
            Modular source;
            if (embedded) source.Embed();
            Processor& p = source.Place(0, 0, TestKinds().variable);
            Scramble(p);
            YXMLItem written(SettingText("Plugin"));
            WriteSettings(p, written);

            YMemoryStream stream;
            form.save(written, stream);
            // Saving leaves the stream position behind the written data, so it has to go back to
            // the start before loading.
            stream.Seek(0, 0);
            YXMLItem loaded;
            YXMLDocument::Load(loaded, stream);

            Modular target;
            // The target must match the source's embedded flag. Otherwise it would read the other
            // set of keys and the second element would differ from the first.
            if (embedded) target.Embed();
            Processor& q = target.Place(3, 1, TestKinds().variable);
            ReadSettings(q, loaded);
            YXMLItem again(SettingText("Plugin"));
            WriteSettings(q, again);
            const std::string name = std::string(form.name) + (embedded ? " embedded" : "");
            EXPECT_EQ(again.Compare(written), 0) << name;
            EXPECT_EQ(q.Routing().maskIn, p.Routing().maskIn) << name;
            EXPECT_EQ(q.Routing().maskOut, ~uint64_t(0)) << name;
            EXPECT_EQ(q.GetNotes().ToUtf8(), "kick & snare <left>") << name;
            EXPECT_EQ(q.Banks().GetListSize(), 3) << name;
            EXPECT_EQ(q.Banks().Get(2).GetSubItemCount(), 1) << name;
            EXPECT_FALSE(q.enabled.IsOn()) << name;
        }
    }
}

// Starts from scrambled settings so that each default seen afterwards was set by the reading and
// is not left over from construction. The names are the exception: with no keys for them, they
// keep what placing the module gave them.
TEST(YModularProcessorSettingsTests, AnEmptyElementReadsTheDefaultsAndKeepsTheNames) {
    Modular modular;
    Processor& p = modular.Place(0, 0, TestKinds().variable);
    Scramble(p);
    YXMLItem empty(SettingText("Plugin"));
    ReadSettings(p, empty);
    EXPECT_EQ(p.kindName.ToUtf8(), "Variable");
    EXPECT_EQ(p.kindId.ToUtf8(), "Variable");
    EXPECT_EQ(p.name.ToUtf8(), "Variable 1");
    EXPECT_TRUE(p.enabled.IsOn());
    EXPECT_FALSE(p.IsMuted());
    EXPECT_EQ(p.Banks().GetCount(), 1);
    EXPECT_EQ(p.Banks().GetCurrent(), 0);
    EXPECT_EQ(p.Banks().GetListSize(), 1);
    // Neither count can be negative, so a sum of 0 means that the bank has no attributes and no
    // sub-items.
    EXPECT_EQ(p.Banks().Get(0).GetAttributeCount() + p.Banks().Get(0).GetSubItemCount(), 0);
    EXPECT_EQ(p.Banks().Selector().GetValue(), 0);
    EXPECT_EQ(p.Routing().inputCount, 2);
    EXPECT_EQ(p.Routing().maskIn, 1u);
    EXPECT_EQ(p.Routing().maskInSteal, 0u);
    EXPECT_EQ(p.Routing().inputIndex[0], -1);
    EXPECT_EQ(p.Routing().inputSteal[0], 0);
    EXPECT_EQ(p.Routing().outputCount, 2);
    EXPECT_EQ(p.Routing().maskOut, 1u);
    // An absent output index reads as 0, while an absent input index reads as -1.
    EXPECT_EQ(p.Routing().outputIndex[0], 0);
    EXPECT_EQ(p.Routing().outputIndex[1], 0);
    EXPECT_EQ(p.GetFeedbackChannel(), -1);
    EXPECT_EQ(p.GetFeedbackGain(), 1.0);
    EXPECT_EQ(p.Selection().noteMax, 127);
    EXPECT_EQ(p.GetSynchronizePhaseIndex(), -1);
    EXPECT_TRUE(p.GetNotes().IsEmpty());
    EXPECT_TRUE(p.Triggers().triggerNoteOn);
    EXPECT_FALSE(p.Triggers().triggerSustainOn);
    EXPECT_EQ(p.Triggers().triggerCC, 66);
    EXPECT_EQ(p.Triggers().triggerProbability, 1.0);
    EXPECT_EQ(p.Triggers().velocityIncPerSec, -0.1);
    EXPECT_EQ(p.Triggers().velocityBy, 0);

    // With every setting at its read default only the names and the one bank are written.
    YXMLItem written(SettingText("Plugin"));
    WriteSettings(p, written);
    EXPECT_EQ(AttributeNames(written), (std::vector<std::string>{"Name", "FullName"}));
    std::vector<std::string> items = SubItemNames(written);
    // Erasing does nothing when there is no match, so the check below holds whether or not that
    // item was written.
    std::erase(items, "PluginSettings");
    EXPECT_EQ(items, (std::vector<std::string>{"Bank0"}));
}

// Reading treats bad values in different ways, and the cases pin down which applies to each key.
// Some are clamped to the nearest limit, as NoteMax 300 becomes 127. Some are replaced, as
// FeedbackChannel 16 becomes -1 and not 15. Infinities and NaN give the default. Others pass
// unchanged, such as InputIndex0 at -7 and a negative FeedbackGain.
TEST(YModularProcessorSettingsTests, ValuesReadAreHeldToTheirRanges) {
    struct Case {
        const char* key;
        // A double holds every integer used here exactly; the flag below selects whether the
        // attribute is written as a double or cast to a 32-bit integer.
        double stored;
        bool real;
        std::function<double(const Processor&)> read;
        double expected;
    };
    const auto feedback = [](const Processor& p) { return double(p.GetFeedbackChannel()); };
    const auto input = [](const Processor& p) { return double(p.Routing().inputIndex[0]); };
    const double inf = std::numeric_limits<double>::infinity();
    // An invalid index is not the same as a missing one: OutputIndex0 at 99 gives -1, although an
    // absent key gives 0. The last two cases store no BankCount, so they run with a single bank;
    // there CurrentBank 9 falls back to 0 while Bank 9 is held to 1.
    const std::vector<Case> cases = {
        {"FeedbackChannel", 16, false, feedback, -1},
        {"FeedbackChannel", -2, false, feedback, -1},
        {"FeedbackChannel", 15, false, feedback, 15},
        {"FeedbackChannel", 0, false, feedback, 0},
        {"InputIndex0", 6, false, input, -1},
        {"InputIndex0", 5, false, input, 5},
        {"InputIndex0", -7, false, input, -7},
        {"OutputIndex0", 99, false, [](const Processor& p) { return double(p.Routing().outputIndex[0]); },
         -1},
        {"InputCount", 7, false, [](const Processor& p) { return double(p.Routing().inputCount); }, 6},
        {"InputCount", -3, false, [](const Processor& p) { return double(p.Routing().inputCount); }, 0},
        {"OutputCount", 65, false, [](const Processor& p) { return double(p.Routing().outputCount); }, 6},
        {"NoteMin", -5, false, [](const Processor& p) { return double(p.Selection().noteMin); }, 0},
        {"NoteMax", 300, false, [](const Processor& p) { return double(p.Selection().noteMax); }, 127},
        {"MIDIChannel", 17, false, [](const Processor& p) { return double(p.Selection().midiChannel); }, 16},
        {"MIDIChannel", -1, false, [](const Processor& p) { return double(p.Selection().midiChannel); }, 0},
        {"TCC", 128, false, [](const Processor& p) { return double(p.Triggers().triggerCC); }, 127},
        {"TProbability", 1.5, true, [](const Processor& p) { return p.Triggers().triggerProbability; }, 1.0},
        {"TProbability", -0.5, true, [](const Processor& p) { return p.Triggers().triggerProbability; }, 0.0},
        {"TProbability", std::nan(""), true,
         [](const Processor& p) { return p.Triggers().triggerProbability; }, 1.0},
        {"FeedbackGain", inf, true, [](const Processor& p) { return p.GetFeedbackGain(); }, 1.0},
        {"FeedbackGain", -inf, true, [](const Processor& p) { return p.GetFeedbackGain(); }, 1.0},
        {"FeedbackGain", -2.5, true, [](const Processor& p) { return p.GetFeedbackGain(); }, -2.5},
        {"TVOIncPerSec", std::nan(""), true,
         [](const Processor& p) { return p.Triggers().velocityIncPerSec; }, -0.1},
        {"BankCount", 0, false, [](const Processor& p) { return double(p.Banks().GetListSize()); }, 1},
        {"BankCount", -5, false, [](const Processor& p) { return double(p.Banks().GetCount()); }, 1},
        {"BankCount", 100, false, [](const Processor& p) { return double(p.Banks().GetListSize()); }, 64},
        {"CurrentBank", 9, false, [](const Processor& p) { return double(p.Banks().GetCurrent()); }, 0},
        {"Bank", 9, false, [](const Processor& p) { return double(p.Banks().Selector().GetValue()); }, 1},
    };
    for (const Case& c : cases) {
        Modular modular;
        Processor& p = modular.Place(0, 0, TestKinds().variable);
        YXMLItem element(SettingText("Plugin"));
        // One input and one output make the keys for index 0 apply. A case that tests a count
        // itself overwrites the value set here, so InputCount 7 is what gets read, as 6.
        SetInt(element, "InputCount", 1);
        SetInt(element, "OutputCount", 1);
        if (c.real)
            SetReal(element, c.key, c.stored);
        else
            SetInt(element, c.key, int32_t(c.stored));
        ReadSettings(p, element);
        // The comparison is exact. A NaN that slipped through would fail it, because NaN equals
        // nothing, not even itself.
        EXPECT_EQ(c.read(p), c.expected) << c.key << " " << c.stored;
    }

    // The layer keys of an embedded owner.
    Modular embedded;
    // Without this flag TVelocityOn would be ignored and its field would stay at 0, which is also
    // the clamped result of -1, so that check would pass without testing anything.
    embedded.Embed();
    Processor& p = embedded.Place(0, 0, TestKinds().single);
    YXMLItem element(SettingText("Plugin"));
    SetInt(element, "TVelocityOn", -1);
    SetInt(element, "TVelocityMax", 1000);
    ReadSettings(p, element);
    EXPECT_EQ(p.Selection().layerVelocityOn, 0);
    EXPECT_EQ(p.Selection().layerVelocityMax, 127);
}

// With level 3 stored, no root key leaves 3, root 1 raises the level to the largest 32-bit
// integer, and root 0 lowers it to 0. Since the root is absent from what is written, it acts only
// on reading.
TEST(YModularProcessorSettingsTests, BankUpdateRootOverridesTheLevelAndIsNeverWritten) {
    struct Case {
        // Null means that the key is left out of the element. Otherwise it is a single digit,
        // because only the first character is converted below.
        const char* root;
        int32_t expected;
    };
    for (const Case& c : {Case{nullptr, 3}, Case{"1", 2147483647}, Case{"0", 0}}) {
        Modular modular;
        Processor& p = modular.Place(0, 0, TestKinds().single);
        YXMLItem element(SettingText("Plugin"));
        SetInt(element, "BankUpdateLevel", 3);
        if (c.root) SetInt(element, "BankUpdateRoot", c.root[0] - '0');
        ReadSettings(p, element);
        EXPECT_EQ(p.Banks().GetUpdateLevel(), c.expected) << (c.root ? c.root : "none");
        YXMLItem written(SettingText("Plugin"));
        WriteSettings(p, written);
        EXPECT_EQ(written.FindAttribute(YHashedString("BankUpdateRoot")), nullptr);
    }
}

// The word is matched whole and without regard to case: "length" gives 2, but "Lengthy" gives 0.
// Writing uses the fixed spelling, not the one that was read.
TEST(YModularProcessorSettingsTests, VelocityByIsStoredAsItsWord) {
    struct Case {
        const char* stored;
        int32_t expected;
        // Null means that the key must be absent, which is the case for 0, the default.
        const char* written;
    };
    for (const Case& c :
         {Case{"length", 2, "Length"}, Case{"CONSTANT", 1, "Constant"}, Case{"Note-on velocity", 0, nullptr},
          Case{"Lengthy", 0, nullptr}, Case{"", 0, nullptr}}) {
        Modular modular;
        Processor& p = modular.Place(0, 0, TestKinds().single);
        YXMLItem element(SettingText("Plugin"));
        SetText(element, "TVOBy", c.stored);
        ReadSettings(p, element);
        EXPECT_EQ(p.Triggers().velocityBy, c.expected) << c.stored;
        YXMLItem written(SettingText("Plugin"));
        WriteSettings(p, written);
        const YXMLAttribute* word = written.FindAttribute(YHashedString("TVOBy"));
        if (c.written) {
            // Has to be an assertion that ends the test, since the next line dereferences the
            // pointer.
            ASSERT_NE(word, nullptr) << c.stored;
            EXPECT_EQ(word->GetValue().GetString().ToUtf8(), c.written);
        } else {
            EXPECT_EQ(word, nullptr) << c.stored;
        }
    }
}

// This kind has two inputs and two outputs fixed by its construction, so the stored counts of 1
// are ignored. Had the 1 been accepted for the inputs, InputIndex1 would lie beyond the count and
// its 4 would not be read.
TEST(YModularProcessorSettingsTests, AFixedInputCountIsNeitherWrittenNorRead) {
    Modular modular;
    Processor& p = modular.Place(0, 0, TestKinds().dual);
    YXMLItem element(SettingText("Plugin"));
    SetInt(element, "InputCount", 1);
    SetInt(element, "InputIndex1", 4);
    SetInt(element, "OutputCount", 1);
    ReadSettings(p, element);
    EXPECT_EQ(p.Routing().inputCount, 2);
    EXPECT_EQ(p.Routing().outputCount, 2);
    EXPECT_EQ(p.Routing().inputIndex[1], 4) << "the per-input keys follow the constructed count";
    YXMLItem written(SettingText("Plugin"));
    WriteSettings(p, written);
    EXPECT_EQ(written.FindAttribute(YHashedString("InputCount")), nullptr);
    EXPECT_EQ(written.FindAttribute(YHashedString("OutputCount")), nullptr);
    EXPECT_NE(written.FindAttribute(YHashedString("InputIndex1")), nullptr);
}

// The same three keys are read under both owners. A plain owner takes TNoteOn 0 and clears the
// note-on trigger, leaving the layer fields at their defaults. An embedded owner ignores TNoteOn,
// so that trigger stays on, and TSustainOn 0 and TVelocityOn 20 go to the layer fields instead.
TEST(YModularProcessorSettingsTests, TheOwnersEmbeddedFlagChoosesLayerOrTriggerKeys) {
    for (bool embedded : {false, true}) {
        Modular modular;
        if (embedded) modular.Embed();
        Processor& p = modular.Place(0, 0, TestKinds().single);
        YXMLItem element(SettingText("Plugin"));
        SetInt(element, "TNoteOn", 0);
        SetInt(element, "TSustainOn", 0);
        SetInt(element, "TVelocityOn", 20);
        ReadSettings(p, element);
        // The loop variable doubles as the expected value, here and in the checks below.
        EXPECT_EQ(p.Triggers().triggerNoteOn, embedded) << embedded;
        // False in both passes: read as 0 for a plain owner, and left at its default for an
        // embedded one.
        EXPECT_FALSE(p.Triggers().triggerSustainOn) << embedded;
        EXPECT_EQ(p.Selection().layerSustainOn, !embedded) << embedded;
        EXPECT_EQ(p.Selection().layerVelocityOn, embedded ? 20 : 0) << embedded;
    }
}

// The element is written once, before the bypass is touched, so whatever bypass state it carries
// is the same in both passes. The passes expect opposite results, so one of them must go against
// that state, and only the added Bypass key can bring that about.
TEST(YModularProcessorSettingsTests, ALegacyBypassWinsOverTheModulesOwnState) {
    YTestHostAdapter host;
    auto* modular = new Modular;
    ASSERT_TRUE(host.Start(modular, 48000, 2, 2, 64));
    Processor& p = modular->Place(0, 0, TestKinds().single);
    YXMLItem element(SettingText("Plugin"));
    WriteSettings(p, element);
    for (int32_t bypass : {1, 0}) {
        // Puts the module in the opposite state first, so the check can't pass unless the reading
        // changes it.
        p.plugin->GetBuiltIns().bypass.SetOn(!bypass);
        // Each pass adds its key to a fresh copy, which keeps the element written above free of
        // it.
        YXMLItem copy;
        copy.Assign(element);
        SetInt(copy, "Bypass", bypass);
        ReadSettings(p, copy);
        EXPECT_EQ(p.plugin->GetBuiltIns().bypass.IsOn(), bypass == 1);
    }
}
