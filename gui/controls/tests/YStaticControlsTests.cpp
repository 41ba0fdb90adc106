/*
 * Checks controls that show a label: the size they ask for, the text they hold and what they
 * paint. One test shows a window described in XML inside an X11 host and examines captured pixels;
 * the others build controls directly under a context control, or call a colour function alone.
 * Preferred sizes are largely compared with each other, before and after one property changes, so
 * that few expectations depend on the font's exact measures.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/YBitmap.h"
#include "graphics/YLabelContent.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YCheckBox.h"
#include "gui/controls/YStaticControls.h"
#include "gui/core/OpenGLWindowPainter.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLDocument.h"
#include "testing/YControlsTestSupport.h"

namespace StaticControlsTests {

using namespace YControlsTest;

// The item lives on the heap and passes to the caller, while the stream ends with this function.
// The cast only satisfies the stream's constructor: the text passed in is a string literal, so
// nothing may write through the stream.
std::unique_ptr<YXMLItem> Parse(const char* text) {
    auto item = std::make_unique<YXMLItem>();
    YMemoryStream stream(const_cast<char*>(text), int64_t(std::strlen(text)));
    YXMLDocument::LoadStrict(*item, stream);
    return item;
}

// Looks at direct children only and gives null when no id matches. The controls described inside
// the vertical element are found this way from the root, so that element puts no control of its
// own between them.
YControl* Find(YControl& root, const char* id) {
    for (int32_t i = 0; i < root.GetChildCount(); ++i)
        if (root.GetChild(i)->GetId() == id) return root.GetChild(i);
    return nullptr;
}

// The corners are inclusive, hence the minus 1: a control at x 10 that is 20 wide spans 10 to 29.
YRect RectOf(const YControl& c) {
    return {c.totalPosition.x, c.totalPosition.y, c.totalPosition.x + c.size.x - 1,
            c.totalPosition.y + c.size.y - 1};
}

class YStaticControlsTests : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with a host
    // that isn't ready.
    void SetUp() override {
        ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    }
    YX11TestHost host{360, 240};
};

TEST_F(YStaticControlsTests, DescribedTextsReachStaticsLabelsAndButtonsAndShowOnScreen) {
    YEmbeddedWindow w(host, {360, 240});
    const auto element = Parse(R"(<window>
        <vertical>
            <static id="title" text="Compressor"/>
            <label id="gain" text="Compressor"/>
            <multilinestatic id="about" text="Reduces the level of loud passages."/>
            <button id="apply" text="Apply"/>
            <checkbox id="bypass" text="Bypass" check="1"/>
        </vertical></window>)");
    w.root->ReadAttributes(*element);
    struct Case {
        const char* id;
        const char* text;
    };
    for (const Case& c : {Case{"title", "Compressor"}, Case{"gain", "Compressor"},
                          Case{"about", "Reduces the level of loud passages."}, Case{"apply", "Apply"},
                          Case{"bypass", "Bypass"}}) {
        // The cast also requires buttons and check boxes to be YStaticBase controls, so one loop
        // can read all five labels.
        auto* shown = dynamic_cast<YStaticBase*>(Find(*w.root, c.id));
        ASSERT_NE(shown, nullptr) << c.id;
        EXPECT_EQ(shown->GetLabel().GetText().ToUtf8(), c.text) << c.id;
    }
    // A label keeps the style's label space beside the same text.
    auto* title = dynamic_cast<YStaticBase*>(Find(*w.root, "title"));
    auto* gain = dynamic_cast<YStaticBase*>(Find(*w.root, "gain"));
    // Guards the next check: two labels measured without their text could still differ by the
    // expected 6.
    ASSERT_GT(title->GetPreferredSize().x, 40);
    EXPECT_EQ(gain->GetPreferredSize().x - title->GetPreferredSize().x, 6);
    EXPECT_EQ(dynamic_cast<YCheckBox*>(Find(*w.root, "bypass"))->GetState(), 1);
    // Plastic measures the content's least width: a wrapped text's longest word.
    auto* about = dynamic_cast<YStaticBase*>(Find(*w.root, "about"));
    const int32_t natural = about->GetPreferredSize().x;
    about->Set(YControlFlag::Plastic);
    // The sentence has six words, so its longest one takes well under a third of the unwrapped
    // width.
    EXPECT_LT(about->GetPreferredSize().x, natural / 3);
    about->Clear(YControlFlag::Plastic);
    // A wrap width narrower than a label that can wrap: that width and the
    // height wrapped to it; a wider one changes nothing, and no label gets
    // narrower than its longest word.
    const YPoint unwrapped = about->GetPreferredSize();
    about->labelWrapWidth = unwrapped.x / 2;
    const YPoint wrapped = about->GetPreferredSize();
    EXPECT_EQ(wrapped.x, unwrapped.x / 2);
    EXPECT_GT(wrapped.y, unwrapped.y);
    about->labelWrapWidth = unwrapped.x + 10;
    EXPECT_EQ(about->GetPreferredSize(), unwrapped);
    // Zero lifts the limit again. The same control is laid out and painted further down, where a
    // leftover width could change the picture.
    about->labelWrapWidth = 0;
    const YPoint titleSize = title->GetPreferredSize();
    title->labelWrapWidth = 10;
    EXPECT_EQ(title->GetPreferredSize(), titleSize) << "one word";
    title->labelWrapWidth = 0;

    // The window is shown and laid out first, then the host pumps events so that painting can
    // happen before the capture. The positions used to pick pixels are read after that layout.
    ASSERT_TRUE(w.Show());
    w.root->Relayout();
    host.Pump(300);
    const YBitmap shot = host.Capture();
    host.SaveScreenshot(shot, "StaticsLabelsAndButtons");
    for (const char* id : {"title", "gain", "about", "apply", "bypass"}) {
        YControl* c = Find(*w.root, id);
        EXPECT_TRUE(Differs(shot, RectOf(*c), kBackground)) << id << " shows nothing";
    }
    // The button's face covers its corners; the static has no background.
    YControl* apply = Find(*w.root, "apply");
    EXPECT_NE(shot.At(apply->totalPosition.x + 2, apply->totalPosition.y + 2), kBackground);
    EXPECT_EQ(shot.At(title->totalPosition.x + title->size.x - 1, title->totalPosition.y), kBackground);
}

TEST_F(YStaticControlsTests, AVerticalTextTurnsTheLabelIntoItsRotatedImage) {
    YStyledGUI gui;
    // Declared after gui and therefore destroyed before it, since root hangs on the context
    // control of gui's module.
    YControl root(gui.module.GetContextControl(), YString::Static("root"));
    auto* s = new YStatic(&root, YString::Static("v"), YLabelRef(YString::Static("Gain"), 24), false);
    const YPoint flat = s->GetPreferredSize();
    // An empty vertical text leaves the label alone.
    s->SetVerticalText(YString(), true);
    EXPECT_EQ(s->GetPreferredSize(), flat);
    s->SetVerticalText(YString::Static("Gain"), true);
    const YPoint upright = s->GetPreferredSize();
    // Turned upright, the four letters run along the height, so the height has to exceed the
    // width.
    EXPECT_GT(upright.y, upright.x);
    EXPECT_NE(YLabelContent::Of(s->GetLabel()).contentFlags & YLabelContent::kImage, 0);
    // The other direction is the same size, turned the other way.
    s->SetVerticalText(YString::Static("Gain"), false);
    EXPECT_EQ(s->GetPreferredSize(), upright);
}

TEST(YStaticControls, TheContrastBackdropIsTheTextsHueAtFullBrightnessOrBlack) {
    struct Case {
        uint32_t text, backdrop;
    };
    // The last case shows the scaling: the largest channel, 0x60 or 96, goes to 255, so 0x20
    // becomes 32 * 255 / 96 = 85 or 0x55, and 0x40 becomes 170 or 0xAA. Dark grey and black have
    // no hue and give white, while the light grey gives black. The text's alpha is carried over,
    // as the 0x80 case shows.
    for (const Case& c : {Case{0xFF404040, 0xFFFFFFFF}, Case{0xFFC0C0C0, 0xFF000000},
                          Case{0x80000000, 0x80FFFFFF}, Case{0xFF204060, 0xFF55AAFF}})
        EXPECT_EQ(ContrastBackdrop(c.text), c.backdrop) << std::hex << c.text;
}

TEST(YStaticControls, AColourSwatchFillsWithItsColourOrTheStylesAndAsksForOnePixelWithoutALabel) {
    YStyledGUI gui;
    YControl root(gui.module.GetContextControl(), YString::Static("root"));
    auto* swatch = new YColorSwatch(&root, YString::Static("swatch"));
    EXPECT_EQ(swatch->GetPreferredSize(), (YPoint{1, 1}));
    swatch->size = {20, 10};
    // No layout runs in this test, so the client rectangle is set by hand to match the size, with
    // inclusive corners.
    swatch->clientRect = {0, 0, 19, 9};
    struct Case {
        uint32_t own;
        uint32_t shown;
    };
    // Alpha 0 takes the style's colour 1 (the text colour).
    for (const Case& c : {Case{0xFF10C020u, 0xFF10C020u}, Case{0x0010C020u, swatch->GetStyleColor(1)}}) {
        // The second colour has the same RGB as the first and only lacks the alpha, so a painter
        // that ignored alpha would show the green here and not the style's colour.
        swatch->color = c.own;
        YBitmap image(20, 10);
        const uint32_t black = 0xFF000000u;
        // The opaque black ground gives unpainted pixels a known value, so a corner the swatch
        // missed cannot hold the green by chance.
        image.Fill(&black);
        YDrawerToYBitmap target(&image);
        PaintContextDrawer drawer(&target, swatch, {}, 20, 10);
        drawer.SetClipRect({0, 0, 19, 9});
        swatch->Paint(drawer);
        // Two opposite corners show that the fill reaches both ends of the control. Alpha is set
        // in the expected value because the target pixels are opaque.
        EXPECT_EQ(image.At(0, 0), c.shown | 0xFF000000u) << std::hex << c.own;
        EXPECT_EQ(image.At(19, 9), c.shown | 0xFF000000u) << std::hex << c.own;
    }
    swatch->SetLabel(YLabelRef(YString::Static("Red"), 24));
    EXPECT_GT(swatch->GetPreferredSize().x, 1);
}

} // namespace StaticControlsTests
