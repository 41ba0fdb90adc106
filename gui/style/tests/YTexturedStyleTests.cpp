/*
 * Checks a textured style against small XML definitions: each case builds a definition string,
 * loads it into a style, hands the style a bare control and compares borders, rectangles, flags or
 * single pixels. Definitions pass through a pack, then settings, then the definition load, and
 * that order decides which metrics the loaded style ends up with. Controls are plain objects whose
 * type number selects the element that the style applies to them. Painting goes into in-memory
 * bitmaps, so results can be read back as exact colours. The tests share no state beyond constants
 * and helpers; every one builds its own style.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "graphics/YBitmap.h"
#include "graphics/YFont.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/core/YControl.h"
#include "gui/core/YInputEvent.h"
#include "gui/core/YSwitchItem.h"
#include "gui/style/YCaptionButtons.h"
#include "gui/style/YStyledControl.h"
#include "gui/style/YTexturedStyle.h"
#include "gui/style/tests/YStyleTestPack.h"
#include "io/xml/YXMLItem.h"
#include "testing/YExpectThrows.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"

namespace textured_style_tests {
using namespace YStyleTestPack;

namespace {

// Opaque black with the alpha in the top byte. Definition colours come out in the same layout:
// "00FF00" is read back as 0xFF00FF00. Targets are filled with it, so a pixel that still reads
// black was either left alone or painted black.
constexpr uint32_t kBlack = 0xFF000000u;

// Declared first in a test so that it outlives the style and controls made after it. Member order
// matters too: the user folders are built from the temporary folder, so the folder must be
// constructed before them and destroyed after them.
struct Fonts {
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    // The body runs after both members are constructed, so the font library starts with the scoped
    // user folders already in place.
    Fonts() { YFont::InitializeLibrary(); }
};

// The sections every definition of these tests carries; a case adds its own.
const std::string kRequired = "<controlcheckbox iconon=\"on\" iconoff=\"off\" icongrayed=\"grayed\"/>";

// A textured style of the definition at the size factor.
std::unique_ptr<YTexturedStyle> StyleOf(const std::string& definition, const char* resize = "1") {
    // Held by a unique_ptr from the start, so a definition that makes one of the loading steps
    // throw does not leak the style.
    auto style = std::make_unique<YTexturedStyle>();
    LoadPack(*style, PackLibrary({}, definition));
    YXMLItem settings;
    YVariant v;
    v.SetText(YString::FromUtf8(resize));
    // The factor travels as text in the settings, not in the definition. It has to be set before
    // LoadDefinition, since the borders a test reads afterwards already include it.
    settings.SetAttribute(YHashedString("Resize"), v);
    style->LoadSettings(settings);
    style->LoadDefinition(nullptr);
    return style;
}

// A check box reduced to what the style asks of it: a state (0 off, 1 on, 2 grayed) and whether it
// is a radio button. The type stays 10 for both kinds, so only IsRadioButton tells them apart.
class Check : public YControl, public YStyledControl {
public:
    Check(YControl* parent, int32_t checkState, bool radio)
        : YControl(parent, YString("check")), state(checkState), radio(radio) {
        controlType = 10;
        size = {40, 20};
    }
    int32_t GetCheckState() const override { return state; }
    bool IsRadioButton() const override { return radio; }
    int32_t state;
    bool radio;
};

// A scroll bar that does no layout of its own. It stores the sizes the style hands over and always
// reports the locator at 40 to 59, so tests know which pixels belong to the locator whatever the
// arrow size is.
class ScrollBar : public YControl, public YStyledControl {
public:
    explicit ScrollBar(YControl* parent) : YControl(parent, YString("scroll")) {
        controlType = 15;
        size = {100, 12};
    }
    // Called by the style while it paints; a real bar would work out its locator from these sizes,
    // here they are kept for the test to compare.
    void UpdateLocatorSpan(int32_t arrow, int32_t minimum) override {
        arrowSize = arrow;
        minimumSize = minimum;
    }
    YPoint GetLocatorSpan() const override { return {40, 59}; }
    bool IsLocatorDragged() const override { return dragged; }
    int32_t arrowSize = 0, minimumSize = 0;
    bool dragged = false;
};

// Paints only the decoration, on a black bitmap exactly as large as the control's effective size,
// and returns one pixel. The point must therefore lie inside the control.
uint32_t PixelAfterDecoration(YTexturedStyle& style, YControl& control, YPoint at) {
    const YPoint shown = control.GetEffectiveSize();
    YBitmap target = Solid(shown.x, shown.y, kBlack);
    YDrawerToYBitmap drawer(&target);
    style.PaintDecoration(control, drawer);
    return target.At(at.x, at.y);
}

} // namespace

TEST(YTexturedStyleTests, TheStyleDescribesItsClass) {
    YTexturedStyle style;
    YStyleDescription record;
    // Both fields start with values that differ from the expected ones, so the checks pass only if
    // GetDescription writes them itself.
    record.number = 7;
    record.flag = false;
    style.GetDescription(record);
    EXPECT_EQ(record.number, 0);
    EXPECT_TRUE(record.flag);
    EXPECT_EQ(record.className.ToUtf8(), "YTexturedStyle");
    EXPECT_EQ(record.description.ToUtf8(), "Universal textured style using XML definition");
    EXPECT_NE(record.notice.ToUtf8().find("Quorvane Digital"), std::string::npos);
}

TEST(YTexturedStyleTests, OptionalSectionsFallBackAndTheTypeTableCopiesTheirElements) {
    Fonts fonts;
    // Each row adds its sections to the required one and names the type to look up. An image that
    // leaves out borderx or bordery gets 2 for it, which is where the unexplained 2s come from. A
    // section of its own replaces the fallback: display with borderx 7 gives (7, 2). The empty
    // vtracker swaps the tracker's (3, 1) into (1, 3). For the check box, a mark 11 wide gives 2 +
    // 14 / 2 = 9 across, while the vertical border stays 2.
    const struct {
        const char* name;
        std::string sections;
        int32_t type;
        int32_t borderx, bordery;
    } cases[] = {
        {"display without its section takes the control's",
         "<control><image borderx=\"5\" bordery=\"6\"/></control>", 5, 5, 6},
        {"editor likewise", "<control><image borderx=\"5\" bordery=\"6\"/></control>", 6, 5, 6},
        {"display with its own section",
         "<control><image borderx=\"5\"/></control><display><image borderx=\"7\"/></display>", 5, 7, 2},
        {"value without its section takes the edit's", "<edit><image borderx=\"9\"/></edit>", 19, 9, 2},
        {"switcher likewise", "<edit><image borderx=\"9\"/></edit>", 18, 9, 2},
        {"value with its section", "<edit><image borderx=\"9\"/></edit><value borderx=\"4\"/>", 19, 4, 2},
        {"an empty vtracker is the tracker turned",
         "<tracker><image borderx=\"3\" bordery=\"1\"/></tracker><vtracker/>", 12, 1, 3},
        {"the check box border makes room for the mark",
         "<checkbox><image borderx=\"2\"/><on><normal width=\"11\"/></on></checkbox>", 10,
         2 + (11 + 2 + 1) / 2, 2},
        {"a kind outside the table", "", 25, 0, 0},
        {"a negative kind", "", -1, 0, 0},
        {"a static has no element", "", 7, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto style = StyleOf(kRequired + c.sections);
        EXPECT_EQ(style->GetElementBorders(c.type), (YPoint{c.borderx, c.bordery}));
    }
    // Even an empty display section counts as present, so type 5 points at the display element and
    // not at the control's.
    auto style = StyleOf(kRequired + "<display/>");
    EXPECT_EQ(style->GetTypeEntry(5).element, style->displayElement);
    // Types without an element, inside or outside the table, still return an entry, but its
    // element pointer is null; callers have to test it before use.
    EXPECT_EQ(style->GetTypeEntry(7).element, nullptr);
    EXPECT_EQ(style->GetTypeEntry(99).element, nullptr);
    // Windows and menus never carry a default layout border.
    auto layout = StyleOf(kRequired + "<window><image deflayoutborderx=\"3\"/></window>"
                                      "<panel><image deflayoutborderx=\"3\"/></panel>");
    // Window and panel ask for the same 3, so the zero for type 2 comes from the type and not from
    // the definition. The panel's vertical value is 0 because this attribute, unlike the image
    // borders, defaults to nothing.
    EXPECT_EQ(layout->GetDefaultLayoutBorder(2), (YPoint{0, 0}));
    EXPECT_EQ(layout->GetDefaultLayoutBorder(3), (YPoint{3, 0}));
    EXPECT_EQ(layout->GetDefaultLayoutBorder(40), (YPoint{0, 0}));
}

TEST(YTexturedStyleTests, ContainerBordersGrowWithTheScaleUnlessTheirImagesAreOversampled) {
    Fonts fonts;
    const std::string panel = "<panel><image borderx=\"2\" bordery=\"2\"/></panel>";
    // The growth is more than a multiplication by the factor: a border of 2 becomes 10 at factor
    // 2, not 4, and stays 2 at factor 1.
    EXPECT_EQ(StyleOf(kRequired + panel, "2")->GetElementBorders(3), (YPoint{10, 10}));
    EXPECT_EQ(StyleOf(kRequired + panel, "1")->GetElementBorders(3), (YPoint{2, 2}));
    // Buttons are not enlarged.
    EXPECT_EQ(StyleOf(kRequired + "<button><image borderx=\"2\"/></button>", "2")->GetElementBorders(8),
              (YPoint{2, 2}));
}

// Compares the two sources of border sizes on the same window. The style is built by hand here
// because the two metrics must be in the resource library before LoadDefinition runs, a point at
// which StyleOf gives no access.
TEST(YTexturedStyleTests, AFramedControlMeasuresWithTheWindowBorderMetrics) {
    Fonts fonts;
    auto style = std::make_unique<YTexturedStyle>();
    LoadPack(*style,
             PackLibrary({}, kRequired + "<window><image borderx=\"4\" bordery=\"4\"/>"
                                         "<normalcaption captionheight=\"20\" topborder=\"3\"/></window>"));
    style->LoadSettings(YXMLItem());
    for (const auto& [key, value] : {std::pair{"WindowBorderSizeX", 7}, std::pair{"WindowBorderSizeY", 5}}) {
        YVariant v;
        v.SetInt(value);
        style->GetResourceLibrary().SetAttribute(YHashedString(key), v);
    }
    style->LoadDefinition(nullptr);
    struct Case {
        bool framed;
        int32_t width;  // AddBorders of 10 across
        int32_t height; // the height for content 10 high under a caption
        YRect client;   // the client rectangle of a 100 x 80 control
    };
    // Unframed, the element's borders count: 10 + 2 x 4 = 18 across, and 10 + 20 caption + 3 top
    // border + 4 bottom = 37 down. Framed, the metrics 7 and 5 replace them and the top border
    // drops out: 10 + 2 x 7 = 24 and 10 + 20 + 5 = 35. Rectangles include their last pixel, so the
    // framed client ends at 100 - 7 - 1 = 92 and 80 - 5 - 1 = 74.
    for (const Case& c : {Case{false, 18, 37, {4, 23, 95, 75}}, Case{true, 24, 35, {7, 20, 92, 74}}}) {
        SCOPED_TRACE(c.framed ? "framed" : "element borders");
        YControl control(nullptr, YString("window"));
        control.controlType = 2;
        control.captionType = 2;
        control.size = {100, 80};
        if (c.framed) control.Set(YControlFlag::WindowFrame);
        EXPECT_EQ(style->AddBorders(control, 0, 10), c.width);
        // RemoveBorders must undo AddBorders exactly, so the enlarged width has to lead back to
        // the 10 it started from.
        EXPECT_EQ(style->RemoveBorders(control, 0, c.width), 10);
        EXPECT_EQ(style->GetContentRect(control, {10, 10}).y, c.height);
        YRect client, children;
        style->ComputeClientRects(control, client, children);
        EXPECT_EQ(client, c.client);
    }
}

// The message names the first icon that is missing: an empty definition stops at iconon, and one
// that has the first two stops at icongrayed. This is why every other definition here begins with
// kRequired.
TEST(YTexturedStyleTests, ADefinitionWithoutTheControlCheckBoxIconsIsRefused) {
    Fonts fonts;
    ExpectThrows([&] { StyleOf(""); }, "Could not find required attribute (iconon).");
    ExpectThrows([&] { StyleOf("<controlcheckbox iconon=\"a\" iconoff=\"b\"/>"); },
                 "Could not find required attribute (icongrayed).");
}

TEST(YTexturedStyleTests, KnobVariantsApplyOnlyWhenEnabled) {
    Fonts fonts;
    for (const auto& [attributes, used] :
         {std::pair{"", false}, std::pair{" enabled=\"0\"", false}, std::pair{" enabled=\"1\"", true}}) {
        SCOPED_TRACE(attributes);
        auto style = StyleOf(kRequired + "<knobindisplay" + attributes + "/>");
        // The entries are pointers into the style itself, so addresses are compared, not contents.
        // Index 1 switches to its variant only with enabled="1"; the section's mere presence is
        // not enough. Index 0 and the rotators stay on the plain records in all three runs.
        EXPECT_EQ(style->knobIn[1] == &style->knobVariants[1], used);
        EXPECT_EQ(style->knobIn[0], &style->knob);
        EXPECT_EQ(style->rotatorIn[1], &style->rotator);
    }
}

TEST(YTexturedStyleTests, BackgroundsDecideTheContentInversionAndStaticsTakeTheirParents) {
    Fonts fonts;
    auto style = StyleOf(kRequired + "<panel><image><normal color=\"FFFFFF\"/></image></panel>"
                                     "<button><image invertclicked=\"1\"><normal color=\"000000\" "
                                     "inversion=\"Not inverted\"/></image></button>");
    YControl panel(nullptr, YString("panel"));
    panel.controlType = 3;
    YControl label(&panel, YString("label"));
    label.controlType = 7;
    YControl button(&panel, YString("button"));
    button.controlType = 8;
    // The panel has to be painted before its children: painting stores the flag in
    // contentInverted, and the label, whose type has no element, copies it from there.
    style->PaintBackground(panel);
    // White reaches the automatic limit of 128: inverted.
    EXPECT_TRUE(panel.contentInverted);
    style->PaintBackground(label);
    EXPECT_TRUE(label.contentInverted);
    // "Not inverted" overrides both the black colour and the inverted parent, so the button's flag
    // is false although it sits on a white panel.
    style->PaintBackground(button);
    EXPECT_FALSE(button.contentInverted);
    // The answer depends on the state passed in: invertclicked turns the button's false into true
    // while the clicked bit is set. Further down, paintInverted does the same without any click.
    EXPECT_TRUE(style->IsContentInverted(button, YStyle::kEnabled | YStyle::kClicked));
    EXPECT_FALSE(style->IsContentInverted(button, YStyle::kEnabled));
    button.paintInverted = true;
    EXPECT_TRUE(style->IsContentInverted(button, YStyle::kEnabled));
    // A control type outside the table keeps its parent's flag and paints nothing.
    YControl odd(&panel, YString("odd"));
    odd.controlType = 40;
    odd.size = {4, 4};
    style->PaintBackground(odd);
    EXPECT_TRUE(odd.contentInverted);
    EXPECT_EQ(PixelAfterDecoration(*style, odd, {1, 1}), kBlack);
}

TEST(YTexturedStyleTests, CheckBoxesPaintTheMarkOfTheirStateAndRadioButtonsTheirOwnRecord) {
    Fonts fonts;
    auto style =
        StyleOf(kRequired +
                "<checkbox><image borderx=\"2\"/><on><normal width=\"8\" height=\"8\" gradient=\"0\" "
                "cornertype=\"Normal\" color=\"00FF00\"/></on><off><normal width=\"8\" height=\"8\" "
                "gradient=\"0\" cornertype=\"Normal\" color=\"FF0000\"/></off><grayed><normal width=\"8\" "
                "height=\"6\" gradient=\"0\" cornertype=\"Normal\" color=\"808080\"/></grayed></checkbox>"
                "<radiobutton><on><normal width=\"8\" height=\"8\" gradient=\"0\" cornertype=\"Normal\" "
                "color=\"0000FF\"/></on></radiobutton>");
    // Each row gives the mark's rectangle with both corners included: 8 pixels from 2 end at 9.
    // The grayed mark is only 6 high, so it starts at (20 - 6) / 2 = 7 and ends at 12. The radio
    // row shares state 1 with the first row and differs only in colour, which shows which record
    // was painted.
    const struct {
        const char* name;
        int32_t state;
        bool radio;
        YRect mark;
        uint32_t colour;
    } cases[] = {
        // left = (8 - 8 + 2 x 2 + 1) / 2 = 2, top = (20 - 8) / 2 = 6.
        {"on", 1, false, {2, 6, 9, 13}, 0xFF00FF00u},
        {"off", 0, false, {2, 6, 9, 13}, 0xFFFF0000u},
        {"grayed, centred by its own height", 2, false, {2, 7, 9, 12}, 0xFF808080u},
        {"a radio button in the radio record", 1, true, {2, 6, 9, 13}, 0xFF0000FFu},
    };
    YControl parent(nullptr, YString("parent"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Check check(&parent, c.state, c.radio);
        YBitmap target = Solid(40, 20, kBlack);
        YDrawerToYBitmap drawer(&target);
        style->PaintDecoration(check, drawer);
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 40; ++x) {
                const bool in = x >= c.mark.x1 && x <= c.mark.x2 && y >= c.mark.y1 && y <= c.mark.y2;
                // Every pixel of the 40 x 20 target is compared, so a mark that is shifted or one
                // pixel too large fails as well. ASSERT ends the test at the first mismatch and so
                // avoids hundreds of messages.
                ASSERT_EQ(target.At(x, y), in ? c.colour : kBlack) << x << "," << y;
            }
    }
}

TEST(YTexturedStyleTests, ScrollBarsPaintTheDarkElementsOnADarkParentAndTheLocatorWhereTheBarKeepsIt) {
    Fonts fonts;
    const std::string bar =
        "<hscrollbar arrowsize=\"10\"><image><normal gradient=\"0\" cornertype=\"Normal\" "
        "color=\"C0C0C0\"/></image><locator><normal gradient=\"0\" cornertype=\"Normal\" "
        "color=\"FFFFFF\"/></locator>";
    // Both runs have the same dark parent. Without an imagedark section the bar falls back to its
    // normal image, so the track is C0C0C0; with one it is 404040.
    for (const bool withDark : {false, true}) {
        SCOPED_TRACE(withDark);
        auto style = StyleOf(
            kRequired + bar +
            (withDark
                 ? "<imagedark><normal gradient=\"0\" cornertype=\"Normal\" color=\"404040\"/></imagedark>"
                 : "") +
            "</hscrollbar>");
        YControl parent(nullptr, YString("parent"));
        parent.controlType = 3; // the stand-in's shape colour is black: a dark parent
        ScrollBar scroll(&parent);
        YBitmap target = Solid(100, 12, kBlack);
        YDrawerToYBitmap drawer(&target);
        style->PaintDecoration(scroll, drawer);
        EXPECT_EQ(scroll.arrowSize, 10);
        EXPECT_EQ(scroll.minimumSize, 16);
        // The three points lie before, inside and just after the locator: 59 is its last pixel, so
        // 60 must show the track again. The locator is white in both runs, since the definition
        // gives it one record only.
        EXPECT_EQ(target.At(20, 5), withDark ? 0xFF404040u : 0xFFC0C0C0u);
        EXPECT_EQ(target.At(50, 5), 0xFFFFFFFFu);
        EXPECT_EQ(target.At(60, 5), withDark ? 0xFF404040u : 0xFFC0C0C0u);
    }
}

TEST(YTexturedStyleTests, AResizableRootWindowWithAGripGetsTheGripTriangle) {
    Fonts fonts;
    auto style = StyleOf(kRequired + "<window><image borderx=\"8\" bordery=\"6\"/></window>");
    YControl window(nullptr, YString("window"));
    window.controlType = 2;
    window.size = {30, 30};
    window.sizeGrip = true;
    window.Set(YControlFlag::ResizableX);
    // o = 2, s = max(6, 6 x 15 / 10) = 9: the triangle (20, 27), (27, 27), (27, 20).
    EXPECT_EQ(PixelAfterDecoration(*style, window, {26, 26}), kBlack);
    EXPECT_EQ(PixelAfterDecoration(*style, window, {28, 28}), kBlack);
    window.sizeGrip = false;
    // The grip is drawn in black and would not show on the black target used above, so the real
    // check runs on white. The first pass, without a grip, must leave (26, 26) white; the second
    // paints over the same bitmap.
    YBitmap target = Solid(30, 30, 0xFFFFFFFFu);
    YDrawerToYBitmap drawer(&target);
    style->PaintDecoration(window, drawer);
    EXPECT_EQ(target.At(26, 26), 0xFFFFFFFFu);
    window.sizeGrip = true;
    style->PaintDecoration(window, drawer);
    EXPECT_EQ(target.At(26, 26), kBlack);
    // (28, 28) lies beyond the triangle's corner at 27 and (19, 26) left of its edge at 20, so
    // both stay white and bound the shape from two sides.
    EXPECT_EQ(target.At(28, 28), 0xFFFFFFFFu);
    EXPECT_EQ(target.At(19, 26), 0xFFFFFFFFu);
}

// Follows one caption panel through its life: no caption, first arrangement, an added item button,
// a nested control with other buttons, release and hiding. Changes to captions, flags or items are
// followed by another ArrangeControl call before their effect on the panel is checked.
TEST(YTexturedStyleTests, CaptionPanelsShowTheButtonsTheirControlAllows) {
    Fonts fonts;
    auto style = StyleOf(
        kRequired + "<panel><normalcaption captionheight=\"20\" contentleftborder=\"4\" "
                    "contentrightborder=\"2\" contenttopborder=\"2\" contentbottomborder=\"2\"/></panel>");
    YControl window(nullptr, YString("window"));
    window.controlType = 3;
    window.size = {200, 100};
    // Null as long as no arrangement has made a panel for the control, or after its data was
    // released.
    const auto record = [](YControl& c) {
        return static_cast<YCaptionButtons*>(c.FindService(YCaptionButtons::kTag));
    };
    const auto visible = [](YCaptionButton* b) { return b && b->Has(YControlFlag::Visible); };

    // No caption: no panel.
    style->ArrangeControl(window);
    EXPECT_EQ(record(window), nullptr);

    window.captionType = 2;
    window.captionButtons = YCaptionButtonFlags::kClose | YCaptionButtonFlags::kCollapse;
    style->ArrangeControl(window);
    ASSERT_NE(record(window), nullptr);
    // The reference is kept across later arrangements of the same window, which works because
    // those update the record in place; after ReleaseControlData it would dangle.
    YCaptionButtons& top = *record(window);
    EXPECT_TRUE(visible(top.close)) << "its own root window";
    EXPECT_FALSE(visible(top.collapse)) << "not collapsible";
    EXPECT_FALSE(visible(top.minimize));
    // The panel fills the band less its borders; Close is a square at its right end.
    EXPECT_EQ(top.panel->position, (YPoint{4, 2}));
    EXPECT_EQ(top.panel->size, (YPoint{194, 16}));
    EXPECT_EQ(top.close->position, (YPoint{178, 0}));
    EXPECT_EQ(top.panel->textArea->size, (YPoint{178, 16}));

    // An attached switch item gets a switch button before the standard ones.
    auto* solo = new YSwitchItem(YString("Solo"), YString("Solo"), nullptr, false);
    window.AttachItem(solo);
    style->ArrangeControl(window);
    ASSERT_EQ(top.itemButtons.size(), 1u);
    YCaptionButton* item = top.itemButtons[0].second;
    EXPECT_EQ(item->text.ToUtf8(), "Solo");
    EXPECT_EQ(item->position.x + item->size.x, top.close->position.x);
    EXPECT_FALSE(item->switched);
    // The press is set as a flag by hand, so that the release alone completes a click. Its
    // coordinates are absolute, hence totalPosition, and one pixel inside the button.
    item->Set(YControlFlag::LeftPressed);
    YInputEvent up;
    up.Type = kLeftUp;
    up.X = item->totalPosition.x + 1;
    up.Y = item->totalPosition.y + 1;
    item->OnEvent(up);
    EXPECT_TRUE(solo->GetState());
    // The button takes over the item's new state on arrangement. The existing button must be
    // reused, since a new one would lose its identity and the pointer held here.
    style->ArrangeControl(window);
    EXPECT_EQ(top.itemButtons[0].second, item) << "made once";
    EXPECT_TRUE(item->switched);
    EXPECT_TRUE(item->GetEffectiveEnabled() & YStyle::kClicked) << "a switched button looks pressed";

    YControl inner(&window, YString("inner"));
    inner.controlType = 3;
    inner.size = {100, 60};
    inner.captionType = 2;
    inner.captionButtons = YCaptionButtonFlags::kClose | YCaptionButtonFlags::kCollapse;
    // The collapse button needs two things: the flag in captionButtons, which the outer window had
    // as well, and a control that is collapsable. Close needs its flag and a control that is its
    // own root window.
    inner.Set(YControlFlag::Collapsable);
    style->ArrangeControl(inner);
    ASSERT_NE(record(inner), nullptr);
    EXPECT_FALSE(visible(record(inner)->close)) << "not its own root window";
    EXPECT_TRUE(visible(record(inner)->collapse));

    // A double click on the panel of a collapsible control collapses it.
    YInputEvent click;
    click.Type = kLeftDoubleClick;
    record(inner)->panel->OnEvent(click);
    EXPECT_TRUE(inner.IsCollapsed());

    // Released, the next arrangement makes a new panel.
    style->ReleaseControlData(inner);
    EXPECT_EQ(record(inner), nullptr);
    // Releasing must also take the panel out of the control's children, not only drop the record.
    EXPECT_EQ(inner.GetChildCount(), 0);
    style->ArrangeControl(inner);
    EXPECT_NE(record(inner), nullptr);
    // Caption type 0 hides the panel.
    inner.captionType = 0;
    // Hiding keeps the record, unlike releasing, so it can still be dereferenced here.
    style->ArrangeControl(inner);
    EXPECT_FALSE(record(inner)->panel->Has(YControlFlag::Visible));
}

TEST(YTexturedStyleTests, ScrollBarCursorsTellArrowsLocatorAndTrackApart) {
    Fonts fonts;
    auto style = StyleOf(kRequired);
    YControl parent(nullptr, YString("parent"));
    ScrollBar scroll(&parent);
    scroll.size = {200, 12};
    // The bar is 200 wide with its locator at 40 to 59. Both ends give the arrow cursor 4, the
    // locator gives 9 and the track 0. While dragging, x = 100 gives 9 too, so the cursor holds
    // when the pointer leaves the locator. x = 16 already counts as track, which bounds the left
    // arrow.
    const struct {
        int32_t x;
        bool dragged;
        int32_t cursor;
    } cases[] = {{10, false, 4},  {190, false, 4}, {50, false, 9},
                 {100, false, 0}, {100, true, 9},  {16, false, 0}};
    for (const auto& c : cases) {
        scroll.dragged = c.dragged;
        EXPECT_EQ(style->GetScrollBarCursor(scroll, {c.x, 5}), c.cursor) << c.x << " " << c.dragged;
    }
}

TEST(YTexturedStyleTests, TabAndMenuBarItemsPaintTheirStateAndApplyItsInversion) {
    Fonts fonts;
    auto style =
        StyleOf(kRequired + "<tabset><item><normal gradient=\"0\" cornertype=\"Normal\" color=\"101010\" "
                            "inversion=\"Inverted\"/></item><selecteditem><normal gradient=\"0\" "
                            "cornertype=\"Normal\" color=\"F0F0F0\" inversion=\"By the parent\"/>"
                            "</selecteditem></tabset><menubar><item><normal gradient=\"0\" "
                            "cornertype=\"Normal\" color=\"202020\"/><disabled gradient=\"0\" "
                            "cornertype=\"Normal\" color=\"606060\"/></item></menubar>");
    YControl tabs(nullptr, YString("tabs"));
    // One bitmap serves all four paints; each fills the whole 10 x 10 area, so nothing of the
    // previous colour is left at the point read.
    YBitmap target = Solid(10, 10, kBlack);
    YDrawerToYBitmap drawer(&target, YStyle::kEnabled);
    // The last argument picks the selected or the plain item. 101010 is far below the automatic
    // limit, so the true flag can only come from "Inverted".
    style->PaintTabItem(tabs, drawer, {0, 0, 9, 9}, false);
    EXPECT_EQ(target.At(5, 5), 0xFF101010u);
    EXPECT_TRUE(tabs.contentInverted);
    // "By the parent" takes the control's own flag instead.
    tabs.paintInverted = false;
    // F0F0F0 would be inverted automatically; the false result shows that the control's
    // paintInverted decides.
    style->PaintTabItem(tabs, drawer, {0, 0, 9, 9}, true);
    EXPECT_EQ(target.At(5, 5), 0xFFF0F0F0u);
    EXPECT_FALSE(tabs.contentInverted);
    // A menu bar entry painted disabled uses the disabled state.
    style->PaintMenuBarItem(tabs, drawer, {0, 0, 9, 9}, false, false);
    EXPECT_EQ(target.At(5, 5), 0xFF606060u);
    style->PaintMenuBarItem(tabs, drawer, {0, 0, 9, 9}, false, true);
    EXPECT_EQ(target.At(5, 5), 0xFF202020u);
}

TEST(YTexturedStyleTests, KnobTextsAreMeasuredInTheRecordsFonts) {
    Fonts fonts;
    auto style = StyleOf(kRequired + "<knob fontlabel=\"large3\" fontunits=\"small\"/>");
    class Knob : public YControl, public YStyledControl {
    public:
        Knob() : YControl(nullptr, YString("knob")) { controlType = 14; }
        YString GetKnobCaption() const override { return YString("Threshold"); }
        YString GetKnobValueText() const override { return YString("-12.0 dB"); }
    } knob;
    // Small starting values that differ from any plausible text size, so a result left untouched
    // is noticed.
    int32_t width = 5, height = 3;
    style->MeasureKnobTexts(knob, width, height);
    int32_t w = 0, h = 0;
    // Font 6 is what the label "large3" resolves to and font 3 what "small" does. Width and height
    // are each the larger of the two texts, so both fit in the same space.
    style->GetFont(6, &knob).MeasureText(YString("Threshold"), w, h);
    int32_t w2 = 0, h2 = 0;
    style->GetFont(3, &knob).MeasureText(YString("-12.0 dB"), w2, h2);
    EXPECT_EQ(width, std::max(w, w2));
    EXPECT_EQ(height, std::max(h, h2));
    EXPECT_GT(width, 5);
}

} // namespace textured_style_tests
