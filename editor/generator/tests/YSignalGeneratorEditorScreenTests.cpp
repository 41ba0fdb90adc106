#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "editor/generator/YSignalGeneratorEditor.h"
#include "editor/generator/YWaveformViewer.h"
#include "graphics/YFont.h"
#include "gui/controls/YButton.h"
#include "gui/core/YWindowsModule.h"
#include "gui/graph/YGraphEditor.h"
#include "gui/style/YTexturedStyle.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YFileStream.h"
#include "io/xml/YXMLItem.h"
#include "plugin/generator/YSignalGenerator.h"
#include "testing/YBuiltInStylePack.h"
#include "testing/YDialogTestSupport.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"

using namespace YDialogTest;

// The editor on screen: mode buttons, the Shape knob with the quick shape
// buttons, the other knobs and the viewer's sine (screenshot
// SignalGeneratorEditor.png); the same after Convert shows the harmonics page.
TEST(YSignalGeneratorEditorOnScreen, TheEditorShowsItsNormalPage) {
    YX11TestHost host{640, 420};
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    CallerWindow window(host, YPoint{640, 420});
    auto* editor = window.Place(new YSignalGeneratorEditor(window.root, YString::Static("generator")), {0, 0},
                                {640, 420});
    editor->GetGenerator().edited.smoothness = 0.2;
    editor->OnPanelChanged();
    ASSERT_TRUE(window.Show());
    editor->UpdateLayout();
    editor->InvalidateControl();
    host.Pump(300);
    EXPECT_GT(editor->Viewer->size.y, 100) << "the viewer fills the page";
    EXPECT_GT(editor->Viewer->points.Count(), 10) << "the viewer painted its curve";
    host.SaveScreenshot(CaptureWindow(host, *window.root), "SignalGeneratorEditor");

    // The shape menu, modeless, four columns of icons with names.
    editor->ShowSignalTypeMenu();
    ASSERT_NE(editor->SignalTypeMenu, nullptr);
    host.Pump(3000, [&] { return editor->SignalTypeMenu->Has(YControlFlag::Shown); });
    host.Pump(300);
    EXPECT_GT(editor->SignalTypeMenu->size.x, 4 * 61) << "four columns of icons";
    EXPECT_GT(editor->SignalTypeMenu->size.y, 4 * 41);
    host.SaveScreenshot(CaptureWindow(host, *editor->SignalTypeMenu), "SignalTypeMenu");
    editor->SignalTypeMenu.reset();

    editor->OnConvertToHarmonics();
    editor->InvalidateControl();
    host.Pump(300);
    EXPECT_GT(editor->HarmonicGraphs.magnitudesEditor->size.y, 50);
    // The count's row: the label before the count, both at the top, and the
    // column's buttons right under them.
    const auto at = [&](const YControl* c) {
        YPoint p{0, 0};
        for (; c && c != editor; c = c->GetParent()) p = {p.x + c->position.x, p.y + c->position.y};
        return p;
    };
    const YControl* label = editor->HarmonicCountButton->linkedLabel;
    ASSERT_NE(label, nullptr);
    const YPoint labelAt = at(label), countAt = at(editor->HarmonicCountButton);
    EXPECT_LT(labelAt.x + label->size.x, countAt.x + 1);
    EXPECT_LT(countAt.y, labelAt.y + label->size.y);
    EXPECT_LT(labelAt.y, countAt.y + editor->HarmonicCountButton->size.y);
    const int32_t rowBottom =
        std::max(labelAt.y + label->size.y, countAt.y + editor->HarmonicCountButton->size.y);
    EXPECT_GE(at(editor->GeneratorButton).y, rowBottom);
    EXPECT_LT(at(editor->GeneratorButton).y, rowBottom + 16) << "the label does not push the buttons down";
    EXPECT_GE(editor->HarmonicCountButton->size.x, 32);
    host.SaveScreenshot(CaptureWindow(host, *window.root), "SignalGeneratorEditorHarmonics");
}

// The built-in style pack, as the product shows the editor: the icon-only
// buttons (Convert's "down", Presets, Randomize, Random) draw the pack's
// icons (screenshots SignalGeneratorEditorPack.png and
// SignalGeneratorEditorHarmonicsPack.png). The test style above has no
// icons, so those buttons are empty in its screenshots.
TEST(YSignalGeneratorEditorOnScreen, TheIconButtonsShowThePacksIcons) {
    YX11TestHost host{900, 420};
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YFont::InitializeLibrary();
    auto pack = LoadBuiltInStylePack();
    auto* style = new YTexturedStyle;
    style->SetResources(pack);
    style->LoadSettings(YXMLItem());
    YWindowsModule module;
    module.InitializeGUI(nullptr, style);
    for (int32_t icon : {3, 111, 112}) EXPECT_NE(style->FindIconMask(icon), nullptr) << icon;

    auto* window = new YControl(module.GetContextControl(), YString::Static("window"));
    window->size = {640, 420};
    window->Clear(YControlFlag::GrowToMinimal);
    window->Clear(YControlFlag::AutoSaveState);
    auto* editor = new YSignalGeneratorEditor(window, YString::Static("generator"));
    // As a window shows it: at least at its least size, which the pack's
    // wider buttons make larger than the test style's.
    editor->ComputeMinimalSize();
    window->size = {std::max(window->size.x, editor->minimalSize.x),
                    std::max(window->size.y, editor->minimalSize.y)};
    ASSERT_LE(window->size.x, 900);
    editor->position = {0, 0};
    editor->size = window->size;
    editor->Clear(YControlFlag::GrowToMinimal);
    window->CreateNativeWindow(YString::Static("generator"), false, {}, window->size, nullptr, true);
    ASSERT_TRUE(window->SetHostParent(host.Window()));
    window->ShowWindow();
    editor->UpdateLayout();
    host.Pump(300);
    EXPECT_TRUE(editor->ConvertButton->IsVisibleInTree());
    const YBitmap shot = CaptureWindow(host, *window);
    host.SaveScreenshot(shot, "SignalGeneratorEditorPack");
    // Each quick shape button shows its shape: its outline and fill over the
    // face, where a blank one is one flat colour.
    for (const YButton* button : editor->QuickButtons) {
        YPoint at{0, 0};
        for (const YControl* c = button; c && c != window; c = c->GetParent())
            at = {at.x + c->position.x, at.y + c->position.y};
        EXPECT_GE(button->size.x, button->minimalSize.x) << button->GetId().ToUtf8();
        std::vector<uint32_t> colours;
        for (int32_t y = 4; y < button->size.y - 4; ++y)
            for (int32_t x = 4; x < button->size.x - 4; ++x) {
                const uint32_t c = shot.At(at.x + x, at.y + y) & 0xFFFFFFu;
                if (std::find(colours.begin(), colours.end(), c) == colours.end()) colours.push_back(c);
            }
        EXPECT_GT(colours.size(), 2u) << button->GetId().ToUtf8() << ": a blank button";
    }
    editor->OnConvertToHarmonics();
    editor->InvalidateControl();
    host.Pump(300);
    EXPECT_TRUE(editor->RandomButton->IsVisibleInTree());
    host.SaveScreenshot(CaptureWindow(host, *window), "SignalGeneratorEditorHarmonicsPack");
    delete window;
}
