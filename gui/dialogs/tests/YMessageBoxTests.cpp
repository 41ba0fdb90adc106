/*
 * Runs the message boxes, the question and choice boxes and the information viewer on a real X11
 * display and checks their looks, their size and what they return. Showing a box blocks until it
 * closes, so a test first builds a DialogDriver whose steps act on the open box: they copy out
 * what the test wants to know, then end the box with a key or a close request. The expectations
 * follow once the call has returned and the box is gone. Tests that install the real dialog
 * services put the previous ones back at their end, as that setting is shared by the process. One
 * test runs without a display and reads standard error instead.
 */
#include "gui/dialogs/YMessageBox.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics/YBitmap.h"
#include "graphics/YLabelContent.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YControlConstants.h"
#include "gui/controls/YStaticControls.h"
#include "gui/core/OpenGLWindowPainter.h"
#include "gui/core/YDialogServices.h"
#include "gui/richtext/YRichTextDocument.h"
#include "platform/X11TestInput.h"
#include "platform/X11Window.h"
#include "testing/YDialogTestSupport.h"
#include "testing/YScopedEnvironment.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"

using namespace YDialogTest;

namespace YMessageBoxTestsDetail {

YLabelRef Text(const char* text) {
    return YLabelRef(YString::FromUtf8(text), YControlConstants::kSingleLineText);
}

// Gives the boxes a shown caller window to belong to. The window is built from host and declared
// after it, so it is destroyed first. A failed assertion in SetUp keeps the test body from
// running, so the tests can rely on both.
class YMessageBoxTests : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
        window = std::make_unique<CallerWindow>(host, YPoint{300, 200});
        ASSERT_TRUE(window->Show());
    }
    YControl& Parent() { return *window->root; }

    YX11TestHost host{300, 200};
    std::unique_ptr<CallerWindow> window;
};

// What a box looked like while it ran.
struct Seen {
    std::string title;
    std::vector<std::string> captions;
    // Stays -1 when no button carries the default flag, as in the choice box without a default.
    int32_t defaultButton = -1;
    bool closesOnEscape = false;
};

// Copies everything into plain strings and numbers, because the box and its buttons no longer
// exist when the expectations are checked.
Seen Look(YMessageWindow& box) {
    Seen seen;
    seen.title = box.caption.ToUtf8();
    for (int32_t i = 0; i < box.GetButtonCount(); ++i) {
        seen.captions.push_back(box.GetButton(i)->GetLabelRef()->GetText().ToUtf8());
        if (box.GetButton(i)->buttonFlags & YButton::kDefault) seen.defaultButton = i;
    }
    seen.closesOnEscape = box.Has(YControlFlag::CloseOnEscape);
    return seen;
}

} // namespace YMessageBoxTestsDetail

using namespace YMessageBoxTestsDetail;

