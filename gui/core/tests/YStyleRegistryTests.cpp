/*
 * Tests how modules obtain, share, copy and release styles through the YWindows registry, and how
 * a style follows from the settings files, the product's definition and the screen size. Modules
 * with equal settings hold one reference-counted style, and a change by one of several users moves
 * that user to a private copy. Most tests redirect the user folders to a temporary folder and pass
 * a recording window system to the first module they initialize. Settings files must be written
 * before the call that reads them, and hooks and static flags are put back because they outlive a
 * test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "core/YException.h"
#include "core/YHashedString.h"
#include "graphics/YFont.h"
#include "gui/core/YStyleBase.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "io/module/YWarningBox.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "runtime/YFile.h"
#include "testing/YExpectThrows.h"
#include "testing/YRecordingWindowSystem.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"

namespace {

// Resize is stored as a double here, whereas the settings files in these tests supply it as text.
void Describe(YXMLItem& item, const char* name, double resize) {
    YVariant style, factor;
    style.SetText(YString::FromUtf8(name));
    factor.SetDouble(resize);
    item.SetAttribute(YHashedString("Style"), style);
    item.SetAttribute(YHashedString("Resize"), factor);
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before a module reads it.
void WriteFile(const YString& path, const std::string& text) {
    std::ofstream(path.ToUtf8()) << text;
}

void RemoveFile(const YString& path) {
    if (YFile::Exists(path)) YFile::Delete(path);
}

// "" when the item lacks the attribute.
std::string AttributeOf(const YXMLItem& item, const char* key) {
    const YXMLAttribute* a = item.FindAttribute(YHashedString(key));
    return a ? a->GetValue().GetString().ToUtf8() : std::string();
}

// Goes through StoreSettings, so it shows what the style would save; a setting that the style does
// not store comes back as an empty string.
std::string SettingOf(const YStyleBase* style, const char* key) {
    YXMLItem item;
    style->StoreSettings(item);
    return AttributeOf(item, key);
}

// A style whose loading fails while failing is set, as a style whose images
// are missing does.
class FragileStyle : public YStyleBase {
public:
    // Static, so that copies made by Clone fail as well, although the test holds no pointer to
    // them. It keeps its value until it is reset.
    static inline bool failing = false;
    std::unique_ptr<YStyleBase> Clone() const override { return std::make_unique<FragileStyle>(); }
    void LoadDefinition(YWindowsModule* module) override {
        if (failing) ThrowYException(YString::Static("The style's images are missing."));
        YStyleBase::LoadDefinition(module);
    }
};

// Two modules of the process in temporary user folders; the first installs
// a recording window system.
struct TwoModules {
    // Members are destroyed in reverse order, so both modules go while the redirected user folders
    // and the temporary folder still exist.
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YWindowsModule a, b;
    YRecordingWindowSystem* system = new YRecordingWindowSystem;
    YWindows& windows = *YWindows::Get();
    TwoModules() {
        a.InitializeGUI(nullptr, nullptr, system);
        b.InitializeGUI();
    }
};

TEST(YStyleRegistryTests, EqualSettingsShareAStyleThatSplitsOnChangeAndDiesWithItsLastReference) {
    TwoModules m;
    // Without a settings file both modules share the style of the empty
    // definition.
    ASSERT_NE(m.a.GetStyle(), nullptr);
    // Two modules but one registered style, with one reference for each module.
    EXPECT_EQ(m.a.GetStyle(), m.b.GetStyle());
    EXPECT_EQ(m.a.GetStyle()->referenceCount.load(), 2);
    const int32_t base = m.windows.Styles().Count();
    EXPECT_EQ(base, 1);

    YXMLItem neon, sameNeon, bigger;
    Describe(neon, "Neon", 1.2);
    // The name differs from "Neon" in case alone and the factor by 0.0000001, and both must count
    // as equal. The 1.4 below is a real difference and needs a style of its own.
    Describe(sameNeon, "neon", 1.2000001);
    Describe(bigger, "Neon", 1.4);
    YStyleBase* shared = m.windows.FindOrCreateStyle(m.a, neon);
    EXPECT_EQ(m.windows.FindOrCreateStyle(m.b, sameNeon), shared);
    EXPECT_EQ(shared->referenceCount.load(), 2);
    // The second request added a reference but did not change the owner, which stays the module
    // that first asked.
    EXPECT_EQ(shared->ownerModule, &m.a);
    YStyleBase* other = m.windows.FindOrCreateStyle(m.b, bigger);
    EXPECT_NE(other, shared);
    EXPECT_EQ(m.windows.Styles().Count(), base + 2);

    // A change of the shared style gives the caller a copy with the same
    // settings and the same owner; the other user keeps the original.
    YStyleBase* own = m.windows.MakeStyleUnique(shared);
    EXPECT_NE(own, shared);
    EXPECT_EQ(own->referenceCount.load(), 1);
    EXPECT_EQ(shared->referenceCount.load(), 1);
    EXPECT_TRUE(own->MatchesSettings(neon));
    EXPECT_EQ(own->ownerModule, &m.a);
    EXPECT_EQ(m.windows.Styles().Count(), base + 3);
    // Alone now, it is changed in place.
    EXPECT_EQ(m.windows.MakeStyleUnique(own), own);

    // Both styles are at one reference, so each drop removes its entry and leaves the base style
    // and the 1.4 one.
    m.windows.DropStyle(own);
    m.windows.DropStyle(shared);
    EXPECT_EQ(m.windows.Styles().Count(), base + 1);
    // The settings are no longer in use: asking again makes a new style.
    YStyleBase* again = m.windows.FindOrCreateStyle(m.a, neon);
    EXPECT_EQ(again->referenceCount.load(), 1);
    EXPECT_EQ(m.windows.Styles().Count(), base + 2);
    m.windows.DropStyle(again);
    m.windows.DropStyle(other);
    // Closing the modules gives the registry back empty.
    m.a.CloseYWindows();
    m.b.CloseYWindows();
    EXPECT_EQ(m.windows.Styles().Count(), 0);
}

TEST(YStyleRegistryTests, AChangeResetsTheWindowsOfTheStyleEvenWhenNothingIsCopied) {
    YRecordingGUIFixture gui;
    YStyleBase* style = gui.module.GetStyle();
    // With a second reference MakeStyleUnique would return a copy, and the case of a change in
    // place would go untested.
    ASSERT_EQ(style->referenceCount.load(), 1);
    auto* ofModule = gui.OpenWindow(new YControl(gui.Context(), YString::Static("module")), {}, {200, 100});
    auto* ofOwn = gui.OpenWindow(new YControl(gui.Context(), YString::Static("own")), {}, {200, 100});
    auto* distinct = new YStyleBase;
    YWindows::Get()->RegisterStyle(distinct);
    ofOwn->SetStyle(distinct);
    // Laying out both windows marks their minimal sizes as valid; the flag that the change has to
    // clear must be set first.
    ofModule->Relayout();
    ofOwn->Relayout();
    ASSERT_TRUE(ofModule->Has(YControlFlag::MinimalSizeValid));
    ASSERT_TRUE(ofOwn->Has(YControlFlag::MinimalSizeValid));

    EXPECT_EQ(YWindows::Get()->MakeStyleUnique(style), style);
    // The window that uses the module's style must measure again, while the one with its own style
    // keeps its cached size.
    EXPECT_FALSE(ofModule->Has(YControlFlag::MinimalSizeValid));
    EXPECT_TRUE(ofOwn->Has(YControlFlag::MinimalSizeValid));
    delete ofModule;
    delete ofOwn;
    // Dropped after its window is deleted, since the window refers to the style until then.
    YWindows::Get()->DropStyle(distinct);
}

// A window whose measuring fails once asked to.
class FailingMeasure : public YControl {
public:
    using YControl::YControl;
    void MeasureMinimalSize() override {
        // Counted before the throw, so that a failed attempt shows up too.
        ++measures;
        if (fail) ThrowYException(YString::Static("measuring failed"));
        YControl::MeasureMinimalSize();
    }
    bool fail = false;
    int measures = 0;
};

TEST(YStyleRegistryTests, AStyleUpdateStopsAtAFailingWindowAndPumpsMessagesAgain) {
    YRecordingGUIFixture gui;
    YStyleBase* style = gui.module.GetStyle();
    std::vector<FailingMeasure*> windows;
    for (const char* id : {"first", "failing", "last"})
        windows.push_back(static_cast<FailingMeasure*>(
            gui.OpenWindow(new FailingMeasure(gui.Context(), YString::Static(id)), {}, {200, 100})));
    const int32_t permission = YWindows::MessagePumpPermission().load();
    // Opening the windows may have measured them already, so counting starts afresh here.
    for (FailingMeasure* w : windows) w->measures = 0;
    windows[1]->fail = true;
    // The exception from the second window does not come out of UpdateStyle. It ends the pass, so
    // the first window is measured, the second attempted and the third left alone.
    YWindows::Get()->UpdateStyle(style);
    EXPECT_GT(windows[0]->measures, 0);
    EXPECT_GT(windows[1]->measures, 0);
    EXPECT_EQ(windows[2]->measures, 0);
    // The permission counter must be back at its earlier value although the update was cut short;
    // otherwise message pumping would stay blocked.
    EXPECT_EQ(YWindows::MessagePumpPermission().load(), permission);
    windows[1]->fail = false;
    for (FailingMeasure* w : windows) delete w;
}

TEST(YStyleRegistryTests, AStyleThatFailsToLoadLeavesTheRegistryAsItWas) {
    YTemporaryFolder folder;
    YScopedUserFolders users(folder);
    static int reports = 0;
    const YWarningBoxHook previous = SetWarningBoxHook([](const YString&) { ++reports; });
    YWindowsModule a, b, c;
    auto* fragile = new FragileStyle;
    a.InitializeGUI(nullptr, fragile, new YRecordingWindowSystem);
    ASSERT_EQ(a.GetStyle(), fragile);
    EXPECT_EQ(fragile->ownerModule, &a);
    // Its settings match the empty definition, so b shares it.
    b.InitializeGUI();
    ASSERT_EQ(b.GetStyle(), fragile);
    YWindows& windows = *YWindows::Get();

    FragileStyle::failing = true;
    // The copy fails: a keeps the shared style with both references, so
    // that neither module can delete it from under the other.
    ExpectThrows([&] { a.LoadStyle(nullptr); }, "The style's images are missing.");
    EXPECT_EQ(a.GetStyle(), fragile);
    // The counts show that the failed copy was not left in the registry and that module a did not
    // give up its reference.
    EXPECT_EQ(fragile->referenceCount.load(), 2);
    EXPECT_EQ(windows.Styles().Count(), 1);
    // A given style that cannot load is dropped with the context control.
    ExpectThrows([&] { c.InitializeGUI(nullptr, new FragileStyle); }, "The style's images are missing.");
    EXPECT_EQ(c.GetStyle(), nullptr);
    EXPECT_EQ(c.GetContextControl(), nullptr);
    EXPECT_EQ(windows.Styles().Count(), 1);
    // The flag has to be cleared before c tries again, or a load during that set-up could throw
    // once more.
    FragileStyle::failing = false;

    // A later set-up starts over.
    c.InitializeGUI();
    // Without a style of its own this time, c finds the fragile style by its matching settings and
    // becomes its third user.
    EXPECT_EQ(c.GetStyle(), fragile);
    EXPECT_NE(c.GetContextControl(), nullptr);
    EXPECT_EQ(fragile->referenceCount.load(), 3);
    SetWarningBoxHook(previous);
}

TEST(YStyleRegistryTests, TheSettingsFileComesFromTheProductThenTheCommonFolder) {
    YTemporaryFolder folder;
    YScopedUserFolders users(folder);
    YWindowsModule module;
    module.SetDataFolderName(YString::Static("Product"));
    const YString own = YWindows::GetStyleSettingsPath(module, true);
    const YString common = YWindows::GetStyleSettingsPath(module, false);
    // If both paths were the same, the two files below would overwrite each other and the cases
    // would prove nothing.
    ASSERT_NE(own.ToUtf8(), common.ToUtf8());
    struct Case {
        bool perProduct, ownFile, commonFile;
        const char* style;
        bool merge;
    };
    // LoadStyleSettings returns whether the definition is to be merged in. That is true in one
    // case: per-product settings are on, the product has no file and the common one stands in.
    // With per-product settings off, the product's file is ignored, so the fourth case fails
    // although that file exists.
    for (const Case& c : {Case{true, true, true, "Own", false}, Case{true, false, true, "Common", true},
                          Case{false, true, true, "Common", false}, Case{false, true, false, nullptr, false},
                          Case{true, false, false, nullptr, false}}) {
        // Both files are removed first, so a case does not see what the one before it wrote.
        RemoveFile(own);
        RemoveFile(common);
        if (c.ownFile) WriteFile(own, "<StyleConfiguration Style=\"Own\"/>");
        if (c.commonFile) WriteFile(common, "<StyleConfiguration Style=\"Common\"/>");
        module.perProductStyleSettings = c.perProduct;
        YXMLItem item;
        if (!c.style) {
            // A null style marks the cases where no usable file exists and the call has to throw.
            EXPECT_THROW(module.LoadStyleSettings(item), YException) << c.perProduct << c.ownFile;
            continue;
        }
        EXPECT_EQ(module.LoadStyleSettings(item), c.merge) << c.perProduct << c.ownFile << c.commonFile;
        EXPECT_EQ(AttributeOf(item, "Style"), c.style) << c.perProduct << c.ownFile << c.commonFile;
    }
}

TEST(YStyleRegistryTests, TheModuleStyleMergesTheDefinitionIntoTheCommonFileOrTakesItAlone) {
    YTemporaryFolder folder;
    YScopedUserFolders users(folder);
    YWindowsModule withCommon, withNone, withOwn;
    withCommon.SetDataFolderName(YString::Static("Product"));
    WriteFile(YWindows::GetStyleSettingsPath(withCommon, false),
              "<StyleConfiguration Style=\"Classic\" Resize=\"1.4\" EnableUpperCase=\"1\"/>");
    YXMLItem definition(YString::Static("Style"));
    Describe(definition, "Neon", 1.2);
    YVariant inverted;
    inverted.SetInt8(1);
    definition.SetAttribute(YHashedString("InvertColors"), inverted);
    withCommon.InitializeGUI(&definition, nullptr, new YRecordingWindowSystem);
    // A first run: the common file with the product's values on top.
    EXPECT_EQ(SettingOf(withCommon.GetStyle(), "Style"), "Neon");
    EXPECT_NEAR(withCommon.GetStyle()->GetSizeFactor(), 1.2, 1e-9);
    EXPECT_EQ(SettingOf(withCommon.GetStyle(), "InvertColors"), "1");
    // EnableUpperCase stands in the file alone and InvertColors in the definition alone, so
    // finding both proves the merge. For Resize, which both give, the definition's 1.2 replaces
    // the file's 1.4.
    EXPECT_EQ(SettingOf(withCommon.GetStyle(), "EnableUpperCase"), "1");
    // The source is 0 for the common file, 1 for the product's own file and -1 when the settings
    // came from neither.
    EXPECT_EQ(withCommon.GetStyleSettingsSource(), 0);

    // The product's own file is read alone.
    withOwn.SetDataFolderName(YString::Static("Owned"));
    WriteFile(YWindows::GetStyleSettingsPath(withOwn, true),
              "<StyleConfiguration Style=\"Own\" Resize=\"1.6\"/>");
    withOwn.InitializeGUI(&definition);
    EXPECT_EQ(SettingOf(withOwn.GetStyle(), "Style"), "Own");
    // The definition sets InvertColors, so its absence shows that nothing was merged into the
    // product's own file.
    EXPECT_EQ(SettingOf(withOwn.GetStyle(), "InvertColors"), "");
    EXPECT_EQ(withOwn.GetStyleSettingsSource(), 1);

    // The common file written for the first module has to go, or this module would merge with it.
    RemoveFile(YWindows::GetStyleSettingsPath(withNone, false));
    withNone.SetDataFolderName(YString::Static("Other"));
    withNone.InitializeGUI(&definition);
    EXPECT_EQ(SettingOf(withNone.GetStyle(), "Style"), "Neon");
    EXPECT_EQ(withNone.GetStyleSettingsSource(), -1);
}

TEST(YStyleRegistryTests, MakingTheStyleAgainReadsTheSettingsFileAgainIntoAPrivateCopy) {
    TwoModules modules;
    ASSERT_EQ(modules.a.GetStyle(), modules.b.GetStyle());
    YStyleBase* shared = modules.a.GetStyle();
    // The path follows the module's own flag, so that the file written is the one LoadStyle reads.
    const YString path = YWindows::GetStyleSettingsPath(modules.a, modules.a.perProductStyleSettings);
    WriteFile(path, "<StyleConfiguration Style=\"Edited\" Resize=\"1.6\"/>");
    modules.a.LoadStyle(nullptr);
    EXPECT_NE(modules.a.GetStyle(), shared);
    // The style had two users, so module a moves to a copy and b keeps the same object with its
    // old settings.
    EXPECT_EQ(modules.b.GetStyle(), shared);
    EXPECT_EQ(SettingOf(modules.a.GetStyle(), "Style"), "Edited");
    EXPECT_NEAR(modules.a.GetStyle()->GetSizeFactor(), 1.6, 1e-9);
    EXPECT_EQ(modules.a.GetStyleSettingsSource(), 1);
    EXPECT_EQ(modules.a.GetStyle()->ownerModule, &modules.a);
    // The other module keeps what it had.
    EXPECT_EQ(SettingOf(shared, "Style"), "");
}

// A style that cannot be loaded for the settings that name "Broken".
class PickyStyle : public YStyleBase {
public:
    void LoadSettings(const YXMLItem& item) override {
        // Throws before the base class has taken over any value.
        if (AttributeOf(item, "Style") == "Broken") ThrowYException(YString::Static("The style is broken."));
        YStyleBase::LoadSettings(item);
    }
};

TEST(YStyleRegistryTests, SettingsThatGiveNoStyleLeaveTheProductsSettingsAlone) {
    YTemporaryFolder folder;
    YScopedUserFolders users(folder);
    // The style maker is shared by the process, so the previous one is put back at the end, after
    // the module has closed.
    const YWindows::StyleMaker saved =
        YWindows::SetStyleMaker([] { return std::unique_ptr<YStyleBase>(new PickyStyle); });
    YWindowsModule module;
    module.SetDataFolderName(YString::Static("Picky"));
    WriteFile(YWindows::GetStyleSettingsPath(module, true), "<StyleConfiguration Style=\"Broken\"/>");
    YXMLItem definition(YString::Static("Style"));
    Describe(definition, "Neon", 1.2);
    module.InitializeGUI(&definition, nullptr, new YRecordingWindowSystem);
    // The file exists but gives no style, so the module falls back to the definition alone and
    // reports the source as if there were no file.
    EXPECT_EQ(SettingOf(module.GetStyle(), "Style"), "Neon");
    EXPECT_EQ(module.GetStyleSettingsSource(), -1);
    module.CloseYWindows();
    YWindows::SetStyleMaker(saved);
}

// A module whose style settings file holds a size factor, with an editor
// window of a minimal client height on a recording desktop whose work area
// is 1000 pixels high.
struct FittingEditor {
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YWindowsModule module;
    YRecordingWindowSystem* system = new YRecordingWindowSystem;
    YControl* window = nullptr;
    YString file;
    FittingEditor(const char* resize, int32_t clientHeight) {
        module.SetDataFolderName(YString::Static("Fitting"));
        file = YWindows::GetStyleSettingsPath(module, true);
        if (resize)
            WriteFile(file, std::string("<StyleConfiguration Style=\"Classic\" Resize=\"") + resize + "\"/>");
        module.InitializeGUI(nullptr, nullptr, system);
        // The corners are inclusive: rows 0 to 999 make 1000 pixels.
        system->workAreas = {{0, 0, 1919, 999}};
        window = new YControl(module.GetContextControl(), YString::Static("editor"));
        window->minimalClientSize = {600, clientHeight};
        window->OpenWindow(nullptr, YString::Static("Editor"), true, {}, {600, 300}, false);
    }
    // Runs before the members are destroyed, so the window goes while its module is still alive.
    ~FittingEditor() { delete window; }
    std::string Stored(const char* key) const {
        // Kept distinct from the empty string, which means that the file exists but lacks the
        // attribute.
        if (!YFile::Exists(file)) return "no file";
        YXMLItem item;
        YXMLDocument::LoadFile(item, file);
        return AttributeOf(item, key);
    }
};

TEST(YStyleRegistryTests, AnEditorTooHighForTheScreenShrinksItsStyleInSteps) {
    // The factor goes down in steps towards 1.0, and the switch to Neon comes last. For 1.4 and a
    // height of 880, 1.2 gives 1056 + 50, which is too high, and 1.0 gives 930, which fits. When
    // nothing fits, the style in use ends as Neon but the file keeps its old factor.
    struct Case {
        const char* resize;
        int32_t clientHeight;
        bool fits;
        double factor;
        const char* style;
        const char* stored;
    };
    // Reserve 50: the minimal height plus 50 must stay within 1000.
    for (const Case& c : {
             Case{nullptr, 900, true, 1.0, "", "no file"},     // fits at once: nothing changes
             Case{"1.4", 750, true, 1.2, "Classic", "1.2"},    // 1050 + 50, then 900 + 50
             Case{"1.4", 880, true, 1.0, "Classic", "1"},      // 1.2 is still too high
             Case{"1.4", 1000, false, 1.0, "Neon", "1.4"},     // even Neon at 1.0 is too high
             Case{"1.0", 960, false, 1.0, "Neon", "1.0"},      // Neon is the first change
             Case{"0.05", 20000, false, 0.05, "Neon", "0.05"}, // counts as 1.0: no step
             Case{"1e12", 700, true, 1.2, "Classic", "1.2"},   // a damaged factor starts at 10
         }) {
        const std::string name =
            std::string(c.resize ? c.resize : "none") + " " + std::to_string(c.clientHeight);
        FittingEditor editor(c.resize, c.clientHeight);
        YStyleBase* before = editor.module.GetStyle();
        EXPECT_EQ(editor.module.EnsureWindowFitsTheScreen(*editor.window, true, {0, 50}), c.fits) << name;
        YStyleBase* after = editor.module.GetStyle();
        if (!c.resize) {
            // A window that fits at once must not cost the module its style: the very same object
            // stays in use.
            EXPECT_EQ(after, before) << name;
        }
        EXPECT_NEAR(after->GetSizeFactor(), c.factor, 1e-9) << name;
        EXPECT_EQ(SettingOf(after, "Style"), c.style) << name;
        EXPECT_EQ(SettingOf(after, "SetDefaultColors"), c.style == std::string("Neon") ? "1" : "") << name;
        // The minimal height is the client height times the final factor. In the 0.05 case 20000
        // becomes 1000, which with the reserve of 50 is still too high.
        EXPECT_EQ(editor.window->minimalSize.y, int32_t(std::lround(c.clientHeight * c.factor))) << name;
        const std::string stored = editor.Stored("Resize");
        // Compares the beginning of the text, so extra digits in the stored number do no harm.
        EXPECT_EQ(stored.substr(0, std::string(c.stored).size()), c.stored) << name;
    }
}

TEST(YStyleRegistryTests, FittingOneModulesWindowLeavesTheSharedStyleOfTheOthers) {
    TwoModules m;
    YStyleBase* shared = m.a.GetStyle();
    m.system->workAreas = {{0, 0, 799, 599}};
    auto* window = new YControl(m.a.GetContextControl(), YString::Static("editor"));
    // The work area is 800 pixels wide, so a width of 900 cannot fit, and the style already has no
    // larger factor to step down from. The switch to Neon is what remains, and it must happen on a
    // private copy.
    window->minimalClientSize = {900, 100};
    EXPECT_FALSE(m.a.EnsureWindowFitsTheScreen(*window, false, {}));
    EXPECT_NE(m.a.GetStyle(), shared);
    EXPECT_EQ(SettingOf(m.a.GetStyle(), "Style"), "Neon");
    EXPECT_EQ(m.b.GetStyle(), shared);
    // Module a gave up its reference when it took the copy, which leaves b as the one user.
    EXPECT_EQ(shared->referenceCount.load(), 1);
    EXPECT_EQ(SettingOf(shared, "Style"), "");
    delete window;
}

// The base style's font is its own: another user of the font library ending
// (a drawer's fonts, a test's) takes neither its face nor the system fonts.
TEST(YStyleRegistryTests, TheBaseStylesFontKeepsItsFaceWhenAnotherFontUserEnds) {
    YRecordingGUIFixture gui;
    YControl& control = *gui.Context();
    // Together with the shutdown below, this plays the part of another font user that comes and
    // goes.
    YFont::InitializeLibrary();
    YFont* font = YStyleBase::Default().GetControlFont(3, control, 0);
    ASSERT_NE(font, nullptr);
    const YString label = YString::Static("100.0%");
    // Measured before the shutdown, as the value that the same font must still give afterwards.
    const int32_t width = font->GetTextWidth(label);
    EXPECT_GT(width, 0);
    YFont::ShutdownLibrary();
    EXPECT_FALSE(YFont::GetSystemFonts().empty());
    EXPECT_EQ(YStyleBase::Default().GetControlFont(3, control, 0), font);
    EXPECT_EQ(font->GetTextWidth(label), width);
}

} // namespace
