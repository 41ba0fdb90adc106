/*
 * Drives a selector of named items without showing a window: a bench builds it from skin
 * attributes, the tests hand events straight to its handler, and results are read from a plain
 * integer that the selector's value refers to and from a count of menu openings. The paint test
 * draws into a bitmap and compares colours instead. The integer has to outlive the selector, and
 * the bench sets up fonts and the GUI module before it makes the panel the selectors hang on.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/YException.h"
#include "graphics/YFont.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/controls/YControlConstants.h"
#include "gui/core/YControl.h"
#include "gui/core/YInputEvent.h"
#include "gui/core/YWindowsModule.h"
#include "gui/skin/YSkinCategorySelector.h"
#include "gui/skin/tests/YSkinTestSupport.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"

namespace SkinCategorySelectorTests {

// Five items, so the index runs from 0 to 4 in the stepping tests.
const char* const kItems[] = {"Kick", "Snare", "Hat", "Tom", "Ride"};
// The first two differ only in the part before the separator, so they must paint alike once that
// part is hidden. The empty name is the case without text or arrows.
const char* const kNamed[] = {"Drums # Kick", "Kick", ""};

// Counts the item menus it would open.
class YCountingSelector : public YSkinCategorySelector {
public:
    using YSkinCategorySelector::YSkinCategorySelector;
    int32_t menus = 0;

protected:
    // Counting in place of opening keeps the test free of a real menu and its event loop.
    void OpenParameterMenu(YInputEvent*) override { ++menus; }
};

// The members are constructed in this order and destroyed in reverse: the folder exists before the
// user folders that point into it, and the panel goes before the module whose context control is
// its parent.
struct YSelectorBench {
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YWindowsModule module;
    YImageRegistry registry;
    std::unique_ptr<YControl> panel;
    YSelectorBench() {
        YFont::InitializeLibrary();
        module.InitializeGUI();
        panel = std::make_unique<YControl>(module.GetContextControl(), YString("panel"));
        panel->size = {300, 100};
    }
    // The value refers to the caller's index, so a step shows up there at once and a test can also
    // set the index directly. The names come as the address of the caller's table pointer, hence
    // the local variable in each test.
    YCountingSelector* Make(int32_t& index, const char* const* const* names, int32_t count,
                            std::initializer_list<std::pair<const char*, const char*>> attributes) {
        auto* s =
            new YCountingSelector(panel.get(), YString("menu"),
                                  new YChoiceValue(YValueCell<int32_t>::Refer(index), names, count), true);
        YXMLItem parent;
        YXMLItem& element = parent.AddSubItem(YString("control"));
        for (const auto& [k, v] : attributes) YSkinTest::SetText(element, k, v);
        s->ReadSkin(element, &registry);
        // At the panel's origin a point means the same in panel and selector coordinates.
        s->position = {0, 0};
        return s;
    }
};

// Calls the handler directly, with no window and no hit test in between, so the selector gets the
// event whatever the point is. The result is the handler's own answer.
int32_t SendToSelector(YControl& c, int32_t type, YPoint at, uint8_t modifiers = 0) {
    YInputEvent e;
    e.Control = &c;
    e.Type = type;
    e.X = at.x;
    e.Y = at.y;
    e.Modifiers = modifiers;
    return c.OnEvent(e);
}

} // namespace SkinCategorySelectorTests

using namespace SkinCategorySelectorTests;

TEST(YSkinCategorySelectorTests, ClicksStepRoundStepAtTheZonesOrOpenTheMenu) {
    YSelectorBench bench;
    const char* const* items = kItems;
    {
        SCOPED_TRACE("click switch");
        // Starts on the last item to show the wrap: a left click goes from 4 to 0, a right click
        // back from 0 to 4, and a double click counts as one more step forward, to 0 again.
        int32_t index = 4;
        YCountingSelector* s = bench.Make(index, &items, 5, {{"size", "200,20"}, {"clickswitch", "1"}});
        SendToSelector(*s, kLeftDown, {100, 10});
        EXPECT_EQ(index, 0);
        SendToSelector(*s, kRightDown, {100, 10});
        EXPECT_EQ(index, 4);
        SendToSelector(*s, kLeftDoubleClick, {100, 10});
        EXPECT_EQ(index, 0);
        EXPECT_EQ(s->menus, 0);
    }
    {
        SCOPED_TRACE("no zones");
        int32_t index = 2;
        YCountingSelector* s = bench.Make(index, &items, 5, {{"size", "200,20"}});
        // Without an arrow size there are no step zones, so both edge columns, 0 and 199, open the
        // menu just as the middle does.
        for (int32_t x : {0, 100, 199}) SendToSelector(*s, kLeftDown, {x, 10});
        EXPECT_EQ(s->menus, 3);
        EXPECT_EQ(index, 2);
    }
    {
        SCOPED_TRACE("zones left and right");
        int32_t index = 0;
        YCountingSelector* s = bench.Make(index, &items, 5, {{"size", "200,20"}, {"arrowwidth", "20"}});
        const YBitmap* custom = nullptr;
        // The rows run in order on one selector, so index and menu count carry over. The click at
        // 10 on item 0 stays at 0, as the zones do not wrap; then 190 steps to 1, 100 opens the
        // menu, 190 steps to 2 and 10 steps back to 1.
        for (const auto& [x, expected, menus, cursor] : {std::tuple{10, 0, 0, YControlConstants::kCursorLink},
                                                         {190, 1, 0, YControlConstants::kCursorLink},
                                                         {100, 1, 1, YControlConstants::kCursorArrow},
                                                         {190, 2, 1, YControlConstants::kCursorLink},
                                                         {10, 1, 1, YControlConstants::kCursorLink}}) {
            SendToSelector(*s, kLeftDown, {x, 10});
            EXPECT_EQ(index, expected) << x;
            EXPECT_EQ(s->menus, menus) << x;
            EXPECT_EQ(s->GetMouseCursor({x, 10}, custom), cursor) << x;
        }
        // The other end of the list: the right zone stays on item 4, where the click switch above
        // would go round to 0.
        index = 4;
        SendToSelector(*s, kLeftDown, {190, 10});
        EXPECT_EQ(index, 4);
        // A modified click is the control base's.
        SendToSelector(*s, kLeftDown, {190, 10}, kModifierShift);
        EXPECT_EQ(index, 4);
    }
    {
        SCOPED_TRACE("zones at the bottom and top; the width is ignored");
        int32_t index = 2;
        YCountingSelector* s =
            bench.Make(index, &items, 5, {{"size", "200,60"}, {"arrowheight", "15"}, {"arrowwidth", "20"}});
        // Row 55 lies in the bottom 15 of 60 rows and steps back from 2 to 1; row 5 lies in the
        // top 15 and steps forward to 2.
        SendToSelector(*s, kLeftDown, {100, 55});
        EXPECT_EQ(index, 1);
        SendToSelector(*s, kLeftDown, {100, 5});
        EXPECT_EQ(index, 2);
        // Column 5 would be inside a left zone 20 wide, but with an arrow height given the click
        // opens the menu and leaves the index alone.
        SendToSelector(*s, kLeftDown, {5, 30});
        EXPECT_EQ(index, 2);
        EXPECT_EQ(s->menus, 1);
    }
}

TEST(YSkinCategorySelectorTests, WheelAndKeysStepAndEnterOpensTheMenu) {
    YSelectorBench bench;
    const char* const* items = kItems;
    int32_t index = 1;
    YCountingSelector* s = bench.Make(index, &items, 5, {{"size", "200,20"}});
    YInputEvent e;
    e.Control = s;
    e.Type = kMouseWheel;
    e.WheelDelta = 120;
    s->OnEvent(e);
    EXPECT_EQ(index, 2);
    // Only the sign of the wheel delta counts here: 120 moved one item forward, and -30 moves one
    // item back, not a quarter of one.
    e.WheelDelta = -30;
    s->OnEvent(e);
    EXPECT_EQ(index, 1);
    e.Type = kKeyDown;
    e.KeyCode = YControlConstants::kKeyUpArrow;
    EXPECT_EQ(s->OnEvent(e), 1);
    EXPECT_EQ(index, 2);
    e.KeyCode = YControlConstants::kKeyDownArrow;
    // Three steps down from item 2 go to 1, then 0, then stay at 0: the keys stop at the end of
    // the list.
    s->OnEvent(e);
    s->OnEvent(e);
    s->OnEvent(e);
    EXPECT_EQ(index, 0);
    e.KeyCode = YControlConstants::kKeyEnter;
    EXPECT_EQ(s->OnEvent(e), 1);
    EXPECT_EQ(s->menus, 1);
}

TEST(YSkinCategorySelectorTests, TheTextTheCategoryAndTheArrows) {
    YSelectorBench bench;
    const char* const* named = kNamed;
    const auto paint = [&](int32_t item, std::initializer_list<std::pair<const char*, const char*>> more) {
        int32_t index = item;
        YCountingSelector* s = bench.Make(index, &named, 3, more);
        YBitmap target;
        target.Create(s->size.x, s->size.y);
        YDrawerToYBitmap drawer(&target);
        s->Paint(drawer);
        // The value refers to the local index, so the selector has to go before this lambda
        // returns.
        delete s;
        return target;
    };
    const auto count = [](const YBitmap& b, uint32_t colour) {
        int32_t n = 0;
        for (int32_t y = 0; y < b.GetHeight(); ++y)
            for (int32_t x = 0; x < b.GetWidth(); ++x) n += (b.At(x, y) & 0xFFFFFF) == colour;
        return n;
    };
    const auto base = {
        std::pair{"size", "120,30"}, {"colorbg", "102030"}, {"color", "FFFFFF"}, {"fontheight", "14"}};
    // Only the name after the separator is shown.
    const YBitmap hidden = paint(0, {{"size", "120,30"},
                                     {"colorbg", "102030"},
                                     {"color", "FFFFFF"},
                                     {"fontheight", "14"},
                                     {"hidecategory", "1"}});
    const YBitmap plain = paint(1, base);
    EXPECT_GT(count(plain, 0x102030), 0);
    // Text must cover more than 10 of the 3600 pixels; an exact count would depend on the font.
    EXPECT_LT(count(plain, 0x102030), 120 * 30 - 10);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 120; ++x) ASSERT_EQ(hidden.At(x, y), plain.At(x, y)) << x << "," << y;

    // Arrows: filled red with green edges at both sides; none for an empty
    // name, whose background still shows.
    const auto arrowed = {std::pair{"size", "120,30"},
                          {"colorbg", "102030"},
                          {"color", "FFFFFF"},
                          {"fontheight", "14"},
                          {"showarrows", "1"},
                          {"arrowcolor", "00FF00"},
                          {"arrowfillcolor", "FF0000"},
                          {"arrowx", "2"},
                          {"arroww", "8"},
                          {"arrowh", "6"}};
    const YBitmap arrows = paint(1, arrowed);
    // The arrows mirror each other in the 120 columns: edge column 2 matches 119 - 2 = 117, and
    // filled column 8 matches 119 - 8 = 111.
    EXPECT_EQ(arrows.At(2, 14) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(arrows.At(117, 14) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(arrows.At(8, 14) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(arrows.At(111, 14) & 0xFFFFFF, 0xFF0000u);
    const YBitmap empty = paint(2, arrowed);
    EXPECT_EQ(count(empty, 0x102030), 120 * 30);
}

TEST(YSkinCategorySelectorTests, TheImageGivesTheSizeElseSizeIsRequired) {
    YSelectorBench bench;
    auto entry = std::make_unique<YImageEntry>();
    entry->loaded = true;
    entry->bitmap.Create(80, 24);
    bench.registry.Set(YString("field"), entry.release());
    const char* const* items = kItems;
    int32_t index = 0;
    // Both an image and a size are given, and the image's 80 by 24 wins over 200 by 20.
    YCountingSelector* s = bench.Make(index, &items, 5, {{"image", "field"}, {"size", "200,20"}});
    EXPECT_EQ(s->size, (YPoint{80, 24}));
    try {
        // With neither image nor size the read throws inside Make, so the next line is reached
        // only if the exception is missing.
        bench.Make(index, &items, 5, {{"clickswitch", "1"}});
        ADD_FAILURE() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(e.GetMessage(), YString("Could not find required attribute (size)."));
    }
}
