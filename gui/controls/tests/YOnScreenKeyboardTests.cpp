#include "gui/controls/YOnScreenKeyboard.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "core/YTextInputFilter.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YEdit.h"
#include "testing/YTestGUIFixture.h"

namespace YOnScreenKeyboardTestsDetail {

// The first control with the id below control, depth first.
YControl* Find(YControl& control, const char* id) {
    if (control.GetId().ToUtf8() == id) return &control;
    for (int32_t i = 0; i < control.GetChildCount(); ++i)
        if (YControl* found = Find(*control.GetChild(i), id)) return found;
    return nullptr;
}

// The character key for c.
YButton* Key(YControl& control, char16_t c) {
    if (auto* button = dynamic_cast<YButton*>(&control))
        if (button->GetId().IsEmpty() && YOnScreenKeyboard::KeyValueOf(*button) == c) return button;
    for (int32_t i = 0; i < control.GetChildCount(); ++i)
        if (YButton* found = Key(*control.GetChild(i), c)) return found;
    return nullptr;
}

void Press(YOnScreenKeyboard& keyboard, YControl& key, bool special) {
    YClickRecord record{nullptr, &key, nullptr, 0, 0};
    if (special)
        keyboard.OnSpecialKey(&record);
    else
        keyboard.OnCharacterKey(&record);
}

} // namespace YOnScreenKeyboardTestsDetail

using namespace YOnScreenKeyboardTestsDetail;

