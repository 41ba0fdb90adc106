/*
 * Tests a skin switch with mouse events and by painting it. The bench builds image strips and
 * switches from attributes, and Send delivers one event with coordinates that apply directly to
 * the switch. The tests cover the ways a click picks a state, the places where a click must miss,
 * and the drawing of the states as rectangles. Most results are read back from the normalized
 * value that was handed to the switch.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "graphics/YDrawer.h"
#include "graphics/YFont.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/core/YControl.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "gui/skin/YSkinSwitch.h"
#include "gui/skin/tests/YSkinTestSupport.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"

namespace SkinSwitchTests {

// A GUI module whose context control holds the switches, at the origin so
// that control and event coordinates agree.
struct YSwitchBench {
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YWindowsModule module;
    YImageRegistry registry;
    std::unique_ptr<YControl> panel;
    YSwitchBench() {
        YFont::InitializeLibrary();
        module.InitializeGUI();
        panel = std::make_unique<YControl>(module.GetContextControl(), YString("panel"));
        panel->size = {200, 100};
    }
    // A strip of n frames of 40 x 20; the second frame is transparent in
    // its left half.
    void AddStrip(const char* name, int32_t n) {
        auto entry = std::make_unique<YImageEntry>();
        entry->loaded = true;
        entry->bitmap.Create(40, 20 * n);
        // The frame number times 40 goes into the lowest colour byte, so frame 2 has 80 there.
        // This fits for up to seven frames; an eighth would give 280 and spill into the next
        // channel.
        for (int32_t y = 0; y < 20 * n; ++y)
            for (int32_t x = 0; x < 40; ++x)
                entry->bitmap.At(x, y) =
                    (y / 20 == 1 && x < 20) ? 0x00000000u : 0xFF000000u | uint32_t(y / 20 * 40);
        registry.Set(YString::FromUtf8(name), entry.release());
    }
    // Reads a new switch from the attributes and returns it as a plain pointer. Each entry of
    // itemPlaces becomes a child element with a position and a size, and its value is its index in
    // the list, counted from 0.
    YSkinSwitch* Make(YValue* value, std::initializer_list<std::pair<const char*, const char*>> attributes,
                      std::vector<std::pair<const char*, const char*>> itemPlaces = {}) {
        auto* s = new YSkinSwitch(panel.get(), YString("switch"), value, true);
        YXMLItem parent;
        YXMLItem& element = parent.AddSubItem(YString("control"));
        for (const auto& [k, v] : attributes) YSkinTest::SetText(element, k, v);
        int32_t index = 0;
        for (const auto& [pos, extent] : itemPlaces) {
            YXMLItem& item = element.AddSubItem(YString("Item"));
            YSkinTest::SetText(item, "value", std::to_string(index++).c_str());
            YSkinTest::SetText(item, "pos", pos);
            YSkinTest::SetText(item, "size", extent);
        }
        s->ReadSkin(element, &registry);
        // Set after the reading, so that the switch lies at the panel's origin whatever ReadSkin
        // did to its position.
        s->position = {0, 0};
        return s;
    }
};

// Passes the event straight to the control's OnEvent. No window looks for the control under the
// point, so a test can also send points that lie outside it.
int32_t Send(YControl& c, int32_t type, YPoint at, uint8_t modifiers = 0) {
    YInputEvent e;
    e.Control = &c;
    e.Type = type;
    e.X = at.x;
    e.Y = at.y;
    e.Modifiers = modifiers;
    return c.OnEvent(e);
}

} // namespace SkinSwitchTests

using namespace SkinSwitchTests;

TEST(YSkinSwitchTests, ClicksStepChooseByPositionByHalfAndByItem) {
    YSwitchBench bench;
    bench.AddStrip("three", 3);
    bench.AddStrip("five", 5);
    // Turns the normalized value back into a state from 0 to n - 1: with 5 states, 0.75 x 4 = 3.
    // Rounding keeps a tiny floating-point error from landing on the state below.
    const auto index = [](YValue* v, int32_t n) { return int32_t(std::lrint(v->GetNormalized() * (n - 1))); };
    {
        SCOPED_TRACE("3 states, click switch");
        auto* v = new YValue(YValueCell<double>(0), 0, 1);
        YSkinSwitch* s = bench.Make(v, {{"image", "three"}, {"count", "3"}});
        EXPECT_EQ(s->size, (YPoint{40, 20}));
        std::vector<int32_t> seen;
        for (int i = 0; i < 4; ++i) {
            Send(*s, kLeftDown, {30, 10});
            seen.push_back(index(v, 3));
        }
        // A left press steps forward and wraps from the last state to the first. A right release
        // steps back and wraps the other way, so the two below go from 1 to 0 and then to 2.
        EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 0, 1}));
        Send(*s, kRightUp, {30, 10});
        EXPECT_EQ(index(v, 3), 0);
        Send(*s, kRightUp, {30, 10});
        EXPECT_EQ(index(v, 3), 2);
    }
    {
        SCOPED_TRACE("5 states by position");
        auto* v = new YValue(YValueCell<double>(0), 0, 1);
        YSkinSwitch* s =
            bench.Make(v, {{"image", "five"}, {"count", "5"}, {"clickswitch", "0"}, {"size", "100,20"}});
        // Five states share a width of 100, so each has 20 columns: x = 19 is still state 0 and x
        // = 20 is state 1. Points beyond either end, such as 100 and -5, give the nearest state.
        for (const auto& [x, expected] :
             {std::pair{0, 0}, {19, 0}, {20, 1}, {60, 3}, {99, 4}, {100, 4}, {-5, 0}}) {
            Send(*s, kLeftDown, {x, 5});
            EXPECT_EQ(index(v, 5), expected) << x;
        }
    }
    {
        SCOPED_TRACE("5 states with arrows");
        auto* v = new YValue(YValueCell<double>(0), 0, 1);
        YSkinSwitch* s = bench.Make(v, {{"image", "five"}, {"count", "5"}, {"arrows", "1"}});
        // With arrows, the left half of the 40 wide switch steps back and the right half forward.
        // Both presses also test the wrap, from 0 to 4 and back to 0.
        Send(*s, kLeftDown, {5, 5});
        EXPECT_EQ(index(v, 5), 4);
        Send(*s, kLeftDown, {30, 5});
        EXPECT_EQ(index(v, 5), 0);
    }
    {
        SCOPED_TRACE("items");
        auto* v = new YValue(YValueCell<double>(0), 0, 1);
        // The items cover columns 0 to 9, 15 to 24 and 30 to 39. Column 18 thus picks item 1 of 0
        // to 2, which is 0.5, while column 12 lies in a gap.
        YSkinSwitch* s = bench.Make(v, {{"image", "three"}, {"count", "3"}},
                                    {{"0,0", "10,20"}, {"15,0", "10,20"}, {"30,0", "10,20"}});
        Send(*s, kLeftDown, {18, 4});
        EXPECT_DOUBLE_EQ(v->GetNormalized(), 0.5);
        // Between two items: nothing is chosen (not the value's minimum).
        Send(*s, kLeftDown, {12, 4});
        EXPECT_DOUBLE_EQ(v->GetNormalized(), 0.5);
        Send(*s, kLeftDown, {35, 19});
        EXPECT_DOUBLE_EQ(v->GetNormalized(), 1.0);
    }
    {
        SCOPED_TRACE("toggle");
        // The start of 0.3 is neither end of the range, so the test can tell a restored value from
        // one that was toggled.
        auto* v = new YValue(YValueCell<double>(0.3), 0, 1);
        YSkinSwitch* s = bench.Make(v, {{"image", "three"}, {"count", "1"}});
        int32_t ons = 0;
        struct YOn : YEventReceiver {
            int32_t* count;
            void On(YControlRecord*) { ++*count; }
        } receiver;
        receiver.count = &ons;
        s->switchedOn.ConnectMethod(&receiver, &YOn::On);
        // With a count of 1 a press toggles between the ends of the range: 0.3 goes to 1 and then
        // to 0. The signal fires only on the way to 1, so the second press leaves the count at 1.
        Send(*s, kLeftDown, {5, 5});
        EXPECT_EQ(v->GetNormalized(), 1.0);
        EXPECT_EQ(ons, 1);
        Send(*s, kLeftDown, {5, 5});
        EXPECT_EQ(v->GetNormalized(), 0.0);
        EXPECT_EQ(ons, 1);
        // A right press with Ctrl brings back the 0.3 that the value was created with.
        Send(*s, kRightDown, {5, 5}, kModifierCtrl);
        EXPECT_DOUBLE_EQ(v->GetNormalized(), 0.3);
        // The receiver is local to this block while the switch is not deleted here, so the
        // connection must end before the receiver goes out of scope.
        s->switchedOn.Disconnect(&receiver);
    }
}

TEST(YSkinSwitchTests, TransparentPartsAndAControlWithoutAreaAreNotHit) {
    YSwitchBench bench;
    bench.AddStrip("two", 2);
    auto* v = new YValue(YValueCell<double>(0), 0, 1);
    YSkinSwitch* s = bench.Make(v, {{"image", "two"}, {"count", "2"}, {"minclickalpha", "128"}});
    const YBitmap* custom = nullptr;
    // Only the second frame has transparent pixels, and the value is still 0. The miss at (5, 10)
    // therefore requires that frame's alpha to count even in the first state.
    EXPECT_FALSE(s->HitTest({5, 10}));
    EXPECT_EQ(s->GetMouseCursor({5, 10}, custom), -1);
    EXPECT_TRUE(s->HitTest({30, 10}));
    // The press on the transparent half changes nothing.
    Send(*s, kLeftDown, {5, 10});
    EXPECT_EQ(v->GetNormalized(), 0.0);
    Send(*s, kLeftDown, {30, 10});
    EXPECT_EQ(v->GetNormalized(), 1.0);
    // With no width or no height there is no pixel to hit, not even at the origin.
    for (YPoint extent : {YPoint{0, 20}, YPoint{40, 0}}) {
        s->size = extent;
        EXPECT_FALSE(s->HitTest({0, 0}));
    }
}

TEST(YSkinSwitchTests, RectCellsShareTheLengthWithGaps) {
    YSwitchBench bench;
    auto* v = new YValue(YValueCell<double>(0.5), 0, 1);
    // Two gaps of 4 leave 92 columns for three cells, which is not a multiple of 3. The widths
    // become 30, 31 and 31, and 30 + 4 + 31 + 4 + 31 fills the 100 exactly. A value of 0.5 makes
    // the middle cell the one that is on.
    YSkinSwitch* s = bench.Make(v, {{"count", "3"},
                                    {"size", "100,10"},
                                    {"rectenable", "1"},
                                    {"spacing", "4"},
                                    {"rectcolor0", "0000FF"},
                                    {"rectcolor1", "FF0000"},
                                    {"rectfilled0", "0"}});
    YBitmap target;
    target.Create(100, 10);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 100; ++x) target.At(x, y) = 0xFF000000;
    YDrawerToYBitmap drawer(&target);
    s->Paint(drawer);
    // Cells 0..29, 34..64 and 69..99: the middle one (on) filled red, the
    // others blue outlines; the gaps stay black.
    EXPECT_EQ(target.At(0, 5) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(target.At(29, 5) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(target.At(15, 5) & 0xFFFFFF, 0u);
    for (int32_t x : {30, 33, 65, 68}) EXPECT_EQ(target.At(x, 5) & 0xFFFFFF, 0u) << x;
    for (int32_t x : {34, 50, 64}) EXPECT_EQ(target.At(x, 5) & 0xFFFFFF, 0xFF0000u) << x;
    EXPECT_EQ(target.At(69, 5) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(target.At(99, 5) & 0xFFFFFF, 0x0000FFu);
}
