#include <algorithm>
#include <cmath>

#include "kernels/VecFloatArray.h"
#include "parameters/YParameterKinds.h"
#include "parameters/YParameterModulation.h"
#include "platform/Ipp.h"

namespace YModulationEvaluateDetail {

constexpr double kTolerance = 1e-10;
// The normalized scale of the linear frequency domain: 20 Hz .. 20 kHz,
// logarithmic. ln 1000, ln 20, 1 / ln 1000 and ln 20 / ln 1000.
constexpr double kLnThousand = 6.907755278982137;
constexpr double kLnTwenty = 2.995732273553991;
constexpr double kInvLnThousand = 0.14476482730108395;
constexpr double kLnTwentyOverLnThousand = 0.4336766652213271;
constexpr double kHertzPerAmount = 10000.0;
// A modulator's output outside this range (or not a number) is its fault;
// the target holds it here so that no NaN or overflow reaches a parameter.
constexpr double kOutputLow = -1.0;
constexpr double kOutputHigh = 2.0;
// Amount sums are held inside this before they are applied.
constexpr float kAmountLimit = 1e6f;

double SaneOutput(double v) noexcept {
    return v == v ? std::clamp(v, kOutputLow, kOutputHigh) : 0.0;
}

// Makes n block values finite: NaN becomes 0, the rest is held to +-limit.
void MakeFinite(float* values, int32_t n, float limit) noexcept {
    if (VecAllAbsWithin(values, n, limit)) return;
    for (int32_t i = 0; i < n; ++i) {
        const float v = values[i];
        values[i] = v == v ? std::clamp(v, -limit, limit) : 0.0f;
    }
}

double LinearFrequency(double x, double amount) noexcept {
    double f = std::exp(x * kLnThousand + kLnTwenty) + kHertzPerAmount * amount;
    f = std::max(std::min(f, 20000.0), 20.0);
    return std::log(f) * kInvLnThousand - kLnTwentyOverLnThousand;
}

double Finish(double y, bool circular) noexcept {
    if (!(y == y)) y = 0;
    if (circular) {
        const double shifted = y + 10;
        return shifted - std::floor(shifted);
    }
    return std::max(std::min(y, 1.0), 0.0);
}

// The combination of a further source's value b (depth c) into the row value o.
double Combine(int32_t operation, double o, double b, double c) noexcept {
    switch (operation) {
    case YModulationSourceSlot::kMul:
        return o + c * (b * o - o);
    case YModulationSourceSlot::kAdd:
        return o + c * b;
    case YModulationSourceSlot::kSub:
        return o - c * b;
    case YModulationSourceSlot::kMax:
        return o + c * (std::max(b, o) - o);
    case YModulationSourceSlot::kMin:
        return o + c * (std::min(b, o) - o);
    default:
        return o;
    }
}

// Tries a curve's lock without waiting.
struct TryHold {
    explicit TryHold(YCriticalSection& lock) : lock(lock), held(lock.Acquire(false, 1, false)) {}
    ~TryHold() {
        if (held) lock.Release(1);
    }
    TryHold(const TryHold&) = delete;
    TryHold& operator=(const TryHold&) = delete;
    YCriticalSection& lock;
    const bool held;
};

// Brings the evaluator up to date with its curve; the caller holds the
// curve's lock. An unchanged curve costs one counter read. When the rebuild
// cannot be made (storage on the audio thread, a broken point type) the
// previous segments serve on and the next call tries again.
void Refresh(YEnvelopeEvaluator& evaluator, const YEnvelope& curve) noexcept {
    if (evaluator.IsCurrent(curve)) return;
    try {
        evaluator.Prepare(curve);
    } catch (...) {
        // Only off the audio thread; the previous segments serve on.
    }
}

// Adds the drift noise to n amounts: between two control points the phase
// rises linearly, so each stretch is a branch-free loop over the cubic.
void AddDrift(YModulationContext& context, float* amount, int32_t n, float* p, double& t, double rate,
              float scale) noexcept {
    int32_t k = 0;
    while (k < n) {
        if (t >= 1) {
            t -= std::floor(t);
            p[0] = p[1];
            p[1] = p[2];
            p[2] = p[3];
            p[3] = float(context.NextReal());
        }
        // Samples before the phase reaches 1 again.
        int32_t stretch = n - k;
        if (rate > 0) stretch = int32_t(std::min(double(stretch), std::ceil((1 - t) / rate)));
        stretch = std::max(stretch, int32_t(1));
        const float a = p[1], b = 0.5f * (p[2] - p[0]), c = p[0] - 2.5f * p[1] + 2.0f * p[2] - 0.5f * p[3],
                    d = 0.5f * (p[3] - p[0]) + 1.5f * (p[1] - p[2]);
        const float t0 = float(t), step = float(rate);
        float* out = amount + k;
        for (int32_t i = 0; i < stretch; ++i) {
            const float u = t0 + float(i) * step;
            const float y = a + u * (b + u * (c + u * d));
            out[i] += (std::min(std::max(y, 0.0f), 1.0f) - 0.5f) * scale;
        }
        t += double(stretch) * rate;
        k += stretch;
    }
}

// The steps of EvaluateBlock, local to this file so that they inline into it.
namespace {

// What each source in use gives for the whole block: a rendered block, or
// one value when the modulator is constant over it (or the context cannot
// hold the block).
struct BlockSource {
    const float* block = nullptr;
    float value = 0;
    bool skip = false;
};

struct BlockSources {
    BlockSource at[YParameterModulation::kRows][YParameterModulation::kSlotsPerRow];
    // Sources in use per row: a missing further source ends the row there.
    int32_t counts[YParameterModulation::kRows] = {};
};

// Values wrapped into 0..1 when circular, else clamped.
void WrapOrClamp(float* values, int32_t m, bool circular) noexcept {
    if (circular) {
        VecScaleOffset(values, values, m, 1.0f, 10.0f);
        VecFrac(values, values, m);
    } else {
        VecClamp(values, values, m, 0.0f, 1.0f);
    }
}

// The amount added to m values (in hertz on the linear frequency scale),
// then wrapped or clamped.
void ApplyAmount(float* values, const float* amount, int32_t m, int32_t domain, bool circular) noexcept {
    if (domain == YParameterModulation::kDomainLinearFrequency) {
        for (int32_t k = 0; k < m; ++k) values[k] = float(LinearFrequency(values[k], amount[k]));
    } else {
        VecAdd(values, amount, m);
    }
    WrapOrClamp(values, m, circular);
}

// The drift noise carried from block to block: the four control points, the
// phase between the middle two and its step per sample.
struct DriftWalk {
    YDriftState* state = nullptr;
    float p[4] = {};
    double t = 0, rate = 0;
    float scale = 0;
};

DriftWalk BeginDrift(YDriftState& state, const YModulationDriftSettings& settings,
                     double driftAmount) noexcept {
    DriftWalk walk;
    walk.state = &state;
    for (int32_t k = 0; k < 4; ++k) walk.p[k] = state.p[k];
    walk.t = std::clamp(state.phase == state.phase ? state.phase : 0.0, 0.0, 1.0);
    walk.scale = float(driftAmount * settings.amount) * 2;
    const double rateHz = std::exp2(4 * settings.speed - 1) * 2;
    walk.rate = settings.sampleRate > 0 ? rateHz / settings.sampleRate : 0;
    return walk;
}

void EndDrift(const DriftWalk& walk) noexcept {
    if (!walk.state) return;
    for (int32_t k = 0; k < 4; ++k) walk.state->p[k] = walk.p[k];
    walk.state->phase = walk.t;
}

// A row with one source: its scaled block or value goes straight into the
// amount (written: an earlier row wrote it, so this one adds).
void MixSingleSource(float* amount, const BlockSource& first, float c0, bool upAndDown, int32_t off,
                     int32_t m, bool written) noexcept {
    const bool bipolar = first.block && upAndDown;
    const float k = bipolar ? 2 * c0 : c0, offset = bipolar ? -c0 : 0.0f;
    if (!first.block && !written)
        ippsSet_32f(first.value * c0, amount, m);
    else if (!first.block)
        VecScaleOffset(amount, amount, m, 1.0f, first.value * c0);
    else if (!written)
        VecScaleOffset(amount, first.block + off, m, k, offset);
    else {
        VecMultiplyAddB(amount, first.block + off, m, k);
        if (offset != 0) VecScaleOffset(amount, amount, m, 1.0f, offset);
    }
}

// A further source constant over the block, value w at depth c, combined into d.
void CombineValue(float* d, int32_t m, int32_t operation, float w, float c) noexcept {
    switch (operation) {
    case YModulationSourceSlot::kMul:
        VecScaleOffset(d, d, m, w * c + 1 - c, 0.0f);
        break;
    case YModulationSourceSlot::kAdd:
        VecAddProduct(d, m, w, c);
        break;
    case YModulationSourceSlot::kSub:
        VecSubtractProduct(d, m, w, c);
        break;
    case YModulationSourceSlot::kMax:
        VecSoftMax(d, m, w, c);
        break;
    case YModulationSourceSlot::kMin:
        VecSoftMin(d, m, w, c);
        break;
    default:
        break;
    }
}

// A further source's block b at depth c combined into d.
void CombineBlock(float* d, const float* b, int32_t m, int32_t operation, float c) noexcept {
    switch (operation) {
    case YModulationSourceSlot::kMul:
        VecScaleAroundOne(d, b, m, c);
        break;
    case YModulationSourceSlot::kAdd:
        VecMultiplyAddB(d, b, m, c);
        break;
    case YModulationSourceSlot::kSub:
        VecSubtractScaled(d, b, m, c);
        break;
    case YModulationSourceSlot::kMax:
        VecBlendMax(d, b, m, c);
        break;
    case YModulationSourceSlot::kMin:
        VecBlendMin(d, b, m, c);
        break;
    default:
        break;
    }
}

// A row with further sources into d: the first source scaled (bipolar when
// upAndDown), then each further one combined by its operation.
void MixRow(float* d, YModulationSourceSlot* slots, const BlockSource* rowSources, int32_t count, float c0,
            bool upAndDown, int32_t off, int32_t m, float* sourceChunk) noexcept {
    const BlockSource& first = rowSources[0];
    if (!first.block) {
        ippsSet_32f(first.value * c0, d, m);
    } else {
        slots[0].TransformBlock(d, first.block + off, m);
        if (upAndDown)
            VecScaleOffset(d, d, m, 2 * c0, -c0);
        else if (std::fabs(c0 - 1) >= kTolerance)
            VecScaleOffset(d, d, m, c0, 0.0f);
    }
    for (int32_t j = 1; j < count; ++j) {
        const BlockSource& source = rowSources[j];
        if (source.skip) continue;
        YModulationSourceSlot& slot = slots[j];
        const float c = float(slot.Amount().GetCurrentValue());
        if (!source.block) {
            CombineValue(d, m, slot.GetOperation(), source.value, c);
            continue;
        }
        const float* b = source.block + off;
        if (slot.Transforms()) {
            slot.TransformBlock(sourceChunk, b, m);
            b = sourceChunk;
        }
        CombineBlock(d, b, m, slot.GetOperation(), c);
    }
}

// The rows of one evaluation; count is 0 while the rows are off.
struct Rows {
    YModulationData& data;
    const int32_t* sourceCounts;
    int32_t count;
    YModulatorList& sources;
    YParameter& target;
};

// What each source gives for the block; false when a missing first source
// makes the whole amount 0.
bool GatherBlockSources(const Rows& rows, YModulationContext& context, int32_t n,
                        BlockSources& blockSources) noexcept {
    for (int32_t row = 0; row < rows.count; ++row) {
        YModulationSourceSlot* slots = rows.data.rows[row];
        const int32_t count = std::max(rows.sourceCounts[row], int32_t(1));
        blockSources.counts[row] = count;
        for (int32_t j = 0; j < count; ++j) {
            BlockSource& source = blockSources.at[row][j];
            const int32_t index = slots[j].GetSourceIndex();
            YModulator* modulator = rows.sources.Get(index);
            if (!modulator) {
                // A missing first source silences the whole amount; a
                // missing further source ends the row's further sources.
                if (j == 0) return false;
                blockSources.counts[row] = j;
                break;
            }
            if (!modulator->IsSwitchedOn()) {
                source.skip = true;
                continue;
            }
            YModulatorState* state = context.GetState(index);
            if (!modulator->IsConstantInBlock(context, state, n))
                source.block = rows.sources.RenderModulator(context, rows.target, index, n);
            if (!source.block) {
                double v = slots[j].TransformValue(
                    SaneOutput(modulator->GetValue(context, state, rows.target, n, true)));
                if (j == 0 && rows.data.upAndDown[row]) v = 2 * v - 1;
                source.value = float(v);
            }
        }
    }
    return true;
}

// The rows summed into the amount of one chunk; false when no row wrote it.
bool MixRows(const Rows& rows, const BlockSources& blockSources, float* amount, int32_t off,
             int32_t m) noexcept {
    alignas(32) float rowChunk[YParameterModulation::kChunk];
    alignas(32) float sourceChunk[YParameterModulation::kChunk];
    // Rows write the amount's first row; later rows add into it.
    bool written = false;
    for (int32_t row = 0; row < rows.count; ++row) {
        YModulationSourceSlot* slots = rows.data.rows[row];
        const BlockSource& first = blockSources.at[row][0];
        if (first.skip) continue;
        const float c0 = float(slots[0].Amount().GetCurrentValue());
        const int32_t count = blockSources.counts[row];
        if (count == 1 && !(first.block && slots[0].Transforms())) {
            MixSingleSource(amount, first, c0, rows.data.upAndDown[row], off, m, written);
        } else {
            float* d = written ? rowChunk : amount;
            MixRow(d, slots, blockSources.at[row], count, c0, rows.data.upAndDown[row], off, m, sourceChunk);
            if (written) VecAdd(amount, rowChunk, m);
        }
        written = true;
    }
    return written;
}

} // namespace

} // namespace YModulationEvaluateDetail

