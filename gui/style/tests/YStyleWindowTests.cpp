/*
 * Opens real X11 windows with a loaded style and checks what reaches the screen and how the
 * windows answer to input. StyledGUI and TexturedGUI set up a module with a style from the test
 * pack, and the control classes Standard and Rows draw only texts and item rows so that the
 * style's own painting shows around them. A typical test builds a control tree, creates the native
 * window, shows it, pumps events until a capture or a field has the expected state, and then
 * asserts on a fresh reading. Input is sent through XTest, either by the host in its own
 * coordinates or by X11TestInput in those of the root window. The global drawing setting is shared
 * by the whole process, so the two GUI structs put it back when they end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/YLabelRef.h"
#include "graphics/YBitmap.h"
#include "graphics/YDrawer.h"
#include "graphics/YFont.h"
#include "gui/core/YControl.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YSwitchItem.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "gui/style/YCaptionButtons.h"
#include "gui/style/YStyle.h"
#include "gui/style/YStyleImageEntry.h"
#include "gui/style/YStyledControl.h"
#include "gui/style/YTexturedStyle.h"
#include "gui/style/tests/YStyleTestPack.h"
#include "io/xml/YXMLItem.h"
#include "platform/X11TestInput.h"
#include "testing/YGUITestRooms.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YX11TestHost.h"

namespace style_window_tests {
using namespace YStyleTestPack;

namespace {

// A module in temporary user folders whose style is a YStyle of a pack with
// installed fonts; GPU drawing as the case asks.
struct StyledGUI {
    // The order of these members matters: users redirects to folder and the module works inside
    // both. Members are destroyed in reverse, so the module is gone before the user folders are
    // restored and the temporary folder is removed.
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YWindowsModule module;
    int32_t savedEnable;
    explicit StyledGUI(int32_t enable) {
        YFont::InitializeLibrary();
        // The style is filled completely, first the pack and then empty settings, before
        // InitializeGUI installs it. From then on it is left to the module; nothing here deletes
        // it.
        auto* style = new YStyle;
        LoadPack(*style, PackLibrary({}));
        style->LoadSettings(YXMLItem());
        module.InitializeGUI(nullptr, style);
        // Saved after InitializeGUI, so the value put back later is the one that the
        // initialization left, not the one from before it.
        savedEnable = YWindows::GetGlobalSettings().enable;
        YWindows::GetGlobalSettings().enable = enable;
    }
    // Runs before the members are destroyed, so the setting is already back while the module shuts
    // down.
    ~StyledGUI() { YWindows::GetGlobalSettings().enable = savedEnable; }
};

// The children come in the order label, static, button. The test gives them their texts by index,
// so a change of the order here needs the same change there.
constexpr const char* kDescription = R"(<editor>
    <vertical layoutspace="6" layoutborderx="6" layoutbordery="6">
        <label id="label"/>
        <static id="static"/>
        <button id="button"/>
    </vertical>
</editor>)";

// Pixels of the control's rectangle in the capture that differ from the
// background (the colour at the control's top left corner).
int32_t InkIn(const YBitmap& shot, const YControl& c) {
    // The corner pixel has to be free of text and frame, or nearly the whole rectangle would count
    // as ink. Alpha is masked out, so only a difference in colour counts. A control of no size
    // gives 0.
    const uint32_t background = shot.At(c.totalPosition.x, c.totalPosition.y) & 0x00FFFFFFu;
    int32_t ink = 0;
    for (int32_t y = 0; y < c.size.y; ++y)
        for (int32_t x = 0; x < c.size.x; ++x)
            if ((shot.At(c.totalPosition.x + x, c.totalPosition.y + y) & 0x00FFFFFFu) != background) ++ink;
    return ink;
}

} // namespace

// Runs the same window once through the software drawer and once through OpenGL. The check is
// deliberately coarse, 20 differing pixels in each control, because the glyphs depend on the
// installed fonts.
TEST(YStyleWindowTests, LabelsStaticsAndButtonsDrawTheirTextsInTheStylesFontInSoftwareAndGLWindows) {
    const struct {
        const char* name;
        int32_t enable;
    } cases[] = {{"StyledTextsSoftware", 0}, {"StyledTextsOpenGL", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        YX11TestHost host(240, 140);
        ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
        // Declared after the host and therefore destroyed before it: the module ends while the
        // host still exists.
        StyledGUI gui(c.enable);
        auto* window = new YControl(gui.module.GetContextControl(), YString("editor"));
        const auto description = ItemOf(kDescription);
        window->ReadAttributes(*description);
        YControl* shown[3] = {};
        const char* const texts[3] = {"Label text", "Static text", "Button"};
        for (int32_t i = 0; i < window->GetChildCount(); ++i) {
            // Guards the arrays of three below: a description with more children fails here
            // instead of writing past their end.
            ASSERT_LT(i, 3);
            YControl* text = window->GetChild(i);
            ASSERT_TRUE(SetStaticLabel(*text, YLabelRef(YString::FromUtf8(texts[i]), 24))) << i;
            shown[i] = text;
        }
        // The window opens at the size its layout gives, so that it is not
        // resized once shown.
        window->ComputeMinimalSize();
        window->size = window->minimalSize;
        window->CreateNativeWindow(YString("description"), false, {}, window->size, nullptr, true);
        ASSERT_TRUE(window->SetHostParent(host.Window()));
        window->ShowWindow();
        // Returns as soon as each control shows enough ink, or after the time limit. Running out
        // of time is no failure by itself; the checks on the new capture below decide and name the
        // control that stayed empty.
        host.Pump(3000, [&] {
            const YBitmap shot = host.Capture();
            for (const YControl* s : shown)
                if (InkIn(shot, *s) < 20) return false;
            return true;
        });
        const YBitmap shot = host.Capture();
        host.SaveScreenshot(shot, c.name);
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_GT(shown[i]->size.x, 0) << texts[i];
            EXPECT_GE(InkIn(shot, *shown[i]), 20) << texts[i] << ": no text pixels";
        }
        // The window hangs under the module's context control, so it is deleted before gui ends in
        // this turn of the loop.
        delete window;
    }
}

namespace {

// A module whose style is a textured style of the standard elements.
struct TexturedGUI {
    // The same member order as in StyledGUI, for the same reason: the module has to go before the
    // folders it works in.
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YWindowsModule module;
    int32_t savedEnable;
    explicit TexturedGUI(int32_t enable) {
        YFont::InitializeLibrary();
        // Differs from StyledGUI in the style class and in the pack, which here also gets the
        // standard elements whose colours the tests compare.
        auto* style = new YTexturedStyle;
        LoadPack(*style, PackLibrary({}, StandardElements()));
        style->LoadSettings(YXMLItem());
        module.InitializeGUI(nullptr, style);
        savedEnable = YWindows::GetGlobalSettings().enable;
        YWindows::GetGlobalSettings().enable = enable;
    }
    ~TexturedGUI() { YWindows::GetGlobalSettings().enable = savedEnable; }
};

// A standard control kind with a text, painted through the style's
// element; check boxes and scroll bars answer the style's questions.
class Standard : public YControl, public YStyledControl {
public:
    // The rectangle is not used as corners: x1 and y1 are the position, x2 and y2 the width and
    // height. {120, 10, 100, 24} is a control 100 wide and 24 high at (120, 10).
    Standard(YControl* parent, const char* id, int32_t type, const char* text, YRect at, int32_t check = 0)
        : YControl(parent, YString::Static(id)), text(YString::FromUtf8(text)), check(check) {
        controlType = type;
        position = {at.x1, at.y1};
        size = {at.x2, at.y2};
        // The tests read single pixels at fixed offsets, so the control has to keep the size it
        // was given.
        Clear(YControlFlag::GrowToMinimal);
        // The button's look depends on the mouse button being held, so a press has to cause a
        // repaint and be shown; the pressed colour checked below relies on both flags.
        Set(YControlFlag::RepaintOnPress);
        Set(YControlFlag::ShowsPressed);
    }
    // Draws the text alone. The frame and the background around it are the style's work, which is
    // what the colour checks look at.
    void Paint(YDrawer& drawer) override {
        const YPoint shown = GetEffectiveSize();
        // The text of a check box, type 10, starts at 20 to leave room for the box; other types
        // start at 4. The right side is inclusive, so a width of 100 gives 95.
        YRect r{controlType == 10 ? 20 : 4, 0, shown.x - 5, shown.y - 1};
        // Without a font the control stays without text, and the colour checks still hold.
        if (YFont* font = drawer.GetFont(-1))
            drawer.AlignedTextOut(*font, r, text, controlType == 8 ? 0x19 : 0x18, drawer.GetColor(0),
                                  YMixingMode::AlphaBlend);
    }
    int32_t GetCheckState() const override { return check; }
    // A fixed span for the scroll bar, 60 to 119 along its length of 220; no scrolling is behind
    // it.
    YPoint GetLocatorSpan() const override { return {60, 119}; }
    YString text;
    int32_t check;
};

// A list or an open menu: rows of 18 pixels, the second selected and current.
class Rows : public Standard {
public:
    using Standard::Standard;
    // Rows are 18 high with inclusive corners: 3 .. 20, 21 .. 38 and 39 .. 56. With a height of 60
    // this leaves 3 pixels free above and below.
    void Paint(YDrawer& drawer) override {
        // The cast gives null for a style of another class; the rows then show their texts without
        // item backgrounds.
        auto* style = dynamic_cast<YTexturedStyle*>(&GetStyleInstance());
        const char* const items[] = {"First item", "Second item", "Third item"};
        for (int32_t i = 0; i < 3; ++i) {
            YRect row{3, 3 + 18 * i, size.x - 4, 3 + 18 * i + 17};
            if (style) style->PaintItemBackground(*this, drawer, row, uint8_t(4 | (i == 1 ? 8 : 0)), i == 1);
            YRect textRect{row.x1 + 4, row.y1, row.x2, row.y2};
            if (YFont* font = drawer.GetFont(-1))
                drawer.AlignedTextOut(*font, textRect, YString::FromUtf8(items[i]), 0x18, drawer.GetColor(0),
                                      YMixingMode::AlphaBlend);
        }
    }
};

} // namespace

// One window carries the standard kinds of control, and each look is tested by a pixel or two
// placed away from the texts. After the still picture the same window is hovered, pressed and
// closed, so the later steps depend on the earlier ones having left it in a normal state.
TEST(YStyleWindowTests, AWindowOfStandardElementsPaintsThemAndHoverPressAndCloseWorkInSoftwareAndGL) {
    const struct {
        int32_t enable;
        const char* suffix;
    } cases[] = {{0, ""}, {1, "OpenGL"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.enable);
        YX11TestHost host(420, 320);
        ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
        TexturedGUI gui(c.enable);
        auto* window = new YControl(gui.module.GetContextControl(), YString("window"));
        window->controlType = 2;
        // The host size: an embedded window takes it, and a GL window resized
        // once shown keeps stale rows (noted with this change).
        window->size = {420, 320};
        window->SetCaption(YString("Standard elements"), 2);
        window->sizeGrip = true;
        window->captionButtons =
            YCaptionButtonFlags::kClose | YCaptionButtonFlags::kMaximize | YCaptionButtonFlags::kMinimize;
        window->Set(YControlFlag::ResizableX);
        window->Set(YControlFlag::ResizableY);
        window->AttachItem(new YSwitchItem(YString("Bypass"), YString("Bypass"), nullptr, false));
        auto* panel = new Standard(window, "panel", 3, "", {8, 30, 384, 262});
        // The checks below fetch some of these controls by index, in the order of creation: 3 is
        // the checked box, 6 the edit field and 7 the list. A new control belongs after the last
        // one.
        auto* ok = new Standard(panel, "ok", 8, "OK", {10, 10, 100, 24});
        auto* hover = new Standard(panel, "hover", 8, "Hover me", {120, 10, 100, 24});
        auto* disabled = new Standard(panel, "disabled", 8, "Disabled", {230, 10, 100, 24});
        disabled->SetEnabled(false);
        new Standard(panel, "on", 10, "Checked", {10, 50, 120, 20}, 1);
        new Standard(panel, "off", 10, "Unchecked", {10, 75, 120, 20}, 0);
        new Standard(panel, "grayed", 10, "Grayed", {10, 100, 120, 20}, 2);
        new Standard(panel, "edit", 17, "Edit field", {150, 50, 220, 22});
        new Rows(panel, "list", 17, "", {150, 80, 220, 60});
        new Standard(panel, "scroll", 15, "", {150, 150, 220, 12});
        new Rows(panel, "menu", 23, "", {10, 130, 120, 60});
        window->CreateNativeWindow(YString("standard"), false, {}, window->size, nullptr, true);
        ASSERT_TRUE(window->SetHostParent(host.Window()));
        window->ShowWindow();

        // Reads a pixel at an offset from a control's corner. Alpha is set to full so that the
        // result can be compared with the opaque colour constants whatever the capture holds
        // there. The parameter c hides the loop's c.
        const auto at = [&](const YBitmap& shot, const YControl& c, int32_t x, int32_t y) {
            return shot.At(c.totalPosition.x + x, c.totalPosition.y + y) | 0xFF000000u;
        };
        // The point (3, 150) lies left of the panel's children, which begin at x = 10, so the
        // panel's own colour shows there once it is painted.
        host.Pump(3000, [&] { return at(host.Capture(), *panel, 3, 150) == kPanelColour; });
        YBitmap shot = host.Capture();
        host.SaveScreenshot(shot, std::string("StandardElements") + c.suffix);
        EXPECT_EQ(at(shot, *window, 3, 3), kCaptionColour);
        EXPECT_EQ(at(shot, *window, 3, 100), kWindowColour);
        EXPECT_EQ(at(shot, *panel, 3, 150), kPanelColour);
        EXPECT_EQ(at(shot, *ok, 3, 3), kButtonColour);
        // The disabled button at its disabled alpha over the panel.
        uint32_t blended = 0xFF000000u;
        // The weights 135 and 120 add up to 255 but the sum is shifted by 8 bits, which divides by
        // 256. Two channels of 255 would therefore give 65025 / 256 = 254 and not 255; an exact
        // blend would miss the software drawer's result.
        for (int shift = 0; shift < 24; shift += 8)
            blended |=
                (((kPanelColour >> shift & 255) * (255 - 120) + (kButtonColour >> shift & 255) * 120) >> 8)
                << shift;
        // GL blends with its own rounding: one step either way.
        const uint32_t shown = at(shot, *disabled, 3, 3);
        for (int shift = 0; shift < 24; shift += 8)
            EXPECT_LE(std::abs(int32_t(shown >> shift & 255) - int32_t(blended >> shift & 255)),
                      c.enable ? 1 : 0)
                << shift;
        const YControl& on = *panel->GetChild(3);
        // The point is inside the box, left of the text that starts at 20.
        EXPECT_EQ(at(shot, on, 8, 10), 0xFF70C070u);
        // Row 28 falls in the second item, 21 .. 38, which is the selected one. Column 5 lies
        // between the item's left side at 3 and its text at 7.
        EXPECT_EQ(at(shot, *panel->GetChild(7), 5, 28), kSelectedItemColour);
        EXPECT_EQ(at(shot, *panel->GetChild(6), 3, 11), kEditColour);

        // XTest: hover and press change the drawn state of the button.
        const int32_t cx = hover->totalPosition.x + 50, cy = hover->totalPosition.y + 12;
        host.MoveTo(cx, cy);
        host.Pump(2000, [&] { return at(host.Capture(), *hover, 3, 3) == kButtonHlColour; });
        shot = host.Capture();
        EXPECT_EQ(at(shot, *hover, 3, 3), kButtonHlColour);
        host.SaveScreenshot(shot, std::string("StandardElementsHover") + c.suffix);
        // The button stays down until after the capture, because the pressed colour shows only
        // while it is held. The pointer has not moved since the hover check.
        host.Button(1, true);
        host.Pump(2000, [&] { return at(host.Capture(), *hover, 3, 3) == kButtonClickedColour; });
        shot = host.Capture();
        EXPECT_EQ(at(shot, *hover, 3, 3), kButtonClickedColour);
        host.SaveScreenshot(shot, std::string("StandardElementsPressed") + c.suffix);
        host.Button(1, false);
        // Gives the release time to be handled, so that the next click starts with the button up.
        host.Pump(200);

        // The caption band's Close button closes the window.
        shot = host.Capture();
        host.SaveScreenshot(shot, std::string("StandardElementsCaption") + c.suffix);
        // FindService finds the record by its tag and the cast is unchecked, so the tag and the
        // type have to belong together. A null result passes through the cast and is caught by the
        // next check.
        const auto* record = static_cast<YCaptionButtons*>(window->FindService(YCaptionButtons::kTag));
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->close, nullptr);
        EXPECT_TRUE(record->close->Has(YControlFlag::Visible));
        const YControl& close = *record->close;
        host.Click(close.totalPosition.x + close.size.x / 2, close.totalPosition.y + close.size.y / 2);
        // An embedded window is hidden; a shown window would be closed.
        host.Pump(2000, [&] { return !window->IsWindowVisible(); });
        EXPECT_FALSE(window->IsWindowVisible());
        // Closing only hid the window; the control itself still exists and is deleted here.
        delete window;
    }
}

// Goes from the stored pictures to the native cursor: first each kind's image, its hot spot and
// its reuse, then input that must give no image, and at last the cursor of a window under the
// pointer.
TEST(YStyleWindowTests, TheSixteenCursorsAreDecodedOnceAtTheInstanceScaleAndBecomeTheWindowsCursor) {
    YX11TestHost host(200, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    TexturedGUI gui(0);
    auto* style = dynamic_cast<YTexturedStyle*>(gui.module.GetStyle());
    ASSERT_NE(style, nullptr);
    YControl probe(nullptr, YString("probe"));
    // The pictures side by side, to look at.
    YBitmap sheet = Solid(16 * 36, 36, 0xFF808080u);
    for (int32_t kind = 0; kind < YStyleCursors::kCount; ++kind) {
        SCOPED_TRACE(kind);
        const YBitmap* image = style->GetStandardImage(kind, probe, 1);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetWidth(), 32);
        EXPECT_EQ(image->GetHeight(), 32);
        const YPoint hot = YStyleCursors::HotSpot(kind);
        // The hot spot is stored for a picture twice as large, so the style's answer is half of
        // it, rounded down: 15 becomes 7.
        EXPECT_EQ(style->GetStandardImageHotSpot(kind), (YPoint{hot.x / 2, hot.y / 2}));
        // The same address, not just the same pixels: a second request has to return the image
        // already made.
        EXPECT_EQ(style->GetStandardImage(kind, probe, 1), image) << "decoded once";
        // The stored picture has ink at its hot spot.
        if (kind != 13) {
            YBitmap stored;
            YStyleCursors::Decode(YStyleCursors::kPictures[kind], stored);
            uint32_t alpha = 0;
            // Searches up to 5 x 5 pixels around the hot spot and keeps the strongest alpha. A hot
            // spot on the left or top edge is cut off at 0, so (0, 0) reads 0 .. 2 both ways.
            // Nothing cuts the other sides, so a hot spot has to stay at least two pixels from the
            // right and bottom edges.
            for (int32_t y = std::max(0, hot.y - 2); y <= hot.y + 2; ++y)
                for (int32_t x = std::max(0, hot.x - 2); x <= hot.x + 2; ++x)
                    alpha = std::max(alpha, stored.At(x, y) >> 24);
            EXPECT_GE(alpha, YStyleImageEntry::kAlphaThreshold);
        }
        int32_t opaque = 0;
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 32; ++x) {
                // The comparison adds 1 for a pixel at or above the threshold and 0 for others.
                opaque += (image->At(x, y) >> 24) >= YStyleImageEntry::kAlphaThreshold;
                const uint32_t p = image->At(x, y);
                if ((p >> 24) >= YStyleImageEntry::kAlphaThreshold)
                    sheet.At(2 + kind * 36 + x, 2 + y) = p | 0xFF000000u;
            }
        if (kind == 13)
            EXPECT_EQ(opaque, 0) << "the hollow cursor shows nothing";
        else
            EXPECT_GT(opaque, 20);
    }
    host.SaveScreenshot(sheet, "StyleCursors");
    // Kinds run from 0 to 15; numbers on either side, -1 here and 16 further down, have to give
    // null.
    EXPECT_EQ(style->GetStandardImage(-1, probe, 1), nullptr);
    // A stored picture that fails to decode leaves its entry without bitmap.
    const uint8_t garbage[] = {0x78, 0x9C, 0x01, 0x02, 0x03};
    const YStyleCursors::Picture arrowPicture = YStyleCursors::kPictures[0];
    // Two kinds of damage: bytes that are no picture at all, and a real picture cut to half its
    // bytes, which begins well and then ends too early. Picture refers to the bytes by address, so
    // garbage has to outlive the loop.
    for (const YStyleCursors::Picture damaged :
         {YStyleCursors::Picture{garbage, sizeof garbage},
          YStyleCursors::Picture{arrowPicture.bytes, arrowPicture.size / 2}}) {
        // A new entry in each turn, so that the null bitmap is the outcome of this Load alone.
        YStyleImageEntry entry;
        YStyleCursors::Load(entry, damaged, 0, 32, 32);
        EXPECT_EQ(entry.bitmap, nullptr);
    }
    EXPECT_EQ(style->GetStandardImage(16, probe, 1), nullptr);
    // Kinds 14 and 15 show one picture, each entry its own copy.
    const YBitmap* menu = style->GetStandardImage(14, probe, 1);
    const YBitmap* other = style->GetStandardImage(15, probe, 1);
    EXPECT_NE(menu, other);
    // Compares 32 x 32 pixels of 4 bytes, 4096 in all. The loop above has already checked that
    // both images have this size.
    EXPECT_EQ(std::memcmp(menu->GetPixels(), other->GetPixels(), 32 * 32 * 4), 0);

    // Over a window the style's arrow is the native cursor.
    auto* window = new YControl(gui.module.GetContextControl(), YString("window"));
    window->controlType = 3;
    window->size = {200, 100};
    window->CreateNativeWindow(YString("cursor"), false, {}, window->size, nullptr, true);
    ASSERT_TRUE(window->SetHostParent(host.Window()));
    window->ShowWindow();
    host.Pump(500);
    // The middle of the 200 x 100 window, in the host's coordinates.
    host.MoveTo(100, 50);
    YX11WindowData* record = YWindowSystem::GetRecord(*window);
    ASSERT_NE(record, nullptr);
    // Taken from the window's own style instance, since the check compares addresses and another
    // instance would have its own image.
    const YBitmap* arrow = window->GetStyleInstance().GetStandardImage(0, *window, 1);
    host.Pump(2000, [&] { return record->customCursorImage == arrow; });
    EXPECT_EQ(record->customCursorImage, arrow);
    delete window;
}

// Equal addresses tell whether a window uses the style itself or an instance of it, and the
// instance count tells whether a new one was made.
TEST(YStyleWindowTests, TheBaseScaleIsTheStylesOwnAndAnotherGetsOneTexturedInstance) {
    // The later tests of the same process open their windows at scale 1.
    struct DefaultServerDPIAfterwards {
        // Runs when the test ends by a failed ASSERT too. As restore is declared before gui, the
        // DPI goes back only after the module is gone.
        ~DefaultServerDPIAfterwards() { X11TestInput::SetServerDPI("96"); }
    } restore;
    // 144 / 96 = 1.5, the scale expected below. It is set before gui is made, so the module starts
    // with it.
    ASSERT_TRUE(X11TestInput::SetServerDPI("144"))
        << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    TexturedGUI gui(0);
    auto* style = dynamic_cast<YTexturedStyle*>(gui.module.GetStyle());
    ASSERT_NE(style, nullptr);
    // Creates a window without showing it, which is enough to give it a style instance. The
    // pointers returned are declared after gui, so the windows are deleted before the module.
    const auto open = [&] {
        auto window = std::make_unique<YControl>(gui.module.GetContextControl(), YString("window"));
        window->controlType = 2;
        window->size = {200, 100};
        window->CreateNativeWindow(YString("scaled"), false, {}, window->size, nullptr, true);
        return window;
    };
    // The counts are compared with this number, so the test does not depend on how many instances
    // the style starts with.
    const int32_t before = style->GetInstanceCount();
    auto first = open();
    // The window system's base scale is the style's own.
    EXPECT_EQ(&first->GetStyleInstance(), style);
    EXPECT_EQ(style->GetInstanceCount(), before);
    EXPECT_DOUBLE_EQ(style->GetScale(), 1.5);
    // Panel border 6, enlarged by ScaleX(8) - 8 = 4; caption 22 x 1.5; font 10 x 1.5.
    EXPECT_EQ(style->GetElementBorders(3), (YPoint{10, 10}));
    EXPECT_EQ(style->GetCaptionHeight(2, 2, false), 33);
    EXPECT_FLOAT_EQ(float(style->GetFont(0, nullptr).height), 15.0f);
    // A host that shows the window at scale 1 gets one textured instance.
    auto second = open();
    // Changes the scale of this window alone; first keeps the style's 1.5.
    YGUIBasics::InstalledWindowSystem()->SetHostScale(*second, 1.0);
    auto* instance = dynamic_cast<YTexturedStyle*>(&second->GetStyleInstance());
    ASSERT_NE(instance, nullptr) << "the instance is a textured style too";
    EXPECT_NE(instance, style);
    EXPECT_EQ(style->GetInstanceCount(), before + 1);
    EXPECT_DOUBLE_EQ(instance->GetScale(), 1.0);
    EXPECT_EQ(instance->GetElementBorders(3), (YPoint{6, 6}));
    EXPECT_EQ(instance->GetCaptionHeight(2, 2, false), 22);
    auto third = open();
    YGUIBasics::InstalledWindowSystem()->SetHostScale(*third, 1.0);
    // A second window at scale 1 shares the instance made for the one before it, so the count
    // stays at one more than at the start.
    EXPECT_EQ(&third->GetStyleInstance(), instance);
    EXPECT_EQ(style->GetInstanceCount(), before + 1);
}

// The caption buttons of a control's items, clicked through XTest: a switch
// updates its outside bool before its changed event runs; a hidden item gets
// no place; an item that follows its owner takes no click while the owner
// is disabled; the alternative caption replaces the caption.
TEST(YStyleWindowTests, CaptionItemButtonsFollowTheItemsFieldsAndReportClicks) {
    YX11TestHost host(420, 200);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    TexturedGUI gui(0);
    auto* window = new YControl(gui.module.GetContextControl(), YString("window"));
    window->controlType = 2;
    window->size = {420, 200};
    window->SetCaption(YString("Items"), 2);
    // The item writes to this variable through the pointer it is given, so it has to outlive the
    // item's use.
    bool bypass = false;
    auto* toggle = new YSwitchItem(YString("Bypass"), YString("Bypass"), &bypass, true);
    auto* hidden = new YSwitchItem(YString("Hidden"), YString("Hidden"), nullptr, false);
    hidden->visible = false;
    auto* named = new YSwitchItem(YString("Named"), YString("Short"), nullptr, false);
    // As it is no switch, this item is watched through its clicked event, while the two switches
    // are watched through changed.
    named->isSwitch = false;
    named->alternativeCaption = YString("Alternative");
    named->useAlternativeCaption = true;
    // The buttons follow the order of attaching, which puts the hidden item between the two that
    // are shown and makes the check for a gap meaningful.
    for (YSwitchItem* item : {toggle, hidden, named}) window->AttachItem(item);

    // A captioned kind with a caption band in the test pack.
    auto* panel = new Standard(window, "panel", 2, "", {8, 40, 300, 120});
    panel->SetCaption(YString("Panel"), 2);
    auto* follower = new YSwitchItem(YString("Follow"), YString("Follow"), nullptr, false);
    follower->enabledWithOwner = true;
    panel->AttachItem(follower);
    // Disabled before the window opens, so the follower's button starts out disabled with its
    // owner.
    panel->SetEnabled(false);

    struct Seen {
        int32_t calls = 0;
        bool state = false;
        YControl* sender = nullptr;
    } changed, followed;
    struct Receiver : YEventReceiver {
        Receiver(Seen* seen, bool* watched) : seen(seen), watched(watched) {}
        Seen* seen;
        bool* watched;
        void OnChanged(YSwitchItemRecord* r) {
            ++seen->calls;
            // With a watched variable the handler reads that variable and not the item. This is
            // what shows the order: if the event ran before the write, state would still hold the
            // old value.
            seen->state = watched ? *watched : r->item->GetState();
            seen->sender = r->sender;
        }
    } receiver(&changed, &bypass), followReceiver(&followed, nullptr);
    toggle->changed.ConnectHandler(&receiver, &Receiver::OnChanged);
    follower->changed.ConnectHandler(&followReceiver, &Receiver::OnChanged);
    int32_t clicks = 0;
    struct Clicks : YEventReceiver {
        explicit Clicks(int32_t* count) : count(count) {}
        int32_t* count;
        void OnClicked(YSwitchItemRecord*) { ++*count; }
    } clickReceiver(&clicks);
    named->clicked.ConnectHandler(&clickReceiver, &Clicks::OnClicked);

    window->CreateNativeWindow(YString("items"), false, {}, window->size, nullptr, true);
    ASSERT_TRUE(window->SetHostParent(host.Window()));
    window->ShowWindow();
    // The buttons do not exist until the style makes them, so the pointer is tested before it is
    // used.
    host.Pump(3000, [&] { return toggle->button && toggle->button->IsVisibleInTree(); });
    ASSERT_NE(toggle->button, nullptr);
    ASSERT_NE(hidden->button, nullptr);
    ASSERT_NE(follower->button, nullptr);
    const auto* record = static_cast<YCaptionButtons*>(window->FindService(YCaptionButtons::kTag));
    ASSERT_NE(record, nullptr);
    // A hidden item does get a button, only not a visible one, so its pointer may be used like the
    // others.
    EXPECT_FALSE(hidden->button->Has(YControlFlag::Visible));
    EXPECT_EQ(static_cast<YCaptionButton*>(named->button)->text.ToUtf8(), "Alternative");
    // The hidden item leaves no gap: its neighbours touch.
    EXPECT_EQ(toggle->button->position.x + toggle->button->size.x, named->button->position.x);
    host.SaveScreenshot(host.Capture(), "CaptionItems");

    const auto click = [&](YControl& button) {
        host.Click(button.totalPosition.x + button.size.x / 2, button.totalPosition.y + button.size.y / 2);
    };
    click(*toggle->button);
    host.Pump(2000, [&] { return changed.calls > 0; });
    EXPECT_EQ(changed.calls, 1);
    EXPECT_TRUE(bypass);
    EXPECT_TRUE(changed.state);
    // The event names the window that the item is attached to, not the button that was clicked.
    EXPECT_EQ(changed.sender, window);
    click(*named->button);
    host.Pump(2000, [&] { return clicks > 0; });
    EXPECT_EQ(clicks, 1);

    click(*follower->button);
    // Long enough that the next click is not a double click.
    host.Pump(800);
    // No event is expected, so there is nothing to wait for; the fixed time before this check also
    // gives an unwanted event the chance to arrive.
    EXPECT_EQ(followed.calls, 0);
    EXPECT_FALSE(follower->GetState());
    panel->SetEnabled(true);
    // The layout is run again so that the button takes over its owner's new state before the next
    // click.
    window->Relayout();
    host.Pump(200);
    EXPECT_TRUE(follower->button->IsEffectivelyEnabled());
    click(*follower->button);
    host.Pump(2000, [&] { return followed.calls > 0; });
    EXPECT_EQ(followed.calls, 1);
    EXPECT_TRUE(follower->GetState());

    // Releasing the style's data takes the buttons and the items forget them.
    window->ReleaseStyleData();
    EXPECT_EQ(toggle->button, nullptr);
    EXPECT_EQ(follower->button, nullptr);
    delete window;
}

// The second label replaces the caption while the second value is on, and
// the button refers to the item's object under the button tag.
TEST(YStyleWindowTests, ACaptionButtonShowsTheSecondLabelAndTheItemsObject) {
    YX11TestHost host(420, 200);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    TexturedGUI gui(0);
    auto* window = new YControl(gui.module.GetContextControl(), YString("window"));
    window->controlType = 2;
    window->size = {420, 200};
    window->SetCaption(YString("Items"), 2);
    auto* item = new YSwitchItem(YString("Grid"), YString("Grid"), nullptr, false);
    item->secondLabel = YString("Grid locked");
    // Set only to show that it has no effect on the button's text, whichever way the second value
    // stands.
    item->thirdLabel = YString("Never shown");
    // Only the address counts: the button has to return this very object. It has to live as long
    // as the item and the button refer to it.
    int32_t axis = 1;
    ASSERT_TRUE(item->InsertService(YSwitchItem::kButtonServiceTag, 1, &axis));
    window->AttachItem(item);
    window->CreateNativeWindow(YString("items"), false, {}, window->size, nullptr, true);
    ASSERT_TRUE(window->SetHostParent(host.Window()));
    window->ShowWindow();
    host.Pump(3000, [&] { return item->button && item->button->IsVisibleInTree(); });
    ASSERT_NE(item->button, nullptr);
    // The reference is kept across both changes of label, so it relies on the button being updated
    // in place and not made anew.
    auto& button = *static_cast<YCaptionButton*>(item->button);
    EXPECT_EQ(button.text.ToUtf8(), "Grid");
    EXPECT_EQ(button.FindService(YSwitchItem::kButtonServiceTag), &axis);
    // The width with the short label, measured before the change so that the growth can be seen.
    const int32_t narrow = button.size.x;
    item->SetSecondValue(true);
    host.Pump(2000, [&] { return button.text.ToUtf8() == "Grid locked"; });
    EXPECT_EQ(button.text.ToUtf8(), "Grid locked");
    EXPECT_GT(button.size.x, narrow) << "as wide as the label it shows";
    item->SetSecondValue(false);
    host.Pump(2000, [&] { return button.text.ToUtf8() == "Grid"; });
    EXPECT_EQ(button.text.ToUtf8(), "Grid");
    delete window;
}

// Ctrl + double click (XTest) on the caption of a maximizable top-level
// window shrinks it to the least size its contents take; the caption's size
// holds the width of its panel.
TEST(YStyleWindowTests, CtrlDoubleClickOnTheCaptionShrinksTheWindowToItsLeastSize) {
    // The host serves for the connection and for pumping events; the window under test is a
    // top-level one, so it gets no host parent.
    YX11TestHost host(100, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    TexturedGUI gui(0);
    auto* window = new YControl(gui.module.GetContextControl(), YString("window"));
    window->controlType = 2;
    window->Clear(YControlFlag::AutoSaveState);
    window->SetCaption(YString("Shrinks"), 2);
    window->captionButtons = YCaptionButtonFlags::kClose | YCaptionButtonFlags::kMaximize;
    window->Set(YControlFlag::ResizableX);
    window->Set(YControlFlag::ResizableY);
    new Standard(window, "ok", 8, "OK", {10, 40, 100, 24});
    window->size = {420, 320};
    window->CreateNativeWindow(YString("shrinks"), false, {}, window->size, nullptr, true);
    window->ShowWindow();
    host.Pump(3000, [&] { return window->IsWindowVisible(); });
    // Sets the size again now that the window is shown, since it has to be larger than the least
    // size or shrinking would change nothing.
    window->SetSize(420, 320);
    host.Pump(500);
    ASSERT_GT(window->size.x, window->minimalSize.x);
    // Copied before the clicks, so that the result is compared with the least size known
    // beforehand.
    const YPoint least = window->minimalSize;
    // A point 40 right and 8 down from the window's corner, within the caption band. For a
    // top-level window the position is on the screen, which is why the pointer is moved relative
    // to the root window.
    const YPoint onCaption{window->position.x + 40, window->position.y + 8};
    X11TestInput::MoveTo(host.Display(), host.Display().Root(), onCaption.x, onCaption.y);
    host.Pump(200);
    X11TestInput::Key(host.Display(), 0xffe3, true);
    // Both clicks are sent without pumping in between, so that no waiting separates them and they
    // count as a double click. The key goes down before the first and up after the second.
    for (int32_t i = 0; i < 2; ++i) {
        X11TestInput::Button(host.Display(), 1, true);
        X11TestInput::Button(host.Display(), 1, false);
    }
    X11TestInput::Key(host.Display(), 0xffe3, false);
    host.Pump(2000, [&] { return window->size == least; });
    EXPECT_EQ(window->size, least);
    EXPECT_FALSE(window->IsWindowMaximized());
    // Collapsed, the window would keep the width of its caption's text and
    // buttons.
    const auto* record = static_cast<YCaptionButtons*>(window->FindService(YCaptionButtons::kTag));
    ASSERT_NE(record, nullptr);
    const int32_t captionWidth = window->GetStyleInstance().GetCaptionSize(*window).x;
    EXPECT_GT(captionWidth, 0);
    EXPECT_EQ(captionWidth, record->panel->minimalSize.x);
    delete window;
}

// The caption band's inversion is its caption panel's: a band drawn
// inverted over a body that is not leaves the control's content as it was,
// and the background step does not take the panel's back.
TEST(YStyleWindowTests, TheCaptionBandInvertsItsPanelAndNotTheControlsBody) {
    YX11TestHost host(100, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    // The module is set up by hand because this test changes the elements before they are loaded.
    // The order is that of TexturedGUI: folders first, the module after them.
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YFont::InitializeLibrary();
    YWindowsModule module;
    auto* style = new YTexturedStyle;
    std::string elements = StandardElements();
    const std::string caption = "<normalcaption captionheight=\"22\" captionfont=\"bold\" "
                                "contentleftborder=\"8\"><normal";
    const size_t at = elements.find(caption);
    ASSERT_NE(at, std::string::npos);
    // Inserted directly after the tag name, where the new attribute comes first in the element.
    // The search text has to match the pack's XML exactly, and the check above stops the test when
    // it does not.
    elements.insert(at + caption.size(), " inversion=\"Inverted\"");
    const std::string body = "<window><image borderx=\"4\" bordery=\"4\"><normal";
    // rfind with position 0 looks only at the very beginning, so this asks whether the text starts
    // with body. Inserting into the caption further on has not moved the beginning, so body.size()
    // is still the right place.
    ASSERT_EQ(elements.rfind(body, 0), 0u);
    elements.insert(body.size(), " inversion=\"Not inverted\"");
    LoadPack(*style, PackLibrary({}, elements));
    style->LoadSettings(YXMLItem());
    module.InitializeGUI(nullptr, style);
    auto* window = new YControl(module.GetContextControl(), YString("window"));
    window->controlType = 2;
    window->Clear(YControlFlag::AutoSaveState);
    window->SetCaption(YString("Inverted band"), 2);
    window->size = {300, 200};
    window->CreateNativeWindow(YString("band"), false, {}, window->size, nullptr, true);
    window->ShowWindow();
    host.Pump(3000, [&] { return window->IsWindowVisible(); });
    // The flags are read only after a complete paint, in which the background step could have
    // undone the panel's inversion.
    window->RepaintNow();
    host.Pump(300);
    const auto* record = static_cast<YCaptionButtons*>(window->FindService(YCaptionButtons::kTag));
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->panel, nullptr);
    EXPECT_FALSE(window->contentInverted);
    EXPECT_TRUE(record->panel->contentInverted);
    delete window;
}

TEST(YStyleWindowTests, ACaptionWithItsLabelIsPaintedAsTheLabelShowsIt) {
    // The label shows " # " as one blank, the plain caption text does not:
    // a window whose caption label is made paints its caption as the label.
    YX11TestHost host(300, 120);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    TexturedGUI gui(0);
    // Shows one caption in a window of its own and returns the colours of its band, 200 x 22 =
    // 4400 pixels without alpha. Each window is deleted before the next is made, so they never
    // share the host.
    const auto band = [&](const char* caption, bool withLabel) {
        auto* window = new YControl(gui.module.GetContextControl(), YString("window"));
        window->controlType = 2;
        window->size = {300, 120};
        window->minimalClientSize = {280, 80};
        window->SetCaption(YString::FromUtf8(caption), 2);
        window->CreateNativeWindow(YString::FromUtf8(caption), false, {}, window->size, nullptr, true);
        // Called for its effect: asking for the label makes it. This happens before the window is
        // shown, so the first paint already has it.
        if (withLabel) window->GetCaptionLabel();
        window->SetHostParent(host.Window());
        window->ShowWindow();
        host.Pump(3000, [&] { return (host.Capture().At(3, 3) | 0xFF000000u) == kCaptionColour; });
        // The colour at (3, 3) shows only that the band is there; the extra time lets the text
        // follow.
        host.Pump(200);
        const YBitmap shot = host.Capture();
        host.SaveScreenshot(shot, withLabel ? "CaptionLabel" : "CaptionText");
        std::vector<uint32_t> pixels;
        for (int32_t y = 0; y < 22; ++y)
            for (int32_t x = 0; x < 200; ++x) pixels.push_back(shot.At(x, y) & 0x00FFFFFFu);
        delete window;
        return pixels;
    };
    // Counts the positions at which two bands differ. Both must have the same length, which holds
    // because band returns the same number of pixels each time.
    const auto differing = [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        int32_t count = 0;
        for (size_t i = 0; i < a.size(); ++i) count += a[i] != b[i];
        return count;
    };
    const std::vector<uint32_t> plain = band("Band One", false);
    // The first check shows that the marker makes a visible difference in plain text. Without it,
    // the exact match below could also come from captions that were not drawn at all.
    EXPECT_GT(differing(plain, band("Band # One", false)), 20) << "the plain text shows the marker";
    EXPECT_EQ(differing(band("Band # One", true), plain), 0);
}

} // namespace style_window_tests
