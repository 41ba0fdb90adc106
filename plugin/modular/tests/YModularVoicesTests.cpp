// The modular plug-in's voices (acceptance, state building, start, events,
// block updates and voice processing through the plan's modules) and the
// processors' note, controller and pedal triggers.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "core/YRandom.h"
#include "io/xml/YXMLItem.h"
#include "plugin/modular/tests/YModularVoiceModules.h"
#include "testing/YForeignLockHolder.h"

namespace YModularVoicesTestsDetail {

using YModularTestPlugins::Modular;
using YModularVoiceModules::ModuleOf;
using YModularVoiceModules::VoiceBuffer;
using YModularVoiceModules::VoiceIO;
using YModularVoiceModules::VoiceKind;
using YModularVoiceModules::VoiceModule;
using Processor = YAudioPluginModular::Processor;

// A modular plug-in with count voice modules on level 0, buses 0 .. count - 1.
struct Grid {
    explicit Grid(int32_t count) {
        modular = new Modular;
        EXPECT_TRUE(host.Start(modular, 48000, 2, 2, 64));
        // RebuildRouting comes last, so that the plan is made with the modules placed here. The
        // addresses are kept while later modules are placed, so Place has to leave earlier
        // processors where they are.
        for (int32_t bus = 0; bus < count; ++bus) processors.push_back(&modular->Place(bus, 0, VoiceKind()));
        modular->RebuildRouting();
    }
    VoiceModule& Module(int32_t index) { return ModuleOf(*processors[size_t(index)]); }

    YTestHostAdapter host;
    Modular* modular = nullptr;
    std::vector<Processor*> processors;
};

// A voice state built into a buffer of its own; ended with the test.
struct Voice {
    // CreateVoiceState runs twice: with a null buffer it reports the bytes needed, then it builds
    // into a buffer of that size. Members are initialised in the order of their declaration, so
    // size, buffer and built must stay in that order below.
    explicit Voice(YAudioPluginModular& modular)
        : size(modular.CreateVoiceState(nullptr)), buffer(size),
          built(modular.CreateVoiceState(buffer.Data())) {}
    // The state lives in raw memory, so its destructor has to be called by hand. This body runs
    // before the members are destroyed, while the buffer still exists.
    ~Voice() { State()->~YVoiceState(); }
    YAudioPluginModular::VoiceState* State() {
        // The start of the buffer is read as the YVoiceState base first, and the step down to the
        // derived state is made from that typed pointer. A direct cast from void would be wrong if
        // the base did not lie at the very start of the derived object.
        return static_cast<YAudioPluginModular::VoiceState*>(static_cast<YVoiceState*>(buffer.Data()));
    }
    YVoiceState& Part(int32_t index) { return State()->GetPart(index); }

    size_t size;
    VoiceBuffer buffer;
    size_t built;
};

// The state the generator must hold so that its next draw has the given
// upper 32 bits (x' = x * a + 11 mod 2^48).
uint64_t StateBefore(uint64_t high) {
    constexpr uint64_t kMask = (uint64_t(1) << 48) - 1;
    constexpr uint64_t a = 25214903917ull;
    uint64_t inverse = 1;
    // Newton's step for an inverse modulo a power of two: each round doubles the number of correct
    // low bits. As a is odd, 1 is correct in the lowest bit, and six rounds give at least 2, 4, 8,
    // 16, 32 and 64 bits, more than the 48 needed.
    for (int32_t i = 0; i < 6; ++i) inverse *= 2 - a * inverse;
    // Runs the generator's step backwards: the wanted state is high with 16 zero bits below it,
    // less 11, times the inverse. The products wrap at 2^64, and the mask may still cut them to 48
    // bits because 2^48 divides 2^64.
    return (((high << 16) - 11) * inverse) & kMask;
}

// Milliseconds. It is a global because the clock is handed over as a plain function, which cannot
// carry a time of its own.
uint32_t gNow = 1000;
uint32_t TestClock() {
    return gNow;
}

} // namespace YModularVoicesTestsDetail

using namespace YModularVoicesTestsDetail;

