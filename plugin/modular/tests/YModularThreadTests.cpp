// The modular plug-in across threads: the UI thread creates, replaces and
// enables processors, switches their banks and loads states while the audio
// thread runs blocks and starts and plays voices, a rebuild that must not
// wait gives up while another thread holds the processing lock, and a
// load's problems are shown only once its locks are free. Meant to run
// under ThreadSanitizer (label "threads").

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "io/module/YWarningBox.h"
#include "plugin/modular/tests/YModularTestPlugins.h"
#include "plugin/modular/tests/YModularVoiceModules.h"
#include "testing/YAudioThread.h"

namespace YModularThreadTestsDetail {

using YModularTestPlugins::Modular;
using YModularTestPlugins::TestKinds;
using Processor = YAudioPluginModular::Processor;

// The name must be one that the catalogue finds, since the result is dereferenced unchecked.
const YModuleFactoryRecord& CatalogueKind(Modular& modular, const char* name) {
    return *modular.GetCatalogue().FindFactoryRecord(YString::ConstructAnsi(name));
}

std::vector<uint8_t> SaveChunk(YTestHostAdapter& host) {
    std::vector<uint8_t> chunk;
    EXPECT_TRUE(host.SaveChunk(chunk));
    return chunk;
}

// The plug-in whose locks a warning box checks, and what it found.
std::atomic<YAudioPlugin*> boxPlugin{nullptr};
// Raised on the probe thread and read by the test, hence atomic.
std::atomic<int32_t> boxesWhileLocked{0};
std::atomic<int32_t> boxes{0};

// Another thread tries the processing lock without waiting: it fails while
// the showing thread still holds it.
void CheckLocksFree(const YString&) {
    boxes.fetch_add(1);
    // A try from the showing thread itself would prove nothing with a lock that lets its owner in
    // again, so a separate thread makes it. If it gets the lock it gives it back before it ends.
    std::thread probe([] {
        YLock& lock = boxPlugin.load()->Locks().GetProcessingLock();
        if (lock.Acquire(false, 1, false))
            lock.Release(1);
        else
            boxesWhileLocked.fetch_add(1);
    });
    // Waiting here keeps the showing thread inside the hook during the try, so the probe sees the
    // locks just as they were when the box came up.
    probe.join();
}

} // namespace YModularThreadTestsDetail

using namespace YModularThreadTestsDetail;

TEST(YModularThreadTests, ARebuildThatMustNotWaitGivesUpWhileTheLockIsHeld) {
    YTestHostAdapter host;
    auto* modular = new Modular;
    ASSERT_TRUE(host.Start(modular, 48000, 2, 2, 64));
    modular->Place(0, 0, TestKinds().single, true);
    const int32_t plans = modular->GetPlanCounter();

    // Two flags fix the order: held tells that the other thread has the lock, release lets it go
    // on. Without the first, the rebuild could run before the lock is taken and succeed.
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread other([&] {
        YScopedLock processing(modular->Locks().GetProcessingLock(), true, 0);
        held.store(true);
        while (!release.load()) std::this_thread::yield();
    });
    while (!held.load()) std::this_thread::yield();
    // The lock is released only further down, so a rebuild that waited would hang the test here.
    EXPECT_FALSE(modular->TryRebuildRouting());
    EXPECT_EQ(modular->GetPlanCounter(), plans);
    EXPECT_EQ(modular->GetProcessorCount(), 1);
    release.store(true);
    // The release flag only ends the loop; the lock itself goes when the thread's scope ends.
    // Joining first makes sure that the next try finds it free.
    other.join();
    EXPECT_TRUE(modular->TryRebuildRouting());
    EXPECT_EQ(modular->GetPlanCounter(), plans + 1);
}

TEST(YModularThreadTests, GridEditsRaceFreeWithProcessing) {
    YTestHostAdapter host;
    auto* modular = new Modular;
    ASSERT_TRUE(host.Start(modular, 48000, 2, 2, 128));
    for (int32_t ch = 0; ch < 2; ++ch)
        for (int32_t i = 0; i < 128; ++i) host.Input(ch)[size_t(i)] = (i % 16 < 8 ? 0.25f : -0.25f);

    // Holds the audio thread back until the edit loop is about to start, so its blocks are not
    // used up before there is anything to race with.
    std::atomic<bool> uiRunning{false};
    // Made before the UI thread starts: reading the layout is the block's
    // business, not the test's, once set-ups may run.
    YModularVoiceModules::VoiceBuffer voice(8192);
    YModularVoiceModules::VoiceIO io(*modular, 128, 0.25f);
    YAudioThread audio(
        [&](int32_t block) {
            while (!uiRunning.load()) std::this_thread::yield();
            // Block lengths cycle through 1 to 128: block 127 gives 128 and block 128 gives 1
            // again. The voice below uses the same length, which fits the 128 samples that io was
            // made with.
            host.Process(1 + block % 128);
            // A voice started between blocks; its plan may go stale at once.
            if (modular->CreateVoiceState(nullptr) > 8192) return;
            // The call with null asked for the size alone. A state above 8192 bytes would overrun
            // the buffer, so such a block plays no voice.
            modular->CreateVoiceState(voice.Data());
            auto* state = static_cast<YVoiceState*>(voice.Data());
            modular->StartVoice(YNoteEvent{0, block % 128, 0.5}, state);
            modular->UpdateBlockState(block);
            YPluginVoiceHooks::RunVoice(*modular, 0, state, io.inputs.data(), io.outputs.data(),
                                        1 + block % 128, false);
            // The state was built inside the voice buffer, which is used again by the next block,
            // so it is destroyed in place and not deleted.
            state->~YVoiceState();
        },
        1500, 1500);

    int32_t edits = 0;
    uiRunning.store(true);
    while (!audio.IsDone()) {
        const YModuleFactoryRecord& kind = edits % 3 == 0   ? TestKinds().dual
                                           : edits % 3 == 1 ? YModularVoiceModules::VoiceKind()
                                                            : TestKinds().single;
        // Bus repeats every 6 edits and level every 4, so the cell repeats after 12: edits 0 and
        // 12 both go to bus 0, level 0, where the later one replaces the earlier.
        Processor& p = modular->Place(edits % 6, edits % 4, kind, true);
        p.Banks().SetCount(3);
        p.Banks().Sync(true);
        // With three banks the selector steps through 0, 0.5 and 1, so the count has to be set
        // first.
        p.Banks().Selector().SetNormalizedChecked((edits % 3) / 2.0);
        p.enabled.SetNormalizedChecked(edits % 5 == 0 ? 0.0 : 1.0);
        // This thread plays the UI thread, and the loop has to run the queued events itself.
        YPendingEventQueue::Global().ExecuteAll();
        ++edits;
    }
    EXPECT_EQ(audio.Stop(), 1500);
    EXPECT_GT(edits, 0);
    // Six buses by four levels make at most 24 cells; replaced processors must not pile up as
    // entries.
    EXPECT_LE(modular->GetEntryCount(), 24);
}

