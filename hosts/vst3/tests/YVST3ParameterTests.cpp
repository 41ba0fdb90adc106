// What a VST3 host sees of the parameters: the list, values, texts, the
// points of a block, MIDI controllers, gestures, units and channel context.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "hosts/vst3/YProductDefinition.h"
#include "hosts/vst3/YVST3Strings.h"
#include "plugin/core/YAudioPluginBase.h"
#include "plugin/midi/YMultiParameterPlugin.h"
#include "product/CustomPlugin.h"
#include "testing/YTestHostAdapter.h"
#include "testing/YVST3TestHost.h"

namespace YVST3ParameterTestsDetail {

using namespace YVST3TestHost;
using Adapter = YAudioPluginVST3Adapter;

// The tests' setupProcessing calls announce this as the largest block a host will ask for.
constexpr int32_t kLargestBlock = 256;

// The deleter gives up one reference through release() instead of calling delete, since the
// adapter is a reference-counted VST3 object. An OwnedAdapter must therefore hold exactly one
// reference of its own.
struct ReleaseAdapter {
    void operator()(Adapter* adapter) const { adapter->release(); }
};
using OwnedAdapter = std::unique_ptr<Adapter, ReleaseAdapter>;

// A gain plug-in (with or without audio inputs) in an adapter set up and
// processing as after a host's load.
struct GainInstance {
    // The calls follow the order VST3 asks of a host: initialize, setupProcessing, setActive, then
    // setProcessing. The struct never deletes plugin itself, so the pointer is meant for use only
    // while adapter is alive.
    explicit GainInstance(bool audioInputs = true) : plugin(new YTestGainPlugin) {
        // The bus count has to change before the adapter is built and initialized, because the
        // parameter list depends on it: a plug-in without audio inputs gets its controllers once
        // per MIDI channel.
        if (!audioInputs) plugin->GetConfiguration().inputBusCount = 0;
        adapter.reset(new Adapter(plugin));
        adapter->initialize(nullptr);
        vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, kLargestBlock, 48000.0};
        adapter->setupProcessing(setup);
        adapter->setActive(1);
        adapter->setProcessing(1);
    }
    // The VST3 id of one of the plug-in's own parameters is its index in the host table, so the
    // index is converted without any offset.
    vst3::ParamID GainId() const {
        return vst3::ParamID(plugin->GetHostTable().GetParameterIndex(&plugin->gain));
    }
    YTestGainPlugin* plugin;
    OwnedAdapter adapter;
};

// The product's component as the framework's entry makes it.
OwnedAdapter MakeProduct() {
    vst3::FUnknown* made =
        YVST3DispatchCreateInstance(nullptr, YProductIdentity::kProductName, YProductIdentity::kCategory);
    EXPECT_NE(made, nullptr);
    // The FUnknown pointer is first taken down to IAudioProcessor and from there to the adapter.
    // This holds only as long as the entry returns the FUnknown that belongs to the
    // IAudioProcessor base; returning another interface's would make the pointer wrong.
    auto* adapter = static_cast<Adapter*>(static_cast<vst3::IAudioProcessor*>(made));
    // Only initialize is called here. A test that runs blocks on the product has to call
    // setupProcessing, setActive and setProcessing itself.
    adapter->initialize(nullptr);
    return OwnedAdapter(adapter);
}

// Turns a VST3 text of at most 128 units into plain ASCII that gtest can compare and print. Each
// unit from 0x80 up becomes one '?', so two titles that differ only in such characters compare as
// equal.
std::string Narrow(const vst3::TChar* text) {
    std::string out;
    for (char16_t unit : ReadVST3Text(text, 128)) out.push_back(unit < 0x80 ? char(unit) : '?');
    return out;
}

// A failed call is reported with the id but does not end the test; the buffer starts zeroed, so a
// call that wrote nothing gives an empty string.
std::string TextOf(Adapter& adapter, vst3::ParamID id, double value) {
    vst3::String128 text = {};
    EXPECT_EQ(adapter.getParamStringByValue(id, value, text), vst3::kResultOk) << id;
    return Narrow(text);
}

// Hands the result code back instead of checking it, so that the caller decides whether a failure
// ends the test. Callers preset value to -1, which no normalized value can be, to notice an output
// that was never written.
vst3::tresult ValueOf(Adapter& adapter, vst3::ParamID id, const std::string& text, double& value) {
    vst3::String128 units = {};
    WidenVST3Text(units, 128, text);
    return adapter.getParamValueByString(id, units, value);
}

// The part of a ParameterInfo that has to stay the same between instances. The defaulted
// comparison covers all four fields, so a changed title, step count or flag fails a list
// comparison just as a changed id does.
struct ListEntry {
    vst3::ParamID id;
    std::string title;
    int32_t steps;
    int32_t flags;
    bool operator==(const ListEntry&) const = default;
};

// Reads the list by index as a host does. Every round starts from a zeroed info, so nothing
// carries over from the entry before.
std::vector<ListEntry> ListOf(Adapter& adapter) {
    std::vector<ListEntry> list;
    for (int32_t i = 0; i < adapter.getParameterCount(); ++i) {
        vst3::ParameterInfo info{};
        EXPECT_EQ(adapter.getParameterInfo(i, info), vst3::kResultOk);
        list.push_back({info.id, Narrow(info.title), info.stepCount, info.flags});
    }
    return list;
}

// The component handler of a host that records what the plug-in sends.
class Handler : public Unowned<vst3::IComponentHandler> {
public:
    struct Edit {
        vst3::ParamID id;
        double value;
        // The value of the plug-in's echo counter at the moment of the call, or 0 when the test
        // set no counter.
        int32_t echo;
    };
    vst3::tresult beginEdit(vst3::ParamID) override {
        // Begin and end both count here, so one complete gesture adds 2, and 0 means that neither
        // was ever sent.
        ++gestures;
        return vst3::kResultOk;
    }
    vst3::tresult performEdit(vst3::ParamID id, vst3::ParamValue value) override {
        // The counter has to be read inside the call: the sender raises it only while it sends,
        // and a test looking afterwards would find it at 0 again.
        edits.push_back({id, value, echoCounter ? echoCounter->load() : 0});
        return vst3::kResultOk;
    }
    vst3::tresult endEdit(vst3::ParamID) override {
        ++gestures;
        return vst3::kResultOk;
    }
    vst3::tresult restartComponent(int32_t flags) override {
        restarts.push_back(flags);
        return vst3::kResultOk;
    }
    std::vector<Edit> edits;
    std::vector<int32_t> restarts;
    int32_t gestures = 0;
    // Optional and not owned. It points into the plug-in under test and is read during
    // performEdit, so the plug-in must outlive the edits it sends.
    std::atomic<int32_t>* echoCounter = nullptr;
};

