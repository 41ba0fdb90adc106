/*
 * Turns the command line into a RenderOptions in one pass, then checks the interface name and the
 * need for an output file. Flags are handled first; every other option is split into a name and a
 * value, and the name picks either a string field to fill or a branch that parses the value. Bad
 * input throws RenderError at once, so the caller gets a complete set or nothing. The usage text
 * and the comparison of parameter names, which the VST2 host uses, are here too.
 */
#include "RenderOptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace {

// A whole decimal number in [lowest, highest]; anything else names the option.
int ParseNumber(const std::string& option, const std::string& text, int lowest, int highest) {
    int value = 0;
    const char* end = text.data() + text.size();
    // from_chars skips no blanks and takes no plus sign, and next != end rejects trailing text:
    // "512x" and " 512" both fail, as does a number too large for int.
    auto [next, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || next != end || value < lowest || value > highest)
        throw RenderError(option + " needs a whole number from " + std::to_string(lowest) + " to " +
                          std::to_string(highest) + ", not \"" + text + "\"");
    return value;
}

} // namespace

RenderOptions ParseRenderOptions(int argc, const char* const* argv, const std::string& defaultBundle) {
    RenderOptions options;
    options.bundlePath = defaultBundle;
    // Arguments are taken in order: a repeated option overwrites the earlier value, while each
    // --set adds an entry.
    for (int i = 0; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "-h" || argument == "--help") {
            // Parsing goes on, so a later bad option still throws even when help was asked for.
            options.help = true;
            continue;
        }
        if (argument == "--list-parameters") {
            options.listParameters = true;
            continue;
        }
        // Every other option takes a value, either as "--name=value" or as the next argument.
        std::string name = argument, value;
        bool hasValue = false;
        // Only long options split at "=", and at the first one: --set=Gain=-6 gives --set with the
        // value Gain=-6, while -i=a.wav stays whole and is unknown.
        if (size_t equals = argument.find('='); argument.rfind("--", 0) == 0 && equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
            hasValue = true;
        }
        std::string* target = nullptr;
        if (name == "-i" || name == "--input")
            target = &options.inputPath;
        else if (name == "-o" || name == "--output")
            target = &options.outputPath;
        else if (name == "--bundle")
            target = &options.bundlePath;
        else if (name == "--load-state")
            target = &options.loadStatePath;
        else if (name == "--save-state")
            target = &options.saveStatePath;
        else if (name == "--preset")
            target = &options.presetPath;
        else if (name == "--save-preset")
            target = &options.savePresetPath;
        else if (name == "--api")
            target = &options.api;
        else if (name != "-r" && name != "--sample-rate" && name != "-b" && name != "--block-size" &&
                 name != "--set")
            throw RenderError("unknown option \"" + argument + "\" (see --help)");
        // The name has been checked by now, so a mistyped option is reported as unknown rather
        // than as lacking a value.
        if (!hasValue) {
            if (i + 1 >= argc) throw RenderError(name + " needs a value");
            // The next argument is taken whatever it looks like, even with a leading dash; ++i
            // keeps the loop from reading it again as an option.
            value = argv[++i];
        }
        if (target) {
            if (value.empty()) throw RenderError(name + " needs a non-empty value");
            *target = value;
        } else if (name == "--set") {
            // The name may hold "=" only where the value does not: the last one splits.
            const size_t equals = value.rfind('=');
            // A=B=3 sets A=B to 3; =3 and A= are refused, since name and value must both hold
            // text.
            if (equals == std::string::npos || equals == 0 || equals + 1 == value.size())
                throw RenderError("--set needs NAME=VALUE, not \"" + value + "\"");
            options.parameterSettings.emplace_back(value.substr(0, equals), value.substr(equals + 1));
        } else if (name == "-r" || name == "--sample-rate")
            options.sampleRate = ParseNumber(name, value, 8000, 768000);
        else
            options.blockSize = ParseNumber(name, value, 1, RenderOptions::largestBlockSize);
    }
    if (options.api != "vst3" && options.api != "vst2")
        throw RenderError("--api is vst3 or vst2, not \"" + options.api + "\"");
    // --help and --list-parameters render nothing, so they alone do without an output file.
    if (!options.help && !options.listParameters && options.outputPath.empty())
        throw RenderError("no output file: give one with --output (see --help)");
    return options;
}

// The block size limit and the defaults (4096, 512, 48000) are literals in this text and must
// follow the constants in RenderOptions.
std::string RenderUsage(const std::string& defaultBundle) {
    return "Usage: ostrel-render [options] --output OUT.wav\n"
           "Renders a WAV file, or a built-in demo signal, through the OstrelCompressor VST3 bundle\n"
           "as a host does, writes the output aligned by the plug-in's latency and prints the levels.\n"
           "\n"
           "  -i, --input FILE        WAV file to render (default: the demo signal, 10 s stereo)\n"
           "  -o, --output FILE       WAV file to write (32-bit float, the input's rate and channels)\n"
           "  -r, --sample-rate HZ    rate of the demo; with --input, the rate the file must have\n"
           "                          (no resampling; default 48000 for the demo)\n"
           "  -b, --block-size N      samples per process call, 1 to 4096 (default 512)\n"
           "      --load-state FILE   state chunk to load before rendering\n"
           "      --save-state FILE   file to save the state chunk to after rendering\n"
           "      --preset FILE       product preset (.preset) to apply after --load-state\n"
           "      --save-preset FILE  file to save the product preset to after rendering\n"
           "      --set NAME=VALUE    set the parameter with the host title or VST2 name NAME (case ignored) "
           "to\n"
           "                          VALUE as the plug-in writes it (\"-6\", \"On\"); a switch takes\n"
           "                          one of its value texts only; repeatable, applied after --load-state\n"
           "      --list-parameters   print every parameter with its range, default, value and value\n"
           "                          texts (after --load-state and --set), and render nothing\n"
           "      --bundle PATH       the .vst3 bundle (default " +
           defaultBundle +
           ")\n"
           "      --api vst3|vst2     the interface to load the plug-in through (default vst3); vst2\n"
           "                          calls VSTPluginMain of the bundle's library\n"
           "  -h, --help              show this text\n";
}

// Comparing the sizes first keeps std::equal from reading past the end of asked.
bool SameParameterName(const std::string& shown, const std::string& asked) {
    return shown.size() == asked.size() &&
           std::equal(shown.begin(), shown.end(), asked.begin(), [](char x, char y) {
               // tolower is undefined for negative values other than EOF, which a plain char above
               // 127 may become.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}
