/*
 * Drives the formula window and the sample level window against a real envelope and checks the
 * points they leave in it. A modal call blocks, so a test first hands its steps to a DialogDriver,
 * then opens the window; the steps run inside that call and store snapshots in locals, which are
 * mostly compared after it returns. The level computation is also tested alone, on plain sample
 * arrays. The audio loader, the message box services and the menu hooks are global, so the tests
 * that set them put them back at their end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/YException.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/YKnob.h"
#include "gui/core/OpenGLWindowPainter.h"
#include "gui/core/YDialogServices.h"
#include "gui/dialogs/YEnvelopeMenuDialogs.h"
#include "gui/dialogs/YExpressionDialog.h"
#include "gui/dialogs/YFileList.h"
#include "gui/dialogs/YFileSelectionWindow.h"
#include "gui/dialogs/YFileSelector.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/dialogs/YSampleLevelDialog.h"
#include "gui/graph/YEnvelopeGraph.h"
#include "gui/graph/YGraphEditor.h"
#include "gui/scales/YScaleMarks.h"
#include "testing/YDialogTestSupport.h"

using namespace YDialogTest;

namespace YEnvelopeMenuDialogsTestsDetail {

// Also the receiver of the envelope's change event. Googletest builds a new fixture for each test,
// so the envelope and the counters start fresh. Members are destroyed in reverse order: the window
// goes before the host it was made on.
class YEnvelopeMenuDialogsTests : public ::testing::Test, public YEventReceiver {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
        window = std::make_unique<CallerWindow>(host, YPoint{300, 200});
        ASSERT_TRUE(window->Show());
        // Two points at height 0.5 are a start no rebuild here produces: a wait for 16 points, or
        // for a height of 0, can't be met by them. The handler is connected last, so adding them
        // isn't counted in announcements.
        YEnvelope& e = *graph.GetEnvelope();
        e.AddPoint(0, 0.5);
        e.AddPoint(1, 0.5);
        e.Update();
        e.OnPointChanged.ConnectMethod(this, &YEnvelopeMenuDialogsTests::OnPointChanged);
    }
    // An index of -1 stands for a change of the whole envelope rather than of one point.
    void OnPointChanged(YEnvelopePointChangeRecord* record) {
        ++announcements;
        lastIndex = record->pointIndex;
    }
    // Returns a copy, so a snapshot taken in one step can still be compared after later steps have
    // rebuilt the envelope.
    std::vector<std::pair<double, double>> Points() {
        std::vector<std::pair<double, double>> points;
        YEnvelope& e = *graph.GetEnvelope();
        for (int32_t i = 0; i < e.GetPointCount(); ++i) points.push_back({e.GetPoint(i).x, e.GetPoint(i).y});
        return points;
    }

    YX11TestHost host{300, 200};
    std::unique_ptr<CallerWindow> window;
    YEnvelopeGraph graph;
    int32_t announcements = 0, lastIndex = 0;
};

} // namespace YEnvelopeMenuDialogsTestsDetail

using namespace YEnvelopeMenuDialogsTestsDetail;

// Every XTest keystroke rebuilds the envelope: "x" gives 16 points on the
// diagonal, "x-" (incomplete) keeps them, "x-1" clamps to MinY; the knob at
// 2 leaves MinX and MaxX; "ln(x-2)" (all NaN) keeps the points; Ok rebuilds
// once more and each rebuild is announced once with index -1.
TEST_F(YEnvelopeMenuDialogsTests, TheExpressionRebuildsOnEveryKeystroke) {
    std::vector<std::pair<double, double>> afterX, afterMinus, afterOne, afterKnob;
    int32_t announcedAfterMinus = 0;
    // A keystroke travels through the X server and arrives some time after host.Key returns, so a
    // step that relies on it must first wait until the editor holds exactly this text.
    auto typed = [&](const char* text) {
        return DialogDriver<YExpressionDialog>::WaitFor(
            [text](YExpressionDialog& d) { return d.GetEditor()->GetText().ToUtf8() == text; });
    };
    // The text and the points are waited for separately, as the text may be there before the
    // rebuild. After "x-" the points are meant to stay as they are, so there is no change to wait
    // for; the empty step just gives a wrong rebuild time to show up before the snapshot.
    DialogDriver<YExpressionDialog> driver({
        [&](YExpressionDialog&) { host.Key('x'); },
        typed("x"),
        DialogDriver<YExpressionDialog>::WaitFor([&](YExpressionDialog&) { return Points().size() == 16; }),
        [&](YExpressionDialog&) { afterX = Points(); },
        [&](YExpressionDialog&) { host.Key('-'); },
        typed("x-"),
        [&](YExpressionDialog&) {},
        [&](YExpressionDialog&) {
            // Under "x" the last point is at height 1, so the wait for 0 further down can't pass
            // before "x-1" has been evaluated. For x from 0 to 1 that formula gives -1 to 0, and
            // clamping makes all heights 0.
            afterMinus = Points();
            announcedAfterMinus = announcements;
            host.Key('1');
        },
        typed("x-1"),
        DialogDriver<YExpressionDialog>::WaitFor(
            [&](YExpressionDialog&) { return Points().back().second == 0; }),
        [&](YExpressionDialog&) { afterOne = Points(); },
        [&](YExpressionDialog& d) {
            // The test sets the value and then fires the knob's change event itself. The handler
            // runs within ExecuteImmediately, so the two points can be read on the next line.
            d.PointCount.SetValue(2);
            YControlRecord record{nullptr, d.CountKnob, nullptr};
            d.CountKnob->controlEvents[YControl::kChangeEvent].ExecuteImmediately(record);
            afterKnob = Points();
            // With x from 0 to 1 the logarithm's argument runs from -2 to -1, so no point has a
            // finite value. Return then closes the window with this formula still in the editor.
            d.GetEditor()->SetText(YString::Static("ln(x-2)"));
        },
        [&](YExpressionDialog&) { host.Key(kReturn); },
    });
    YExpressionDialog dialog(window->root, graph);
    EXPECT_EQ(dialog.GetCancelButton(), nullptr);
    EXPECT_EQ(dialog.PointCount.GetValue(), 16);
    dialog.ShowModal();
    EXPECT_FALSE(driver.gaveUp);

    ASSERT_EQ(afterX.size(), 16u);
    // Sixteen points split the range into 15 equal steps: point 3 lies at 3 / 15 = 0.2, and the
    // formula "x" puts it at height 0.2 too.
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_DOUBLE_EQ(afterX[i].first, double(i) / 15) << i;
        EXPECT_DOUBLE_EQ(afterX[i].second, afterX[i].first) << i;
    }
    EXPECT_EQ(afterMinus, afterX) << "an incomplete formula keeps the points";
    ASSERT_EQ(afterOne.size(), 16u);
    for (const auto& p : afterOne) EXPECT_EQ(p.second, 0) << p.first;
    ASSERT_EQ(afterKnob.size(), 2u);
    EXPECT_EQ(afterKnob[0].first, 0);
    EXPECT_EQ(afterKnob[1].first, 1);
    EXPECT_EQ(Points(), afterKnob) << "a formula without a finite value keeps the points";
    EXPECT_GE(announcedAfterMinus, 1);
    EXPECT_EQ(lastIndex, -1);
}

// The count runs from 2 to 256; a constant above the range lands on MaxY.
TEST_F(YEnvelopeMenuDialogsTests, TheExpressionCountAndRange) {
    // The window is never shown here; EvaluateExpression is called directly, so no driver or
    // waiting is needed.
    YExpressionDialog dialog(window->root, graph);
    EXPECT_EQ(dialog.PointCount.GetMin(), 2);
    EXPECT_EQ(dialog.PointCount.GetMax(), 256);
    dialog.GetEditor()->SetText(YString::Static("2"));
    for (int32_t count : {2, 256}) {
        dialog.PointCount.SetValue(count);
        dialog.EvaluateExpression();
        const auto points = Points();
        ASSERT_EQ(int32_t(points.size()), count);
        for (const auto& p : points) EXPECT_EQ(p.second, 1);
        EXPECT_EQ(points.back().first, 1);
    }
}

// The levels table: the one-second file of 48000 samples (100 points at
// t = 0, 480, ...; x = t / 47999; loudest at MaxY), silence at MinY, one
// interval of a second, End before Start, a Detail below one sample and a
// count held to the most points.
TEST(YSampleLevelDialogLevels, OnePointPerIntervalScaledToTheLoudest) {
    // Samples are zero except at multiples of 480, where sample i is -0.5 * i / 48000, so each
    // interval of 480 has its peak at its start. Sample 47520 becomes -0.8, the loudest; the
    // values are negative, so a level must come from the magnitude.
    std::vector<float> ramp(48000), silence(48000, 0.0f);
    for (int32_t i = 0; i < 48000; ++i) ramp[size_t(i)] = float(i % 480 == 0 ? -0.5 * i / 48000.0 : 0.0);
    ramp[47520] = -0.8f;
    // A Detail of 0.01 s at 48000 Hz is 480 samples, and 48000 / 480 gives 100 points. The last
    // starts at sample 47520, so its x is 47520 / 47999, a little short of MaxX.
    const auto points = YSampleLevelDialog::Levels(ramp.data(), 48000, 48000, 0, 1, 0.01, 0, 1, 0.2, 1, 4096);
    ASSERT_EQ(points.size(), 100u);
    for (size_t i = 0; i < 100; ++i) EXPECT_DOUBLE_EQ(points[i].first, 480.0 * double(i) / 47999) << i;
    EXPECT_DOUBLE_EQ(points.back().second, 1);
    // Point 50 starts at sample 24000, which holds -0.25: 0.25 / 0.8 = 0.3125, and 0.2 + 0.8 *
    // 0.3125 = 0.45. The divisor is 0.8f widened to double because the samples are floats; a plain
    // 0.8 would miss by more than the comparison allows.
    EXPECT_DOUBLE_EQ(points[50].second, 0.2 + 0.8 * 0.25 / double(0.8f));
    EXPECT_DOUBLE_EQ(points[0].second, 0.2);

    struct Case {
        const char* name;
        const std::vector<float>* audio;
        double rate, start, end, detail;
        int32_t maxPoints;
        size_t count;
        double firstY;
    };
    // At 4000 Hz a Detail of 0.0001 s is 0.4 samples, so the step is held at one sample and one
    // second gives 4000 points. In "capped" the same Detail at 48000 Hz asks for 10000 points; the
    // limit of 64 widens the interval to 750 samples, and the first one then takes in sample 480
    // with its level of 0.005.
    const Case cases[] = {
        {"silence", &silence, 48000, 0, 1, 0.01, 4096, 100, 0.2},
        {"one interval", &ramp, 48000, 0, 1, 1.0, 4096, 1, 1},
        {"end before start", &ramp, 48000, 0.6, 0.5, 0.01, 4096, 0, 0},
        {"below one sample", &ramp, 4000, 0, 1, 0.0001, 100000, 4000, 0.2},
        {"capped", &ramp, 48000, 0, 1, 0.0001, 64, 64, 0.2 + 0.8 * double(0.005f) / double(0.8f)},
    };
    for (const Case& c : cases) {
        const auto got = YSampleLevelDialog::Levels(c.audio->data(), int32_t(c.audio->size()), c.rate,
                                                    c.start, c.end, c.detail, 0, 1, 0.2, 1, c.maxPoints);
        ASSERT_EQ(got.size(), c.count) << c.name;
        // An empty result has no first point to look at; firstY is unused for such a case.
        if (c.count == 0) continue;
        EXPECT_EQ(got[0].first, 0) << c.name;
        EXPECT_DOUBLE_EQ(got[0].second, c.firstY) << c.name;
        for (const auto& p : got) EXPECT_TRUE(p.second >= 0.2 && p.second <= 1) << c.name;
    }
}

// The window: hidden graph until a file loads; a file chosen in the file
// window ("File_SampleLevelAnalyzerLoad") loads and rebuilds at once, a
// Start drag rebuilds with the first point at MinX, a file that does not
// load is reported and keeps the audio and the points; a screenshot of the
// loaded window.
TEST_F(YEnvelopeMenuDialogsTests, TheLevelWindowLoadsAndRebuilds) {
    const std::string folder = window->gui.folder.Path() + "/audio";
    std::filesystem::create_directories(folder);
    // The files must exist for the file window to list them, but their content doesn't matter, as
    // the loader below makes up the audio.
    for (const char* name : {"tone.wav", "broken.wav"}) std::ofstream(folder + "/" + name) << "RIFF";
    // Captures folder by copy, because the loader is kept in global state and not in this test's
    // scope. Any path but tone.wav throws, which is how broken.wav fails.
    YSampleLevelDialog::Loader() = [folder](const std::string& path, YLevelAudio& into) {
        if (path != folder + "/tone.wav") ThrowYException(YString::FromUtf8("Unable to open the file."));
        into.sampleRate = 48000;
        into.name = YString::FromUtf8("tone.wav");
        // 96000 samples at 48000 Hz make two seconds, with the second channel silent. The sine
        // grows towards the end of the file, so its first second reaches only about half of full
        // scale.
        into.channels.assign(2, std::vector<float>(96000));
        for (int32_t i = 0; i < 96000; ++i)
            into.channels[0][size_t(i)] = float(std::sin(i * 0.05) * (i / 96000.0));
    };
    YSampleLevelDialog dialog(window->root, graph);
    EXPECT_FALSE(dialog.GraphEditor->Has(YControlFlag::Visible));
    const auto before = Points();
    dialog.OnSettingsChanged();
    EXPECT_EQ(Points(), before) << "nothing is rebuilt before a file loads";

    // Chooses name in folder with Ok.
    const auto choose = [&](const char* name) {
        // The name is captured by copy since the returned step runs after choose has returned. The
        // step goes to the folder first: the entry is looked up in the list that the folder fills.
        return [&, name](YFileSelectionWindow& w) {
            EXPECT_EQ(w.GetId().ToUtf8(), "File_SampleLevelAnalyzerLoad");
            w.GoToPath(YString::FromUtf8(folder.c_str()), false);
            YFileList& list = w.GetSelector().GetList();
            list.SelectIndex(list.FindEntry(YString::FromUtf8(name)), false);
            w.OnOk();
        };
    };
    {
        // The driver must exist before OnLoadFile, which blocks while the file window is open. The
        // block ends this driver before a later one is made for the same window type.
        DialogDriver<YFileSelectionWindow> files({choose("tone.wav")});
        dialog.OnLoadFile();
        EXPECT_FALSE(files.gaveUp);
    }
    EXPECT_TRUE(dialog.GraphEditor->Has(YControlFlag::Visible));
    EXPECT_EQ(dialog.FileName.ToUtf8(), "tone.wav");
    EXPECT_EQ(dialog.StartMark.duration, 2);
    auto points = Points();
    ASSERT_EQ(points.size(), 100u) << "Start 0 and End 1 s at Detail 0.01";
    // The loudest sample between Start and End is near 0.5, yet the highest point is at 1: levels
    // are scaled to the loudest within the chosen range, not to the whole file.
    EXPECT_DOUBLE_EQ(
        std::max_element(points.begin(), points.end(), [](auto& a, auto& b) { return a.second < b.second; })
            ->second,
        1);

    // From 0.5 s to the End of 1 s at a Detail of 0.01 there are 50 intervals. Firing the mark's
    // change event stands in for the drag, and the first point must be back at x = 0 although its
    // audio starts at 0.5 s.
    dialog.StartTime = 0.5;
    YControlRecord record{nullptr, nullptr, nullptr};
    dialog.StartMark.changeEvent.ExecuteImmediately(record);
    points = Points();
    ASSERT_EQ(points.size(), 50u);
    EXPECT_EQ(points[0].first, 0);
    EXPECT_EQ(lastIndex, -1);

    std::string reported;
    // With these services a load error opens a real message box. It appears while OnLoadFile is
    // still running, so a second driver has to be ready to read and close it; otherwise the call
    // would stay blocked.
    YDialogServices* previousServices = InstallMessageBoxServices();
    {
        DialogDriver<YFileSelectionWindow> files({choose("broken.wav")});
        DialogDriver<YMessageWindow> closeBox({[&](YMessageWindow& box) {
            reported = box.GetMessageControl()->GetLabelRef()->GetText().ToUtf8();
            box.CloseWithResult(1);
        }});
        dialog.OnLoadFile();
        EXPECT_FALSE(files.gaveUp);
        EXPECT_FALSE(closeBox.gaveUp);
    }
    YDialogServices::Install(previousServices);
    EXPECT_NE(reported.find("Error loading file"), std::string::npos) << reported;
    EXPECT_EQ(Points(), points);
    // Still the length of tone.wav: the failed load has not replaced the audio.
    EXPECT_EQ(dialog.Buffer.Length(), 96000);

    // Shown modeless, so the call returns and the test itself must pump events before the window
    // can be captured.
    dialog.ShowModeless();
    host.Pump(300);
    host.SaveScreenshot(CaptureWindow(host, dialog), "SampleLevelDialog");
    // Times read as times; every main time mark and every 20 % step of the
    // level axis keeps its label.
    YString text;
    dialog.GraphEditor->GetXText(text, 1.5);
    EXPECT_EQ(text.ToUtf8(), "1500 ms");
    YGraphEditor& editor = *dialog.GraphEditor;
    // Painting goes to a bitmap of the editor's size, so the labels are checked without reading
    // the screen.
    YBitmap own(editor.size.x, editor.size.y);
    YDrawerToYBitmap target(&own);
    PaintContextDrawer drawer(&target, &editor, {}, editor.size.x, editor.size.y);
    editor.Paint(drawer);
    const YRect plot = editor.GetPlotRect(), axes = editor.GetAxesArea();
    // Paints marks into a band beside the plot and returns the texts of the labels in the
    // resulting layout. The calls below use orientation 1 for the time band under the plot and 2
    // for the level band to its left.
    const auto placed = [&](YScaleMarks& marks, YRect band, int32_t orientation) {
        YScaleLayout layout;
        marks.Paint(drawer, band, orientation, layout, YScaleLayoutOptions{}, 0, 1, 3);
        std::vector<std::string> texts;
        for (const YScaleMark& mark : layout.labels) texts.push_back(mark.label.GetText().ToUtf8());
        return texts;
    };
    const std::vector<std::string> times = placed(dialog.MarksX, {plot.x1, plot.y2 + 1, plot.x2, axes.y2}, 1);
    int32_t main = 0;
    // Adds one for each mark of priority 0. Equal counts mean that the main marks kept their
    // labels and no lesser mark got one.
    for (const YScaleMark& mark : dialog.MarksX.GetMarks()) main += mark.priority == 0;
    EXPECT_EQ(int32_t(times.size()), main);
    ASSERT_GE(times.size(), 3u);
    EXPECT_EQ(times.front(), "0 s");
    EXPECT_EQ(times.back(), "2 s");
    EXPECT_EQ(placed(dialog.MarksY, {axes.x1, plot.y1, plot.x1 - 4, plot.y2}, 2),
              (std::vector<std::string>{"100%", "80%", "60%", "40%", "20%", "0%"}));
    // Drops the loader so that later tests don't load this test's made-up audio.
    YSampleLevelDialog::Loader() = nullptr;
}

// The envelope menu's hooks run the real windows over the menu: a formula
// typed and confirmed reaches the envelope.
TEST_F(YEnvelopeMenuDialogsTests, TheMenuHooksRunTheWindows) {
    // Fills the global hooks; both are checked before one is called.
    InstallEnvelopeMenuDialogs();
    YEnvelopeGraphMenuHooks& hooks = YEnvelopeGraphMenuHooks::Global();
    ASSERT_TRUE(hooks.expressionEvaluator);
    ASSERT_TRUE(hooks.analyseAudio);
    // The formula "1" is constant. The envelope starts with two points, so the wait for 16 proves
    // that the window opened from the hook has rebuilt it before Return is sent.
    DialogDriver<YExpressionDialog> driver(
        {[&](YExpressionDialog&) { host.Key('1'); },
         DialogDriver<YExpressionDialog>::WaitFor([&](YExpressionDialog&) { return Points().size() == 16; }),
         [&](YExpressionDialog&) { host.Key(kReturn); }});
    // Returns once the window has closed, so the points can be checked right after it.
    hooks.expressionEvaluator(*window->root, graph);
    EXPECT_FALSE(driver.gaveUp);
    ASSERT_EQ(Points().size(), 16u);
    for (const auto& p : Points()) EXPECT_EQ(p.second, 1);
    // Clears the global hooks, so that envelope menus in later tests don't open these windows.
    hooks.expressionEvaluator = nullptr;
    hooks.analyseAudio = nullptr;
}
