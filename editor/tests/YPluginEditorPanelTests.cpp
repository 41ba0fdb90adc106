#include "editor/YPluginEditorPanel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "editor/YPluginEditorWindow.h"
#include "graphics/YIMGImage.h"
#include "graphics/YImageEntry.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "gui/skin/YSkinKnob.h"
#include "gui/skin/YSkinSwitch.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLDocument.h"
#include "parameters/YParameterKinds.h"
#include "testing/YExpectThrows.h"
#include "testing/YX11TestHost.h"

namespace {

class Source : public YPluginEditorSource {
public:
    void PrepareEditorImages() override { ++prepared; }
    YPoint GetRememberedEditorSize() const override { return remembered; }
    void SetRememberedEditorSize(YPoint size) override { remembered = size; }

    YPoint remembered{0, 0};
    int32_t prepared = 0;
};

// A background of two colours, the left half and the right half, registered
// under name; the bytes live as long as the test process.
void RegisterBackground(const char* name, int32_t width, int32_t height) {
    static std::vector<std::unique_ptr<YMemoryStream>> kept;
    YBitmap bitmap(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) bitmap.At(x, y) = x < width / 2 ? 0xFF8FA877u : 0xFF1C2118u;
    kept.push_back(std::make_unique<YMemoryStream>());
    WriteYIMGImage(bitmap, *kept.back());
    RegisterImageResource(GetGlobalImageRegistry(), YString::FromUtf8(name), kept.back()->GetData(),
                          int32_t(kept.back()->GetSize()));
}

// Scaled pictures may differ from their source by a few steps per channel.
bool Near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF)) > 3) return false;
    return true;
}

struct Gui {
    Gui() {
        savedEnable = YWindows::GetGlobalSettings().enable;
        YWindows::GetGlobalSettings().enable = 0;
        module.InitializeGUI();
    }
    ~Gui() { YWindows::GetGlobalSettings().enable = savedEnable; }
    YWindowsModule module;
    int32_t savedEnable;
};

} // namespace

