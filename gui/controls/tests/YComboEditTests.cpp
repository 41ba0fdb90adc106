/*
 * Tests a text field with a list of suggestions: reading the items from an XML description,
 * opening the list by arrow key, choosing an entry and typing past it. Keys go straight to the
 * combo or to its list, and the work they post runs when RunPosted is called, so closing and
 * choosing are checked after that.
 */
#include <gtest/gtest.h>

#include <string>

#include "gui/controls/YButton.h"
#include "gui/controls/YComboEdit.h"
#include "gui/controls/YControlConstants.h"
#include "gui/controls/tests/YContainerTestSupport.h"
#include "testing/YExpectThrows.h"

namespace YComboEditTestsDetail {

using namespace YContainerTest;
namespace yc = YControlConstants;

class YComboEditTests : public ::testing::Test {
protected:
    YComboEdit& Make(const char* description) {
        auto* combo = new YComboEdit(gui.window, YString::Static("combo"), YString::Static("typed"));
        combo->ReadAttributes(*Parse(description));
        // The counter is attached after the description has been read, so reading can't add to the
        // count of changes.
        changes.Watch(*combo);
        return *combo;
    }
    // A key to the list's window, as the window system hands it on.
    static void KeyToList(YComboEdit& combo, int32_t key) {
        YInputEvent e = Event(kKeyDown, 0, 0, key);
        combo.GetList().OnEvent(e);
    }
    YMetricsGUI gui;
    Changes changes;
};

TEST_F(YComboEditTests, TheDescriptionGivesTheItemsAndStaysAsItWas) {
    struct Case {
        const char* description;
        int32_t items;
    } cases[] = {
        {R"(<comboedit><items><item text="-6 dB"/><item text="0 dB"/><item text="+6 dB"/></items></comboedit>)",
         3},
        {R"(<comboedit/>)", 0},
        {R"(<comboedit><items/></comboedit>)", 0},
    };
    for (const Case& c : cases) {
        auto element = Parse(c.description);
        const int32_t before = element->GetSubItemCount();
        auto* combo = new YComboEdit(gui.window, YString::Static("combo"), YString());
        combo->ReadAttributes(*element);
        EXPECT_EQ(int32_t(combo->GetItems().size()), c.items) << c.description;
        EXPECT_EQ(combo->GetList().Count(), c.items) << c.description;
        // Descriptions may be shared: reading adds nothing to them.
        EXPECT_EQ(element->GetSubItemCount(), before) << c.description;
        // The menu button is there even when the description gives no items.
        ASSERT_NE(combo->GetMenuButton(), nullptr);
        EXPECT_TRUE(combo->GetMenuButton()->Has(YControlFlag::UseParentHelp));
    }

    // An item without text fails the reading and keeps the items read before.
    YComboEdit& combo = Make(R"(<comboedit><items><item text="a"/></items></comboedit>)");
    ExpectThrows([&] { combo.ReadAttributes(*Parse(R"(<c><items><item text="b"/><item/></items></c>)")); },
                 "Could not find required attribute (text).");
    // The item "b" was valid and came before the faulty one, yet the old list stays whole: no part
    // of a failed reading is taken over.
    ASSERT_EQ(combo.GetItems().size(), 1u);
    EXPECT_EQ(combo.GetItems()[0].ToUtf8(), "a");
}

TEST_F(YComboEditTests, UpAndDownOpenTheListAndAChoiceReplacesTheTextWithoutAChange) {
    YComboEdit& combo = Make(
        R"(<comboedit><items><item text="fast"/><item text="slow"/><item text="typed"/></items></comboedit>)");
    // Between the letters of "typed", so an arrow key that moved the cursor either way would show
    // in the position checked below.
    combo.SetCursorPos(2);
    for (int32_t key : {yc::kKeyDownArrow, yc::kKeyUpArrow}) {
        YInputEvent down = Event(kKeyDown, 0, 0, key), up = Event(kKeyUp, 0, 0, key);
        EXPECT_EQ(combo.OnEvent(down), 1);
        EXPECT_EQ(combo.OnEvent(up), 1);
        EXPECT_EQ(combo.GetCursorPos(), 2) << key;
        EXPECT_TRUE(combo.GetList().Has(YControlFlag::Shown)) << key;
        KeyToList(combo, yc::kKeyEscape);
        RunPosted();
        EXPECT_FALSE(combo.GetList().Has(YControlFlag::Shown)) << key;
        EXPECT_EQ(combo.GetText().ToUtf8(), "typed") << key;
    }
    // Each opening starts with no entry chosen, so the number of downs is the entry's place: after
    // "slow" was picked, one down still gives "fast". The last case brings the text back to
    // "typed" for the typing below.
    struct Case {
        int32_t downs;
        const char* text;
    } cases[] = {{2, "slow"}, {1, "fast"}, {3, "typed"}};
    for (const Case& c : cases) {
        combo.ShowList();
        for (int32_t i = 0; i < c.downs; ++i) KeyToList(combo, yc::kKeyDownArrow);
        KeyToList(combo, yc::kKeyEnter);
        RunPosted();
        EXPECT_EQ(combo.GetText().ToUtf8(), c.text) << c.downs;
    }
    EXPECT_EQ(changes.count, 0);

    // Typed text that matches no entry stays: the list only suggests.
    combo.SetCursorPos(5);
    // A string literal ends in a null, which this loop also visits, so it stops there and sends
    // just the space and the x.
    for (char16_t ch : u" x") {
        if (!ch) break;
        YInputEvent typed = Event(kChar);
        typed.Character = ch;
        combo.OnEvent(typed);
    }
    EXPECT_EQ(combo.GetText().ToUtf8(), "typed x");
    YXMLItem help;
    combo.GetHelpEntry(help);
    EXPECT_EQ(help.GetAttributeText(YHashedString("controlname"), YString()).ToUtf8(), "Combo-edit");
}

} // namespace YComboEditTestsDetail
