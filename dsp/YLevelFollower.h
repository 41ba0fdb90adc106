#pragma once
#include <cstdint>
#include <memory>

#include "dsp/YFollowerSettings.h"
#include "dsp/YFollowerShapeCurve.h"
#include "parameters/envelope/YEnvelope.h"

class YLevelDetector;

// The parameters of the release-time functions, filled per mode at set-up.
struct YReleaseTimeBlock {
    double Down = 0;
    double Up = 0;
    double Low = 0;
    double High = 0;
    double Threshold = 0;
    double Rate = 0;
};

// One release-time step: from the current release coefficient and follower
// output, the coefficient to use from now on.
using YReleaseTimeFunction = double (*)(const YReleaseTimeBlock& block, YLevelDetector& detector,
                                        double coefficient, double output);
// One envelope step: from the output f toward the level x with coefficient c;
// L is ln(x + 1e-15) and logOutput the detector's logarithm of the output,
// which the log-domain shapes move and keep.
using YShapeFunction = double (*)(YLevelDetector& detector, double f, double x, double c, double L,
                                  double& logOutput);
class YLevelFollower;
// The envelope over a chunk of levels (replaced by the outputs) with the
// follower's two shapes built in; moves logOutput and returns the last
// output, which the detector keeps.
using YEnvelopeRunner = double (*)(const YLevelFollower& follower, YLevelDetector& detector, float* block,
                                   int32_t count, double& logOutput);

// Turns a YFollowerSettings record into what the per-sample envelope needs:
// one-pole coefficients for attack, release, RMS averaging and peak hold, and
// the three strategy functions chosen once per set-up (attack shape, release
// shape, release-time function). It holds no signal: each channel has a
// YLevelDetector that points back at its follower. It owns the user curves
// of the custom shapes, which its owner edits and stores; set-up only reads
// them, through the shape evaluators.
// Threads: construction, ResetShapes, SetShapeEvaluators and
// SetupCoefficients on the set-up path, never while a block of the owner
// runs; the audio thread only reads it (the evaluators keep a cached segment).
class YLevelFollower {
public:
    // Longest RMS window and hold in samples, whatever the time and rate.
    static constexpr double kLongestWindowSamples = 1 << 20;

    YLevelFollower();
    YLevelFollower(const YLevelFollower&) = delete;
    YLevelFollower& operator=(const YLevelFollower&) = delete;
    virtual ~YLevelFollower() = default;

    // Both curves back to the line y = 1 over their x range, y range 0..4:
    // the custom shapes then behave like "Fast".
    void ResetShapes();
    YEnvelope& GetAttackShapeCurve() noexcept { return AttackShapeCurve; }
    YEnvelope& GetReleaseShapeCurve() noexcept { return ReleaseShapeCurve; }
    // Replaces how the curves are read (null keeps the current evaluator).
    void SetShapeEvaluators(std::unique_ptr<YFollowerShapeCurve> attack,
                            std::unique_ptr<YFollowerShapeCurve> release);
    YFollowerShapeCurve& GetAttackShapeEvaluator() const noexcept { return *AttackShapeEvaluator; }
    YFollowerShapeCurve& GetReleaseShapeEvaluator() const noexcept { return *ReleaseShapeEvaluator; }

    // Recomputes every field from the settings; times that are not finite
    // count as 0, negative ones as 0. The owner then configures each
    // channel's detector. An unknown release-time mode runs as "Manual", an
    // unknown shape as "Fast".
    void SetupCoefficients(const YFollowerSettings& settings);

    // exp(-1 / (t x rate)), 0 (an instant change) when |t x rate| < 1e-10.
    static double Coefficient(double seconds, double rate) noexcept;

    double SampleRate = 0;
    bool TrueRMS = true;
    bool RMSOff = true;
    double RMSSamples = 0;
    double RMSInputWeight = 1;
    double RMSFeedback = 0;
    bool HoldActive = false;
    bool LimitLevel = false;
    double HoldDecay = 0;
    int32_t HoldSamples = 0;
    double AttackCoefficient = 0;
    double LevelFloor = 0;
    int32_t ReleaseTimeMode = 0;
    double ManualReleaseCoefficient = 0;
    YReleaseTimeBlock ReleaseTime;
    YReleaseTimeFunction ReleaseTimeFunction = nullptr;
    YShapeFunction AttackShapeFunction = nullptr;
    YShapeFunction ReleaseShapeFunction = nullptr;
    // The envelope loop of this shape pair, chosen with the shapes.
    YEnvelopeRunner EnvelopeRunner = nullptr;
    bool AttackShapeIsLog = false;
    bool ReleaseShapeIsLog = false;
    // Set by the owner, never read by the follower.
    void* OwnerReference = nullptr;

private:
    // The steps of SetupCoefficients: the RMS window (off, a true running
    // mean, or a one-pole average), the peak hold, the shape pair and its
    // envelope loop, and the release-time function with its parameters.
    void SetupAveraging(const YFollowerSettings& settings);
    void SetupHold(const YFollowerSettings& settings);
    void ChooseShapes(const YFollowerSettings& settings);
    void SetupReleaseTime(const YFollowerSettings& settings, double attack);

    YEnvelope AttackShapeCurve;
    YEnvelope ReleaseShapeCurve;
    std::unique_ptr<YFollowerShapeCurve> AttackShapeEvaluator;
    std::unique_ptr<YFollowerShapeCurve> ReleaseShapeEvaluator;
};
