/*
 * Drives the VST3 adapter as a host would, with a gain plug-in inside it, and checks both what the
 * host gets back and what reached the plug-in. Most tests build an Instance, run Blocks or state
 * streams through its adapter and compare the results. The tests that provoke failures put in a
 * silent warning box hook and restore the previous one at their end. The last test replaces the
 * plug-in base's clock, which all instances share, and so takes it out again after its instances
 * are gone.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "core/YException.h"
#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "io/module/YWarningBox.h"
#include "testing/YTestHostAdapter.h"
#include "testing/YVST3TestHost.h"

namespace YAudioPluginVST3AdapterTestsDetail {

using namespace YVST3TestHost;

// The largest block the instances are set up for; the runs below use 0 to 64 samples.
constexpr int32_t kMaxBlock = 512;

// Gives back the reference that a new adapter starts with, instead of deleting an object whose
// lifetime is counted.
struct Release {
    void operator()(YAudioPluginVST3Adapter* adapter) const { adapter->release(); }
};
using AdapterPtr = std::unique_ptr<YAudioPluginVST3Adapter, Release>;

// An adapter around the gain plug-in, initialised and running as after a
// host's load: 48 kHz, stereo, blocks of up to kMaxBlock.
struct Instance {
    explicit Instance(YTestGainPlugin* gainPlugin = new YTestGainPlugin)
        : plugin(gainPlugin), adapter(new YAudioPluginVST3Adapter(gainPlugin)) {
        // The calls keep the order in which a VST3 host brings a component up: initialize, set-up
        // while still inactive, activation, then processing.
        adapter->initialize(nullptr);
        vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, kMaxBlock, 48000.0};
        adapter->setupProcessing(setup);
        adapter->setActive(1);
        adapter->setProcessing(1);
    }
    // A plain pointer for looking inside the plug-in; nothing here deletes it, and the adapter is
    // what gets released.
    YTestGainPlugin* plugin;
    AdapterPtr adapter;
};

// Swallows the text, so that failures a test expects put up no warning box.
void Quiet(const YString&) {}

// A plug-in whose initialisation fails.
class FailingPlugin : public YTestGainPlugin {
public:
    void Initialize() override { throw YException(YString(), YString::ConstructAnsi("broken")); }
};

// The check is an EXPECT because an ASSERT returns without a value, which does not compile in a
// function that returns the bytes. After a failed save the caller still gets whatever was written.
std::vector<uint8_t> SaveState(YAudioPluginVST3Adapter& adapter) {
    MemoryStream stream;
    EXPECT_EQ(adapter.getState(&stream), vst3::kResultOk);
    return stream.bytes;
}

} // namespace YAudioPluginVST3AdapterTestsDetail

using namespace YAudioPluginVST3AdapterTestsDetail;

// The cases share one instance and build on each other. The first sets mono, the three refusals
// must leave that mono in place, and the last sets stereo, so a refusal that changed either bus
// would show in the After columns.
TEST(YAudioPluginVST3AdapterTests, RefusedArrangementsChangeNothing) {
    Instance instance;
    vst3::IAudioProcessor& processor = *instance.adapter;
    using vst3::kSpeakerArrMono;
    using vst3::kSpeakerArrStereo;
    // Six bits are set, one for each speaker, which asks for six channels.
    const vst3::SpeakerArrangement wide = 0x3F;
    struct Case {
        const char* name;
        std::vector<vst3::SpeakerArrangement> in, out;
        vst3::tresult result;
        vst3::SpeakerArrangement inAfter, outAfter;
    };
    const Case cases[] = {
        {"mono", {kSpeakerArrMono}, {kSpeakerArrMono}, vst3::kResultOk, kSpeakerArrMono, kSpeakerArrMono},
        {"input wider than the plug-in",
         {wide},
         {kSpeakerArrStereo},
         vst3::kResultFalse,
         kSpeakerArrMono,
         kSpeakerArrMono},
        {"empty input", {0}, {kSpeakerArrStereo}, vst3::kResultFalse, kSpeakerArrMono, kSpeakerArrMono},
        {"empty output", {kSpeakerArrStereo}, {0}, vst3::kResultFalse, kSpeakerArrMono, kSpeakerArrMono},
        {"extra buses ignored",
         {kSpeakerArrStereo, kSpeakerArrMono},
         {kSpeakerArrStereo, kSpeakerArrStereo},
         vst3::kResultOk,
         kSpeakerArrStereo,
         kSpeakerArrStereo},
    };
    for (const Case& c : cases) {
        // Copies, since setBusArrangements takes pointers to data it may change, while the cases
        // are const.
        std::vector<vst3::SpeakerArrangement> in = c.in, out = c.out;
        EXPECT_EQ(
            processor.setBusArrangements(in.data(), int32_t(in.size()), out.data(), int32_t(out.size())),
            c.result)
            << c.name;
        vst3::SpeakerArrangement inAfter = 0, outAfter = 0;
        ASSERT_EQ(processor.getBusArrangement(vst3::kInput, 0, inAfter), vst3::kResultOk);
        ASSERT_EQ(processor.getBusArrangement(vst3::kOutput, 0, outAfter), vst3::kResultOk);
        EXPECT_EQ(inAfter, c.inAfter) << c.name;
        EXPECT_EQ(outAfter, c.outAfter) << c.name;
    }
    vst3::SpeakerArrangement missing = 0;
    // The last case offered two buses each way; index 1 must still be absent, here for the output
    // and below for the input.
    EXPECT_EQ(processor.getBusArrangement(vst3::kOutput, 1, missing), vst3::kResultFalse);
    vst3::BusInfo info{};
    EXPECT_EQ(instance.adapter->getBusInfo(vst3::kAudio, vst3::kInput, 0, info), vst3::kResultOk);
    // Stereo from the last accepted case, so the bus description follows the arrangement.
    EXPECT_EQ(info.channelCount, 2);
    EXPECT_EQ(instance.adapter->getBusInfo(vst3::kAudio, vst3::kInput, 1, info), vst3::kResultFalse);
}

TEST(YAudioPluginVST3AdapterTests, SetupRefusesDoublesAndIgnoresTinyRates) {
    Instance instance;
    vst3::ProcessSetup doubles{vst3::kRealtime, vst3::kSample64, kMaxBlock, 96000.0};
    EXPECT_EQ(instance.adapter->setupProcessing(doubles), vst3::kResultFalse);
    EXPECT_EQ(instance.adapter->canProcessSampleSize(vst3::kSample64), vst3::kResultFalse);
    vst3::ProcessSetup tiny{vst3::kRealtime, vst3::kSample32, kMaxBlock, 100.0};
    EXPECT_EQ(instance.adapter->setupProcessing(tiny), vst3::kResultOk);
    // Still the 48000 from Instance: neither the refused call with 96000 nor the accepted one with
    // 100 has changed the rate.
    EXPECT_EQ(instance.plugin->GetConfiguration().sampleRate, 48000.0);
    // Differs from Instance in rate, block size and mode, to show that a usable set-up is still
    // taken in full after the two before it.
    vst3::ProcessSetup offline{vst3::kOffline, vst3::kSample32, 4096, 44100.0};
    EXPECT_EQ(instance.adapter->setupProcessing(offline), vst3::kResultOk);
    EXPECT_EQ(instance.plugin->GetConfiguration().sampleRate, 44100.0);
    EXPECT_EQ(instance.plugin->GetConfiguration().hostMaxBlockSize, 4096);
    EXPECT_TRUE(instance.plugin->GetConfiguration().IsRenderingOffline());
}

// A host may call process with zero samples just to hand over parameter changes and events. Such a
// block must write no audio, yet what it carried has to show in the next block that has samples.
TEST(YAudioPluginVST3AdapterTests, BlockWithoutSamplesTakesEventsButNoAudio) {
    Instance instance;
    Block block(1, 1, 2, kMaxBlock);
    block.In(0)[0] = 0.5f;
    // A marker: the output keeps exactly this value if the empty block leaves the buffer alone.
    block.Out(0)[0] = 7.0f;
    block.inputEvents.events.push_back(NoteOn(3, 0, 60, 1.0f));
    ValueQueue queue(0, 4);
    int32_t index = 0;
    queue.addPoint(0, 0.25, index);
    block.changes.queues.push_back(&queue);
    EXPECT_EQ(block.Run(*instance.adapter, 0), vst3::kResultOk);
    EXPECT_EQ(queue.pointsRead, 1) << "the flushed point is read";
    EXPECT_EQ(block.Out(0)[0], 7.0f) << "no audio is written";
    EXPECT_EQ(instance.plugin->processedSamples.load(), 0);

    // Both lists are emptied, so the event and the gain seen in the next block can only come from
    // the empty one.
    block.inputEvents.events.clear();
    block.changes.queues.clear();
    EXPECT_EQ(block.Run(*instance.adapter, 16), vst3::kResultOk);
    EXPECT_EQ(instance.plugin->midiEvents.load(), 1) << "the event of the empty block arrives";
    // The input sample is still 0.5, and 0.5 times the gain of 0.5 gives 0.25 in the very first
    // sample.
    EXPECT_FLOAT_EQ(block.Out(0)[0], 0.25f) << "and so does its point: gain 0.5";
}

// The channel goes into the low half of the status byte, so a note on for channel 3 starts with
// 0x93. Velocity and pressure scale from 0..1 to 0..127 with a limit at the top: 7.0 gives 127. A
// note on with velocity 0 turns into a note off, 0x83. A chord event has no MIDI form and is not
// taken.
TEST(YAudioPluginVST3AdapterTests, IncomingEventsBecomeMIDIMessages) {
    struct Case {
        const char* name;
        vst3::Event event;
        bool taken;
        uint8_t bytes[3];
    };
    vst3::Event noteOff{};
    noteOff.type = vst3::Event::kNoteOffEvent;
    // Velocity 0.5 is 63.5 of 127 and is expected as 64, so the conversion rounds instead of
    // cutting off.
    noteOff.noteOff = {2, 64, 0.5f, -1, 0.0f};
    vst3::Event pressure{};
    pressure.type = vst3::Event::kPolyPressureEvent;
    pressure.polyPressure = {1, 10, 1.0f, -1};
    const uint8_t sysex[2] = {0xF0, 0x7E};
    vst3::Event data{};
    data.type = vst3::Event::kDataEvent;
    data.data = {2, vst3::DataEvent::kMidiSysEx, sysex};
    vst3::Event chord{};
    chord.type = vst3::Event::kChordEvent;
    vst3::Event loud = NoteOn(0, 0, 60, 7.0f);
    const Case cases[] = {
        {"note on", NoteOn(0, 3, 60, 1.0f), true, {0x93, 60, 127}},
        {"note on without velocity", NoteOn(0, 3, 60, 0.0f), true, {0x83, 60, 0}},
        {"velocity beyond 1", loud, true, {0x90, 60, 127}},
        {"note off", noteOff, true, {0x82, 64, 64}},
        {"pressure", pressure, true, {0xA1, 10, 127}},
        {"short data", data, true, {0xF0, 0x7E, 0}},
        {"chord", chord, false, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Zeroed for each case, so that the third byte expected as 0 for the two-byte data event
        // cannot be a leftover from an earlier case.
        uint8_t bytes[4] = {};
        EXPECT_EQ(YVST3MIDIEvents::ConvertInputEvent(c.event, bytes), c.taken) << c.name;
        if (!c.taken) continue;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(bytes[i], c.bytes[i]) << c.name << " byte " << i;
    }
}

TEST(YAudioPluginVST3AdapterTests, OutgoingMessagesBecomeHostEvents) {
    // MakeOutputEvent puts the raw bytes of a data event here and the event points to them, so
    // this buffer has to live as long as the event is read. Each further call may overwrite it.
    uint8_t data[4] = {};
    const auto make = [&](uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
        YMIDIEvent message;
        message.position = 9;
        message.bytes[0] = b0;
        message.bytes[1] = b1;
        message.bytes[2] = b2;
        message.bytes[3] = b3;
        return YVST3MIDIEvents::MakeOutputEvent(message, data);
    };
    const vst3::Event on = make(0x91, 60, 127, 0);
    EXPECT_EQ(on.type, vst3::Event::kNoteOnEvent);
    EXPECT_EQ(on.sampleOffset, 9);
    EXPECT_EQ(on.noteOn.channel, 1);
    EXPECT_FLOAT_EQ(on.noteOn.velocity, 1.0f);
    // Unlike the input direction, where velocity 0 is turned into a note off.
    EXPECT_EQ(make(0x90, 60, 0, 0).type, vst3::Event::kNoteOnEvent) << "velocity 0 stays a note on";
    const vst3::Event bend = make(0xE2, 0x01, 0xC0, 0);
    EXPECT_EQ(bend.type, vst3::Event::kLegacyMIDICCOutEvent);
    EXPECT_EQ(bend.midiCCOut.controlNumber, vst3::kPitchBend);
    EXPECT_EQ(bend.midiCCOut.channel, 2);
    // The third byte sent is 0xC0; its low seven bits, 0x40, are what arrives.
    EXPECT_EQ(bend.midiCCOut.value2, 0x40);
    const vst3::Event program = make(0xC0, 5, 0, 0);
    EXPECT_EQ(program.type, vst3::Event::kDataEvent);
    // The full four-byte message is handed on, although a program change uses two of the bytes.
    EXPECT_EQ(program.data.size, 4u);
    ASSERT_EQ(program.data.bytes, data);
    EXPECT_EQ(data[0], 0xC0);
    EXPECT_EQ(data[1], 5);
}

TEST(YAudioPluginVST3AdapterTests, OutgoingMIDIIsBoundedAndKeptForABlockWithAList) {
    Instance instance;
    // 300 more than the queue holds. As 300 is no multiple of 128, the program numbers below tell
    // which messages were dropped: had the oldest gone, the first event would carry 300 & 0x7F =
    // 44 instead of 0.
    constexpr int32_t kSent = YOutgoingMIDIQueue::kCapacity + 300;
    for (int32_t i = 0; i < kSent; ++i) {
        const uint8_t program[4] = {0xC0, uint8_t(i & 0x7F), 0, 0};
        // Positions run from 0 to 63 over and over, so they fit the 64-sample blocks below, while
        // the events are expected in the order they were sent.
        instance.adapter->GenerateMIDIEvent(i % 64, program);
    }
    EXPECT_EQ(instance.adapter->DroppedMIDIEvents(), kSent - YOutgoingMIDIQueue::kCapacity);

    Block block(1, 1, 2, kMaxBlock);
    // With no list to write to, this block must leave the queued messages waiting for the next one
    // instead of losing them.
    block.data.outputEvents = nullptr;
    block.Run(*instance.adapter, 64);
    block.data.outputEvents = &block.outputEvents;
    block.Run(*instance.adapter, 64);
    // An ASSERT, because the loop indexes the list up to the capacity.
    ASSERT_EQ(block.outputEvents.getEventCount(), YOutgoingMIDIQueue::kCapacity);
    for (int32_t i = 0; i < YOutgoingMIDIQueue::kCapacity; ++i) {
        const vst3::Event& e = block.outputEvents.events[size_t(i)];
        ASSERT_EQ(e.type, vst3::Event::kDataEvent);
        // The host reads the bytes after process returned.
        EXPECT_EQ(e.data.bytes[1], uint8_t(i & 0x7F)) << i;
    }
    block.outputEvents.events.clear();
    block.Run(*instance.adapter, 64);
    EXPECT_EQ(block.outputEvents.getEventCount(), 0) << "the queue was emptied";
}

TEST(YAudioPluginVST3AdapterTests, ProcessClearsSilenceFlagsAndMapsMissingChannels) {
    Instance instance;
    Block block(1, 1, 2, kMaxBlock);
    std::fill(block.In(0).begin(), block.In(0).end(), 0.25f);
    std::fill(block.In(1).begin(), block.In(1).end(), -0.25f);
    // All bits set, as if each output channel were marked silent; left like that, the flags would
    // let a host skip the audio just written.
    block.outputs[0].silenceFlags = ~uint64_t(0);
    block.Run(*instance.adapter, 32);
    EXPECT_EQ(block.outputs[0].silenceFlags, 0u);
    // The plug-in starts with a gain that leaves the signal unchanged, and index 31 is the last of
    // the 32 samples, so the block was processed to its end.
    EXPECT_FLOAT_EQ(block.Out(0)[31], 0.25f);
    EXPECT_FLOAT_EQ(block.Out(1)[31], -0.25f);
    // Neither inputs nor outputs: no audio, but no failure either.
    block.data.numInputs = 0;
    block.data.numOutputs = 0;
    EXPECT_EQ(block.Run(*instance.adapter, 32), vst3::kResultOk);
}

// The host's bar position is moved to the nearest beat of the signature, counted in quarter notes.
// In 6/8 a beat is 0.5, so 7.3 becomes 7.5; in 4/4 it is 1, so 7.3 becomes 7.0. A tempo or bar
// position that is not taken reads -1, and a signature that is not marked valid reads 4/4.
TEST(YAudioPluginVST3AdapterTests, TransportFollowsTheProcessContext) {
    Instance instance;
    Block block(1, 1, 2, kMaxBlock);
    using Context = vst3::ProcessContext;
    struct Case {
        const char* name;
        uint32_t state;
        double tempo, bar;
        int32_t numerator, denominator;
        double wantTempo, wantBar;
        int32_t wantNumerator, wantDenominator;
    };
    const uint32_t all = Context::kTempoValid | Context::kTimeSigValid | Context::kBarPositionValid;
    // The cases share one instance, so "nothing valid" also shows that the bar position 7.0 and
    // the signature 1/1 of the case before it are not carried over. Its fields are filled in, but
    // state 0 marks none of them as valid. In "slow tempo", a signature of 0/0 is raised to 1/1.
    const Case cases[] = {
        {"6/8", all, 120, 7.3, 6, 8, 120, 7.5, 6, 8},
        {"4/4", all, 120, 7.3, 4, 4, 120, 7.0, 4, 4},
        {"slow tempo", all, 1.0, 7.3, 0, 0, -1, 7.0, 1, 1},
        {"nothing valid", 0, 120, 7.3, 3, 4, -1, -1, 4, 4},
        {"bar beyond any grid", all, 120, 1e300, 4, 4, 120, -1, 4, 4},
    };
    for (const Case& c : cases) {
        block.context.state = c.state;
        block.context.tempo = c.tempo;
        block.context.barPositionMusic = c.bar;
        block.context.timeSigNumerator = c.numerator;
        block.context.timeSigDenominator = c.denominator;
        block.Run(*instance.adapter, 16);
        const YTransportInfo& t = instance.adapter->Transport();
        EXPECT_EQ(t.tempo, c.wantTempo) << c.name;
        EXPECT_EQ(t.barStart, c.wantBar) << c.name;
        EXPECT_EQ(t.numerator, c.wantNumerator) << c.name;
        EXPECT_EQ(t.denominator, c.wantDenominator) << c.name;
    }
}

// One instance meets all the bad values in turn. After each one a block of ordinary input must
// come out exact again, which fails if the adapter or the plug-in keeps a NaN or infinity in its
// state.
TEST(YAudioPluginVST3AdapterTests, NonFiniteAndHugeInputGivesBoundedOutputAndRecovers) {
    Instance instance;
    Block block(1, 1, 2, kMaxBlock);
    // Besides the non-finite values there are a finite one far beyond the output bound and 1e-42,
    // a denormal float.
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), 1e30f, 1e-42f};
    for (float value : bad) {
        std::fill(block.In(0).begin(), block.In(0).end(), value);
        std::fill(block.In(1).begin(), block.In(1).end(), 0.5f);
        block.Run(*instance.adapter, 64);
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < 64; ++i) {
                const float out = block.Out(c)[size_t(i)];
                // An ASSERT, so that one bad value is reported once and not for up to 128 samples.
                ASSERT_TRUE(std::isfinite(out) && std::fabs(out) <= 100000.0f) << value << " channel " << c;
            }
        // Only the channel that had the bad value is refilled; the other still holds its 0.5.
        std::fill(block.In(0).begin(), block.In(0).end(), 0.125f);
        block.Run(*instance.adapter, 64);
        EXPECT_FLOAT_EQ(block.Out(0)[63], 0.125f) << "after " << value;
    }
}

TEST(YAudioPluginVST3AdapterTests, StateRoundTripsAndADamagedChunkKeepsTheState) {
    YWarningBoxHook previous = SetWarningBoxHook(&Quiet);
    Instance instance;
    instance.plugin->gain.SetNormalizedChecked(0.3);
    const std::vector<uint8_t> saved = SaveState(*instance.adapter);
    ASSERT_FALSE(saved.empty());

    // A second instance, so the 0.3 found there can only have come through the stream.
    Instance other;
    MemoryStream whole(saved);
    whole.readLimit = 1000;
    EXPECT_EQ(other.adapter->setState(&whole), vst3::kResultOk);
    EXPECT_NEAR(other.plugin->gain.GetValueNormalized(), 0.3, 1e-12);
    EXPECT_EQ(SaveState(*other.adapter), saved) << "a loaded state saves the same bytes";

    // Moved away from the saved 0.3, so that a damaged chunk applied even in part would make the
    // next save differ from before.
    instance.plugin->gain.SetNormalizedChecked(0.8);
    const std::vector<uint8_t> before = SaveState(*instance.adapter);
    // keep is how many of the saved bytes the stream holds, and failAt is where its reading breaks
    // off, with -1 for no such failure. The third case holds the whole state, so there the failed
    // read alone must cause the refusal.
    struct Case {
        const char* name;
        size_t keep;
        int64_t failAt;
    };
    const Case cases[] = {
        {"truncated", saved.size() / 2, -1},
        {"empty", 0, -1},
        {"read fails halfway", saved.size(), int64_t(saved.size() / 2)},
    };
    for (const Case& c : cases) {
        MemoryStream damaged(std::vector<uint8_t>(saved.begin(), saved.begin() + ptrdiff_t(c.keep)));
        damaged.failAt = c.failAt;
        EXPECT_EQ(instance.adapter->setState(&damaged), vst3::kInternalError) << c.name;
        EXPECT_EQ(SaveState(*instance.adapter), before) << c.name;
    }
    // A missing stream has its own result, distinct from the kInternalError of an unusable chunk.
    EXPECT_EQ(instance.adapter->setState(nullptr), vst3::kInvalidArgument);
    SetWarningBoxHook(previous);
}

TEST(YAudioPluginVST3AdapterTests, EndlessStateStreamIsRefusedAtTheLimit) {
    YWarningBoxHook previous = SetWarningBoxHook(&Quiet);
    Instance instance;
    const std::vector<uint8_t> before = SaveState(*instance.adapter);
    // This stream never comes to an end by itself, so a load that waited for the end would not
    // return; the size limit has to stop it.
    MemoryStream endless;
    endless.endless = true;
    EXPECT_EQ(instance.adapter->setState(&endless), vst3::kInternalError);
    // The extra 4096 bytes leave room for a last read that runs past the limit and shows that the
    // stream goes on.
    EXPECT_LE(endless.position, YAudioPluginVST3Adapter::kMaximumStateSize + 4096);
    EXPECT_EQ(SaveState(*instance.adapter), before);
    SetWarningBoxHook(previous);
}

TEST(YAudioPluginVST3AdapterTests, AStateStreamLongerThanTheLimitIsRefusedBeforeItIsRead) {
    YWarningBoxHook previous = SetWarningBoxHook(&Quiet);
    Instance instance;
    const std::vector<uint8_t> before = SaveState(*instance.adapter);
    // A file of 100 MB as a host's stream: its end tells its size.
    struct DeclaredStream : MemoryStream {
        // Lets the stream claim a size without holding the bytes: seeking to the end with pos 0
        // gives 100 * 2^20 = 104857600. Such a query moves position too, so the check for position
        // 0 below fails if the caller does not seek back.
        vst3::tresult seek(int64_t pos, int32_t mode, int64_t* result) override {
            const int64_t base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : declared;
            position = base + pos;
            if (result) *result = position;
            return vst3::kResultOk;
        }
        int64_t declared = int64_t(100) << 20;
    } file;
    // Reads would succeed if they were tried, so a refusal with no reads must come from the
    // declared size.
    file.endless = true;
    EXPECT_EQ(instance.adapter->setState(&file), vst3::kInternalError);
    EXPECT_EQ(file.reads, 0);
    EXPECT_EQ(file.position, 0) << "the stream is left where it was";
    // A stream within the limit loads.
    MemoryStream whole(before);
    EXPECT_EQ(instance.adapter->setState(&whole), vst3::kResultOk);
    EXPECT_EQ(SaveState(*instance.adapter), before);
    SetWarningBoxHook(previous);
}

// A failed plug-in must not take the host's session down with it: the adapter keeps its buses and
// copies input to output, but has no state to save.
TEST(YAudioPluginVST3AdapterTests, InstanceWhoseInitialisationFailedPassesAudioThrough) {
    YWarningBoxHook previous = SetWarningBoxHook(&Quiet);
    Instance instance(new FailingPlugin);
    // The adapter gives out no plug-in after the failure, so the checks that follow go by what the
    // host sees.
    EXPECT_EQ(instance.adapter->GetPlugin(), nullptr);
    EXPECT_EQ(instance.adapter->getBusCount(vst3::kAudio, vst3::kOutput), 1);
    Block block(1, 1, 2, kMaxBlock);
    block.In(0)[5] = 0.75f;
    // A leftover in the output that must be overwritten, as channel 1 gets no input to copy.
    block.Out(1)[5] = 3.0f;
    // One input channel against two output channels: the first is copied, the second has no
    // source.
    block.inputs[0].numChannels = 1;
    EXPECT_EQ(block.Run(*instance.adapter, 8), vst3::kResultOk);
    EXPECT_EQ(block.Out(0)[5], 0.75f);
    EXPECT_EQ(block.Out(1)[5], 0.0f) << "a channel without input is silent";
    MemoryStream stream;
    EXPECT_EQ(instance.adapter->getState(&stream), vst3::kInternalError);
    SetWarningBoxHook(previous);
}

TEST(YAudioPluginVST3AdapterTests, InterfacesAnswerOnlyWhatTheAdapterIs) {
    Instance instance;
    struct Case {
        const char* name;
        vst3::Uid iid;
        bool found;
    };
    const Case cases[] = {
        {"FUnknown", vst3::FUnknown::iid, true},
        {"IComponent", vst3::IComponent::iid, true},
        {"IAudioProcessor", vst3::IAudioProcessor::iid, true},
        {"IEditController", vst3::IEditController::iid, true},
        {"IConnectionPoint", vst3::IConnectionPoint::iid, false},
        {"IMidiMapping", vst3::IMidiMapping::iid, true},
        {"IUnitInfo", vst3::IUnitInfo::iid, true},
        {"IInfoListener", vst3::IInfoListener::iid, true},
        {"IPlugView", vst3::kIPlugViewIid, false},
    };
    for (const Case& c : cases) {
        // Starts out non-null, so a refused query passes only if it sets the pointer to null
        // itself.
        void* object = reinterpret_cast<void*>(1);
        const vst3::tresult result = instance.adapter->queryInterface(c.iid.data(), &object);
        EXPECT_EQ(result == vst3::kResultOk, c.found) << c.name;
        EXPECT_EQ(object != nullptr, c.found) << c.name;
        // A successful query has added a reference, which is given back here.
        if (object) instance.adapter->release();
    }
    // The counts 2 and 1 come out only if the queries above left the count balanced: each success
    // added one reference and each refusal none.
    EXPECT_EQ(instance.adapter->addRef(), 2u);
    EXPECT_EQ(instance.adapter->release(), 1u);
}

namespace YAudioPluginVST3AdapterTestsDetail {

// SetClock is given a plain function, so the time it returns is kept in a global that the test
// moves forward by hand.
std::atomic<uint32_t> gInstanceClock{100000};
uint32_t InstanceClock() {
    return gInstanceClock.load();
}

} // namespace YAudioPluginVST3AdapterTestsDetail

// A host without a run loop: each instance's 100 ms work runs from the
// host's calls into it, and runs what that instance posted, never what
// another posted (its GUI set-up, its crossover designs), which would run
// on the wrong caller's thread and under the wrong instance's locks.
TEST(YAudioPluginVST3AdapterTests, AHostCallRunsOnlyThePendingWorkOfTheInstanceCalled) {
    YAudioPluginBase::SetClock(&InstanceClock);
    {
        // Both instances end with this inner scope, while the test clock is still in place.
        Instance first;
        Instance second;
        const auto pending = [](Instance& instance) {
            return instance.plugin->Events().guiSetup.PendingCount();
        };
        // The set-up at another rate posts the first one's GUI set-up, after
        // its due timer ran.
        gInstanceClock += 200;
        vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, kMaxBlock, 96000.0};
        first.adapter->setupProcessing(setup);
        ASSERT_EQ(pending(first), 1);
        // Now the work of both instances is due, so the call into the second would also run the
        // first one's if the two were not kept apart.
        gInstanceClock += 200;
        second.adapter->setProcessing(1);
        EXPECT_EQ(pending(first), 1) << "the second instance's call ran the first one's work";
        EXPECT_EQ(pending(second), 0);
        // The counterpart: the same call on the first instance does run its work, so the 1 seen
        // above was work that was due and not work that could never run.
        gInstanceClock += 200;
        first.adapter->setProcessing(1);
        EXPECT_EQ(pending(first), 0);
    }
    YAudioPluginBase::SetClock(nullptr);
}