// Runs one block without audio buses, so that the MIDI the points queued
// stays in the plug-in's queue for the test to read.
void RunPointsOnly(Adapter& adapter, ValueQueue& queue) {
    // The block is local to this call and keeps only a pointer to the queue, so a caller can
    // replay the same queue with a second call.
    Block block(0, 0, 2, kLargestBlock);
    block.changes.queues.push_back(&queue);
    // Point offsets must lie within these 64 samples; the callers use 0 and 9.
    block.Run(adapter, 64);
}

} // namespace YVST3ParameterTestsDetail

using namespace YVST3ParameterTestsDetail;

// The expected layout is the plug-in's n parameters at 0 to n - 1 with id equal to index, bypass
// at n, and the controllers from n + 1 on.
TEST(YVST3ParameterTests, TheListHoldsThePluginsParametersBypassAndControllersInOrder) {
    struct Case {
        bool audioInputs;
        int32_t controllers;
        vst3::ParamID id7;
        const char* title7;
        vst3::ParamID secondId;
    };
    // With audio inputs there is one set of 130 controllers, 0 to 129. Without them there is a set
    // per channel, 130 x 16 = 2080. The second controller listed is then 10130, controller 0 of
    // channel 2, so the list runs through the channels before it moves on to the next controller.
    const Case cases[] = {
        {true, 130, 10007, "MIDI CC 7", 10001},
        {false, 2080, 10007, "MIDI CC 7 channel 1", 10000 + 130},
    };
    for (const Case& c : cases) {
        GainInstance instance(c.audioInputs);
        const int32_t n = instance.plugin->GetHostTable().GetHostParameterCount();
        ASSERT_GT(n, 0);
        const std::vector<ListEntry> list = ListOf(*instance.adapter);
        // This has to end the test on a mismatch, because the checks below index the list up to n
        // + 2.
        ASSERT_EQ(int32_t(list.size()), n + 1 + c.controllers) << c.audioInputs;
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_EQ(list[size_t(i)].id, vst3::ParamID(i));
            EXPECT_EQ(list[size_t(i)].flags, vst3::ParameterInfo::kCanAutomate);
        }
        EXPECT_EQ(list[size_t(instance.GainId())].title, "Gain");
        // 0x10001 is kCanAutomate (bit 0) together with kIsBypass (bit 16). The id is a literal,
        // so a changed constant in the adapter fails here instead of passing unnoticed.
        EXPECT_EQ(list[size_t(n)], (ListEntry{32767, "Bypass", 1, 0x10001}));
        // Flags of 0 mean that the host is not offered the controllers for automation, unlike the
        // plug-in's own parameters and bypass.
        EXPECT_EQ(list[size_t(n) + 1],
                  (ListEntry{10000, c.audioInputs ? "MIDI CC 0" : "MIDI CC 0 channel 1", 0, 0}));
        EXPECT_EQ(list[size_t(n) + 2].id, c.secondId);
        EXPECT_EQ(list.back().title, c.audioInputs ? "MIDI CC 129" : "MIDI CC 129 channel 16");
        const vst3::ParameterInfo* info = instance.adapter->Parameters().Find(c.id7);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(Narrow(info->title), c.title7);
        // The default is the parameter's, as a 32-bit float.
        const vst3::ParameterInfo* gain = instance.adapter->Parameters().Find(instance.GainId());
        // The exact comparison needs the same rounding on both sides: 0.1 taken through a float
        // comes back as about 0.1000000015, which is not equal to the double 0.1.
        EXPECT_EQ(gain->defaultNormalizedValue, double(float(instance.plugin->gain.GetDefaultNormalized())));
    }
}

TEST(YVST3ParameterTests, BypassSetByTheHostReadsBackOnAndReachesThePlugin) {
    GainInstance instance;
    Adapter& adapter = *instance.adapter;
    ASSERT_EQ(adapter.setParamNormalized(Adapter::kBypassId, 1.0), vst3::kResultOk);
    // No block has run, so this is the value the adapter keeps for the host.
    EXPECT_EQ(adapter.getParamNormalized(Adapter::kBypassId), 1.0) << "before any block";
    // The host sends the same value with the next block, which switches the plug-in.
    ValueQueue queue(Adapter::kBypassId, 1);
    // One point at offset 0, so the switch is due at the very start of the block.
    queue.points.push_back({0, 1.0});
    Block block(1, 1, 2, kLargestBlock);
    block.changes.queues.push_back(&queue);
    block.Run(adapter, 32);
    EXPECT_TRUE(instance.plugin->GetBuiltIns().bypass.IsOn());
    EXPECT_EQ(adapter.getParamNormalized(Adapter::kBypassId), 1.0) << "after the block";
}

TEST(YVST3ParameterTests, ProductDefaultsAreTheValuesANewInstanceHolds) {
    OwnedAdapter product = MakeProduct();
    int32_t checked = 0;
    for (int32_t i = 0; i < product->getParameterCount(); ++i) {
        vst3::ParameterInfo info{};
        ASSERT_EQ(product->getParameterInfo(i, info), vst3::kResultOk);
        // Bypass is left out along with the controllers, as its id 32767 also lies above the first
        // controller id.
        if (info.id >= Adapter::kFirstControllerId) continue;
        // The list holds the default as a 32-bit float.
        EXPECT_EQ(info.defaultNormalizedValue, double(float(product->getParamNormalized(info.id))))
            << Narrow(info.title);
        ++checked;
    }
    // The product has nine parameters of its own. The exact count also catches a loop that skipped
    // them all, and has to change along with the product's parameter list.
    EXPECT_EQ(checked, 9);
}

TEST(YVST3ParameterTests, ProductIdsAreStableAcrossInstancesAndStateLoads) {
    OwnedAdapter first = MakeProduct();
    OwnedAdapter second = MakeProduct();
    const std::vector<ListEntry> list = ListOf(*first);
    // Bypass and 130 controllers make 131 entries, so a longer list has at least one of the
    // product's own parameters for the loop below to compare.
    ASSERT_GT(list.size(), 131u);
    EXPECT_EQ(ListOf(*second), list);

    MemoryStream saved;
    ASSERT_EQ(second->getState(&saved), vst3::kResultOk);
    // Saving and loading share one stream position, so it is set back to the start before the
    // load.
    saved.position = 0;
    // The state comes from the other instance, so an id that depended on the instance it was made
    // in would show up as a changed list.
    ASSERT_EQ(first->setState(&saved), vst3::kResultOk);
    EXPECT_EQ(ListOf(*first), list);
    // Every id the list names still reaches the same parameter's text.
    for (const ListEntry& entry : list) {
        if (entry.id >= Adapter::kFirstControllerId) continue;
        EXPECT_EQ(TextOf(*first, entry.id, 0.3), TextOf(*second, entry.id, 0.3)) << entry.title;
    }
}

