#include "dsp/YLevelFollower.h"

#include <algorithm>
#include <cmath>

#include "dsp/YLevelDetector.h"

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

// The release-time functions recompute every 16th sample.
bool Due(YLevelDetector& d) noexcept {
    if (++d.Counter < 16) return false;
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

double LogShape(YLevelDetector&, double, double, double c, double L, double& Lf) {
    Lf = (Lf - L) * c + L;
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
    const double longest = YFollowerSettings::kLongestTime;
    const double attack = Seconds(s.Attack, longest);
    const double release = Seconds(s.Release, longest);
    const double releaseMin = Seconds(s.ReleaseMin, longest);
    const double threshold = Finite(s.Threshold);
    const double speed = Finite(s.AutoReleaseSpeed);

    SampleRate = std::isfinite(s.SampleRate) ? std::max(s.SampleRate, 0.0) : 0.0;
    AttackCoefficient = Coefficient(attack, SampleRate);
    LevelFloor = Finite(s.LevelFloor);

    ReleaseTime = YReleaseTimeBlock();
    ReleaseTime.Low = std::max({attack, 0.001, releaseMin});
    ReleaseTime.High = release;
    ReleaseTime.Threshold = threshold;
    ReleaseTime.Rate = SampleRate;

    RMSSamples = std::min(Seconds(s.RMSLength, longest) * SampleRate, kLongestWindowSamples);
    TrueRMS = s.TrueRMS;
    RMSOff = std::fabs(RMSSamples) < 1e-10;
    RMSInputWeight = 1;
    RMSFeedback = 0;
    if (!RMSOff && !TrueRMS) {
        const double g = std::exp(-1 / RMSSamples);
        RMSInputWeight = 1 - g;
        RMSFeedback = g;
    }

    const double h = std::min(SampleRate * Seconds(s.PeakHold, longest), kLongestWindowSamples);
    HoldDecay = std::fabs(h) < 1e-10 ? 0.0 : std::exp(-1 / h);
    HoldSamples = int32_t(std::nearbyint(h));
    HoldActive = s.TrueHold && HoldSamples >= 2;
    LimitLevel = s.LimitLevel;

    const bool attackKnown = s.AttackMode >= 0 && s.AttackMode < YFollowerSettings::kShapeCount;
    const bool releaseKnown = s.ReleaseMode >= 0 && s.ReleaseMode < YFollowerSettings::kShapeCount;
    const Shape& attackShape = kAttackShapes[attackKnown ? s.AttackMode : int32_t(YFollowerSettings::kFast)];
    const Shape& releaseShape =
        kReleaseShapes[releaseKnown ? s.ReleaseMode : int32_t(YFollowerSettings::kFast)];
    if (attackShape.function == CustomAttack || attackShape.function == CustomAttackLog)
        AttackShapeEvaluator->Prepare(AttackShapeCurve);
    if (releaseShape.function == CustomRelease || releaseShape.function == CustomReleaseLog)
        ReleaseShapeEvaluator->Prepare(ReleaseShapeCurve);
    AttackShapeFunction = attackShape.function;
    AttackShapeIsLog = attackShape.isLog;
    ReleaseShapeFunction = releaseShape.function;
    ReleaseShapeIsLog = releaseShape.isLog;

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
