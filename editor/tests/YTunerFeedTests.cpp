/*
 * Runs a plug-in in a test host and opens an editor panel whose XML description holds one tuner,
 * then follows the signal from the audio input to the displayed note. The plug-in captures its
 * input into a slot; the tuner's feed registers its analysis in the same slot of the plug-in's
 * analyzer holder, and the tracker reads the note from there. Display switches travel the other
 * way, and only on the feed's timer tick, which the tests call by hand. Closing the panel must
 * empty the slot, also while audio runs.
 */
#include "editor/YTunerFeed.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "dsp/YTunerPitchAnalysis.h"
#include "editor/YPluginEditorPanel.h"
#include "editor/YTunerControl.h"
#include "graphics/YIMGImage.h"
#include "graphics/YImageEntry.h"
#include "gui/dialogs/YTunerDisplay.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLDocument.h"
#include "testing/YAudioThread.h"
#include "testing/YTestGUIFixture.h"
#include "testing/YTestHostAdapter.h"

namespace YTunerFeedTestsDetail {

// Slots count from zero while the description counts sources from one, so its source="3" is slot
// 2. Change both together, or the tuner listens to a slot that gets no signal.
constexpr int32_t kSlot = 2;

void RegisterTunerBackground(const char* name) {
    // Registration receives a pointer into this stream, so it is static to keep the bytes alive
    // after the function returns.
    static YMemoryStream kept;
    YBitmap bitmap(400, 200);
    const uint32_t dark = 0xFF20242Au;
    bitmap.Fill(&dark);
    WriteYIMGImage(bitmap, kept);
    RegisterImageResource(GetGlobalImageRegistry(), YString::FromUtf8(name), kept.GetData(),
                          int32_t(kept.GetSize()));
}

// A plug-in whose processing captures its input for source kSlot + 1, as a
// module captures the signal it offers the editor.
class CapturingPlugin : public YTestGainPlugin {
public:
    void ProcessBasicPlugin(float* const* inputs, float* const* outputs, int32_t n) override {
        YTestGainPlugin::ProcessBasicPlugin(inputs, outputs, n);
        // Nothing is captured while the context has no capture object or the host passes no
        // inputs.
        if (YSignalCapture* capture = Context().capture.get(); capture && inputs)
            capture->Capture(kSlot, inputs, configuration.processingChannelCount, n);
    }
};

const char* const kTunerDescription = R"(<plugin Background="tunerfeed">
    <control type="tuner" source="3" pos="10,10" size="200,100"/></plugin>)";

// The block number carries the sine's phase on: block 1 starts at sample 512, where block 0 ended.
// Restarting at zero would put a jump at each block border and disturb the pitch. The formula
// assumes blocks of 512 samples at 48000 Hz, as both tests start the adapter.
void FillWithA4(YTestHostAdapter& adapter, int32_t block) {
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < 512; ++i)
            adapter.Input(c)[size_t(i)] =
                0.5f * float(std::sin(2.0 * M_PI * 440.0 * double(block * 512 + i) / 48000.0));
}

class TunerSource : public YPluginEditorSource {
public:
    TunerSource(const char* xml, YAudioPlugin* plugin) : plugin(plugin) {
        // The description is parsed here from a local copy of the text, so the panel later gets a
        // finished tree from GetGUIDescription.
        std::string text(xml);
        YMemoryStream stream(text.data(), int64_t(text.size()));
        YXMLDocument::Load(description, stream);
    }
    void PrepareEditorImages() override {}
    YPoint GetRememberedEditorSize() const override { return {0, 0}; }
    void SetRememberedEditorSize(YPoint) override {}
    YXMLItem* GetGUIDescription() override { return &description; }
    YAudioPlugin* GetEditorPlugin() override { return plugin; }

    YXMLItem description{YString::Static("plugin")};
    YAudioPlugin* plugin;
};

} // namespace YTunerFeedTestsDetail

using namespace YTunerFeedTestsDetail;

