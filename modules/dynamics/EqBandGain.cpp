/*
 * Turns a detector signal, in place, into the gain values a band applies. ComputeBandGain cuts the
 * block into pieces, and ComputePiece takes each through delay, level follower, transient mix,
 * threshold curve, depth and limit. The detector's delay line, transient measure and follower
 * state carry on between pieces, so the pieces have to run in order.
 */
#include "modules/dynamics/EqBandGain.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kernels/VecFloatArray.h"
#include "modules/dynamics/EqBandState.h"
#include "modules/dynamics/EqDetectorState.h"

namespace {

// The transient measure of a chunk is held on the stack.
constexpr int32_t kPiece = 1024;

void ComputePiece(const EqBandState& band, EqDetectorState& detector, const YLevelFollower& follower,
                  float* samples, int32_t n, bool report, float& level, float& extreme) noexcept;

} // namespace

void ComputeBandGain(const EqBandState& band, EqDetectorState& detector, const YLevelFollower& follower,
                     float* samples, int32_t n, bool report, float& level, float& extreme) noexcept {
    // An empty block reports an extreme of 0 and leaves level untouched.
    if (n < 1) {
        extreme = 0.0f;
        return;
    }
    // The first piece writes level and extreme directly, giving the later pieces something to
    // merge with. A block of 2500 runs as 1024, 1024 and 452 samples.
    ComputePiece(band, detector, follower, samples, std::min(n, kPiece), report, level, extreme);
    for (int32_t done = kPiece; done < n; done += kPiece) {
        float pieceLevel = 0.0f, pieceExtreme = 0.0f;
        ComputePiece(band, detector, follower, samples + done, std::min(kPiece, n - done), report, pieceLevel,
                     pieceExtreme);
        if (report) level = std::max(level, pieceLevel);
        extreme =
            band.detectorDepth < 0.0 ? std::min(extreme, pieceExtreme) : std::max(extreme, pieceExtreme);
    }
}

namespace {

void ComputePiece(const EqBandState& band, EqDetectorState& detector, const YLevelFollower& follower,
                  float* samples, int32_t n, bool report, float& level, float& extreme) noexcept {
    const int32_t delay = band.detectorDelay;
    if (delay >= 1) {
        // A changed delay starts from silence; one beyond the reserved room
        // (a build still to come) leaves the line as it is for this block.
        if (detector.delay.GetRequestedLength() != delay && delay <= detector.delay.GetReservedLength()) {
            detector.delay.SetLength(delay);
            detector.delay.Clear();
        }
        if (detector.delay.GetRequestedLength() == delay) detector.delay.ProcessInPlace(samples, n);
    }
    // The rises of the detector signal, weighted by the signal itself.
    float rises[kPiece];
    // Has to run before the follower, which overwrites the samples these rises are measured from.
    if (band.transientOn) detector.transients.ProcessAttack(samples, rises, n, true);
    detector.detector.Process(follower, samples, n);
    if (band.levelGainOn)
        for (int32_t i = 0; i < n; ++i) samples[i] *= band.levelGainFactor;
    // The rises take the share "Transient" of the level, unscaled by the level gain.
    if (band.transientOn) {
        const float a = band.transientAmount;
        VecMix2InPlace(samples, rises, n, 1.0f - a, a);
    }
    // Measured before the threshold curve, so the report shows the detector level and not the
    // resulting gain.
    if (report) {
        float peak = 0.0f;
        for (int32_t i = 0; i < n; ++i) peak = std::max(peak, std::fabs(samples[i]));
        level = peak;
    }
    const float threshold = band.threshold;
    switch (band.detectorShape) {
    case 2:
        // The small offset keeps the logarithm of a silent sample finite. The threshold of this
        // shape is compared with a natural logarithm, not with a linear level.
        for (int32_t i = 0; i < n; ++i) samples[i] = std::log(samples[i] + 1e-15f);
        VecAddScaleClamp(samples, samples, n, -threshold, -1.0f / threshold, 0.0f, 1.0f);
        break;
    case 1:
        // The threshold is subtracted after the root: a sample of 0.25 becomes 0.5, and a
        // threshold of 0.2 leaves 0.3.
        for (int32_t i = 0; i < n; ++i) samples[i] = std::sqrt(samples[i]);
        [[fallthrough]];
    case 0:
        if (threshold > 1e-5f)
            for (int32_t i = 0; i < n; ++i) samples[i] = std::max(samples[i] - threshold, 0.0f);
        break;
    default:
        break;
    }
    if (band.gainShapeOn) band.gainShape.MapBlock(samples, samples, n);
    const float depth = float(band.detectorDepth);
    const float limit = float(band.depthLimit);
    for (int32_t i = 0; i < n; ++i) samples[i] *= depth;
    // Starts at the far end of the range, so the first sample always replaces it.
    float most =
        band.detectorDepth < 0.0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
    // The sign of the depth decides whether the limit is a floor or a ceiling. With depth -12 and
    // limit -9, a full sample of 1 gives -12 and is held at -9.
    if (band.detectorDepth < 0.0) {
        for (int32_t i = 0; i < n; ++i) {
            // Not-a-number (a hostile detector input) counts as the limit.
            samples[i] = samples[i] >= limit ? samples[i] : limit;
            most = std::min(most, samples[i]);
        }
    } else {
        for (int32_t i = 0; i < n; ++i) {
            // Written as a passing test for the same reason as above: not-a-number fails it and
            // becomes the limit.
            samples[i] = samples[i] <= limit ? samples[i] : limit;
            most = std::max(most, samples[i]);
        }
    }
    extreme = most;
}

} // namespace