TEST(YModularVoicesTests, ProcessorsAcceptNotesByChannelRangeVelocityPedalAndBypass) {
    struct Case {
        const char* what;
        // The selection counts channels from 1 and takes 0 for any channel, while the event counts
        // from 0. The event's channel 1 is therefore the selection's channel 2.
        int32_t midiChannel;
        int32_t noteMin;
        int32_t velocityOn;
        bool sustainOn;
        bool pedalDown;
        bool bypassed;
        bool accepted;
    };
    // Every note: channel 1 (0-based), note 60, velocity 0.5 (63.5 rounds to 64).
    const Case cases[] = {
        {"channel 2 takes it", 2, 0, 0, true, false, false, true},
        {"channel 1 refuses it", 1, 0, 0, true, false, false, false},
        {"any channel", 0, 0, 0, true, false, false, true},
        {"note below the range", 0, 61, 0, true, false, false, false},
        {"velocity 64 is in 64..127", 0, 0, 64, true, false, false, true},
        {"velocity 64 is below 65..127", 0, 0, 65, true, false, false, false},
        {"pedal down, not taken while down", 0, 0, 0, false, true, false, false},
        {"pedal up, taken while up", 0, 0, 0, false, false, false, true},
        {"bypassed module", 0, 0, 0, true, false, true, false},
    };
    Grid grid(1);
    Processor& p = *grid.processors[0];
    // Each row writes all the settings of the table again, so nothing carries over from the row
    // before, such as a pedal still down or a bypass left on.
    for (const Case& c : cases) {
        p.Selection().midiChannel = c.midiChannel;
        p.Selection().noteMin = c.noteMin;
        p.Selection().layerVelocityOn = c.velocityOn;
        p.Selection().layerSustainOn = c.sustainOn;
        grid.modular->GetMIDI().ProcessSustain(0, 0, 0, c.pedalDown);
        p.plugin->GetBuiltIns().bypass.SetOn(c.bypassed);
        EXPECT_EQ(grid.modular->ProcessorAcceptsEvent(0, YNoteEvent{1, 60, 0.5}), c.accepted) << c.what;
    }
    // The only processor has index 0. An index past the end is answered with a refusal.
    EXPECT_FALSE(grid.modular->ProcessorAcceptsEvent(1, YNoteEvent{1, 60, 0.5}));
}

TEST(YModularVoicesTests, AVoiceStateHoldsTheHeaderTheTableAndOnePartPerProcessingState) {
    Grid grid(3);
    // The table takes 4 bytes for each part, 3 * 4 = 12, so the sum is 72 + 12 + 120 = 204.
    EXPECT_EQ(grid.modular->CreateVoiceState(nullptr), 72u + 12u + 3u * 40u);
    // Set before the voice is made, because its constructor asks for the size. The 52 bytes are
    // rounded up to 56, the next multiple of 8, which makes 220 in total.
    grid.Module(1).stateSize = 52;
    Voice voice(*grid.modular);
    EXPECT_EQ(voice.size, 72u + 12u + 40u + 56u + 40u);
    EXPECT_EQ(voice.built, voice.size);
    ASSERT_EQ(voice.State()->GetPartCount(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(voice.Part(i).module, &grid.Module(i));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(&voice.Part(i)) % kVoiceStateAlignment, 0u);
        // The comparison is strict: even the last part's 40 bytes have to end before the last byte
        // of the buffer.
        EXPECT_LT(reinterpret_cast<char*>(&voice.Part(i)) + 40,
                  reinterpret_cast<char*>(voice.buffer.Data()) + voice.size);
    }
    // The state carries the counter of the plan it was built for, which is how a start can tell a
    // state from an earlier plan.
    EXPECT_EQ(voice.State()->planCounter, grid.modular->GetPlanCounter());
}