// The description's tuner takes its source's tuner slot while it lives: a
// tone that the plug-in captures for that source shows as its note, the
// display's switches reach the audio side on the tick, and the slot and the
// holder are free again once the editor goes.
TEST(YTunerFeedTests, ADescriptionsTunerShowsTheNoteItsSourceCaptures) {
    YTestGUIFixture gui;
    RegisterTunerBackground("tunerfeed");
    auto* plugin = new CapturingPlugin;
    YTestHostAdapter adapter;
    ASSERT_TRUE(adapter.Start(plugin, 48000.0, 2, 2, 512));
    YAnalyzerHolder& holder = plugin->GetAnalyzers();
    TunerSource source(kTunerDescription, plugin);
    auto panel = std::make_unique<YPluginEditorPanel>(gui.module.GetContextControl(),
                                                      YString::Static("Editor"), source);
    panel->LoadGUIDescription();
    // The tuner is the description's only control, hence index 0.
    auto* tuner = dynamic_cast<YTunerControl*>(panel->GetRecordedControl(0));
    ASSERT_NE(tuner, nullptr);
    ASSERT_NE(tuner->GetFeed(), nullptr);
    EXPECT_EQ(holder.GetSlot(kSlot).tuner, &tuner->GetFeed()->GetAnalysis());
    EXPECT_TRUE(holder.IsActive());
    EXPECT_EQ(tuner->GetFeed()->GetSampleRate(), 48000.0);

    // One second of A4 (440 Hz) on both channels.
    for (int32_t block = 0; block < 94; ++block) {
        // 94 blocks of 512 are 48128 samples, just over a second at 48000 Hz.
        FillWithA4(adapter, block);
        adapter.Process(512);
    }
    double frequency = 0.0, deviation = 0.0;
    YString note;
    ASSERT_TRUE(tuner->GetTracker().GetCurrentNote(frequency, deviation, note));
    EXPECT_NEAR(frequency, 440.0, 2.0);
    EXPECT_EQ(note.ToUtf8(), "A4");
    EXPECT_EQ(tuner->GetFeed()->GetAnalysis().missedBlocks.load(), 0u);

    YTunerAnalysis& analysis = tuner->GetFeed()->GetAnalysis();
    EXPECT_TRUE(analysis.tunerEnabled.load());
    tuner->GetDisplay().Settings->TunerEnabled = false;
    tuner->GetDisplay().Settings->PolyTunerEnabled = false;
    // The switches were changed on the display alone; this tick carries them into the analysis the
    // audio side reads.
    tuner->GetFeed()->OnTimer();
    EXPECT_FALSE(analysis.tunerEnabled.load());
    EXPECT_FALSE(analysis.polyTunerEnabled.load());

    // The tuner, its feed and the analysis reference die with the panel, so the checks below go
    // through the holder, which belongs to the plug-in.
    panel.reset();
    EXPECT_EQ(holder.GetSlot(kSlot).tuner, nullptr);
    EXPECT_FALSE(holder.IsActive());
    // One more block shows that processing goes on with the slot empty.
    adapter.Process(512);
}

// The editor opens and closes its tuner 20 times while an audio thread
// processes: the audio thread never waits for a lock, and nothing is left
// registered.
TEST(YTunerFeedTests, OpeningAndClosingWhileAudioRunsNeverMakesTheAudioWait) {
    YTestGUIFixture gui;
    RegisterTunerBackground("tunerfeed");
    auto* plugin = new CapturingPlugin;
    YTestHostAdapter adapter;
    ASSERT_TRUE(adapter.Start(plugin, 48000.0, 2, 2, 512));
    FillWithA4(adapter, 0);
    std::atomic<uint64_t> waits{0};
    // Declared after the adapter and the counter that its callback captures by reference, so it is
    // destroyed before them. Only the growth of the wait count across Process is added up.
    YAudioThread audio([&](int32_t) {
        const uint64_t before = YLockWaitCount();
        adapter.Process(512);
        waits += YLockWaitCount() - before;
    });
    TunerSource source(kTunerDescription, plugin);
    for (int32_t round = 0; round < 20; ++round) {
        // The panel is local to the round, so each round also destroys a registered tuner while
        // blocks are being processed.
        YPluginEditorPanel panel(gui.module.GetContextControl(), YString::Static("Editor"), source);
        panel.LoadGUIDescription();
        auto* tuner = dynamic_cast<YTunerControl*>(panel.GetRecordedControl(0));
        ASSERT_NE(tuner, nullptr);
        // Lets audio run with the tuner registered; without the wait a round could open and close
        // between two blocks and test nothing.
        audio.WaitForBlocks(4);
        tuner->GetFeed()->OnTimer();
    }
    // Stopping first makes the wait count final before it is read.
    audio.Stop();
    EXPECT_EQ(waits.load(), 0u);
    EXPECT_EQ(plugin->GetAnalyzers().GetSlot(kSlot).tuner, nullptr);
    EXPECT_FALSE(plugin->GetAnalyzers().IsActive());
}
