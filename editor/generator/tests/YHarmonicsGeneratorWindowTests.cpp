#include "editor/generator/YHarmonicsGeneratorWindow.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/YHashedString.h"
#include "editor/generator/YSignalGeneratorEditor.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/YKnob.h"
#include "gui/core/YExecuteOnChange.h"
#include "gui/graph/YGraphEditor.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "media/YAudioFile.h"
#include "plugin/generator/YSignalGenerator.h"
#include "testing/YRecordingWindowSystem.h"

namespace YHarmonicsGeneratorWindowTestsDetail {

struct WindowChanges : YEventReceiver {
    void OnChange(YControlRecord*) { ++count; }
    void OnShape(YShapeChangeRecord*) { ++count; }
    int32_t count = 0;
};

// A temporary folder of the test's own, removed with its files.
struct TempFolder {
    TempFolder() {
        char pattern[] = "/tmp/harmonics-window-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::string File(const char* name) const { return (path / name).string(); }
    std::filesystem::path path;
};

// A mono 16-bit WAV of seconds at 48 kHz: a 200 Hz tone of three harmonics.
void WriteToneWav(const std::string& path, double seconds) {
    const int32_t rate = 48000, frames = int32_t(seconds * rate);
    std::vector<int16_t> samples(static_cast<size_t>(frames));
    for (int32_t i = 0; i < frames; ++i) {
        const double t = 2 * M_PI * 200.0 * i / rate;
        samples[size_t(i)] =
            int16_t(std::lrint(12000 * (std::sin(t) + 0.5 * std::sin(2 * t) + 0.25 * std::sin(3 * t))));
    }
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = uint32_t(frames) * 2;
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(uint32_t(rate));
    u32(uint32_t(rate) * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    out.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(bytes));
}

class YHarmonicsGeneratorWindowTests : public ::testing::Test {
protected:
    void SetUp() override {
        window = new YControl(gui.Context(), YString::Static("window"));
        gui.OpenWindow(window, {100, 100}, {700, 400});
        window->Clear(YControlFlag::AutoSaveState);
        editor = new YSignalGeneratorEditor(window, YString::Static("generator"));
        editor->controlEvents[YControl::kChangeEvent].ConnectMethod(&editorChanges, &WindowChanges::OnChange);
    }
    void TearDown() override { delete window; }
    YSignalGenerator& Generator() { return editor->GetGenerator(); }
    YHarmonicsGeneratorWindow& Open() {
        editor->OnHarmonicsGeneratorButton();
        EXPECT_NE(editor->HarmonicsWindow, nullptr);
        return *editor->HarmonicsWindow;
    }
    // Which analyzer controls show: Sample ratio, Averaging, Detection
    // mode, the two graph editors, the log, Load file.
    static std::vector<bool> Shown(YHarmonicsGeneratorWindow& w) {
        std::vector<bool> shown;
        for (YControl* c :
             {static_cast<YControl*>(w.SampleRatioKnob), static_cast<YControl*>(w.AveragingKnob),
              static_cast<YControl*>(w.DetectionSwitcher), static_cast<YControl*>(w.SampleEditor),
              static_cast<YControl*>(w.PeriodEditor), static_cast<YControl*>(w.Log),
              static_cast<YControl*>(w.LoadButton)})
            shown.push_back(c->Has(YControlFlag::Visible));
        return shown;
    }

