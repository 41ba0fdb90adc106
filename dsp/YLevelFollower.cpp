#include "dsp/YLevelFollower.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <utility>

#include "dsp/YLevelDetector.h"
#include "kernels/VecLogExp.h"

namespace YLevelFollowerDetail {

// A time in seconds held to 0..longest; a non-finite time counts as 0.
double Seconds(double t, double longest) noexcept {
    return std::isfinite(t) ? std::clamp(t, 0.0, longest) : 0.0;
}

double Finite(double v) noexcept {
    return std::isfinite(v) ? v : 0.0;
}

// A release time r in samples as a coefficient. A time that is not positive
// would give a coefficient of 1 or more, which never releases or grows.
double FromSamples(double r) noexcept {
    return r >= 1e-10 ? std::exp(-1 / r) : 0.0;
}

// The release-time functions recompute every kReleasePeriod samples.
bool Due(YLevelDetector& d) noexcept {
    if (++d.Counter < YLevelDetector::kReleasePeriod) return false;
    d.Counter = 0;
    return true;
}

double Manual(const YReleaseTimeBlock&, YLevelDetector&, double c, double) {
    return c;
}

double Automatic(const YReleaseTimeBlock& b, YLevelDetector& d, double c, double v) {
    if (!Due(d)) return c;
    double& R = d.AutoReleaseTime;
    if (v > b.Threshold)
        R = std::min(R + (v - b.Threshold) * b.Up, b.High);
    else
        R = std::max(R + (b.Threshold - v) * b.Down, b.Low);
    return FromSamples(R);
}

double AutomaticFast(const YReleaseTimeBlock& b, YLevelDetector& d, double c, double v) {
    if (!Due(d)) return c;
    double& R = d.AutoReleaseTime;
    R = v > b.Threshold ? std::min(R + b.Up, b.High) : std::max(R + b.Down, b.Low);
    return FromSamples(R);
}

// Outputs above full scale count as full scale, so the release never grows
// past the set release, which the settings call the longest.
double Linear1(const YReleaseTimeBlock& b, YLevelDetector& d, double c, double output) {
    if (!Due(d)) return c;
    const double v = std::min(output, 1.0);
    const double e = v > b.Threshold ? std::sqrt((v - b.Threshold) * b.Down) * b.Up : 0.0;
    return FromSamples((b.Low + e) * b.Rate);
}

double LinearThreshold(const YReleaseTimeBlock& b, YLevelDetector& d, double c, double v) {
    if (!Due(d)) return c;
    const double excess = v > b.Threshold ? std::min(v - b.Threshold, 1.0) * b.Down : 0.0;
    return FromSamples(std::max(b.Low + excess, 0.0001) * b.Rate);
}

double LinearZeroThreshold(const YReleaseTimeBlock& b, YLevelDetector& d, double c, double v) {
    if (!Due(d)) return c;
    return FromSamples((std::min(v, 1.0) * b.Down + b.Low) * b.Rate);
}

// ---- shapes ----

double LinearShape(YLevelDetector&, double f, double x, double c, double, double&) {
    return (f - x) * c + x;
}

double SquareRootShape(YLevelDetector&, double f, double x, double c, double, double&) {
    const double r = (std::sqrt(f) - std::sqrt(x)) * c + std::sqrt(x);
    return r * r;
}

double PowerShape(YLevelDetector&, double f, double x, double c, double, double&) {
    return std::sqrt((f * f - x * x) * c + x * x);
}

// The log-domain step of LogShape alone: it reads neither the output nor
// the level, so a run of such steps can leave the exponential for later.
void LogMove(double c, double L, double& Lf) noexcept {
    Lf = (Lf - L) * c + L;
}

double LogShape(YLevelDetector&, double, double, double c, double L, double& Lf) {
    LogMove(c, L, Lf);
    return std::exp(Lf);
}

double LogStep(double k, double L, double& Lf) noexcept {
    Lf = Lf + k * (L - Lf);
    return std::exp(Lf);
}

double LevelA(YLevelDetector&, double f, double x, double c, double L, double& Lf) {
    return LogStep(std::min((0.9 - f + x) * (1 - c), 1.0), L, Lf);
}

double LevelB(YLevelDetector&, double f, double x, double c, double L, double& Lf) {
    return LogStep(std::min((1 - c) * ((x - f) * 4 + 0.9), 1.0), L, Lf);
}

double LevelC(YLevelDetector&, double f, double x, double c, double L, double& Lf) {
    return LogStep(std::min((1 - c) * (f + 0.9 - x), 1.0), L, Lf);
}

double LevelD(YLevelDetector&, double f, double x, double c, double L, double& Lf) {
    const double a = std::max((f - x) * 2.1 + 0.7, 0.9);
    return LogStep(std::min((1 - c) * a * a, 1.0), L, Lf);
}

double CurveStep(YFollowerShapeCurve& curve, double d, double c) noexcept {
    const double y = curve.ValueAt(d);
    return std::min((y * y + 1e-10) * (1 - c), 1.0);
}

double CustomAttack(YLevelDetector& det, double f, double x, double c, double, double&) {
    const double d = x - f;
    return f + CurveStep(det.Follower->GetAttackShapeEvaluator(), d, c) * d;
}

double CustomAttackLog(YLevelDetector& det, double f, double x, double c, double L, double& Lf) {
    return LogStep(CurveStep(det.Follower->GetAttackShapeEvaluator(), x - f, c), L, Lf);
}

double CustomRelease(YLevelDetector& det, double f, double x, double c, double, double&) {
    const double d = f - x;
    return f - CurveStep(det.Follower->GetReleaseShapeEvaluator(), d, c) * d;
}

double CustomReleaseLog(YLevelDetector& det, double f, double x, double c, double L, double& Lf) {
    return LogStep(CurveStep(det.Follower->GetReleaseShapeEvaluator(), f - x, c), L, Lf);
}

struct Shape {
    YShapeFunction function;
    bool isLog;
};

constexpr Shape kAttackShapes[] = {{LogShape, true},      {SquareRootShape, false}, {LevelA, true},
                                   {LinearShape, false},  {PowerShape, false},      {LevelB, true},
                                   {CustomAttack, false}, {CustomAttackLog, true}};
constexpr Shape kReleaseShapes[] = {{PowerShape, false},    {LinearShape, false},    {SquareRootShape, false},
                                    {LogShape, true},       {LevelC, true},          {LevelD, true},
                                    {CustomRelease, false}, {CustomReleaseLog, true}};

// The outputs of the LogShape steps of a chunk: their log states
// exponentiated in one vector pass, held to the floor or the limit, written
// where deferred marks them. Out of line: the envelope loop then keeps more
// of its state in registers.
[[gnu::noinline]] void WriteDeferredOutputs(float* block, const double* logs, const bool* deferred, int32_t n,
                                            double levelFloor, bool floor, bool limit) noexcept {
    alignas(32) float e[YLevelDetector::kChunk];
    VecExpToFloat(e, logs, n);
    const float low = float(levelFloor);
    for (int32_t i = 0; i < n; ++i) {
        const float v = floor ? std::max(e[i], low) : limit ? std::min(e[i], 1.0f) : e[i];
        block[i] = deferred[i] ? v : block[i];
    }
}

// The envelope over one chunk with both shapes known at compile time (one
// instance per pair, chosen at set-up). The level logarithms come from one
// vector pass before the recursion. Steps of LogShape only move the log
// state: their outputs are exponentiated in one vector pass after it, and
// until a linear-domain step, a release-time update or the chunk's end needs
// the output, attack and release are told apart in the log domain (the
// clamped log state against the level's logarithm). Returns the last output.
template <YShapeFunction Attack, bool AttackIsLog, YShapeFunction Release, bool ReleaseIsLog>
double RunEnvelope(const YLevelFollower& f, YLevelDetector& d, float* block, int32_t n,
                   double& logOutput) noexcept {
    constexpr int32_t kChunk = YLevelDetector::kChunk;
    constexpr bool anyLog = AttackIsLog || ReleaseIsLog;
    constexpr bool anyDeferred = Attack == LogShape || Release == LogShape;
    alignas(32) float L[anyLog ? kChunk : 1];
    alignas(32) double logs[anyDeferred ? kChunk : 1];
    bool deferred[anyDeferred ? kChunk : 1];
    if constexpr (anyLog) VecLogOfSum(L, block, n, 1e-15f);

    const bool floor = f.LevelFloor > 1e-5;
    const bool limit = !floor && f.LimitLevel;
    const double logFloor = floor && anyDeferred ? std::log(f.LevelFloor) : 0.0;
    auto held = [&](double v) { return floor ? std::max(v, f.LevelFloor) : limit ? std::min(v, 1.0) : v; };
    auto heldLog = [&](double l) { return floor ? std::max(l, logFloor) : limit ? std::min(l, 0.0) : l; };
    const bool manual = f.ReleaseTimeFunction == Manual;

    // Locals, so that the stores to the blocks cannot be taken to reach them.
    double Lf = logOutput;
    double releaseCoefficient = d.ReleaseCoefficient;
    const double attackCoefficient = d.AttackCoefficient;
    double out = d.Output;
    bool outValid = true;
    bool logValid = true;
    auto step = [&]<YShapeFunction S, bool isLog>(int32_t i, double x, double c) {
        if constexpr (S == LogShape) {
            if (!logValid) {
                Lf = std::log(out + 1e-15);
                logValid = true;
            }
            LogMove(c, double(L[i]), Lf);
            logs[i] = Lf;
            deferred[i] = true;
            outValid = false;
        } else {
            if (!outValid) {
                out = held(std::exp(Lf));
                outValid = true;
            }
            if constexpr (isLog) {
                if (!logValid) {
                    Lf = std::log(out + 1e-15);
                    logValid = true;
                }
            }
            out = held(S(d, out, x, c, anyLog ? double(L[i]) : 0.0, Lf));
            block[i] = float(out);
            if constexpr (anyDeferred) {
                logs[i] = 0;
                deferred[i] = false;
            }
            if constexpr (anyLog && !isLog) logValid = false;
        }
    };
    for (int32_t i = 0; i < n; ++i) {
        const double x = block[i];
        const bool attack = outValid ? out < x : heldLog(Lf) < double(L[anyDeferred ? i : 0]);
        if (attack)
            step.template operator()<Attack, AttackIsLog>(i, x, attackCoefficient);
        else
            step.template operator()<Release, ReleaseIsLog>(i, x, releaseCoefficient);
        if (manual) continue;
        // The release-time functions act on every kReleasePeriod-th call only.
        if (d.Counter < YLevelDetector::kReleasePeriod - 1) {
            ++d.Counter;
            continue;
        }
        if (!outValid) {
            out = held(std::exp(Lf));
            outValid = true;
        }
        releaseCoefficient = f.ReleaseTimeFunction(f.ReleaseTime, d, releaseCoefficient, out);
    }
    d.ReleaseCoefficient = releaseCoefficient;
    if (!outValid) out = held(std::exp(Lf));
    if (anyLog && !logValid) Lf = std::log(out + 1e-15);
    logOutput = Lf;
    if constexpr (anyDeferred) WriteDeferredOutputs(block, logs, deferred, n, f.LevelFloor, floor, limit);
    return out;
}

template <size_t A, size_t R> constexpr YEnvelopeRunner Runner() {
    return RunEnvelope<kAttackShapes[A].function, kAttackShapes[A].isLog, kReleaseShapes[R].function,
                       kReleaseShapes[R].isLog>;
}

template <size_t... R> constexpr std::array<YEnvelopeRunner, sizeof...(R)> RunnerRow(auto a) {
    return {Runner<decltype(a)::value, R>()...};
}

template <size_t... A, size_t... R>
constexpr auto RunnerTable(std::index_sequence<A...>, std::index_sequence<R...>) {
    return std::array<std::array<YEnvelopeRunner, sizeof...(R)>, sizeof...(A)>{
        RunnerRow<R...>(std::integral_constant<size_t, A>{})...};
}

constexpr auto kRunners = RunnerTable(std::make_index_sequence<std::size(kAttackShapes)>{},
                                      std::make_index_sequence<std::size(kReleaseShapes)>{});

} // namespace YLevelFollowerDetail

