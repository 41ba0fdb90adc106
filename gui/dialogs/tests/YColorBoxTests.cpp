/*
 * Drives the colour editor through its hex field, palette, picking field and random commands and
 * checks that they agree on one packed colour. That colour holds alpha in the top byte, then red,
 * green and blue, while the text form puts alpha last. The fixture opens a box under a recorded
 * window and counts its change events, which are posted, so a test drains the global queue before
 * it reads the count. The last test needs a real X server: the editor runs modally there, and a
 * timer feeds it steps from inside its own loop.
 */
#include "gui/dialogs/YColorBox.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/YRandom.h"
#include "graphics/YBitmap.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/YTracker.h"
#include "gui/core/ControlTimer.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YWindowSystem.h"
#include "gui/dialogs/YColorButton.h"
#include "gui/dialogs/YColorField.h"
#include "gui/layouts/YGridLayout.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "platform/X11Display.h"
#include "platform/X11Window.h"
#include "runtime/YEvent.h"
#include "testing/YRecordingWindowSystem.h"
#include "testing/YTestDeadline.h"
#include "testing/YTestGUIFixture.h"
#include "testing/YX11TestHost.h"

namespace YColorBoxTestsDetail {

// Counts deliveries and ignores which control sent them. The box is given its address, so the
// counter has to live as long as the box can send events.
struct Changes : YEventReceiver {
    int32_t count = 0;
    void Changed(YControlRecord*) { ++count; }
};

class YColorBoxTests : public ::testing::Test {
protected:
    // A window under the context control is its opener's to delete.
    void TearDown() override { delete window; }
    // The link made here carries the starting colour itself, unlike the To(&owner) form, which
    // edits a variable of the caller. The handler is connected after construction, so nothing sent
    // while the box is being built is counted.
    YColorBox& Make(uint32_t starting) {
        auto* box = new YColorBox(window, YString::Static("box"), YValueLink<uint32_t>(starting, true));
        box->controlEvents[YControl::kChangeEvent].ConnectHandler(&changes, &Changes::Changed);
        return *box;
    }
    // Types like a user: the text is set first, then key code 13 (Return) goes straight to the hex
    // field, whose handler commits the text.
    void Enter(YColorBox& box, const char* text) {
        box.GetHexField().SetText(YString::FromUtf8(text));
        YInputEvent enter;
        enter.Type = kKeyDown;
        enter.KeyCode = 13;
        box.GetHexField().OnEvent(enter);
        // The second pass takes what is still pending after the first, such as an event posted by
        // a handler that the first pass ran.
        YPendingEventQueue::Global().ExecuteAll();
        YPendingEventQueue::Global().ExecuteAll();
    }
    // Declared before the window because the window's initialiser uses it, and members are
    // initialised in declaration order.
    YRecordingGUIFixture gui;
    YControl* window =
        gui.OpenWindow(new YControl(gui.Context(), YString::Static("window")), {10, 10}, {600, 400});
    Changes changes;
};

// The text order is rrggbbaa, so 0xFF123456 reads "123456ff" and "ff000080" becomes 0x80FF0000.
// Six digits give an opaque colour, and "zz", which has no hex digit, ends as opaque black and
// still counts as a change.
TEST_F(YColorBoxTests, TheHexFieldTakesEightOrSixDigitsAndPostsOneChange) {
    YColorBox& box = Make(0xFF123456u);
    EXPECT_EQ(box.GetHexField().GetText().ToUtf8(), "123456ff");
    struct Case {
        const char* text;
        uint32_t colour;
    } cases[] = {{"ff000080", 0x80FF0000u}, {"00ff00", 0xFF00FF00u}, {"zz", 0xFF000000u}};
    // Grows by one per case, so both a missing change event and a doubled one fail at the entry
    // that caused it.
    int32_t expected = 0;
    for (const Case& c : cases) {
        Enter(box, c.text);
        EXPECT_EQ(box.GetColor(), c.colour) << c.text;
        EXPECT_EQ(box.ComponentsColor(), c.colour) << c.text;
        EXPECT_EQ(changes.count, ++expected) << c.text;
    }
    // The previous swatch keeps the starting colour; a click on it returns there.
    EXPECT_EQ(box.GetPreviousSwatch().color, 0xFF123456u);
    box.OnPreviousColor(nullptr);
    EXPECT_EQ(box.GetColor(), 0xFF123456u);
}

// Checks the grid that the hex field shares with the sliders: column 0 takes the labels and column
// 1 the controls, so the hex row at index 7 comes right below the value slider at index 6.
TEST_F(YColorBoxTests, TheHexRowFollowsTheSlidersAndItsFieldOffersTheKeyboard) {
    YColorBox& box = Make(0xFF123456u);
    YEdit& hex = box.GetHexField();
    auto* grid = dynamic_cast<YGridLayout*>(hex.GetParent()->GetLastLayout());
    ASSERT_NE(grid, nullptr);
    // Seven slider rows, then the hex row: no row left empty.
    ASSERT_EQ(grid->GetRowCount(), 8);
    for (int32_t row = 0; row < 8; ++row)
        for (int32_t column = 0; column < 2; ++column)
            EXPECT_NE(grid->CellAt(row, column), nullptr) << row << ", " << column;
    EXPECT_EQ(grid->CellAt(6, 1), &box.GetSlider(YColorBox::kValue));
    EXPECT_EQ(grid->CellAt(7, 0), hex.linkedLabel);
    EXPECT_EQ(grid->CellAt(7, 1), &hex);
    EXPECT_NE(hex.GetKeyboardButton(), nullptr);
}

// Black has no hue or saturation and a grey has no hue, so deriving them from the packed colour
// would lose the user's choice. The box has to keep the earlier components: the hue of 0xFFFF8000
// survives both steps, while its saturation survives black and falls to 0 on grey.
TEST_F(YColorBoxTests, BlackKeepsHueAndSaturationAndAGreyKeepsTheHue) {
    YColorBox& box = Make(0xFFFF8000u);
    const int32_t hue = box.GetComponent(YColorBox::kHue),
                  saturation = box.GetComponent(YColorBox::kSaturation);
    // With a starting saturation of 0 the comparison after black would hold even if the box had
    // reset it.
    ASSERT_GT(saturation, 0);
    box.SetColor(0xFF000000u, true, false);
    EXPECT_EQ(box.GetComponent(YColorBox::kValue), 0);
    EXPECT_EQ(box.GetComponent(YColorBox::kHue), hue);
    EXPECT_EQ(box.GetComponent(YColorBox::kSaturation), saturation);
    EXPECT_EQ(box.GetField().hue, hue);
    box.SetColor(0xFF808080u, true, false);
    EXPECT_EQ(box.GetComponent(YColorBox::kSaturation), 0);
    EXPECT_EQ(box.GetComponent(YColorBox::kHue), hue);
    EXPECT_EQ(changes.count, 0);
}

// A second generator with the same seed replays the draws. Comparing the generator states as well
// as the colours proves that each command takes exactly four steps.
TEST_F(YColorBoxTests, RandomColoursTakeFourStepsAndKeepAlphaUnlessAsked) {
    YColorBox& box = Make(0x40FFFFFFu);
    GlobalRandom.Seed(12345);
    YRandom mirror(12345);
    box.OnRandom();
    // Without alpha the first draw is thrown away, so both commands move the generator equally
    // far; with alpha that same draw becomes the alpha byte.
    mirror.NextRaw();
    // Declarators in one declaration are initialised from left to right, so the draws go to blue,
    // green and red in that order. Reordering the names would change the expected colour.
    const uint32_t b = mirror.NextRaw() & 0xFF, g = mirror.NextRaw() & 0xFF, r = mirror.NextRaw() & 0xFF;
    EXPECT_EQ(box.GetColor(), 0x40000000u | r << 16 | g << 8 | b);
    EXPECT_EQ(GlobalRandom.GetState(), mirror.GetState());
    box.OnRandomWithAlpha();
    const uint32_t a2 = mirror.NextRaw() & 0xFF, b2 = mirror.NextRaw() & 0xFF, g2 = mirror.NextRaw() & 0xFF,
                   r2 = mirror.NextRaw() & 0xFF;
    EXPECT_EQ(box.GetColor(), a2 << 24 | r2 << 16 | g2 << 8 | b2);
    EXPECT_EQ(GlobalRandom.GetState(), mirror.GetState());
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(changes.count, 2);
}

TEST_F(YColorBoxTests, ThePaletteFieldAndSlidersEditTheColour) {
    // The box edits this variable through its link, so each edit can be checked here without
    // asking the box.
    uint32_t owner = 0xFF204060u;
    auto* box = new YColorBox(window, YString::Static("box"), YValueLink<uint32_t>::To(&owner));
    ASSERT_EQ(box->GetPaletteCount(), 89);
    EXPECT_EQ(box->GetPaletteButton(0).GetColor(), 0xFF000000u);
    // The first nine buttons run from black to white. Button 4 is the middle: 4 * 255 / 8 is 127
    // in whole numbers, hence 0x7F.
    EXPECT_EQ(box->GetPaletteButton(4).GetColor(), 0xFF7F7F7Fu);
    EXPECT_EQ(box->GetPaletteButton(8).GetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(box->GetPaletteButton(9).GetColor(), 0xFFFF0000u); // hue 0, full saturation and value
    box->OnPaletteButton(box->GetPaletteButton(9).GetColor());
    EXPECT_EQ(owner, 0xFFFF0000u);
    // A pick in the field keeps the alpha and sets the three components.
    box->SetColor(0x80FF0000u, true, false);
    // The components are set by hand and the handler is called as the field's event would call it.
    // Saturation 0 with value 255 is white whatever the hue, and the alpha of 0x80 stays.
    box->GetField().hue = 0;
    box->GetField().saturation = 0;
    box->GetField().value = 255;
    box->OnFieldChanged(nullptr);
    EXPECT_EQ(owner, 0x80FFFFFFu);
    EXPECT_EQ(box->GetSlider(YColorBox::kAlpha).GetValue()->GetNormalized(), 128.0 / 255);
    // The window state holds the colour as text.
    YXMLItem state;
    box->WriteWindowState(state);
    EXPECT_EQ(state.GetAttributeText(YHashedString("color"), YString()).ToUtf8(), "ffffff80");
}

// The editor runs modally: a timer plays the user inside its loop.
class EditorDriver : public ControlTimer {
public:
    // A step answers false to be tried again on the next tick.
    EditorDriver(YColorSelectButton& button, std::vector<std::function<bool(YColorBox&)>> steps)
        : button(button), steps(std::move(steps)) {}
    // Looks the editor up again on every tick, since there is none before it opens or after it
    // closes. At most one step runs per tick. Past the deadline it closes the editor with result
    // 2, because otherwise the modal loop would keep the test waiting for ever.
    void OnTimer() override {
        YColorBox* box = button.GetEditor();
        if (deadline.Passed()) {
            gaveUp = true;
            if (box) box->CloseWithResult(2);
            return;
        }
        if (box && next < steps.size() && steps[next](*box)) ++next;
    }
    YColorSelectButton& button;
    std::vector<std::function<bool(YColorBox&)>> steps;
    size_t next = 0;
    YTestDeadline deadline{8.0};
    bool gaveUp = false;
};

// The editor is a window of its own: its pixels come from the screen.
void Shoot(YX11TestHost& host, YColorBox& box) {
    // The pixels are read from the root window at the box's own position, so the box must be
    // painted before the read.
    box.RepaintNow();
    const YPoint at = box.position, extent = box.size;
    YBitmap bitmap;
    bitmap.Create(extent.x, extent.y);
    X11Window::ReadPixels(host.Display(), host.Display().Root(), at.x, at.y, extent.x, extent.y,
                          bitmap.GetPixels());
    host.SaveScreenshot(bitmap, "ColorEditor");
}

// Runs the editor twice from 0xFF336699 with the same pick of green. Result 2 must bring the
// starting colour back and result 1 must keep the green, though in both runs the setting already
// turned green while the editor was open.
TEST(YColorSelectButtonTests, TheButtonFollowsTheEditorAndCancelRestoresTheStartingColour) {
    YX11TestHost host(200, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YTestGUIFixture gui;
    auto* window = new YControl(gui.module.GetContextControl(), YString("window"));
    window->size = {200, 100};
    window->CreateNativeWindow(YString("colours"), false, {}, window->size, nullptr, true);
    ASSERT_TRUE(window->SetHostParent(host.Window()));
    uint32_t setting = 0xFF336699u;
    auto* button = new YColorSelectButton(window, YString("pick"), &setting);
    Changes changes;
    button->controlEvents[YControl::kChangeEvent].ConnectHandler(&changes, &Changes::Changed);
    window->ShowWindow();
    host.Pump(300);

    struct Case {
        int32_t result;
        uint32_t ends;
    } cases[] = {{2, 0xFF336699u}, {1, 0xFF00FF00u}};
    for (const Case& c : cases) {
        changes.count = 0;
        uint32_t seenLive = 0;
        EditorDriver driver(*button, {[](YColorBox& box) {
                                          box.OnPaletteButton(0xFF00FF00u);
                                          return true;
                                      },
                                      // The posted change reaches the button on a GUI tick.
                                      [&](YColorBox&) {
                                          seenLive = setting;
                                          return seenLive != 0xFF336699u;
                                      },
                                      [&](YColorBox& box) {
                                          if (c.result == 1) Shoot(host, box);
                                          EXPECT_EQ(box.GetPreviousSwatch().color, 0xFF336699u);
                                          box.CloseWithResult(c.result);
                                          return true;
                                      }});
        // The timer has to run before the next call, which returns only once a step or the
        // deadline has closed the editor.
        driver.Start(20);
        EXPECT_EQ(button->ShowColorEditor(), c.result);
        driver.Stop();
        EXPECT_FALSE(driver.gaveUp) << "the editor did not close within 8 s";
        EXPECT_EQ(seenLive, 0xFF00FF00u) << c.result;
        EXPECT_EQ(setting, c.ends) << c.result;
        EXPECT_EQ(button->GetEditor(), nullptr);
        // Gives the events posted while closing time to arrive before they are counted.
        host.Pump(200);
        // The live change and the closing one.
        EXPECT_GE(changes.count, 2) << c.result;
        // The accepted run leaves green behind. The next run expects the starting colour in the
        // previous swatch, and its second step waits for the setting to differ from it.
        setting = 0xFF336699u;
    }
    delete window;
}

} // namespace YColorBoxTestsDetail
