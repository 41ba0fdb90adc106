// Proves that a plug-in driven through the VST2 adapter, with host values,
// incoming MIDI, outgoing MIDI and time information, neither allocates nor
// waits for a lock in processReplacing and processEvents, for blocks of 1 to
// 64 samples and a sparse set up to 4096, in stereo and in a mono host.

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "hosts/vst2/tests/YVST2TestHost.h"
#include "testing/YAllocationCounter.h"
#include "testing/YTestHostAdapter.h"

TEST(YVST2AdapterRealtimeTests, BlocksWithValuesEventsAndOutgoingMIDINeverAllocateOrWait) {
    using namespace YVST2TestHost;
    constexpr int32_t kMaxBlock = 4096;
    for (int32_t channels : {2, 1}) {
        Host host(kMaxBlock);
        auto* plugin = new YTestGainPlugin;
        plugin->GetOptions().kindFlags1 |= YPluginOptions::Kind1::kHandlesMIDI;
        host.Create(plugin);
        vst2::VstSpeakerArrangement arrangement{};
        arrangement.numChannels = channels;
        host.Dispatch(vst2::effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&arrangement),
                      &arrangement);
        host.Start();
        // Incoming MIDI goes straight back out, so every block sends MIDI too.
        plugin->GetConfiguration().midiThru = true;
        host.SizeBuffers(channels, channels);
        for (int32_t c = 0; c < channels; ++c)
            for (int32_t i = 0; i < kMaxBlock; ++i) host.In(c)[size_t(i)] = float(i % 50) * 0.01f;
        host.time.flags = vst2::kTempoValid | vst2::kPpqPosValid | vst2::kBarsValid | vst2::kTimeSigValid |
                          vst2::kTransportPlaying;
        host.time.tempo = 120;
        host.time.timeSigNumerator = 6;
        host.time.timeSigDenominator = 8;

        // The events block the host hands over, made before the audio thread runs.
        vst2::VstMidiEvent notes[2] = {};
        for (vst2::VstMidiEvent& note : notes) {
            note.type = vst2::kMidiType;
            note.byteSize = int32_t(sizeof note);
            note.midiData[0] = char(0x90);
            note.midiData[1] = 60;
            note.midiData[2] = 100;
        }
        struct {
            vst2::VstEvents head;
        } events{};
        events.head.numEvents = 2;
        events.head.events[0] = reinterpret_cast<vst2::VstEvent*>(&notes[0]);
        events.head.events[1] = reinterpret_cast<vst2::VstEvent*>(&notes[1]);

        const std::vector<int32_t> sizes = YAllocationCounter::SparseBlockSizes();
        int64_t allocations = -1;
        uint64_t waits = 1;
        std::thread audio([&] {
            YAllocationCounter::Watch watch;
            for (int32_t pass = 0; pass < 2; ++pass)
                for (int32_t n : sizes) {
                    host.effect->setParameter(host.effect, 0, n % 2 ? 0.25f : 0.75f);
                    notes[1].deltaFrames = n - 1;
                    host.Dispatch(vst2::effProcessEvents, 0, 0, &events.head);
                    host.Process(n);
                    host.time.ppqPos += 0.5;
                    host.time.barStartPos = host.time.ppqPos - 0.3;
                }
            allocations = watch.Allocations();
            waits = watch.Waits();
        });
        audio.join();
        EXPECT_EQ(allocations, 0) << channels;
        EXPECT_EQ(waits, 0u) << channels;
        EXPECT_GE(host.received.size(), 2 * sizes.size()) << "MIDI went out";
        EXPECT_GT(plugin->processedSamples.load(), 0) << "the blocks were processed";
        EXPECT_EQ(host.Adapter().DroppedMIDIEvents(), 0);
    }
}
