/*
 * Loads a VST2 effect from a shared library and plays host to it for offline rendering. The
 * constructor opens the effect and sets rate, block size and channels; SetParameter only notes
 * what is wanted, and Render applies the notes, resumes the effect, feeds it block by block and
 * shifts the output back by its latency. The effect calls back through HostCallback, which finds
 * its VST2Effect by the record's user field and hands out the play position that Render keeps in
 * time. LoadState and SaveState move the whole state as a chunk.
 */
#include "VST2Host.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "RenderOptions.h"
#include "VST3Host.h"

namespace {

// The effect being made: the host callback reaches it before the record
// knows its host.
thread_local VST2Effect* constructing = nullptr;

} // namespace

intptr_t VST2Effect::HostCallback(vst2::AEffect* record, int32_t opcode, int32_t, intptr_t, void* ptr,
                                  float) {
    // During VSTPluginMain the record may be missing or its user field still empty, so
    // constructing stands in; later calls find the object through user.
    VST2Effect* self = record && record->user ? static_cast<VST2Effect*>(record->user) : constructing;
    switch (opcode) {
    case vst2::audioMasterVersion:
        return vst2::kInterfaceVersion;
    case vst2::audioMasterGetTime:
        // Gives the address of a member, so the effect reads what Render last wrote there.
        return self ? reinterpret_cast<intptr_t>(&self->time) : 0;
    case vst2::audioMasterGetCurrentProcessLevel:
        return vst2::kProcessLevelOffline;
    case vst2::audioMasterGetProductString:
        std::strncpy(static_cast<char*>(ptr), "ostrel-render", 255);
        return 1;
    case vst2::audioMasterIOChanged:
    case vst2::audioMasterProcessEvents:
    case vst2::audioMasterWantMidi:
        return 1;
    default:
        return 0;
    }
}

VST2Effect::VST2Effect(const std::string& path, int sampleRate, int blockSize, int channels)
    : sampleRate(sampleRate), blockSize(blockSize), channels(channels) {
    if (channels < 1 || channels > 2)
        throw RenderError("the plug-in renders mono or stereo, not " + std::to_string(channels) +
                          " channels");
    const std::string libraryPath = VST3Module::LibraryPath(path);
    struct stat status {};
    if (stat(libraryPath.c_str(), &status) != 0)
        throw RenderError("no plug-in at \"" + path + "\"" +
                          (libraryPath == path ? std::string() : " (looked for \"" + libraryPath + "\")"));
    // RTLD_NOW makes a library with unresolved symbols fail here, with a reason, instead of in a
    // later call.
    void* library = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) throw RenderError("cannot load \"" + libraryPath + "\": " + dlerror());
    using Entry = vst2::AEffect* (*)(vst2::HostCallback);
    auto entry = reinterpret_cast<Entry>(dlsym(library, "VSTPluginMain"));
    if (!entry) throw RenderError("\"" + libraryPath + "\" has no VST2 entry (VSTPluginMain)");
    constructing = this;
    effect = entry(&HostCallback);
    constructing = nullptr;
    if (!effect || effect->magic != vst2::kEffectMagic) throw RenderError("VSTPluginMain gave no effect");
    // Comes before the first Dispatch, since the effect may call the host from within any of them.
    effect->user = this;
    Dispatch(vst2::effOpen);
    Dispatch(vst2::effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
    Dispatch(vst2::effSetBlockSize, 0, blockSize);
    vst2::VstSpeakerArrangement arrangement{};
    arrangement.type = channels == 1 ? vst2::kSpeakerArrMono : vst2::kSpeakerArrStereo;
    arrangement.numChannels = channels;
    // The value carries the input arrangement and ptr the output one; one record serves both, as
    // the two sides have the same channel count.
    if (!Dispatch(vst2::effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&arrangement),
                  &arrangement)) {
        // A constructor that throws gets no destructor call, so the opened effect is closed by
        // hand here and below.
        Dispatch(vst2::effClose);
        throw RenderError("the plug-in refused " + std::to_string(channels) + " channel(s)");
    }
    // Render relies on at least one output: it indexes with outputCount - 1, which would wrap
    // round at 0.
    if (effect->numOutputs < 1) {
        Dispatch(vst2::effClose);
        throw RenderError("the plug-in has no audio output");
    }
}

