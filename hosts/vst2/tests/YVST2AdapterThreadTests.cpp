// The VST2 host's UI thread setting and reading parameters, asking for texts
// and exchanging chunks while its audio thread runs blocks with MIDI: run
// under ThreadSanitizer. Also what the host gets while a state load holds
// the parameter lock on another thread.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "hosts/vst2/tests/YVST2TestHost.h"
#include "testing/YAudioThread.h"
#include "testing/YForeignLockHolder.h"
#include "testing/YTestHostAdapter.h"

using namespace YVST2TestHost;

TEST(YVST2AdapterThreadTests, ParametersTextsAndChunksOnTheUIThreadWhileBlocksRun) {
    constexpr int32_t kBlock = 64;
    Host host(kBlock);
    auto* plugin = new YTestGainPlugin;
    plugin->GetOptions().kindFlags1 |= YPluginOptions::Kind1::kHandlesMIDI;
    host.Create(plugin);
    host.Start();
    // With thru on, the notes sent in come back through the host callback, which collects them in
    // host.received for the last check.
    plugin->GetConfiguration().midiThru = true;
    host.SizeBuffers(2, 2);
    for (int32_t i = 0; i < kBlock; ++i) host.In(0)[size_t(i)] = host.In(1)[size_t(i)] = 0.5f;

    vst2::VstMidiEvent note{};
    note.type = vst2::kMidiType;
    note.byteSize = int32_t(sizeof note);
    note.midiData[0] = char(0x90);
    note.midiData[1] = 60;
    note.midiData[2] = 1;
    // One event needs no larger block, since its pointer fits the array declared in VstEvents. The
    // note and the block are reused for every block, so both are declared before the audio thread
    // and outlive it.
    vst2::VstEvents events{};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<vst2::VstEvent*>(&note);

    bool finite = true;
    YAudioThread audio([&](int32_t) {
        host.Dispatch(vst2::effProcessEvents, 0, 0, &events);
        // Parameter 0 is written here as well as by the UI loop, so the two threads meet on the
        // same value.
        host.effect->setParameter(host.effect, 0, 0.5f);
        host.Process(kBlock);
        for (int32_t i = 0; i < kBlock; ++i) finite = finite && std::isfinite(host.Out(0)[size_t(i)]);
    });

    int32_t loaded = 0;
    int32_t round = 0;
    // Runs until both sides have done 100 turns: if 100 rounds pass in 40 blocks, the rounds go
    // on. That is why loaded is compared with round and not with 100.
    for (; round < 100 || audio.GetBlockCount() < 100; ++round) {
        host.effect->setParameter(host.effect, 0, round % 2 ? 0.25f : 0.75f);
        const float value = host.effect->getParameter(host.effect, 0);
        // Only the range can be checked, as the audio thread's 0.5 may land between the set and
        // the get.
        EXPECT_TRUE(value >= 0.0f && value <= 1.0f);
        char text[256];
        host.Dispatch(vst2::effGetParamDisplay, 0, 0, text);
        host.Dispatch(vst2::effGetParamName, 0, 0, text);
        void* data = nullptr;
        const intptr_t size = host.Dispatch(vst2::effGetChunk, 0, 0, &data);
        ASSERT_GT(size, 0);
        // Copied so that the load reads the test's own memory and not the block the effect handed
        // out.
        std::vector<uint8_t> chunk(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        loaded += int32_t(host.Dispatch(vst2::effSetChunk, 0, size, chunk.data()));
        // A program change; the mask keeps the data byte within MIDI's 7 bits, so round 130 sends
        // 2.
        const uint8_t program[4] = {0xC0, uint8_t(round & 0x7F), 0, 0};
        host.Adapter().GenerateMIDIEvent(0, program);
    }
    audio.Stop();
    // A plain bool written by the audio thread, hence read only after Stop().
    EXPECT_TRUE(finite);
    EXPECT_EQ(loaded, round) << "every chunk loaded";
    EXPECT_FALSE(host.received.empty());
}

TEST(YVST2AdapterThreadTests, HeldParameterLockGivesNeutralAnswers) {
    Host host;
    auto* plugin = new YTestGainPlugin;
    host.Create(plugin);
    host.Start();
    host.effect->setParameter(host.effect, 0, 0.25f);
    {
        YForeignLockHolder holder(plugin->Locks().GetParameterLock());
        EXPECT_EQ(host.effect->getParameter(host.effect, 0), 0.0f);
        // Host::Text fills its buffer with '#' first, so an empty string shows that the adapter
        // wrote a terminator and did not just leave the buffer alone.
        for (int32_t opcode : {vst2::effGetParamName, vst2::effGetParamDisplay, vst2::effGetParamLabel})
            EXPECT_EQ(host.Text(opcode, 0), "") << opcode;
        host.effect->setParameter(host.effect, 0, 0.75f);
        std::string text = "0.5";
        EXPECT_EQ(host.effect->dispatcher(host.effect, vst2::effString2Parameter, 0, 0, text.data(), 0.0f),
                  0);
    }
    // The hold ended with the scope above. Still 0.25 means that neither the 0.75 nor the text
    // "0.5" was applied, then or later.
    EXPECT_FLOAT_EQ(host.effect->getParameter(host.effect, 0), 0.25f)
        << "the value set meanwhile was dropped";
    EXPECT_EQ(host.Text(vst2::effGetParamName, 0), "Gain");
}
