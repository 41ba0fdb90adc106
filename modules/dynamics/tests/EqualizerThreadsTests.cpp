#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "io/xml/YXMLItem.h"
#include "parameters/YStore.h"
#include "testing/EqualizerTestBands.h"
#include "testing/YAudioThread.h"

// The UI thread retypes bands, switches their dynamics and loads stored
// "Eq" states while the audio thread runs blocks: under ThreadSanitizer
// this shows that the two share nothing but the published set.
TEST(EqualizerThreadsTests, EditsAndLoadsWhileBlocksRun) {
    EqualizerTestBands::Bench b;
    b.PlaceDynamic(0, 300, -6.0, 1.0);
    b.PlaceDynamic(1, 1200, 6.0, 0.0, EqBandDynamics::kFiltered).dynamics.SideChain = true;
    b.Place(2, EqBandItem::kNotch, 5000, 0.0);
    b.Sine(0, 0.6, 440);
    b.Sine(1, 0.3, 1500);
    b.side = b.in;
    YXMLItem saved;
    {
        YXMLStore store{YXMLStore::kWriting, &saved};
        b.eq.StoreSettings(store);
    }
    b.Rebuild();

    std::vector<std::vector<float>> outputs(2, std::vector<float>(512));
    float* in[2] = {b.in[0].data(), b.in[1].data()};
    float* sc[2] = {b.side[0].data(), b.side[1].data()};
    float* out[2] = {outputs[0].data(), outputs[1].data()};
    YAudioThread audio([&](int32_t block) { b.eq.ProcessBlock(in, sc, out, 64 + block % 448, 2); });
    for (int32_t step = 0; step < 300 || audio.GetBlockCount() < 300; ++step) {
        EqBandItem& item = b.eq.Band(step % 5);
        item.enabled = true;
        item.type = step % EqBandItem::kTypeCount;
        item.dynamics.Enabled = step % 2 == 0;
        item.dynamics.Depth = -9.0;
        item.dynamics.LinkChannels = (step % 3) * 0.5;
        item.RefreshCopies();
        if (step % 25 == 24) {
            YXMLStore store{0, &saved};
            b.eq.StoreSettings(store);
        }
        b.Rebuild();
    }
    EXPECT_GE(audio.Stop(), 300);
}
