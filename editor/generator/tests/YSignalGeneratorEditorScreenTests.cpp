#include <gtest/gtest.h>

#include "editor/generator/YSignalGeneratorEditor.h"
#include "editor/generator/YWaveformViewer.h"
#include "gui/graph/YGraphEditor.h"
#include "plugin/generator/YSignalGenerator.h"
#include "testing/YDialogTestSupport.h"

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
    host.SaveScreenshot(CaptureWindow(host, *window.root), "SignalGeneratorEditorHarmonics");
}
