/*
 * Tests how a style is loaded from resources, settings and a definition, and what it then answers
 * for colours, metrics, fonts, icons, images and window scales. Most tests edit the library from
 * Definition() and pass it to Loaded(), which runs the three loading steps in their required
 * order; others build library bytes with LibraryOf and load those. The window tests put a style
 * into a module through StyledModule and open native windows on an X server. Process-wide state,
 * such as the server's DPI and the colour scheme source, is put back so that later tests start
 * from the defaults.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/YException.h"
#include "core/YHashedString.h"
#include "graphics/YFont.h"
#include "graphics/YPNGImage.h"
#include "gui/core/YControl.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "gui/style/YColorSchemeSource.h"
#include "gui/style/YPackStyle.h"
#include "gui/style/YStyle.h"
#include "gui/style/tests/YStyleTestPack.h"
#include "io/module/YGlobalRegistry.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLItem.h"
#include "platform/X11Display.h"
#include "platform/X11TestInput.h"
#include "runtime/YFile.h"
#include "testing/YExpectThrows.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Stores the value as text even when it looks like a number, so a test can give a setting such as
// InvertColors as "1".
void SetText(YXMLItem& item, const char* key, const char* text) {
    YVariant v;
    v.SetText(YString::FromUtf8(text));
    item.SetAttribute(YHashedString(key), v);
}

void SetNumber(YXMLItem& item, const char* key, double number) {
    YVariant v;
    v.SetDouble(number);
    item.SetAttribute(YHashedString(key), v);
}

// The marker lets a test tell an attribute that was removed from one that is present but empty.
std::string TextOf(const YXMLItem& item, const char* key) {
    const YXMLAttribute* a = item.FindAttribute(YHashedString(key));
    return a ? a->GetValue().GetString().ToUtf8() : std::string("(absent)");
}

// A definition with the required fonts in an installed face; attributes of
// the root are set by the caller.
std::shared_ptr<YResourceLibrary> Definition() {
    auto library = std::make_shared<YResourceLibrary>();
    YXMLItem& fonts = library->AddSubItem(YString("fonts"));
    // There is no "large4" here, so font 7 has to be derived from "large3"; the scaling test
    // relies on that.
    for (const char* name : {"normal", "bold", "italic", "small", "large1", "large2", "large3"}) {
        YXMLItem& font = fonts.AddSubItem(YString::FromUtf8(name));
        SetNumber(font, "height", 10);
        SetText(font.AddSubItem(YString("face")), "name", "DejaVu Sans");
    }
    return library;
}

// The fonts scan and its cache stay in a temporary user folder.
struct FontFolders {
    // The order of the members matters: the folder exists before the user folders are pointed at
    // it, and they are put back before it is removed. The constructor body runs after both, so the
    // font library already starts in the temporary folder.
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    FontFolders() { YFont::InitializeLibrary(); }
};

// A style loaded from the definition with the settings applied.
std::unique_ptr<YStyle> Loaded(const YXMLItem& settings,
                               std::shared_ptr<YResourceLibrary> definition = Definition()) {
    // LoadSettings and LoadDefinition both throw until resources are set, and the settings come
    // before the definition because its sizes and colours depend on them. The default argument is
    // evaluated on each call, so two styles loaded this way do not share a library.
    auto style = std::make_unique<YStyle>();
    style->SetResources(std::move(definition));
    style->LoadSettings(settings);
    style->LoadDefinition(nullptr);
    return style;
}

// One row of settings with what the style should store for them and what it should use.
struct SettingsCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> texts;
    double resize; // NaN: no "Resize"
    double storedResize;
    const char* storedMainColor0;
    // Written with alpha first, while the stored text has it last: "FF800080" takes effect as
    // 0x80FF8000. For inversion, 204060 has brightness 96, which becomes 255 - 96 = 159; the other
    // channels grow in proportion, 32 to 53 and 64 to 106, which gives 356A9F.
    uint32_t mainColor0InEffect;
    const char* storedInvert;
};

TEST(YStyleTests, SettingsGoThroughTheDefinitionAndComeBackAsTheyWereSetWithResizeBounded) {
    FontFolders fonts;
    // The size factor has two kinds of limit. A usable but extreme value goes to the nearest
    // bound, 5.0 to 3.0 and 0.3 to 0.6, while a value below 0.1, zero, a negative or an infinite
    // one counts as not given and becomes 1.0.
    const SettingsCase cases[] = {
        {"nothing set", {}, kNaN, 1.0, "7F7F7FFF", 0xFF7F7F7F, "0"},
        {"six digits", {{"MainColor0", "FF8000"}}, 1.5, 1.5, "FF8000FF", 0xFFFF8000, "0"},
        {"eight digits", {{"MainColor0", "FF800080"}}, 1.0, 1.0, "FF800080", 0x80FF8000, "0"},
        // Stored as set, in effect inverted in brightness with the same hue.
        {"inverted",
         {{"MainColor0", "204060"}, {"InvertColors", "1"}},
         1.0,
         1.0,
         "204060FF",
         0xFF356A9F,
         "1"},
        {"black inverted",
         {{"MainColor0", "000000"}, {"InvertColors", "1"}},
         1.0,
         1.0,
         "000000FF",
         0xFFFFFFFF,
         "1"},
        {"above the window range", {}, 5.0, 3.0, "7F7F7FFF", 0xFF7F7F7F, "0"},
        {"below the window range", {}, 0.3, 0.6, "7F7F7FFF", 0xFF7F7F7F, "0"},
        {"below 0.1", {}, 0.05, 1.0, "7F7F7FFF", 0xFF7F7F7F, "0"},
        {"zero", {}, 0.0, 1.0, "7F7F7FFF", 0xFF7F7F7F, "0"},
        {"infinite", {}, kInfinity, 1.0, "7F7F7FFF", 0xFF7F7F7F, "0"},
        {"negative", {}, -2.0, 1.0, "7F7F7FFF", 0xFF7F7F7F, "0"},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.name);
        YXMLItem settings;
        for (const auto& [key, text] : c.texts) SetText(settings, key, text);
        // NaN marks the rows without a size, as 0 is itself one of the tested values. It has to be
        // found with isnan because NaN compares unequal even to itself.
        if (!std::isnan(c.resize)) SetNumber(settings, "Resize", c.resize);
        std::unique_ptr<YStyle> style = Loaded(settings);
        EXPECT_DOUBLE_EQ(style->GetResize(), c.storedResize);
        // The scale is the size factor alone here; in the window tests further down it is
        // multiplied by the scale of the window.
        EXPECT_DOUBLE_EQ(style->GetScale(), c.storedResize);
        EXPECT_EQ(style->GetMainColor(0).GetValue(), c.mainColor0InEffect);

        YXMLItem stored;
        ASSERT_TRUE(style->StoreSettings(stored));
        EXPECT_EQ(TextOf(stored, "MainColor0"), c.storedMainColor0);
        EXPECT_EQ(TextOf(stored, "InvertColors"), c.storedInvert);
        // Resize is stored even when the settings gave none, as in the first row, where 1.0 is
        // expected.
        EXPECT_DOUBLE_EQ(stored.FindAttribute(YHashedString("Resize"))->GetValue().GetDouble(),
                         c.storedResize);
        EXPECT_EQ(TextOf(stored, "ColorScheme"), "0");
        // Both the stored and the given settings describe the style it is.
        EXPECT_TRUE(style->MatchesSettings(stored));
        // The settings as given must match although the style may run at another size: a Resize of
        // 5.0 matches the style that was bounded to 3.0. An item without attributes matches too.
        EXPECT_TRUE(style->MatchesSettings(settings));
        // And a style loaded from the stored ones is the same style.
        EXPECT_TRUE(Loaded(stored)->MatchesSettings(settings));
    }
}

TEST(YStyleTests, SettingsThatDifferInAnyAppliedValueDoNotMatch) {
    FontFolders fonts;
    YXMLItem settings;
    SetText(settings, "MainColor2", "FF0000FF");
    SetNumber(settings, "Resize", 1.5);
    std::unique_ptr<YStyle> style = Loaded(settings);
    // Each row adds or replaces one value in settings that otherwise equal those of the style.
    const struct {
        const char* name;
        const char* key;
        const char* text;
        bool matches;
    } cases[] = {
        {"only the alpha differs", "MainColor2", "FF000080", false},
        {"another size", "Resize", "1.6", false},
        {"inverted", "InvertColors", "1", false},
        {"upper case", "EnableUpperCase", "1", false},
        {"an absent colour counts as equal", "Style", "Neon", true},
        {"another scheme number is not compared", "ColorScheme", "3", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        YXMLItem other;
        SetText(other, "MainColor2", "FF0000FF");
        SetNumber(other, "Resize", 1.5);
        // Set last, so that a row for MainColor2 or Resize replaces the equal value set just
        // before.
        SetText(other, c.key, c.text);
        EXPECT_EQ(style->MatchesSettings(other), c.matches);
    }
    // The style has a red MainColor2 and this item names no colour at all, yet they match: what
    // the settings leave out is not counted as a difference.
    YXMLItem onlySize;
    SetNumber(onlySize, "Resize", 1.5);
    EXPECT_TRUE(style->MatchesSettings(onlySize));
}

TEST(YStyleTests, WithoutResourcesSettingsAndDefinitionFailAndChangeNothing) {
    YStyle style;
    YXMLItem settings;
    SetText(settings, "MainColor0", "FF0000");
    // All three steps fail with the same message, so the missing resources are noticed before the
    // settings or the module are looked at.
    ExpectThrows([&] { style.LoadSettings(settings); }, "Style resources have not been loaded.");
    ExpectThrows([&] { style.StoreSettings(settings); }, "Style resources have not been loaded.");
    ExpectThrows([&] { style.LoadDefinition(nullptr); }, "Style resources have not been loaded.");
    EXPECT_EQ(TextOf(settings, "MainColor0"), "FF0000");
    // StoreSettings was given this same item, so a count of 1 shows that it threw before writing
    // into it.
    EXPECT_EQ(settings.GetAttributeCount(), 1);
    // No scheme has been chosen yet, which reads as -1 and not as scheme 0.
    EXPECT_EQ(style.GetColorScheme(), -1);
}

TEST(YStyleTests, ADefinitionWithoutItsFontsIsRefused) {
    FontFolders fonts;
    ExpectThrows([] { Loaded(YXMLItem(), std::make_shared<YResourceLibrary>()); },
                 "Could not find required subitem (fonts).");
    // Definition() makes a new library each time, so removing "bold" here affects no other style.
    // The fonts group is still there, and the message therefore names the missing font and not the
    // group.
    auto withoutBold = Definition();
    withoutBold->FindSubItem(YString("fonts"))->RemoveSubItems(YString("bold"));
    ExpectThrows([&] { Loaded(YXMLItem(), withoutBold); }, "Could not find required subitem (bold).");
}

// The colour schemes of one style, as the preset library would keep them.
class SchemeShelf : public YColorSchemeSource {
public:
    // Preset type and index of each request, in order. A request is noted before it is answered,
    // so one that ends in an exception is seen as well.
    std::vector<std::pair<std::string, int32_t>> asked;
    void LoadScheme(const YString& presetType, int32_t index, YXMLItem& item) override {
        asked.emplace_back(presetType.ToUtf8(), index);
        // Only scheme 0 of Neon exists. The throw stands for a preset that is not in the library,
        // and ApplyColorScheme has to catch it.
        if (presetType.ToUtf8() != "StyleSettings_Neon" || index != 0)
            ThrowYException(YString("Preset hasn't been found."));
        SetText(item, "MainColor0", "102030");
        SetText(item, "InvertColors", "1");
    }
};

TEST(YStyleTests, AColourSchemeThatCannotBeReadLeavesTheDefinitionsColours) {
    SchemeShelf shelf;
    // The source is installed by pointer for the whole process, so it has to be taken out again
    // before the shelf goes out of scope. The checks in between are EXPECTs, which do not leave
    // the test early.
    YColorSchemeSource::Install(&shelf);
    // An empty style name asks for the schemes of Neon, so the first row finds one, while "Dark"
    // asks under its own name and gets nothing.
    const struct {
        const char* name;
        const char* style;
        const char* scheme;
        const char* mainColor0;
        const char* invert;
        bool asksTheShelf;
    } cases[] = {
        {"the scheme of the default style", "", "0", "102030", "1", true},
        {"past the last scheme", "", "1", "(absent)", "(absent)", true},
        {"another style's schemes", "Dark", "0", "(absent)", "(absent)", true},
        // A negative number names no scheme: the shelf is not asked.
        {"negative", "", "-1", "(absent)", "(absent)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shelf.asked.clear();
        YXMLItem settings;
        SetText(settings, "Style", c.style);
        SetText(settings, "SetDefaultColors", "1");
        SetText(settings, "ColorScheme", c.scheme);
        // These colours must not survive the call. They are replaced by those of the scheme, or
        // removed when there is no scheme to read, so that the colours of the definition apply and
        // not leftovers from earlier settings.
        SetText(settings, "MainColor0", "FFFFFF");
        SetText(settings, "InvertColors", "0");
        YStyle::ApplyColorScheme(settings);
        EXPECT_EQ(TextOf(settings, "MainColor0"), c.mainColor0);
        EXPECT_EQ(TextOf(settings, "InvertColors"), c.invert);
        // The request for default colours itself stays in the settings, also after a failed
        // lookup.
        EXPECT_EQ(TextOf(settings, "SetDefaultColors"), "1");
        EXPECT_EQ(!shelf.asked.empty(), c.asksTheShelf);
    }
    YColorSchemeSource::Install(nullptr);
    // Without a source every scheme is missing.
    YXMLItem settings;
    SetText(settings, "SetDefaultColors", "1");
    SetText(settings, "ColorScheme", "0");
    SetText(settings, "MainColor0", "FFFFFF");
    YStyle::ApplyColorScheme(settings);
    EXPECT_EQ(TextOf(settings, "MainColor0"), "(absent)");
}

TEST(YStyleTests, LookupsOutsideTheirTablesGiveTheNeutralEntry) {
    FontFolders fonts;
    auto definition = Definition();
    // The shadow alphas 90 and 40 come back below for control kinds 5 and 0; kinds without an
    // entry give 0.
    YXMLItem& rendering = definition->AddSubItem(YString("contentrendering"));
    SetNumber(rendering.AddSubItem(YString("display")), "textshadowalpha", 90);
    SetNumber(rendering.AddSubItem(YString("empty")), "textshadowalpha", 40);
    SetText(*definition, "DefLayoutSpace", "7");
    // With this at 0 the text colour follows MainColor2, which is why colour 0 is expected to be
    // 0xFFC8C8C8 below.
    SetText(*definition, "NoColor2ForTextAndShapes", "0");
    SetText(*definition, "MainColor2", "C8C8C8");
    std::unique_ptr<YStyle> style = Loaded(YXMLItem(), definition);

    // The addresses are compared, so an unknown font number has to give font 0 itself and not an
    // equal copy. The smallest int32_t is included because its sign cannot be flipped in that
    // type.
    for (int32_t font : {-1, 8, 12, std::numeric_limits<int32_t>::min()}) {
        SCOPED_TRACE(font);
        EXPECT_EQ(&style->GetFont(font, nullptr), &style->GetFont(0, nullptr));
    }
    // Font 7 is the last valid number, next to the 8 that falls back above.
    EXPECT_NE(&style->GetFont(7, nullptr), &style->GetFont(0, nullptr));
    EXPECT_EQ(style->GetMetric(4), 7);
    // Unknown metrics give 0, whereas unknown colours and fonts fall back to entry 0 of their
    // table.
    for (int32_t metric : {-1, 50, 1000}) EXPECT_EQ(style->GetMetric(metric), 0) << metric;
    for (int32_t colour : {-1, 5, 99})
        EXPECT_EQ(style->GetColor(colour, nullptr, 1), style->GetColor(0, nullptr, 1));
    EXPECT_EQ(style->GetColor(0, nullptr, 1).GetValue(), 0xFFC8C8C8u);
    EXPECT_EQ(style->GetMainColor(9), style->GetMainColor(0));

    YControl control(nullptr, YString("probe"));
    const struct {
        int32_t kind;
        uint8_t shadow;
    } kinds[] = {{5, 90}, {0, 40}, {24, 0}, {25, 0}, {-1, 0}, {1000, 0}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        // One control is reused and only its kind is overwritten, so kinds that belong to no
        // control class can be tried as well.
        control.controlType = k.kind;
        EXPECT_EQ(style->GetTextShadowAlpha(control), k.shadow);
        EXPECT_EQ(style->GetDefaultLayoutBorder(k.kind), (YPoint{0, 0}));
    }
    for (int32_t icon : {-1, 138, 100000}) {
        SCOPED_TRACE(icon);
        EXPECT_EQ(style->GetIconMask(icon).GetWidth(), 0);
        EXPECT_EQ(style->GetIconMask(icon).GetHeight(), 0);
    }
    // The icon size is known even though this definition brings no icons.
    EXPECT_EQ(style->GetIconSize(), (YPoint{13, 13}));
}

// An icon whose bytes cannot be decoded shows nothing and is read again on
// the next request: a pack mended meanwhile shows it.
TEST(YStyleTests, AnIconThatFailedToDecodeIsReadAgainNextTime) {
    FontFolders fonts;
    // A mask is the tag, four 32-bit words of which the first two are width and height, and one
    // coverage byte for each pixel: here 4 + 16 + 169 = 189 bytes.
    std::string icon = "MASK";
    for (const int32_t word : {13, 13, 0, 0}) icon.append(reinterpret_cast<const char*>(&word), sizeof word);
    icon.append(13 * 13, '\xFF');
    std::unique_ptr<YStyle> style = std::make_unique<YStyle>();
    YStyleTestPack::LoadPack(*style, YStyleTestPack::PackLibrary({{"stdicon13_003", icon}}));
    style->LoadSettings(YXMLItem());
    style->LoadDefinition(nullptr);
    ASSERT_EQ(style->GetIconSize().y, 13);
    // This stream works on the bytes held by the style's own library, so writing to it changes
    // what the next read of the icon finds. The damage is done after LoadDefinition and still
    // shows, which means that icons are decoded on request and not while the definition loads.
    YMemoryStream& bytes =
        style->GetResourceLibrary().FindResource(YString("stdicon13_003")).AttachMemoryStream();
    bytes.Write("XXXX", 4);
    EXPECT_EQ(style->GetIconMask(3).GetWidth(), 0) << "a damaged icon";
    // The first write moved the position behind the tag; without going back, the second one would
    // overwrite the width and leave the tag damaged.
    bytes.Seek(0, 0);
    bytes.Write("MASK", 4);
    EXPECT_EQ(style->GetIconMask(3).GetWidth(), 13) << "read again once mended";
    // The coverage is checked too, so a mask with the right size but empty content would not pass.
    EXPECT_EQ(style->GetIconMask(3).GetBytes()[0], 0xFF);
}

TEST(YStyleTests, TheDefinitionScalesItsMetricsAndFontsAndDerivesItsColours) {
    FontFolders fonts;
    // Lengths are multiplied and rounded, with ties going to the even number: at 1.25 a length of
    // 10 is 12.5 and becomes 12, and at 1.5 the icon's 13 is 19.5 and becomes 20. The layout space
    // does not follow this product, being 1 at one and 3 at twice.
    const struct {
        const char* name;
        double resize;
        int32_t layoutSpace, gridSpace, scaled10, icon;
        float fontHeight;
    } scales[] = {
        {"within 1% of one", 1.005, 1, 8, 10, 13, 10.0f},
        {"a tie goes to the even neighbour", 1.25, 1, 10, 12, 16, 12.0f},
        {"half again", 1.5, 2, 12, 15, 20, 15.0f},
        {"twice", 2.0, 3, 16, 20, 26, 20.0f},
    };
    for (const auto& s : scales) {
        SCOPED_TRACE(s.name);
        YXMLItem settings;
        SetNumber(settings, "Resize", s.resize);
        std::unique_ptr<YStyle> style = Loaded(settings);
        EXPECT_EQ(style->GetMetric(4), s.layoutSpace);
        EXPECT_EQ(style->GetMetric(5), s.gridSpace);
        EXPECT_EQ(style->ScaleX(10), s.scaled10);
        EXPECT_EQ(style->GetIconSize().y, s.icon);
        // Font heights are rounded like lengths, so 12.5 gives 12. The large font checked next is
        // tripled before it is rounded: at 1.25 it is 37.5 and becomes 38, not three times 12.
        EXPECT_FLOAT_EQ(float(style->GetFont(0, nullptr).height), s.fontHeight);
        // The missing "large4" is "large3" at three times its size.
        EXPECT_FLOAT_EQ(float(style->GetFont(7, nullptr).height), float(style->ScaleY(30)));
        EXPECT_TRUE(style->GetFont(0, nullptr).HasFace());
    }

    // A dark colour is lifted to full brightness and keeps its hue: 102030 has brightness 48, so
    // each channel is multiplied by 255/48, which gives 85, 170 and 255, or 55AAFF. Black has no
    // hue to keep and becomes white, and the light colour stays as it is.
    const struct {
        const char* name;
        const char* mainColor2;
        uint32_t text;
    } colours[] = {
        {"light", "C8A080", 0xFFC8A080},
        {"dark", "102030", 0xFF55AAFF},
        {"black", "000000", 0xFFFFFFFF},
    };
    for (const auto& c : colours) {
        SCOPED_TRACE(c.name);
        auto definition = Definition();
        SetText(*definition, "NoColor2ForTextAndShapes", "0");
        SetText(*definition, "AutoColorInvertLimit", "0");
        SetText(*definition, "MainColor2", c.mainColor2);
        std::unique_ptr<YStyle> style = Loaded(YXMLItem(), definition);
        EXPECT_EQ(style->GetColor(0, nullptr, 1).GetValue(), c.text);
        EXPECT_EQ(style->GetColor(1, nullptr, 1).GetValue(), c.text);
        // The definition gives this limit as 0, and it reads back as 128.
        EXPECT_EQ(style->GetMetric(YStyle::kAutoColorInvertLimit), 128);
        // Without "colors" the signal colours are greys at the text value.
        const uint8_t value = std::max({uint8_t(c.text >> 16), uint8_t(c.text >> 8), uint8_t(c.text)});
        // For C8A080 the largest channel is 200, so the expected grey is C8C8C8.
        EXPECT_EQ(style->GetColor(2, nullptr, 1), YColor(value, value, value));
    }
}

TEST(YStyleTests, StateAlphasAndTheVeilColourFollowTheDefinition) {
    FontFolders fonts;
    auto definition = Definition();
    YXMLItem& colors = definition->AddSubItem(YString("colors"));
    SetNumber(colors, "disabledalpha", 0.5);
    SetNumber(colors, "clickedalpha", 0.5);
    SetText(*definition, "MainColor4", "11223380");
    std::unique_ptr<YStyle> style = Loaded(YXMLItem(), definition);
    YControl control(nullptr, YString("probe"));
    // Each state factor is applied on top of the other and fractions are dropped: 255 x 0.5 gives
    // 127, and disabled and clicked together give 63. A state without the kEnabled bit counts as
    // disabled, so 0 is the plain disabled state.
    const struct {
        uint8_t state;
        uint8_t alpha;
    } states[] = {{YStyle::kEnabled, 255},
                  {0, 127},
                  {YStyle::kEnabled | YStyle::kClicked, 127},
                  {YStyle::kClicked, 63}};
    for (const auto& s : states) {
        SCOPED_TRACE(int(s.state));
        EXPECT_EQ(style->GetColor(0, &control, s.state).GetAlpha(), s.alpha);
    }
    // Without a control no state alpha applies.
    EXPECT_EQ(style->GetColor(0, nullptr, 0).GetAlpha(), 255);
    // Main colour 4 has alpha 0x80 here, and the veil takes half of it, 0x40, with the colour
    // itself unchanged.
    EXPECT_EQ(style->GetVeilColor().GetValue(), 0x40112233u);

    // On the light shape colour a colour 140 or more below white is lifted
    // to full brightness with at most half saturation.
    const YColor dark(115, 20, 20);
    const YColor lifted = style->ApplyStateToColor(dark, control, YStyle::kEnabled);
    uint8_t hue, saturation, value;
    lifted.ToHSV(hue, saturation, value);
    EXPECT_EQ(value, 255);
    EXPECT_LE(saturation, 128);
    EXPECT_EQ(style->ApplyStateToColor(YColor(116, 20, 20), control, YStyle::kEnabled), YColor(116, 20, 20));
    // The state alpha also applies to a colour that was not lifted.
    EXPECT_EQ(style->ApplyStateToColor(YColor(116, 20, 20), control, 0).GetAlpha(), 127);
}

using Bytes = std::string;

// Low byte first, the order that the library header and the masks built below are written in.
Bytes Word32(uint32_t value) {
    return Bytes{char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

Bytes PNGOf(int32_t width, int32_t height, uint32_t colour) {
    YBitmap bitmap;
    bitmap.Create(width, height);
    bitmap.Fill(&colour);
    YMemoryStream out;
    WritePNGImage(bitmap, out);
    return Bytes(reinterpret_cast<const char*>(out.GetData()), size_t(out.GetSize()));
}

// The size of the coverage data follows from width and height, so a mask made here is complete; a
// test that needs a damaged one puts its bytes together by hand.
Bytes MaskOf(int32_t width, int32_t height, uint8_t coverage) {
    return "MASK" + Word32(width) + Word32(height) + Word32(0) + Word32(0) +
           Bytes(size_t(width * height), char(coverage));
}

// A style library in its file layout: the definition's fonts and the named
// resources, one after another in the data area.
Bytes LibraryOf(const std::vector<std::pair<std::string, Bytes>>& resources) {
    std::string definitions = "<style><fonts>";
    for (const char* name : {"normal", "bold", "italic", "small", "large1", "large2", "large3"})
        definitions += std::string("<") + name + " height=\"10\"><face name=\"DejaVu Sans\"/></" + name + ">";
    definitions += "</fonts><resources>";
    Bytes data;
    for (const auto& [id, bytes] : resources) {
        // data.size() is read before the resource is appended, so each offset is the sum of the
        // sizes before it, counted from the start of the data area.
        definitions += "<resource id=\"" + id + "\" offset=\"" + std::to_string(data.size()) + "\" size=\"" +
                       std::to_string(bytes.size()) + "\"/>";
        data += bytes;
    }
    definitions += "</resources></style>";
    // The two sizes in the header are byte counts, and they tell the reader where the XML ends and
    // the data area begins.
    return Word32(0) + Word32(uint32_t(definitions.size())) + Word32(uint32_t(data.size())) + definitions +
           data;
}

// Goes through the style's own stream loading, unlike YStyleTestPack::LoadPack, which fills a
// resource library first and hands that over.
void LoadInto(YStyle& style, const Bytes& library) {
    YMemoryStream stream(const_cast<char*>(library.data()), int64_t(library.size()));
    style.LoadResources(stream);
}

// The window code asks any style for its veil through the base: the neutral
// style has none, a loaded style gives main colour 4 at half its alpha.
TEST(YStyleTests, TheVeilColourIsAQueryOfEveryStyle) {
    FontFolders fonts;
    EXPECT_EQ(YStyleBase::Default().GetVeilColor().GetValue(), 0u);
    struct Case {
        const char* mainColor4;
        uint32_t veil;
    };
    // Half the alpha is rounded up: 255 gives 128 and 1 gives 1, so only a fully transparent main
    // colour gives a fully transparent veil.
    for (const Case& c : {Case{"0E1116FF", 0x800E1116u}, Case{"0E111600", 0x000E1116u},
                          Case{"0E111601", 0x010E1116u}, Case{"0E1116C0", 0x600E1116u}}) {
        auto definition = Definition();
        SetText(*definition, "MainColor4", c.mainColor4);
        std::unique_ptr<YStyle> style = Loaded(YXMLItem(), definition);
        // Asked through the base class, as a caller that knows nothing of YStyle would do it.
        const YStyleBase& base = *style;
        EXPECT_EQ(base.GetVeilColor().GetValue(), c.veil) << c.mainColor4;
    }
}

TEST(YStyleTests, ImagesAndMasksComeFromTheStyleResourcesAndAMissingOrDamagedOneIsEmpty) {
    FontFolders fonts;
    // One good and one damaged resource of each kind. "cut" ends after the width, so its tag is
    // right and only reading the rest of the header fails.
    const Bytes library = LibraryOf({{"bitmapyes", PNGOf(8, 4, 0xFF00FF00u)},
                                     {"bitmapno", "neither PNG nor YIMG"},
                                     {"good", MaskOf(6, 4, 200)},
                                     {"cut", "MASK" + Word32(6)}});
    const struct {
        const char* name;
        double resize;
        int32_t width, height;
    } scales[] = {{"at one", 1.0, 8, 4},
                  {"kept up to 1.5", 1.25, 8, 4},
                  {"resampled at 1.5", 1.5, 12, 6},
                  {"resampled below one", 0.75, 6, 3}};
    for (const auto& c : scales) {
        SCOPED_TRACE(c.name);
        YStyle style;
        LoadInto(style, library);
        YXMLItem settings;
        SetNumber(settings, "Resize", c.resize);
        style.LoadSettings(settings);
        // The damaged "bitmapno" fails the definition's message bitmaps.
        ExpectThrows([&] { style.LoadDefinition(nullptr); }, "Could not read the required data from stream.");
        YBitmap bitmap;
        // The last argument asks for the size of the style's scale; with false the image comes in
        // its own size, whatever the scale.
        style.LoadImage(bitmap, YString("bitmapyes"), true);
        EXPECT_EQ(bitmap.GetWidth(), c.width);
        EXPECT_EQ(bitmap.GetHeight(), c.height);
        EXPECT_EQ(bitmap.GetFlags() & YImage::kScalable, 0);
        style.LoadImage(bitmap, YString("bitmapyes"), false);
        EXPECT_EQ(bitmap.GetWidth(), 8);
        // The bitmap still holds the image from before, so the 1 x 1 result shows that a missing
        // resource replaces it and does not leave it as it was.
        style.LoadImage(bitmap, YString("absent"), false);
        EXPECT_EQ(bitmap.GetWidth(), 1);
        EXPECT_EQ(bitmap.GetHeight(), 1);

        YAlphaMask mask;
        style.LoadMask(mask, YString("good"), true);
        // Masks have no range in which they keep their size. At 1.25 this one is scaled from 6 to
        // 7.5, rounded to 8, where the bitmap above stays at 8 x 4.
        EXPECT_EQ(mask.GetWidth(), style.ScaleX(6));
        // A mask cut off in its header leaves nothing of the mask before.
        style.LoadMask(mask, YString("cut"), false);
        EXPECT_EQ(mask.GetWidth(), 0);
        // Loaded again so that the mask is filled before the absent one is tried; otherwise the
        // width of 0 could be left over from the cut mask. An absent mask is empty, unlike an
        // absent bitmap, which is 1 x 1.
        style.LoadMask(mask, YString("good"), false);
        style.LoadMask(mask, YString("absent"), false);
        EXPECT_EQ(mask.GetWidth(), 0);
    }
    // The same pack without the damaged bitmap. Missing message bitmaps do not stop the definition
    // from loading, only an unreadable one does, and no settings need to be loaded first.
    YStyle style;
    LoadInto(style, LibraryOf({{"bitmapyes", PNGOf(8, 4, 0xFF00FF00u)}}));
    style.LoadDefinition(nullptr);
    EXPECT_EQ(style.GetMessageBitmap(0).GetWidth(), 8);
    // A message bitmap that the pack lacks is a 1 x 1 placeholder, while a number outside the
    // table gives a bitmap of width 0.
    EXPECT_EQ(style.GetMessageBitmap(4).GetWidth(), 1);
    for (int32_t index : {-1, 5}) EXPECT_EQ(style.GetMessageBitmap(index).GetWidth(), 0) << index;
}

// A style whose folder is a temporary one (its own is the plug-in's folder).
class FolderStyle : public YStyle {
public:
    YString folder;
    // ListStyles takes its folder from this method, so overriding it is enough to point the
    // listing elsewhere.
    YString GetStylePath() const override { return folder; }
};

TEST(YStyleTests, TheStyleNamesAreTheYstyleFilesOfTheStyleFolder) {
    YTemporaryFolder folder;
    FolderStyle style;
    style.folder = folder.Text();
    // The extension counts in any case, but only at the end of the name, which rules out
    // "Dark.ystyle.bak".
    for (const char* name : {"Neon.ystyle", "Classic.YSTYLE", "notes.txt", "Dark.ystyle.bak"})
        std::ofstream(folder.TextOf(name).ToUtf8()) << "x";
    // A folder with the right extension must not be listed as a style.
    YFile::CreateDirectory(folder.TextOf("Folder.ystyle"));
    const YStringArray names = style.ListStyles();
    ASSERT_EQ(names.Count(), 2);
    // Neon was created first, so the names have to come back sorted, and without their extension.
    EXPECT_EQ(names[0].ToUtf8(), "Classic");
    EXPECT_EQ(names[1].ToUtf8(), "Neon");
    // The plug-in's own folder by default.
    YWindowsModule module;
    module.Initialize();
    YStyle owned;
    // The default path depends on the owner: it is the folder that the library of this module lies
    // in.
    owned.ownerModule = &module;
    EXPECT_EQ(owned.GetStylePath().ToUtf8(), YFile::GetDirectory(module.GetLibraryPath()).ToUtf8());
}

TEST(YStyleTests, AStyleWithoutResourcesOrABuiltInStyleFailsToLoad) {
    FontFolders fonts;
    YResourceLibrary& own = YGlobalRegistry::Get().GetResourceLibrary();
    // The failure expected below depends on this: the process's own library must hold no "ystyle"
    // resource, or the style would have a built-in pack to load.
    ASSERT_FALSE(own.HasResource(YString("ystyle")));
    YStyle without;
    ExpectThrows([&] { without.LoadDefinition(nullptr); }, "Style resources have not been loaded.");
    EXPECT_FALSE(without.HasResources());
}

TEST(YStyleTests, ValueButtonSelectorAndBarMeterColoursAreTheTintedShapeColour) {
    FontFolders fonts;
    auto definition = Definition();
    // Main colour 3 tints value buttons and selectors, main colour 0 the bar meter. They differ
    // here, so a mix-up would show in the result.
    SetText(*definition, "MainColor3", "0000FF");
    SetText(*definition, "MainColor0", "00FF00");
    std::unique_ptr<YStyle> style = Loaded(YXMLItem(), definition);
    YControl control(nullptr, YString("probe"));
    // Every expected value below starts from a white shape colour, so the test stops here if that
    // does not hold.
    ASSERT_EQ(style->GetColor(1, &control, YStyle::kEnabled).GetValue(), 0xFFFFFFFFu);
    const struct {
        const char* name;
        bool selector;
        int16_t k, f;
        uint32_t colorize;
        uint32_t expected;
    } cases[] = {
        {"no tint, factor 0 keeps the alpha", false, 0, 0, 0x808080, 0xFFFFFFFF},
        {"a selector at factor 0 is transparent", true, 0, 0, 0x808080, 0x00FFFFFF},
        {"half the alpha", false, 0, 128, 0x808080, 0x80FFFFFF},
        {"the metrics: no colorize, alpha 50", false, -1, -1, 0x808080, 0x32FFFFFF},
        // Hue 170 of the byte circle is just short of pure blue.
        {"full tint by main colour 3", false, 255, 0, 0x808080, 0xFF0003FF},
        {"then the control's own colour", true, 255, 255, 0xFFFF0000, 0xFFFF0000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        control.colorize = c.colorize;
        const YColor got = c.selector ? style->GetSelectorColor(control, YStyle::kEnabled, c.k, c.f)
                                      : style->GetValueButtonColor(control, YStyle::kEnabled, c.k, c.f);
        EXPECT_EQ(got.GetValue(), c.expected) << std::hex << got.GetValue();
    }
    // The control still carries the red from the last row, so white shows that the bar meter
    // ignores the control's own colour.
    EXPECT_EQ(style->GetBarMeterColor(control, YStyle::kEnabled).GetValue(), 0xFFFFFFFFu);
    // The style still reads the library that this test holds, so the edit takes effect once the
    // definition is loaded again.
    SetText(*definition, "BarMeterColorize", "255");
    style->LoadDefinition(nullptr);
    // Green lies at 85.33 on a circle of 256 steps and is cut to 85, about 119.5 degrees, which
    // leaves a red of 1.
    EXPECT_EQ(style->GetBarMeterColor(control, YStyle::kEnabled).GetValue(), 0xFF01FF00u); // hue 85
}

using X11TestInput::SetServerDPI;

// Puts the server back at its default 96 DPI, so that the later tests of the
// same process open their windows at scale 1.
struct DefaultServerDPIAfterwards {
    // As a destructor this also runs when a failed ASSERT ends the test early. Declared first in a
    // test, the object is destroyed last, after the windows and the module are gone.
    ~DefaultServerDPIAfterwards() { SetServerDPI("96"); }
};

// A module whose style (a YStyle unless given) is one of the definition at
// size factor 1.2.
struct StyledModule {
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YWindowsModule module;
    YStyle* style;
    // A weak reference, so a test can ask whether the library given at the start has been released
    // without keeping it alive itself.
    std::weak_ptr<YResourceLibrary> given;
    explicit StyledModule(YStyle* made = new YStyle) : style(made) {
        std::shared_ptr<YResourceLibrary> library = Definition();
        given = library;
        // Moved and not copied, so that this constructor keeps no reference of its own; the check
        // that the given library expires depends on it.
        style->SetResources(std::move(library));
        YXMLItem settings;
        SetNumber(settings, "Resize", 1.2);
        style->LoadSettings(settings);
        // The settings are in place before the module gets the style. The window tests then find
        // the definition in effect at size 1.2 without loading it themselves.
        module.InitializeGUI(nullptr, style);
    }
};

// A pack style whose instances cannot be made, as when a window's scale
// asks for sizes its definition cannot give.
class FailingInstancesStyle : public YPackStyle {
protected:
    // Fails for every scale, so no window can get an instance of its own.
    std::unique_ptr<YStyleBase> MakeInstance(double) override {
        ThrowYException(YString("Could not load the instance."));
    }
};

struct Window {
    std::unique_ptr<YControl> root;
    explicit Window(YWindowsModule& module) {
        // The window hangs under the module's context control and so finds the style of that
        // module. A Window has to be destroyed before its module, which declaring it after the
        // StyledModule ensures.
        root = std::make_unique<YControl>(module.GetContextControl(), YString("window"));
        root->size = {200, 100};
        root->CreateNativeWindow(YString("window"), false, {}, root->size, nullptr, true);
    }
};

// A pack style serves the windows of the base scale itself and every other
// window scale through one instance of its own, which shares its pack; a
// plain YStyle serves every window itself.
TEST(YStyleTests, EachOtherWindowScaleHasOneInstanceThatWindowsOfThatScaleShare) {
    DefaultServerDPIAfterwards restore;
    // Has to come before the module is made, as the style takes its base scale from the server:
    // 144 / 96 = 1.5.
    ASSERT_TRUE(SetServerDPI("144")) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    StyledModule m(new YPackStyle);
    ASSERT_EQ(m.module.GetStyle(), m.style);
    // No instance is made in advance; the first one appears when a window with another scale asks
    // for its style.
    ASSERT_EQ(m.style->GetInstanceCount(), 0);

    Window first(m.module);
    ASSERT_DOUBLE_EQ(YWindowSystem::ScaleOf(*first.root), 1.5);
    EXPECT_EQ(&first.root->GetStyleInstance(), m.style) << "the base scale's windows take the style itself";
    EXPECT_EQ(m.style->GetInstanceCount(), 0);
    // The window's scale times the size factor, at every length and font.
    EXPECT_DOUBLE_EQ(m.style->GetScale(), 1.5 * 1.2);
    EXPECT_EQ(m.style->GetMetric(5), 14); // 8 x 1.8 = 14.4
    EXPECT_FLOAT_EQ(float(m.style->GetFont(0, nullptr).height), 18.0f);

    Window other(m.module);
    // The base scale is 1.5 here, so 1.0 is the other scale and needs an instance.
    YGUIBasics::InstalledWindowSystem()->SetHostScale(*other.root, 1.0);
    auto* atOne = dynamic_cast<YStyle*>(&other.root->GetStyleInstance());
    ASSERT_NE(atOne, nullptr);
    EXPECT_NE(atOne, m.style);
    // The instance multiplies the same size factor by its own window scale: 1.0 x 1.2.
    EXPECT_DOUBLE_EQ(atOne->GetScale(), 1.2);
    EXPECT_EQ(m.style->GetInstanceCount(), 1);
    EXPECT_TRUE(atOne->SharesResources());
    // Compares addresses: both read one and the same library, so a second scale does not load the
    // pack again.
    EXPECT_EQ(&atOne->GetResourceLibrary(), &m.style->GetResourceLibrary());

    Window third(m.module);
    YGUIBasics::InstalledWindowSystem()->SetHostScale(*third.root, 1.0);
    // The same scale again gives the same object, and the count stays at 1.
    EXPECT_EQ(&third.root->GetStyleInstance(), atOne);
    EXPECT_EQ(m.style->GetInstanceCount(), 1);

    // New settings go into a private copy of the pack, which reloading
    // hands to the instance too: the given pack is let go.
    YXMLItem bigger;
    SetNumber(bigger, "Resize", 2.0);
    m.style->LoadSettings(bigger);
    // Reloading the style also reloads its instances in place, so the pointer to the instance
    // stays valid. Each keeps its window scale under the new size factor: 1.5 x 2.0 = 3.0 and 1.0
    // x 2.0 = 2.0.
    m.style->LoadDefinition(&m.module);
    EXPECT_DOUBLE_EQ(m.style->GetScale(), 3.0);
    EXPECT_DOUBLE_EQ(atOne->GetScale(), 2.0);
    EXPECT_EQ(m.style->GetInstanceCount(), 1);
    EXPECT_EQ(&atOne->GetResourceLibrary(), &m.style->GetResourceLibrary());
    // Neither the style nor its instance may still hold the old pack, since one remaining
    // reference would keep it alive.
    EXPECT_TRUE(m.given.expired());
}

// A plain YStyle has one scale for every window; a pack style whose instance
// cannot be made serves the window itself.
TEST(YStyleTests, APlainStyleAndAFailedInstanceServeEveryWindowThemselves) {
    DefaultServerDPIAfterwards restore;
    ASSERT_TRUE(SetServerDPI("144")) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    // Both kinds end the same way by different roads: the plain style makes no instances, and the
    // other one tries and fails.
    for (YStyle* made : {new YStyle, static_cast<YStyle*>(new FailingInstancesStyle)}) {
        StyledModule m(made);
        Window scaled(m.module);
        YGUIBasics::InstalledWindowSystem()->SetHostScale(*scaled.root, 1.0);
        EXPECT_EQ(&scaled.root->GetStyleInstance(), m.style);
        // The failed attempt must not leave an entry behind that a later window could be given.
        EXPECT_EQ(m.style->GetInstanceCount(), 0);
        // The window was set to scale 1.0 but is drawn at the style's own 1.5 x 1.2, the price of
        // having no instance.
        EXPECT_DOUBLE_EQ(scaled.root->GetStyleInstance().GetScale(), 1.5 * 1.2);
    }
}

TEST(YStyleTests, ModulesWithEqualSettingsShareTheStyleAndAChangeGivesAPrivateCopy) {
    StyledModule m;
    YWindowsModule second;
    second.InitializeGUI();
    YWindows& windows = *YWindows::Get();

    YXMLItem equal;
    SetNumber(equal, "Resize", 1.2);
    // The settings equal those of the first module's style, so no new style is made; the existing
    // one is returned with one more reference, which is why the count is 2.
    YStyleBase* shared = windows.FindOrCreateStyle(second, equal);
    EXPECT_EQ(shared, m.style);
    EXPECT_EQ(m.style->referenceCount.load(), 2);

    // The settings window's road: a private copy first, then the change.
    YStyleBase* own = windows.MakeStyleUnique(shared);
    ASSERT_NE(own, m.style);
    auto* copy = dynamic_cast<YStyle*>(own);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(m.style->referenceCount.load(), 1);
    EXPECT_NE(&copy->GetResourceLibrary(), &m.style->GetResourceLibrary());
    EXPECT_DOUBLE_EQ(copy->GetResize(), 1.2);
    YXMLItem inverted;
    SetNumber(inverted, "Resize", 1.2);
    SetText(inverted, "InvertColors", "1");
    // Loading settings writes into the resources of a style, so without a private library this
    // change would reach the first module too.
    copy->LoadSettings(inverted);
    copy->LoadDefinition(&second);
    EXPECT_TRUE(copy->InvertsColors());
    // The original keeps its own definition.
    EXPECT_FALSE(m.style->InvertsColors());
    EXPECT_TRUE(m.style->MatchesSettings(equal));
    EXPECT_FALSE(m.style->MatchesSettings(inverted));
    // The reference to the copy belongs to this test and is given back here; neither own nor copy,
    // which point to the same style, may be used afterwards.
    windows.DropStyle(own);
}

} // namespace