YLevelFollower::YLevelFollower()
    : AttackShapeEvaluator(std::make_unique<YFollowerShapeCurve>()),
      ReleaseShapeEvaluator(std::make_unique<YFollowerShapeCurve>()) {
    ResetShapes();
}

void YLevelFollower::ResetShapes() {
    for (YEnvelope* curve : {&AttackShapeCurve, &ReleaseShapeCurve}) {
        curve->RemoveAllPoints();
        curve->BumpChangeCounter();
        curve->SetYRange(0, 4);
        curve->SetLine(1, 1);
    }
}

void YLevelFollower::SetShapeEvaluators(std::unique_ptr<YFollowerShapeCurve> attack,
                                        std::unique_ptr<YFollowerShapeCurve> release) {
    if (attack) AttackShapeEvaluator = std::move(attack);
    if (release) ReleaseShapeEvaluator = std::move(release);
}

double YLevelFollower::Coefficient(double seconds, double rate) noexcept {
    const double samples = seconds * rate;
    return std::fabs(samples) < 1e-10 ? 0.0 : std::exp(-1 / samples);
}

void YLevelFollower::SetupCoefficients(const YFollowerSettings& s) {
    using namespace YLevelFollowerDetail;
    const double attack = Seconds(s.Attack, YFollowerSettings::kLongestTime);
    SampleRate = std::isfinite(s.SampleRate) ? std::max(s.SampleRate, 0.0) : 0.0;
    AttackCoefficient = Coefficient(attack, SampleRate);
    LevelFloor = Finite(s.LevelFloor);
    SetupAveraging(s);
    SetupHold(s);
    ChooseShapes(s);
    SetupReleaseTime(s, attack);
}