TEST(YModularVoicesTests, BuildingAVoiceStateLeavesNoLockHeld) {
    Grid grid(2);
    // Module 1 now has a pair of locks apart from the plug-in's, so a lock left behind on either
    // side would be noticed.
    grid.Module(1).UseOwnLocks();
    {
        // The inner block ends the voice before the locks are probed, so the check covers the end
        // of a state as well as its building.
        Voice voice(*grid.modular);
        ASSERT_EQ(voice.State()->GetPartCount(), 2);
    }
    // Another thread takes every lock exclusively at once.
    std::atomic<bool> taken{false};
    std::thread other([&] {
        YLock* locks[] = {&grid.modular->Locks().GetProcessingLock(), &grid.modular->Locks().GetRampLock(),
                          &grid.Module(1).Locks().GetProcessingLock(), &grid.Module(1).Locks().GetRampLock()};
        bool all = true;
        // Acquire stands to the left of &&, so it is called for each lock even after an earlier
        // one failed. The other way round, the first failure would skip the rest.
        for (YLock* lock : locks) all = lock->Acquire(false, 1, false) && all;
        taken.store(all);
        for (YLock* lock : locks) lock->Release(1);
    });
    other.join();
    EXPECT_TRUE(taken.load());
}

TEST(YModularVoicesTests, ABusyModuleCutsTheStateShortAndMakesItStale) {
    Grid grid(3);
    grid.Module(1).UseOwnLocks();
    YForeignLockHolder busy(grid.Module(1).Locks().GetProcessingLock());
    // The size is still that of three parts, but building stops at the busy module 1, so the state
    // ends up with module 0's part alone.
    Voice voice(*grid.modular);
    EXPECT_EQ(voice.built, voice.size);
    EXPECT_EQ(voice.State()->GetPartCount(), 1);
    EXPECT_FALSE(grid.modular->StartVoice(YNoteEvent{0, 60, 1.0}, voice.State()));
    VoiceIO io(*grid.modular, 4, 0.0f);
    // A state cut short is not played in part: the call returns a nonzero result, where a voice
    // that was played gives 0.
    EXPECT_EQ(grid.modular->ProcessVoice(0, voice.State(), nullptr, io.outputs.data(), 4, false), 3);
}

TEST(YModularVoicesTests, AStateFromAnEarlierPlanStartsNothingAndPassesNoEvent) {
    Grid grid(2);
    Voice voice(*grid.modular);
    // The modules are the same as before, yet rebuilding alone makes the state stale. What counts
    // is the plan it was built for, not whether the layout changed.
    grid.modular->RebuildRouting();
    EXPECT_FALSE(grid.modular->StartVoice(YNoteEvent{0, 60, 1.0}, voice.State()));
    grid.modular->VoiceEvent2(YNoteEvent{0, 60, 1.0}, voice.State());
    EXPECT_EQ(grid.Module(0).starts.load() + grid.Module(1).starts.load(), 0);
    EXPECT_EQ(grid.Module(0).events.load() + grid.Module(1).events.load(), 0);

    Grid empty(0);
    Voice none(*empty.modular);
    EXPECT_EQ(none.size, 72u);
    // With no modules the state is just its header, and the start still succeeds. A true result
    // therefore does not mean that some module plays the note.
    EXPECT_TRUE(empty.modular->StartVoice(YNoteEvent{0, 60, 1.0}, none.State()));
}

TEST(YModularVoicesTests, AVoiceReachesOnlyTheModulesThatTookPart) {
    Grid grid(3);
    // Two ways to stay out of a voice: the processor's note range turns note 60 away before module
    // 1 is asked (0 starts), whereas module 2 is asked and declines by itself (1 start).
    grid.processors[1]->Selection().noteMin = 61;
    grid.Module(2).acceptVoice = false;
    Voice voice(*grid.modular);
    EXPECT_TRUE(grid.modular->StartVoice(YNoteEvent{0, 60, 1.0}, voice.State()));
    EXPECT_TRUE(voice.Part(0).accepted);
    EXPECT_FALSE(voice.Part(1).accepted);
    EXPECT_FALSE(voice.Part(2).accepted);
    EXPECT_EQ(grid.Module(1).starts.load(), 0);
    EXPECT_EQ(grid.Module(2).starts.load(), 1);

    grid.Module(2).acceptVoice = true;
    // The same state is started again. Acceptance is decided anew at each start, so module 2 joins
    // this time and receives the event below.
    EXPECT_TRUE(grid.modular->StartVoice(YNoteEvent{0, 60, 1.0}, voice.State()));
    grid.modular->VoiceEvent2(YNoteEvent{0, 60, 1.0}, voice.State());
    EXPECT_EQ(grid.Module(0).events.load(), 1);
    EXPECT_EQ(grid.Module(1).events.load(), 0);
    EXPECT_EQ(grid.Module(2).events.load(), 1);
}

