/*
 * Drives two edits in a real X11 window with synthesized keys, clicks and clipboard traffic. It is
 * one long scenario: the text and selection left by a step are the input of the next, so steps
 * can't be reordered or dropped alone. Input takes effect while the host pumps the GUI, so most
 * steps pump until a condition holds and check the result afterwards. The clipboard steps need a
 * second process, which a helper runs in the background while the GUI goes on pumping.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "core/YHashedString.h"
#include "graphics/YBitmap.h"
#include "graphics/YDrawer.h"
#include "graphics/YFont.h"
#include "gui/controls/YEdit.h"
#include "gui/core/YClipboard.h"
#include "gui/core/YControl.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "gui/style/YPackStyle.h"
#include "gui/style/YStylePackWriter.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLItem.h"
#include "platform/X11TestInput.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YX11TestHost.h"

namespace YEditScreenTestsDetail {

// A pack style whose fonts are an installed face.
YPackStyle* FontStyle() {
    // The style is built as an XML tree, written as a style pack into memory and loaded back as a
    // resource library, so the test needs no pack on disk.
    YXMLItem root;
    root.SetName(YString("style"));
    YXMLItem& fonts = root.AddSubItem(YString("fonts"));
    for (const char* name : {"normal", "bold", "italic", "small", "large1", "large2", "large3"}) {
        YXMLItem& font = fonts.AddSubItem(YString::FromUtf8(name));
        YVariant height, face;
        height.SetInt(15);
        face.SetText(YString("DejaVu Sans"));
        font.SetAttribute(YHashedString("height"), height);
        font.AddSubItem(YString("face")).SetAttribute(YHashedString("name"), face);
    }
    YMemoryStream bytes;
    YStylePackWriter(root).Write(bytes);
    // Writing leaves the stream behind the last byte; the library has to read from the first one.
    bytes.Seek(0, 0);
    auto library = std::make_shared<YResourceLibrary>();
    library->Load(bytes);
    auto* style = new YPackStyle;
    style->SetResources(std::move(library));
    return style;
}

class Backdrop : public YControl {
public:
    using YControl::YControl;
    void Paint(YDrawer& drawer) override {
        // The rectangle's far corner is inclusive, hence the minus one: a 340 by 200 window fills
        // 0 to 339 and 0 to 199.
        const YPoint shown = GetEffectiveSize();
        drawer.FillRectangle({0, 0, shown.x - 1, shown.y - 1}, 0xFF303840u, YMixingMode::Copy);
    }
};

struct Listener : YEventReceiver {
    int32_t changes = 0;
    void Changed(YControlRecord*) { ++changes; }
};

// Runs a shell command in the background while the GUI answers its
// selection requests; what it printed.
std::string RunPumping(YX11TestHost& host, const YTemporaryFolder& folder, const std::string& command) {
    // The other client may ask this process for the selection, and that request is answered only
    // while the GUI pumps. Waiting for the command in a blocking call would leave both sides
    // stuck, so a marker file tells when it has ended.
    const std::string out = folder.PathOf("out"), done = folder.PathOf("done");
    // A marker left by an earlier call would end the wait at once and return that call's output.
    std::remove(done.c_str());
    // The ampersand makes the shell return immediately, so the status below tells whether the
    // shell could start the job, not how the command ended.
    const std::string line = "(" + command + " > " + out + " 2>&1; touch " + done + ") &";
    if (std::system(line.c_str()) != 0) return {};
    host.Pump(8000, [&] { return std::ifstream(done).good(); });
    std::ifstream in(out);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(YEditScreenTests, TypingSelectingAndDeletingUnderXTest) {
    YX11TestHost host(340, 200);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YFont::InitializeLibrary();
    YWindowsModule module;
    module.InitializeGUI(nullptr, FontStyle());
    auto* window = new Backdrop(module.GetContextControl(), YString("window"));
    window->size = {340, 200};
    window->Clear(YControlFlag::GrowToMinimal);
    auto* line = new YEdit(window, YString("line"), YString());
    // The line covers x 10 to 329 and y 10 to 37 of the window. The clicks and pixel probes below
    // are worked out from these numbers, so they move together.
    line->position = {10, 10};
    line->size = {320, 28};
    auto* multi = new YEdit(window, YString("multi"), YString());
    multi->SetMultiLine(true);
    multi->position = {10, 48};
    multi->size = {320, 140};
    for (YEdit* e : {line, multi}) e->Clear(YControlFlag::GrowToMinimal);
    Listener listener;
    line->controlEvents[YControl::kChangeEvent].ConnectHandler(&listener, &Listener::Changed);
    window->CreateNativeWindow(YString("edits"), false, {}, window->size, nullptr, true);
    ASSERT_TRUE(window->SetHostParent(host.Window()));
    window->ShowWindow();
    window->Relayout();
    host.Pump(300);

    // What the host's toolkit hears of the keys: none of the typed text.
    X11TestKeyListener hostToolkit(host.Window());
    ASSERT_TRUE(hostToolkit.IsReady());
    host.Click(40, 24);
    // Keys go to the control that has the focus, so typing has to wait until the click has been
    // handled.
    host.Pump(1000, [&] { return line->HasFocus(); });
    ASSERT_TRUE(line->HasFocus());
    for (unsigned long key : {'c', 'a', 'f', 'e', ' ', 'n', 'o', 'i', 'r'}) host.Key(key);
    // The caret blinks on the timer hub.
    const bool shownNow = line->IsCaretVisible();
    // Comparing with the state read just before makes the check independent of the phase the
    // blinking is in.
    host.Pump(1000, [&] { return line->IsCaretVisible() != shownNow; });
    EXPECT_NE(line->IsCaretVisible(), shownNow);
    // One change event a character, run by the GUI tick.
    host.Pump(2000, [&] { return listener.changes == 9; });
    EXPECT_EQ(listener.changes, 9);
    EXPECT_EQ(line->GetText().ToUtf8(), "cafe noir");
    EXPECT_EQ(hostToolkit.Presses(), 0);
    // Shift+Left twice selects "ir"; Backspace removes it; Delete at the end
    // removes nothing; each key one change event.
    X11TestInput::Key(host.Display(), 0xffe1, true);
    host.Key(0xff51);
    host.Key(0xff51);
    X11TestInput::Key(host.Display(), 0xffe1, false);
    host.Pump(1000, [&] { return line->GetSelectionEnd() == 7; });
    EXPECT_EQ(line->GetSelectionAnchor(), 9);
    // Counting from here keeps the nine typed characters out of the check on the two deleting
    // keys.
    const int32_t typed = listener.changes;
    host.Key(0xff08);
    host.Key(0xffff);
    host.Pump(1000, [&] { return listener.changes == typed + 2; });
    EXPECT_EQ(line->GetText().ToUtf8(), "cafe no");
    EXPECT_EQ(listener.changes, typed + 2);

    // A double click on the first word selects it.
    host.MoveTo(10 + 3 + 10, 24);
    // The four button events go out without pumping in between, so the two presses follow closely
    // enough to count as a double click.
    X11TestInput::Button(host.Display(), 1, true);
    X11TestInput::Button(host.Display(), 1, false);
    X11TestInput::Button(host.Display(), 1, true);
    X11TestInput::Button(host.Display(), 1, false);
    host.Pump(1000, [&] { return line->GetSelectionEnd() == 4; });
    EXPECT_EQ(line->GetSelectionAnchor(), 0);
    EXPECT_EQ(line->GetSelectionEnd(), 4);

    // Ctrl+C puts the word on the clipboard.
    X11TestInput::Key(host.Display(), 0xffe3, true);
    host.Key('c');
    X11TestInput::Key(host.Display(), 0xffe3, false);
    host.Pump(300);
    // Another client reads it.
    EXPECT_EQ(RunPumping(host, folder, "timeout 5 xclip -selection clipboard -o"), "cafe");
    // Another client's text, pasted: its control characters become spaces,
    // the limit cuts it.
    RunPumping(host, folder, "printf 'one\\ttwo three' | xclip -selection clipboard -i -loops 1");
    host.Pump(300);
    // "cafe no" has 7 characters, so a limit of 16 leaves room for 9 of the 13 pasted ones: "one
    // two t".
    line->SetMaxLength(16);
    // "cafe" is still selected from the double click. End drops that selection, so the paste
    // appends instead of replacing the word.
    host.Key(0xff57); // End
    X11TestInput::Key(host.Display(), 0xffe3, true);
    host.Key('v');
    X11TestInput::Key(host.Display(), 0xffe3, false);
    host.Pump(1000, [&] { return line->GetText().Length() == 16; });
    EXPECT_EQ(line->GetText().ToUtf8(), "cafe noone two t");

    line->SetSelection(0, 4);
    multi->SetText(YString::Static("A multi-line edit wraps its words at the right edge of its text area, "
                                   "and keeps line feeds:\nsecond paragraph\n\nafter an empty line"));
    host.Pump(500);
    window->RepaintNow();
    host.Pump(300);
    // The three line feeds alone make four lines, the empty one included. A fifth can come only
    // from wrapping the first paragraph.
    EXPECT_GE(int32_t(multi->GetLines().size()), 5);
    const YBitmap shot = host.Capture();
    host.SaveScreenshot(shot, "Edits");
    // The selection's highlight starts at the text's left edge and ends
    // before the rest of the line.
    const auto blue = [&](int32_t x, int32_t y) { return int32_t(shot.At(x, y) & 0xFF); };
    // Both probes on the left lie just right of the text margin, near the top and the bottom of
    // the edit, so the highlight must cover the line's height. The ones at x 310 are still inside
    // the edit but beyond the text.
    EXPECT_GT(blue(10 + 4, 14), blue(10 + 300, 14) + 40);
    EXPECT_GT(blue(10 + 4, 33), blue(10 + 300, 33) + 40);
    delete window;
}

} // namespace YEditScreenTestsDetail