void YLevelFollower::SetupAveraging(const YFollowerSettings& s) {
    using YLevelFollowerDetail::Seconds;
    RMSSamples =
        std::min(Seconds(s.RMSLength, YFollowerSettings::kLongestTime) * SampleRate, kLongestWindowSamples);
    TrueRMS = s.TrueRMS;
    RMSOff = std::fabs(RMSSamples) < 1e-10;
    RMSInputWeight = 1;
    RMSFeedback = 0;
    if (!RMSOff && !TrueRMS) {
        const double g = std::exp(-1 / RMSSamples);
        RMSInputWeight = 1 - g;
        RMSFeedback = g;
    }
}

void YLevelFollower::SetupHold(const YFollowerSettings& s) {
    using YLevelFollowerDetail::Seconds;
    const double h =
        std::min(SampleRate * Seconds(s.PeakHold, YFollowerSettings::kLongestTime), kLongestWindowSamples);
    HoldDecay = std::fabs(h) < 1e-10 ? 0.0 : std::exp(-1 / h);
    HoldSamples = int32_t(std::nearbyint(h));
    HoldActive = s.TrueHold && HoldSamples >= 2;
    LimitLevel = s.LimitLevel;
}

void YLevelFollower::ChooseShapes(const YFollowerSettings& s) {
    using namespace YLevelFollowerDetail;
    const bool attackKnown = s.AttackMode >= 0 && s.AttackMode < YFollowerSettings::kShapeCount;
    const bool releaseKnown = s.ReleaseMode >= 0 && s.ReleaseMode < YFollowerSettings::kShapeCount;
    const Shape& attackShape = kAttackShapes[attackKnown ? s.AttackMode : int32_t(YFollowerSettings::kFast)];
    const Shape& releaseShape =
        kReleaseShapes[releaseKnown ? s.ReleaseMode : int32_t(YFollowerSettings::kFast)];
    if (attackShape.function == CustomAttack || attackShape.function == CustomAttackLog)
        AttackShapeEvaluator->Prepare(AttackShapeCurve);
    if (releaseShape.function == CustomRelease || releaseShape.function == CustomReleaseLog)
        ReleaseShapeEvaluator->Prepare(ReleaseShapeCurve);
    EnvelopeRunner = kRunners[size_t(&attackShape - kAttackShapes)][size_t(&releaseShape - kReleaseShapes)];
    AttackShapeFunction = attackShape.function;
    AttackShapeIsLog = attackShape.isLog;
    ReleaseShapeFunction = releaseShape.function;
    ReleaseShapeIsLog = releaseShape.isLog;
}