// --- YModulationSourceSlot ---

double YModulationSourceSlot::TransformValue(double v) noexcept {
    if (invert) v = 1 - v;
    if (!transformationEnabled) return v;
    YModulationEvaluateDetail::TryHold hold(lock);
    if (!hold.held) return lastTransformed.load(std::memory_order_relaxed);
    if (!transformation) return v;
    Transformation& curve = *transformation;
    YModulationEvaluateDetail::Refresh(curve.evaluator, curve.curve);
    const double mapped = curve.evaluator.GetValue(v);
    lastTransformed.store(float(mapped), std::memory_order_relaxed);
    return mapped;
}

void YModulationSourceSlot::TransformBlock(float* dst, const float* src, int32_t n) noexcept {
    if (invert)
        VecSubtractFromScalar(dst, src, n, 1.0f);
    else if (dst != src)
        ippsCopy_32f(src, dst, n);
    if (!transformationEnabled || n <= 0) return;
    YModulationEvaluateDetail::TryHold hold(lock);
    if (!hold.held) {
        ippsSet_32f(lastTransformed.load(std::memory_order_relaxed), dst, n);
        return;
    }
    if (!transformation) return;
    Transformation& curve = *transformation;
    YModulationEvaluateDetail::Refresh(curve.evaluator, curve.curve);
    curve.evaluator.MapBlock(dst, dst, n);
    lastTransformed.store(dst[n - 1], std::memory_order_relaxed);
}