    YRecordingGUIFixture gui;
    YControl* window = nullptr;
    YSignalGeneratorEditor* editor = nullptr;
    WindowChanges editorChanges;
};

} // namespace YHarmonicsGeneratorWindowTestsDetail

using namespace YHarmonicsGeneratorWindowTestsDetail;

// Three clicks of Generator create, hide and show the same window; its
// Close button only hides it.
TEST_F(YHarmonicsGeneratorWindowTests, TheGeneratorButtonKeepsOneWindow) {
    ASSERT_NE(editor->GeneratorButton, nullptr);
    YHarmonicsGeneratorWindow& w = Open();
    EXPECT_EQ(w.GetId().ToUtf8(), "SignalGenerator_Harmonics_Generator");
    EXPECT_TRUE(w.IsVisibleInTree());
    editor->OnHarmonicsGeneratorButton();
    ASSERT_EQ(editor->HarmonicsWindow.get(), &w);
    EXPECT_FALSE(w.IsVisibleInTree());
    editor->OnHarmonicsGeneratorButton();
    ASSERT_EQ(editor->HarmonicsWindow.get(), &w);
    EXPECT_TRUE(w.IsVisibleInTree());
}

// The analyzer's controls follow the sample: none but Load file without
// one, Sample ratio too while analysed harmonics are stored, all once a
// sample loaded. A stored path that is missing, a folder, a device, a pipe
// or a damaged file loads nothing and raises no error.
TEST_F(YHarmonicsGeneratorWindowTests, TheAnalyzerControlsFollowTheSample) {
    TempFolder folder;
    const std::string tone = folder.File("tone.wav");
    WriteToneWav(tone, 0.5);
    const std::string damaged = folder.File("damaged.wav");
    std::ofstream(damaged) << "RIFF????WAVEnothing";
    // Opening a pipe without a writer would wait for ever.
    const std::string pipe = folder.File("pipe.wav");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    struct Case {
        std::string path;
        bool available;
        std::vector<bool> shown;
    };
    const std::vector<bool> none{false, false, false, false, false, false, true};
    const std::vector<bool> ratio{true, false, false, false, false, false, true};
    const std::vector<bool> all{true, true, true, true, true, true, true};
    const Case cases[] = {
        {"", false, none},
        {"", true, ratio},
        {folder.File("missing.wav"), false, none},
        {folder.path.string(), true, ratio},
        {"/dev/zero", false, none},
        {pipe, false, none},
        {damaged, false, none},
        {tone, false, all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        editor->HarmonicsWindow.reset();
        Generator().sampleAnalysis.filePath = YString::FromUtf8(c.path.c_str());
        Generator().sampleAnalysis.available = c.available;
        YHarmonicsGeneratorWindow& w = Open();
        EXPECT_EQ(Shown(w), c.shown);
        EXPECT_EQ(w.IsSampleLoaded(), c.shown == all);
    }
}

// Random seed draws a new seed each time and commits; each edit ends in one
// change event of the editor.
TEST_F(YHarmonicsGeneratorWindowTests, RandomSeedDrawsNewSeeds) {
    YHarmonicsGeneratorWindow& w = Open();
    const uint64_t first = Generator().seed;
    editorChanges.count = 0;
    w.OnNewSeed();
    const uint64_t second = Generator().seed;
    w.OnNewSeed();
    EXPECT_NE(second, first);
    EXPECT_NE(Generator().seed, second);
    EXPECT_LE(Generator().seed, 0xFFFFFFFEu);
    EXPECT_EQ(editorChanges.count, 2);
    EXPECT_EQ(Generator().activeSpectrum.magnitudes[1], Generator().editedSpectrum.magnitudes[1]);
}

// A generator that belongs to an owner and is assignable: a knob edit
// renders the edited spectrum but commits nothing, and the editor posts one
// deferred update however many edits come before it runs; Random seed
// commits. Without an owner every edit commits.
TEST_F(YHarmonicsGeneratorWindowTests, AnAssignableGeneratorKeepsKnobEditsPending) {
    YSignalGenerator& g = Generator();
    // An owner that leaves the deferred update to the test's handler.
    struct : YSignalGeneratorOwner {
        YAutomatable* GetSettingParameter(Setting) noexcept override { return nullptr; }
        void CommitDeferredUpdate(YSignalGenerator&) override {}
    } owner;
    g.owner = &owner;
    WindowChanges deferred;
    g.deferredUpdate.ConnectMethod(&deferred, &WindowChanges::OnShape);
    YHarmonicsGeneratorWindow& w = Open();
    const double activeHarmonicity = g.activeSpectrum.harmonicity;
    g.editedSpectrum.harmonicity = -0.8;
    w.OnSettingChanged();
    g.editedSpectrum.harmonicity = -0.9;
    w.OnSettingChanged();
    EXPECT_EQ(g.activeSpectrum.harmonicity, activeHarmonicity);
    EXPECT_EQ(g.deferredUpdate.PendingCount(), 1);
    g.assignable = false;
    w.OnSettingChanged();
    EXPECT_EQ(g.activeSpectrum.harmonicity, -0.9);
    g.assignable = true;
    g.editedSpectrum.harmonicity = 0.3;
    w.OnNewSeed();
    EXPECT_EQ(g.activeSpectrum.harmonicity, 0.3);
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(deferred.count, 1);
    g.owner = nullptr;
}

// Loading a file shows it and stores its path but keeps the harmonics until
// an analysis control moves; the analysis fills the period and the log.
TEST_F(YHarmonicsGeneratorWindowTests, LoadingASampleAnalysesOnlyWhenAsked) {
    TempFolder folder;
    const std::string tone = folder.File("tone.wav");
    WriteToneWav(tone, 1.0);
    YHarmonicsGeneratorWindow& w = Open();
    YSignalGenerator& g = Generator();
    std::vector<float> before(g.sampleAnalysis.magnitudes, g.sampleAnalysis.magnitudes + 16);
    YAudioSampleBuffer loaded;
    YAudioFile::Load(loaded, YString::FromUtf8(tone.c_str()));
    loaded.name = YString::FromUtf8(tone.c_str());
    w.TakeSample(loaded);
    EXPECT_EQ(g.sampleAnalysis.filePath.ToUtf8(), tone);
    EXPECT_TRUE(w.IsSampleLoaded());
    EXPECT_EQ(std::vector<float>(g.sampleAnalysis.magnitudes, g.sampleAnalysis.magnitudes + 16), before);
    EXPECT_FALSE(g.sampleAnalysis.available);

    g.sampleAnalysis.position = 0.3;
    w.OnAnalysisChanged();
    EXPECT_TRUE(g.sampleAnalysis.available) << g.sampleAnalysis.analyzerStatus.ToUtf8();
    EXPECT_GT(g.sampleAnalysis.magnitudes[0], g.sampleAnalysis.magnitudes[5]);
    EXPECT_GT(w.Period.GetLength(), 0);
    EXPECT_EQ(w.Log->GetText().ToUtf8(), g.sampleAnalysis.analyzerStatus.ToUtf8());
    EXPECT_TRUE(w.PeriodEditor->Has(YControlFlag::Visible));

    // A sample too short to analyse: the log tells so.
    YAudioSampleBuffer shortSample;
    shortSample.Setup(1, 48000, 1000, true);
    shortSample.name = YString::Static("short");
    w.TakeSample(shortSample);
    w.OnAnalysisChanged();
    EXPECT_FALSE(g.sampleAnalysis.available);
    EXPECT_EQ(w.Log->GetText().ToUtf8(), "Sample was not loaded or is too short.");
}

// The knobs' texts: a typed 25 is 0.25 and reads "25.0%", 0.005 reads
// "0.50%"; Averaging reads "{0.1}x"; detection mode names in any case, and
// anything else is "Accurate by pitch".
TEST_F(YHarmonicsGeneratorWindowTests, KnobAndDetectionModeTexts) {
    YHarmonicsGeneratorWindow& w = Open();
    YSignalGenerator& g = Generator();
    YValueBase* ratio = w.SampleRatioKnob->GetValue();
    ASSERT_NE(ratio, nullptr);
    EXPECT_TRUE(ratio->ParseDisplayText(YString::Static("25")));
    EXPECT_DOUBLE_EQ(g.editedSpectrum.sampleRatio, 0.25);
    EXPECT_EQ(ratio->GetDisplayText().ToUtf8(), "25.0%");
    g.editedSpectrum.sampleRatio = 0.005;
    EXPECT_EQ(ratio->GetDisplayText().ToUtf8(), "0.50%");
    g.sampleAnalysis.averaging = 4;
    EXPECT_EQ(w.AveragingKnob->GetValue()->GetDisplayText().ToUtf8(), "4.0x");

    YValueBase* mode = w.DetectionSwitcher->GetValue();
    struct Case {
        const char* text;
        int32_t index;
    };
    for (const Case& c : {Case{"quick", 0}, Case{"ACCURATE BY DETECTION", 1}, Case{"Accurate by pitch", 2},
                          Case{"", 2}, Case{"slow", 2}}) {
        SCOPED_TRACE(c.text);
        g.sampleAnalysis.detectionMode = 1 - c.index / 2;
        mode->ParseDisplayText(YString::FromUtf8(c.text));
        EXPECT_EQ(g.sampleAnalysis.detectionMode, c.index);
        EXPECT_DOUBLE_EQ(mode->DisplayTextToNormalized(YString::FromUtf8(c.text)), c.index / 2.0);
    }
    EXPECT_EQ(mode->GetDisplayText().ToUtf8(), "Accurate by pitch");
}

// The editor's Random: a plain click draws new settings and a new seed;
// with Ctrl each setting moves by at most 0.1 and the seed stays.
TEST_F(YHarmonicsGeneratorWindowTests, RandomizeMovesTheSettings) {
    YSignalGenerator& g = Generator();
    auto settings = [&] {
        const YHarmonicSpectrum& s = g.editedSpectrum;
        return std::vector<double>{s.harmonicity, s.slope, s.fullness, s.fundamentalMinimum, s.sharpen,
                                   s.noise,       s.clean, s.compress, s.harmonize};
    };
    const std::vector<double> start = settings();
    const uint64_t seed = g.seed;
    gui.system->modifiers = kModifierCtrl;
    editorChanges.count = 0;
    editor->OnRandomize();
    gui.system->modifiers = 0;
    EXPECT_EQ(g.seed, seed);
    const std::vector<double> nudged = settings();
    for (size_t i = 0; i < start.size(); ++i) EXPECT_LE(std::fabs(nudged[i] - start[i]), 0.1 + 1e-12) << i;
    EXPECT_NE(nudged, start);
    editor->OnRandomize();
    EXPECT_NE(g.seed, seed);
    EXPECT_EQ(editorChanges.count, 2);
    EXPECT_EQ(g.activeSpectrum.harmonicity, g.editedSpectrum.harmonicity);
}

// A preset keeps the window's settings: saved, changed, loaded back.
TEST_F(YHarmonicsGeneratorWindowTests, PresetsKeepTheSettings) {
    YHarmonicsGeneratorWindow& w = Open();
    EXPECT_EQ(w.Presets.GetPresetType().ToUtf8(), "YOscillator_HarmonicGenerator");
    YSignalGenerator& g = Generator();
    g.editedSpectrum.slope = 0.25;
    g.editedSpectrum.noise = 0.5;
    g.seed = 1234;
    YXMLItem preset;
    ASSERT_TRUE(w.SavePreset(preset, 0, true, YString::Static("One")));
    g.editedSpectrum.slope = -1;
    g.editedSpectrum.noise = 0;
    g.seed = 99;
    editorChanges.count = 0;
    EXPECT_TRUE(w.LoadPreset(preset));
    EXPECT_EQ(g.editedSpectrum.slope, 0.25);
    EXPECT_EQ(g.editedSpectrum.noise, 0.5);
    EXPECT_EQ(g.seed, 1234u);
    EXPECT_EQ(g.activeSpectrum.slope, 0.25);
    EXPECT_EQ(editorChanges.count, 1);
}

// The detection mode from a description's names, and the names of
// normalized values (index rint(3x - 0.5), held to 0..2).
TEST(YDetectionModeValueTests, NamesFromAttributesAndNormalizedValues) {
    struct Case {
        const char *defaultName, *valueName;
        int32_t value, defaultIndex;
    };
    for (const Case& c : {Case{"Quick", nullptr, 0, 0}, Case{nullptr, "accurate by detection", 1, 1},
                          Case{"Quick", "Accurate by detection", 1, 0}, Case{"nonsense", nullptr, 2, 2},
                          Case{nullptr, "", 2, 2}, Case{nullptr, nullptr, 1, 2}}) {
        SCOPED_TRACE(std::string(c.defaultName ? c.defaultName : "-") + "/" +
                     (c.valueName ? c.valueName : "-"));
        int32_t mode = 1;
        YDetectionModeValue value(mode);
        YXMLItem item;
        // A variant's SetText appends to a text: one variant per attribute.
        if (c.defaultName) {
            YVariant text;
            text.SetText(YString::FromUtf8(c.defaultName));
            item.SetAttribute(YHashedString("default"), text);
        }
        if (c.valueName) {
            YVariant text;
            text.SetText(YString::FromUtf8(c.valueName));
            item.SetAttribute(YHashedString("value"), text);
        }
        value.LoadAttributes(item);
        EXPECT_EQ(mode, c.value);
        EXPECT_EQ(value.GetDefaultIndex(), c.defaultIndex);
    }
    int32_t mode = 0;
    YDetectionModeValue value(mode);
    struct Normalized {
        double x;
        const char* name;
    };
    for (const Normalized& n :
         {Normalized{0, "Quick"}, Normalized{0.3, "Quick"}, Normalized{0.4, "Accurate by detection"},
          Normalized{0.6, "Accurate by detection"}, Normalized{0.7, "Accurate by pitch"},
          Normalized{2, "Accurate by pitch"}, Normalized{-1, "Quick"}})
        EXPECT_EQ(value.NormalizedToDisplayText(n.x).ToUtf8(), n.name) << n.x;
}

namespace YHarmonicsGeneratorWindowTestsDetail {

YControl* FindKnob(YControl& control, const char* id) {
    if (control.GetId() == YString::FromUtf8(id)) return &control;
    for (int32_t i = 0; i < control.GetChildCount(); ++i)
        if (YControl* found = FindKnob(*control.GetChild(i), id)) return found;
    return nullptr;
}

struct SettingPosts : YEventReceiver {
    void On(YGeneratorSettingRecord*) { ++count; }
    int32_t count = 0;
};

} // namespace YHarmonicsGeneratorWindowTestsDetail

// Each setting knob posts the generator's own event of its setting (heard
// at the next GUI tick); Averaging only analyses again.
TEST_F(YHarmonicsGeneratorWindowTests, EachKnobPostsItsSettingsEvent) {
    YHarmonicsGeneratorWindow& w = Open();
    YSignalGenerator& g = Generator();
    struct Case {
        const char* id;
        YEvent<YGeneratorSettingRecord>* event;
    };
    for (const Case& c :
         {Case{"Harmonicity", &g.harmonicityChanged}, Case{"Slope", &g.slopeChanged},
          Case{"Fullness", &g.fullnessChanged}, Case{"FundamentalMinimum", &g.fundamentalMinimumChanged},
          Case{"Sharpen", &g.sharpenChanged}, Case{"Noise", &g.noiseChanged}, Case{"Clean", &g.cleanChanged},
          Case{"Compress", &g.compressChanged}, Case{"Harmonize", &g.harmonizeChanged},
          Case{"SampleRatio", &g.sampleRatioChanged}}) {
        SettingPosts posts;
        c.event->ConnectMethod(&posts, &SettingPosts::On);
        YControl* knob = FindKnob(w, c.id);
        ASSERT_NE(knob, nullptr) << c.id;
        ExecuteOnChange(*knob);
        EXPECT_EQ(posts.count, 0) << c.id << ": posted, not run at once";
        YPendingEventQueue::Global().ExecuteAll();
        EXPECT_EQ(posts.count, 1) << c.id;
        c.event->Disconnect(&posts);
    }
}
