// The UI thread edits the equaliser's bands through their parameters and
// rebuilds the filters under the processing lock while the audio thread
// filters; the audio thread only tries the lock and never sees a half-built
// section list (the TSan stage checks the access).

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "dsp/YSideChainFilter.h"
#include "runtime/YEvent.h"
#include "runtime/YLock.h"
#include "testing/YAudioThread.h"

TEST(YSideChainFilterThreadTests, UiEditsBandsWhileTheAudioThreadFilters) {
    YRWLock processingLock;
    YSideChainFilter filter;
    filter.Initialize(nullptr);
    filter.SetLock(&processingLock);
    filter.sideChainEqEnabled = true;
    filter.Prepare(48000);
    YSideChainChannelState state;
    filter.Reset(state);

    bool finite = true;
    std::vector<float> block(256);
    YAudioThread audio(
        [&](int32_t n) {
            YRealtimeEventScope realtime;
            for (size_t i = 0; i < block.size(); i++)
                block[i] = float(std::sin(0.03 * double(n * 256 + int(i))));
            filter.Process(state, block.data(), block.data(), int32_t(block.size()), true);
            for (float v : block)
                if (!std::isfinite(v)) finite = false;
        },
        50);

    YSideChainEq& eq = filter.Eq();
    YFilterBandParameters& parameters = eq.BandParameters();
    for (int edit = 0; edit < 300; edit++) {
        const int32_t band = edit % parameters.SetCount();
        {
            YScopedLock hold(processingLock, true, 1);
            YFilterBandParameterSet& set = parameters.Set(band);
            set.enable.SetNormalizedChecked(1.0);
            set.gain.SetNormalizedChecked((edit % 17) / 16.0);
            set.harmonics.SetNormalizedChecked((edit % 5) / 4.0);
            set.type.SetNormalizedChecked((edit % 10) / 9.0);
            eq.autoListen = edit % 13 == 0;
            eq.listenedBand = eq.autoListen ? band : -1;
        }
        parameters.Snap();
        filter.UpdateEq();
        if (edit % 50 == 0) eq.Setup(1, edit % 100 == 0 ? 44100.0 : 48000.0);
    }
    EXPECT_GE(audio.Stop(), 50);
    parameters.onChange.CancelPending();
    EXPECT_TRUE(finite);
}

// A host may set the equaliser up on a thread of its own while the display
// asks for its repaint on the UI thread: the flag of the last update is
// taken exactly once.
TEST(YSideChainFilterThreadTests, ASetupOffTheUiThreadLeavesOneRepaint) {
    YSideChainFilter filter;
    filter.Initialize(nullptr);
    filter.Prepare(48000);
    YSideChainEq& eq = filter.Eq();
    std::atomic<bool> done{false};
    std::thread host([&] {
        for (int i = 0; i < 200; ++i) eq.Setup(1, i % 2 == 0 ? 44100.0 : 48000.0);
        done = true;
    });
    int32_t repaints = 0;
    while (!done) repaints += eq.RefreshDisplay() ? 1 : 0;
    host.join();
    repaints += eq.RefreshDisplay() ? 1 : 0;
    EXPECT_GE(repaints, 1);
    EXPECT_FALSE(eq.RefreshDisplay()) << "taken once";
}