// --- YParameterModulation: evaluation ---

bool YParameterModulation::IsActive() const noexcept {
    const YModulationDriftSettings& drift = sources.Drift();
    return drift.enabled && !drift.inhibited && data->analogDrift.GetCurrentValue() > 1e-8;
}

bool YParameterModulation::IsStatic() const noexcept {
    if (IsActive()) return false;
    for (int32_t row = 0; row < rowCount; ++row) {
        const int32_t count = std::max(sourceCounts[row], int32_t(1));
        for (int32_t j = 0; j < count; ++j) {
            const YModulator* modulator = sources.Get(data->rows[row][j].GetSourceIndex());
            if (!modulator) return false;
            if (!modulator->IsStatic() && modulator->IsSwitchedOn()) return false;
        }
    }
    return true;
}

void YParameterModulation::SetDriftAmount(double x) {
    const double amount = std::clamp(x == x ? x : 0.0, 0.0, 1.0);
    YSquareLawPercentParameter& drift = data->analogDrift;
    drift.Member().SetDefault(amount);
    drift.Member().SetValue(amount);
    drift.SetCurrentValue(amount);
}

double YParameterModulation::TransformOutput(double sum) noexcept {
    YModulationEvaluateDetail::TryHold hold(lock);
    if (!hold.held) return lastOutput.load(std::memory_order_relaxed);
    YModulationEvaluateDetail::Refresh(outputEvaluator, outputTransformation);
    const double mapped = outputEvaluator.GetValue(sum);
    lastOutput.store(float(mapped), std::memory_order_relaxed);
    return mapped;
}