void YLevelFollower::SetupReleaseTime(const YFollowerSettings& s, double attack) {
    using namespace YLevelFollowerDetail;
    const double longest = YFollowerSettings::kLongestTime;
    const double release = Seconds(s.Release, longest);
    const double releaseMin = Seconds(s.ReleaseMin, longest);
    const double threshold = Finite(s.Threshold);
    const double speed = Finite(s.AutoReleaseSpeed);
    ReleaseTime = YReleaseTimeBlock();
    ReleaseTime.Low = std::max({attack, 0.001, releaseMin});
    ReleaseTime.High = release;
    ReleaseTime.Threshold = threshold;
    ReleaseTime.Rate = SampleRate;

    const bool modeKnown =
        s.ReleaseTimeMode >= 0 && s.ReleaseTimeMode < YFollowerSettings::kReleaseTimeModeCount;
    ReleaseTimeMode = modeKnown ? s.ReleaseTimeMode : int32_t(YFollowerSettings::kManual);
    const double span = std::max(1 - threshold, 1e-10);
    YReleaseTimeBlock& b = ReleaseTime;
    switch (ReleaseTimeMode) {
    case YFollowerSettings::kAutomatic:
    case YFollowerSettings::kAutomaticFast:
        b.High = release * SampleRate;
        b.Low = b.Low * SampleRate;
        b.Up = 16 * speed;
        b.Down = -16 * speed;
        ReleaseTimeFunction = ReleaseTimeMode == YFollowerSettings::kAutomatic ? Automatic : AutomaticFast;
        break;
    case YFollowerSettings::kLinear1:
        b.Down = 1 / span;
        b.Up = std::max(0.0, release - b.Low);
        ReleaseTimeFunction = Linear1;
        break;
    case YFollowerSettings::kLinear2:
    case YFollowerSettings::kOpto:
        if (ReleaseTimeMode == YFollowerSettings::kLinear2) {
            b.Down = (release - b.Low) / span;
        } else {
            b.Down = (b.Low - release) / span;
            b.Low = release;
        }
        ReleaseTimeFunction = std::fabs(threshold) >= 1e-10 ? LinearThreshold : LinearZeroThreshold;
        break;
    default:
        ManualReleaseCoefficient = Coefficient(release, SampleRate);
        ReleaseTimeFunction = Manual;
        break;
    }
}