TEST(YVST3ParameterTests, ProductTextsAndValuesRoundTripWithinOneStep) {
    OwnedAdapter product = MakeProduct();
    int32_t checked = 0;
    for (const ListEntry& entry : ListOf(*product)) {
        // Bypass is kept although its id is above the first controller id; only the MIDI
        // controllers are skipped.
        if (entry.id >= Adapter::kFirstControllerId && entry.id != Adapter::kBypassId) continue;
        // One step of a stepped parameter; a continuous one within its text's rounding.
        const double step = entry.steps > 0 ? 1.0 / entry.steps : 0.01;
        for (double value : {0.0, 0.1, 0.25, 0.5, 0.77, 1.0}) {
            const std::string text = TextOf(*product, entry.id, value);
            EXPECT_FALSE(text.empty()) << entry.title;
            double back = -1;
            ASSERT_EQ(ValueOf(*product, entry.id, text, back), vst3::kResultOk) << entry.title << " " << text;
            // Banks may share a name ("Recovery" has five "Hold" banks): such a
            // text reads back as an earlier bank of that name, which the text
            // check below still holds to.
            const bool sharedName = entry.steps > 0 && back + step < value - 1e-9;
            if (!sharedName) {
                EXPECT_LE(std::fabs(back - value), step + 1e-9) << entry.title << " " << value << " " << text;
            }
            // The value read back must show the very same text. This holds for shared names too,
            // so the excuse above cannot hide a text that resolves to another name.
            EXPECT_EQ(TextOf(*product, entry.id, back), text) << entry.title << " " << value;
            ++checked;
        }
    }
    // Six values are tried per parameter, so more than 12 checks means that more than two
    // parameters were covered.
    EXPECT_GT(checked, 6 * 2);
}

