#include <unistd.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>

#include "AudioFile.h"
#include "DemoSignal.h"
#include "LevelFigures.h"
#include "PresetFiles.h"
#include "RenderOptions.h"
#include "VST2Host.h"
#include "VST3Host.h"

// ostrel-render: renders a WAV file or the demo signal through the plug-in's
// VST3 bundle (or its VST2 entry) as a host does, and prints the levels before and after.

namespace {

// Inputs longer than this show their progress on a terminal.
constexpr double progressFromSeconds = 20.0;

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw RenderError("cannot read the state file \"" + path + "\"");
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) throw RenderError("cannot read the state file \"" + path + "\"");
    return bytes;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) throw RenderError("cannot write the state file \"" + path + "\"");
}

void PrintLevels(const char* name, const LevelFigures& levels) {
    std::printf("%-7s peak %7.2f dBFS   RMS %7.2f dBFS\n", name, levels.peakDecibels, levels.rmsDecibels);
}

// Loads the state, renders with progress on a terminal, saves the state and
// prints what was rendered, through either interface's effect.
template <typename Effect>
AudioBuffer RenderThrough(Effect& effect, const RenderOptions& options, const AudioBuffer& input,
                          const std::vector<uint8_t>& state) {
    AudioBuffer output;
    if (!options.loadStatePath.empty()) {
        try {
            effect.LoadState(state);
        } catch (const RenderError& error) {
            throw RenderError("cannot load the state in \"" + options.loadStatePath + "\": " + error.what());
        }
    }
    if (!options.presetPath.empty())
        effect.LoadState(ApplyPresetFile(effect.SaveState(), options.presetPath));
    for (const auto& [name, value] : options.parameterSettings) effect.SetParameter(name, value);

    const bool showProgress = isatty(STDERR_FILENO) && static_cast<double>(input.FrameCount()) >
                                                           progressFromSeconds * input.sampleRate;
    int shownPercent = -1;
    output = effect.Render(input, [&](double done) {
        const int percent = static_cast<int>(done * 100.0);
        if (showProgress && percent != shownPercent) {
            shownPercent = percent;
            std::fprintf(stderr, "\rrendering %3d%%", percent);
        }
    });
    if (showProgress) std::fputs("\r               \r", stderr);

    if (!options.saveStatePath.empty()) WriteBytes(options.saveStatePath, effect.SaveState());
    if (!options.savePresetPath.empty()) SavePresetFile(effect.SaveState(), options.savePresetPath);
    std::printf("rendered %s: %zu frames, %d channel(s), %d Hz, blocks of %d, latency %u samples\n",
                options.inputPath.empty() ? "the demo signal" : options.inputPath.c_str(), input.FrameCount(),
                input.ChannelCount(), input.sampleRate, options.blockSize, effect.LatencySamples());
    return output;
}

int Run(int argc, char** argv) {
    const RenderOptions options = ParseRenderOptions(argc - 1, argv + 1, OSTREL_RENDER_DEFAULT_BUNDLE);
    if (options.help) {
        std::fputs(RenderUsage(OSTREL_RENDER_DEFAULT_BUNDLE).c_str(), stdout);
        return 0;
    }

    AudioBuffer input;
    if (options.inputPath.empty()) {
        input = MakeDemoSignal(options.sampleRate ? options.sampleRate : RenderOptions::defaultSampleRate);
    } else {
        input = ReadWaveFile(options.inputPath);
        if (options.sampleRate && input.sampleRate != options.sampleRate)
            throw RenderError("\"" + options.inputPath + "\" is at " + std::to_string(input.sampleRate) +
                              " Hz, not " + std::to_string(options.sampleRate) +
                              " Hz (no resampling is done)");
    }
    std::vector<uint8_t> state;
    if (!options.loadStatePath.empty()) state = ReadBytes(options.loadStatePath);

    AudioBuffer output;
    if (options.api == "vst2") {
        VST2Effect effect(options.bundlePath, input.sampleRate, options.blockSize, input.ChannelCount());
        output = RenderThrough(effect, options, input, state);
    } else {
        VST3Module module(options.bundlePath);
        VST3Effect effect(module, input.sampleRate, options.blockSize, input.ChannelCount());
        output = RenderThrough(effect, options, input, state);
    }
    WriteWaveFile(options.outputPath, output);

    PrintLevels("input", MeasureLevels(input));
    PrintLevels("output", MeasureLevels(output));
    std::printf("largest gain reduction %.2f dB\n", LargestGainReduction(input, output));
    std::printf("wrote %s\n", options.outputPath.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const RenderError& error) {
        std::fprintf(stderr, "ostrel-render: %s\n", error.what());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ostrel-render: failed: %s\n", error.what());
    }
    return 1;
}
