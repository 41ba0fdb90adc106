#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/generator/YCustomShapeEditor.h"
#include "editor/generator/YHarmonicsGeneratorWindow.h"
#include "editor/generator/YSignalGeneratorEditor.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YEdit.h"
#include "gui/core/YDialogServices.h"
#include "gui/dialogs/YDirectoryTree.h"
#include "gui/dialogs/YFileList.h"
#include "gui/dialogs/YFileSelectionWindow.h"
#include "gui/dialogs/YFileSelector.h"
#include "gui/graph/YGraphEditor.h"
#include "gui/manual/YManualGenerator.h"
#include "io/streams/YFileStream.h"
#include "io/streams/YMemoryStream.h"
#include "media/YAudioFile.h"
#include "media/YAudioSampleBuffer.h"
#include "platform/X11TestInput.h"
#include "plugin/generator/YSignalGenerator.h"
#include "testing/YDialogTestSupport.h"
#include "testing/YTemporaryFolder.h"

using namespace YDialogTest;

namespace YGeneratorToolWindowsScreenTestsDetail {

class YGeneratorToolWindowsOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
        window = std::make_unique<CallerWindow>(host, YPoint{640, 420});
        editor = window->Place(new YSignalGeneratorEditor(window->root, YString::Static("generator")), {0, 0},
                               {640, 420});
        ASSERT_TRUE(window->Show());
        editor->UpdateLayout();
        host.Pump(100);
    }
    // A click at the middle of a control of the embedded editor.
    void ClickInEditor(YControl& control) {
        host.Click(control.totalPosition.x + control.size.x / 2,
                   control.totalPosition.y + control.size.y / 2);
    }
    // The pointer at a point of a control of a top-level tool window.
    void MoveInWindow(YControl& control, int32_t x, int32_t y) {
        YControl& w = *control.GetRoot();
        X11TestInput::MoveTo(host.Display(), host.Display().Root(),
                             w.position.x + control.totalPosition.x + x,
                             w.position.y + control.totalPosition.y + y);
        host.Pump(30);
    }
    // A click at the middle of a control of a top-level tool window.
    void ClickInWindow(YControl& control) {
        MoveInWindow(control, control.size.x / 2, control.size.y / 2);
        host.Button(1, true);
        host.Button(1, false);
    }
    // Pumps until the condition holds, for at most 5 s.
    bool Until(const std::function<bool()>& condition) {
        host.Pump(5000, condition);
        return condition();
    }

    YX11TestHost host{640, 420};
    std::unique_ptr<CallerWindow> window;
    YSignalGeneratorEditor* editor = nullptr;
};

} // namespace YGeneratorToolWindowsScreenTestsDetail

using namespace YGeneratorToolWindowsScreenTestsDetail;