TEST(YModularThreadTests, StateLoadsRaceFreeWithProcessing) {
    YTestHostAdapter host;
    auto* modular = new Modular;
    ASSERT_TRUE(host.Start(modular, 48000, 2, 2, 128));
    for (int32_t ch = 0; ch < 2; ++ch)
        for (int32_t i = 0; i < 128; ++i) host.Input(ch)[size_t(i)] = (i % 16 < 8 ? 0.25f : -0.25f);
    modular->Place(0, 0, CatalogueKind(*modular, "ZestraComp"), true);
    modular->Place(1, 1, CatalogueKind(*modular, "Saturator"), true);
    modular->Place(2, 2, CatalogueKind(*modular, "Utility"), true);
    const std::vector<uint8_t> three = SaveChunk(host);
    // Takes the cell of the ZestraComp, so only the Utility at 5,15 adds an entry and the second
    // chunk holds four.
    modular->Place(0, 0, CatalogueKind(*modular, "RatioMB"), true);
    modular->Place(5, 15, CatalogueKind(*modular, "Utility"), true);
    const std::vector<uint8_t> four = SaveChunk(host);

    std::atomic<bool> uiRunning{false};
    YAudioThread audio(
        [&](int32_t block) {
            while (!uiRunning.load()) std::this_thread::yield();
            host.Process(1 + block % 128);
        },
        1500, 1500);

    int32_t loads = 0;
    int32_t failed = 0;
    uiRunning.store(true);
    while (!audio.IsDone()) {
        const std::vector<uint8_t>& chunk = loads % 2 == 0 ? three : four;
        // Failures are counted and checked after the loop, as a fatal check here would leave the
        // test while the audio thread still runs.
        if (!host.LoadSettingsChunk(chunk.data(), int64_t(chunk.size()))) ++failed;
        YPendingEventQueue::Global().ExecuteAll();
        ++loads;
    }
    audio.Stop();
    EXPECT_EQ(failed, 0);
    // An odd count means that the last load had an even index and used the chunk of three: after 1
    // load, that was index 0. An even count ends on four, and so does no load at all, since the
    // four placed processors are then still there.
    EXPECT_EQ(modular->GetEntryCount(), loads % 2 == 1 ? 3 : 4);
}

TEST(YModularThreadTests, ALoadShowsItsProblemsOnlyOnceItsLocksAreFree) {
    YTestHostAdapter host;
    auto* modular = new Modular;
    ASSERT_TRUE(host.Start(modular, 48000, 2, 2, 64));
    // The plug-in and the counters are set before the hook goes in, because the hook dereferences
    // the pointer as soon as a box is shown.
    boxPlugin.store(modular);
    boxes.store(0);
    boxesWhileLocked.store(0);
    const YWarningBoxHook previous = SetWarningBoxHook(&CheckLocksFree);
    const std::string chunk = "<settings><Plugins><Plugin X=\"0\" Y=\"0\" Name=\"Gone\"/>"
                              "<Plugin X=\"1\" Y=\"0\"/></Plugins></settings>";
    EXPECT_TRUE(host.LoadSettingsChunk(chunk.data(), int64_t(chunk.size())));
    const std::string withoutGrid = "<YLimitersettings/>";
    EXPECT_TRUE(host.LoadSettingsChunk(withoutGrid.data(), int64_t(withoutGrid.size())));
    SetWarningBoxHook(previous);
    // One box for each load: the two faulty elements of the first share theirs, and the import
    // without a grid shows the second.
    EXPECT_EQ(boxes.load(), 2);
    EXPECT_EQ(boxesWhileLocked.load(), 0);
    // The first load leaves nothing in the grid; the entry is the Saturator that the second one
    // imports.
    EXPECT_EQ(modular->GetEntryCount(), 1);
}