TEST(YVST3ParameterTests, ReadingAValueAfterTheHostSetItGivesItUntilABlockDeliveredIt) {
    GainInstance instance;
    Adapter& adapter = *instance.adapter;
    const vst3::ParamID gain = instance.GainId();
    // Set directly in the plug-in, not through the adapter, to give it a value that differs from
    // each one the host sets below.
    instance.plugin->gain.SetNormalized(0.75);
    EXPECT_DOUBLE_EQ(adapter.getParamNormalized(gain), 0.75);
    for (double value : {0.25, 0.0, 1.0, 0.5}) {
        EXPECT_EQ(adapter.setParamNormalized(gain, value), vst3::kResultOk);
        // The plug-in's own gain is still 0.75 during this loop, as no block runs; what reads back
        // is the host's latest value.
        EXPECT_DOUBLE_EQ(adapter.getParamNormalized(gain), value);
    }
    // A block without points hands the plug-in's own value back.
    Block block(1, 1, 2, kLargestBlock);
    // The last value the host set was 0.5. It came with no point in the block, so the reading
    // falls back to the plug-in's 0.75 afterwards.
    block.Run(adapter, 32);
    EXPECT_DOUBLE_EQ(adapter.getParamNormalized(gain), 0.75);

    // Values that are no numbers are never recorded.
    adapter.setParamNormalized(gain, std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(adapter.getParamNormalized(gain), 0.75);

    // Bypass reads back as the host set it until a block delivered it, then
    // follows the plug-in's switch; controllers and programs read 0.
    adapter.setParamNormalized(Adapter::kBypassId, 1.0);
    EXPECT_EQ(adapter.getParamNormalized(Adapter::kBypassId), 1.0);
    adapter.setParamNormalized(Adapter::kBypassId, 0.0);
    EXPECT_EQ(adapter.getParamNormalized(Adapter::kBypassId), 0.0);
    // Bypass has two states, so 0.75 is recorded as on and reads back as 1.0, not as the number
    // that was set.
    adapter.setParamNormalized(Adapter::kBypassId, 0.75);
    EXPECT_EQ(adapter.getParamNormalized(Adapter::kBypassId), 1.0);
    // The block brings no bypass point and the plug-in's switch was never turned on, so the
    // reading returns to off.
    block.Run(adapter, 32);
    EXPECT_EQ(adapter.getParamNormalized(Adapter::kBypassId), 0.0);
    // With no host value waiting for a block, a switch made in the plug-in shows at once.
    instance.plugin->SetBypass(true);
    EXPECT_EQ(adapter.getParamNormalized(Adapter::kBypassId), 1.0);
    // 10005 is a MIDI controller. It keeps no value a host could read, so the 0.7 is not given
    // back.
    adapter.setParamNormalized(10005, 0.7);
    EXPECT_EQ(adapter.getParamNormalized(10005), 0.0);
    EXPECT_EQ(adapter.getParamNormalized(Adapter::kProgramId), 0.0);
}

// A host that runs no block (a deactivated plug-in): what it sets reaches
// the plug-in at once, and reads back as it set it until the plug-in's own
// edit of the parameter (its editor's), which the host then reads instead.
TEST(YVST3ParameterTests, WithNoBlocksHostValuesReachThePlugInAndItsEditsReadBack) {
    GainInstance instance;
    Adapter& adapter = *instance.adapter;
    Handler handler;
    adapter.setComponentHandler(&handler);
    // Stopping goes in the reverse order of starting: processing first, then the active state.
    adapter.setProcessing(0);
    adapter.setActive(0);
    const vst3::ParamID gain = instance.GainId();
    ASSERT_EQ(adapter.setParamNormalized(gain, 0.25), vst3::kResultOk);
    // The plug-in's parameter itself is read here, since getParamNormalized would give 0.25 even
    // if the value were still waiting for a block.
    EXPECT_DOUBLE_EQ(instance.plugin->gain.GetNormalized(), 0.25);
    EXPECT_DOUBLE_EQ(adapter.getParamNormalized(gain), 0.25);
    ASSERT_EQ(adapter.setParamNormalized(Adapter::kBypassId, 1.0), vst3::kResultOk);
    EXPECT_TRUE(instance.plugin->GetBuiltIns().bypass.IsOn());

    // These calls stand for an edit made in the plug-in's editor. They take the parameter's index,
    // which is the same number as its id.
    adapter.BeginParameterEdit(int32_t(gain));
    adapter.SetParameterAutomated(int32_t(gain), 0.6);
    adapter.EndParameterEdit(int32_t(gain));
    // The plug-in's edit came after the host's 0.25 and replaces it in what the host reads.
    EXPECT_DOUBLE_EQ(adapter.getParamNormalized(gain), 0.6);
    instance.plugin->SetBypass(false);
    // Announces the switch that was just turned off in the plug-in; after it the host reads 0
    // instead of the 1.0 it set before.
    adapter.SendBypassAutomation();
    EXPECT_EQ(adapter.getParamNormalized(Adapter::kBypassId), 0.0);
    // The handler was declared after the instance and is destroyed first, so the adapter must let
    // go of it before the test ends.
    adapter.setComponentHandler(nullptr);
}

// A value set while blocks ran that no block delivered before the host
// stopped running them reaches the plug-in at the interface's next tick
// once a second passed without a block.
TEST(YVST3ParameterTests, AValueNoBlockDeliveredReachesThePlugInOnceBlocksStopped) {
    // Static because the clock lambda captures nothing. Time stands still until the test moves it,
    // which makes the one-second limit exact instead of dependent on the speed of the machine.
    static std::atomic<uint32_t> now{5000};
    YAudioPluginBase::SetClock([] { return now.load(); });
    {
        GainInstance instance;
        Adapter& adapter = *instance.adapter;
        const vst3::ParamID gain = instance.GainId();
        instance.plugin->gain.SetNormalized(0.75);
        Block block(1, 1, 2, kLargestBlock);
        // The last block runs at clock 5000, and the pauses below are counted from there.
        block.Run(adapter, 32);
        ASSERT_EQ(adapter.setParamNormalized(gain, 0.25), vst3::kResultOk);
        EXPECT_DOUBLE_EQ(instance.plugin->gain.GetNormalized(), 0.75) << "left to the next block";
        // A UI-thread call soon after runs the tick: blocks still run.
        now.fetch_add(200);
        // Processing is already on; the call is made for the tick that runs with it.
        adapter.setProcessing(1);
        EXPECT_DOUBLE_EQ(instance.plugin->gain.GetNormalized(), 0.75);
        // Clock 6200, 1200 ms after the last block and so past the limit of one second: the next
        // tick hands the waiting 0.25 to the plug-in.
        now.fetch_add(1000);
        adapter.setProcessing(1);
        EXPECT_DOUBLE_EQ(instance.plugin->gain.GetNormalized(), 0.25);
        EXPECT_DOUBLE_EQ(adapter.getParamNormalized(gain), 0.25);
    }
    // The instance is gone by now, as the inner scope ended with it. The clock is put back so that
    // later tests do not run on the halted one.
    YAudioPluginBase::SetClock(nullptr);
}

TEST(YVST3ParameterTests, BypassTextsDescribeTheAskedValueBothWays) {
    GainInstance instance;
    Adapter& adapter = *instance.adapter;
    // The text must depend on the value asked about and not on the current state, so the same
    // three answers are expected with the switch off and on.
    for (bool switchOn : {false, true}) {
        instance.plugin->SetBypass(switchOn);
        EXPECT_EQ(TextOf(adapter, Adapter::kBypassId, 0.0), "Off");
        // Exactly one half is still off; bypass is on only above it.
        EXPECT_EQ(TextOf(adapter, Adapter::kBypassId, 0.5), "Off");
        EXPECT_EQ(TextOf(adapter, Adapter::kBypassId, 1.0), "On");
    }
    struct Case {
        const char* text;
        double value;
    };
    // The words are read without regard to case, and digits are accepted as well.
    for (const Case& c :
         {Case{"On", 1.0}, Case{"on", 1.0}, Case{"Off", 0.0}, Case{"1", 1.0}, Case{"0", 0.0}}) {
        double value = -1;
        EXPECT_EQ(ValueOf(adapter, Adapter::kBypassId, c.text, value), vst3::kResultOk) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    // Controllers show four decimals.
    EXPECT_EQ(TextOf(adapter, 10003, 0.5), "0.5000");
}

TEST(YVST3ParameterTests, ControllerAndBypassPointsBecomeMessagesAndSwitches) {
    struct Case {
        bool audioInputs;
        vst3::ParamID id;
        double value;
        uint8_t bytes[4];
    };
    // The id is 10000 + 130 x channel + controller, so 10000 + 130 x 15 + 129 is controller 129 on
    // the last channel, status 0xEF. Controller 129 is pitch bend with 14 bits, low seven first:
    // 0.5 gives 8192, bytes 0x00 0x40. Controller 128 is channel pressure, 0xD0. For ordinary
    // controllers 0.5 x 127 = 63.5 becomes 64.
    const Case cases[] = {
        {true, 10129, 0.5, {0xE0, 0x00, 0x40, 1}},
        {true, 10129, 1.0, {0xE0, 0x7F, 0x7F, 1}},
        {true, 10007, 1.0, {0xB0, 7, 127, 1}},
        {true, 10007, 0.5, {0xB0, 7, 64, 1}},
        {true, 10128, 1.0, {0xD0, 127, 0, 1}},
        {false, 10000 + 130 + 7, 1.0, {0xB1, 7, 127, 1}},
        {false, 10000 + 130 * 15 + 129, 0.0, {0xEF, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        GainInstance instance(c.audioInputs);
        ValueQueue queue(c.id, 4);
        int32_t index = 0;
        // The offset of 9 is neither the block's start nor a round number, so a message placed at
        // the start instead of at its point is noticed.
        queue.addPoint(9, c.value, index);
        RunPointsOnly(*instance.adapter, queue);
        const YMIDIQueue& messages = instance.plugin->GetMIDIQueue();
        // Ends the test unless there is exactly one message, since messages[0] is read next.
        ASSERT_EQ(messages.Count(), 1) << c.id << " " << c.value;
        EXPECT_EQ(messages[0].position, 9);
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(messages[0].bytes[b], c.bytes[b]) << c.id << " " << c.value << " " << b;
    }

    // Bypass switches on above one half; a point that is no number keeps it.
    struct Switch {
        double value;
        bool on;
    };
    GainInstance instance;
    // One instance is used for all cases, and their order matters: the NaN must leave the switch
    // as 0.51 put it, which is on.
    for (const Switch& s : {Switch{1.0, true}, Switch{0.5, false}, Switch{0.51, true},
                            Switch{std::nan(""), true}, Switch{0.0, false}}) {
        ValueQueue queue(Adapter::kBypassId, 2);
        int32_t index = 0;
        queue.addPoint(0, s.value, index);
        RunPointsOnly(*instance.adapter, queue);
        EXPECT_EQ(instance.plugin->GetBuiltIns().bypass.IsOn(), s.on) << s.value;
    }
}

TEST(YVST3ParameterTests, NonFiniteAndEchoedPointsNeverReachAParameter) {
    GainInstance instance;
    const vst3::ParamID gain = instance.GainId();
    instance.plugin->gain.SetNormalized(0.75);
    // NaN fails every comparison, so limiting a value to 0..1 by comparing need not catch it,
    // while an infinity would be limited to 0 or 1. None of the three may reach the gain in either
    // form.
    for (double value : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity()}) {
        ValueQueue queue(gain, 2);
        int32_t index = 0;
        queue.addPoint(0, value, index);
        RunPointsOnly(*instance.adapter, queue);
        EXPECT_DOUBLE_EQ(instance.plugin->gain.GetNormalized(), 0.75) << value;
        // The same values on a controller must not become a MIDI message either, as they have no
        // meaningful data byte.
        ValueQueue controller(10001, 2);
        controller.addPoint(0, value, index);
        RunPointsOnly(*instance.adapter, controller);
        EXPECT_EQ(instance.plugin->GetMIDIQueue().Count(), 0) << value;
    }
    // While the plug-in sends its own automation, the host's echo is dropped.
    ValueQueue queue(gain, 2);
    int32_t index = 0;
    queue.addPoint(0, 0.25, index);
    // Raised by hand to put the plug-in in the state it is in while it sends automation.
    instance.plugin->GetAutomation().EchoCounter().store(1);
    RunPointsOnly(*instance.adapter, queue);
    EXPECT_DOUBLE_EQ(instance.plugin->gain.GetNormalized(), 0.75);
    instance.plugin->GetAutomation().EchoCounter().store(0);
    // The very same queue now takes effect, which shows that the counter was the reason for the
    // drop and not the point.
    RunPointsOnly(*instance.adapter, queue);
    EXPECT_DOUBLE_EQ(instance.plugin->gain.GetNormalized(), 0.25);
    // Values outside 0..1 are limited to it.
    queue.points[0].value = 7.0;
    RunPointsOnly(*instance.adapter, queue);
    EXPECT_DOUBLE_EQ(instance.plugin->gain.GetNormalized(), 1.0);
}

TEST(YVST3ParameterTests, APointAtOffsetKReachesTheGainAtSampleK) {
    for (int32_t k : {1, 17, 40, 100}) {
        GainInstance instance;
        const vst3::ParamID gain = instance.GainId();
        Block block(1, 1, 2, kLargestBlock);
        // With every input sample at 1.0, each output sample equals the gain that was applied to
        // it.
        for (int32_t c = 0; c < 2; ++c) std::fill(block.In(c).begin(), block.In(c).end(), 1.0f);
        // A first block without points shows that the gain starts at 1, so the 0 and the 2 found
        // below can only come from the points.
        block.Run(*instance.adapter, 128);
        ASSERT_FLOAT_EQ(block.Out(0)[127], 1.0f);
        // Gain 0 due at sample k, then gain 2 due 20 samples later: the
        // plug-in's chunks end at the points and run at their end values.
        ValueQueue queue(gain, 2);
        int32_t index = 0;
        queue.addPoint(k, 0.0, index);
        // Normalized 1.0 is a gain of 2. With k = 17, samples 0 to 16 run at the first point's 0,
        // samples 17 to 36 already run at the 2 due at 37, and the rest stays there. The largest k
        // puts this point at 120, still inside the block of 128.
        queue.addPoint(k + 20, 1.0, index);
        block.changes.queues.push_back(&queue);
        block.Run(*instance.adapter, 128);
        for (int32_t i = 0; i < k; ++i) ASSERT_EQ(block.Out(0)[size_t(i)], 0.0f) << k << " " << i;
        for (int32_t i = k; i < 128; ++i) ASSERT_EQ(block.Out(1)[size_t(i)], 2.0f) << k << " " << i;
    }
}

TEST(YVST3ParameterTests, MIDIControllersMapToTheirParameters) {
    struct Case {
        bool audioInputs;
        int16_t channel;
        int16_t controller;
        vst3::tresult result;
        vst3::ParamID id;
    };
    // Without audio inputs channel 5 counts: 10000 + 130 x 5 + 1 = 10651. With them every valid
    // channel shares one set, so the same request gives 10001. Channel 16 is refused even then, as
    // are controller 130 and negative numbers.
    const Case cases[] = {
        {true, 5, 1, vst3::kResultOk, 10001},   {false, 5, 1, vst3::kResultOk, 10651},
        {true, 0, 129, vst3::kResultOk, 10129}, {false, 15, 129, vst3::kResultOk, 12079},
        {true, 0, 130, vst3::kResultFalse, 0},  {true, 16, 1, vst3::kResultFalse, 0},
        {false, -1, 1, vst3::kResultFalse, 0},  {true, 0, -1, vst3::kResultFalse, 0},
    };
    for (const Case& c : cases) {
        GainInstance instance(c.audioInputs);
        vst3::ParamID id = 0;
        EXPECT_EQ(instance.adapter->getMidiControllerAssignment(0, c.channel, c.controller, id), c.result)
            << c.channel << " " << c.controller;
        // For a refused request only the result code is checked, not what became of the id.
        if (c.result != vst3::kResultOk) continue;
        EXPECT_EQ(id, c.id);
        // The assigned id must also be in the parameter list, or the host would send points for a
        // parameter it does not know.
        EXPECT_NE(instance.adapter->Parameters().Find(id), nullptr) << "a listed parameter";
    }
}

TEST(YVST3ParameterTests, BypassAutomationAndRenamingReachTheHandler) {
    GainInstance instance;
    Adapter& adapter = *instance.adapter;
    Handler handler;
    handler.echoCounter = &instance.plugin->GetAutomation().EchoCounter();
    // Both calls are made before a handler is set, and must cope with having none.
    adapter.SendBypassAutomation();
    adapter.UpdateParameterNames();
    EXPECT_TRUE(handler.edits.empty()) << "nothing without a handler";
    adapter.setComponentHandler(&handler);

    instance.plugin->SetBypass(true);
    adapter.SendBypassAutomation();
    ASSERT_EQ(handler.edits.size(), 1u);
    EXPECT_EQ(handler.edits[0].id, Adapter::kBypassId);
    EXPECT_EQ(handler.edits[0].value, 1.0);
    EXPECT_EQ(handler.edits[0].echo, 1) << "sent with the echo counter raised";
    // The counter is back at 0 once the send is over; left raised, it would make the adapter drop
    // the host's real points for good.
    EXPECT_EQ(handler.echoCounter->load(), 0);

    // A title changed behind the list's back comes back from the plug-in.
    const vst3::ParamID gain = instance.GainId();
    // Puts a wrong title and step count in the list, so that the refresh below has something to
    // correct.
    adapter.Parameters().SetTitleAndSteps(gain, u"Old", 5);
    adapter.UpdateParameterNames();
    // 20 is kParamTitlesChanged (16) plus kParamValuesChanged (4). A single entry also shows that
    // the refresh made without a handler was not sent later.
    EXPECT_EQ(handler.restarts, (std::vector<int32_t>{20}));
    EXPECT_EQ(Narrow(adapter.Parameters().Find(gain)->title), "Gain");
    EXPECT_EQ(adapter.Parameters().Find(gain)->stepCount, 0);
    adapter.setComponentHandler(nullptr);
}

TEST(YVST3ParameterTests, OneRootUnitWithANumberedProgramList) {
    GainInstance instance;
    Adapter& adapter = *instance.adapter;
    EXPECT_EQ(adapter.getUnitCount(), 1);
    vst3::UnitInfo unit{};
    ASSERT_EQ(adapter.getUnitInfo(0, unit), vst3::kResultOk);
    EXPECT_EQ(unit.id, 0);
    // -1 is VST3's value for a unit without a parent.
    EXPECT_EQ(unit.parentUnitId, -1);
    EXPECT_EQ(Narrow(unit.name), "Root");
    // The unit refers to its program list by id, so this must be the same number the list itself
    // reports below.
    EXPECT_EQ(unit.programListId, 32766);
    EXPECT_EQ(adapter.getUnitInfo(1, unit), vst3::kResultFalse);
    EXPECT_EQ(adapter.getProgramListCount(), 1);
    vst3::ProgramListInfo list{};
    ASSERT_EQ(adapter.getProgramListInfo(0, list), vst3::kResultOk);
    EXPECT_EQ(list.id, 32766);
    EXPECT_EQ(Narrow(list.name), "Presets");
    EXPECT_EQ(list.programCount, 128);
    struct Case {
        vst3::ProgramListID list;
        int32_t program;
        vst3::tresult result;
        const char* name;
    };
    // The valid programs are 0 to 127 and their names are just their numbers. One past either end,
    // or an unknown list id, is refused.
    const Case cases[] = {{32766, 0, vst3::kResultOk, "0"},
                          {32766, 127, vst3::kResultOk, "127"},
                          {32766, 128, vst3::kResultFalse, ""},
                          {32766, -1, vst3::kResultFalse, ""},
                          {1, 0, vst3::kResultFalse, ""}};
    for (const Case& c : cases) {
        // Zeroed for each case, so the empty name expected of a refused call shows that it left no
        // text behind.
        vst3::String128 name = {};
        EXPECT_EQ(adapter.getProgramName(c.list, c.program, name), c.result) << c.program;
        EXPECT_EQ(Narrow(name), c.name);
    }
    vst3::UnitID byBus = 0;
    EXPECT_EQ(adapter.getUnitByBus(vst3::kAudio, vst3::kInput, 0, 0, byBus), vst3::kResultFalse);
    EXPECT_EQ(adapter.hasProgramPitchNames(32766, 0), vst3::kResultFalse);
}

namespace YVST3ParameterTestsDetail {

// The host's attribute list of a channel context.
class Attributes : public Unowned<vst3::IAttributeList> {
public:
    vst3::tresult setInt(vst3::AttrID, int64_t) override { return vst3::kResultFalse; }
    // Answers only for the colour key, and only once the test has given a colour; otherwise it
    // fails as a host does that lacks the attribute.
    vst3::tresult getInt(vst3::AttrID id, int64_t& value) override {
        if (std::string(id) != "channel color" || !hasColour) return vst3::kResultFalse;
        value = colour;
        return vst3::kResultOk;
    }
    vst3::tresult setFloat(vst3::AttrID, double) override { return vst3::kResultFalse; }
    vst3::tresult getFloat(vst3::AttrID, double&) override { return vst3::kResultFalse; }
    vst3::tresult setString(vst3::AttrID, const vst3::TChar*) override { return vst3::kResultFalse; }
    vst3::tresult getString(vst3::AttrID id, vst3::TChar* string, uint32_t sizeInBytes) override {
        if (std::string(id) != "channel name" || name.empty()) return vst3::kResultFalse;
        // The size arrives in bytes while the text is counted in 16-bit units: 256 bytes hold 128
        // units. Without the division the copy could run past the caller's buffer.
        WidenVST3Text(string, sizeInBytes / sizeof(vst3::TChar), name);
        return vst3::kResultOk;
    }
    vst3::tresult setBinary(vst3::AttrID, const void*, uint32_t) override { return vst3::kResultFalse; }
    vst3::tresult getBinary(vst3::AttrID, const void*&, uint32_t&) override { return vst3::kResultFalse; }
    std::string name;
    int64_t colour = 0;
    // A flag of its own, because 0 is a possible colour and cannot also stand for none.
    bool hasColour = false;
};

} // namespace YVST3ParameterTestsDetail

// The plug-in hears of a changed name or colour once per call, and not of a
// name that differs only in case and accents.
TEST(YVST3ParameterTests, TheChannelContextReachesThePlugIn) {
    GainInstance instance;
    Adapter& adapter = *instance.adapter;
    const auto changes = [&] { return instance.plugin->channelContextChanges.load(); };
    EXPECT_EQ(adapter.setChannelContextInfos(nullptr), vst3::kResultFalse);
    Attributes attributes;
    // A list without either attribute is accepted and leaves name and colour empty. Nothing
    // changed, so the plug-in is not told.
    EXPECT_EQ(adapter.setChannelContextInfos(&attributes), vst3::kResultOk);
    EXPECT_TRUE(adapter.GetChannelName().IsEmpty());
    EXPECT_EQ(adapter.GetChannelColour(), 0u);
    EXPECT_EQ(changes(), 0);
    attributes.name = "Drums";
    // Wider than 32 bits: the adapter must keep only the low 32, which turns 0x1FF336699 into
    // 0xFF336699.
    attributes.colour = int64_t(0x1FF336699);
    attributes.hasColour = true;
    EXPECT_EQ(adapter.setChannelContextInfos(&attributes), vst3::kResultOk);
    EXPECT_TRUE(adapter.GetChannelName() == YString::ConstructAnsi("Drums"));
    EXPECT_EQ(adapter.GetChannelColour(), 0xFF336699u);
    // Name and colour changed in the same call, and the plug-in still hears of it once.
    EXPECT_EQ(changes(), 1);
    attributes.name = "DRUMS";
    EXPECT_EQ(adapter.setChannelContextInfos(&attributes), vst3::kResultOk);
    // A name that counts as unchanged is not stored either, so the earlier spelling stays.
    EXPECT_TRUE(adapter.GetChannelName() == YString::ConstructAnsi("Drums"));
    EXPECT_EQ(changes(), 1);
    // Only the colour differs this time, which is enough for a second notice.
    attributes.colour = 0x112233;
    EXPECT_EQ(adapter.setChannelContextInfos(&attributes), vst3::kResultOk);
    EXPECT_EQ(changes(), 2);
}

namespace YVST3ParameterTestsDetail {

// A plug-in whose MIDI processing records the program changes it hears, and
// how many MIDI events reached its blocks.
class ProgramPlugin : public YMultiParameterPlugin {
public:
    class Listener : public YMIDIProcessorBase {
    public:
        void ProcessProgramChange(int32_t, double beat, uint8_t channel, int32_t program) override {
            heard.push_back({beat, int32_t(channel), program});
        }
        struct Heard {
            double beat;
            int32_t channel, program;
        };
        std::vector<Heard> heard;
    };
    // The listener is a member and already constructed when this body runs.
    ProgramPlugin() { GetMIDI().AddReceiver(&listener); }
    // Must happen in the destructor's body: the listener member is destroyed right after it, while
    // the MIDI processing would still hold its address.
    ~ProgramPlugin() override { GetMIDI().RemoveReceiver(&listener); }
    // Passes the audio through, or writes silence when there are no inputs, so that the outputs
    // are filled in either case.
    void ProcessBasicPlugin(float* const* inputs, float* const* outputs, int32_t n) override {
        for (int32_t c = 0; c < configuration.processingChannelCount; ++c)
            for (int32_t i = 0; i < n; ++i) outputs[c][i] = inputs ? inputs[c][i] : 0.0f;
    }
    void ProcessMIDIEvent(int32_t, const uint8_t*) override { ++midiEvents; }
    Listener listener;
    int32_t midiEvents = 0;
};

} // namespace YVST3ParameterTestsDetail

// A program point is a program change for the plug-in's MIDI processing on
// channel 0, at the position the previous block reached, not a MIDI message
// for the block.
TEST(YVST3ParameterTests, AProgramPointIsAProgramChange) {
    auto* plugin = new ProgramPlugin;
    OwnedAdapter adapter(new Adapter(plugin));
    adapter->initialize(nullptr);
    vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, kLargestBlock, 48000.0};
    adapter->setupProcessing(setup);
    adapter->setActive(1);
    adapter->setProcessing(1);
    Block block(1, 1, 2, 512);
    ASSERT_EQ(block.Run(*adapter, 512), vst3::kResultOk);
    // Read after the first block and before the second, since the next block moves the position
    // on. The program change is expected at this place, without the 100 samples of its point's
    // offset.
    const double position = adapter->Transport().position;
    ValueQueue queue(32766, 4);
    int32_t index = 0;
    // 5.5 / 128 lies in the middle of program 5's range, so rounding in the division cannot tip it
    // into a neighbour.
    queue.addPoint(100, 5.5 / 128.0, index);
    block.changes.queues.push_back(&queue);
    ASSERT_EQ(block.Run(*adapter, 512), vst3::kResultOk);
    ASSERT_EQ(plugin->listener.heard.size(), 1u);
    EXPECT_EQ(plugin->listener.heard[0].program, 5);
    EXPECT_EQ(plugin->listener.heard[0].channel, 0);
    EXPECT_DOUBLE_EQ(plugin->listener.heard[0].beat, position);
    EXPECT_EQ(plugin->midiEvents, 0);
    // floor(value x 128) held to 0 .. 127.
    struct Case {
        double value;
        int32_t program;
    };
    // 0.999 x 128 = 127.87 gives 127, and 1.0 x 128 = 128 is held to 127. Both are reported
    // although the program stays the same.
    for (const Case& c : {Case{0.999, 127}, Case{1.0, 127}, Case{0.0, 0}}) {
        // The block still refers to this queue, so only its points are replaced; adding the queue
        // again would deliver each point twice.
        queue.points.clear();
        queue.addPoint(0, c.value, index);
        ASSERT_EQ(block.Run(*adapter, 512), vst3::kResultOk);
        EXPECT_EQ(plugin->listener.heard.back().program, c.program) << c.value;
    }
    // One change from the first point and three from the cases, so no block repeated an old one.
    EXPECT_EQ(plugin->listener.heard.size(), 4u);
    EXPECT_EQ(plugin->midiEvents, 0);
}

TEST(YVST3ParameterTests, SwitchingTheCompareSlotsSendsEachSlotsValuesToTheHost) {
    OwnedAdapter adapter = MakeProduct();
    vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, kLargestBlock, 48000.0};
    adapter->setupProcessing(setup);
    adapter->setActive(1);
    adapter->setProcessing(1);
    Handler handler;
    adapter->setComponentHandler(&handler);
    auto* product = dynamic_cast<CustomPlugin*>(adapter->GetPlugin());
    ASSERT_NE(product, nullptr);
    ASSERT_GE(product->GetPublicMulti(), 2);
    YMultiParameterList& multis = product->GetMultiParameters();
    // Finds the id of a multi-parameter through its value parameter's index in the host table, as
    // GainId does for the gain.
    const auto idOf = [&](int32_t multi) {
        return vst3::ParamID(
            product->GetHostTable().GetParameterIndex(&multis.Get(multi)->GetValueParameter()));
    };
    const vst3::ParamID first = idOf(0), second = idOf(1);
    ASSERT_LT(first, Adapter::kFirstControllerId);
    ASSERT_LT(second, Adapter::kFirstControllerId);
    // The host's controls set slot A, then B (which starts as a copy of A).
    const auto hostSets = [&](vst3::ParamID id, double value) {
        adapter->setParamNormalized(id, value);
        ValueQueue queue(id, 1);
        queue.points.push_back({0, value});
        Block block(1, 1, 2, kLargestBlock);
        block.changes.queues.push_back(&queue);
        block.Run(*adapter, 64);
    };
    hostSets(first, 0.2);
    hostSets(second, 0.3);
    // From here on slot B is active. Both slots hold 0.2 and 0.3, and the next change touches only
    // B's first value.
    product->ToggleCompareSlot();
    hostSets(first, 0.7);
    // The value each slot left last reaches the host, and reads back.
    const auto lastSent = [&](vst3::ParamID id) {
        for (auto edit = handler.edits.rbegin(); edit != handler.edits.rend(); ++edit)
            if (edit->id == id) return edit->value;
        return -1.0;
    };
    // The switches go to A, B and A again, so the first parameter alternates between A's 0.2 and
    // B's 0.7, while the second is 0.3 in both.
    for (const double expected : {0.2, 0.7, 0.2}) {
        // Cleared before each switch, so that lastSent sees only what this one sent.
        handler.edits.clear();
        product->ToggleCompareSlot();
        EXPECT_NEAR(lastSent(first), expected, 1e-9);
        EXPECT_NEAR(adapter->getParamNormalized(first), expected, 1e-9);
        // A value both slots share is not sent again.
        EXPECT_EQ(lastSent(second), -1.0);
    }
    // The handler is destroyed before the adapter, which must not keep a pointer to it.
    adapter->setComponentHandler(nullptr);
}

TEST(YVST3ParameterTests, AStateSavedWithNoBlockSinceTheHostSetValuesHoldsThem) {
    // As a host with its engine idle drives the component: values set on the
    // controller, the state saved, no block between; also deactivated after
    // it played.
    for (const bool played : {false, true}) {
        OwnedAdapter source = MakeProduct();
        vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, kLargestBlock, 48000.0};
        source->setupProcessing(setup);
        source->setActive(1);
        source->setProcessing(1);
        // The second round runs four blocks and then deactivates; the first stays active without
        // ever running one. The values must reach the saved state either way.
        if (played) {
            Block block(1, 1, 2, kLargestBlock);
            for (int32_t b = 0; b < 4; ++b) block.Run(*source, kLargestBlock);
            source->setProcessing(0);
            source->setActive(0);
        }
        // Five of the plug-in's parameters away from their defaults (on a
        // step of the stepped ones), and bypass.
        std::vector<std::pair<vst3::ParamID, double>> set;
        for (const ListEntry& entry : ListOf(*source)) {
            if (entry.id >= Adapter::kFirstControllerId || set.size() == 5) continue;
            const vst3::ParameterInfo* info = source->Parameters().Find(entry.id);
            ASSERT_NE(info, nullptr);
            // Picks a value well away from the default: a default of 0 gives 0.62, while one of
            // 0.5 is too close to that and gives 0.21.
            double value = std::fabs(info->defaultNormalizedValue - 0.62) > 0.2 ? 0.62 : 0.21;
            // A stepped parameter can hold only whole steps. With 4 steps, 0.62 x 4 = 2.48 rounds
            // to 2, which gives 0.5.
            if (entry.steps > 0) value = std::round(value * entry.steps) / entry.steps;
            // Rounding can land back on the default: with one step and a default of 1, 0.62
            // becomes 1 again, so 0 is used. Without this the test could pass for a value that was
            // never saved.
            if (std::fabs(value - info->defaultNormalizedValue) < 1e-6) value = entry.steps > 0 ? 0.0 : 0.9;
            ASSERT_EQ(source->setParamNormalized(entry.id, value), vst3::kResultOk);
            set.emplace_back(entry.id, value);
        }
        // Ends the test if the product lists fewer than five parameters, and so also before
        // set.front() could read an empty vector.
        ASSERT_EQ(set.size(), 5u);
        source->setParamNormalized(Adapter::kBypassId, 1.0);
        MemoryStream saved;
        ASSERT_EQ(source->getState(&saved), vst3::kResultOk);

        OwnedAdapter loaded = MakeProduct();
        saved.position = 0;
        ASSERT_EQ(loaded->setState(&saved), vst3::kResultOk);
        // The new instance held the defaults before, so these values can only have come from the
        // state.
        for (const auto& [id, value] : set)
            EXPECT_NEAR(loaded->getParamNormalized(id), value, 1e-6)
                << TextOf(*loaded, id, value) << " played " << played;
        EXPECT_EQ(loaded->getParamNormalized(Adapter::kBypassId), 1.0) << "played " << played;
        // The source holds them too.
        for (const auto& [id, value] : set) EXPECT_NEAR(source->getParamNormalized(id), value, 1e-6);

        // A state loaded after a value was set replaces it, also in the next save.
        const auto [id, value] = set.front();
        // Moves the value to the far end of the range and leaves it waiting without a block, so
        // that the load has something to replace.
        loaded->setParamNormalized(id, value > 0.5 ? 0.0 : 1.0);
        saved.position = 0;
        ASSERT_EQ(loaded->setState(&saved), vst3::kResultOk);
        EXPECT_NEAR(loaded->getParamNormalized(id), value, 1e-6);
        MemoryStream again;
        ASSERT_EQ(loaded->getState(&again), vst3::kResultOk);
        // Equal byte for byte, so the replaced value left no trace and loading followed by saving
        // changes nothing.
        EXPECT_EQ(again.bytes, saved.bytes);
    }
}

