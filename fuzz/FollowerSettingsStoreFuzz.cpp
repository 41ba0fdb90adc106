// Reads follower settings from a settings tree loaded from hostile bytes,
// sets a follower and two linked detectors up with them and runs one block.
// Whatever the tree says: reading may not throw, every read time is finite
// and within its range, the block's output is finite, and the record that
// the read produced writes, reads and writes again to the same tree.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/YException.h"
#include "dsp/YFollowerSettings.h"
#include "dsp/YLevelDetector.h"
#include "dsp/YLevelFollower.h"
#include "fuzz/FuzzTree.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"

namespace FollowerSettingsStoreFuzzDetail {

constexpr int32_t kBlock = 512;

void Check(bool condition) {
    if (!condition) std::abort();
}

void CheckTime(double t, double longest) {
    Check(std::isfinite(t) && t >= 0 && t <= longest);
}

void Read(YFollowerSettings& s, YXMLItem& item) {
    YXMLStore store{0, &item};
    try {
        s.Store(store);
    } catch (...) {
        std::abort();
    }
}

void Write(YFollowerSettings& s, YXMLItem& item) {
    YXMLStore store{YXMLStore::kWriting, &item};
    s.Store(store);
}

} // namespace FollowerSettingsStoreFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace FollowerSettingsStoreFuzzDetail;
    YXMLItem tree;
    LoadFuzzTree(data, size, tree);

    YFollowerSettings settings;
    settings.SetDefaults();
    settings.SampleRate = 48000;
    Read(settings, tree);
    const double longest = YFollowerSettings::kLongestTime, window = YFollowerSettings::kLongestWindow;
    CheckTime(settings.Attack, longest);
    CheckTime(settings.Release, longest);
    CheckTime(settings.ReleaseMin, longest);
    CheckTime(settings.RMSLength, window);
    CheckTime(settings.PeakHold, window);
    Check(std::isfinite(settings.Threshold) && std::isfinite(settings.AutoReleaseSpeed));
    Check(settings.ReleaseTimeMode >= 0 &&
          settings.ReleaseTimeMode < YFollowerSettings::kReleaseTimeModeCount);
    Check(settings.AttackMode >= 0 && settings.AttackMode < YFollowerSettings::kShapeCount);
    Check(settings.ReleaseMode >= 0 && settings.ReleaseMode < YFollowerSettings::kShapeCount);

    YLevelFollower follower;
    follower.SetupCoefficients(settings);
    YLevelDetector detectors[2];
    for (YLevelDetector& d : detectors) d.Configure(follower);
    static float left[kBlock], right[kBlock];
    for (int32_t i = 0; i < kBlock; ++i) {
        const uint8_t byte = size > 0 ? data[size_t(i) % size] : 0;
        left[i] = float(std::sin(i * 0.05)) * float(byte) / 64.0f;
        right[i] = byte == 0xFF ? 1e30f : float(int(byte) - 128) / 128.0f;
    }
    const float* inputs[2] = {left, right};
    float* outputs[2] = {left, right};
    YLevelDetector::ProcessLinked(follower, inputs, outputs, kBlock, 2, detectors, size % 3 * 0.5);
    for (int32_t i = 0; i < kBlock; ++i) Check(std::isfinite(left[i]) && std::isfinite(right[i]));

    YXMLItem written(YString("Follower"));
    Write(settings, written);
    YFollowerSettings again;
    Read(again, written);
    YXMLItem rewritten(YString("Follower"));
    Write(again, rewritten);
    Check(written.Compare(rewritten) == 0);
    return 0;
}