void YParameterModulation::TransformOutputBlock(float* values, int32_t n) noexcept {
    if (n <= 0) return;
    YModulationEvaluateDetail::TryHold hold(lock);
    if (!hold.held) {
        ippsSet_32f(lastOutput.load(std::memory_order_relaxed), values, n);
        return;
    }
    YModulationEvaluateDetail::Refresh(outputEvaluator, outputTransformation);
    outputEvaluator.MapBlock(values, values, n);
    lastOutput.store(values[n - 1], std::memory_order_relaxed);
}

double YParameterModulation::GetAmount(YModulationContext& context, int32_t n) noexcept {
    using namespace YModulationEvaluateDetail;
    const bool drift = IsActive();
    double sum = 0;
    if (enabled && rowCount > 0) {
        for (int32_t row = 0; row < rowCount; ++row) {
            YModulationSourceSlot* slots = data->rows[row];
            const int32_t first = slots[0].GetSourceIndex();
            YModulator* modulator = sources.Get(first);
            if (!modulator) return 0;
            if (!modulator->IsSwitchedOn()) continue;
            double v = slots[0].TransformValue(
                SaneOutput(modulator->GetValue(context, context.GetState(first), target, n, true)));
            if (data->upAndDown[row]) v = 2 * v - 1;
            double o = v * slots[0].Amount().GetCurrentValue();
            const int32_t count = std::max(sourceCounts[row], int32_t(1));
            for (int32_t j = 1; j < count; ++j) {
                YModulationSourceSlot& slot = slots[j];
                const int32_t index = slot.GetSourceIndex();
                YModulator* further = sources.Get(index);
                if (!further) return 0;
                if (!further->IsSwitchedOn()) continue;
                const double b = slot.TransformValue(
                    SaneOutput(further->GetValue(context, context.GetState(index), target, n, true)));
                o = Combine(slot.GetOperation(), o, b, slot.Amount().GetCurrentValue());
            }
            sum += o;
        }
        if (outputTransformationEnabled) sum = TransformOutput(sum);
        sum *= data->depth.GetCurrentValue();
    }
    if (drift) {
        const double u = context.NextReal();
        sum += data->analogDrift.GetCurrentValue() * 2 * sources.Drift().amount * (u - 0.5);
    }
    return sum;
}

