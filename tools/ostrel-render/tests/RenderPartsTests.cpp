/*
 * Checks the renderer's parts one at a time, by direct calls: the reading of options, the level
 * figures, WAV files and the demo signal. Parse and Sine build the inputs, and the file tests
 * write into a temporary folder of their own. Bad options and bad files are both expected to end
 * in a RenderError, the options' message naming the culprit.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <vector>

#include "AudioFile.h"
#include "DemoSignal.h"
#include "LevelFigures.h"
#include "RenderOptions.h"
#include "testing/YTemporaryFolder.h"

namespace {

// The list starts with the first option, with no program name in front. "default.vst3" is the
// bundle expected when --bundle is absent.
RenderOptions Parse(std::vector<const char*> arguments) {
    return ParseRenderOptions(static_cast<int>(arguments.size()), arguments.data(), "default.vst3");
}

// A 1000 Hz tone, the same on each channel. At 48000 Hz a period is 48 samples, so sample 12 falls
// right on the crest and the measured peak is the amplitude itself.
AudioBuffer Sine(int sampleRate, size_t frames, double amplitude, int channels = 2) {
    AudioBuffer audio;
    audio.sampleRate = sampleRate;
    audio.channels.assign(static_cast<size_t>(channels), std::vector<float>(frames));
    for (size_t i = 0; i < frames; ++i)
        for (auto& channel : audio.channels)
            channel[i] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * 1000.0 * i / sampleRate));
    return audio;
}

} // namespace

TEST(RenderOptionsTests, ReadsEveryOptionInBothForms) {
    // Options with a separate value and with "=" are mixed on purpose. In "--set=Bypass=On" the
    // first "=" ends the option's name and the second parts the setting's name from its value.
    RenderOptions options = Parse({"-i", "in.wav", "--output=out.wav", "--sample-rate", "44100", "-b", "1",
                                   "--load-state=a.state", "--save-state", "b.state", "--bundle", "x.vst3",
                                   "--set", "Gain in=-3 dB", "--set=Bypass=On", "--api=vst2"});
    EXPECT_EQ(options.inputPath, "in.wav");
    EXPECT_EQ(options.outputPath, "out.wav");
    EXPECT_EQ(options.sampleRate, 44100);
    EXPECT_EQ(options.blockSize, 1);
    EXPECT_EQ(options.loadStatePath, "a.state");
    EXPECT_EQ(options.saveStatePath, "b.state");
    EXPECT_EQ(options.bundlePath, "x.vst3");
    using Setting = std::pair<std::string, std::string>;
    // Settings keep the order of the command line, and their values stay text: "-3 dB" is not
    // turned into a number here.
    EXPECT_EQ(options.parameterSettings, (std::vector<Setting>{{"Gain in", "-3 dB"}, {"Bypass", "On"}}));
    EXPECT_EQ(options.api, "vst2");

    // Without --sample-rate the field holds 0, which means that no rate was asked for.
    RenderOptions defaults = Parse({"-o", "out.wav"});
    EXPECT_EQ(defaults.bundlePath, "default.vst3");
    EXPECT_EQ(defaults.blockSize, RenderOptions::defaultBlockSize);
    EXPECT_EQ(defaults.sampleRate, 0);
    EXPECT_EQ(defaults.api, "vst3");
    EXPECT_TRUE(defaults.inputPath.empty());
    // Help must parse without an output path, which is otherwise required, as the "-i" case of the
    // next test shows.
    EXPECT_TRUE(Parse({"--help"}).help);
}

TEST(RenderOptionsTests, RefusesBadOptionsNamingThem) {
    // named is the text that the error message has to contain: the option as it was typed, without
    // its value, or the stray argument itself.
    struct Case {
        std::vector<const char*> arguments;
        const char* named;
    };
    // The other cases carry "-o o.wav" so that a missing output cannot be what the parser
    // complains of. Block sizes 0 and 4097 lie just outside the range, "64x" has a tail after its
    // number, 99999999999 does not fit 32 bits, and "VST2" shows that the API's name is
    // case-sensitive.
    const Case cases[] = {
        {{"-o", "o.wav", "-b", "0"}, "-b"},
        {{"-o", "o.wav", "--block-size=4097"}, "--block-size"},
        {{"-o", "o.wav", "-b", "64x"}, "-b"},
        {{"-o", "o.wav", "-b", ""}, "-b"},
        {{"-o", "o.wav", "--sample-rate", "-48000"}, "--sample-rate"},
        {{"-o", "o.wav", "--sample-rate", "99999999999"}, "--sample-rate"},
        {{"-o", "o.wav", "--frobnicate"}, "--frobnicate"},
        {{"-o", "o.wav", "extra.wav"}, "extra.wav"},
        {{"-o", "o.wav", "--input"}, "--input"},
        {{"-o", "o.wav", "--load-state="}, "--load-state"},
        {{"-i", "in.wav"}, "--output"},
        {{"-o", "o.wav", "--set", "Bypass"}, "--set"},
        {{"-o", "o.wav", "--set", "=1"}, "--set"},
        {{"-o", "o.wav", "--set=Bypass="}, "--set"},
        {{"-o", "o.wav", "--set"}, "--set"},
        {{"-o", "o.wav", "--api", "vst4"}, "--api"},
        {{"-o", "o.wav", "--api", "VST2"}, "--api"},
    };
    for (const Case& c : cases) {
        // EXPECT_THROW would not give access to the message. ADD_FAILURE lets the loop go on, so
        // one run reports every option wrongly accepted.
        try {
            Parse(c.arguments);
            ADD_FAILURE() << "accepted, expected a complaint about " << c.named;
        } catch (const RenderError& error) {
            EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
        }
    }
}

TEST(LevelFiguresTests, MeasuresPeakAndRmsInDecibels) {
    // 20 log10(0.5) is -6.02 dB; the RMS of a sine is its peak divided by the square root of 2,
    // another 3.01 dB down.
    LevelFigures sine = MeasureLevels(Sine(48000, 48000, 0.5));
    EXPECT_NEAR(sine.peakDecibels, -6.02, 0.01);
    EXPECT_NEAR(sine.rmsDecibels, -9.03, 0.01);

    // The logarithm of zero has no finite value, so silence must give exactly the floor constant.
    // A buffer without channels, which has nothing to average, gives the same.
    LevelFigures silence = MeasureLevels(Sine(48000, 480, 0.0));
    EXPECT_EQ(silence.peakDecibels, LevelFigures::silenceDecibels);
    EXPECT_EQ(silence.rmsDecibels, LevelFigures::silenceDecibels);
    EXPECT_EQ(MeasureLevels(AudioBuffer{}).rmsDecibels, LevelFigures::silenceDecibels);
}

TEST(AudioFileTests, WaveFilesRoundTripAsFloatsAboveFullScale) {
    YTemporaryFolder folder;
    // Samples beyond 1.0 would be clipped by an integer format. The exact comparison below holds
    // only if the floats are stored unscaled and unclipped.
    AudioBuffer audio = Sine(44100, 20000, 1.5, 1);
    audio.channels[0][7] = -3.25f;
    WriteWaveFile(folder.PathOf("mono.wav"), audio);
    AudioBuffer back = ReadWaveFile(folder.PathOf("mono.wav"));
    EXPECT_EQ(back.sampleRate, 44100);
    ASSERT_EQ(back.ChannelCount(), 1);
    EXPECT_EQ(back.channels, audio.channels);

    AudioBuffer demo = MakeDemoSignal(48000);
    WriteWaveFile(folder.PathOf("demo.wav"), demo);
    EXPECT_EQ(ReadWaveFile(folder.PathOf("demo.wav")).channels, demo.channels);
}

TEST(AudioFileTests, RefusesMissingDamagedAndNonWaveFiles) {
    YTemporaryFolder folder;
    folder.WriteFile("junk.wav", "RIFF\x10\0\0\0WAVEjunk");
    // A valid AIFF file is audio, but not WAV.
    SF_INFO info{};
    // libsndfile takes the rate, channels and format of a file opened for writing from this
    // structure, so they are set before sf_open.
    info.samplerate = 48000;
    info.channels = 1;
    info.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    SNDFILE* aiff = sf_open(folder.PathOf("real.aiff").c_str(), SFM_WRITE, &info);
    ASSERT_NE(aiff, nullptr);
    short samples[100] = {};
    sf_writef_short(aiff, samples, 100);
    sf_close(aiff);
    // folder.Path() is a directory: a path that exists but cannot be read as a file.
    const std::string cases[] = {folder.PathOf("missing.wav"), folder.PathOf("junk.wav"), folder.Path(),
                                 folder.PathOf("real.aiff")};
    for (const std::string& path : cases) EXPECT_THROW(ReadWaveFile(path), RenderError) << path;
    EXPECT_THROW(WriteWaveFile(folder.PathOf("no/such/folder/out.wav"), Sine(48000, 100, 0.5)), RenderError);
}

TEST(DemoSignalTests, IsBurstyStereoBelowFullScaleAndRepeatable) {
    AudioBuffer demo = MakeDemoSignal(48000);
    EXPECT_EQ(demo.ChannelCount(), 2);
    // Ten seconds at either rate: 480000 / 48000 and 441000 / 44100.
    EXPECT_EQ(demo.FrameCount(), 480000u);
    LevelFigures levels = MeasureLevels(demo);
    EXPECT_LT(levels.peakDecibels, 0.0);
    EXPECT_GT(levels.peakDecibels, -3.0);
    // Bursts: the peak stands well above the average level.
    EXPECT_GT(levels.peakDecibels - levels.rmsDecibels, 10.0);
    // The product test renders the built-in demo in another process and compares it with a signal
    // made afresh here, so two calls must agree sample for sample.
    EXPECT_EQ(MakeDemoSignal(48000).channels, demo.channels);
    EXPECT_EQ(MakeDemoSignal(44100).FrameCount(), 441000u);
}