TEST(YModularVoicesTests, ABusyModuleStopsTheStartAndLeavesTheLaterPartsAsTheyWere) {
    Grid grid(3);
    grid.Module(1).UseOwnLocks();
    // Built while module 1 is still free, so that all three parts exist. Built under the busy
    // lock, the state would be cut short and the start would fail for that reason instead.
    Voice voice(*grid.modular);
    // A planted value: module 2 is set to decline, so a start that got as far as its part would
    // turn this to false.
    voice.Part(2).accepted = true;
    grid.Module(2).acceptVoice = false;
    {
        YForeignLockHolder busy(grid.Module(1).Locks().GetProcessingLock());
        EXPECT_FALSE(grid.modular->StartVoice(YNoteEvent{0, 60, 1.0}, voice.State()));
        EXPECT_TRUE(voice.Part(0).accepted);
        EXPECT_TRUE(voice.Part(2).accepted);
        EXPECT_EQ(grid.Module(2).starts.load(), 0);
        // The block update passes the busy module by and reaches the others.
        EXPECT_EQ(grid.modular->UpdateBlockState(6), 7);
        EXPECT_EQ(grid.Module(0).updates.load(), 1);
        EXPECT_EQ(grid.Module(1).updates.load(), 0);
        EXPECT_EQ(grid.Module(2).updates.load(), 1);
    }
    // With the lock free again the start runs through to module 2, whose refusal now replaces the
    // planted value.
    EXPECT_TRUE(grid.modular->StartVoice(YNoteEvent{0, 60, 1.0}, voice.State()));
    EXPECT_FALSE(voice.Part(2).accepted);
    EXPECT_EQ(grid.modular->UpdateBlockState(1), 2);
    // One update, from the second call. The one missed while the module was busy is not made up
    // for.
    EXPECT_EQ(grid.Module(1).updates.load(), 1);
}

TEST(YModularVoicesTests, AVoicePlaysThroughAcceptedUnmutedModules) {
    struct Case {
        const char* what;
        bool accepted;
        bool mute;
        bool bypassed;
        float expected;
    };
    // Input 0.5; the module adds its level 1.
    const Case cases[] = {
        {"played", true, false, false, 1.5f},
        {"muted", true, true, false, 0.0f},
        {"not in the voice: its input passes", false, false, false, 0.5f},
        {"not in the voice and muted", false, true, false, 0.0f},
        {"bypassed", true, false, true, 0.5f},
    };
    for (const Case& c : cases) {
        Grid grid(1);
        Processor& p = *grid.processors[0];
        p.SetMuted(c.mute);
        p.plugin->GetBuiltIns().bypass.SetOn(c.bypassed);
        Voice voice(*grid.modular);
        // Written directly instead of through StartVoice, because a bypassed module refuses notes
        // and the last row needs one that is accepted and bypassed at once.
        voice.Part(0).accepted = c.accepted;
        VoiceIO io(*grid.modular, 8, 0.5f);
        EXPECT_EQ(YPluginVoiceHooks::RunVoice(*grid.modular, 0, voice.State(), io.inputs.data(),
                                              io.outputs.data(), 8, false),
                  0)
            << c.what;
        EXPECT_FLOAT_EQ(io.out[0][7], c.expected) << c.what;
        EXPECT_FLOAT_EQ(io.out[1][0], c.expected) << c.what;
        if (c.accepted && !c.bypassed) {
            // The module took over its owner's time, 120 bpm when unknown.
            EXPECT_GT(grid.Module(0).tempo, 0.0) << c.what;
        }
    }
    Grid empty(0);
    Voice none(*empty.modular);
    VoiceIO io(*empty.modular, 4, 0.25f);
    // A plan without modules hands the voice's input on to the outputs; it does not silence it.
    EXPECT_EQ(empty.modular->ProcessVoice(0, none.State(), io.inputs.data(), io.outputs.data(), 4, false), 0);
    EXPECT_FLOAT_EQ(io.out[0][3], 0.25f);
    EXPECT_FLOAT_EQ(io.out[1][3], 0.25f);
}

