// The cost of multiparameters per 64-sample stereo block at 48 kHz through
// the host interface: the do-nothing block driver, twelve multiparameters of
// three links each at rest and all gliding, and a naive reference that
// computes the same glides and sets the same targets directly; 256 control
// changes per block to 32 MIDI controllers against the same driver with 256
// control changes that no controller takes; the arpeggiator playing four
// held keys on the same driver.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "plugin/midi/YMultiParameterPlugin.h"
#include "testing/YTestHostAdapter.h"

namespace MultiParameterBenchDetail {

constexpr int32_t kBlock = 64;
constexpr int32_t kMultiParameters = 12;
constexpr int32_t kLinks = 3;
// Long enough that the glide never ends while the benchmark runs.
constexpr double kSpeed = 1000.0;

// Thirty-six immediate targets and, on demand, twelve multiparameters.
class BenchPlugin : public YMultiParameterPlugin {
public:
    explicit BenchPlugin(int32_t multiParameters) {
        options.defaultChannelCount = 2;
        options.multiParameterCount = multiParameters;
        for (int32_t i = 0; i < kMultiParameters * kLinks; ++i) {
            targets.push_back(std::make_unique<YRangedParameter>(YValueCell<double>(0.5), 0.0, 1.0));
            YString name = YString::ConstructAnsi("T");
            name.Append(YString::FromInteger(i));
            YParameter::SetupReal(*targets.back(), this, name, name, YString());
            targets.back()->SetOption(YParameterFlags::kImmediate, true);
        }
    }
    std::vector<std::unique_ptr<YRangedParameter>> targets;
};

// The driver with an arpeggiator.
class ArpBenchPlugin : public BenchPlugin {
public:
    ArpBenchPlugin() : BenchPlugin(0) { options.optionFlagsF |= YPluginOptions::F::kCreatesArpeggiator; }
};

// The same glides computed in place and written straight to the targets.
class NaivePlugin : public BenchPlugin {
public:
    NaivePlugin() : BenchPlugin(0) {}
    void PrepareSubBlock(int32_t n) override {
        const double step = n / (kSpeed * configuration.processingSampleRate);
        for (int32_t m = 0; m < kMultiParameters; ++m) {
            applied[m] += std::max(-step, std::min(step, goal - applied[m]));
            for (int32_t k = 0; k < kLinks; ++k) {
                YRangedParameter& target = *targets[size_t(m * kLinks + k)];
                const double v = std::max(0.0, std::min(1.0, 0.1 + applied[m] * 0.8));
                if (target.SetNormalizedChecked(v)) target.SetNormalized(v);
            }
        }
    }
    double applied[kMultiParameters] = {};
    double goal = 1;
};

struct Road {
    explicit Road(BenchPlugin* bench) : plugin(bench) {
        adapter.Start(plugin, 48000.0, 2, 2, kBlock);
        for (int32_t ch = 0; ch < 2; ++ch)
            for (int32_t i = 0; i < kBlock; ++i)
                adapter.Input(ch)[size_t(i)] = (i % 32 < 16 ? 0.25f : -0.25f);
    }
    // Twelve multiparameters of three links each, Value 0 .. 1 mapped to 0.1 .. 0.9.
    void Link(double speed, double value) {
        YMultiParameterList& list = plugin->GetMultiParameters();
        for (int32_t m = 0; m < list.GetCount(); ++m) {
            YMultiParameter& multi = *list.Get(m);
            for (int32_t k = 0; k < kLinks; ++k) {
                YParameterLink& link = multi.AddLink();
                link.SetParameterName(plugin->targets[size_t(m * kLinks + k)]->GetName());
                link.ResolveTarget();
                link.SetValue(0.1);
                link.SetMaxValue(0.9);
            }
            multi.Controls().GetSpeedParameter().Member().SetValue(speed);
            multi.PrepareForProcessing();
            multi.GetValueParameter().SetNormalizedChecked(value);
            multi.GetValueParameter().SetNormalized(value);
        }
        list.UpdateActivity();
    }
    YTestHostAdapter adapter;
    BenchPlugin* plugin;
};

void Run(benchmark::State& state, Road& road) {
    for (auto _ : state) road.adapter.Process(kBlock);
    state.SetItemsProcessed(state.iterations() * kBlock);
}

constexpr int32_t kControllers = 32;
constexpr int32_t kEventsPerBlock = 256;

// 32 controllers, each on control change 32 + i onto target i; with mapped
// off they listen to nothing that is played.
void MapControllers(Road& road, bool mapped) {
    YPluginMIDI& midi = road.plugin->GetMIDI();
    for (int32_t i = 0; i < kControllers; ++i) {
        YMIDIController& controller = *midi.GetController(i);
        if (!mapped) continue;
        controller.enabled.SetOn(true);
        controller.parameterName = road.plugin->targets[size_t(i)]->GetName();
        controller.targetIndex = road.plugin->GetHostTable().FindParameter(controller.parameterName);
        controller.controller.Member().SelectStep(32 + i);
    }
}

// 256 control changes spread over the block, cycling through the 32 numbers.
void RunControlChanges(benchmark::State& state, Road& road) {
    uint8_t value = 0;
    for (auto _ : state) {
        for (int32_t e = 0; e < kEventsPerBlock; ++e) {
            const uint8_t message[4] = {0xB0, uint8_t(32 + e % kControllers), value, 0};
            road.plugin->ScheduleMIDIEvent(e / 4, message);
            value = uint8_t((value + 1) & 127);
        }
        road.adapter.Process(kBlock);
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

} // namespace MultiParameterBenchDetail

using namespace MultiParameterBenchDetail;

static void DoNothingDriver(benchmark::State& state) {
    Road road(new BenchPlugin(0));
    Run(state, road);
}

static void TwelveAtRest(benchmark::State& state) {
    Road road(new BenchPlugin(kMultiParameters));
    road.Link(0.0, 0.5);
    Run(state, road);
}

static void TwelveGliding(benchmark::State& state) {
    Road road(new BenchPlugin(kMultiParameters));
    road.Link(kSpeed, 1.0);
    Run(state, road);
}

static void NaiveGlidingReference(benchmark::State& state) {
    Road road(new NaivePlugin);
    Run(state, road);
}

static void DoNothingWith256UnmappedControlChanges(benchmark::State& state) {
    Road road(new BenchPlugin(0));
    MapControllers(road, false);
    RunControlChanges(state, road);
}

static void ControlChanges256To32Controllers(benchmark::State& state) {
    Road road(new BenchPlugin(0));
    MapControllers(road, true);
    RunControlChanges(state, road);
}

// Four held keys, up over two octaves at 1/16 with notes of half a step.
static void ArpeggiatorFourHeldKeys(benchmark::State& state) {
    Road road(new ArpBenchPlugin);
    YArp& arp = *road.plugin->GetArpeggiator();
    arp.octaves.Member().SetValue(2);
    arp.rate.Member().SelectStep(4);
    arp.noteLength.Member().SetValue(0.5);
    arp.enabled.SetNormalizedChecked(1);
    for (int8_t key : {60, 64, 67, 71}) {
        YMIDINoteEvent press;
        press.key = key;
        press.kind = YMIDINoteEvent::kNoteOn;
        press.value = 1;
        arp.ProcessNote(press);
    }
    for (auto _ : state) {
        road.adapter.Process(kBlock);
        // The host's log of MIDI out stays within its capacity.
        if (road.adapter.midiOut.Count() > 2048) road.adapter.midiOut.Clear();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

BENCHMARK(DoNothingDriver);
BENCHMARK(TwelveAtRest);
BENCHMARK(TwelveGliding);
BENCHMARK(NaiveGlidingReference);
BENCHMARK(DoNothingWith256UnmappedControlChanges);
BENCHMARK(ControlChanges256To32Controllers);
BENCHMARK(ArpeggiatorFourHeldKeys);
