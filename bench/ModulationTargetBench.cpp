// Modulated parameter reads on the audio path: GetBlockRamp of a parameter
// that one LFO modulates against a naive per-sample loop of the same
// formula, GetModulatedValue of a parameter without modulation, and
// GetAmountBlock of four rows with analog drift against a scalar loop, and
// the amount of four rows whose sources and sum go through curves, by
// blocks and as one value.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "parameters/YModulatorList.h"
#include "parameters/YParameterKinds.h"
#include "parameters/YParameterModulation.h"

namespace ModulationTargetBenchDetail {

constexpr int32_t kLargest = 4096;

// An LFO whose block is a slice of a precomputed sine, so that the target's
// work is what is measured.
struct TableLFO : YModulator {
    std::vector<float> table;
    TableLFO() : table(kLargest) {
        for (int32_t i = 0; i < kLargest; ++i) table[size_t(i)] = float(0.5 + 0.5 * std::sin(i * 0.01));
    }
    YString GetModulatorName() const override { return YString("LFO"); }
    double GetValue(YModulationContext&, YModulatorState*, YParameter&, int32_t, bool) override {
        return table[0];
    }
    void RenderBlock(YModulationContext&, YModulatorState*, YParameter&, float* buffer, int32_t n) override {
        std::memcpy(buffer, table.data(), sizeof(float) * size_t(n));
    }
};

struct Modulated : YModulatorList {
    TableLFO lfo[4];
    YModulationContext context;
    YRangedParameter parameter{YValueCell<double>(0), -24, 24, "{0.2}"};

