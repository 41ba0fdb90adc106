/*
 * Checks which images of a skin control take on the colour adjustments of its element. One
 * table-driven test loads the same one-colour image into five kinds of control, puts the
 * adjustment on the element or on one of two child elements, and looks at whether the loaded image
 * still has the source colour. The bench registers that image once, and the cases share it, so
 * loading must leave the registered bitmap as it was for the later cases to hold.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "graphics/YFont.h"
#include "gui/core/YControl.h"
#include "gui/core/YWindowsModule.h"
#include "gui/skin/YSkinCategorySelector.h"
#include "gui/skin/YSkinImageButton.h"
#include "gui/skin/YSkinKnob.h"
#include "gui/skin/YSkinSlider.h"
#include "gui/skin/YSkinXYPad.h"
#include "gui/skin/tests/YSkinTestSupport.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"

namespace SkinImageAdjustmentTests {

// A saturated colour: colourising changes its hue.
constexpr uint32_t kSource = 0xFFC04040u;

// The first pixel of the largest image of a list, as painted.
uint32_t PaintedPixel(const YImageVariantList& list) {
    // An empty list gives 0, which differs from the source colour and would pass for an adjusted
    // image, so callers check the count first. One pixel is enough because the source is a single
    // colour.
    if (!list.Count()) return 0;
    return list[list.Count() - 1]->GetBitmap().At(0, 0);
}

struct Bench {
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YWindowsModule module;
    YImageRegistry registry;
    std::unique_ptr<YControl> panel;
    Bench() {
        YFont::InitializeLibrary();
        module.InitializeGUI();
        panel = std::make_unique<YControl>(module.GetContextControl(), YString("panel"));
        auto entry = std::make_unique<YImageEntry>();
        entry->loaded = true;
        entry->bitmap.Create(40, 40);
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 40; ++x) entry->bitmap.At(x, y) = kSource;
        // The registry takes over the entry; the unique pointer is empty after this.
        registry.Set(YString("source"), entry.release());
    }
};

// Takes any item, so the same attributes can go on the element itself or on a child of it.
void Colorize(YXMLItem& item) {
    YSkinTest::SetText(item, "ColorizeEnable", "1");
    YSkinTest::SetText(item, "Colorize", "0000FF");
}

// Makes a new value on every call; the XY pad needs two separate ones.
YValue* Unit() {
    return new YValue(YValueCell<double>(0.5), 0, 1);
}

} // namespace SkinImageAdjustmentTests

using namespace SkinImageAdjustmentTests;

// The element's colour adjustments recolour the images each control loads;
// the slider and the XY pad give their backgrounds a set of their own.
TEST(YSkinImageAdjustmentTests, EachControlAppliesTheAdjustmentsOfItsElementOrItsChildren) {
    Bench b;
    enum Where { kElement, kColorizeChild, kColorizeBgChild };
    struct Case {
        const char* name;
        Where where;
        // The background flag is compared only for the slider and the XY pad. For the other
        // controls the background pointer stays null and the flag is not read.
        bool handleAdjusted, backgroundAdjusted;
    };
    // The two kinds with backgrounds differ: an adjustment on the slider's element reaches both of
    // its images, while on the XY pad's element it reaches only the handle. The child for
    // backgrounds leaves the handle alone in both.
    const Case cases[] = {
        {"knob", kElement, true, false},
        {"imagebutton", kElement, true, false},
        {"categoryselector", kElement, true, false},
        {"slider", kElement, true, true},
        {"slider", kColorizeChild, true, false},
        {"slider", kColorizeBgChild, false, true},
        {"xypad", kElement, true, false},
        {"xypad", kColorizeBgChild, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(int(c.where)));
        // A new element for each case, so that no adjustment is carried over from the case before.
        YXMLItem parent;
        YXMLItem& element = parent.AddSubItem(YString::FromUtf8(c.name));
        YSkinTest::SetText(element, "size", "40,40");
        YSkinTest::SetText(element, "image", "source");
        YSkinTest::SetText(element, "imagebg", "source");
        if (c.where == kElement) Colorize(element);
        if (c.where == kColorizeChild) Colorize(element.AddSubItem(YString("colorize")));
        if (c.where == kColorizeBgChild) Colorize(element.AddSubItem(YString("colorizebg")));
        const YImageVariantList* handle = nullptr;
        const YImageVariantList* background = nullptr;
        // The two list pointers lead into the control, so it is held here, outside the branches,
        // until the checks are done. It is destroyed at the end of the pass, before the bench's
        // panel.
        std::unique_ptr<YControl> made;
        const std::string name = c.name;
        if (name == "knob") {
            auto* knob = new YSkinKnob(b.panel.get(), YString("k"), Unit(), true);
            // Owned before the skin is read, so an exception from the read does not leak the
            // control.
            made.reset(knob);
            knob->ReadSkin(element, &b.registry);
            handle = &knob->image;
        } else if (name == "imagebutton") {
            auto* button = new YSkinImageButton(b.panel.get(), YString("b"), Unit(), true);
            made.reset(button);
            button->ReadSkin(element, &b.registry);
            handle = &button->image;
        } else if (name == "categoryselector") {
            auto* selector = new YSkinCategorySelector(b.panel.get(), YString("c"), Unit(), true);
            made.reset(selector);
            selector->ReadSkin(element, &b.registry);
            handle = &selector->image;
        } else if (name == "slider") {
            auto* slider = new YSkinSlider(b.panel.get(), YString("s"), Unit(), true);
            made.reset(slider);
            slider->ReadSkin(element, &b.registry);
            handle = &slider->image;
            background = &slider->imageBg;
        } else {
            // The last branch takes every name not matched above, which in this table is only the
            // XY pad; a new kind of control needs a branch of its own.
            auto* pad = new YSkinXYPad(b.panel.get(), YString("p"), Unit(), Unit(), true, true);
            made.reset(pad);
            pad->ReadSkin(element, &b.registry);
            handle = &pad->image;
            background = &pad->imageBg;
        }
        ASSERT_GT(handle->Count(), 0);
        // The exact result colour is not checked, only whether it moved away from the source.
        EXPECT_EQ(PaintedPixel(*handle) != kSource, c.handleAdjusted) << std::hex << PaintedPixel(*handle);
        if (background) {
            ASSERT_GT(background->Count(), 0);
            EXPECT_EQ(PaintedPixel(*background) != kSource, c.backgroundAdjusted)
                << std::hex << PaintedPixel(*background);
        }
    }
}