TEST(YModularVoicesTests, AVoiceTakesThePlansRouteThroughLevelsAndAlignment) {
    // The series layouts put modules on levels 0 and 1 of bus 0, and kSeriesFirstLeftOut takes the
    // first out of the voice after its start. kLatencyLevel sets two modules side by side on level
    // 0, and kPassThroughBeside has a single one on bus 1.
    enum class Layout { kSeries, kSeriesFirstLeftOut, kLatencyLevel, kPassThroughBeside };
    struct Case {
        const char* what;
        Layout layout;
        bool ownBuffers;
        // Output 0 after the first and the second 64-sample block of one voice.
        float first;
        float second;
    };
    // Input 0.5; every module adds its level 1 to its input.
    const Case cases[] = {
        {"two in series", Layout::kSeries, false, 2.5f, 2.5f},
        {"two in series, own buses", Layout::kSeries, true, 2.5f, 2.5f},
        {"first not in the voice: its input passes", Layout::kSeriesFirstLeftOut, false, 1.5f, 1.5f},
        // Bus 0's module is 64 samples late; bus 1's beside it is delayed to
        // match, so the voice hears it from its second block on.
        {"latency level", Layout::kLatencyLevel, false, 1.5f, 3.0f},
        {"latency level, own buses", Layout::kLatencyLevel, true, 1.5f, 3.0f},
        // Bus 1's module writes output 0 straight; the pass-through option
        // mixes the dry input into blocks, not into every voice.
        {"pass-through option", Layout::kPassThroughBeside, false, 1.5f, 1.5f},
    };
    // In series the sum is 0.5 + 1 + 1 = 2.5, and 1.5 with the first left out. In the latency
    // layout bus 0 gives 1.5 at once, since its module reports 64 samples without delaying
    // anything, and bus 1 adds its 1.5 a block later. Dry input mixed into the voice would turn
    // the last row's 1.5 into 2.0.
    for (const Case& c : cases) {
        Grid grid(0);
        Modular& m = *grid.modular;
        Processor& a = m.Place(c.layout == Layout::kPassThroughBeside ? 1 : 0, 0, VoiceKind());
        if (c.layout == Layout::kLatencyLevel) {
            m.ModuleOf(a).SetLatency(64);
            m.Place(1, 0, VoiceKind());
        } else if (c.layout != Layout::kPassThroughBeside) {
            m.Place(0, 1, VoiceKind());
        }
        m.Outputs().SetPassThrough(c.layout == Layout::kPassThroughBeside);
        m.RebuildRouting();
        // A marker in the plan's buses shows whether the voice used them.
        for (int32_t bus = 0; bus < m.GetBusCount(); ++bus)
            for (const auto& phase : m.GetBusChannel(bus, 0)->phase)
                std::fill(phase.begin(), phase.end(), 7.0f);
        Voice voice(m);
        ASSERT_TRUE(m.StartVoice(YNoteEvent{0, 60, 1.0}, voice.State())) << c.what;
        // Cleared after StartVoice, which would otherwise decide the flag again.
        if (c.layout == Layout::kSeriesFirstLeftOut) voice.Part(0).accepted = false;
        VoiceIO io(m, 64, 0.5f);
        // Both blocks run on one state without a new start in between, so what the first block put
        // into the delay comes out in the second.
        for (float expected : {c.first, c.second}) {
            EXPECT_EQ(YPluginVoiceHooks::RunVoice(m, 0, voice.State(), io.inputs.data(), io.outputs.data(),
                                                  64, c.ownBuffers),
                      0)
                << c.what;
            // For the latency rows the two samples pin the delay down: sample 63 of the first
            // block is still 1.5 and sample 0 of the second is already 3.0, so it is 64 samples
            // long.
            EXPECT_FLOAT_EQ(io.out[0][0], expected) << c.what;
            EXPECT_FLOAT_EQ(io.out[1][63], expected) << c.what;
        }
        EXPECT_EQ(ModuleOf(a).ownBuffersSeen, c.ownBuffers) << c.what;
        bool planBusesUsed = false;
        for (int32_t bus = 0; bus < m.GetBusCount(); ++bus)
            for (const auto& phase : m.GetBusChannel(bus, 0)->phase) planBusesUsed |= phase[0] != 7.0f;
        // The marker stays in two cases: the voice brought its own buses, or the module on bus 1
        // wrote the outputs without going through a bus.
        EXPECT_EQ(planBusesUsed, !c.ownBuffers && c.layout != Layout::kPassThroughBeside) << c.what;
    }
}

