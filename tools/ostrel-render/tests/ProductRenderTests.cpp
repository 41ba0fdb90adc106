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

} // namespace

TEST(ProductRenderTests, TheDemoIsCompressedWhereItIsLoudAndLeftAloneWhereItIsQuiet) {
    YTemporaryFolder folder;
    const std::string command = std::string("'") + OSTREL_RENDER_PROGRAM + "' --bundle '" + YLIB_VST3_BUNDLE +
                                "' -o '" + folder.PathOf("out.wav") + "' 2>&1";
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
