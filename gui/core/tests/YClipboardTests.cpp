/*
 * Copies text and settings to the X11 clipboard and reads them back, either through the same
 * functions or through a second X11Clipboard that plays another program. A YGUIModuleFixture must
 * exist before a copy or a paste can work; the last test leaves it out to reach the error path.
 * The steps of a test share one clipboard, so each starts from what the step before left there.
 */
#include "gui/core/YClipboard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "core/YException.h"
#include "core/YHashedString.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "platform/X11Clipboard.h"
#include "platform/X11Display.h"
#include "testing/YGUITestControls.h"
#include "testing/YTestClipboardManager.h"
#include "testing/YTestDeadline.h"

namespace {

TEST(YClipboardTests, TextComesBackWithLineEndsMadeLineFeedsAndControlsRemoved) {
    YGUIModuleFixture gui;
    struct Case {
        const char* put;
        const char* got;
    };
    // Line ends are converted one character at a time: the pair \r\n comes back as two line feeds,
    // not one. The tab stays, while the form feed and the escape character (0x1B) are dropped with
    // nothing in their place.
    for (const Case& c : {Case{"plain", "plain"}, Case{"a\r\nb", "a\n\nb"}, Case{"tab\tkept", "tab\tkept"},
                          Case{"form\ffeed\x1b", "formfeed"}, Case{"", ""},
                          Case{"gr\xC3\xBC\xC3\x9F \xE2\x82\xAC", "gr\xC3\xBC\xC3\x9F \xE2\x82\xAC"}}) {
        CopyStringToClipboard(YString::FromUtf8(c.put));
        EXPECT_EQ(GetClipboardText().ToUtf8(), c.got) << c.put;
    }
    // The UTF-16 form holds its terminator: an empty text is two bytes.
    CopyStringToClipboard(YString());
    std::vector<uint8_t> buffer;
    GetClipboardBuffer(kClipboardUnicodeText, buffer);
    EXPECT_EQ(buffer.size(), 2u);
    // An empty buffer leaves the clipboard as it was.
    CopyStringToClipboard(YString::Static("kept"));
    PutClipboardBuffer(kClipboardUnicodeText, {});
    EXPECT_EQ(GetClipboardText().ToUtf8(), "kept");
}

TEST(YClipboardTests, SettingsTravelAsXMLTextOrAsOneLineAndBadTextIsRefused) {
    YGUIModuleFixture gui;
    YXMLItem item(YString::Static("ProductSettings"));
    YVariant value;
    value.SetInt(42);
    item.SetAttribute(YHashedString("Gain"), value);
    for (bool asLine : {false, true}) {
        CopyTextToClipboard(item, asLine);
        if (asLine) {
            // Both forms paste to the same item, so this leading sign is the only proof that the
            // second pass really used the one-line form.
            EXPECT_EQ(GetClipboardText()[0], u'$');
        }
        YXMLItem pasted;
        PasteTextFromClipboard(pasted);
        EXPECT_EQ(pasted.GetName().ToUtf8(), "ProductSettings");
        EXPECT_EQ(pasted.GetAttributeText(YHashedString("Gain"), YString()).ToUtf8(), "42");
    }
    CopyStringToClipboard(YString());
    YXMLItem cleared(YString::Static("Old"));
    cleared.SetAttribute(YHashedString("Gain"), value);
    // An empty clipboard is no error: the target is emptied. It starts with one attribute, so a
    // count of zero shows that old contents do not survive the paste.
    PasteTextFromClipboard(cleared);
    EXPECT_EQ(cleared.GetAttributeCount(), 0);
    CopyStringToClipboard(YString::Static("neither XML nor YBX"));
    YXMLItem refused;
    EXPECT_THROW(PasteTextFromClipboard(refused), YException);
}

TEST(YClipboardTests, ALineThatInflatesPastTheCapIsRefused) {
    YGUIModuleFixture gui;
    YXMLItem bomb(YString::Static("Bomb"));
    YVariant text;
    text.SetText(YString::FromUtf8(std::string(size_t(kMaxClipboardBytes) + 1024, 'a')));
    bomb.SetAttribute(YHashedString("Payload"), text);
    const YString line = YXMLDocument::SaveToBase64Text(bomb);
    // The run of one letter packs so well that the line stays below 1048576 characters, so the
    // refusal is down to the inflated size, which is more than 1024 bytes past the cap.
    EXPECT_LT(line.Length(), 1 << 20);
    CopyStringToClipboard(line);
    YXMLItem pasted;
    EXPECT_THROW(PasteTextFromClipboard(pasted), YException);
}

TEST(YClipboardTests, WhenTheLastWindowClosesTheClipboardIsNoLongerOurs) {
    YGUIModuleFixture gui;
    auto* window = new YColourControl(gui.module.GetContextControl(), "editor", 0xFF202020, {}, {60, 40});
    window->CreateNativeWindow(YString::Static("editor"), false, {}, window->size, nullptr, false);
    CopyStringToClipboard(YString::Static("copied"));
    // Another program's view of the clipboard.
    X11Clipboard other(*X11Display::Current());
    std::string text;
    EXPECT_EQ(other.GetText(text), X11Clipboard::Result::Text);
    EXPECT_EQ(text, "copied");
    delete window;
    EXPECT_EQ(other.GetText(text), X11Clipboard::Result::NoOwner);
}

// A clipboard manager that reads the text but never answers (as some
// desktops' managers do) holds no close of the last window: the text goes
// to it meanwhile, and it serves the text once we are gone.
TEST(YClipboardTests, TheLastWindowClosesAtOnceWhileAClipboardManagerTakesTheText) {
    YGUIModuleFixture gui;
    YTestClipboardManager manager(YTestClipboardManager::Kind::ReadsWhenAsked);
    ASSERT_TRUE(manager.IsReady());
    auto* window = new YColourControl(gui.module.GetContextControl(), "editor", 0xFF202020, {}, {60, 40});
    window->CreateNativeWindow(YString::Static("editor"), false, {}, window->size, nullptr, false);
    CopyStringToClipboard(YString::Static("copied"));
    const auto start = std::chrono::steady_clock::now();
    delete window;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    // The hand-over may go on after the delete has returned, so the test polls until the manager
    // has the text or the deadline ends the wait; the assertion after the loop tells the two
    // apart.
    for (const YTestDeadline deadline(10); !manager.HoldsClipboard() && !deadline.Passed();)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(manager.HoldsClipboard());
    X11Clipboard other(*X11Display::Current());
    std::string text;
    EXPECT_EQ(other.GetText(text), X11Clipboard::Result::Text);
    EXPECT_EQ(text, "copied");
}

TEST(YClipboardTests, WithoutTheGUINothingReachesTheClipboard) {
    try {
        CopyStringToClipboard(YString::Static("x"));
        FAIL() << "no exception";
    } catch (const YException& error) {
        // A search backwards from position 0 can match only at the start, so 0 means that the
        // message begins with this prefix; the rest of it is left open.
        EXPECT_EQ(error.GetMessage().ToUtf8().rfind("Error opening system clipboard. ", 0), 0u);
    }
    EXPECT_THROW(GetClipboardText(), YException);
}

} // namespace