VST2Effect::~VST2Effect() {
    if (!effect) return;
    // Render normally has switched the effect off already; this covers a Render left by an
    // exception.
    Dispatch(vst2::effMainsChanged, 0, 0);
    Dispatch(vst2::effClose);
}

intptr_t VST2Effect::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

void VST2Effect::LoadState(const std::vector<uint8_t>& chunk) {
    // effSetChunk is given a writable pointer, so the effect works on a copy.
    std::vector<uint8_t> bytes = chunk;
    if (bytes.empty() ||
        Dispatch(vst2::effSetChunk, 0, static_cast<intptr_t>(bytes.size()), bytes.data()) != 1)
        throw RenderError("the plug-in refused the chunk (effSetChunk)");
}

namespace {

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

// Only records the setting; the effect is not changed before Render. The first parameter whose
// name matches wins, and the names passed over are collected for the error.
void VST2Effect::SetParameter(const std::string& name, const std::string& text) {
    std::string known;
    for (int32_t i = 0; i < effect->numParams; ++i) {
        // Hosts give name buffers of about this size; the effect caps its names below it.
        char shown[256] = {};
        Dispatch(vst2::effGetParamName, i, 0, shown);
        if (!SameParameterName(shown, name)) {
            known += (known.empty() ? "\"" : ", \"") + std::string(shown) + "\"";
            continue;
        }
        settings.push_back({i, shown, text, std::string()});
        return;
    }
    throw RenderError("no parameter named \"" + name + "\"" +
                      (known.empty() ? "" : " (the names: " + known + ")"));
}

std::vector<uint8_t> VST2Effect::SaveState() {
    void* data = nullptr;
    const intptr_t size = Dispatch(vst2::effGetChunk, 0, 0, &data);
    if (size <= 0 || !data) throw RenderError("the plug-in gave no chunk (effGetChunk)");
    // The memory belongs to the effect, so the bytes are copied before another call can change or
    // free them.
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

// The input must have at least as many channels as the constructor was given, all of one length,
// and the same sample rate.
AudioBuffer VST2Effect::Render(const AudioBuffer& input, const std::function<void(double)>& progress) {
    // The settings reach the effect before it is resumed, and are applied as a
    // host applies a preset, as the VST3 host does: the chunk that holds the
    // values is loaded, so nothing glides towards them and the latency they
    // bring is the one the effect starts with.
    for (Setting& setting : settings) {
        if (Dispatch(vst2::effString2Parameter, setting.index, 0, setting.text.data()) != 1)
            throw RenderError("the plug-in cannot read \"" + setting.text + "\" as a value of \"" +
                              setting.name + "\"");
        // VST2 tells no steps: a text that is no number must be the text of
        // the value it set, or it named no choice (and gave the first one).
        char shown[256] = {};
        Dispatch(vst2::effGetParamDisplay, setting.index, 0, shown);
        const std::string display = Trimmed(shown);
        char* end = nullptr;
        std::strtod(setting.text.c_str(), &end);
        // When strtod finds no number, end stays at the start. "-6" and "-6 dB" therefore skip the
        // comparison, while "on" must match the display, as it does for "On", since case and outer
        // blanks do not count.
        if (end == setting.text.c_str() && !SameParameterName(display, Trimmed(setting.text)))
            throw RenderError("\"" + setting.text + "\" is none of the values of \"" + setting.name +
                              "\" (it reads as \"" + display + "\")");
        char label[256] = {};
        Dispatch(vst2::effGetParamLabel, setting.index, 0, label);
        setting.shown = label[0] ? display + " " + Trimmed(label) : display;
    }
    if (!settings.empty()) LoadState(SaveState());
    Dispatch(vst2::effMainsChanged, 0, 1);
    // Read after the settings and the resume, because both may change initialDelay; a negative
    // delay becomes 0 before the unsigned cast.
    latency = static_cast<uint32_t>(std::max(effect->initialDelay, 0));

    const size_t block = static_cast<size_t>(blockSize);
    const size_t inputCount = static_cast<size_t>(std::max(effect->numInputs, 0));
    const size_t outputCount = static_cast<size_t>(effect->numOutputs);
    std::vector<std::vector<float>> ins(inputCount, std::vector<float>(block)),
        outs(outputCount, std::vector<float>(block));
    std::vector<float*> inPointers, outPointers;
    for (auto& channel : ins) inPointers.push_back(channel.data());
    for (auto& channel : outs) outPointers.push_back(channel.data());

    AudioBuffer output;
    output.sampleRate = input.sampleRate;
    output.channels.assign(static_cast<size_t>(channels), std::vector<float>(input.FrameCount()));
    const size_t frames = input.FrameCount();
    // The extra latency frames push the delayed tail out. With 1000 frames, latency 100 and blocks
    // of 512, the passes take 512, 512 and 76 frames, and frame 1099 from the effect becomes frame
    // 999 of the result.
    const size_t total = frames + latency;
    constexpr double tempo = 120.0;
    for (size_t start = 0; start < total; start += block) {
        const size_t count = std::min(block, total - start);
        for (size_t c = 0; c < inputCount; ++c)
            for (size_t i = 0; i < count; ++i) {
                const size_t frame = start + i;
                // Inputs beyond the rendered channels, and every input past the end of the audio,
                // get silence.
                ins[c][i] =
                    c < static_cast<size_t>(channels) && frame < frames ? input.channels[c][frame] : 0.0f;
            }
        // A transport playing at 120 beats per minute in 4/4 from the start.
        const double quarterNotes = static_cast<double>(start) / sampleRate * tempo / 60.0;
        // Filled before processReplacing, during which the effect may ask for it. At 48000 Hz,
        // start 120000 is 2.5 s or 5 quarter notes, so the bar began at 4.
        time = vst2::VstTimeInfo{};
        time.samplePos = static_cast<double>(start);
        time.sampleRate = sampleRate;
        time.ppqPos = quarterNotes;
        time.tempo = tempo;
        time.barStartPos = std::floor(quarterNotes / 4.0) * 4.0;
        time.timeSigNumerator = 4;
        time.timeSigDenominator = 4;
        time.flags = vst2::kTransportPlaying | vst2::kTempoValid | vst2::kPpqPosValid | vst2::kBarsValid |
                     vst2::kTimeSigValid;
        effect->processReplacing(effect, inPointers.data(), outPointers.data(), static_cast<int32_t>(count));
        // Drop the first latency samples: the output lines up with the input.
        for (size_t i = 0; i < count; ++i) {
            const size_t frame = start + i;
            if (frame < latency) continue;
            // An effect with one output feeds both channels of a stereo result; surplus outputs
            // are dropped.
            for (size_t c = 0; c < static_cast<size_t>(channels); ++c)
                output.channels[c][frame - latency] = outs[std::min(c, outputCount - 1)][i];
        }
        if (progress) progress(static_cast<double>(start + count) / static_cast<double>(total));
    }
    Dispatch(vst2::effMainsChanged, 0, 0);
    return output;
}

// The second text of a pair stays empty until Render has applied that setting and read it back.
std::vector<std::pair<std::string, std::string>> VST2Effect::AppliedSettings() const {
    std::vector<std::pair<std::string, std::string>> applied;
    for (const Setting& setting : settings) applied.emplace_back(setting.name, setting.shown);
    return applied;
}