// On the harmonics page the Generator button opens the harmonics generator
// window; with a sample loaded its analyzer shows; Random seed clicked on
// screen draws a new seed and the editor's bars follow; Close hides the
// window and Generator shows the same one again (screenshot
// HarmonicsGeneratorWindow.png).
TEST_F(YGeneratorToolWindowsOnScreen, TheHarmonicsGeneratorWindowByMouse) {
    ClickInEditor(*editor->HarmonicsButton);
    ASSERT_TRUE(Until([&] { return editor->GeneratorButton->IsVisibleInTree(); }));
    host.Pump(100);
    ClickInEditor(*editor->GeneratorButton);
    ASSERT_TRUE(Until([&] { return editor->HarmonicsWindow && editor->HarmonicsWindow->IsVisibleInTree(); }));
    YHarmonicsGeneratorWindow& w = *editor->HarmonicsWindow;

    // One second of a 200 Hz tone, analysed at its middle.
    YAudioSampleBuffer tone;
    tone.Setup(1, 48000, 48000, true);
    float* x = tone.GetChannel(0);
    for (int32_t i = 0; i < 48000; ++i) {
        const double t = 2 * M_PI * 200.0 * i / 48000.0;
        x[i] = float(0.5 * std::sin(t) + 0.25 * std::sin(2 * t) + 0.12 * std::sin(3 * t));
    }
    tone.name = YString::Static("tone.wav");
    w.TakeSample(tone);
    w.OnAnalysisChanged();
    ASSERT_TRUE(Until([&] {
        return w.SampleEditor->IsVisibleInTree() && w.SampleEditor->size.x >= 250 &&
               w.SampleEditor->size.y >= 150;
    }));
    host.Pump(300);

    // Dragging the position mark analyses the sample at the new position.
    YSignalGenerator& g = editor->GetGenerator();
    g.sampleAnalysis.available = false;
    const YRect plot = w.SampleEditor->GetPlotRect();
    const int32_t from = int32_t(std::lrint(w.PositionMark.x.ToPixel(g.sampleAnalysis.position)));
    const int32_t to = plot.x1 + (plot.x2 - plot.x1) * 3 / 5;
    const int32_t y = (plot.y1 + plot.y2) / 2;
    MoveInWindow(*w.SampleEditor, from, y);
    host.Button(1, true);
    host.Pump(30);
    MoveInWindow(*w.SampleEditor, (from + to) / 2, y);
    MoveInWindow(*w.SampleEditor, to, y);
    host.Button(1, false);
    ASSERT_TRUE(Until([&] { return g.sampleAnalysis.available; }));
    EXPECT_NEAR(g.sampleAnalysis.position, 0.6, 0.02);

    const uint64_t seed = editor->GetGenerator().seed;
    ClickInWindow(*w.SeedButton);
    ASSERT_TRUE(Until([&] { return editor->GetGenerator().seed != seed; }));
    host.Pump(300);
    host.SaveScreenshot(CaptureWindow(host, w), "HarmonicsGeneratorWindow");
    EXPECT_TRUE(editor->GetGenerator().sampleAnalysis.available);

    ASSERT_NE(w.CloseButton, nullptr);
    ClickInWindow(*w.CloseButton);
    ASSERT_TRUE(Until([&] { return !w.IsVisibleInTree(); }));
    // The server unmaps the window before the editor takes clicks again.
    host.Pump(300);
    ClickInEditor(*editor->GeneratorButton);
    ASSERT_TRUE(Until([&] { return w.IsVisibleInTree(); }));
    EXPECT_EQ(editor->HarmonicsWindow.get(), &w);
}

// The Custom panel's Edit button opens the custom shape window on screen
// (screenshot CustomShapeEditor.png); a second click destroys it.
TEST_F(YGeneratorToolWindowsOnScreen, TheCustomShapeWindowByMouse) {
    ASSERT_TRUE(Until([&] { return editor->CustomEditButton->IsVisibleInTree(); }));
    ClickInEditor(*editor->CustomEditButton);
    ASSERT_TRUE(
        Until([&] { return editor->CustomShapeWindow && editor->CustomShapeWindow->IsVisibleInTree(); }));
    YCustomShapeEditor& w = *editor->CustomShapeWindow;
    ASSERT_TRUE(Until([&] { return w.GraphEditor->size.x > 100; }));
    host.Pump(300);
    host.SaveScreenshot(CaptureWindow(host, w), "CustomShapeEditor");
    ClickInEditor(*editor->CustomEditButton);
    ASSERT_TRUE(Until([&] { return !editor->CustomShapeWindow; }));
}

// The manual of the editor documents each tool window from its button: the
// advanced settings and the custom shape window on the normal page, the
// harmonics generator on the harmonics page; each temporary window goes
// with its page.
TEST_F(YGeneratorToolWindowsOnScreen, TheManualDocumentsTheToolWindows) {
    YTemporaryFolder& images = window->gui.folder;
    YManualGenerator::Mode() = 1;
    struct ModeOff {
        ~ModeOff() { YManualGenerator::Mode() = 0; }
    } modeOff;
    auto page = [&] {
        YMemoryStream stream;
        YManualGenerator manual(&stream, images.Text());
        manual.WriteSubWindowPage(*window->root, YString::Static("Editor"), 0, true);
        return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
    };
    // In normal mode the harmonics page follows as a sub-window page, with
    // the harmonics generator's page from its button; the user's settings
    // stay as they were.
    YSignalGenerator& g = editor->GetGenerator();
    g.edited.shapePosition = 11;
    g.editedSpectrum.magnitudes[3] = 0.625f;
    g.harmonicCount = 12;
    editor->OnPanelChanged();
    const std::string normal = page();
    EXPECT_NE(normal.find("Signal generator custom shape editor"), std::string::npos) << normal;
    EXPECT_NE(normal.find("Normalize"), std::string::npos) << "the advanced settings' page";
    EXPECT_NE(normal.find("Signal generator step sequencer editor"), std::string::npos)
        << "the step sequencer's page, from its Edit button";
    EXPECT_EQ(editor->StepWindow, nullptr) << "that page's window was a temporary one";
    const size_t subPage = normal.find("Magnitudes graph");
    ASSERT_NE(subPage, std::string::npos) << "the harmonics page";
    EXPECT_NE(normal.find("Random seed"), std::string::npos);
    EXPECT_EQ(g.mode, YSignalGenerator::kShapeMode);
    EXPECT_EQ(g.edited.shapePosition, 11);
    EXPECT_EQ(g.editedSpectrum.magnitudes[3], 0.625f);
    EXPECT_EQ(g.harmonicCount, 12);
    EXPECT_TRUE(editor->NormalPage->IsVisibleInTree());
    EXPECT_FALSE(editor->HarmonicsPage->Has(YControlFlag::Visible));

    editor->OnModeButton(1);
    host.Pump(100);
    const std::string harmonics = page();
    EXPECT_NE(harmonics.find("Random seed"), std::string::npos) << harmonics;
    EXPECT_NE(harmonics.find("Sample analyzer panel"), std::string::npos);
    EXPECT_EQ(editor->HarmonicsWindow, nullptr) << "the page's window was a temporary one";
}

