/*
 * Loads analyzer and tuner elements from XML descriptions into editor panels and checks the
 * controls, settings and lifetimes that result. A fake plug-in source keeps the loaded analyzers
 * in slots behind a processing lock, and a feeder thread pushes a test signal into those slots
 * while panels open, paint and close. Panels and feeder share the slots, so an analyzer is
 * replaced and its settings are changed under that lock. Backgrounds must be registered by name
 * before a description that uses them is loaded, as a missing image ends the load.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dsp/YTunerPitchAnalysis.h"
#include "editor/YPluginEditorPanel.h"
#include "editor/YTunerControl.h"
#include "editor/analyzer/YAnalyzerGraphs.h"
#include "graphics/YIMGImage.h"
#include "graphics/YImageEntry.h"
#include "gui/core/YInputEvent.h"
#include "gui/core/YWindows.h"
#include "gui/dialogs/YTunerDisplay.h"
#include "gui/graph/YGraphEditor.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLDocument.h"
#include "parameters/YValue.h"
#include "platform/X11TestInput.h"
#include "plugin/core/YSpectrumAnalyzer.h"
#include "testing/YAudioThread.h"
#include "testing/YExpectThrows.h"
#include "testing/YTestGUIFixture.h"
#include "testing/YX11TestHost.h"

namespace YPluginEditorAnalyzerTestsDetail {

// A plain dark background registered under name; kept for the process.
void RegisterDarkBackground(const char* name, int32_t width, int32_t height) {
    // The registry is handed a bare pointer and a length, so the streams stay allocated. They are
    // held through unique_ptr because a growing vector then moves the pointers, not the streams
    // themselves.
    static std::vector<std::unique_ptr<YMemoryStream>> kept;
    YBitmap bitmap(width, height);
    const uint32_t dark = 0xFF20242Au;
    bitmap.Fill(&dark);
    kept.push_back(std::make_unique<YMemoryStream>());
    WriteYIMGImage(bitmap, *kept.back());
    RegisterImageResource(GetGlobalImageRegistry(), YString::FromUtf8(name), kept.back()->GetData(),
                          int32_t(kept.back()->GetSize()));
}

// A plug-in's slots: it takes the description's analyzers and sets them up
// as a plug-in would, under its processing lock.
class AnalyzerSource : public YPluginEditorSource {
public:
    explicit AnalyzerSource(const char* xml) {
        std::string text(xml);
        YMemoryStream stream(text.data(), int64_t(text.size()));
        YXMLDocument::Load(description, stream);
    }
    void PrepareEditorImages() override {}
    YPoint GetRememberedEditorSize() const override { return {0, 0}; }
    void SetRememberedEditorSize(YPoint) override {}
    YXMLItem* GetGUIDescription() override { return &description; }
    // slot counts from 0: an element with source="3" arrives here as 2.
    void TakeDescriptionAnalyzer(int32_t slot, std::unique_ptr<YSpectrumAnalyzer>& analyzer) override {
        // The lock is named and the sample rate set while the analyzer still belongs to this call
        // alone. The processing lock is then held just for the exchange, which also destroys the
        // analyzer that was in the slot, so the feeder cannot be using it at that moment.
        analyzer->ownerLock = &processing;
        analyzer->Setup(48000, true);
        YScopedLock hold(processing, true, 1);
        slots[slot] = std::move(analyzer);
    }

    YXMLItem description{YString::Static("plugin")};
    YRWLock processing;
    std::unique_ptr<YSpectrumAnalyzer> slots[16];
};

// Tones at 100 Hz, 1 kHz and 6 kHz over soft noise, fed as the plug-in
// feeds each slot after its block, under its processing lock shared.
class FedAnalyzer {
public:
    // audio is declared last, so the buffer, the generator and the source reference its callback
    // uses are built before it.
    explicit FedAnalyzer(AnalyzerSource& source) : source(source), audio([this](int32_t b) { Block(b); }) {}
    // Stops the thread while the members that Block uses still exist.
    ~FedAnalyzer() { audio.Stop(); }
    // Sums the lock waits counted during Block. It is atomic because the audio thread adds to it
    // while the test reads it; 0 means that no block had to wait for the GUI side.
    std::atomic<uint64_t> waits{0};

private:
    void Block(int32_t b) {
        const uint64_t before = YLockWaitCount();
        for (int32_t i = 0; i < 256; ++i) {
            // Time runs on from the block number, so the tones keep their phase across blocks:
            // block 2 starts at sample 512, or about 10.7 ms.
            const double t = double(b * 256 + i) / 48000.0;
            samples[size_t(i)] =
                float(0.4 * std::sin(2 * M_PI * 100 * t) + 0.2 * std::sin(2 * M_PI * 1000 * t) +
                      0.05 * std::sin(2 * M_PI * 6000 * t)) +
                noise(random);
        }
        {
            // The lock is tried, not waited for. When the GUI side holds it, this block is dropped
            // and the audio thread goes on, which is why the tests can demand 0 waits.
            YTriedLock hold(source.processing, 0);
            if (hold.Holds()) {
                const float* channels[1] = {samples.data()};
                for (auto& slot : source.slots)
                    if (slot) slot->FeedSignals(channels, channels, channels, 256, 1);
            }
        }
        waits += YLockWaitCount() - before;
        // 256 samples last about 5.3 ms at 48 kHz, far longer than this pause, so the displays can
        // fill sooner than in real time.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    AnalyzerSource& source;
    std::vector<float> samples = std::vector<float>(256);
    std::minstd_rand random{11};
    std::uniform_real_distribution<float> noise{-0.01f, 0.01f};
    YAudioThread audio;
};

const char* const kDescription = R"(<plugin Background="analyzerback">
    <control type="analyzer" source="3" pos="0,0" size="640,360"/></plugin>)";

} // namespace YPluginEditorAnalyzerTestsDetail

using namespace YPluginEditorAnalyzerTestsDetail;

TEST(YPluginEditorAnalyzerTests, TheAnalyzerElementBuildsItsGraphEditorInTheSlot) {
    YTestGUIFixture gui;
    RegisterDarkBackground("analyzerback", 640, 360);
    AnalyzerSource source(kDescription);
    {
        // The inner scope ends the panel while the source lives on, so that the checks after it
        // can look at what a closed editor leaves behind.
        YPluginEditorPanel panel(gui.module.GetContextControl(), YString::Static("Editor"), source);
        panel.LoadGUIDescription();
        ASSERT_EQ(panel.GetControlRecordCount(), 1);
        ASSERT_NE(source.slots[2], nullptr);
        YSpectrumAnalyzer& analyzer = *source.slots[2];
        auto* editor = dynamic_cast<YGraphEditor*>(panel.GetRecordedControl(0));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->GetId(), YString::Static("Graph"));
        ASSERT_EQ(editor->GetGraphCount(), 10);
        // The graphs have a fixed order: the comparison curve comes first and the sonogram last,
        // at index 9.
        EXPECT_EQ(editor->GetGraph(0), &YAnalyzerGraphs::Of(analyzer).GetComparisonGraph());
        EXPECT_EQ(editor->GetGraph(9), &YAnalyzerGraphs::Of(analyzer).GetSonogram());
        EXPECT_EQ(analyzer.source.load(), 2);
        EXPECT_FLOAT_EQ(analyzer.alpha, 0.75f);
        const uint8_t bits = analyzer.flags.load();
        EXPECT_TRUE(bits & YSpectrumAnalyzer::kInputSource);
        EXPECT_TRUE(bits & YSpectrumAnalyzer::kLevelScaleSecond);
        // The three bits are tested together, so one of them being set is enough to fail.
        EXPECT_FALSE(bits & (YSpectrumAnalyzer::kSideChainSource | YSpectrumAnalyzer::kLevelScaleFirst |
                             YSpectrumAnalyzer::kFrequencyReadout));
        // The x axis holds the base-10 logarithm of the frequency: about 1.301 for 20 Hz and 4.301
        // for 20 kHz. A position of 3.0 therefore reads as 1000 Hz below.
        EXPECT_NEAR(editor->minX, std::log10(20.0), 1e-5);
        EXPECT_NEAR(editor->maxX, std::log10(20000.0), 1e-5);
        YString text;
        editor->GetXText(text, 3.0);
        EXPECT_EQ(text, YString::FromUtf8("1000 Hz"));
        editor->GetY2Text(text, -12);
        EXPECT_EQ(text, YString::FromUtf8("-12.00 dB"));
        EXPECT_EQ(YAnalyzerGraphs::Of(analyzer).GetEditors().size(), 1u);
        EXPECT_TRUE(editor->flags & YGraphEditor::kLabelsY2);
        EXPECT_FALSE(editor->flags2 & YGraphEditor::kY2FollowsView);
    }
    // The closed editor is gone from the analyzer, which stays in its slot.
    EXPECT_TRUE(YAnalyzerGraphs::Of(*source.slots[2]).GetEditors().empty());
    EXPECT_EQ(source.slots[2]->editorCount.load(), 0);

    struct Case {
        const char* source;
    };
    // Valid sources are 1 to 16, so 0 and 17 lie just outside and "x" is no number at all. The two
    // spaces in the message surround the element's target, which is empty here.
    for (Case c : {Case{"0"}, Case{"17"}, Case{"x"}}) {
        const std::string xml =
            std::string(R"(<plugin Background="analyzerback"><control type="analyzer" source=")") + c.source +
            R"(" pos="0,0"/></plugin>)";
        AnalyzerSource bad(xml.c_str());
        YPluginEditorPanel failing(gui.module.GetContextControl(), YString::Static("Editor"), bad);
        ExpectThrows([&] { failing.LoadGUIDescription(); },
                     "Error loading control  of type analyzer.\n\nError: Analyzer has invalid source.");
    }
    // The element's text is the analyzer's settings tree in base64.
    {
        // The settings make a full round trip: Store writes them into an XML tree, the tree is
        // saved to bytes, the bytes become base64 text inside the element, and the load must bring
        // back the three values changed here.
        YSpectrumAnalyzer written;
        written.display.viewType = 2;
        written.display.slope = 4.5;
        written.settings.sonogramEnabled = true;
        YXMLItem tree(YString::Static("Analyzer"));
        YXMLStore store{YXMLStore::kWriting, &tree};
        written.Store(store);
        YMemoryStream bytes;
        YXMLDocument::Save(tree, bytes, false);
        const std::string encoded = Base64EncodeStream(bytes, true, false).ToUtf8();
        const std::string xml =
            std::string(
                R"(<plugin Background="analyzerback"><control type="analyzer" source="5" pos="0,0">)") +
            encoded + "</control></plugin>";
        AnalyzerSource stored(xml.c_str());
        YPluginEditorPanel panel(gui.module.GetContextControl(), YString::Static("Editor"), stored);
        panel.LoadGUIDescription();
        ASSERT_NE(stored.slots[4], nullptr);
        EXPECT_EQ(stored.slots[4]->display.viewType, 2);
        EXPECT_DOUBLE_EQ(stored.slots[4]->display.slope, 4.5);
        EXPECT_TRUE(stored.slots[4]->settings.sonogramEnabled);
    }
    // A source without slots leaves the analyzer to the panel.
    class NoSlots : public AnalyzerSource {
    public:
        using AnalyzerSource::AnalyzerSource;
        // The analyzer is passed by reference and not moved from, so the caller still owns it
        // after the call.
        void TakeDescriptionAnalyzer(int32_t, std::unique_ptr<YSpectrumAnalyzer>&) override {}
    } plain(kDescription);
    YPluginEditorPanel kept(gui.module.GetContextControl(), YString::Static("Editor"), plain);
    kept.LoadGUIDescription();
    EXPECT_EQ(kept.GetControlRecordCount(), 1);
}

TEST(YPluginEditorAnalyzerTests, FiftyOpensAndClosesWhileFedLeaveNoListenerOrEditor) {
    YTestGUIFixture gui;
    RegisterDarkBackground("analyzerback", 640, 360);
    AnalyzerSource source(kDescription);
    {
        // Fills the slot before the feeder starts, so that the feed has an analyzer from its first
        // block.
        YPluginEditorPanel first(gui.module.GetContextControl(), YString::Static("Editor"), source);
        first.LoadGUIDescription();
    }
    ASSERT_NE(source.slots[2], nullptr);
    YSpectrumAnalyzer* analyzer = source.slots[2].get();
    // Declared after source, so its thread stops before the slots and the lock are destroyed.
    FedAnalyzer fed(source);
    YBitmap bitmap(640, 360);
    for (int32_t round = 0; round < 50; ++round) {
        // Each open builds a new analyzer in the slot, as a reopened editor does.
        YPluginEditorPanel panel(gui.module.GetContextControl(), YString::Static("Editor"), source);
        panel.LoadGUIDescription();
        auto* editor = dynamic_cast<YGraphEditor*>(panel.GetRecordedControl(0));
        ASSERT_NE(editor, nullptr);
        editor->SetSize(640, 360);
        // Painting goes straight to a bitmap without a window, so that each round also draws from
        // the analyzer while blocks arrive.
        YDrawerToYBitmap drawer(&bitmap);
        editor->Paint(drawer);
        // The load replaced the analyzer in the slot and destroyed the one before, so the pointer
        // has to be taken again each round.
        analyzer = source.slots[2].get();
    }
    EXPECT_TRUE(YAnalyzerGraphs::Of(*analyzer).GetEditors().empty());
    EXPECT_EQ(analyzer->GetInput(0).listeners.size(), 1u) << "only its own sonogram";
    EXPECT_EQ(fed.waits.load(), 0u);
}

// The analyzer's picture takes no mouse input of its own: a press on it
// reaches the panel under it.
TEST(YPluginEditorAnalyzerTests, APressOnTheAnalyzerReachesThePanelUnderIt) {
    YX11TestHost host(640, 360);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YTestGUIFixture gui;
    RegisterDarkBackground("analyzerback", 640, 360);
    AnalyzerSource source(kDescription);
    YControl* window = new YControl(gui.module.GetContextControl(), YString::FromUtf8("window"));
    window->size = {640, 360};
    // No delete follows for the panel: it is a child of window and goes with it.
    auto* panel = new YPluginEditorPanel(window, YString::Static("Editor"), source);
    panel->LoadGUIDescription();
    panel->SetFixedSize(window->size.x, window->size.y);
    auto* editor = dynamic_cast<YGraphEditor*>(panel->GetRecordedControl(0));
    ASSERT_NE(editor, nullptr);
    window->CreateNativeWindow(YString::FromUtf8("Analyzer"), false, {}, window->size, nullptr, true);
    ASSERT_TRUE(window->SetHostParent(host.Window()));
    window->ShowWindow();
    // Positions are settled here, before the press is aimed; the check below that the editor has a
    // width guards against pressing on an empty area.
    window->Relayout();
    ASSERT_GT(editor->size.x, 0);
    YInputEvent press;
    press.Control = window;
    press.Type = kLeftDown;
    // The middle of the editor in window coordinates: 320,180 when it fills the 640 by 360 window.
    press.X = editor->totalPosition.x + editor->size.x / 2;
    press.Y = editor->totalPosition.y + editor->size.y / 2;
    window->DispatchEvent(press);
    EXPECT_FALSE(editor->Has(YControlFlag::LeftPressed));
    EXPECT_TRUE(panel->Has(YControlFlag::LeftPressed));
    YInputEvent release = press;
    release.Type = kLeftUp;
    window->DispatchEvent(release);
    delete window;
}

TEST(YPluginEditorAnalyzerTests, ScreenshotsOfTheFedAnalyzer) {
    struct Look {
        const char* name;
        int32_t viewType;
        // comparison turns on both the fourth source and the comparison display; strips shows the
        // colour values of all four sources.
        bool fill, rainbow, sonogram, comparison, strips;
    };
    const Look looks[] = {{"Curves", 0, true, false, false, false, false},
                          {"Bars30", 1, true, false, false, false, true},
                          {"Bars10Rainbow", 2, true, true, false, false, false},
                          {"ComparisonAndStrips", 0, false, false, false, true, true},
                          {"Sonogram", 0, false, false, true, false, false}};
    // The later tests of the same process open their windows at scale 1.
    struct DefaultServerDPIAfterwards {
        // A destructor does this so that the DPI goes back even when an ASSERT leaves the test
        // early.
        ~DefaultServerDPIAfterwards() { X11TestInput::SetServerDPI("96"); }
    } restore;
    // Zero gives the pictures named Software and 2 those named GL. With two scales and five looks
    // that makes 20 pictures, such as AnalyzerBars30GLScale15.
    for (int32_t enable : {0, 2}) {
        for (double scale : {1.0, 1.5}) {
            YX11TestHost host(int32_t(640 * scale), int32_t(360 * scale));
            ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
            // 144 is 1.5 times the usual 96. It is set before the GUI starts, while the background
            // keeps its 640 by 360 pixels, so the 960 by 540 window shows the controls enlarged.
            ASSERT_TRUE(X11TestInput::SetServerDPI(scale > 1 ? "144" : "96"));
            YTestGUIFixture gui(enable);
            RegisterDarkBackground("analyzerback", 640, 360);
            AnalyzerSource source(kDescription);
            YControl* window = new YControl(gui.module.GetContextControl(), YString::FromUtf8("window"));
            window->size = {int32_t(640 * scale), int32_t(360 * scale)};
            auto* panel = new YPluginEditorPanel(window, YString::Static("Editor"), source);
            panel->LoadGUIDescription();
            panel->SetFixedSize(window->size.x, window->size.y);
            YSpectrumAnalyzer& analyzer = *source.slots[2];
            auto* editor = dynamic_cast<YGraphEditor*>(panel->GetRecordedControl(0));
            ASSERT_NE(editor, nullptr);
            editor->unitsColour = 0xFFA0A0A0u;
            editor->gridColour = 0x40808080u;
            window->CreateNativeWindow(YString::FromUtf8("Analyzer"), false, {}, window->size, nullptr, true);
            ASSERT_TRUE(window->SetHostParent(host.Window()));
            window->ShowWindow();
            window->Relayout();
            FedAnalyzer fed(source);
            for (const Look& look : looks) {
                {
                    // The feeder uses the analyzer from its own thread, so the settings change
                    // under the processing lock. The hold ends before ApplySettings is called.
                    YScopedLock hold(source.processing, true, 1);
                    analyzer.display.viewType = look.viewType;
                    analyzer.display.rainbowEnabled = look.rainbow;
                    analyzer.settings.sonogramEnabled = look.sonogram;
                    analyzer.settings.sourceEnabled[0] = !look.sonogram;
                    analyzer.settings.sourceEnabled[3] = look.comparison;
                    analyzer.display.comparisonEnable = look.comparison;
                    for (int32_t k = 0; k < 4; ++k) {
                        YAnalyzerCurveStyle& d = analyzer.display.sourceDisplay[k];
                        d.fill = look.fill ? 0.35f : 0.0f;
                        d.peaks = k == 0;
                        d.showColorValues = look.strips;
                        d.lineWidth = 2;
                    }
                    analyzer.display.sourceDisplay[0].color1 = 0xFF40C0F0u;
                    analyzer.display.sourceDisplay[3].color1 = 0xFFF0A040u;
                    analyzer.display.comparisonDisplay.color0 = 0xFFE04040u;
                    // A curve that falls evenly in decibels: 0.05 at index 0, about 0.018 at 400
                    // and 0.004 at the last one.
                    for (int32_t i = 0; i < 1024; ++i)
                        analyzer.display.comparisonSpectrum[i] = float(0.05 * std::exp(-i / 400.0));
                }
                analyzer.ApplySettings(true);
                // Let the curves settle and the sonogram scroll.
                host.Pump(look.sonogram ? 1500 : 700);
                editor->InvalidateControl();
                host.Pump(300);
                host.SaveScreenshot(host.Capture(), std::string("Analyzer") + look.name +
                                                        (enable ? "GL" : "Software") +
                                                        (scale > 1 ? "Scale15" : "Scale1"));
            }
            EXPECT_EQ(fed.waits.load(), 0u);
            delete window;
        }
    }
}

// The tuner element: its display fills the control, "notes" sets only the
// string notes it lists (held to -1 .. 127), "polytuner" chooses the views, and a source
// outside 1..16 ends the load with the tuner's message.
TEST(YPluginEditorAnalyzerTests, TheTunerElementReadsTheNotesItListsAndItsSource) {
    YTestGUIFixture gui;
    RegisterDarkBackground("tunerback", 400, 200);
    struct Case {
        const char* attributes;
        std::vector<int32_t> notes;
        bool monoOnly;
    };
    const std::vector<int32_t> defaults(std::begin(YPitchDetectionSettings::kDefaultNotes),
                                        std::end(YPitchDetectionSettings::kDefaultNotes));
    // Notes are matched by position, and an entry left out or empty keeps its default, as the 45
    // in the fourth case shows. Six entries are read, so the 7 and 8 change nothing. "x" and a
    // number too large for 32 bits both read as 0, while 1000 is held to 127 and -5 to -1.
    for (const Case& k :
         {Case{"", defaults, true},
          Case{R"(notes="28,33" polytuner="1")", {28, 33, 45, 50, 55, 59, 64, -1}, false},
          Case{R"(notes="1,2,3,4,5,6,7,8")", {1, 2, 3, 4, 5, 6, 64, -1}, true},
          Case{R"(notes=",30,,x")", {-1, 30, 45, 0, 55, 59, 64, -1}, true},
          Case{R"(notes="1000,-5,127,99999999999")", {127, -1, 127, 0, 55, 59, 64, -1}, true}}) {
        const std::string xml =
            std::string(R"(<plugin Background="tunerback"><control type="tuner" source="2" )") +
            k.attributes + R"( pos="10,10" size="200,100"/></plugin>)";
        AnalyzerSource source(xml.c_str());
        YPluginEditorPanel panel(gui.module.GetContextControl(), YString::Static("Editor"), source);
        panel.LoadGUIDescription();
        ASSERT_EQ(panel.GetControlRecordCount(), 1) << k.attributes;
        auto* tuner = dynamic_cast<YTunerControl*>(panel.GetRecordedControl(0));
        ASSERT_NE(tuner, nullptr) << k.attributes;
        // One settings object serves display, tracker and analyzer; the address checks below make
        // sure that none of them works on a copy.
        const YPitchDetectionSettings& settings = *tuner->GetDisplay().Settings;
        EXPECT_EQ(std::vector<int32_t>(std::begin(settings.Note), std::end(settings.Note)), k.notes)
            << k.attributes;
        EXPECT_EQ(tuner->GetTracker().Settings, &settings);
        EXPECT_EQ(tuner->GetAnalyzer().Settings, &settings);
        EXPECT_EQ((tuner->GetDisplay().Flags & YTunerDisplay::kMonoViewOnly) != 0, k.monoOnly)
            << k.attributes;
    }
    for (const char* slot : {"0", "17", "x"}) {
        const std::string xml =
            std::string(R"(<plugin Background="tunerback"><control type="tuner" source=")") + slot +
            R"(" pos="0,0"/></plugin>)";
        AnalyzerSource bad(xml.c_str());
        YPluginEditorPanel failing(gui.module.GetContextControl(), YString::Static("Editor"), bad);
        ExpectThrows([&] { failing.LoadGUIDescription(); },
                     "Error loading control  of type tuner.\n\nError: Tuner has invalid source.");
    }
}