double YParameterModulation::Modulate(double x, YModulationContext& context, int32_t n) noexcept {
    using namespace YModulationEvaluateDetail;
    const double a = GetAmount(context, n);
    const double y = domain == kDomainLinearFrequency ? LinearFrequency(x, a) : x + a;
    return Finish(y, circular);
}

void YParameterModulation::GetAmountBlock(YModulationContext& context, float* out, int32_t n) noexcept {
    EvaluateBlock(context, out, n, false);
}

void YParameterModulation::ModulateBlock(YModulationContext& context, float* values, int32_t n) noexcept {
    if (!enabled) return;
    if (rowCount == 0 && !IsActive()) return;
    EvaluateBlock(context, values, n, true);
}

void YParameterModulation::EvaluateBlock(YModulationContext& context, float* data_, int32_t n,
                                         bool apply) noexcept {
    using namespace YModulationEvaluateDetail;
    if (n <= 0) return;

    const Rows rows{*data, sourceCounts, enabled && rowCount > 0 ? rowCount : 0, sources, target};
    BlockSources blockSources;
    if (!GatherBlockSources(rows, context, n, blockSources)) {
        // The amount is 0, drift included, as for one value.
        if (!apply)
            ippsZero_32f(data_, n);
        else
            for (int32_t off = 0; off < n; off += kChunk)
                WrapOrClamp(data_ + off, std::min(kChunk, n - off), circular);
        return;
    }

    YDriftState* driftState = IsActive() ? context.TakeDriftState() : nullptr;
    DriftWalk drift = driftState
                          ? BeginDrift(*driftState, sources.Drift(), data->analogDrift.GetCurrentValue())
                          : DriftWalk{};
    const float depth = float(data->depth.GetCurrentValue());

    alignas(32) float amountChunk[kChunk];
    for (int32_t off = 0; off < n; off += kChunk) {
        const int32_t m = std::min(kChunk, n - off);
        float* amount = apply ? amountChunk : data_ + off;
        if (!MixRows(rows, blockSources, amount, off, m)) {
            ippsZero_32f(amount, m);
        } else {
            if (outputTransformationEnabled) TransformOutputBlock(amount, m);
            VecScaleOffset(amount, amount, m, depth, 0.0f);
        }
        if (drift.state) AddDrift(context, amount, m, drift.p, drift.t, drift.rate, drift.scale);
        MakeFinite(amount, m, kAmountLimit);
        if (apply) ApplyAmount(data_ + off, amount, m, domain, circular);
    }
    EndDrift(drift);
}
