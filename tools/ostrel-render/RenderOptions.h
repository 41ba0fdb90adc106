#pragma once
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// A failure the tool reports in one line before it exits with a non-zero
// status: a bad option, a file that cannot be read or written, a bundle that
// does not load or a component that refuses a call.
class RenderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the command line asks for. An empty input path renders the demo signal.
struct RenderOptions {
    static constexpr int defaultBlockSize = 512;
    static constexpr int largestBlockSize = 4096;
    static constexpr int defaultSampleRate = 48000;

    std::string bundlePath;
    std::string inputPath;
    std::string outputPath;
    std::string loadStatePath;
    std::string saveStatePath;
    // A ".preset" file applied after the state, and where to save one after rendering.
    std::string presetPath;
    std::string savePresetPath;
    // 0 when not given: the file's rate, or the default for the demo.
    int sampleRate = 0;
    int blockSize = defaultBlockSize;
    // --set NAME=VALUE in the order given: a parameter's host title and a
    // value in the plug-in's own text form, applied after a loaded state.
    std::vector<std::pair<std::string, std::string>> parameterSettings;
    // The interface the plug-in is loaded through: "vst3" or "vst2".
    std::string api = "vst3";
    bool help = false;
    // Print every parameter with its range, default, value and value texts,
    // and render nothing.
    bool listParameters = false;
};

// Reads the arguments after the program name; throws RenderError naming the
// offending option. defaultBundle is used when --bundle is not given.
RenderOptions ParseRenderOptions(int argc, const char* const* argv, const std::string& defaultBundle);

// Whether a parameter name a host shows is the one asked for: ASCII case ignored.
bool SameParameterName(const std::string& shown, const std::string& asked);

// The --help text.
std::string RenderUsage(const std::string& defaultBundle);