// The blocks and enabled keys follow the filter's character classes.
TEST(YOnScreenKeyboardTests, BlocksAndEnabledKeysFollowTheFilter) {
    YTestGUIFixture gui;
    struct Case {
        const char* name;
        const YTextInputFilter* filter;
        bool letters, numbers, pointEnabled, minusEnabled;
    };
    const Case cases[] = {
        {"int", &YTextInputFilter::Integer(), false, true, false, true},
        {"float", &YTextInputFilter::RealNumber(), false, true, true, true},
        {"none", nullptr, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YOnScreenKeyboard keyboard(gui.module.GetContextControl(), YString::Static("keys"), c.filter, false);
        EXPECT_EQ(Find(keyboard, "Letters") != nullptr, c.letters);
        YControl* numbers = Find(keyboard, "Numbers");
        ASSERT_EQ(numbers != nullptr, c.numbers);
        EXPECT_EQ(numbers->minimalClientSize.x, c.letters ? 0 : 150);
        ASSERT_NE(Key(keyboard, u'.'), nullptr);
        EXPECT_EQ(Key(keyboard, u'.')->Has(YControlFlag::Enabled), c.pointEnabled);
        EXPECT_EQ(Key(keyboard, u'-')->Has(YControlFlag::Enabled), c.minusEnabled);
        EXPECT_NE(Find(keyboard, "BackSpace"), nullptr);
        EXPECT_NE(Find(keyboard, "Delete"), nullptr);
        // Tab and Enter belong to the multi-line keyboard only.
        EXPECT_EQ(Find(keyboard, "Tab"), nullptr);
        EXPECT_EQ(Find(keyboard, "Enter"), nullptr);
    }
}

// Letters are capitals at the start of a sentence, looking back from the
// insertion point over anything but letters, digits and sentence ends.
TEST(YOnScreenKeyboardTests, TypingCapitalisesTheStartOfASentence) {
    YTestGUIFixture gui;
    YOnScreenKeyboard keyboard(gui.module.GetContextControl(), YString::Static("keys"), nullptr, false);
    YEdit edit(gui.module.GetContextControl(), YString::Static("edit"), YString());
    keyboard.target = &edit;
    const auto type = [&](const char* keys) {
        for (const char* k = keys; *k; ++k)
            Press(keyboard, *Key(keyboard, char16_t(*k == ' ' ? ' ' : *k)), false);
    };
    // Space is the "Spacebar" button, not a row key.
    YControl* space = Find(keyboard, "Spacebar");
    ASSERT_NE(space, nullptr);
    const auto spaceBar = [&] { Press(keyboard, *space, false); };

    // An empty text selected whole, as the edit dialogs open.
    edit.SetSelection(0, std::numeric_limits<int32_t>::max());
    type("AB");
    EXPECT_EQ(edit.GetText().ToUtf8(), "Ab");
    type(".");
    spaceBar();
    type("C");
    type("-");
    spaceBar();
    type("D");
    EXPECT_EQ(edit.GetText().ToUtf8(), "Ab. C- d");

    // The scan starts before the caret, not after it.
    edit.SetText(YString::Static("Done. more"));
    edit.SetCursorPos(6);
    type("X");
    EXPECT_EQ(edit.GetText().ToUtf8(), "Done. Xmore");
    // With a selection the insertion point is its start.
    edit.SetText(YString::Static("ab cd"));
    edit.SetSelection(3, 5);
    type("E");
    EXPECT_EQ(edit.GetText().ToUtf8(), "ab e");

    // Without automatic capitals the capitals flag decides.
    keyboard.autoCapitals = false;
    edit.SetText(YString());
    type("Q");
    keyboard.capitals = true;
    type("Q");
    EXPECT_EQ(edit.GetText().ToUtf8(), "qQ");
}

TEST(YOnScreenKeyboardTests, SpecialKeysEditTheTargetAndNoTargetGetsNothing) {
    YTestGUIFixture gui;
    YOnScreenKeyboard keyboard(gui.module.GetContextControl(), YString::Static("keys"), nullptr, true);
    YEdit edit(gui.module.GetContextControl(), YString::Static("edit"), YString::Static("abc"));
    edit.SetMultiLine(true);
    edit.SetCursorPos(3);
    // Nothing is sent before there is a target.
    Press(keyboard, *Key(keyboard, u'Q'), false);
    Press(keyboard, *Find(keyboard, "BackSpace"), true);
    EXPECT_EQ(edit.GetText().ToUtf8(), "abc");

    keyboard.target = &edit;
    Press(keyboard, *Find(keyboard, "BackSpace"), true);
    EXPECT_EQ(edit.GetText().ToUtf8(), "ab");
    ASSERT_NE(Find(keyboard, "Tab"), nullptr);
    Press(keyboard, *Find(keyboard, "Tab"), true);
    EXPECT_EQ(edit.GetText().ToUtf8(), "ab\t");
    ASSERT_NE(Find(keyboard, "Enter"), nullptr);
    Press(keyboard, *Find(keyboard, "Enter"), true);
    edit.SetCursorPos(0);
    Press(keyboard, *Find(keyboard, "Delete"), true);
    EXPECT_EQ(edit.GetText().ToUtf8(), "b\t\n");
}

// An edit's own keyboard follows its filter and lines and types into it.
TEST(YOnScreenKeyboardTests, AnEditsKeyboardFollowsItsFilterAndLines) {
    YTestGUIFixture gui;
    YEdit edit(gui.module.GetContextControl(), YString::Static("edit"), YString::Static("12"));
    edit.SetFilter(YTextInputFilter::Integer());
    edit.SetMultiLine(true);
    std::unique_ptr<YOnScreenKeyboard> keyboard(edit.CreateKeyboard(gui.module.GetContextControl()));
    EXPECT_EQ(keyboard->GetId().ToUtf8(), "Keyboard");
    EXPECT_EQ(keyboard->target, &edit);
    EXPECT_EQ(Find(*keyboard, "Letters"), nullptr);
    EXPECT_NE(Find(*keyboard, "Tab"), nullptr);
    EXPECT_FALSE(Key(*keyboard, u'.')->Has(YControlFlag::Enabled));
    edit.SetCursorPos(2);
    Press(*keyboard, *Key(*keyboard, u'7'), false);
    EXPECT_EQ(edit.GetText().ToUtf8(), "127");
}