TEST(YModularVoicesTests, AVoiceLongerThanTheBusBuffersIsPlayedInPieces) {
    Grid grid(0);
    Modular& m = *grid.modular;
    m.Place(0, 0, VoiceKind());
    m.Place(0, 1, VoiceKind());
    m.RebuildRouting();
    Voice voice(m);
    ASSERT_TRUE(m.StartVoice(YNoteEvent{0, 60, 1.0}, voice.State()));
    // The bus buffers hold 1024 samples here.
    constexpr int32_t kLength = 2500;
    VoiceIO io(m, kLength, 0.5f);
    EXPECT_EQ(
        YPluginVoiceHooks::RunVoice(m, 0, voice.State(), io.inputs.data(), io.outputs.data(), kLength, true),
        0);
    // 2500 samples make pieces of 1024, 1024 and 452. The indices lie on both sides of each join
    // and at the two ends, where a wrong offset would show first.
    for (int32_t i : {0, 1023, 1024, 2047, 2048, kLength - 1}) {
        EXPECT_FLOAT_EQ(io.out[0][size_t(i)], 2.5f) << i;
        EXPECT_FLOAT_EQ(io.out[1][size_t(i)], 2.5f) << i;
    }
}

TEST(YModularVoicesTests, EachVoiceDelaysItsAlignedLevelsOnLinesOfItsOwn) {
    Grid grid(0);
    Modular& m = *grid.modular;
    m.ModuleOf(m.Place(0, 0, VoiceKind())).SetLatency(64);
    m.Place(1, 0, VoiceKind());
    m.RebuildRouting();
    VoiceIO io(m, 64, 0.5f);
    // Sample 0 tells the cases apart: 1.5 when the beside bus is delayed and still silent, 3.0
    // when both buses are heard.
    const auto play = [&](Voice& voice) {
        m.StartVoice(YNoteEvent{0, 60, 1.0}, voice.State());
        YPluginVoiceHooks::RunVoice(m, 0, voice.State(), io.inputs.data(), io.outputs.data(), 64, false);
        return io.out[0][0];
    };
    // As many voices as there are tables delay the beside bus; one more
    // plays it at once, and a voice that starts after one ended delays again.
    std::vector<std::unique_ptr<Voice>> voices;
    for (int32_t i = 0; i <= YModularVoiceTables::kCount; ++i) {
        // Held by pointer, so that growing or erasing the vector never copies a Voice. A copy's
        // destructor would end a state a second time.
        voices.push_back(std::make_unique<Voice>(m));
        EXPECT_FLOAT_EQ(play(*voices.back()), i < YModularVoiceTables::kCount ? 1.5f : 3.0f) << i;
    }
    // This is the second block of voice 0. Its line gives back the first block, 1.5 + 1.5 = 3.0,
    // although play has started the voice again.
    EXPECT_FLOAT_EQ(play(*voices[0]), 3.0f);
    // Ending the voice gives its table back. The late voice must find the line silent, because any
    // signal left in it would raise the 1.5 below.
    voices.erase(voices.begin());
    Voice late(m);
    EXPECT_FLOAT_EQ(play(late), 1.5f);
    // The blocks' lines took no voice's signal: the first block is silent,
    // both buses still inside their 64-sample delays.
    voices.clear();
    for (int32_t ch = 0; ch < 2; ++ch) grid.host.Input(ch).assign(grid.host.Input(ch).size(), 0.5f);
    grid.host.Process(64);
    EXPECT_FLOAT_EQ(grid.host.Output(0)[63], 0.0f);
    // The second block brings 0.5 from each of the two buses. A rest of a voice's signal in these
    // lines would have shown as 1.5 from a bus.
    grid.host.Process(64);
    EXPECT_FLOAT_EQ(grid.host.Output(0)[63], 1.0f);
}