// Each box's title, buttons and default, and what Return, Escape or a
// window manager's close make of it.
TEST_F(YMessageBoxTests, TitlesButtonsAndResultsOfEachBox) {
    // How a case ends its box. With kPressEscapeThenClose the close request is sent just to boxes
    // that are not meant to close on Escape.
    enum Ending { kPressReturn, kPressEscapeThenClose, kWindowClose };
    struct Case {
        const char* name;
        std::function<int32_t()> run;
        Ending ending;
        const char* title;
        std::vector<std::string> captions;
        int32_t defaultButton;
        bool closesOnEscape;
        // The error and information boxes return nothing, so their cases report a fixed 0; for the
        // questions, 1 is yes and 0 is no.
        int32_t result;
    };
    YControl& parent = Parent();
    const YLabelRef message = Text("Something happened.");
    // A choice box returns the button's index plus one: Return on default 2, "Keep", gives 3.
    // Closing it gives 2, the middle button, whatever the default is: with default 0 the result is
    // still 2 and not 1. A default of 3 lies past the last button, so none is marked and Look
    // reports -1.
    const std::vector<Case> cases = {
        {"error",
         [&] {
             ShowErrorBox(parent, message);
             return 0;
         },
         kPressReturn,
         "Error",
         {"Close"},
         0,
         true,
         0},
        {"error with title",
         [&] {
             ShowErrorBox(parent, message, YString::Static("Load failed"));
             return 0;
         },
         kWindowClose,
         "Load failed",
         {"Close"},
         0,
         true,
         0},
        {"information",
         [&] {
             ShowInformationBox(parent, message);
             return 0;
         },
         kPressEscapeThenClose,
         "Information",
         {"Close"},
         0,
         true,
         0},
        {"question, Enter answers yes",
         [&] { return int32_t(ShowQuestionBox(parent, message, true)); },
         kPressReturn,
         "Question",
         {"Yes", "No"},
         0,
         false,
         1},
        {"question, Enter answers no",
         [&] { return int32_t(ShowQuestionBox(parent, message, false)); },
         kPressReturn,
         "Question",
         {"Yes", "No"},
         1,
         false,
         0},
        // Escape does nothing; the close that follows answers no.
        {"question, closed",
         [&] { return int32_t(ShowQuestionBox(parent, message, true)); },
         kPressEscapeThenClose,
         "Question",
         {"Yes", "No"},
         0,
         false,
         0},
        {"choice",
         [&] { return ShowChoiceBox(parent, message, Text("Save"), Text("Discard"), Text("Keep"), 2); },
         kPressReturn,
         "Question",
         {"Save", "Discard", "Keep"},
         2,
         true,
         3},
        {"choice closed",
         [&] { return ShowChoiceBox(parent, message, Text("A"), Text("B"), Text("C"), 0); },
         kWindowClose,
         "Question",
         {"A", "B", "C"},
         0,
         true,
         2},
        {"choice without default",
         [&] { return ShowChoiceBox(parent, message, Text("A"), Text("B"), Text("C"), 3); },
         kWindowClose,
         "Question",
         {"A", "B", "C"},
         -1,
         true,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Seen seen;
        // Set by the step that follows Escape, which has no box to run on if Escape has closed it.
        bool stillOpenAfterEscape = false;
        std::vector<DialogDriver<YMessageWindow>::Step> steps = {
            [&](YMessageWindow& box) { seen = Look(box); }};
        // Asks the window to close through the X server, as a window manager does, and not by a
        // call on the box.
        const auto close = [&](YMessageWindow& box) {
            X11TestInput::RequestClose(host.Display(), YGUIBasics::InstalledWindowSystem()->GetHandle(box));
        };
        if (c.ending == kPressReturn) steps.push_back([&](YMessageWindow&) { host.Key(kReturn); });
        if (c.ending == kWindowClose) steps.push_back(close);
        if (c.ending == kPressEscapeThenClose) {
            steps.push_back([&](YMessageWindow&) { host.Key(kEscape); });
            // An empty step gives the box a turn to handle the Escape key before the next step
            // takes it for still open.
            steps.push_back([](YMessageWindow&) {});
            steps.push_back([&](YMessageWindow& box) {
                stillOpenAfterEscape = true;
                // A question ignores Escape, so something else has to end it or run() would not
                // return.
                if (!c.closesOnEscape) close(box);
            });
        }
        // The driver must exist before run() is called, since that call returns only after the box
        // has closed.
        DialogDriver<YMessageWindow> driver(steps);
        const int32_t result = c.run();
        EXPECT_FALSE(driver.gaveUp);
        EXPECT_EQ(seen.title, c.title);
        EXPECT_EQ(seen.captions, c.captions);
        EXPECT_EQ(seen.defaultButton, c.defaultButton);
        EXPECT_EQ(seen.closesOnEscape, c.closesOnEscape);
        EXPECT_EQ(result, c.result);
        if (c.ending == kPressEscapeThenClose) {
            EXPECT_EQ(stillOpenAfterEscape, !c.closesOnEscape);
        }
        // A box left on screen could be picked up by the next case's driver in place of its own.
        EXPECT_EQ(ShownWindow<YMessageWindow>(), nullptr);
    }
}

// A long single-line message wraps inside a box at most 800 (scaled) wide;
// a rich-text message keeps its own format; the error box's Close carries
// the close icon left of its text.
TEST_F(YMessageBoxTests, LongMessagesWrapWithinTheBoxWidth) {
    std::string longText;
    // 40 sentences of 47 characters make 1880 characters without a line break, far more than one
    // line of the box can hold.
    for (int32_t i = 0; i < 40; ++i) longText += "The compressor could not read its preset file. ";
    // Filled in while the box is open and checked after it has closed. The start values of 0 and
    // -1 would fail the checks if the step never ran.
    YPoint boxSize, messageSize;
    uint8_t messageFormat = 0;
    int32_t maxWidth = 0, closeIconPosition = -1, closeImageKind = -1;
    DialogDriver<YMessageWindow> driver(
        {[&](YMessageWindow& box) {
             boxSize = box.size;
             messageSize = box.GetMessageControl()->size;
             messageFormat = box.GetMessageControl()->GetLabelRef()->GetContent().GetTextFormat();
             // The limit is read from the box's own style, so the test also holds where the
             // interface is scaled.
             maxWidth = box.GetStyleInstance().ScaleX(800);
             const YLabelContent& close = YLabelContent::Of(*box.GetButton(0)->GetLabelRef());
             closeIconPosition = close.image.position;
             closeImageKind = close.image.kind;
         },
         [&](YMessageWindow& box) {
             // Repaints and lets the host handle its events first, so that the capture shows the
             // finished box.
             box.RepaintNow();
             host.Pump(100);
             host.SaveScreenshot(CaptureWindow(host, box), "ErrorBoxLongMessage");
         },
         [&](YMessageWindow&) { host.Key(kReturn); }});
    ShowErrorBox(Parent(),
                 YLabelRef(YString::FromUtf8(longText.c_str()), YControlConstants::kSingleLineText));
    EXPECT_FALSE(driver.gaveUp);
    EXPECT_LE(boxSize.x, maxWidth);
    // Wrapped: several lines tall, and no taller than its lines.
    EXPECT_GT(messageSize.y, 60);
    EXPECT_LT(messageSize.y, 600);
    // The text is long enough to use the width, so a narrow, tall box would be wrong as well.
    EXPECT_GT(boxSize.x, maxWidth / 2);
    // The message went in as kSingleLineText and is shown with format 8, the one that lets it
    // wrap.
    EXPECT_EQ(messageFormat, 8);
    EXPECT_EQ(closeImageKind, int32_t(YLabelImage::kIcon));
    EXPECT_EQ(closeIconPosition, int32_t(YLabelImage::kLeft));

    // A message of a format other than 24 keeps it.
    uint8_t keptFormat = 0;
    DialogDriver<YMessageWindow> second(
        {[&](YMessageWindow& box) {
             keptFormat = box.GetMessageControl()->GetLabelRef()->GetContent().GetTextFormat();
         },
         [&](YMessageWindow&) { host.Key(kReturn); }});
    ShowInformationBox(Parent(), YLabelRef(YString::Static("Centred"), 9));
    EXPECT_EQ(keptFormat, 9);
}

// A wait cursor set before a box does not show over it and comes back when
// it closes, also when the box was closed by the window manager.
TEST_F(YMessageBoxTests, TheCursorOverrideIsClearedWhileABoxRuns) {
    YWindows* windows = YWindows::Get();
    ASSERT_NE(windows, nullptr);
    windows->SetCursorOverride(1);
    // 99 is neither the override set above nor the -1 of no override, so a step that never ran
    // cannot pass for a cleared cursor.
    int32_t during = 99;
    DialogDriver<YMessageWindow> driver({[&](YMessageWindow& box) {
        during = windows->GetCursorOverride();
        X11TestInput::RequestClose(host.Display(), YGUIBasics::InstalledWindowSystem()->GetHandle(box));
    }});
    EXPECT_FALSE(ShowQuestionBox(Parent(), Text("Replace the preset?"), true));
    EXPECT_EQ(during, -1);
    EXPECT_EQ(windows->GetCursorOverride(), 1);
    // The override belongs to the shared window object and would otherwise stay on for the tests
    // that follow.
    windows->SetCursorOverride(-1);
}

// The control tree's boxes (an attribute error, a confirm-close question)
// go through the real boxes once installed.
TEST_F(YMessageBoxTests, TheControlTreeServicesShowTheBoxes) {
    // Returns the services that were installed until now, which the last line puts back.
    YDialogServices* before = InstallMessageBoxServices();
    std::string title;
    DialogDriver<YMessageWindow> driver({[&](YMessageWindow& box) { title = box.caption.ToUtf8(); },
                                         [&](YMessageWindow&) { host.Key(kReturn); }});
    // With 0 as the last argument Return answers yes, so true shows that the answer came back
    // through the services.
    EXPECT_TRUE(YDialogServices::Get().ShowQuestionBox(Parent(), YString::Static("Close the editor?"), 0));
    EXPECT_EQ(title, "Question");
    YDialogServices::Install(before);
}

// Without a display a box writes one line to standard error and returns
// at once.
TEST(YMessageBoxHeadlessTests, WithoutADisplayABoxWritesOneLine) {
    // DISPLAY is removed before the module is created, because the module would otherwise find a
    // display to open. The test stands outside the fixture, whose SetUp demands an X server.
    YScopedEnvironment noDisplay("DISPLAY", std::nullopt);
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YWindowsModule module;
    YControl parent(module.GetContextControl(), YString::Static("parent"));
    // An earlier test in the same process may already have opened a display; the box would then
    // really be shown and wait for an answer.
    if (YGUIBasics::InstalledWindowSystem() && YGUIBasics::InstalledWindowSystem()->GetDisplay())
        GTEST_SKIP() << "this process has a display";
    ::testing::internal::CaptureStderr();
    ShowErrorBox(parent, YLabelRef(YString::Static("Disk full.\nNothing was saved."), 8));
    // The default is yes, yet without anybody to ask the answer is no, so nothing is overwritten
    // unasked.
    EXPECT_FALSE(ShowQuestionBox(parent, Text("Overwrite?"), true));
    const std::string written = ::testing::internal::GetCapturedStderr();
    // Each message is its title, a colon and its text. The line break inside the error text has
    // become a space, which keeps it to one line.
    EXPECT_EQ(written, "Error: Disk full. Nothing was saved.\nQuestion: Overwrite?\n");
}

// The information viewer: "help", at least 500 x 250, its text scrolling in
// a viewer; a given label replaces a button's caption, an empty one keeps
// it; Ok answers true, a close false.
TEST_F(YMessageBoxTests, TheInformationViewerRunsWithItsButtons) {
    std::string report;
    for (int32_t i = 0; i < 200; ++i) report += "Missing image: knob" + std::to_string(i) + ".png\n";
    struct Seen {
        std::string id, title, ok, cancel;
        YPoint minimal;
        // Starts as true, the opposite of what is expected, so the check fails if the window was
        // never looked at.
        bool savesState = true;
    } seen;
    using Driver = DialogDriver<YControl>;
    const auto look = [&](YControl& window) {
        seen.id = window.GetId().ToUtf8();
        seen.title = window.caption.ToUtf8();
        seen.minimal = window.minimalClientSize;
        seen.savesState = window.Has(YControlFlag::AutoSaveState);
        // Buttons are told apart by their result and not by their caption, which is what is being
        // tested: 1 is the accepting one, any other value goes to cancel.
        for (int32_t i = 0; i < window.GetChildCount(); ++i)
            if (auto* button = dynamic_cast<YButton*>(window.GetChild(i)))
                (button->resultValue == 1 ? seen.ok : seen.cancel) =
                    button->GetLabelRef()->GetText().ToUtf8();
    };
    // "Apply" replaces the accepting button's caption, while the empty label must leave "Cancel"
    // as it is.
    const YLabelRef apply = Text("Apply"), empty = Text("");
    Driver accepted({look,
                     [&](YControl& window) {
                         window.RepaintNow();
                         host.Pump(100);
                         host.SaveScreenshot(CaptureWindow(host, window), "InformationViewer");
                     },
                     [&](YControl&) { host.Key(kReturn); }});
    EXPECT_TRUE(ShowInformationViewer(Parent(), YLabelRef(YString::FromUtf8(report.c_str()), 8), YString(),
                                      true, &apply, &empty));
    EXPECT_FALSE(accepted.gaveUp);
    EXPECT_EQ(seen.id, "help");
    EXPECT_EQ(seen.title, "Information");
    EXPECT_EQ(seen.ok, "Apply");
    EXPECT_EQ(seen.cancel, "Cancel");
    EXPECT_GE(seen.minimal.x, 500);
    EXPECT_GE(seen.minimal.y, 250);
    EXPECT_FALSE(seen.savesState);

    // Ends the viewer without a button, which has to count as not accepted.
    Driver closed({[&](YControl& window) {
        X11TestInput::RequestClose(host.Display(), YGUIBasics::InstalledWindowSystem()->GetHandle(window));
    }});
    EXPECT_FALSE(ShowInformationViewer(Parent(), Text("Short."), YString::Static("Report"), false));
    EXPECT_FALSE(closed.gaveUp);
}

namespace YMessageBoxTestsDetail {

// How a box showed its message: the box, the message control's client
// width and height, the height and widest line its label takes at that
// width, and its widest line unwrapped.
struct Fit {
    YPoint box;
    int32_t width = 0, height = 0, needed = 0, widest = 0, natural = 0;
};

// Measures the open box by laying its label out twice: at the width the message really has, then
// without a limit. Comparing the two tells whether the text is cut off and whether it was wrapped.
Fit FitOf(YMessageWindow& box) {
    YStatic& message = *box.GetMessageControl();
    PaintContextDrawer measuring(nullptr, &message, {}, 0, 0);
    YLabelContent& label = YLabelContent::WritableOf(*message.GetLabelRef());
    Fit fit;
    fit.box = box.size;
    // The corners are inclusive, so x1 = 10 and x2 = 109 make a width of 100.
    fit.width = message.clientRect.x2 - message.clientRect.x1 + 1;
    fit.height = message.clientRect.y2 - message.clientRect.y1 + 1;
    fit.needed = label.GetHeightForWidth(measuring, fit.width, &fit.widest);
    // A width of 1 << 29, over 500 million, is more than any line here can fill, so none wraps.
    // The height is of no interest; the call is made for its widest line.
    label.GetHeightForWidth(measuring, 1 << 29, &fit.natural);
    return fit;
}

} // namespace YMessageBoxTestsDetail

// A box holds its whole message inside the work area: as wide as its
// longest line up to 800 (scaled), a path longer than that wrapped inside
// its words, and wider where the message would not fit the height.
TEST_F(YMessageBoxTests, ABoxShowsItsWholeMessageInsideTheWorkArea) {
    YDialogServices* before = InstallMessageBoxServices();
    // Starts at 29 characters and grows by 31 a round, ending at 525 after 16 rounds. It has no
    // space anywhere, so the message fits only if lines may break inside the path.
    std::string path = "/home/engineer/Music/Sessions";
    while (path.size() < 500) path += "/AFolderNameWithoutAnySpaceInIt";
    std::string report;
    // One paragraph of 110 sentences, meant to be too tall at the usual width so that the box has
    // to grow wider.
    for (int32_t i = 0; i < 110; ++i)
        report +=
            "Module " + std::to_string(i) + " could not load its settings, so it starts from its defaults. ";
    const std::string help = "<tagset name=\"name\"><l1><cred></tagset><p><s/><name>Gain in</name> controls "
                             "the input gain.";
    struct Case {
        const char* name;
        std::function<void()> show;
        bool oneLine;
    };
    YControl& parent = Parent();
    const Case cases[] = {
        {"path",
         [&] {
             YDialogServices::Get().ShowErrorBox(
                 parent, YString::FromUtf8(("Could not write \"" + path + "\".").c_str()));
         },
         false},
        {"help",
         [&] {
             YDialogServices::Get().ShowInformationBox(parent, YString::FromUtf8(help.c_str()),
                                                       YString::Static("Help"));
         },
         true},
        {"report", [&] { YDialogServices::Get().ShowErrorBox(parent, YString::FromUtf8(report.c_str())); },
         false},
    };
    // Without a point to look up, this gives the work area that each box is measured against.
    const YRect area = YGUIBasics::InstalledWindowSystem()->GetWorkAreaAtPoint(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fit fit;
        // Measures in the first step, before the repaint and the screenshot. Return comes last, as
        // it ends the box.
        DialogDriver<YMessageWindow> driver({[&](YMessageWindow& box) { fit = FitOf(box); },
                                             [&](YMessageWindow& box) {
                                                 box.RepaintNow();
                                                 host.Pump(100);
                                                 host.SaveScreenshot(CaptureWindow(host, box),
                                                                     std::string("MessageBoxFits-") + c.name);
                                                 host.Key(kReturn);
                                             }});
        c.show();
        EXPECT_FALSE(driver.gaveUp);
        EXPECT_LE(fit.box.x, area.Width());
        EXPECT_LE(fit.box.y, area.Height());
        // Nothing cut: the lines at the message's width fit its height.
        EXPECT_LE(fit.needed, fit.height);
        EXPECT_LE(fit.widest, fit.width);
        // What fits one line stays one line.
        if (c.oneLine) {
            // Equal widths mean that no line was broken: a text 400 wide on one line would show a
            // smaller widest line once wrapped.
            EXPECT_EQ(fit.widest, fit.natural);
        }
    }
    YDialogServices::Install(before);
}

// Questions are markup, as the pages of the information box: the name
// stands in its own colour on a line of its own, and no tag shows.
TEST_F(YMessageBoxTests, AQuestionShowsItsMarkupAsRichText) {
    YDialogServices* before = InstallMessageBoxServices();
    bool rich = false;
    std::string read;
    // The ink of each text line: its rows and its strongest colour.
    struct Line {
        int32_t top = -1, bottom = -1;
        uint32_t ink = 0;
        // Starts below any real distance, so the first inked pixel of a line always sets its
        // colour.
        int32_t strength = -1;
    };
    std::vector<Line> lines;
    DialogDriver<YMessageWindow> driver(
        {[&](YMessageWindow& box) {
             const YLabelContent& content = YLabelContent::Of(*box.GetMessageControl()->GetLabelRef());
             rich = content.contentFlags & YLabelContent::kRichText;
             // If the content is not a rich-text document, read stays empty and the text check
             // fails.
             if (auto* document = dynamic_cast<const YRichTextDocument*>(content.richText.get())) {
                 YString text;
                 document->AppendPlainText(text);
                 read = text.ToUtf8();
             }
             box.RepaintNow();
             host.Pump(100);
             const YBitmap shot = CaptureWindow(host, box);
             host.SaveScreenshot(shot, "QuestionBoxMarkup");
             const YRect r = box.GetMessageControl()->clientRect;
             const YPoint at = box.GetMessageControl()->totalPosition;
             // The corner pixel of the message area is taken as the background, which holds as
             // long as no text reaches into that corner. Adding totalPosition turns control
             // coordinates into those of the capture.
             const uint32_t face = shot.At(at.x + r.x1, at.y + r.y1);
             // Adds up the differences of the three colour bytes and leaves the top byte out:
             // 0x102030 against black gives 16 + 32 + 48 = 96.
             auto distance = [&](uint32_t p) {
                 int32_t d = 0;
                 for (int32_t shift : {0, 8, 16})
                     d += std::abs(int32_t((p >> shift) & 0xFF) - int32_t((face >> shift) & 0xFF));
                 return d;
             };
             for (int32_t y = at.y + r.y1; y <= at.y + r.y2; ++y) {
                 bool inked = false;
                 for (int32_t x = at.x + r.x1; x <= at.x + r.x2; ++x) {
                     const uint32_t p = shot.At(x, y);
                     // Differences of 1 or 2 count as background, not as ink.
                     if (distance(p) < 3) continue;
                     // A row belongs to the current line if it directly follows that line's last
                     // inked row. With bottom at 20, ink in row 21 continues the line, while ink
                     // in row 22 starts a new one, as row 21 was blank.
                     if (!inked && (lines.empty() || lines.back().bottom < y - 1)) lines.push_back({y, y});
                     inked = true;
                     lines.back().bottom = y;
                     // Text edges are blended with the background, so the pixel farthest from it
                     // comes closest to the true text colour.
                     if (distance(p) > lines.back().strength) {
                         lines.back().strength = distance(p);
                         lines.back().ink = p & 0xFFFFFF;
                     }
                 }
             }
         },
         [&](YMessageWindow&) { host.Key(kReturn); }});
    // The answer is not used here; the test is about how the message is shown.
    YDialogServices::Get().ShowQuestionBox(
        Parent(),
        YString::Static(
            "Are you sure you want to delete the file?<p><p singleline=1><cred>Drums &amp; Bass</cred>"),
        1);
    EXPECT_FALSE(driver.gaveUp);
    EXPECT_TRUE(rich);
    // The plain text holds no tags, the entity has turned into "&", and the empty paragraph leaves
    // a blank line.
    EXPECT_EQ(read, "Are you sure you want to delete the file?\n\nDrums & Bass\n");
    // Two lines of text with an empty one between, the name in another colour.
    ASSERT_EQ(lines.size(), 2u);
    // The gap must exceed the height of the first line: rows 10 to 22 and 45 to 57 would give 23
    // against 12. Two lines directly below each other would fail.
    EXPECT_GT(lines[1].top - lines[0].bottom, lines[0].bottom - lines[0].top);
    EXPECT_NE(lines[0].ink, lines[1].ink);
    YDialogServices::Install(before);
}