TEST(YPluginEditorPanelTests, SizesKeepTheImagesAspectAndControlsScaleWithTheWidth) {
    YX11TestHost host(100, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    Gui gui;
    RegisterBackground("landscape", 1200, 600);
    RegisterBackground("portrait", 600, 1200);
    Source source;
    struct Case {
        const char* image;
        YPoint requested, fitted;
    };
    for (const Case& c :
         {Case{"landscape", {1000, 900}, {1000, 500}}, Case{"portrait", {1000, 900}, {450, 900}}}) {
        YPluginEditorPanel panel(gui.module.GetContextControl(), YString::Static("Editor"), source);
        panel.LoadBackground(YString::FromUtf8(c.image));
        const YPoint fitted = panel.FitSizeToAspect(c.requested);
        EXPECT_EQ(fitted.x, c.fitted.x) << c.image;
        EXPECT_EQ(fitted.y, c.fitted.y) << c.image;
    }
    {
        // No image, no aspect: the request stands rather than a division by zero.
        YPluginEditorPanel panel(gui.module.GetContextControl(), YString::Static("Editor"), source);
        EXPECT_EQ(panel.FitSizeToAspect({321, 123}).x, 321);
        EXPECT_EQ(panel.FitSizeToAspect({321, 123}).y, 123);
        ExpectThrows([&] { panel.LoadBackground(YString::Static("missing")); },
                     "Main image is not available.", 0);
    }

    YPluginEditorPanel panel(gui.module.GetContextControl(), YString::Static("Editor"), source);
    panel.LoadBackground(YString::Static("landscape"));
    auto* knob = new YControl(&panel, YString::Static("knob"));
    double zoom[2] = {0, 0};
    panel.AddControlRecord(knob, zoom, {100, 40, 199, 79});
    panel.SetFixedSize(600, 300);
    panel.Arrange();
    EXPECT_EQ(knob->position.x, 50);
    EXPECT_EQ(knob->position.y, 20);
    EXPECT_EQ(knob->size.x, 50);
    EXPECT_EQ(knob->size.y, 20);
    EXPECT_EQ(zoom[0], 0.5);
    EXPECT_EQ(zoom[1], 0.5);
    // The arrangement remembers the size for the next opening.
    EXPECT_EQ(source.remembered.x, 600);
    EXPECT_EQ(source.remembered.y, 300);
}

TEST(YPluginEditorPanelTests, ClosingDestroysTheWindowAndKeepsTheContentsAndTheirSize) {
    YX11TestHost host(1300, 700);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    Gui gui;
    Source source;
    YPluginEditorWindow window(&gui.module, &source);
    // Without its background the editor does not open, and a later request tries again.
    EXPECT_FALSE(window.Create());
    EXPECT_FALSE(window.Exists());
    RegisterBackground("plugin", 1200, 600);
    ASSERT_TRUE(window.Create());
    EXPECT_EQ(source.prepared, 2);
    // No stored size: the image at the zoom, half the scale; at least half that.
    EXPECT_EQ(window.GetPanel()->GetZoom(), 0.5);
    EXPECT_EQ(window.GetHostSize().x, 600);
    EXPECT_EQ(window.GetHostSize().y, 300);
    EXPECT_EQ(window.GetMinimalSize().x, 300);
    EXPECT_EQ(window.GetMinimalSize().y, 150);

    ASSERT_TRUE(window.Attach(host.Window()));
    window.SetSize(1000, 999);
    EXPECT_EQ(window.GetHostSize().x, 1000);
    EXPECT_EQ(window.GetHostSize().y, 500);
    host.Pump(2000, [&] {
        YPluginEditorWindow::RunGUI();
        return Near(host.Capture().At(990, 490), 0xFF1C2118u);
    });
    const YBitmap shot = host.Capture();
    host.SaveScreenshot(shot, "PluginEditorPanel");
    EXPECT_TRUE(Near(shot.At(10, 10), 0xFF8FA877u));
    EXPECT_TRUE(Near(shot.At(990, 490), 0xFF1C2118u));
    EXPECT_FALSE(Near(shot.At(1100, 600), 0xFF1C2118u));
    EXPECT_EQ(source.remembered.x, 1000);
    EXPECT_EQ(source.remembered.y, 500);

    YControl* contents = window.GetRoot();
    window.Detach();
    EXPECT_FALSE(window.HasNativeWindow());
    EXPECT_TRUE(window.Exists());
    ASSERT_TRUE(window.Attach(host.Window()));
    EXPECT_TRUE(window.HasNativeWindow());
    EXPECT_EQ(window.GetRoot(), contents);
    EXPECT_EQ(window.GetHostSize().x, 1000);
    EXPECT_EQ(window.GetHostSize().y, 500);
    window.Detach();

    // A second editor of the plug-in opens at the remembered size.
    YPluginEditorWindow second(&gui.module, &source);
    ASSERT_TRUE(second.Create());
    EXPECT_EQ(second.GetHostSize().x, 1000);
    EXPECT_EQ(second.GetHostSize().y, 500);
}

namespace {

// A source with a GUI description and two parameters.
class DescribedSource : public Source {
public:
    explicit DescribedSource(const char* xml) {
        std::string text(xml);
        YMemoryStream stream(text.data(), int64_t(text.size()));
        YXMLDocument::Load(description, stream);
    }
    YXMLItem* GetGUIDescription() override { return &description; }
    int32_t GetEditorParameterCount() const override { return 2; }
    YAutomatable* GetEditorParameter(int32_t number) override {
        return number == 1 ? &first : number == 2 ? &second : nullptr;
    }
    YXMLItem description{YString::Static("plugin")};
    YRangedParameter first, second;
};

} // namespace

TEST(YPluginEditorPanelTests, TheDescriptionPlacesAndBindsItsControlsAndReportsABadOne) {
    YX11TestHost host(100, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    Gui gui;
    RegisterBackground("described", 400, 200);
    RegisterBackground("strip", 20, 100);
    // A count of 0 is taken as one variant; "pos" with a semicolon.
    DescribedSource variants(R"(<plugin GUICount="0"><GUI0 Background="described">
        <control target="1" pos="10;20" image="strip"/>
        <control type="switch" target="2" pos="50,60" image="strip" count="5"/>
        <control target="undo" pos="5,5" image="strip"/></GUI0></plugin>)");
    YPluginEditorPanel panel(gui.module.GetContextControl(), YString::Static("Editor"), variants);
    panel.LoadGUIDescription();
    EXPECT_EQ(panel.GetImageSize().x, 400);
    // The named action is not built yet: two records.
    ASSERT_EQ(panel.GetControlRecordCount(), 2);
    auto* knob = dynamic_cast<YSkinKnob*>(panel.GetRecordedControl(0));
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->GetValue(), variants.first.GetValueMember());
    EXPECT_NE(dynamic_cast<YSkinSwitch*>(panel.GetRecordedControl(1)), nullptr);
    panel.SetFixedSize(200, 100);
    panel.Arrange();
    EXPECT_EQ(knob->position.x, 5);
    EXPECT_EQ(knob->position.y, 10);
    EXPECT_EQ(knob->GetEffectiveSize().x, 10);

    struct Case {
        const char* xml;
        const char* message;
        int32_t kept;
    };
    for (const Case& c : {
             Case{R"(<plugin Background="described"><control target="1" pos="0,0" image="strip"/>
                     <control type="switch" pos="12,34" image="strip"/></plugin>)",
                  "Error loading control  of type switch.\n\nError: Control at position 12,34 has no target.",
                  1},
             Case{R"(<plugin Background="described"><control target="3" image="strip"/></plugin>)",
                  "Error loading control 3 of type .\n\nError: Control attached to multiparameter 2 by "
                  "specifying "
                  "'3' (mp count is 2).",
                  0},
             Case{R"(<plugin Background="nothing"/>)", "Main image is not available.", 0},
         }) {
        DescribedSource bad(c.xml);
        YPluginEditorPanel failing(gui.module.GetContextControl(), YString::Static("Editor"), bad);
        ExpectThrows([&] { failing.LoadGUIDescription(); }, c.message);
        EXPECT_EQ(failing.GetControlRecordCount(), c.kept) << c.message;
    }
}
