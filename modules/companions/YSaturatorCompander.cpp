/*
 * Turns the compander's parameter values into a configured gain follower. CurrentKey takes a
 * snapshot of the values, Rebuild stores it as the built state and derives the follower and its
 * gain curve from it, and Configure hands the follower to the detectors. Comparing a fresh key
 * with the built one tells whether the follower is out of date.
 */
#include "modules/companions/YSaturatorCompander.h"

#include <cmath>

#include "dsp/YGainCurveBuilder.h"
#include "modules/companions/YSaturatorParameters.h"
#include "modules/companions/YSaturatorRamps.h"

namespace YSaturatorCompanderDetail {

// The ratio parameter's end stands for an infinite ratio.
constexpr double kInfinityRatio = 20.0;

} // namespace YSaturatorCompanderDetail

YSaturatorCompander::Key YSaturatorCompander::CurrentKey(YSaturatorParameters& parameters, bool present,
                                                         double sampleRate) noexcept {
    Key key;
    // An off key keeps its zero fields, so two off keys compare equal and moving a control while
    // the section is off asks for nothing new.
    if (!present || !parameters.Compander().IsOn()) return key;
    const double t = parameters.CompanderThreshold().GetCurrentValue();
    key.on = true;
    key.attack = parameters.CompanderAttack().GetCurrentValue();
    key.release = parameters.CompanderRelease().GetCurrentValue();
    // The follower and the curve both take the squared control value: 0.1 becomes 0.01.
    key.threshold = t * t;
    key.ratio = parameters.CompanderRatio().GetCurrentValue();
    key.output = parameters.CompanderOutput().GetCurrentValue();
    key.mix = parameters.CompanderDryWet().GetCurrentValue();
    key.rate = sampleRate;
    return key;
}

void YSaturatorCompander::Rebuild(const Key& key, YTransferChannel* detectors, int32_t count) {
    using namespace YSaturatorCompanderDetail;
    // Stored before the early return, so an off key also counts as built; the follower then keeps
    // its earlier settings.
    built = key;
    if (!built.on) return;
    YTransferFollowerSettings settings;
    settings.SetDefaults();
    settings.SampleRate = built.rate;
    settings.Attack = built.attack;
    settings.Release = built.release;
    settings.Threshold = built.threshold;
    settings.Depth = built.mix;
    settings.OutputGain = YSaturatorRamps::ToLinear(built.output);
    settings.GainFactor = 0.5;
    YGainCurveProcessor processor;
    processor.threshold = built.threshold;
    // A ratio within kUnchanged of 20 becomes kInfiniteRatio; a ratio of 4 passes through as it
    // is.
    processor.ratio =
        std::fabs(built.ratio - kInfinityRatio) < YSaturatorRamps::kUnchanged ? kInfiniteRatio : built.ratio;
    processor.range = 96;
    BuildGainCurveFromDb(&processor, 1, settings.Curve, 0, true);
    follower.Setup(settings);
    Configure(detectors, count);
}

void YSaturatorCompander::Configure(YTransferChannel* detectors, int32_t count) {
    if (built.on)
        for (int32_t c = 0; c < count; ++c) detectors[size_t(c)].Configure(follower);
}