TEST(YModularVoicesTests, ProbabilityDrawsOnlyNoteOnsAndANoteOffAlwaysPasses) {
    Grid grid(1);
    Processor& p = *grid.processors[0];
    p.Triggers().triggerProbability = 0.0;
    // A draw of exactly 0 (the top value counts as 0) lets a note-on through.
    GlobalRandom.Seed(StateBefore(0xFFFFFFFFull));
    EXPECT_TRUE(p.Triggers().FilterNote(0, 60, 0.7, true));
    // The smallest draw above 0 is already refused at probability 0.
    GlobalRandom.Seed(StateBefore(1));
    EXPECT_FALSE(p.Triggers().FilterNote(0, 60, 0.7, true));
    // No seed is needed from here on, since a note-off is not drawn. The repeated one passes as
    // well.
    EXPECT_TRUE(p.Triggers().FilterNote(0, 60, 0.0, false));
    EXPECT_TRUE(p.Triggers().FilterNote(0, 60, 0.0, false));
    p.Triggers().triggerProbability = 0.5;
    // Just below half of 2^32, so it passes at 0.5. The draw of 0x80000001 below lies just above
    // half and is refused.
    GlobalRandom.Seed(StateBefore(0x7FFFFFFFull));
    EXPECT_TRUE(p.Triggers().FilterNote(0, 61, 0.7, true));
    GlobalRandom.Seed(StateBefore(0x80000001ull));
    EXPECT_FALSE(p.Triggers().FilterNote(0, 61, 0.7, true));
    // Controller and pedal triggers are not drawn.
    p.Triggers().triggerCCOn = true;
    EXPECT_TRUE(p.Triggers().FilterController(0, 66, 1.0));
    // One entry, from the controller. The notes that passed above left none, because FilterNote
    // lets a note through without playing it itself.
    EXPECT_EQ(grid.Module(0).performed.size(), 1u);
    p.Triggers().triggerProbability = 1.0;
    // At probability 1 the draw cannot be what refuses the note, so the refusal comes from this
    // switch.
    p.Triggers().triggerNoteOn = false;
    EXPECT_FALSE(p.Triggers().FilterNote(0, 62, 0.7, true));
    // The refused note-on is still entered in the note table with its velocity.
    EXPECT_FLOAT_EQ(grid.modular->GetNoteTable().Velocity(62), 0.7f);
}

