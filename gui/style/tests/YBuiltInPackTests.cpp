/*
 * Loads the built-in style pack and checks its contents against what a style reads from it:
 * sections, fonts, icon masks, the knob strip and the resource names in its definition. Tests that
 * need a finished style first set up the font library in temporary user folders, then get a style
 * that was given the pack, a size factor and the definition, in that order. The remaining tests
 * read the pack directly and need no fonts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "core/YHashedString.h"
#include "graphics/YAlphaMask.h"
#include "graphics/YBitmap.h"
#include "graphics/YFont.h"
#include "graphics/YTGAImage.h"
#include "gui/core/YStandardIcons.h"
#include "gui/style/YPackStyle.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YFileStream.h"
#include "io/xml/YXMLItem.h"
#include "testing/YBuiltInStylePack.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"

namespace YBuiltInPackTestsDetail {

// The members' order matters: users is built from folder, so folder must come first and is
// destroyed last. The constructor body runs after both, so the font library starts with the
// temporary user folders already in place. Keep an instance alive for as long as the style is
// used.
struct Fonts {
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    Fonts() { YFont::InitializeLibrary(); }
};

// Builds the style from the pack in memory, so no style folder is involved. The settings hold only
// the size factor; they go in before LoadDefinition, which completes the style.
std::unique_ptr<YPackStyle> StyleAt(double resize) {
    auto style = std::make_unique<YPackStyle>();
    style->SetResources(LoadBuiltInStylePack());
    YXMLItem settings;
    YVariant factor;
    factor.SetDouble(resize);
    settings.SetAttribute(YHashedString("Resize"), factor);
    style->LoadSettings(settings);
    style->LoadDefinition(nullptr);
    return style;
}

TEST(YBuiltInPackTests, TheDefinitionReadsWithTheFontsItCarries) {
    Fonts fonts;
    std::unique_ptr<YPackStyle> style = StyleAt(1.0);
    const YResourceLibrary& pack = style->GetResourceLibrary();
    for (const char* section : {"fonts", "controlcheckbox", "window", "panel", "button", "checkbox", "knob",
                                "hscrollbar", "tracker", "menu", "edit", "splitter"})
        EXPECT_NE(pack.FindSubItem(YString::FromUtf8(section)), nullptr) << section;
    // The faces come from the pack, so text measures alike on every machine.
    YFont regular;
    {
        // Reads the same face straight from its font file at size 13, as a reference independent
        // of the pack. The inner scope closes the stream before any text is measured.
        YFileStream face(YString::FromUtf8(YLIB_ROBOTO_REGULAR), YFileStream::kRead);
        regular.LoadFromStream(face, false, false, 13, 13);
    }
    const YString sample("Threshold -24.0 dB");
    // Equal widths show that font 0 is this face at this size. Font 1 must be strictly wider, so
    // the check fails if both fonts ended up as the same face.
    EXPECT_EQ(style->GetFont(0, nullptr).GetTextWidth(sample), regular.GetTextWidth(sample));
    EXPECT_GT(style->GetFont(1, nullptr).GetTextWidth(sample), regular.GetTextWidth(sample));
}

TEST(YBuiltInPackTests, EveryStandardIconIsDrawnInBothSetsAtTheIconSize) {
    Fonts fonts;
    for (const double resize : {1.0, 1.5}) {
        std::unique_ptr<YPackStyle> style = StyleAt(resize);
        const int32_t side = style->GetIconSize().y;
        // At factor 1.5 a side of 13 gives 19.5, and the expected whole size is 20.
        EXPECT_EQ(side, resize > 1 ? 20 : 13);
        for (int32_t icon = 0; icon < kStandardIconCount; ++icon) {
            const YAlphaMask& mask = style->GetIconMask(icon);
            // The size checks are fatal, so a wrong mask ends the test at the first bad icon
            // instead of repeating the failure for the others.
            ASSERT_EQ(mask.GetWidth(), side) << StandardIconName(icon);
            ASSERT_EQ(mask.GetHeight(), side) << StandardIconName(icon);
            int32_t covered = 0;
            // Counts pixels covered by more than about half (129 to 255). At least three are
            // needed, so a blank or barely visible icon fails.
            for (int64_t i = 0; i < mask.GetPixelCount(); ++i) covered += mask.GetBytes()[i] > 128;
            EXPECT_GT(covered, 2) << StandardIconName(icon) << " at " << side;
        }
        // One past the last icon and -1 are both outside the range, and each gives an empty mask
        // rather than a neighbouring icon.
        EXPECT_EQ(style->GetIconMask(kStandardIconCount).GetWidth(), 0);
        EXPECT_EQ(style->GetIconMask(-1).GetWidth(), 0);
    }
}

// An icon of another size than its set's is resampled in the best quality.
TEST(YBuiltInPackTests, AnIconIsResampledToTheIconSizeInTheBestQuality) {
    Fonts fonts;
    std::unique_ptr<YPackStyle> style = StyleAt(1.5);
    ASSERT_EQ(style->GetIconSize().y, 20);
    for (int32_t icon : {3, 111, 126}) {
        YAlphaMask raw;
        char name[24];
        // The number is padded to three digits: icon 3 becomes "stdicon26_003".
        std::snprintf(name, sizeof name, "stdicon26_%03d", int(icon));
        raw.ReadFromStream(style->GetResourceLibrary().FindResource(YString::FromUtf8(name)).OpenStream());
        ASSERT_EQ(raw.GetWidth(), 26) << name;
        YAlphaMask expected;
        expected.ResampleFrom(raw, 20, 20, 2);
        const YAlphaMask& shown = style->GetIconMask(icon);
        // This must be fatal, because std::equal below takes its length from shown alone and would
        // read past the end of a shorter expected mask.
        ASSERT_EQ(shown.GetPixelCount(), expected.GetPixelCount()) << name;
        EXPECT_TRUE(
            std::equal(shown.GetBytes(), shown.GetBytes() + shown.GetPixelCount(), expected.GetBytes()))
            << name;
    }
}

// The cursor names checked run from "cursor00" to "cursor15": adding 100 and dropping the first
// digit pads the number, so kind 7 gives "107" and then "07".
TEST(YBuiltInPackTests, StripsHoldWholeFramesAndTheCursorsAreNotInThePack) {
    std::shared_ptr<YResourceLibrary> pack = LoadBuiltInStylePack();
    YBitmap knob;
    {
        YStyle reader;
        reader.SetResources(pack);
        reader.LoadImage(knob, YString("knob"), false);
    }
    // Guards the division and remainder below against a width of zero.
    ASSERT_GT(knob.GetWidth(), 1);
    // Frames are squares stacked downwards, so the height must be a multiple of the width. A strip
    // 40 wide and 1240 high would hold 31 frames, the fewest the next check accepts.
    EXPECT_EQ(knob.GetHeight() % knob.GetWidth(), 0);
    EXPECT_GT(knob.GetHeight() / knob.GetWidth(), 30);
    // The cursors are the library's own, not the pack's.
    for (int32_t kind = 0; kind < 16; ++kind)
        EXPECT_FALSE(
            pack->HasResource(YString::FromUtf8(("cursor" + std::to_string(100 + kind).substr(1)).c_str())));
}

// Every resource the definition names is in the pack: images, the check-box
// icons, the font files.
TEST(YBuiltInPackTests, EveryResourceTheDefinitionNamesIsInThePack) {
    std::shared_ptr<YResourceLibrary> pack = LoadBuiltInStylePack();
    int32_t named = 0;
    YXMLTreeIterator walk;
    walk.Start(*pack);
    while (walk.Next()) {
        const YXMLItem& item = *walk.Current();
        // Only references count here, so items called "resource" are left out and their own
        // attributes are not taken for names.
        if (item.GetName().ToUtf8() == "resource") continue;
        for (const char* key : {"id", "iconon", "iconoff", "icongrayed"}) {
            const YString name = item.GetAttributeText(YHashedString(key), {});
            if (name.IsEmpty()) continue;
            // Counts references, not distinct names, so the knob counts twice. The total of 3 + 2
            // + 3 + 8 = 16 keeps the test from passing when the walk finds nothing.
            ++named;
            EXPECT_TRUE(pack->HasResource(name)) << item.GetName().ToUtf8() << " names " << name.ToUtf8();
        }
    }
    // Three marks, the knob twice, three icons, eight fonts.
    EXPECT_GE(named, 16);
}

} // namespace YBuiltInPackTestsDetail
