/*
 * Tests the film-strip knob and its relatives, first by the frame layout they work out from an
 * image and its attributes, then on an X server with real pointer input. The strips are solid
 * colours, so the frame on show can be told from a pixel. The on-screen test builds the picture it
 * expects from the same strips and compares it with captures of the window. Its steps depend on
 * each other: the drag, the button and the switches change one panel in turn, and the last picture
 * holds the results of them together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "core/YException.h"
#include "core/YHashedString.h"
#include "graphics/YDrawer.h"
#include "graphics/YFont.h"
#include "gui/core/YControl.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "gui/skin/YSkinKnob.h"
#include "gui/skin/YSkinSwitch.h"
#include "gui/skin/tests/YSkinTestSupport.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YX11TestHost.h"

namespace SkinKnobTests {

// The named colours differ from each other, so a wrong frame or layer shows up as mismatched
// pixels.
constexpr uint32_t kBackground = 0xFF202428;
// The frames of the film strip, top to bottom.
constexpr uint32_t kFrames[5] = {0xFF800000, 0xFF008000, 0xFF000080, 0xFF808000, 0xFF008080};
constexpr uint32_t kMeter = 0xFF40A040, kHighlight = 0xFFE0C020;

// A strip of solid frames, one colour each, of the given frame size.
YBitmap Strip(int32_t width, int32_t frameHeight, std::initializer_list<uint32_t> colours) {
    YBitmap b;
    b.Create(width, frameHeight * int32_t(colours.size()));
    int32_t y = 0;
    for (uint32_t c : colours)
        for (int32_t k = 0; k < frameHeight; ++k, ++y)
            for (int32_t x = 0; x < width; ++x) b.At(x, y) = c;
    return b;
}

// Images registered under names, as an editor's resources hold them.
struct YSkinTestImages {
    YImageRegistry registry;
    void Add(const char* name, YBitmap bitmap) {
        auto entry = std::make_unique<YImageEntry>();
        entry->loaded = true;
        entry->bitmap = std::move(bitmap);
        // The registry takes over the entry, so the images live as long as this object.
        registry.Set(YString::FromUtf8(name), entry.release());
    }
};

// A skin element with attributes given as key, text pairs.
struct YSkinTestElement {
    YXMLItem parent;
    // Refers into this object's own parent, which is declared first so that it exists by then.
    YXMLItem& item = parent.AddSubItem(YString("control"));
    YSkinTestElement(std::initializer_list<std::pair<const char*, const char*>> attributes) {
        for (const auto& [k, v] : attributes) YSkinTest::SetText(item, k, v);
    }
};

// Gives the message of the exception, or an empty string when the read succeeds, so a table can
// hold both outcomes in one field. Exceptions of other types pass through.
std::string ReadError(YSkinKnob& knob, YSkinTestElement& element, YSkinTestImages& images) {
    try {
        knob.ReadSkin(element.item, &images.registry);
    } catch (const YException& e) {
        return e.GetMessage().ToUtf8();
    }
    return {};
}

class YSkinTestPanel : public YControl {
public:
    YSkinTestPanel(YControl* parent, YPoint extent) : YControl(parent, YString::Static("window")) {
        size = extent;
        Clear(YControlFlag::GrowToMinimal);
    }
    void Paint(YDrawer& drawer) override {
        // Lets the on-screen test wait until the window has been drawn at least once.
        ++paints;
        // Rectangles include their far corner, hence the - 1. Painting the whole area gives the
        // pixels around the controls a known colour.
        drawer.FillRectangle({0, 0, size.x - 1, size.y - 1}, kBackground, YMixingMode::Copy);
    }
    int32_t paints = 0;
};

struct YSkinTestGUI {
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YWindowsModule module;
    int32_t savedEnable = 0;
    YSkinTestGUI() {
        YFont::InitializeLibrary();
        module.InitializeGUI();
        // The setting is global to the process, so it is kept here, set to 0 while the test runs
        // and put back by the destructor for the tests that follow.
        savedEnable = YWindows::GetGlobalSettings().enable;
        YWindows::GetGlobalSettings().enable = 0;
    }
    ~YSkinTestGUI() { YWindows::GetGlobalSettings().enable = savedEnable; }
};

// Both corners are included, and nothing is clipped: the rectangle has to lie inside the bitmap.
void Fill(YBitmap& b, YRect r, uint32_t colour) {
    for (int32_t y = r.y1; y <= r.y2; ++y)
        for (int32_t x = r.x1; x <= r.x2; ++x) b.At(x, y) = colour;
}

// Pixels that differ from the expected picture, outside an excluded area.
int32_t Mismatches(const YBitmap& shot, const YBitmap& expected, YRect excluded = {}) {
    // Walks the size of the expected picture, so the capture must be at least as large.
    int32_t count = 0;
    for (int32_t y = 0; y < expected.GetHeight(); ++y)
        for (int32_t x = 0; x < expected.GetWidth(); ++x) {
            if (x >= excluded.x1 && x <= excluded.x2 && y >= excluded.y1 && y <= excluded.y2) continue;
            // The top byte is masked off, so a capture with a different alpha still matches.
            if ((shot.At(x, y) & 0xFFFFFF) != (expected.At(x, y) & 0xFFFFFF)) ++count;
        }
    return count;
}

// Keeps the number of clicks and the point of the latest one, which the record gives relative to
// the button.
class YSkinTestClicks : public YEventReceiver {
public:
    void OnClick(YClickRecord* r) {
        ++count;
        at = {r->x, r->y};
    }
    int32_t count = 0;
    YPoint at;
};

} // namespace SkinKnobTests

using namespace SkinKnobTests;

TEST(YSkinKnobTests, FramesAndSizeFromTheStripAndItsAttributes) {
    YSkinTestGUI gui;
    YSkinTestImages images;
    // The strips come out as 40 by 200, 30 by 192 and 60 by 8 pixels.
    images.Add("square", Strip(40, 40, {kFrames[0], kFrames[1], kFrames[2], kFrames[3], kFrames[4]}));
    images.Add("tall", Strip(30, 48, {kFrames[0], kFrames[1], kFrames[2], kFrames[3]}));
    images.Add("bar", Strip(60, 8, {kHighlight}));
    // Without a count, square frames take their height from the width: 200 / 40 = 5 frames.
    // Without that rule the strip is split in two: 192 / 2 = 96. A count of 0 or 1 makes the whole
    // strip one frame. With an image, a size attribute sets the width but not the height: "50,10"
    // gives 50 by 96. A height must divide the strip, and 192 leaves 42 over 50.
    const struct {
        const char* name;
        YSkinTestElement element;
        bool square;
        int32_t frames, frameHeight;
        YPoint size;
        // When this is not empty the read must fail with exactly this text, and the frame fields
        // of the row are not looked at.
        std::string error;
    } cases[] = {
        {"square frames", {{"image", "square"}}, true, 5, 40, {40, 40}, ""},
        {"count 0", {{"image", "square"}, {"count", "0"}}, true, 1, 200, {40, 200}, ""},
        {"count 1", {{"image", "square"}, {"count", "1"}}, true, 1, 200, {40, 200}, ""},
        {"with a highlight",
         {{"image", "square"}, {"imagehighlight", "bar"}, {"count", "1"}},
         true,
         1,
         200,
         {40, 200},
         ""},
        {"not square", {{"image", "tall"}}, false, 2, 96, {30, 96}, ""},
        {"a size", {{"image", "tall"}, {"size", "50,10"}}, false, 2, 96, {50, 96}, ""},
        {"height 48", {{"image", "tall"}, {"height", "48"}}, true, 4, 48, {30, 48}, ""},
        {"height 50",
         {{"image", "tall"}, {"height", "50"}},
         true,
         0,
         0,
         {},
         "Incorrect image size 30,192 not vertically divisible by ImageHeight 50."},
        {"height 0",
         {{"image", "tall"}, {"height", "0"}},
         true,
         0,
         0,
         {},
         "The frame height must be above 0."},
        {"height -4",
         {{"image", "tall"}, {"height", "-4"}},
         true,
         0,
         0,
         {},
         "The frame height must be above 0."},
        {"no image", {{"unitsinside", "1"}}, true, 0, 0, {}, "Height not available."},
        {"no image but a size", {{"unitsinside", "1"}, {"size", "50;20"}}, true, 2, 20, {50, 20}, ""},
    };
    YSkinTestPanel panel(gui.module.GetContextControl(), {10, 10});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        YSkinKnob knob(&panel, YString("k"), nullptr, false);
        // Set before the read, which is where the frames are worked out.
        knob.squareFrames = c.square;
        YSkinTestElement& element = const_cast<YSkinTestElement&>(c.element);
        EXPECT_EQ(ReadError(knob, element, images), c.error);
        if (!c.error.empty()) continue;
        EXPECT_EQ(knob.frameCount, c.frames);
        EXPECT_EQ(knob.frameHeight, c.frameHeight);
        EXPECT_EQ(knob.size, c.size);
    }
}

TEST(YSkinKnobTests, FillerPositionsAndTheDragDirection) {
    YSkinTestGUI gui;
    YSkinTestImages images;
    // Four frames of 50 rows, so the strip is 200 high.
    images.Add("meter", Strip(30, 50, {kFrames[0], kFrames[1], kFrames[2], kFrames[3]}));
    YSkinTestPanel panel(gui.module.GetContextControl(), {10, 10});
    {
        YSkinKnob knob(&panel, YString("k"), nullptr, false);
        YSkinTestElement element{{"image", "meter"}, {"fillerx", "0,10,-3x,a"}, {"verticaldragging", "0"}};
        ASSERT_EQ(ReadError(knob, element, images), "");
        // A part is read as far as it is a number: "-3x" gives -3, and "a", with no digits, gives
        // 0 but keeps its place in the list.
        EXPECT_EQ(knob.fillerX, (std::vector<int32_t>{0, 10, -3, 0}));
        // With filler positions the strip is one picture that is uncovered bit by bit, not a row
        // of frames, so the height is the full 200.
        EXPECT_EQ(knob.frameCount, 1);
        EXPECT_EQ(knob.size.y, 200);
        EXPECT_TRUE(knob.dragFlags & YDragValueControl::kHorizontalDrag);
    }
    {
        YSkinKnob knob(&panel, YString("k"), nullptr, false);
        YSkinTestElement element{
            {"image", "meter"}, {"count", "4"}, {"autofillery", "1"}, {"verticaldragging", "1"}};
        ASSERT_EQ(ReadError(knob, element, images), "");
        // Four steps over 200 rows are 50 each, which makes five positions, from 200 down to 0.
        // The count of 4 sets the steps here and not the frames, so the frame count is still 1.
        EXPECT_EQ(knob.fillerY, (std::vector<int32_t>{200, 150, 100, 50, 0}));
        EXPECT_EQ(knob.frameCount, 1);
        EXPECT_EQ(knob.frameHeight, 200);
        EXPECT_FALSE(knob.dragFlags & YDragValueControl::kHorizontalDrag);
    }
}

// A skinned panel on the X server: a film-strip knob with its value text
// inside while dragged, a meter with an inverted filler and a horizontal
// highlight bar, and a command button. Pixels outside the text equal a
// picture built from the same strips.
TEST(YSkinKnobOnScreen, ADragChangesTheFrameAndShowsTheValueTextOnlyWhileDragging) {
    // The window size; the rectangles in the expected picture below are in its coordinates.
    constexpr int32_t W = 240, H = 110;
    YX11TestHost host(W, H);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YSkinTestGUI gui;
    YSkinTestImages images;
    images.Add("knob", Strip(40, 40, {kFrames[0], kFrames[1], kFrames[2], kFrames[3], kFrames[4]}));
    images.Add("meter", Strip(60, 24, {kMeter}));
    // As high as the meter, so that the bar is copied, not stretched.
    images.Add("bar", Strip(60, 24, {kHighlight}));
    images.Add("button", Strip(30, 20, {kFrames[3], kFrames[4]}));
    auto* panel = new YSkinTestPanel(gui.module.GetContextControl(), {W, H});
    std::unique_ptr<YSkinTestPanel> owner(panel);

    auto* value = new YValue(YValueCell<double>(0.5), 0, 1);
    auto* knob = new YSkinKnob(panel, YString("gain"), value, true);
    YSkinTestElement knobElement{{"image", "knob"},
                                 {"unitsinside", "1"},
                                 {"unitsinsidewhendragging", "1"},
                                 {"unitsinsidecolor", "FFFFFF"},
                                 {"font", "DejaVu Sans"},
                                 {"fontheight", "12"}};
    knob->ReadSkin(knobElement.item, &images.registry);
    // Positions are set by hand after the read. The expected picture repeats them as numbers, so a
    // control moved here has to be moved there too.
    knob->position = {20, 30};

    auto* level = new YValue(YValueCell<double>(0.7), 0, 1);
    auto* meter = new YSkinKnob(panel, YString("level"), level, true);
    YSkinTestElement meterElement{{"image", "meter"},
                                  {"count", "1"},
                                  {"fillerinverted", "1"},
                                  {"autofillerx", "2"},
                                  {"imagehighlight", "bar"}};
    meter->ReadSkin(meterElement.item, &images.registry);
    meter->position = {90, 20};

    // This one has no value: it sends a click event and shows its pressed state instead.
    auto* button = new YSkinKnobButton(panel, YString("undo"));
    YSkinTestElement buttonElement{{"image", "button"}};
    button->ReadSkin(buttonElement.item, &images.registry);
    button->position = {180, 70};
    YSkinTestClicks clicks;
    button->clickEvent.ConnectMethod(&clicks, &YSkinTestClicks::OnClick);
    // A 3-state switch stepped by clicks and a 5-state one chosen by position.
    images.Add("three", Strip(30, 20, {kFrames[0], kFrames[1], kFrames[2]}));
    images.Add("five", Strip(80, 20, {kFrames[0], kFrames[1], kFrames[2], kFrames[3], kFrames[4]}));
    auto* stepped = new YValue(YValueCell<double>(0), 0, 1);
    auto* three = new YSkinSwitch(panel, YString("mode"), stepped, true);
    YSkinTestElement threeElement{{"image", "three"}, {"count", "3"}};
    three->ReadSkin(threeElement.item, &images.registry);
    three->position = {20, 80};
    auto* chosen = new YValue(YValueCell<double>(0), 0, 1);
    auto* five = new YSkinSwitch(panel, YString("band"), chosen, true);
    // With the click switch off, a click picks the state under the pointer; the 3-state switch
    // above leaves the attribute out and steps.
    YSkinTestElement fiveElement{{"image", "five"}, {"count", "5"}, {"clickswitch", "0"}};
    five->ReadSkin(fiveElement.item, &images.registry);
    five->position = {90, 80};
    three->Clear(YControlFlag::GrowToMinimal);
    five->Clear(YControlFlag::GrowToMinimal);
    for (YControl* c :
         {static_cast<YControl*>(knob), static_cast<YControl*>(meter), static_cast<YControl*>(button)})
        c->Clear(YControlFlag::GrowToMinimal);
    // The picture below is built for these sizes, so a wrong one ends the test here instead of as
    // a count of stray pixels.
    ASSERT_EQ(knob->size, (YPoint{40, 40}));
    ASSERT_EQ(meter->size, (YPoint{60, 24}));
    ASSERT_EQ(button->size, (YPoint{30, 20}));

    // The native window is created first, then placed in the host's window, and shown last.
    panel->CreateNativeWindow(YString::Static("skin"), false, {}, panel->size, nullptr, true);
    ASSERT_TRUE(panel->SetHostParent(host.Window()));
    panel->ShowWindow();
    // Waits for the first paint, then pumps a little longer so that drawing still under way is in
    // the capture.
    host.Pump(3000, [&] { return panel->paints > 0; });
    host.Pump(100);
    ASSERT_GT(panel->paints, 0);

    // The picture from the strips: knob frame nearest(4 v); the meter
    // uncovered from nearest(59 (1 - v)) rightwards, the bar from the origin
    // to the value over it; the button's normal frame.
    int32_t threeFrame = 0, fiveFrame = 0;
    // Takes the two switch frames by reference, so setting them later changes the picture without
    // further arguments.
    const auto expected = [&](int32_t knobFrame, bool pressed) {
        YBitmap b;
        b.Create(W, H);
        Fill(b, {0, 0, W - 1, H - 1}, kBackground);
        Fill(b, {20, 30, 59, 69}, kFrames[knobFrame]);
        const double v = 0.7;
        // For 0.7 the left edge is 59 x 0.3 = 17.7, rounded to 18, and the bar's end 59 x 0.7 =
        // 41.3, rounded to 41. The meter then covers columns 108 to 149 and the bar 108 to 131.
        const int32_t left = int32_t(std::lround(59 * (1 - v))), barEnd = int32_t(std::lround(59 * v));
        Fill(b, {90 + left, 20, 90 + 59, 43}, kMeter);
        // Filled after the meter, because the bar lies over it.
        Fill(b, {90 + left, 20, 90 + barEnd, 43}, kHighlight);
        Fill(b, {180, 70, 209, 89}, pressed ? kFrames[4] : kFrames[3]);
        Fill(b, {20, 80, 49, 99}, kFrames[threeFrame]);
        Fill(b, {90, 80, 169, 99}, kFrames[fiveFrame]);
        return b;
    };
    YBitmap shot = host.Capture();
    // The value 0.5 gives knob frame 4 x 0.5 = 2.
    EXPECT_EQ(Mismatches(shot, expected(2, false)), 0);

    // Drag the knob up 40 pixels: the value goes up by 0.16.
    host.MoveTo(40, 50);
    host.Pump(200);
    host.Button(1, true);
    // Waits until the press has started the drag, so that the move which follows counts as part of
    // it.
    host.Pump(500, [&] { return knob->IsDragging(); });
    ASSERT_TRUE(knob->IsDragging());
    host.MoveTo(40, 10);
    host.Pump(1000, [&] { return value->GetNormalized() > 0.6; });
    // 40 pixels at 0.004 each add 0.16 to the starting 0.5.
    EXPECT_NEAR(value->GetNormalized(), 0.66, 1e-9);
    host.Pump(200);
    shot = host.Capture();
    host.SaveScreenshot(shot, "SkinnedPanelDragging");
    // Frame 3 with the value text inside; everything else as drawn.
    const YRect knobArea{20, 30, 59, 69};
    // The value 0.66 gives 4 x 0.66 = 2.64, which rounds to frame 3. The knob's area is left out
    // because the text in it depends on the font.
    EXPECT_EQ(Mismatches(shot, expected(3, false), knobArea), 0);
    int32_t textPixels = 0;
    for (int32_t y = knobArea.y1; y <= knobArea.y2; ++y)
        for (int32_t x = knobArea.x1; x <= knobArea.x2; ++x)
            if ((shot.At(x, y) & 0xFFFFFF) != (kFrames[3] & 0xFFFFFF)) ++textPixels;
    // More than 20 pixels off the frame's colour stand for the text being there, whatever its
    // exact shape.
    EXPECT_GT(textPixels, 20);
    // The corners of the knob stay clear of the centred text.
    EXPECT_EQ(shot.At(21, 31) & 0xFFFFFF, kFrames[3] & 0xFFFFFF);
    EXPECT_EQ(shot.At(58, 68) & 0xFFFFFF, kFrames[3] & 0xFFFFFF);

    host.Button(1, false);
    host.Pump(1000, [&] { return !knob->IsDragging(); });
    host.Pump(200);
    shot = host.Capture();
    // Nothing is left out this time, so any text still showing over the knob would count as
    // mismatches.
    EXPECT_EQ(Mismatches(shot, expected(3, false)), 0);

    // The command button clicks on the release, with the point inside it.
    host.MoveTo(190, 80);
    host.Pump(200);
    host.Button(1, true);
    host.Pump(300);
    // The press alone must not click yet.
    EXPECT_EQ(clicks.count, 0);
    // Without a value the pressed state picks the frame: the pressed one.
    EXPECT_EQ(Mismatches(host.Capture(), expected(3, true)), 0);
    host.Button(1, false);
    host.Pump(1000, [&] { return clicks.count > 0; });
    EXPECT_EQ(clicks.count, 1);
    // The pointer at (190, 80) less the button's position (180, 70).
    EXPECT_EQ(clicks.at, (YPoint{10, 10}));

    // Clicks step the 3-state switch; the 5-state one takes the state under
    // the pointer: 50 of 80 pixels is state trunc(5 x 0.625) = 3.
    host.Click(35, 90);
    host.Pump(1000, [&] { return stepped->GetNormalized() > 0; });
    // Three states lie at 0, 0.5 and 1, so one step from the first gives 0.5.
    EXPECT_DOUBLE_EQ(stepped->GetNormalized(), 0.5);
    host.Click(140, 90);
    host.Pump(1000, [&] { return chosen->GetNormalized() > 0; });
    // State 3 of 0 to 4 is 3 / 4 = 0.75.
    EXPECT_DOUBLE_EQ(chosen->GetNormalized(), 0.75);
    host.Pump(200);
    // The switches now show their second and fourth frames, and the expected picture picks this up
    // on its next call.
    threeFrame = 1;
    fiveFrame = 3;
    shot = host.Capture();
    // The knob still shows frame 3 from the drag, and the released button is back to its normal
    // frame.
    EXPECT_EQ(Mismatches(shot, expected(3, false)), 0);
    host.SaveScreenshot(shot, "SkinnedPanel");
}