TEST(YModularVoicesTests, ATurnedNoteOffPlaysANoteAndEndsItASecondLater) {
    struct Case {
        const char* what;
        int32_t by;
        bool override;
        // Without the override the release velocity is used as it is, and velocityBy is consulted
        // when it is 0. With the override velocityBy decides, even though 0.3 was given.
        double releaseVelocity;
        double expected;
    };
    // The note-on had velocity 0.6 and is released 2 s later.
    const Case cases[] = {
        {"release velocity kept", YModularTriggers::kLengthVelocity, false, 0.3, 0.3},
        {"silent release: note-on velocity", YModularTriggers::kNoteOnVelocity, false, 0.0, 0.6},
        {"override: constant", YModularTriggers::kConstantVelocity, true, 0.3, 1.0},
        {"override: by length", YModularTriggers::kLengthVelocity, true, 0.3, 0.8},
    };
    for (const Case& c : cases) {
        Grid grid(1);
        // After the host's start, which sets a clock of its own.
        YAudioPluginBase::SetClock(&TestClock);
        Processor& p = *grid.processors[0];
        p.Triggers().triggerNoteOff = true;
        p.Triggers().velocityBy = c.by;
        p.Triggers().velocityOverride = c.override;
        gNow = 1000;
        EXPECT_TRUE(p.Triggers().FilterNote(3, 64, 0.6, true)) << c.what;
        gNow = 3000;
        // The note-off itself is held back, and the module is given a note-on in its place.
        EXPECT_FALSE(p.Triggers().FilterNote(3, 64, c.releaseVelocity, false)) << c.what;
        const VoiceModule& m = grid.Module(0);
        ASSERT_EQ(m.performed.size(), 1u) << c.what;
        EXPECT_EQ(m.performed[0].channel, 3);
        EXPECT_EQ(m.performed[0].note, 64);
        EXPECT_TRUE(m.performed[0].on);
        EXPECT_NEAR(m.performed[0].velocity, c.expected, 1e-6) << c.what;
        const YMIDIQueue& queue = m.GetMIDIQueue();
        ASSERT_EQ(queue.Count(), 1) << c.what;
        // Status 0x80, a note-off, with channel 3 in the low four bits.
        EXPECT_EQ(queue[0].bytes[0], 0x83);
        EXPECT_EQ(queue[0].bytes[1], 64);
        // For example 0.6 * 127 = 76.2 is sent as 76, and 0.8 * 127 = 101.6 as 102.
        EXPECT_EQ(queue[0].bytes[2], uint8_t(std::nearbyint(c.expected * 127)));
        EXPECT_EQ(queue[0].bytes[3], 1);
        // 48000 samples are one second at the rate the grid starts its host with.
        EXPECT_GE(queue[0].position, 48000) << c.what;
    }
    // The clock is set for the whole class, not for one plug-in, so it is taken off again before
    // other tests run.
    YAudioPluginBase::SetClock(nullptr);
}

TEST(YModularVoicesTests, ControllerAndPedalTriggersPlayNote60OnChanges) {
    Grid grid(1);
    Processor& p = *grid.processors[0];
    VoiceModule& m = grid.Module(0);
    p.Triggers().triggerCCOn = true;
    p.Triggers().triggerCCOff = true;
    // Controller 64 is the sustain pedal in MIDI. It passes without a note here, as pedal triggers
    // go through FilterSustain.
    EXPECT_TRUE(p.Triggers().FilterController(2, 64, 1.0));
    EXPECT_TRUE(m.performed.empty());
    // One press gives two notes because both switches are on, the note-on before the note-off.
    // With triggerCCOn alone, a press gives a single one.
    EXPECT_TRUE(p.Triggers().FilterController(2, 66, 0.5));
    ASSERT_EQ(m.performed.size(), 2u);
    EXPECT_TRUE(m.performed[0].on);
    EXPECT_FALSE(m.performed[1].on);
    EXPECT_EQ(m.performed[0].note, 60);
    EXPECT_EQ(m.performed[0].channel, 2);
    // No change, no note.
    EXPECT_TRUE(p.Triggers().FilterController(2, 66, 0.9));
    EXPECT_EQ(m.performed.size(), 2u);

    m.performed.clear();
    p.Triggers().triggerSustainOff = true;
    // The pedal starts out up, so this release changes nothing and plays nothing.
    EXPECT_TRUE(p.Triggers().FilterSustain(0, false));
    EXPECT_TRUE(m.performed.empty());
    EXPECT_TRUE(p.Triggers().FilterSustain(0, true));
    EXPECT_TRUE(p.Triggers().FilterSustain(0, false));
    // Counted after the press and the release together: a note-off comes first, then a note-on at
    // full velocity.
    ASSERT_EQ(m.performed.size(), 2u);
    EXPECT_FALSE(m.performed[0].on);
    EXPECT_TRUE(m.performed[1].on);
    EXPECT_DOUBLE_EQ(m.performed[1].velocity, 1.0);
}
