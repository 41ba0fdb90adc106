// Envelope evaluation on the audio path: MapBlock over a block of levels
// against one GetValue per level, on a compressor transfer curve (the
// transfer follower's use) and on a curve of every segment kind.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "dsp/YGainCurveBuilder.h"
#include "parameters/envelope/YEnvelope.h"
#include "parameters/envelope/YEnvelopeEvaluator.h"

namespace EnvelopeBenchDetail {

// Times the two ways of reading an envelope, and the cost of getting ready to read it. A builder
// passed as a function pointer fills a YEnvelope, a YEnvelopeEvaluator is prepared from it, and
// the evaluator then maps the same block of levels in each round. MapBlock and GetValueLoop share
// builders, input and item count, so their rows compare directly. The two Prepare rows differ only
// in whether the envelope reports a change before each call.
constexpr int32_t kBlock = 1024;

// -20 dB, 4:1 with a knee, as the dynamics engine builds it.
void BuildCompressorCurve(YEnvelope& envelope) {
    // The 0.1 is the threshold as an amplitude: 20 * log10(0.1) = -20 dB.
    YGainCurveProcessor processor{0.1, 4, 0.5, 96, true};
    BuildGainCurveFromDb(&processor, 1, envelope, 0, true);
    envelope.SetXRange(0, 1600);
    envelope.SetYRange(0, 1600);
}

void BuildEveryKind(YEnvelope& envelope) {
    // The bound is inclusive because n segments need n + 1 points. The last point wraps round to
    // kind 0, so every kind gets a segment whichever of its end points carries the kind.
    for (int32_t i = 0; i <= kEnvelopePointTypeCount; i++) {
        YEnvelopePoint& point =
            envelope.AddPoint(double(i) / kEnvelopePointTypeCount, 0.5 + 0.4 * std::sin(i));
        point.type = i % kEnvelopePointTypeCount;
        point.c = 0.3;
    }
    // The fields above are written straight into the points, so Update has to follow the last of
    // them.
    envelope.Update();
}

// A decaying tone's levels: long runs inside one segment, as a detector gives them.
std::vector<float> Levels() {
    std::vector<float> levels(kBlock);
    // The levels stay within 0 to 1. The sine's half period is about 157 samples, and by the end
    // of the block the decay has brought the peak down to about 0.08.
    for (int32_t i = 0; i < kBlock; i++)
        levels[size_t(i)] = float(std::fabs(std::sin(i * 0.02)) * std::exp(-i / 400.0));
    return levels;
}

void MapBlock(benchmark::State& state, void (*build)(YEnvelope&)) {
    YEnvelope envelope;
    build(envelope);
    YEnvelopeEvaluator evaluator;
    evaluator.Prepare(envelope);
    const std::vector<float> levels = Levels();
    std::vector<float> out(kBlock);
    for (auto _ : state) {
        evaluator.MapBlock(out.data(), levels.data(), kBlock);
        // Together with ClobberMemory this makes the written block count as used, so the compiler
        // can't drop the work.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

void GetValueLoop(benchmark::State& state, void (*build)(YEnvelope&)) {
    YEnvelope envelope;
    build(envelope);
    YEnvelopeEvaluator evaluator;
    evaluator.Prepare(envelope);
    const std::vector<float> levels = Levels();
    std::vector<float> out(kBlock);
    for (auto _ : state) {
        // Narrowed to float so that both rows store the same kind of output.
        for (int32_t i = 0; i < kBlock; i++) out[size_t(i)] = float(evaluator.GetValue(levels[size_t(i)]));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

void PrepareUnchanged(benchmark::State& state) {
    YEnvelope envelope;
    BuildEveryKind(envelope);
    YEnvelopeEvaluator evaluator;
    // This first call stays outside the timing; from then on the envelope is never touched, so
    // each timed call meets it unchanged.
    evaluator.Prepare(envelope);
    for (auto _ : state) benchmark::DoNotOptimize(evaluator.Prepare(envelope));
}

void PrepareChanged(benchmark::State& state) {
    YEnvelope envelope;
    BuildEveryKind(envelope);
    YEnvelopeEvaluator evaluator;
    evaluator.Reserve(envelope.GetPointCount());
    for (auto _ : state) {
        // Only the counter moves. The points stay as they are, so each round prepares the same
        // curve again.
        envelope.BumpChangeCounter();
        benchmark::DoNotOptimize(evaluator.Prepare(envelope));
    }
}

} // namespace EnvelopeBenchDetail

using namespace EnvelopeBenchDetail;

BENCHMARK_CAPTURE(MapBlock, Compressor1024, &BuildCompressorCurve);
BENCHMARK_CAPTURE(GetValueLoop, Compressor1024, &BuildCompressorCurve);
BENCHMARK_CAPTURE(MapBlock, EveryKind1024, &BuildEveryKind);
BENCHMARK_CAPTURE(GetValueLoop, EveryKind1024, &BuildEveryKind);
BENCHMARK(PrepareUnchanged);
BENCHMARK(PrepareChanged);
