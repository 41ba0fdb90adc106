/*
 * Starts the command line tool as a child process and judges it by its exit status, its printed
 * text and the files it leaves. Most checks compare runs with each other, sample for sample, so
 * they need no stored reference audio. The demo signal is also generated here, to stand as the
 * known input of runs without an input file. Files live in a temporary folder made by the test
 * that uses them, and a state or preset that a test needs is produced within it, so the tests do
 * not depend on their order.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "AudioFile.h"
#include "DemoSignal.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YTestPaths.h"

// Runs the built ostrel-render on the built bundle, as scripts/run does.

namespace {

struct Outcome {
    // Exit codes are 0 to 255, so -1 marks a child that could not be started or did not exit
    // normally.
    int status = -1;
    std::string text;
};

// The command goes through the shell. Single quotes keep an argument such as "Gain in=7" in one
// piece, so an argument must not hold a single quote itself.
Outcome Render(const std::vector<std::string>& arguments) {
    std::string command = "'" + YTestBuildPath("tools/ostrel-render/ostrel-render") + "'";
    for (const std::string& argument : arguments) command += " '" + argument + "'";
    // Sends stderr into the same pipe, so error messages land in the text as well. As stderr is
    // then no terminal, the tool prints no progress into it.
    command += " 2>&1";
    Outcome outcome;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return outcome;
    char chunk[4096];
    // Reads until the child closes its end, since closing the pipe early could stop a child that
    // is still printing. fread adds no terminator, hence the explicit length.
    for (size_t got; (got = fread(chunk, 1, sizeof(chunk), pipe)) > 0;) outcome.text.append(chunk, got);
    const int status = pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Full scale is 1.0, so the bound lets loud output pass and catches only NaN, infinity and runaway
// values. A failed ASSERT leaves this helper only; the calling test goes on.
void ExpectSane(const AudioBuffer& audio) {
    for (const auto& channel : audio.channels)
        for (float sample : channel)
            ASSERT_TRUE(std::isfinite(sample) && std::fabs(sample) <= 100000.0f) << sample;
}

// An impulse through the bundle comes out aligned: nothing before its own
// frame (the latency is compensated, not overdone) and its peak within a few
// frames after it (the analog crossovers spread it a little).
void ExpectAlignedImpulse(YTemporaryFolder& folder, int32_t rate, size_t channels,
                          const std::vector<std::string>& options) {
    AudioBuffer impulse;
    impulse.sampleRate = rate;
    // The impulse sits in the middle of one second, at frame 24000 for 48000 Hz, which leaves room
    // to see output that comes too early as well as too late.
    const size_t at = size_t(rate) / 2;
    impulse.channels.assign(channels, std::vector<float>(size_t(rate), 0.0f));
    for (auto& channel : impulse.channels) channel[at] = 0.5f;
    WriteWaveFile(folder.PathOf("impulse.wav"), impulse);
    std::vector<std::string> arguments = {"--bundle", YTestBundlePath(),
                                          "-i",       folder.PathOf("impulse.wav"),
                                          "-o",       folder.PathOf("impulse-out.wav"),
                                          "-r",       std::to_string(rate)};
    // The caller's options come on top of the common ones, so the same check runs with other block
    // sizes or a loaded state.
    arguments.insert(arguments.end(), options.begin(), options.end());
    Outcome outcome = Render(arguments);
    ASSERT_EQ(outcome.status, 0) << outcome.text;
    AudioBuffer response = ReadWaveFile(folder.PathOf("impulse-out.wav"));
    ASSERT_EQ(response.FrameCount(), impulse.FrameCount());
    // Silent output leaves the peak at frame 0 and so fails the lower bound below. Only the first
    // channel is measured.
    size_t peak = 0;
    float early = 0;
    for (size_t i = 0; i < response.FrameCount(); ++i) {
        if (std::fabs(response.channels[0][i]) > std::fabs(response.channels[0][peak])) peak = i;
        if (i < at) early = std::max(early, std::fabs(response.channels[0][i]));
    }
    // Against an impulse of 0.5 this limit is about 74 dB down, so faint traces ahead of the
    // impulse are tolerated but a shifted response is not.
    EXPECT_LT(early, 1e-4f) << rate;
    EXPECT_GE(peak, at) << rate;
    // At 48000 Hz the peak may lie on frames 24000 to 24004.
    EXPECT_LE(peak, at + 4) << rate;
}

} // namespace

TEST(OstrelRenderTests, RendersTheDemoThroughTheBundleAlignedWithItsFigures) {
    YTemporaryFolder folder;
    Outcome outcome = Render({"--bundle", YTestBundlePath(), "-o", folder.PathOf("out.wav"), "--save-state",
                              folder.PathOf("saved.state")});
    ASSERT_EQ(outcome.status, 0) << outcome.text;
    // The tool prints the full scale line only when the output peak is above 0 dBFS, so this also
    // requires the default settings to push the demo beyond it.
    for (const char* figure :
         {"input ", "output ", "peak", "RMS", "dBFS", "the output goes over full scale: peak +"})
        EXPECT_TRUE(Contains(outcome.text, figure)) << figure << " missing from:\n" << outcome.text;

    AudioBuffer demo = MakeDemoSignal(48000);
    AudioBuffer rendered = ReadWaveFile(folder.PathOf("out.wav"));
    EXPECT_EQ(rendered.sampleRate, 48000);
    ASSERT_EQ(rendered.ChannelCount(), 2);
    // Equal length shows that making up for the latency neither cuts the end nor adds frames.
    ASSERT_EQ(rendered.FrameCount(), demo.FrameCount());
    ExpectSane(rendered);
    EXPECT_FALSE(folder.ReadFile("saved.state").empty());

    // Aligned: the product's crossovers turn the demo's phase, which moves
    // the best lag of the demo itself, so the alignment is read off an impulse.
    ExpectAlignedImpulse(folder, 48000, 2, {});
}

TEST(OstrelRenderTests, RendersAMonoFileWithASavedStateInOddBlocksTheSameEachTime) {
    YTemporaryFolder folder;
    // This run only supplies a state. It is saved from a stereo render of the demo at the default
    // rate and loaded below into a mono one at 44100 Hz.
    ASSERT_EQ(Render({"--bundle", YTestBundlePath(), "-o", folder.PathOf("first.wav"), "--save-state",
                      folder.PathOf("saved.state")})
                  .status,
              0);
    AudioBuffer mono = MakeDemoSignal(44100);
    mono.channels.resize(1);
    // Three seconds are 132300 frames, which blocks of 37 do not divide: 3575 full blocks leave 25
    // frames, so the short end is covered too.
    mono.channels[0].resize(44100 * 3);
    WriteWaveFile(folder.PathOf("mono.wav"), mono);

    std::vector<AudioBuffer> renders;
    // Two separate processes get identical input and settings; only the output name differs, so
    // that the second does not overwrite the first.
    for (const char* name : {"a.wav", "b.wav"}) {
        Outcome outcome =
            Render({"--bundle", YTestBundlePath(), "-i", folder.PathOf("mono.wav"), "-o", folder.PathOf(name),
                    "-r", "44100", "-b", "37", "--load-state", folder.PathOf("saved.state")});
        ASSERT_EQ(outcome.status, 0) << outcome.text;
        renders.push_back(ReadWaveFile(folder.PathOf(name)));
    }
    EXPECT_EQ(renders[0].sampleRate, 44100);
    ASSERT_EQ(renders[0].ChannelCount(), 1);
    ASSERT_EQ(renders[0].FrameCount(), mono.FrameCount());
    ExpectSane(renders[0]);
    // Exact equality is intended: a result that depends on leftover memory or on chance would
    // differ in some sample.
    EXPECT_EQ(renders[0].channels, renders[1].channels);
    ExpectAlignedImpulse(folder, 44100, 1, {"-b", "37", "--load-state", folder.PathOf("saved.state")});
}

TEST(OstrelRenderTests, SetsParametersByTheirHostTitles) {
    YTemporaryFolder folder;
    std::vector<AudioBuffer> renders;
    // The empty text stands for a run without any setting, the baseline at index 0; index 1 has
    // bypass off and index 2 has it on. Each result is read before the next run overwrites the
    // file.
    for (const char* setting : {"", "bypass=Off", "Bypass=On"}) {
        std::vector<std::string> arguments = {"--bundle", YTestBundlePath(), "-o", folder.PathOf("out.wav")};
        if (*setting) arguments.insert(arguments.end(), {"--set", setting});
        Outcome outcome = Render(arguments);
        ASSERT_EQ(outcome.status, 0) << setting << "\n" << outcome.text;
        renders.push_back(ReadWaveFile(folder.PathOf("out.wav")));
    }
    AudioBuffer demo = MakeDemoSignal(48000);
    // Sum of squared differences from the demo over both channels. It walks the demo's frames, so
    // the output must have at least as many.
    const auto distance = [&](const AudioBuffer& output) {
        double sum = 0.0;
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 0; i < demo.FrameCount(); ++i) {
                const double d = double(output.channels[c][i]) - double(demo.channels[c][i]);
                sum += d * d;
            }
        return sum;
    };
    EXPECT_EQ(renders[1].channels, renders[0].channels) << "the default, named in any case";
    // Bypassed, the output stays far closer to the input than compressed.
    EXPECT_LT(distance(renders[2]) * 10.0, distance(renders[0]));
    // A bypass set before the render holds from its first frame, as a preset
    // would: nothing is processed on the way to it.
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < 4800; ++i)
            ASSERT_EQ(renders[2].channels[c][i], demo.channels[c][i]) << "channel " << c << ", frame " << i;
}

TEST(OstrelRenderTests, SetTellsTheValueItSetAndTakesOnlyTheTextsOfASwitch) {
    YTemporaryFolder folder;
    const std::string bundle = YTestBundlePath();
    // A text that matches no choice would otherwise pick the first one.
    for (const char* api : {"vst3", "vst2"})
        for (const char* setting : {"Linear Phase=On", "Auto-gain=On", "Type=Model Z", "Bypass=1"}) {
            // VST2 has no parameter of this name, so the run would fail with another message than
            // the one expected here.
            if (std::string(api) == "vst2" && std::string(setting) == "Bypass=1") continue;
            Outcome outcome =
                Render({"--bundle", bundle, "--api", api, "--set", setting, "-o", folder.PathOf("out.wav")});
            EXPECT_NE(outcome.status, 0) << api << " " << setting;
            EXPECT_TRUE(Contains(outcome.text, "is none of the values of")) << outcome.text;
            // These refused runs must come before the successful ones below, which write the same
            // file; a leftover would break this check.
            EXPECT_TRUE(folder.ReadFile("out.wav").empty()) << api << " " << setting;
        }
    // The text is given in lower case and reported in the plug-in's own spelling, "Linear-phase".
    // The latency is checked as well, since it shows that the switch really reached the
    // processing.
    Outcome vst2 = Render({"--bundle", bundle, "--api", "vst2", "--set", "Linear Phase=linear-phase", "-o",
                           folder.PathOf("out.wav")});
    ASSERT_EQ(vst2.status, 0) << vst2.text;
    for (const char* line : {"set \"Linear Phase\" to Linear-phase", "latency 3072 samples"})
        EXPECT_TRUE(Contains(vst2.text, line)) << line << " missing from:\n" << vst2.text;
    // Case and spaces around the value do not matter. The tool echoes the title as typed, "linear
    // phase", but the value as the plug-in shows it, so 7 comes back as 7.00.
    Outcome outcome = Render({"--bundle", bundle, "--set", "linear phase= linear-PHASE ", "--set",
                              "Type=model b", "--set", "Gain in=7", "-o", folder.PathOf("out.wav")});
    ASSERT_EQ(outcome.status, 0) << outcome.text;
    for (const char* line : {"set \"linear phase\" to Linear-phase", "set \"Type\" to Model B",
                             "set \"Gain in\" to 7.00", "latency 3072 samples"})
        EXPECT_TRUE(Contains(outcome.text, line)) << line << " missing from:\n" << outcome.text;
}

TEST(OstrelRenderTests, ListsEveryParameterWithItsRangeDefaultValueAndTexts) {
    // Setting a type first tells the current value from the default: the listing must show Model C
    // as the value and still Model A as the default.
    Outcome outcome = Render({"--bundle", YTestBundlePath(), "--list-parameters", "--set", "Type=Model C"});
    ASSERT_EQ(outcome.status, 0) << outcome.text;
    for (const char* line :
         {"\"Gain in\": 0.00 to 10.00, default 4.00, value 4.00\n",
          "\"Gain out\": -10.00 to 0.00, default -5.05",
          "\"Type\": Model A to Model C, default Model A, value Model C; values \"Model A\", \"Model B\", "
          "\"Model C\"\n",
          "\"Linear Phase\": Analog to Linear-phase, default Analog, value Analog; values \"Analog\", "
          "\"Linear-phase\"\n",
          "\"Bypass\": Off to On, default Off, value Off; values \"Off\", \"On\"\n"})
        EXPECT_TRUE(Contains(outcome.text, line)) << line << " missing from:\n" << outcome.text;
    EXPECT_FALSE(Contains(outcome.text, "MIDI CC")) << outcome.text;
    // The tool prints "rendered" after each render, so its absence shows that listing stops before
    // one.
    EXPECT_FALSE(Contains(outcome.text, "rendered")) << outcome.text;
}

TEST(OstrelRenderTests, SetValuesSoundAsTheSameValuesLoadedAsAState) {
    YTemporaryFolder folder;
    const std::string bundle = YTestBundlePath();
    for (const char* api : {"vst3", "vst2"}) {
        // "Gain in" glides over 0.19 s when a host moves it during a block.
        ASSERT_EQ(Render({"--bundle", bundle, "--api", api, "--set", "Gain in=7", "-o",
                          folder.PathOf("set.wav"), "--save-state", folder.PathOf("set.state")})
                      .status,
                  0);
        // The second run gets the value only through the state file, in a fresh process, so it
        // holds from the first frame.
        ASSERT_EQ(Render({"--bundle", bundle, "--api", api, "--load-state", folder.PathOf("set.state"), "-o",
                          folder.PathOf("loaded.wav")})
                      .status,
                  0);
        const AudioBuffer set = ReadWaveFile(folder.PathOf("set.wav"));
        const AudioBuffer loaded = ReadWaveFile(folder.PathOf("loaded.wav"));
        ASSERT_EQ(set.FrameCount(), loaded.FrameCount());
        // At 48000 Hz the glide would last 9120 frames. If the set value glided in while the
        // loaded one did not, the samples would differ near the start.
        for (size_t c = 0; c < set.channels.size(); ++c)
            for (size_t i = 0; i < set.FrameCount(); ++i)
                ASSERT_EQ(set.channels[c][i], loaded.channels[c][i]) << api << " frame " << i;
    }
}

TEST(OstrelRenderTests, VST2AndVST3GiveTheSameOutputForTheSameSettings) {
    YTemporaryFolder folder;
    AudioBuffer mono = MakeDemoSignal(44100);
    mono.channels.resize(1);
    mono.channels[0].resize(44100 * 2);
    WriteWaveFile(folder.PathOf("mono.wav"), mono);
    // A state saved through one interface loads through the other.
    ASSERT_EQ(Render({"--bundle", YTestBundlePath(), "--api", "vst2", "-o", folder.PathOf("first.wav"),
                      "--save-state", folder.PathOf("vst2.state")})
                  .status,
              0);
    struct Case {
        std::vector<std::string> arguments;
    };
    // The outer braces make a Case and the inner ones its argument list, so the first entry runs
    // with the defaults. The others vary the block size, the input with a loaded state, and the
    // settings.
    const Case cases[] = {
        {{}},
        {{"-b", "37", "-i", folder.PathOf("mono.wav"), "--load-state", folder.PathOf("vst2.state")}},
        {{"-b", "4096"}},
        // Names are the same through both interfaces; the texts are the plug-in's own.
        {{"-b", "64", "--set", "gain in=-6", "--set", "Dry/Wet=50", "--set", "Trim=-6"}},
    };
    for (const Case& c : cases) {
        std::vector<AudioBuffer> renders;
        for (const char* api : {"vst3", "vst2"}) {
            // Each interface has its own output file, and both are reused by the next case after
            // they have been read.
            std::vector<std::string> arguments = {
                "--bundle", YTestBundlePath(), "--api", api, "-o", folder.PathOf(std::string(api) + ".wav")};
            arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
            Outcome outcome = Render(arguments);
            ASSERT_EQ(outcome.status, 0) << outcome.text;
            renders.push_back(ReadWaveFile(folder.PathOf(std::string(api) + ".wav")));
        }
        ASSERT_EQ(renders[0].ChannelCount(), renders[1].ChannelCount());
        // Checking one of the two is enough, because the next line requires the other to hold the
        // same samples.
        ExpectSane(renders[1]);
        // The number printed on failure is the count of extra arguments: 0, 6, 2 and 8 tell the
        // four cases apart.
        EXPECT_TRUE(renders[0].channels == renders[1].channels) << c.arguments.size();
    }
}

TEST(OstrelRenderTests, FailsWithAClearMessageAndNoOutput) {
    YTemporaryFolder folder;
    WriteWaveFile(folder.PathOf("44k.wav"), MakeDemoSignal(44100));
    AudioBuffer surround = MakeDemoSignal(48000);
    // A third channel makes the file neither mono nor stereo, which both interfaces must refuse.
    surround.channels.push_back(surround.channels[0]);
    WriteWaveFile(folder.PathOf("three.wav"), surround);
    folder.WriteFile("damaged.state", "not a state chunk at all");
    // The three presets are well-formed XML and fail for different reasons: the first is valid as
    // a preset but is offered as a state, the second holds a foreign element, and the third has a
    // value that is no number.
    folder.WriteFile("a.preset", "<preset 1=\"0.9\"><Presets/></preset>");
    folder.WriteFile("other.preset", "<preset 1=\"0.5\"><Equaliser/></preset>");
    folder.WriteFile("nonumber.preset", "<preset 1=\"abc\"/>");
    // The path has the layout of a bundle, so the tool gets as far as loading it. A bundle that
    // does not exist stops earlier, with another message.
    folder.WriteFile("junk.vst3/Contents/x86_64-linux/junk.so", "ELF? no");
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    const std::string bundle = YTestBundlePath();
    ASSERT_EQ(Render({"--bundle", bundle, "--save-state", folder.PathOf("full.state"), "-o",
                      folder.PathOf("full.wav")})
                  .status,
              0);
    // Half of a real state starts correctly and breaks off, which is another failure than text
    // that was never a state.
    const std::string full = folder.ReadFile("full.state");
    folder.WriteFile("truncated.state", full.substr(0, full.size() / 2));
    folder.WriteFile("empty.state", "");
    // The message is a part of the expected text, chosen so that a run failing for some other
    // reason does not pass.
    const Case cases[] = {
        {{"--bundle", bundle, "--load-state", folder.PathOf("truncated.state")},
         "No complete XML tree could be read from the stream."},
        {{"--bundle", bundle, "--load-state", folder.PathOf("empty.state")}, "cannot load the state in"},
        {{"--bundle", bundle, "-i", folder.PathOf("missing.wav")}, "missing.wav"},
        {{"--bundle", bundle, "-i", folder.PathOf("44k.wav"), "-r", "48000"}, "44100 Hz, not 48000 Hz"},
        {{"--bundle", bundle, "-i", folder.PathOf("three.wav")}, "mono or stereo"},
        {{"--bundle", folder.PathOf("junk.vst3")}, "cannot load"},
        {{"--bundle", folder.PathOf("nothing.vst3")}, "no plug-in"},
        {{"--bundle", bundle, "--block-size", "0"}, "--block-size"},
        {{"--bundle", bundle, "--gain", "3"}, "unknown option"},
        {{"--bundle", bundle, "--load-state", folder.PathOf("damaged.state")}, "cannot load the state in"},
        {{"--bundle", bundle, "--load-state", folder.PathOf("a.preset")},
         "This is not a state of OstrelCompressor: it holds \"1\""},
        {{"--bundle", bundle, "--preset", folder.PathOf("other.preset")},
         "This is not a preset of OstrelCompressor: it holds \"Equaliser\""},
        {{"--bundle", bundle, "--preset", folder.PathOf("nonumber.preset")},
         "The preset value 1=\"abc\" is not a number."},
        {{"--bundle", bundle, "--preset", folder.PathOf("missing.preset")}, "could not be opened"},
        {{"--bundle", bundle, "--load-state", folder.PathOf("missing.state")}, "missing.state"},
        {{"--bundle", bundle, "--set", "No such knob=1"}, "no parameter titled \"No such knob\""},
        {{"--bundle", bundle, "--api", "vst2", "--load-state", folder.PathOf("damaged.state")},
         "cannot load the state in"},
        {{"--bundle", folder.PathOf("junk.vst3"), "--api", "vst2"}, "cannot load"},
        {{"--bundle", bundle, "--api", "vst2", "-i", folder.PathOf("three.wav")}, "mono or stereo"},
        // VST2 hosts bypass through their own call: no parameter of that name.
        {{"--bundle", bundle, "--api", "vst2", "--set", "Bypass=On"}, "no parameter named \"Bypass\""},
    };
    // An output, state or preset in a missing folder is refused before
    // anything is rendered, in one line.
    for (const char* option : {"-o", "--save-state", "--save-preset"}) {
        const auto started = std::chrono::steady_clock::now();
        std::vector<std::string> arguments = {"--bundle", bundle, option,
                                              folder.PathOf("no such folder/out")};
        // The other two options get a valid output path, so that the missing folder belongs only
        // to the option under test.
        if (std::string(option) != "-o") arguments.insert(arguments.end(), {"-o", folder.PathOf("out.wav")});
        Outcome missing = Render(arguments);
        EXPECT_NE(missing.status, 0) << option;
        EXPECT_TRUE(Contains(missing.text, "no folder")) << missing.text;
        EXPECT_FALSE(Contains(missing.text, "rendered")) << missing.text;
        // Exactly one line break means that the message stands alone, with no other output around
        // it.
        EXPECT_EQ(std::count(missing.text.begin(), missing.text.end(), '\n'), 1) << missing.text;
        // The folders are checked before the plug-in is loaded, so the limit is generous and
        // covers process start; a render made first would also show in the text.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << option;
        EXPECT_TRUE(folder.ReadFile("out.wav").empty()) << option;
    }
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        // All cases aim at one output file that no successful run in this test writes, so the
        // check for an empty result holds from the first case to the last.
        arguments.insert(arguments.end(), {"-o", folder.PathOf("out.wav")});
        Outcome outcome = Render(arguments);
        EXPECT_NE(outcome.status, 0) << c.message;
        EXPECT_TRUE(Contains(outcome.text, c.message)) << outcome.text;
        EXPECT_EQ(std::count(outcome.text.begin(), outcome.text.end(), '\n'), 1) << outcome.text;
        EXPECT_TRUE(folder.ReadFile("out.wav").empty()) << c.message;
    }
}

// A preset saved after one render loads into a fresh instance (VST3 or VST2)
// that renders the same and saves the same file again; a missing or damaged
// preset stops the render with the product's message.
TEST(OstrelRenderTests, SavedPresetsLoadAndRenderTheSameInAnotherInstance) {
    YTemporaryFolder folder;
    // Sets only two values, both by number.
    folder.WriteFile("start.preset", "<preset 1=\"0.9\" 2=\"0.2\"><Presets/></preset>");
    const std::string bundle = YTestBundlePath();
    Outcome first = Render({"--bundle", bundle, "-o", folder.PathOf("first.wav"), "--preset",
                            folder.PathOf("start.preset"), "--save-preset", folder.PathOf("saved.preset")});
    ASSERT_EQ(first.status, 0) << first.text;
    const std::string saved = folder.ReadFile("saved.preset");
    // The value given at the start must survive loading, rendering and saving.
    EXPECT_TRUE(Contains(saved, "1=\"0.9\"")) << saved;
    for (const char* api : {"vst3", "vst2"}) {
        Outcome again =
            Render({"--bundle", bundle, "--api", api, "-o", folder.PathOf("again.wav"), "--preset",
                    folder.PathOf("saved.preset"), "--save-preset", folder.PathOf("again.preset")});
        ASSERT_EQ(again.status, 0) << again.text;
        EXPECT_EQ(ReadWaveFile(folder.PathOf("again.wav")).channels,
                  ReadWaveFile(folder.PathOf("first.wav")).channels)
            << api;
        // The text must match exactly, so loading and saving again may not change the order, the
        // rounding or the set of values, through either interface.
        EXPECT_EQ(folder.ReadFile("again.preset"), saved) << api;
    }
    // A render without a preset has to differ. Otherwise a preset that was silently ignored would
    // pass the comparisons above.
    Outcome plain = Render({"--bundle", bundle, "-o", folder.PathOf("plain.wav")});
    ASSERT_EQ(plain.status, 0) << plain.text;
    EXPECT_NE(ReadWaveFile(folder.PathOf("plain.wav")).channels,
              ReadWaveFile(folder.PathOf("first.wav")).channels);

    // The tag is never closed, so this one cannot be parsed, while the second name in the loop is
    // a file that is never created. Both must end in the same kind of message and leave no output.
    folder.WriteFile("damaged.preset", "<preset 1=\"0.5\"");
    for (const char* name : {"damaged.preset", "missing.preset"}) {
        Outcome outcome =
            Render({"--bundle", bundle, "-o", folder.PathOf("out.wav"), "--preset", folder.PathOf(name)});
        EXPECT_NE(outcome.status, 0) << name;
        EXPECT_TRUE(Contains(outcome.text, "cannot load the preset")) << outcome.text;
        EXPECT_TRUE(folder.ReadFile("out.wav").empty()) << name;
    }
}
