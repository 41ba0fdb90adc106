#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AudioFile.h"
#include "DemoSignal.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YTestPaths.h"

// The demo rendered through the real product, as the README's main command
// renders it: the loud bursts come out with clearly less gain than the quiet
// passages, and the figures it prints say so.

namespace {

// dB of the RMS of both channels over frames [first, first + count).
double WindowDecibels(const AudioBuffer& audio, size_t first, size_t count) {
    double sum = 0;
    for (const auto& channel : audio.channels)
        for (size_t i = first; i < first + count; ++i) sum += double(channel[i]) * channel[i];
    return 10.0 * std::log10(std::max(sum / double(count * audio.channels.size()), 1e-20));
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The output of the product for input, rendered by ostrel-render as the
// README's main command renders; empty when the render failed.
// options go to ostrel-render as they stand.
AudioBuffer RenderThroughTheProduct(YTemporaryFolder& folder, const AudioBuffer& input,
                                    const std::string& options = std::string()) {
    WriteWaveFile(folder.PathOf("in.wav"), input);
    const std::string command = "'" + YTestBuildPath("tools/ostrel-render/ostrel-render") + "' --bundle '" +
                                YTestBundlePath() + "' -i '" + folder.PathOf("in.wav") + "' -o '" +
                                folder.PathOf("out.wav") + "' " + options + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return AudioBuffer();
    return ReadWaveFile(folder.PathOf("out.wav"));
}

// Four seconds of a 100 Hz sine at -1 dBFS peak on both channels: all of it
// in the multiband saturator's lowest band.
AudioBuffer LowSine() {
    AudioBuffer sine;
    sine.sampleRate = 48000;
    sine.channels.assign(2, std::vector<float>(4 * 48000));
    for (size_t i = 0; i < sine.channels[0].size(); ++i)
        sine.channels[0][i] = sine.channels[1][i] =
            0.9f * float(std::sin(2.0 * M_PI * 100.0 * double(i) / 48000.0));
    return sine;
}

// What is left of each 100 ms window of the left channel besides its 100 Hz
// sine, in dB below that sine, from the second second on (a least-squares
// fit of the sine's two phases in each window).
std::vector<double> ResidualBelowTheSine(const AudioBuffer& audio) {
    std::vector<double> residuals;
    const std::vector<float>& x = audio.channels[0];
    constexpr size_t kWindow = 4800;
    const double w = 2.0 * M_PI * 100.0 / 48000.0;
    for (size_t first = 48000; first + kWindow <= x.size(); first += kWindow) {
        double ss = 0, cc = 0, sc = 0, xs = 0, xc = 0;
        for (size_t i = first; i < first + kWindow; ++i) {
            const double s = std::sin(w * double(i)), c = std::cos(w * double(i));
            ss += s * s, cc += c * c, sc += s * c, xs += x[i] * s, xc += x[i] * c;
        }
        const double det = ss * cc - sc * sc;
        const double a = (xs * cc - xc * sc) / det, b = (xc * ss - xs * sc) / det;
        double rest = 0;
        for (size_t i = first; i < first + kWindow; ++i) {
            const double e = x[i] - a * std::sin(w * double(i)) - b * std::cos(w * double(i));
            rest += e * e;
        }
        const double sine = (a * a + b * b) / 2, left = rest / double(kWindow);
        residuals.push_back(10.0 * std::log10(std::max(left, 1e-30) / std::max(sine, 1e-30)));
    }
    return residuals;
}

// Renders input at blocks of 1, 7, 64, 1000 and 4096 samples, each within
// tolerance of the reference render at 512.
void ExpectTheSameAtOtherBlockSizes(YTemporaryFolder& folder, const AudioBuffer& input,
                                    const AudioBuffer& reference, double tolerance = 1e-6) {
    for (int blockSize : {1, 7, 64, 1000, 4096}) {
        const AudioBuffer rendered =
            RenderThroughTheProduct(folder, input, "--block-size " + std::to_string(blockSize));
        ASSERT_EQ(rendered.FrameCount(), reference.FrameCount()) << blockSize;
        double largest = 0;
        for (size_t c = 0; c < reference.channels.size(); ++c)
            for (size_t i = 0; i < reference.FrameCount(); ++i)
                largest =
                    std::max(largest, double(std::fabs(rendered.channels[c][i] - reference.channels[c][i])));
        EXPECT_LT(largest, tolerance) << "blocks of " << blockSize;
    }
}

} // namespace

TEST(ProductRenderTests, TheDemoIsCompressedWhereItIsLoudAndLeftAloneWhereItIsQuiet) {
    YTemporaryFolder folder;
    const std::string command = "'" + YTestBuildPath("tools/ostrel-render/ostrel-render") + "' --bundle '" +
                                YTestBundlePath() + "' -o '" + folder.PathOf("out.wav") + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string text;
    char chunk[4096];
    for (size_t got; (got = fread(chunk, 1, sizeof(chunk), pipe)) > 0;) text.append(chunk, got);
    ASSERT_EQ(pclose(pipe), 0) << text;
    // The product lists no gain-reduction meter for hosts, and input minus
    // output would hide the reduction behind the make-up gain: no figure.
    EXPECT_EQ(text.find("gain reduction"), std::string::npos) << text;

    const AudioBuffer demo = MakeDemoSignal(48000);
    const AudioBuffer rendered = ReadWaveFile(folder.PathOf("out.wav"));
    ASSERT_EQ(rendered.FrameCount(), demo.FrameCount());
    // The gain of each 10 ms window, sorted by how loud its input is.
    constexpr size_t kWindow = 480;
    std::vector<double> loudGains, quietGains;
    // The first second lets the chain settle.
    for (size_t first = 48000; first + kWindow <= demo.FrameCount(); first += kWindow) {
        const double in = WindowDecibels(demo, first, kWindow);
        const double gain = WindowDecibels(rendered, first, kWindow) - in;
        if (in > -14.0)
            loudGains.push_back(gain);
        else if (in < -30.0 && in > -60.0)
            quietGains.push_back(gain);
    }
    ASSERT_GT(loudGains.size(), 20u);
    ASSERT_GT(quietGains.size(), 20u);
    EXPECT_LT(Median(loudGains), Median(quietGains) - 4.0)
        << "loud " << Median(loudGains) << " dB, quiet " << Median(quietGains) << " dB";
}

// The multiband saturator's bands take -23.4 dB in and +23.4 dB out without
// clipping, as the product's description sets them: a loud low sine comes
// out with its distortion well below it (at 0 dB in and clipping it was
// about 31 dB below).
TEST(ProductRenderTests, ALoudLowSineLeavesTheSaturatorBandsCleanly) {
    YTemporaryFolder folder;
    const AudioBuffer rendered = RenderThroughTheProduct(folder, LowSine());
    ASSERT_EQ(rendered.FrameCount(), size_t(4 * 48000));
    const std::vector<double> residuals = ResidualBelowTheSine(rendered);
    EXPECT_LT(Median(residuals), -38.0);
}

// The saturator's modulators move its band mixes: a steady sine comes out
// with a distortion that changes from window to window, where a chain that
// holds still keeps it to a hundredth of a dB.
TEST(ProductRenderTests, TheSaturatorsBandMixMovesUnderASteadySine) {
    YTemporaryFolder folder;
    const AudioBuffer rendered = RenderThroughTheProduct(folder, LowSine());
    ASSERT_EQ(rendered.FrameCount(), size_t(4 * 48000));
    const std::vector<double> residuals = ResidualBelowTheSine(rendered);
    const auto [low, high] = std::minmax_element(residuals.begin(), residuals.end());
    EXPECT_GT(*high - *low, 1.5) << *low << " .. " << *high << " dB";
}

// A host's block size changes from export to playback: the product's output
// must not change with it. Two seconds of the demo with its loud bursts, the
// saturator's band mixes moving, rendered at block sizes that cut the
// modulators' grid anywhere.
TEST(ProductRenderTests, TheOutputDoesNotDependOnTheHostsBlockSize) {
    YTemporaryFolder folder;
    AudioBuffer demo = MakeDemoSignal(48000);
    for (std::vector<float>& channel : demo.channels)
        channel = std::vector<float>(channel.begin() + 2 * 48000, channel.begin() + 4 * 48000);
    const AudioBuffer reference = RenderThroughTheProduct(folder, demo, "--block-size 512");
    ASSERT_EQ(reference.FrameCount(), size_t(2 * 48000));
    ExpectTheSameAtOtherBlockSizes(folder, demo, reference);
}

// Silence before the first note and between passages: the plug-in's
// control-rate work (the saturator's modulators) goes on through it, so
// where the host's blocks fall in the silence leaves no trace in the sound.
TEST(ProductRenderTests, SilenceBeforeAndBetweenPassagesLeavesTheOutputIndependentOfTheBlockSize) {
    YTemporaryFolder folder;
    const AudioBuffer demo = MakeDemoSignal(48000);
    AudioBuffer input;
    input.sampleRate = 48000;
    for (const std::vector<float>& channel : demo.channels) {
        // 1 s of silence, 1 s of the demo, 0.5 s of silence, 1 s of the demo.
        std::vector<float> x(48000, 0.0f);
        x.insert(x.end(), channel.begin() + 2 * 48000, channel.begin() + 3 * 48000);
        x.insert(x.end(), 24000, 0.0f);
        x.insert(x.end(), channel.begin() + 3 * 48000, channel.begin() + 4 * 48000);
        input.channels.push_back(std::move(x));
    }
    const AudioBuffer reference = RenderThroughTheProduct(folder, input, "--block-size 512");
    ASSERT_EQ(reference.FrameCount(), input.FrameCount());
    ExpectTheSameAtOtherBlockSizes(folder, input, reference);
}

// Five seconds of silence before the first note: the product sleeps through
// them from its start, its saturator's modulators stepping on, so the note
// comes out alike wherever the host's blocks fall.
TEST(ProductRenderTests, LeadingSilenceSleptThroughLeavesTheOutputIndependentOfTheBlockSize) {
    YTemporaryFolder folder;
    const AudioBuffer demo = MakeDemoSignal(48000);
    AudioBuffer input;
    input.sampleRate = 48000;
    for (const std::vector<float>& channel : demo.channels) {
        std::vector<float> x(5 * 48000, 0.0f);
        x.insert(x.end(), channel.begin() + 2 * 48000, channel.begin() + 4 * 48000);
        input.channels.push_back(std::move(x));
    }
    const AudioBuffer reference = RenderThroughTheProduct(folder, input, "--block-size 512");
    ASSERT_EQ(reference.FrameCount(), input.FrameCount());
    ExpectTheSameAtOtherBlockSizes(folder, input, reference, 2.4e-7);
}
