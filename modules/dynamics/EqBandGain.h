#pragma once
#include <cstdint>

class EqBandState;
class EqDetectorState;
class YLevelFollower;

// Turns a dynamic band's detector signal into its dynamic gain in dB per
// sample: detector delay, level detection with the band's follower, level
// gain, the blend of the input's rises ("Transient"), detector shape and
// threshold, gain curve, depth and depth limit.
// samples holds n squared detector values on entry and the gain on return.
// level is written only when report is set (the largest detected level);
// extreme always (the block's most extreme gain, 0 for an empty block).
// Threads: audio thread; never allocates, waits or throws. The detector's
// delay line must have been reserved for the band's delay when the band
// state was built.
void ComputeBandGain(const EqBandState& band, EqDetectorState& detector, const YLevelFollower& follower,
                     float* samples, int32_t n, bool report, float& level, float& extreme) noexcept;
