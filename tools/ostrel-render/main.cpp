/*
 * Turns the command line into one render: the input is read or generated, everything that can be
 * refused early is checked, and then a VST2 or VST3 effect goes through one shared template that
 * applies settings, renders and saves. The settings build on each other in a fixed order: state,
 * then preset, then single parameters. The audio comes back as a buffer and is written and
 * measured only once the effect is gone. Failures travel as exceptions up to the entry point,
 * which prints them on stderr and returns 1.
 */
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <type_traits>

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
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration. An empty file gives an empty vector, not an error.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) throw RenderError("cannot read the state file \"" + path + "\"");
    return bytes;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so the one check below covers a failed open, a
    // failed write and a failed flush.
    file.close();
    if (!file) throw RenderError("cannot write the state file \"" + path + "\"");
}

void CheckOutputFolder(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // With an error code, is_directory reports a failure instead of throwing, and it ends in the
    // same message. A bare "out.wav" has an empty parent and passes; "takes/out.wav" needs the
    // folder "takes".
    std::error_code error;
    if (!folder.empty() && !std::filesystem::is_directory(folder, error))
        throw RenderError("cannot write \"" + path + "\": no folder \"" + folder.string() + "\"");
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
    // The preset is applied to the state the effect holds now, so it has to come after the state
    // file is loaded.
    if (!options.presetPath.empty())
        effect.LoadState(ApplyPresetFile(effect.SaveState(), options.presetPath));
    // Single settings come last so that they win over the state and the preset.
    for (const auto& [name, value] : options.parameterSettings) {
        if constexpr (std::is_same_v<Effect, VST3Effect>) {
            const std::string shown = effect.SetParameter(name, value);
            std::printf("set \"%s\" to %s\n", name.c_str(), shown.c_str());
        } else {
            effect.SetParameter(name, value);
        }
    }
    // The discarded branch is not instantiated for VST2, so that effect type needs no
    // ListParameters.
    if constexpr (std::is_same_v<Effect, VST3Effect>) {
        // Listing follows the settings, so it shows the values they left. The early return skips
        // the render and both saves and hands back an empty buffer.
        if (options.listParameters) {
            std::fputs(effect.ListParameters().c_str(), stdout);
            return output;
        }
    }

    const bool showProgress = isatty(STDERR_FILENO) && static_cast<double>(input.FrameCount()) >
                                                           progressFromSeconds * input.sampleRate;
    // Starts at a value no percentage has, so that 0% is printed too. Later calls print only when
    // the whole number changes: 0.129 and 0.125 both give 12.
    int shownPercent = -1;
    output = effect.Render(input, [&](double done) {
        const int percent = static_cast<int>(done * 100.0);
        if (showProgress && percent != shownPercent) {
            shownPercent = percent;
            std::fprintf(stderr, "\rrendering %3d%%", percent);
        }
    });
    if (showProgress) std::fputs("\r               \r", stderr);

    // Saved after the render because VST2 settings take hold only when it starts; an earlier save
    // would miss them.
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
        // For a file the rate option is only a check: a 44100 Hz file with 48000 asked for is
        // refused. Zero means that no rate was given.
        if (options.sampleRate && input.sampleRate != options.sampleRate)
            throw RenderError("\"" + options.inputPath + "\" is at " + std::to_string(input.sampleRate) +
                              " Hz, not " + std::to_string(options.sampleRate) +
                              " Hz (no resampling is done)");
    }
    std::vector<uint8_t> state;
    if (!options.loadStatePath.empty()) {
        state = ReadBytes(options.loadStatePath);
        CheckStateChunk(state, options.loadStatePath);
    }
    if (options.listParameters && options.api != "vst3")
        throw RenderError("--list-parameters lists the VST3 parameters: leave out --api vst2");
    // A render, state or preset that could not be written is found out
    // before the render is made.
    if (!options.listParameters) {
        CheckOutputFolder(options.outputPath);
        for (const std::string* path : {&options.saveStatePath, &options.savePresetPath})
            if (!path->empty()) CheckOutputFolder(*path);
    }

    AudioBuffer output;
    // Filled inside the branch below, because the effect is destroyed at its end while the figures
    // are printed later.
    std::string gainReduction;
    if (options.api == "vst2") {
        VST2Effect effect(options.bundlePath, input.sampleRate, options.blockSize, input.ChannelCount());
        output = RenderThrough(effect, options, input, state);
        // VST2 effects take the values when the render starts.
        for (const auto& [name, shown] : effect.AppliedSettings())
            std::printf("set \"%s\" to %s\n", name.c_str(), shown.c_str());
    } else {
        // The effect is built on the module, so the module is declared first and thus destroyed
        // last.
        VST3Module module(options.bundlePath);
        VST3Effect effect(module, input.sampleRate, options.blockSize, input.ChannelCount());
        output = RenderThrough(effect, options, input, state);
        gainReduction = effect.GainReductionText();
    }
    if (options.listParameters) return 0;
    WriteWaveFile(options.outputPath, output);

    PrintLevels("input", MeasureLevels(input));
    const LevelFigures levels = MeasureLevels(output);
    PrintLevels("output", levels);
    // What the plug-in's own meter read at its deepest, when it lists one as a
    // read-only parameter: the level difference of input and output would
    // hide the reduction behind the make-up gain, so nothing else is printed.
    if (!gainReduction.empty()) {
        char* end = nullptr;
        const double reading = std::strtod(gainReduction.c_str(), &end);
        // An unmoved end pointer means that no number was read, and the text is then printed as it
        // is, as it is for "-inf". A text of "-4.2 dB" prints as 4.20, and a reading of zero or
        // more as 0.00.
        if (end != gainReduction.c_str() && std::isfinite(reading))
            std::printf("largest gain reduction %.2f dB (the plug-in's meter)\n",
                        reading < 0 ? -reading : 0.0);
        else
            std::printf("largest gain reduction %s (the plug-in's meter)\n", gainReduction.c_str());
    }
    if (levels.peakDecibels > 0.0)
        std::printf(
            "the output goes over full scale: peak %+.2f dBFS (the WAV file keeps it as 32-bit float)\n",
            levels.peakDecibels);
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
