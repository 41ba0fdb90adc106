#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

#include "plugin/core/YChannelModes.h"
#include "plugin/core/YSurroundSettings.h"

namespace YChannelModesTestsDetail {

// Also handed to the stage as its maximum block size, so RunBlock always processes a full block.
// At 8 the ramp fraction k / 16 ends at 7/16, which keeps neighbouring channels from sharing a
// value.
constexpr int32_t kN = 8;

// The plug-in side: delay lines of a fixed length and a record of the
// channels handed to ProcessBypassed.
struct Host : YChannelModeHost {
    int32_t delay = 0;
    std::vector<std::deque<float>> lines;
    std::vector<const float*> bypassed;

    // Fills the lines with zeros, so the first length samples out are silent and input follows
    // after that. A Host on which this was never called reports zero lines.
    void MakeLines(int32_t count, int32_t length) {
        delay = length;
        lines.assign(size_t(count), std::deque<float>(size_t(length), 0.0f));
    }
    int32_t GetModeDelayLineCount() const override { return int32_t(lines.size()); }
    // Pushing before popping keeps the queue at its length and lets a line of length 0 return its
    // input at once. With length 3 the outputs are 0, 0, 0, input[0], input[1]. Each input sample
    // is read before the output is written, so both may be the same buffer.
    void RunModeDelayLine(int32_t line, const float* input, float* output, int32_t n) override {
        std::deque<float>& held = lines[size_t(line)];
        for (int32_t k = 0; k < n; k++) {
            held.push_back(input[k]);
            output[k] = held.front();
            held.pop_front();
        }
    }
    // Keeps the pointer and leaves the samples untouched, so the expected outputs are what the
    // stage itself wrote. Calls with another flag are not recorded.
    void ProcessBypassed(float* channel, int32_t, int32_t flag) override {
        if (flag == 1) bypassed.push_back(channel);
    }
};

// Channel buffers of kN samples, bus-major, with their pointer array.
struct Buffers {
    std::vector<std::vector<float>> data;
    std::vector<float*> pointers;
    explicit Buffers(int32_t count) : data(size_t(count), std::vector<float>(kN, 0.0f)) {
        for (std::vector<float>& channel : data) pointers.push_back(channel.data());
    }
    // A memberwise copy would take over pointers into the other object's vectors. Rebuilding them
    // gives the copy its own storage, which the snapshots taken before a block rely on.
    Buffers(const Buffers& other) : data(other.data) {
        for (std::vector<float>& channel : data) pointers.push_back(channel.data());
    }
    float* const* Set() { return pointers.data(); }
    // Channel c holds base + c + k / 16 at sample k, so every sample tells its source.
    static Buffers Ramps(int32_t count, float base) {
        // Ramps(6, 1) holds 1 + 4 + 3/16 = 5.1875 in channel 4 at sample 3. Sixteenths are exact
        // in a float, so tests can compare with EXPECT_EQ.
        Buffers buffers(count);
        for (int32_t c = 0; c < count; c++)
            for (int32_t k = 0; k < kN; k++)
                buffers.data[size_t(c)][size_t(k)] = base + float(c) + float(k) / 16;
        return buffers;
    }
};

// One block: the input steps, a processing that multiplies the channels it
// sees by gain, and the output stage.
void RunBlock(YChannelModeStage& stage, Host& host, float* const* in, float* const* out, int32_t buses,
              float gain, std::vector<const float*>* seen = nullptr) {
    // The stage can point these at arrays of its own: in the surround test slots 0 to 2 lead to
    // input channels 0, 1 and 4. The processing must therefore read them after TransformInputs,
    // not in and out.
    float* const* inputs = in;
    float* const* outputs = out;
    stage.PrepareInputs(inputs, outputs, kN);
    stage.TransformInputs(inputs, outputs, kN, host);
    // With zero buses the loop reads nothing, which is what allows a null in.
    for (int32_t b = 0; b < buses; b++)
        for (int32_t c = 0; c < stage.GetProcessingChannelCount(); c++) {
            // Buses lie a stride apart, not a processing count apart: mid only has one processing
            // channel but a stride of 2, so a second bus would start at slot 2.
            const int32_t slot = b * stage.GetStride() + c;
            if (seen) seen->push_back(inputs[slot]);
            for (int32_t k = 0; k < kN; k++) outputs[slot][k] = inputs[slot][k] * gain;
        }
    stage.RestoreOutputs(inputs, outputs, kN, host);
}

YChannelModeSetup StereoSetup(int32_t mode) {
    YChannelModeSetup setup;
    setup.channelMode = mode;
    setup.maxBlockSize = kN;
    return setup;
}

TEST(YChannelModesTests, NamesAreFoundWithoutRegardToCase) {
    // The round trip from index to name and back also fails if two modes share a name.
    for (int32_t mode = 0; mode < YChannelModes::kCount; mode++)
        EXPECT_EQ(YChannelModes::Find(YChannelModes::GetName(mode)), mode) << mode;
    EXPECT_EQ(YChannelModes::Find(YString("left + right (NEG)")), 6);
    EXPECT_EQ(YChannelModes::Find(YString("Middle")), -1);
    EXPECT_EQ(YChannelModes::GetName(13), "");
    EXPECT_EQ(YChannelModes::GetName(8), "Right & zero Left");
    EXPECT_TRUE(YChannelModes::GetInfo(10).midSide);
    // An index out of range yields a two-channel info rather than failing.
    EXPECT_EQ(YChannelModes::GetInfo(-1).modeChannels, 2);
}

TEST(YChannelModesTests, SetupDerivesTheChannelCounts) {
    // The first fields are the request, the last four what Setup must make of it. With 6 channels
    // and "235" switched off, 6 stay routed while 0, 1 and 4 are processed, giving 3. Ambisonics
    // order n needs (n + 1) squared channels: index 1 is order 2 and routes 9, index 2 is order 3
    // and routes 16.
    struct Case {
        int32_t mode, defaultChannels, channels, orderIndex;
        // One digit per channel, so a row can name channels 0 to 9.
        const char* disabled; // channels switched off in the surround settings
        bool child;
        int32_t effective, routed, processing, stride;
    };
    for (const Case& c : {
             Case{3, 2, 2, 0, "", false, 3, 2, 1, 2},        // mid only
             Case{5, 2, 2, 0, "", false, 5, 2, 2, 2},        // mid and side
             Case{1, 2, 1, 0, "", false, 1, 1, 1, 2},        // a mono bus in a one-part mode
             Case{11, 2, 2, 0, "", false, 0, 2, 2, 2},       // no surround for a stereo plug-in
             Case{11, 8, 6, 0, "235", false, 11, 6, 3, 6},   // three of six channels
             Case{11, 8, 10, 0, "", false, 11, 8, 8, 10},    // at most eight routed
             Case{12, 16, 16, 1, "", false, 12, 9, 9, 16},   // second order
             Case{12, 16, 16, 2, "", false, 12, 16, 16, 16}, // third order
             Case{11, 8, 3, 0, "012", false, 11, 3, 1, 3},   // none enabled: channel 0
             Case{11, 8, 6, 0, "", true, 11, 6, 6, 8},       // a child keeps its parent's stride
         }) {
        YSurroundSettings settings;
        settings.Resize(c.channels);
        settings.SetAmbisonicsOrderIndex(c.orderIndex);
        for (const char* d = c.disabled; *d; d++) settings.SetChannelEnabled(*d - '0', false);
        YChannelModeSetup setup = StereoSetup(c.mode);
        setup.defaultChannelCount = c.defaultChannels;
        setup.channelCount = c.channels;
        setup.child = c.child;
        // Set for all rows, yet it counts for the child alone: six channels give a stride of 8
        // there and 6 in the row that is no child.
        setup.parentStride = 8;
        YChannelModeStage stage;
        stage.Setup(setup, settings);
        EXPECT_EQ(stage.GetEffectiveMode(), c.effective) << c.mode << " " << c.channels;
        EXPECT_EQ(stage.GetRoutedChannelCount(), c.routed) << c.mode << " " << c.channels;
        EXPECT_EQ(stage.GetProcessingChannelCount(), c.processing) << c.mode << " " << c.channels;
        EXPECT_EQ(stage.GetStride(), c.stride) << c.mode << " " << c.channels;
    }
}

TEST(YChannelModesTests, StereoModesEncodeProcessAndRestoreThePair) {
    struct Case {
        int32_t mode;
        float gain, left, right; // processing gain and input pair
        float outLeft, outRight; // expected output pair
    };
    // m = (L + R) / 2 and s = (L - R) / 2; with L = 3, R = 1: m = 2, s = 1.
    for (const Case& c : {
             // A gain of 2 tells the processed part from the dry one. Mode 3 doubles m to 4 and
             // leaves s at 1, giving 5 and 3; mode 4 leaves m at 2 and doubles s to 2, giving 4
             // and 0. Mode 5 doubles both, 4 + 2 and 4 - 2, and so lands on the same pair as mode
             // 0.
             Case{0, 2, 3, 1, 6, 2},
             Case{1, 2, 3, 1, 6, 1},
             Case{2, 2, 3, 1, 3, 2},
             Case{3, 2, 3, 1, 5, 3}, // 2m + s, 2m - s
             Case{3, 1, 1, 0, 1, 0}, // identity gives the input back
             Case{4, 2, 3, 1, 4, 0}, // m + 2s, m - 2s
             Case{5, 2, 3, 1, 6, 2},
             Case{6, 2, 3, 1, 6, -2},
             Case{7, 2, 3, 1, 6, 0},
             Case{8, 2, 3, 1, 0, 2},
             Case{9, 2, 3, 1, 4, 4},   // 2m both
             Case{10, 2, 3, 1, 2, -2}, // 2s, -2s
             Case{10, 1, 0.5f, 0.5f, 0, 0},
         }) {
        // In place, the processing overwrites the memory the input came from, so the dry part has
        // to survive that to reach the output.
        for (bool inPlace : {false, true}) {
            YSurroundSettings settings;
            // A new stage and Host for each round keep the bypass record from carrying over.
            YChannelModeStage stage;
            stage.Setup(StereoSetup(c.mode), settings);
            Host host;
            Buffers in(2), out(2);
            for (int32_t k = 0; k < kN; k++) {
                in.data[0][size_t(k)] = c.left;
                in.data[1][size_t(k)] = c.right;
            }
            const Buffers before = in;
            Buffers& target = inPlace ? in : out;
            RunBlock(stage, host, in.Set(), target.Set(), 1, c.gain);
            EXPECT_FLOAT_EQ(target.data[0][5], c.outLeft) << c.mode << " " << inPlace;
            EXPECT_FLOAT_EQ(target.data[1][5], c.outRight) << c.mode << " " << inPlace;
            if (!inPlace) {
                EXPECT_EQ(in.data, before.data) << c.mode; // the host's input stays as it was
            }
            // The one-part modes hand the bypassed channel's output to the plug-in.
            const bool onePart = YChannelModes::GetInfo(c.mode).modeChannels == 1;
            // Must stop the test on a mismatch, because element 0 is read next.
            ASSERT_EQ(host.bypassed.size(), onePart ? 1u : 0u) << c.mode;
            if (onePart) {
                const bool leftBypassed = c.mode == 2 || c.mode == 8 || c.mode == 4 || c.mode == 10;
                EXPECT_EQ(host.bypassed[0], target.pointers[leftBypassed ? 0 : 1]) << c.mode;
            }
        }
    }
}

TEST(YChannelModesTests, TheUnprocessedPartPassesThroughTheDelayLines) {
    for (int32_t mode : {1, 3}) {
        YSurroundSettings settings;
        YChannelModeStage stage;
        stage.Setup(StereoSetup(mode), settings);
        Host host;
        host.MakeLines(1, 3);
        Buffers in = Buffers::Ramps(2, 0), out(2);
        RunBlock(stage, host, in.Set(), out.Set(), 1, 1);
        for (int32_t k = 0; k < kN; k++) {
            // Mode 1: the right channel itself; mode 3: the side, rebuilt around the undelayed mid.
            const float dryRight = k < 3 ? 0.0f : in.data[1][size_t(k - 3)];
            const float dryLeft = k < 3 ? 0.0f : in.data[0][size_t(k - 3)];
            if (mode == 1) {
                EXPECT_EQ(out.data[0][size_t(k)], in.data[0][size_t(k)]) << k;
                EXPECT_EQ(out.data[1][size_t(k)], dryRight) << k;
            } else {
                // At k = 4 the inputs are 0.25 and 1.25, so mid is 0.75; the side comes from k = 1
                // and is -0.5, giving 0.25 and 1.25 again. The ramps differ by a constant 1, so
                // the delay shows in the first three samples: at k = 0 the side is still 0 and
                // both outputs are 0.5.
                const float mid = (in.data[0][size_t(k)] + in.data[1][size_t(k)]) / 2;
                const float side = (dryLeft - dryRight) / 2;
                EXPECT_FLOAT_EQ(out.data[0][size_t(k)], mid + side) << k;
                EXPECT_FLOAT_EQ(out.data[1][size_t(k)], mid - side) << k;
            }
        }
    }

    // Without an input bus the bypassed channel is silent.
    YSurroundSettings settings;
    YChannelModeStage stage;
    YChannelModeSetup setup = StereoSetup(1);
    setup.inputBusCount = 0;
    stage.Setup(setup, settings);
    Host host;
    // The output starts with non-zero ramps, so zeros in channel 1 prove that the stage cleared
    // it.
    Buffers out = Buffers::Ramps(2, 5);
    RunBlock(stage, host, nullptr, out.Set(), 0, 1);
    EXPECT_EQ(out.data[1], std::vector<float>(kN, 0.0f));
}

TEST(YChannelModesTests, SurroundProcessesTheEnabledChannelsAndAppliesVolumes) {
    YSurroundSettings settings;
    settings.Resize(6);
    for (int32_t c : {2, 3, 5}) settings.SetChannelEnabled(c, false);
    // Channel 3 is switched off and channel 1 is processed, so the two volumes cover both the dry
    // and the processed path.
    settings.SetVolume(3, 0.5);
    settings.SetVolume(1, 0.25);
    YChannelModeSetup setup = StereoSetup(YChannelModes::kSurround);
    setup.defaultChannelCount = 8;
    setup.channelCount = 6;
    YChannelModeStage stage;
    stage.Setup(setup, settings);
    ASSERT_EQ(stage.GetProcessingChannelCount(), 3);

    Host host;
    host.MakeLines(6, 2);
    Buffers in = Buffers::Ramps(6, 1), out(6);
    std::vector<const float*> seen;
    RunBlock(stage, host, in.Set(), out.Set(), 1, 2, &seen);
    // The enabled channels are packed into consecutive slots by pointer: the processing sees the
    // input buffers themselves, not copies.
    EXPECT_EQ(seen, (std::vector<const float*>{in.pointers[0], in.pointers[1], in.pointers[4]}));
    for (int32_t k = 0; k < kN; k++) {
        const size_t s = size_t(k);
        EXPECT_EQ(out.data[0][s], 2 * in.data[0][s]) << k;
        // At k = 0 channel 1 holds 2, doubled to 4 and scaled to 1. Factors that are powers of two
        // keep the comparison exact.
        EXPECT_EQ(out.data[1][s], 0.25f * 2 * in.data[1][s]) << k;
        EXPECT_EQ(out.data[4][s], 2 * in.data[4][s]) << k;
        for (int32_t c : {2, 3, 5}) {
            const float dry = k < 2 ? 0.0f : in.data[size_t(c)][s - 2];
            // Channel 3 at k = 2 gets sample 0, which is 4, at half volume: 2. The first two
            // samples are the zeros the lines began with.
            EXPECT_EQ(out.data[size_t(c)][s], c == 3 ? 0.5f * dry : dry) << c << " " << k;
        }
    }

    // Every channel enabled: nothing is gathered, the volumes still apply.
    for (int32_t c : {2, 3, 5}) settings.SetChannelEnabled(c, true);
    // The stage is set up again after the settings change. The Host's lines still hold samples of
    // the earlier block, which do not matter once no channel is bypassed.
    stage.Setup(setup, settings);
    Buffers all = Buffers::Ramps(6, 1);
    const Buffers before = all;
    RunBlock(stage, host, all.Set(), all.Set(), 1, 1);
    EXPECT_EQ(all.data[0], before.data[0]);
    EXPECT_FLOAT_EQ(all.data[3][4], 0.5f * before.data[3][4]);
}

TEST(YChannelModesTests, AmbisonicsLeavesChannelsBeyondTheStreamAlone) {
    YSurroundSettings settings;
    settings.Resize(16);
    settings.SetAmbisonicsOrderIndex(1);
    YChannelModeSetup setup = StereoSetup(YChannelModes::kAmbisonics);
    setup.defaultChannelCount = 16;
    setup.channelCount = 16;
    YChannelModeStage stage;
    stage.Setup(setup, settings);
    Host host;
    Buffers in = Buffers::Ramps(16, 0), out(16);
    std::vector<const float*> seen;
    RunBlock(stage, host, in.Set(), out.Set(), 1, 2, &seen);
    ASSERT_EQ(seen.size(), 9u);
    for (size_t c = 0; c < 9; c++) EXPECT_EQ(seen[c], in.pointers[c]) << c;
    // Input channel 12 starts at 12, so a stage that passed it through would leave non-zero
    // samples here.
    EXPECT_EQ(out.data[12], std::vector<float>(kN, 0.0f)); // routed elsewhere, not by the mode
}

} // namespace YChannelModesTestsDetail