// A state load is the host's own act: it reads the loaded values through
// getParamNormalized (told to by kParamValuesChanged), never as edits of a user.
TEST(YVST3ParameterTests, AStateLoadTellsTheHostToReadTheValuesAndSendsNoEdits) {
    // Two states that differ in the rows a load used to send as edits.
    OwnedAdapter source = MakeProduct();
    MemoryStream first, second;
    // Taken before any value is set, so this state holds the defaults, which the odd-numbered
    // loads are compared with.
    ASSERT_EQ(source->getState(&first), vst3::kResultOk);
    // The ids are indexes in the product's host table, which has nine parameters, 0 to 8.
    // Reordering the product's parameters changes what these rows mean.
    const std::vector<std::pair<vst3::ParamID, double>> moved = {{0, 0.9}, {4, 1.0}, {8, 1.0}, {2, 0.3}};
    for (const auto& [id, value] : moved) ASSERT_EQ(source->setParamNormalized(id, value), vst3::kResultOk);
    ASSERT_EQ(source->getState(&second), vst3::kResultOk);

    OwnedAdapter loaded = MakeProduct();
    Handler handler;
    ASSERT_EQ(loaded->setComponentHandler(&handler), vst3::kResultOk);
    // The loads alternate, starting with the moved values, so every one of the six changes
    // something and has a reason to notify.
    for (int32_t load = 0; load < 6; ++load) {
        MemoryStream& state = load % 2 == 0 ? second : first;
        state.position = 0;
        handler.restarts.clear();
        ASSERT_EQ(loaded->setState(&state), vst3::kResultOk);
        // Exactly one notice per load, with no other flag set.
        EXPECT_EQ(handler.restarts, std::vector<int32_t>{vst3::kParamValuesChanged}) << "load " << load;
        for (const auto& [id, value] : moved)
            EXPECT_NEAR(loaded->getParamNormalized(id),
                        load % 2 == 0 ? value : source->Parameters().Find(id)->defaultNormalizedValue, 1e-6)
                << id << " load " << load;
    }
    // The edits are not cleared between the loads, so this one check covers all six of them.
    EXPECT_EQ(handler.edits.size(), 0u);
    EXPECT_EQ(handler.gestures, 0);
    loaded->setComponentHandler(nullptr);
}