    explicit Modulated(int32_t rows, bool drift) {
        for (TableLFO& l : lfo) Add(l);
        parameter.Member().SetValue(-6);
        parameter.SyncCurrentValue();
        parameter.EnableModulation(*this);
        YParameterModulation& m = *parameter.GetModulationTarget();
        m.Depth().SetValueAndCurrent(0.8);
        m.SetRowCount(rows);
        for (int32_t r = 0; r < rows; ++r) {
            m.Slot(r, 0).SetSourceIndex(r);
            m.Slot(r, 0).Amount().SetValueAndCurrent(0.5);
        }
        if (drift) {
            Drift().enabled = true;
            Drift().amount = 0.5;
            Drift().speed = 0.5;
            Drift().sampleRate = 48000;
            m.SetDriftAmount(0.2);
        }
        context.Seed(1);
        context.Prepare(*this, kLargest);
        parameter.UpdateBlockValues();
    }
};

void BlockRamp(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    Modulated modulated(1, false);
    std::vector<float> out(static_cast<size_t>(n));
    for (auto _ : state) {
        modulated.context.BeginBlock();
        modulated.parameter.UpdateBlockValues();
        modulated.parameter.GetBlockRamp(&modulated.context, n, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// The same formula, one sample at a time: ramp, LFO times slot and overall
// depth, clamp, plain value.
void BlockRampNaive(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    TableLFO lfo;
    const double low = -24, high = 24, s = (-6 - low) / (high - low), step = 0, c = 0.5, depth = 0.8;
    std::vector<float> out(static_cast<size_t>(n));
    for (auto _ : state) {
        for (int32_t i = 0; i < n; ++i) {
            const double x = s + i * step + double(lfo.table[size_t(i)]) * c * depth;
            out[size_t(i)] = float(low + (high - low) * std::min(std::max(x, 0.0), 1.0));
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void ModulatedValueUnmodulated(benchmark::State& state) {
    YRangedParameter parameter{YValueCell<double>(0), -24, 24, "{0.2}"};
    parameter.Member().SetValue(-6);
    parameter.SyncCurrentValue();
    YModulationContext context;
    for (auto _ : state) {
        double v = parameter.GetModulatedValue(&context, 64);
        benchmark::DoNotOptimize(v);
    }
}

constexpr int32_t kAmountBlock = 256;

// Blocks of amounts of one modulated parameter, each block a new one.
void RunAmountBlocks(benchmark::State& state, Modulated& modulated) {
    YParameterModulation& m = *modulated.parameter.GetModulationTarget();
    std::vector<float> out(kAmountBlock);
    for (auto _ : state) {
        modulated.context.BeginBlock();
        m.GetAmountBlock(modulated.context, out.data(), kAmountBlock);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kAmountBlock);
}

void AmountBlock(benchmark::State& state) {
    Modulated modulated(4, true);
    RunAmountBlocks(state, modulated);
}

// Four rows and the drift curve, one sample at a time in double.
void AmountBlockScalar(benchmark::State& state) {
    TableLFO lfo;
    const double c = 0.5, depth = 0.8, scale = 0.2 * 0.5 * 2, rate = std::exp2(4 * 0.5 - 1) * 2 / 48000;
    double p[4] = {0.2, 0.7, 0.4, 0.9}, t = 0;
    uint64_t random = 1;
    std::vector<float> out(kAmountBlock);
    for (auto _ : state) {
        for (int32_t i = 0; i < kAmountBlock; ++i) {
            double sum = 0;
            for (int32_t r = 0; r < 4; ++r) sum += double(lfo.table[size_t(i)]) * c;
            sum *= depth;
            if (t >= 1) {
                t -= std::floor(t);
                p[0] = p[1];
                p[1] = p[2];
                p[2] = p[3];
                random = (random * 25214903917ull + 11) & 0xFFFFFFFFFFFFull;
                p[3] = double(random >> 16) * 2.3283064370807974e-10;
            }
            const double y =
                p[1] + t * (0.5 * (p[2] - p[0]) + t * (p[0] - 2.5 * p[1] + 2 * p[2] - 0.5 * p[3] +
                                                       t * (0.5 * (p[3] - p[0]) + 1.5 * (p[1] - p[2]))));
            out[size_t(i)] = float(sum + (std::min(std::max(y, 0.0), 1.0) - 0.5) * scale);
            t += rate;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kAmountBlock);
}

// Eight points of a soft S over 0..1, added in x order, then the editors' update.
void DrawCurve(YEnvelope& curve) {
    curve.RemoveAllPoints();
    for (int32_t i = 0; i < 8; ++i) {
        const double x = i / 7.0;
        curve.AddPoint(x, 0.9 * std::sin((x - 0.5) * 3));
    }
    curve.Update();
}

// Four rows, each source through its curve, the sum through the output curve.
struct Curved : Modulated {
    Curved() : Modulated(4, false) {
        YParameterModulation& m = *parameter.GetModulationTarget();
        for (int32_t r = 0; r < 4; ++r) {
            YModulationSourceSlot& slot = m.Slot(r, 0);
            slot.CreateTransformation();
            slot.SetTransformationEnabled(true);
            DrawCurve(*slot.GetTransformation());
            slot.PrepareTransformation();
        }
        m.SetOutputTransformationEnabled(true);
        DrawCurve(m.OutputTransformation());
        m.PrepareOutputTransformation();
    }
};

void AmountBlockCurves(benchmark::State& state) {
    Curved modulated;
    RunAmountBlocks(state, modulated);
}

void AmountCurves(benchmark::State& state) {
    Curved modulated;
    YParameterModulation& m = *modulated.parameter.GetModulationTarget();
    for (auto _ : state) {
        modulated.context.BeginBlock();
        double v = m.GetAmount(modulated.context, 64);
        benchmark::DoNotOptimize(v);
    }
}

} // namespace ModulationTargetBenchDetail

BENCHMARK(ModulationTargetBenchDetail::BlockRamp)->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK(ModulationTargetBenchDetail::BlockRampNaive)->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK(ModulationTargetBenchDetail::ModulatedValueUnmodulated);
BENCHMARK(ModulationTargetBenchDetail::AmountBlock);
BENCHMARK(ModulationTargetBenchDetail::AmountBlockScalar);
BENCHMARK(ModulationTargetBenchDetail::AmountBlockCurves);
BENCHMARK(ModulationTargetBenchDetail::AmountCurves);
