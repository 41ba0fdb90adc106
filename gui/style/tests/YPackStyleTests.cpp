/*
 * Checks how a pack style chooses its pack, falls back when that fails, and applies settings to
 * it. Most tests write small packs into a temporary style folder, each with a marker text in its
 * definition, then load settings and read the marker back to see which pack won. Others hand the
 * style a library from memory, which takes precedence over the files in the folder. Where a test
 * reads the size factor or the scale, it calls LoadDefinition after the pack or settings are in
 * place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/YException.h"
#include "core/YHashedString.h"
#include "graphics/YFont.h"
#include "gui/core/YControl.h"
#include "gui/style/YColorSchemeSource.h"
#include "gui/style/YPackStyle.h"
#include "gui/style/YStylePackWriter.h"
#include "gui/style/tests/YSmallStylePacks.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YFileStream.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLItem.h"
#include "runtime/YFile.h"
#include "testing/YExpectThrows.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"

namespace YPackStyleTestsDetail {

void SetText(YXMLItem& item, const char* key, const std::string& text) {
    YVariant v;
    v.SetText(YString::FromUtf8(text.c_str()));
    item.SetAttribute(YHashedString(key), v);
}

// Stores a real number, whereas SetText stores the text a settings file would give. The size
// factor test depends on that difference.
void SetNumber(YXMLItem& item, const char* key, double number) {
    YVariant v;
    v.SetDouble(number);
    item.SetAttribute(YHashedString(key), v);
}

// A missing attribute gives "(absent)", which keeps it apart from one that is present but empty.
std::string TextOf(const YXMLItem& item, const char* key) {
    const YXMLAttribute* a = item.FindAttribute(YHashedString(key));
    return a ? a->GetValue().GetString().ToUtf8() : std::string("(absent)");
}

// A definition with the required fonts; "marker" tells the packs apart.
void Definition(YXMLItem& root, const std::string& marker, bool withFonts = true) {
    root.SetName(YString("style"));
    SetText(root, "marker", marker);
    if (withFonts) {
        YXMLItem& fonts = root.AddSubItem(YString("fonts"));
        for (const char* name : {"normal", "bold", "italic", "small", "large1", "large2", "large3"}) {
            YXMLItem& font = fonts.AddSubItem(YString::FromUtf8(name));
            SetNumber(font, "height", 10);
            SetText(font.AddSubItem(YString("face")), "name", "DejaVu Sans");
        }
    }
}

// Without fonts the file is still a readable resource library, but the style does not accept it as
// a pack when it is a yrf. The sample resource includes the text's closing zero, so it is 9 bytes
// long.
void WritePack(const YString& path, const std::string& marker, bool withFonts = true) {
    YXMLItem definition;
    Definition(definition, marker, withFonts);
    YStylePackWriter writer(definition);
    const char bytes[] = "resource";
    writer.Add(YString("sample"), bytes, sizeof bytes, true);
    writer.WriteFile(path);
}

// A pack style whose folder is a temporary one.
class FolderStyle : public YPackStyle {
public:
    YString folder;
    // Read from the folder field, so the field must be set before the style first looks for a
    // pack.
    YString GetStylePath() const override { return folder; }
};

// The style folder is a subfolder of the temporary root, not the root itself, so a test can also
// put packs beside it, outside the style's reach. The temporary folder lives as long as this
// object, which must therefore outlive the loading of its styles.
struct PackFolder {
    YTemporaryFolder root;
    YString folder;
    PackFolder() {
        folder = root.TextOf("styles");
        YFile::CreateDirectory(folder);
    }
    YString In(const char* name) const { return YFile::CombinePath(folder, YString::FromUtf8(name)); }
    void Pack(const char* file, const std::string& marker, bool withFonts = true) const {
        WritePack(In(file), marker, withFonts);
    }
    // Gives a new style each time, with its folder set but no pack loaded yet.
    std::unique_ptr<FolderStyle> Style() const {
        auto style = std::make_unique<FolderStyle>();
        style->folder = folder;
        return style;
    }
};

// Settings that ask for the style name (none when null).
struct Asking {
    YXMLItem settings;
    // Null leaves the attribute out, while "" writes an empty one; the two are separate cases in
    // the fallback table.
    explicit Asking(const char* style) {
        if (style) SetText(settings, "Style", style);
    }
    // Lets a temporary be passed straight to LoadSettings or MatchesSettings. The reference points
    // into this object, so it must not be kept beyond the call.
    operator const YXMLItem&() const { return settings; }
};

// The marker is an attribute of the definition's root, which the loaded library exposes as its
// own.
std::string Marker(const YStyle& style) {
    return TextOf(style.GetResourceLibrary(), "marker");
}

TEST(YPackStyleTests, TheSettingsNameThePackAndMissingOnesFallBackInOrder) {
    struct Case {
        const char* name;
        std::vector<const char*> packs; // file names; "-" before a name: without fonts
        const char* asked;
        const char* marker; // of the pack loaded
        const char* loaded; // the style name afterwards
    };
    // The order under test is the named pack, then Neon, then the first ystyle file, then the
    // first yrf with a style definition. So "b.ystyle" wins over "a.yrf" although "a" sorts
    // earlier. Natural order compares numbers by value and ignores case: "pack 2" comes before
    // "Pack 10", which a plain character comparison would put first.
    const Case cases[] = {
        {"the named pack", {"Neon.ystyle", "Dark.ystyle"}, "Dark", "Dark.ystyle", "Dark"},
        {"a missing pack gives Neon", {"Neon.ystyle", "Light.ystyle"}, "Dark", "Neon.ystyle", "Neon"},
        {"no name gives Neon", {"Alpha.ystyle", "Neon.ystyle"}, nullptr, "Neon.ystyle", "Neon"},
        {"an empty name gives Neon", {"Alpha.ystyle", "Neon.ystyle"}, "", "Neon.ystyle", "Neon"},
        {"without Neon the first pack", {"b.ystyle", "a.yrf"}, "Dark", "b.ystyle", "b"},
        {"in natural order", {"Pack 10.ystyle", "pack 2.ystyle"}, nullptr, "pack 2.ystyle", "pack 2"},
        {"without packs the first yrf", {"a.yrf", "c.yrf"}, "Dark", "a.yrf", "a"},
        {"a yrf without a style definition is no pack", {"-a.yrf", "c.yrf"}, nullptr, "c.yrf", "c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PackFolder packs;
        for (const char* file : c.packs) {
            // "-a.yrf" writes the file "a.yrf" without fonts; the dash never reaches the file
            // name. The file name doubles as the marker.
            const bool fonts = file[0] != '-';
            const char* name = fonts ? file : file + 1;
            packs.Pack(name, name, fonts);
        }
        auto style = packs.Style();
        style->LoadSettings(Asking(c.asked));
        EXPECT_EQ(Marker(*style), c.marker);
        EXPECT_EQ(style->GetStyleName().ToUtf8(), c.loaded);
        // Stored settings name the pack in use.
        YXMLItem stored;
        ASSERT_TRUE(style->StoreSettings(stored));
        EXPECT_EQ(TextOf(stored, "Style"), c.loaded);
        // A pack read from the style folder belongs to this style alone, unlike one given through
        // SetResources.
        EXPECT_FALSE(style->SharesResources());
    }
}

TEST(YPackStyleTests, AFolderWithoutAnyPackFailsAndLeavesTheStyleWithoutResources) {
    for (const bool withYrf : {false, true}) {
        SCOPED_TRACE(withYrf ? "only the plug-in's own yrf" : "an empty folder");
        PackFolder packs;
        // A yrf without fonts must not count as a pack, so this case has to fail with the same
        // message as the empty folder.
        if (withYrf) packs.Pack("Plugin.yrf", "own resources", false);
        auto style = packs.Style();
        ExpectThrows([&] { style->LoadSettings(Asking("Neon")); },
                     "No styles are available. Please reinstall the software.");
        EXPECT_FALSE(style->HasResources());
    }
}

TEST(YPackStyleTests, ADamagedNamedPackFallsBackAndADamagedScannedPackReportsItsError) {
    PackFolder packs;
    packs.Pack("Neon.ystyle", "Neon");
    // The temporary stream is closed at the end of the statement, so the bytes are on disk before
    // the style reads the file.
    std::ofstream(packs.In("Dark.ystyle").ToUtf8()) << "not a resource library";
    auto style = packs.Style();
    style->LoadSettings(Asking("Dark"));
    EXPECT_EQ(Marker(*style), "Neon");

    // With Neon damaged too, the scan takes the first pack, damaged or not.
    std::ofstream(packs.In("Neon.ystyle").ToUtf8()) << "damaged as well";
    // The same style still held Neon from the first load. After this failure it must hold no
    // resources at all, rather than keep the earlier pack. Dark comes first in the scan, and its
    // error is passed on instead of the search moving to another file.
    EXPECT_THROW(style->LoadSettings(Asking("Dark")), YException);
    EXPECT_FALSE(style->HasResources());
}

// A scheme source that fails the first time, as a damaged or foreign scheme
// store would, outside the framework's own exceptions.
class FailingOnce : public YColorSchemeSource {
public:
    int32_t calls = 0;
    void LoadScheme(const YString&, int32_t, YXMLItem&) override {
        // Only the first call throws, so the attempt with the named pack fails and the one with
        // the fallback pack succeeds. The exception is a standard one, which a handler for
        // YException alone need not catch.
        if (calls++ == 0) throw std::runtime_error("scheme store broken");
    }
};

// Kept outside the test because the hook is a plain function that receives nothing but the text.
// The test clears it before use.
std::vector<std::string> reports;
void Record(const YString& text) {
    reports.push_back(text.ToUtf8());
}

TEST(YPackStyleTests, AFailureAfterTheNamedPackLoadedFallsBackAndReportsItOnce) {
    PackFolder packs;
    packs.Pack("Neon.ystyle", "Neon");
    packs.Pack("Dark.ystyle", "Dark");
    FailingOnce source;
    // The source and the hook are global, and the source is a local object, so both must be put
    // back before the test ends. No fatal check may come before that, since it would leave the
    // test early.
    YColorSchemeSource::Install(&source);
    reports.clear();
    const YSystemExceptionHook saved = SetSystemExceptionHook(&Record);
    // The named pack Dark exists and is intact; the two numbers make the style ask the scheme
    // source, which is where the load breaks.
    Asking asking("Dark");
    SetNumber(asking.settings, "SetDefaultColors", 1);
    SetNumber(asking.settings, "ColorScheme", 0);
    auto style = packs.Style();
    // Besides checking that nothing escapes, this keeps an exception from skipping the two
    // restoring calls below.
    EXPECT_NO_THROW(style->LoadSettings(asking));
    SetSystemExceptionHook(saved);
    YColorSchemeSource::Install(nullptr);
    EXPECT_EQ(Marker(*style), "Neon");
    EXPECT_EQ(style->GetStyleName().ToUtf8(), "Neon");
    // Exactly one report is expected: the failure with Dark, and none for the successful load of
    // Neon. The check is fatal because the next line reads the first entry.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("Load style"), std::string::npos) << reports[0];
}

TEST(YPackStyleTests, AStyleNameIsJoinedIntoThePathOnlyWhenItIsAPlainName) {
    // Every hostile name names an existing pack outside the style folder, or
    // one that the name only reaches through a trick.
    PackFolder packs;
    packs.Pack("Neon.ystyle", "Neon");
    // Lies one level above the style folder, exactly where "../Evil" would lead. Its marker
    // "outside" would show up if the name were joined to the path unchecked.
    WritePack(packs.root.TextOf("Evil.ystyle"), "outside");
    YFile::CreateDirectory(packs.In("sub"));
    WritePack(YFile::CombinePath(packs.In("sub"), YString("Deep.ystyle")), "below");
    // This pack lies directly in the style folder, so falling back to Neon shows that the name
    // itself was refused, not that the file was missing.
    packs.Pack("Tab\x09.ystyle", "control character");
    const char* const hostile[] = {
        "../Evil", "..\\Evil", "sub/Deep", "sub\\Deep", "styles/../Evil", "..", "Tab\x09", "/etc/passwd",
    };
    for (const char* name : hostile) {
        SCOPED_TRACE(name);
        auto style = packs.Style();
        style->LoadSettings(Asking(name));
        EXPECT_EQ(Marker(*style), "Neon");
        EXPECT_EQ(style->GetStyleName().ToUtf8(), "Neon");
    }
    // Spaces and single dots inside a name are allowed, so "v1.2" is plain while ".." is not.
    for (const char* plain : {"Neon", "Dark Blue", "v1.2"})
        EXPECT_TRUE(IsPlainStyleName(YString::FromUtf8(plain)));
    for (const char* name : hostile) EXPECT_FALSE(IsPlainStyleName(YString::FromUtf8(name))) << name;
}

TEST(YPackStyleTests, SettingsMatchOnlyThePackInUseWhateverTheCase) {
    PackFolder packs;
    packs.Pack("Neon.ystyle", "Neon");
    packs.Pack("Dark.ystyle", "Dark");
    auto neon = packs.Style();
    // No such pack exists, so the style falls back to Neon and takes that name.
    neon->LoadSettings(Asking("Missing"));
    ASSERT_EQ(neon->GetStyleName().ToUtf8(), "Neon");
    // A style that fell back matches neither the name asked for nor others.
    EXPECT_FALSE(neon->MatchesSettings(Asking("Missing")));
    EXPECT_FALSE(neon->MatchesSettings(Asking("Dark")));
    // For a pack from the folder, settings without a name do not match, even though loading them
    // would give Neon as well. A given pack without a name behaves the other way round.
    EXPECT_FALSE(neon->MatchesSettings(Asking(nullptr)));
    EXPECT_TRUE(neon->MatchesSettings(Asking("neon")));
    EXPECT_TRUE(neon->MatchesSettings(Asking("NEON")));
    // The whole name is compared; the beginning of it is not enough.
    EXPECT_FALSE(neon->MatchesSettings(Asking("Neo")));
    // The settings beyond the name count too.
    Asking bigger("Neon");
    SetNumber(bigger.settings, "Resize", 1.4);
    // The name agrees but the factor 1.4 differs from the one in use, so the style cannot be
    // reused for these settings.
    EXPECT_FALSE(neon->MatchesSettings(bigger));
}

// The temporary folder must be declared before the user folders that are built from it, and the
// font library starts only once both exist. Tests that read a definition keep one of these alive
// beside the style.
struct FontFolders {
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    FontFolders() { YFont::InitializeLibrary(); }
};

TEST(YPackStyleTests, AGivenPackIsNeverReplacedByAFileButTakesNewSettings) {
    PackFolder packs;
    FontFolders fonts;
    packs.Pack("Neon.ystyle", "file");
    packs.Pack("Dark.ystyle", "Dark file");
    auto builtIn = std::make_shared<YResourceLibrary>();
    {
        YXMLItem definition;
        Definition(definition, "built-in");
        YStylePackWriter writer(definition);
        YMemoryStream bytes;
        writer.Write(bytes);
        // Writing leaves the stream at its end, so it must go back to the start before the library
        // reads it.
        bytes.Seek(0, 0);
        builtIn->Load(bytes);
    }
    auto style = packs.Style();
    ASSERT_TRUE(style->SetResources(builtIn));
    style->LoadDefinition(nullptr);
    EXPECT_DOUBLE_EQ(style->GetResize(), 1.0);
    // The built-in pack names no style: settings that name none match it,
    // alone or with the values it has; a name does not.
    EXPECT_EQ(style->GetStyleName().ToUtf8(), "");
    Asking plain(nullptr);
    Asking sized(nullptr);
    SetNumber(sized.settings, "Resize", 1.0);
    Asking coloured(nullptr);
    // Writes out the colour the style already has, so the settings name a value without changing
    // anything and must still match.
    SetText(coloured.settings, "MainColor1", style->GetMainColorAsSet(1).ToHexText().ToUtf8().c_str());
    Asking other(nullptr);
    SetText(other.settings, "MainColor1", "204060");
    EXPECT_TRUE(style->MatchesSettings(plain));
    EXPECT_TRUE(style->MatchesSettings(sized));
    EXPECT_TRUE(style->MatchesSettings(coloured));
    EXPECT_FALSE(style->MatchesSettings(other));
    EXPECT_FALSE(style->MatchesSettings(Asking("Neon")));

    YXMLItem settings;
    // Dark does exist in the folder, so keeping the built-in pack is a choice the style makes and
    // not a fallback.
    SetText(settings, "Style", "Dark");
    SetNumber(settings, "Resize", 1.5);
    SetText(settings, "MainColor1", "204060");
    SetText(settings, "InvertColors", "1");
    style->LoadSettings(settings);
    style->LoadDefinition(nullptr);
    EXPECT_EQ(Marker(*style), "built-in");
    EXPECT_TRUE(style->SharesResources());
    EXPECT_EQ(style->GetStyleName().ToUtf8(), "");
    EXPECT_DOUBLE_EQ(style->GetResize(), 1.5);
    EXPECT_TRUE(style->InvertsColors());
    // The six digits give red, green and blue; the alpha byte is filled in as FF, so "204060"
    // becomes 0xFF204060.
    EXPECT_EQ(style->GetMainColorAsSet(1).GetValue(), 0xFF204060u);
    // The pack as it was given stays without the user's settings.
    EXPECT_EQ(TextOf(*builtIn, "Resize"), "(absent)");
    // The style now works on a library of its own that carries the settings, so other users of the
    // given one do not see them.
    EXPECT_NE(&style->GetResourceLibrary(), builtIn.get());

    // A private copy of such a style keeps the given pack and its settings.
    std::unique_ptr<YStyleBase> copy = style->Clone();
    YXMLItem stored;
    // The copy gets its settings through StoreSettings and LoadSettings. The stored settings must
    // therefore carry the size factor and still match the copy afterwards.
    style->StoreSettings(stored);
    copy->LoadSettings(stored);
    copy->LoadDefinition(nullptr);
    auto* copied = dynamic_cast<YPackStyle*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(Marker(*copied), "built-in");
    EXPECT_DOUBLE_EQ(copied->GetResize(), 1.5);
    EXPECT_TRUE(copied->MatchesSettings(stored));
}

} // namespace YPackStyleTestsDetail

namespace YPackStyleTestsDetail {

// Without a window system every window has the base scale 1, which the
// style serves itself; the given pack is kept while the style lives.
TEST(YPackStyleTests, AStyleServesTheWindowsOfItsOwnScaleItself) {
    PackFolder packs;
    FontFolders fonts;
    // A weak pointer observes the library without keeping it alive, so it tells exactly when the
    // last owner lets go.
    std::weak_ptr<YResourceLibrary> watched;
    {
        auto library = std::make_shared<YResourceLibrary>();
        YXMLItem definition;
        Definition(definition, "given");
        YStylePackWriter writer(definition);
        YMemoryStream bytes;
        writer.Write(bytes);
        bytes.Seek(0, 0);
        library->Load(bytes);
        watched = library;
        YPackStyle style;
        // Moving hands over the test's only owning pointer. With a copy, the local pointer would
        // keep the library alive and the check after the settings change would prove nothing.
        style.SetResources(std::move(library));
        style.LoadDefinition(nullptr);
        const YControl root(nullptr, YString("root"));
        EXPECT_EQ(&style.GetInstance(root), &style);
        // The style returned itself, so no further instance was created for the window.
        EXPECT_EQ(style.GetInstanceCount(), 0);
        YXMLItem settings;
        SetNumber(settings, "Resize", 1.25);
        style.LoadSettings(settings);
        style.LoadDefinition(nullptr);
        // Changing the factor to 1.25 must not make the style look like one of a foreign scale: it
        // still serves the window itself.
        EXPECT_EQ(&style.GetInstance(root), &style);
        EXPECT_DOUBLE_EQ(style.GetScale(), 1.25);
        EXPECT_FALSE(watched.expired());
    }
    // The style was destroyed with the scope, and nothing else may still own the given library.
    EXPECT_TRUE(watched.expired());
}

} // namespace YPackStyleTestsDetail

namespace YPackStyleTestsDetail {

TEST(YPackStyleTests, TheSmallPacksOfTheStyleTestsLoadFromTheStyleFolder) {
    using YSmallStylePacks::Kind;
    const struct {
        Kind kind;
        const char* missing; // the section it lacks
    } cases[] = {{Kind::kComplete, nullptr},
                 {Kind::kWithoutControlCheckBox, "controlcheckbox"},
                 {Kind::kStripWiderThanHigh, nullptr},
                 {Kind::kWithoutDisplay, "display"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        PackFolder packs;
        {
            // The inner scope closes the file before the style opens it.
            YFileStream file(packs.In("Neon.ystyle"), YFileStream::kWrite | YFileStream::kCreate);
            YSmallStylePacks::Write(c.kind, file);
        }
        auto style = packs.Style();
        // No name is asked for, so the style takes Neon, the file just written. LoadDefinition is
        // left out: the test covers loading the pack, including those that lack a section.
        style->LoadSettings(Asking(nullptr));
        const YResourceLibrary& pack = style->GetResourceLibrary();
        // Each section must be present unless it is the one the case names; with null, all five
        // must be there.
        for (const char* section : {"fonts", "controlcheckbox", "control", "display", "knob"})
            EXPECT_EQ(pack.FindSubItem(YString::FromUtf8(section)) != nullptr,
                      !c.missing || std::string(section) != c.missing)
                << section;
        YBitmap knob;
        style->LoadImage(knob, YString("knob"), false);
        // The odd strip is 20 by 8 pixels, the others 8 by 40, so only that kind is wider than
        // high.
        EXPECT_EQ(knob.GetWidth() > knob.GetHeight(), c.kind == Kind::kStripWiderThanHigh);
    }
}

} // namespace YPackStyleTestsDetail

namespace YPackStyleTestsDetail {

TEST(YPackStyleTests, ASizeFactorFromTheSettingsFileIsAFiniteNumberInTheWindowRange) {
    PackFolder packs;
    packs.Pack("Neon.ystyle", "Neon");
    FontFolders fonts;
    // As the file gives them: texts.
    const struct {
        const char* text;
        double resize;
    } cases[] = {{"nan", 1.0}, {"inf", 1.0}, {"-inf", 1.0}, {"1e308", 3.0}, {"0", 1.0},   {"-0", 1.0},
                 {"abc", 1.0}, {"", 1.0},    {"2.5", 2.5},  {"0,7", 0.7},   {"0.3", 0.6}, {"12", 3.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto style = packs.Style();
        Asking settings("Neon");
        SetText(settings.settings, "Resize", c.text);
        style->LoadSettings(settings);
        style->LoadDefinition(nullptr);
        EXPECT_DOUBLE_EQ(style->GetResize(), c.resize);
        EXPECT_TRUE(std::isfinite(style->GetScale()) && style->GetScale() > 0);
        // The settings still hold the raw text, such as "12", while the style uses 3. They must
        // match all the same, or the style would seem out of date right after loading.
        EXPECT_TRUE(style->MatchesSettings(settings));
    }
}

} // namespace YPackStyleTestsDetail

namespace YPackStyleTestsDetail {

TEST(YPackStyleTests, ADefinitionReadWithoutAPackLoadsThePackOfTheStyleFolder) {
    PackFolder packs;
    FontFolders fonts;
    packs.Pack("Neon.ystyle", "from the folder");
    // The test binary embeds no resource "ystyle": the folder's pack it is.
    auto style = packs.Style();
    // The test means something only if the style starts empty, so this is checked first.
    ASSERT_FALSE(style->HasResources());
    // No settings were loaded, so this call has to find the pack itself. It ends in the same state
    // as a normal load: the name is Neon and the resources are not shared.
    style->LoadDefinition(nullptr);
    EXPECT_EQ(Marker(*style), "from the folder");
    EXPECT_EQ(style->GetStyleName().ToUtf8(), "Neon");
    EXPECT_FALSE(style->SharesResources());
}

} // namespace YPackStyleTestsDetail
