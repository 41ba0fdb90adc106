/*
 * Runs the block operations of YBlockGain on short channel buffers and compares the samples with
 * values worked out by hand or from closed formulas. Setup gives an instance its channel count,
 * sample rate and block size before it processes audio. Parameters are constant, ramp from the
 * last applied position to the current value, or take per-sample values from a modulator reached
 * through the modulation context. An operation that ramps also moves the parameter's ramp start,
 * so a second call with the same parameter finds it held; the order of calls on one parameter
 * therefore matters. The last test covers the meters, which move a parameter's value and post the
 * change.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

#include "parameters/YParameterKinds.h"
#include "parameters/YParameterModulation.h"
#include "parameters/YUnitValue.h"
#include "parameters/YValueScale.h"
#include "plugin/core/YBlockGain.h"

namespace YBlockGainTestsDetail {

// A multiple of four, so the four-value patterns used below run exactly twice per block.
constexpr int32_t kN = 8;

// A ranged parameter kind whose current value and last applied position a
// test can place directly, as the ramps and earlier blocks would.
template <typename P> struct Settable : P {
    Settable(double value, double min, double max) : P(YValueCell<double>(value), min, max) {}
    // Moves the current value only and leaves the ramp start where the constructor put it. A
    // parameter built at 1 and then set to 2 makes the next ramping operation go from 1 to 2. The
    // base depends on the template argument, so the member must be reached through this.
    void SetCurrent(double number) { this->current.Set(number); }
};
using Plain = Settable<YRangedParameter>;
using LinearGain = Settable<YGainParameter>;

// A modulator whose output is a repeating pattern of amounts of its own for
// each parameter it modulates, so that a parameter's per-sample values are
// the plain values the test asks for. Counts its renders per parameter.
struct PatternSource : YModulator {
    std::map<const YParameter*, std::vector<float>> amounts;
    // An entry appears only when RenderBlock runs for that parameter, so a missing key proves that
    // the parameter was never rendered.
    std::map<const YParameter*, int> renders;
    YString GetModulatorName() const override { return YString("Pattern"); }
    double GetValue(YModulationContext&, YModulatorState*, YParameter&, int32_t, bool) override { return 0; }
    void RenderBlock(YModulationContext&, YModulatorState*, YParameter& parameter, float* buffer,
                     int32_t n) override {
        renders[&parameter]++;
        // Throws for a parameter that never went through Modulate. The pattern must not be empty
        // either, as its size is the divisor below.
        const std::vector<float>& values = amounts.at(&parameter);
        for (int32_t k = 0; k < n; k++) buffer[k] = values[size_t(k) % values.size()];
    }
    // The output depends on which parameter asks, so a block rendered for one cannot serve
    // another.
    bool RendersPerRequest() const override { return true; }
};

// The pattern source in a list with a context for blocks of kN samples.
struct Reader : YModulatorList {
    PatternSource source;
    YModulationContext context;
    std::map<YRangedParameter*, std::vector<float>> ramps;
    // The source becomes the first entry of the list, which is the index 0 that Modulate gives to
    // the slot.
    Reader() { Add(source); }

    // Modulates the parameter by the source so that its per-sample values
    // repeat the plain values.
    void Modulate(YRangedParameter& parameter, std::vector<float> values) {
        parameter.EnableModulation(*this);
        YParameterModulation& modulation = *parameter.GetModulationTarget();
        // The row must exist before its slot can be given a source.
        modulation.SetRowCount(1);
        modulation.Slot(0, 0).SetSourceIndex(0);
        // Full depth, so the amounts below reach the parameter unscaled.
        modulation.Depth().SetValueAndCurrent(1);
        const double low = parameter.Member().GetMin(), high = parameter.Member().GetMax();
        // Amounts are offsets from the current value in units of the whole range, so the maximum
        // must lie above the minimum. For a volume of 1 in 0 to 2 this is 0.5; a wanted value of
        // 0.5 sits at 0.25, which gives an amount of -0.25.
        const double now = (parameter.GetCurrentValue() - low) / (high - low);
        // Call Modulate once per parameter: the amounts are appended to what is already there,
        // while the plain values in ramps are replaced.
        std::vector<float>& amounts = source.amounts[&parameter];
        for (float v : values) amounts.push_back(float((v - low) / (high - low) - now));
        // Moved only after the loop has read the values. The tests take their expected per-sample
        // values from here.
        ramps[&parameter] = std::move(values);
        context.Prepare(*this, kN);
        parameter.UpdateBlockValues();
    }
};

// Channel buffers of kN samples, each repeating its own pattern, with their
// pointer array.
struct Channels {
    std::vector<std::vector<float>> data;
    std::vector<float*> pointers;
    // Takes one pattern per channel: {{1, 2}, {-3}} fills the first channel with 1, 2, 1, 2 and so
    // on, and the second with -3. A pattern needs at least one value, as its size is the divisor.
    Channels(std::initializer_list<std::vector<float>> patterns) {
        for (const std::vector<float>& pattern : patterns) {
            std::vector<float>& channel = data.emplace_back(kN);
            for (int k = 0; k < kN; k++) channel[size_t(k)] = pattern[size_t(k) % pattern.size()];
        }
        for (std::vector<float>& channel : data) pointers.push_back(channel.data());
    }
    // A default copy would keep pointers into the other object's samples, and writing through Set
    // would then change the original. The snapshots taken before an in-place operation rely on
    // this separation.
    Channels(const Channels& other) : data(other.data) {
        for (std::vector<float>& channel : data) pointers.push_back(channel.data());
    }
    float* const* Set() { return pointers.data(); }
    float At(int c, int k) const { return data[size_t(c)][size_t(k)]; }
};

// A quiet NaN with a payload: any arithmetic or conversion would change its bits.
float Sentinel() {
    uint32_t bits = 0x7fc12345;
    float value;
    // Copies the bits as they are; assigning the integer would convert it to an ordinary number of
    // about 2.1 billion.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Compares bytes because a NaN is unequal even to itself, so comparing floats would fail on
// untouched buffers. The second set needs at least as many channels as the first.
bool BitIdentical(const Channels& a, const Channels& b) {
    for (size_t c = 0; c < a.data.size(); c++)
        if (std::memcmp(a.data[c].data(), b.data[c].data(), kN * sizeof(float)) != 0) return false;
    return true;
}

// The stereo mixing law of the pan operations at level g and position p.
void Mix(float l, float r, double g, double p, double& left, double& right) {
    // A positive position moves part of the left input to the right output, and a negative one
    // does the reverse, so the sum of both outputs stays g × (l + r). With l = 1, r = 2, g = 1, a
    // position of 0.5 gives 0.5 and 2.5, and -0.5 gives 2 and 1.
    if (p >= 0) {
        left = (1 - p) * g * l;
        right = g * r + p * g * l;
    } else {
        left = g * l - p * g * r;
        right = (1 + p) * g * r;
    }
}

TEST(YBlockGainTests, ValuesThatChangeNothingLeaveInPlaceBuffersBitIdentical) {
    YBlockGain ops;
    ops.Setup(2, 48000, kN);
    Plain zeroDecibels(0, -24, 24), unity(1, 0, 2), fullMix(1, 0, 1), centre(0, -1, 1), left(-1, -1, 1),
        right(1, -1, 1);
    LinearGain gain(1, 0, 4);
    Channels buffers({{Sentinel()}, {Sentinel()}});
    const Channels before = buffers;
    ops.ApplyDecibelGain(nullptr, zeroDecibels, buffers.Set(), buffers.Set(), kN, 1.0f, 2147483647);
    ops.ApplyVolume(nullptr, unity, buffers.Set(), buffers.Set(), kN, false);
    ops.ApplyVolumeAndPan(nullptr, unity, centre, buffers.Set(), buffers.Set(), kN, false);
    ops.ApplyDryWetMix(nullptr, fullMix, buffers.Set(), buffers.Set(), kN, true);
    // The gain was built at 1 and never moved, so the ramp starts and ends at 1, and 1 to the
    // third power is still 1.
    ops.ApplyGainRamp(gain, buffers.Set(), kN, 1);
    ops.ApplyExponentialGainRamp(gain, buffers.Set(), kN, 1, 3);
    ops.ApplyGain(gain, buffers.Set(), buffers.Set(), kN, 1, false);
    ops.ApplyStereoPan(gain, centre, buffers.Set(), buffers.Set(), kN, 1, 0, false);
    ops.ApplyPan(centre, buffers.pointers[0], buffers.pointers[1], buffers.pointers[0], buffers.pointers[1],
                 kN, false);
    ops.ApplyStereoWidth(left, right, buffers.Set(), buffers.Set(), kN, false);
    ops.CopyChannels(buffers.Set(), buffers.Set(), kN);
    EXPECT_TRUE(BitIdentical(buffers, before));

    // A mix a hair below 1 still counts as full wet.
    Plain almostFull(0.99999999995, 0, 1);
    Channels dry({{1}, {1}});
    ops.ApplyDryWetMix(nullptr, almostFull, dry.Set(), buffers.Set(), kN, false);
    EXPECT_TRUE(BitIdentical(buffers, before));
}

TEST(YBlockGainTests, DecibelGainCopiesAtUnityAndScalesOtherwise) {
    YBlockGain ops;
    ops.Setup(2, 48000, kN);
    struct Case {
        double decibels;
        float factor;
        int32_t maxChannels;
        float first, second; // expected multipliers of the two channels
    };
    // The level is 10^(dB / 20) times the factor, so 0 dB with a factor of 0.5 is no unity case.
    // At -6 dB and a factor of 2 the gain is 2 × 0.501 ≈ 1.002; the channel limit of 1 leaves the
    // second output at its initial 0.
    for (const Case& c : {Case{0, 1, 2147483647, 1, 1}, Case{1, 1, 2147483647, 1.1220185f, 1.1220185f},
                          Case{0, 0.5f, 2147483647, 0.5f, 0.5f}, Case{-6, 2, 1, 2 * 0.50118723f, 0}}) {
        Plain gain(c.decibels, -24, 24);
        Channels in({{1, 2}, {-3}}), out({{0}, {0}});
        ops.ApplyDecibelGain(nullptr, gain, in.Set(), out.Set(), kN, c.factor, c.maxChannels);
        for (int k = 0; k < kN; k++) {
            EXPECT_FLOAT_EQ(out.At(0, k), in.At(0, k) * c.first) << c.decibels << " " << k;
            EXPECT_FLOAT_EQ(out.At(1, k), in.At(1, k) * c.second) << c.decibels;
        }
    }
}

TEST(YBlockGainTests, ModulatedParametersAreReadPerSample) {
    YBlockGain ops;
    ops.Setup(2, 48000, kN);
    Reader reader;
    ops.SetModulationContext(&reader.context);
    Plain decibels(0, -24, 24), volume(1, 0, 2), position(0, -1, 1), mix(1, 0, 1);
    // Every pattern starts at the parameter's own block value and then leaves it. An operation
    // that wrongly used the block value would still pass at k = 0 but fail at k = 1.
    reader.Modulate(decibels, {0, 6, -6, 20});
    reader.Modulate(volume, {1, 0.5f, 2, 0});
    reader.Modulate(position, {0, 0.5f, -0.5f, 1});
    reader.Modulate(mix, {1, 0.25f, 0.5f, 0});

    Channels in({{1, -2, 0.5f, 3}, {2, 0.5f}}), out({{0.25f}, {0.25f}});
    ops.ApplyDecibelGain(nullptr, decibels, in.Set(), out.Set(), kN, 2.0f, 2147483647);
    for (int k = 0; k < kN; k++) {
        // At k = 3 the level is 20 dB, a gain of 10, doubled by the factor to 20, so the input of
        // 3 comes out as 60.
        const double g = std::pow(10.0, reader.ramps[&decibels][size_t(k % 4)] / 20) * 2;
        EXPECT_NEAR(out.At(0, k), in.At(0, k) * g, 1e-4) << k;
    }

    Channels added({{0.25f}, {0.25f}});
    ops.ApplyVolume(nullptr, volume, in.Set(), added.Set(), kN, true);
    for (int k = 0; k < kN; k++) {
        const double v = reader.ramps[&volume][size_t(k % 4)];
        // The volume is squared before use: at k = 1 a volume of 0.5 gives 0.25, and the output is
        // 0.25 + 0.5 × 0.25 = 0.375.
        EXPECT_FLOAT_EQ(added.At(1, k), float(0.25 + in.At(1, k) * v * v)) << k;
    }

    // Volume and position per sample follow the same law as the block values.
    Channels panned({{0}, {0}});
    ops.ApplyVolumeAndPan(nullptr, volume, position, in.Set(), panned.Set(), kN, false);
    for (int k = 0; k < kN; k++) {
        const double v = reader.ramps[&volume][size_t(k % 4)];
        double left, right;
        Mix(in.At(0, k), in.At(1, k), v * v, reader.ramps[&position][size_t(k % 4)], left, right);
        EXPECT_NEAR(panned.At(0, k), left, 1e-5) << k;
        EXPECT_NEAR(panned.At(1, k), right, 1e-5) << k;
    }

    // The per-sample mix has no skip at 1: it still lands on the wet signal.
    for (bool equalPower : {false, true}) {
        Channels dry({{1}, {2}}), wet({{-1, 0.5f}, {3}});
        // The wet buffer is both input and output, so the expected values need a copy from before
        // the call.
        const Channels wetBefore = wet;
        ops.ApplyDryWetMix(nullptr, mix, dry.Set(), wet.Set(), kN, equalPower);
        for (int k = 0; k < kN; k++) {
            const double m = reader.ramps[&mix][size_t(k % 4)];
            // The equal-power weights are the sine and cosine of one angle, so their squares add
            // up to 1: at a mix of 0.5 both are about 0.707, where the linear law has 0.5 and 0.5.
            const double kWet = equalPower ? std::sin(m * M_PI / 2) : m;
            const double kDry = equalPower ? std::cos(m * M_PI / 2) : 1 - m;
            EXPECT_NEAR(wet.At(0, k), wetBefore.At(0, k) * kWet + dry.At(0, k) * kDry, 1e-5)
                << equalPower << k;
        }
    }

    // Without a modulation, or with one whose block is constant, the block
    // value serves and nothing is rendered.
    Plain plain(0.5, 0, 2), still(0.5, 0, 2);
    // Modulation is enabled but no slot is given a source, so the block stays constant at 0.5,
    // which squares to a gain of 0.25.
    still.EnableModulation(reader);
    still.UpdateBlockValues();
    for (Plain* p : {&plain, &still}) {
        Channels scaled({{1}, {1}});
        ops.ApplyVolume(nullptr, *p, scaled.Set(), scaled.Set(), kN, false);
        EXPECT_FLOAT_EQ(scaled.At(0, 0), 0.25f);
        EXPECT_EQ(scaled.At(1, kN - 1), 0.25f);
    }
    EXPECT_EQ(reader.source.renders.count(&still), 0u);
}

TEST(YBlockGainTests, VolumeSquaresTheValueAndAddsOnRequest) {
    YBlockGain ops;
    ops.Setup(2, 48000, kN);
    struct Case {
        double volume;
        bool add;
        float expected; // from an input of 2 and an output of 1
    };
    // A volume of 0.5 gives 0.25 × 2 = 0.5, and 1.5 when added to the 1 already there. A volume of
    // 0 without adding must still write, replacing that 1 with silence.
    for (const Case& c : {Case{0.5, false, 0.5f}, Case{0.5, true, 1.5f}, Case{1, false, 2}, Case{1, true, 3},
                          Case{0, false, 0}}) {
        Plain volume(c.volume, 0, 2);
        Channels in({{2}, {2}}), out({{1}, {1}});
        ops.ApplyVolume(nullptr, volume, in.Set(), out.Set(), kN, c.add);
        for (int ch = 0; ch < 2; ch++) EXPECT_EQ(out.At(ch, 3), c.expected) << c.volume << " " << c.add;
    }
}

TEST(YBlockGainTests, VolumeAndPanPlacesTheStereoPair) {
    YBlockGain ops;
    ops.Setup(2, 48000, kN);
    Plain unity(1, 0, 2), half(0.5, 0, 2), position(0.5, -1, 1), leftHalf(-0.5, -1, 1), centre(0, -1, 1);
    struct Case {
        Plain* volume;
        Plain* position;
        bool add;
        float left, right; // from L = 1, R = 2 and outputs at 1 when adding
    };
    // In the last case the volume of 0.5 gives a level of 0.25. At position 0.5 the left output
    // gains 0.5 × 0.25 × 1 = 0.125 and the right one 0.25 × 2 + 0.125 = 0.625, both on top of 1.
    for (const Case& c : {Case{&unity, &position, false, 0.5f, 2.5f}, Case{&unity, &leftHalf, false, 2, 1},
                          Case{&half, &centre, false, 0.25f, 0.5f}, Case{&half, &centre, true, 1.25f, 1.5f},
                          Case{&unity, &centre, true, 2, 3}, Case{&half, &position, true, 1.125f, 1.625f}}) {
        const float start = c.add ? 1.0f : 0.0f;
        Channels in({{1}, {2}}), out({{start}, {start}});
        ops.ApplyVolumeAndPan(nullptr, *c.volume, *c.position, in.Set(), out.Set(), kN, c.add);
        EXPECT_FLOAT_EQ(out.At(0, 5), c.left)
            << c.volume->GetValue() << " " << c.position->GetValue() << c.add;
        EXPECT_FLOAT_EQ(out.At(1, 5), c.right)
            << c.volume->GetValue() << " " << c.position->GetValue() << c.add;
    }

    // A mono plug-in never reads the position.
    YBlockGain mono;
    mono.Setup(1, 48000, kN);
    Reader reader;
    mono.SetModulationContext(&reader.context);
    // The modulation makes a read of the position visible as a render. The output of 2 × 0.25 =
    // 0.5 depends on the volume alone; in stereo, position 1 would silence the left channel.
    reader.Modulate(position, {1});
    Channels in({{2}}), out({{0}});
    mono.ApplyVolumeAndPan(nullptr, half, position, in.Set(), out.Set(), kN, false);
    EXPECT_EQ(reader.source.renders.count(&position), 0u);
    EXPECT_EQ(out.At(0, 0), 0.5f);
}

TEST(YBlockGainTests, DryWetMixWeighsBothLaws) {
    YBlockGain ops;
    ops.Setup(2, 48000, kN);
    struct Case {
        double mix;
        bool equalPower;
        float wetWeight, dryWeight;
    };
    // The ends give pure dry under both laws. At a linear mix of 0.25 the first channel becomes -1
    // × 0.25 + 3 × 0.75 = 2.
    for (const Case& c : {Case{0, false, 0, 1}, Case{0, true, 0, 1}, Case{0.25, false, 0.25f, 0.75f},
                          Case{0.5, true, 0.70710677f, 0.70710677f}}) {
        Plain mix(c.mix, 0, 1);
        Channels dry({{3}, {1}}), wet({{-1}, {0.5f}});
        const Channels wetBefore = wet;
        ops.ApplyDryWetMix(nullptr, mix, dry.Set(), wet.Set(), kN, c.equalPower);
        for (int ch = 0; ch < 2; ch++)
            EXPECT_FLOAT_EQ(wet.At(ch, 2), wetBefore.At(ch, 2) * c.wetWeight + dry.At(ch, 2) * c.dryWeight)
                << c.mix << " " << c.equalPower;
    }
}

TEST(YBlockGainTests, GainToFollowsTheRampAndTheAddFlag) {
    struct Case {
        double g0, d;
        bool add;
        float first, last; // from a source of 2 and a destination of 1, samples 0 and 3
    };
    // The gain at sample k is g0 + k × d. From 1 with a step of 0.25 it is 1.75 at sample 3, so a
    // source of 2 gives 3.5, or 4.5 when added to 1. A gain of 0 leaves the destination alone when
    // adding and clears it otherwise.
    for (const Case& c : {Case{1, 0, false, 2, 2}, Case{0.5, 0, false, 1, 1}, Case{1, 0.25, false, 2, 3.5f},
                          Case{0.5, 0, true, 2, 2}, Case{0, 0, true, 1, 1}, Case{1, 0.25, true, 3, 4.5f},
                          Case{0, 0, false, 0, 0}}) {
        std::vector<float> source(4, 2), destination(4, 1);
        YBlockGain::ApplyGainTo(source.data(), destination.data(), 4, c.g0, c.d, c.add);
        EXPECT_FLOAT_EQ(destination[0], c.first) << c.g0 << " " << c.d << " " << c.add;
        EXPECT_FLOAT_EQ(destination[3], c.last) << c.g0 << " " << c.d << " " << c.add;
    }
}

TEST(YBlockGainTests, GainRampsMoveOncePerChangeAndRaiseToThePower) {
    YBlockGain ops;
    ops.Setup(2, 48000, kN);
    LinearGain gain(1, 0, 4);
    gain.SetCurrent(2);
    Channels buffers({{1}, {1}});
    // The step is (2 - 1) / 4 = 0.25, so the last sample gets 1.75. The target of 2 is first
    // reached by the next block, which makes consecutive blocks join without a repeated value.
    ops.ApplyGainRamp(gain, buffers.Set(), 4, 1);
    for (int k = 0; k < 4; k++) EXPECT_FLOAT_EQ(buffers.At(0, k), 1 + 0.25f * float(k)) << k;
    // Held at 2 from then on.
    Channels held({{1}, {1}});
    ops.ApplyGainRamp(gain, held.Set(), 4, 1);
    EXPECT_EQ(held.At(1, 3), 2.0f);

    LinearGain squared(1, 0, 4);
    squared.SetCurrent(2);
    Channels raised({{1}, {1}});
    // Only the end points are raised to the power; the gain between them is a straight line. At k
    // = 2 it is 2.5, not 1.5 squared = 2.25.
    ops.ApplyExponentialGainRamp(squared, raised.Set(), 4, 1, 2); // from 1 to 4 in four samples
    for (int k = 0; k < 4; k++) EXPECT_FLOAT_EQ(raised.At(0, k), 1 + 0.75f * float(k)) << k;
    Channels still({{1}, {1}});
    ops.ApplyExponentialGainRamp(squared, still.Set(), 4, 1, 2);
    EXPECT_FLOAT_EQ(still.At(0, 0), 4);

    // The argument scales the ramp; ApplyGain asks once for every channel.
    LinearGain scaled(1, 0, 4);
    scaled.SetCurrent(3);
    Channels in({{1}, {2}}), out({{5}, {6}});
    // The ramp from 1 to 3 is scaled to 0.5 to 1.5, so the gain at sample 2 is 1 and the outputs
    // are 5 + 1 = 6 and 6 + 2 = 8. If the second channel asked for the ramp again it would find it
    // already finished at 1.5 and end at 9.
    ops.ApplyGain(scaled, in.Set(), out.Set(), 4, 0.5, true);
    for (int ch = 0; ch < 2; ch++)
        EXPECT_FLOAT_EQ(out.At(ch, 2), 5 + float(ch) + (1 + float(ch)) * (0.5f + 0.25f * 2)) << ch;
    // The ramp start keeps the parameter's own value; the factor of 0.5 is not part of it.
    EXPECT_EQ(scaled.GetRampStart(), 3);
}

TEST(YBlockGainTests, StereoPanRampsThePositionInsideTheRange) {
    YBlockGain ops;
    ops.Setup(2, 48000, kN);
    LinearGain gain(1, 0, 4);
    Plain position(0.4, -1, 1);
    // The offset of 0.5 is added to both ends of the movement: 0.4 becomes 0.9, and 0.9 becomes
    // 1.4, which is then limited to 1.
    position.SetCurrent(0.9);
    Channels in({{1, 0.5f, -1, 2}, {0.5f, 3}}), out({{0}, {0}});
    ops.ApplyStereoPan(gain, position, in.Set(), out.Set(), 4, 1, 0.5, false);
    // With the offset the movement starts at 0.9 and stops at 1: 0.1 over the block.
    for (int k = 0; k < 4; k++) {
        double left, right;
        Mix(in.At(0, k), in.At(1, k), 1, 0.9 + 0.025 * k, left, right);
        EXPECT_NEAR(out.At(0, k), left, 1e-6) << k;
        EXPECT_NEAR(out.At(1, k), right, 1e-6) << k;
    }
    // The position is remembered without the offset. Otherwise the next call would add the offset
    // to a value that already contains it.
    EXPECT_EQ(position.GetRampStart(), 0.9);

    // Held: the position with its offset, clamped.
    Channels again({{0}, {0}});
    ops.ApplyStereoPan(gain, position, in.Set(), again.Set(), 4, 1, 0.5, false);
    // At position 1 the left output is silent and the right one carries both inputs, 0.5 + 1 =
    // 1.5.
    EXPECT_NEAR(again.At(0, 0), 0, 1e-7);
    EXPECT_NEAR(again.At(1, 0), in.At(1, 0) + in.At(0, 0), 1e-6);

    // At the centre (and on a mono plug-in) it is ApplyGain.
    YBlockGain mono;
    mono.Setup(1, 48000, kN);
    for (YBlockGain* target : {&ops, &mono}) {
        // Two equal gains instead of one, because the first call moves the ramp start to 2; with a
        // shared parameter the second call would hold at 2 instead of ramping from 1.
        LinearGain first(1, 0, 4), second(1, 0, 4);
        first.SetCurrent(2);
        second.SetCurrent(2);
        Plain centre(0, -1, 1);
        Channels panned({{0.5f}, {0.5f}}), gained({{0.5f}, {0.5f}});
        target->ApplyStereoPan(first, centre, in.Set(), panned.Set(), 4, 1, 0, true);
        target->ApplyGain(second, in.Set(), gained.Set(), 4, 1, true);
        EXPECT_TRUE(BitIdentical(panned, gained));
    }
}

TEST(YBlockGainTests, PanAndPanWithGainKeepTheCentreAndApplyTheLevel) {
    YBlockGain ops;
    ops.Setup(2, 48000, kN);
    // The offset makes a level of 6 the unity gain, while a level of 0 leaves a gain of about
    // 0.501.
    const double quiet = std::pow(10.0, -6.0 / 20); // a level of 0 dB after the 6 dB pan-law offset
    Plain unityLevel(6, -24, 24), lowLevel(0, -24, 24);
    struct Case {
        Plain* level; // null: ApplyPan
        double position;
        bool add;
        double left, right; // from L = 1, R = 2 over outputs of 1 when adding
    };
    for (const Case& c :
         {Case{nullptr, 0, false, 1, 2}, Case{nullptr, 0, true, 2, 3}, Case{nullptr, 1, false, 0, 3},
          Case{&unityLevel, -1, false, 3, 0}, Case{&lowLevel, 0, false, quiet, 2 * quiet},
          Case{&lowLevel, 0.5, false, 0.5 * quiet, 3 * quiet},
          Case{&lowLevel, 0.5, true, 1 + 0.5 * quiet, 1 + 3 * quiet}}) {
        Plain position(c.position, -1, 1);
        std::vector<float> inL(kN, 1), inR(kN, 2), outL(kN, c.add ? 1.0f : 0.0f),
            outR(kN, c.add ? 1.0f : 0.0f);
        if (c.level)
            ops.ApplyPanWithGain(*c.level, position, inL.data(), inR.data(), outL.data(), outR.data(), kN,
                                 c.add);
        else
            ops.ApplyPan(position, inL.data(), inR.data(), outL.data(), outR.data(), kN, c.add);
        EXPECT_NEAR(outL[3], c.left, 1e-6) << c.position << " " << c.add;
        EXPECT_NEAR(outR[3], c.right, 1e-6) << c.position << " " << c.add;
    }

    // A moving balance ramps from the last applied position.
    Plain moving(0, -1, 1);
    moving.SetCurrent(1);
    std::vector<float> inL(4, 1), inR(4, 1), outL(4), outR(4);
    ops.ApplyPanWithGain(lowLevel, moving, inL.data(), inR.data(), outL.data(), outR.data(), 4, false);
    for (int k = 0; k < 4; k++) {
        // The position moves by 0.25 per sample from 0 towards 1. With equal inputs of 1, sample 2
        // gets half the level on the left and one and a half times the level on the right.
        EXPECT_NEAR(outL[size_t(k)], (1 - 0.25 * k) * quiet, 1e-6) << k;
        EXPECT_NEAR(outR[size_t(k)], (1 + 0.25 * k) * quiet, 1e-6) << k;
    }
    EXPECT_EQ(moving.GetRampStart(), 1);
}

TEST(YBlockGainTests, StereoWidthPlacesEachInputEvenInPlace) {
    YBlockGain ops;
    ops.Setup(2, 48000, kN);
    struct Case {
        double leftPosition, rightPosition;
        bool inPlace, add;
        float left, right; // from L = 1, R = 4 (outputs of 1 when adding)
    };
    // An input at position p goes to the left by (1 - p) / 2 and to the right by (1 + p) / 2. With
    // positions 0 and 1, the 1 splits into 0.5 and 0.5 and the 4 goes right, giving 0.5 and 4.5.
    // Positions 1 and -1 swap the channels; in place this works only if both inputs are read
    // before either output is written, or the 4 would end up on both sides.
    for (const Case& c : {Case{-1, 1, false, false, 1, 4}, Case{-1, 1, false, true, 2, 5},
                          Case{0, 0, false, false, 2.5f, 2.5f}, Case{1, -1, true, false, 4, 1},
                          Case{1, -1, false, true, 5, 2}, Case{0, 1, true, false, 0.5f, 4.5f}}) {
        Plain leftPosition(c.leftPosition, -1, 1), rightPosition(c.rightPosition, -1, 1);
        Channels in({{1}, {4}}), out({{1}, {1}});
        Channels& target = c.inPlace ? in : out;
        ops.ApplyStereoWidth(leftPosition, rightPosition, in.Set(), target.Set(), kN, c.add);
        EXPECT_FLOAT_EQ(target.At(0, 2), c.left)
            << c.leftPosition << " " << c.rightPosition << c.inPlace << c.add;
        EXPECT_FLOAT_EQ(target.At(1, 2), c.right)
            << c.leftPosition << " " << c.rightPosition << c.inPlace << c.add;
    }

    // A moving position ramps from where the last block left it.
    Plain leftPosition(-1, -1, 1), rightPosition(1, -1, 1);
    // Only the left position moves, from -1 to 0. The right input is silent, so the output shows
    // the placement of the left input alone.
    leftPosition.SetCurrent(0);
    std::vector<float> inL(4, 1), inR(4, 0), outL(4), outR(4);
    const float* source[2] = {inL.data(), inR.data()};
    float* destination[2] = {outL.data(), outR.data()};
    ops.ApplyStereoWidth(leftPosition, rightPosition, source, destination, 4, false);
    for (int k = 0; k < 4; k++) {
        double left, right;
        // One input at position p equals the same signal on both sides at half level. At k = 2 the
        // position is -0.5, which gives 0.75 on the left and 0.25 on the right.
        Mix(1, 1, 0.5, -1 + 0.25 * k, left, right);
        EXPECT_NEAR(outL[size_t(k)], left, 1e-6) << k;
        EXPECT_NEAR(outR[size_t(k)], right, 1e-6) << k;
    }
    EXPECT_EQ(leftPosition.GetRampStart(), 0);

    // Not stereo: the channels pass, added when asked.
    YBlockGain mono;
    mono.Setup(1, 48000, kN);
    Channels in({{2}}), out({{1}});
    mono.ApplyStereoWidth(leftPosition, rightPosition, in.Set(), out.Set(), kN, true);
    EXPECT_EQ(out.At(0, 0), 3);
}

struct PostCounter : YEventReceiver {
    // Empty because the test looks at the number of pending posts and never needs one delivered.
    void On(YParameterEventRecord*) {}
};

TEST(YBlockGainTests, MetersFallAndClampAndPostOnce) {
    YBlockGain ops;
    ops.Setup(2, 48000, kN);
    struct Case {
        int kind; // 0 exponential, 1 linear, 2 gain reduction
        double old, x;
        int32_t n;
        double expected;
    };
    // The exponential meter jumps up at once, as from 0.2 to 0.5, and falls to 1/e in one second.
    // The linear one falls by 40 in one second, from 50 to 10, but stops at the input (45) and at
    // the range's ends (0 and 100). The gain reduction meter shows 20 × log10(x), and an input of
    // 0, whose logarithm has no finite value, lands on the minimum of -100.
    for (const Case& c :
         {Case{0, 1, 0, 48000, 1 / M_E}, Case{0, 0.2, 0.5, 64, 0.5}, Case{1, 50, 0, 48000, 10},
          Case{1, 50, 45, 48000, 45}, Case{1, 30, 0, 48000, 0}, Case{2, -6, 0, 64, -100},
          Case{2, 0, 0.5, 64, 20 * std::log10(0.5)}, Case{0, 2, 0, 0, 2}, Case{1, 50, 150, 1, 100}}) {
        Plain meter(c.old, c.kind == 2 ? -100 : 0, c.kind == 2 ? 0 : 100);
        PostCounter counter;
        meter.changePosted.ConnectMethod(&counter, &PostCounter::On);
        if (c.kind == 0) ops.UpdateMeterExponential(meter, c.x, c.n);
        if (c.kind == 1) ops.UpdateMeterLinear(meter, c.x, c.n);
        if (c.kind == 2) ops.UpdateGainReductionMeter(meter, c.x, c.n);
        // A second update of zero samples must neither move the value nor add another pending
        // post.
        if (c.kind == 1) ops.UpdateMeterLinear(meter, c.x, 0);
        EXPECT_NEAR(meter.GetValue(), c.expected, 1e-9) << c.kind << " " << c.old << " " << c.x;
        // The current value moves along with the value, so no ramp is left between them.
        EXPECT_EQ(meter.GetCurrentValue(), meter.GetValue()) << c.kind;
        EXPECT_TRUE(meter.Member().IsSet());
        EXPECT_TRUE(meter.IsCurrentSet());
        EXPECT_EQ(meter.changePosted.PendingCount(), 1) << c.kind;
        // The counter is destroyed before the meter, so the pending post is withdrawn while its
        // receiver still exists.
        meter.changePosted.CancelPending();
    }

    // With no processing rate the exponential meter jumps and the linear one too.
    YBlockGain idle;
    Plain exponential(0.8, 0, 1), linear(0.8, 0, 1);
    idle.UpdateMeterExponential(exponential, 0.1, 16);
    idle.UpdateMeterLinear(linear, 0.1, 16);
    EXPECT_EQ(exponential.GetValue(), 0.1);
    EXPECT_EQ(linear.GetValue(), 0.1);
}

} // namespace YBlockGainTestsDetail