// "Load file" through the file window: a damaged file shows the error and
// keeps the analysed sample and its path; a good one replaces both.
TEST_F(YGeneratorToolWindowsOnScreen, LoadFileReplacesTheSampleOnlyWhenItLoads) {
    class RecordingErrors : public YDialogServices {
    public:
        RecordingErrors() { previous = Install(this); }
        ~RecordingErrors() override { Install(previous); }
        void ShowErrorBox(YControl&, const YString& text) override { errors.push_back(text.ToUtf8()); }
        std::vector<std::string> errors;
        YDialogServices* previous = nullptr;
    } errors;
    const std::string folder = window->gui.folder.Path() + "/samples";
    std::filesystem::create_directories(folder);
    {
        YAudioSampleBuffer tone;
        tone.Setup(1, 48000, 24000, true);
        for (int32_t i = 0; i < 24000; ++i)
            tone.GetChannel(0)[i] = float(0.5 * std::sin(2 * M_PI * 200.0 * i / 48000.0));
        YFileStream file(YString::FromUtf8((folder + "/tone.flac").c_str()),
                         YFileStream::kWrite | YFileStream::kCreate);
        YAudioFile::WriteFLAC(tone, file);
    }
    std::ofstream(folder + "/broken.wav", std::ios::binary) << "RIFF....WAVEdamaged";

    editor->OnModeButton(1);
    editor->OnHarmonicsGeneratorButton();
    YHarmonicsGeneratorWindow& w = *editor->HarmonicsWindow;
    using Driver = DialogDriver<YFileSelectionWindow>;
    const auto layout = [](YFileSelectionWindow& f) { return f.Has(YControlFlag::LaidOut); };
    // The folder is set directly: the file window's own tests cover typed paths.
    const auto goToFolder = [&](YFileSelectionWindow& f) {
        f.GoToPath(YString::FromUtf8(folder.c_str()), false);
    };
    const auto listed = [](YFileSelectionWindow& f) { return f.GetSelector().GetList().Count() == 2; };
    const auto open = [&](const char* name) {
        return [&, name](YFileSelectionWindow& f) {
            YFileList& list = f.GetSelector().GetList();
            host.Pump(100);
            const YRect r = list.GetItemRect(list.FindEntry(YString::FromUtf8(name)));
            MoveInWindow(list, (r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
            for (int32_t i = 0; i < 2; ++i) {
                host.Button(1, true);
                host.Button(1, false);
            }
        };
    };
    {
        Driver driver({Driver::WaitFor(layout), goToFolder, Driver::WaitFor(listed), open("tone.flac")});
        w.OnLoadFile();
        EXPECT_FALSE(driver.gaveUp);
    }
    ASSERT_TRUE(w.IsSampleLoaded());
    EXPECT_EQ(w.Analysis.GetLength(), 24000);
    const std::string loadedPath = editor->GetGenerator().sampleAnalysis.filePath.ToUtf8();
    EXPECT_EQ(loadedPath, folder + "/tone.flac");
    EXPECT_TRUE(errors.errors.empty());

    {
        Driver driver({Driver::WaitFor(layout), goToFolder, Driver::WaitFor(listed), open("broken.wav")});
        w.OnLoadFile();
        EXPECT_FALSE(driver.gaveUp);
    }
    EXPECT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(w.Analysis.GetLength(), 24000) << "the analysed sample stays";
    EXPECT_EQ(editor->GetGenerator().sampleAnalysis.filePath.ToUtf8(), loadedPath);
    EXPECT_TRUE(w.SampleEditor->Has(YControlFlag::Visible));
}
