/*
 * Loads a VST3 module, creates its effect and renders audio through it offline. A VST3Module must
 * outlive the effects made from it, since its destructor runs ModuleExit. VST3Effect's constructor
 * takes a component through its bus and processing setup. SetParameter then tells the controller
 * at once but only records the value for the processor, which gets it when Render starts. Render
 * feeds the input in blocks, pads it by the latency and cuts that latency from the front of the
 * output. The classes in the unnamed namespace are the host's side of the interfaces; Render keeps
 * most of them on its stack and the plug-in reaches them through ProcessData.
 */
#include "VST3Host.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "RenderOptions.h"

using namespace vst3;

namespace {

// The host's objects live as long as the render and are never freed through
// their reference counts; queryInterface answers FUnknown and the one
// interface each implements.
template <typename Interface> class HostObject : public Interface {
public:
    // An unsupported interface gets a null pointer as well as the error, so a caller that looks
    // only at the pointer does not use a stale one.
    tresult queryInterface(const TUID iid, void** obj) override {
        if (!obj) return kInvalidArgument;
        if (SameUid(iid, FUnknown::iid) || SameUid(iid, Interface::iid)) {
            *obj = static_cast<Interface*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // The constant count means that a plug-in's release never deletes the object, which may be on
    // the stack. It also means that addRef extends no lifetime: the object ends with its scope.
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
};

class HostApplication : public HostObject<IHostApplication> {
public:
    tresult getName(String128 name) override {
        const char16_t text[] = u"ostrel-render";
        // sizeof covers the closing zero: 13 letters and the zero are 14 units, 28 bytes, well
        // inside a String128.
        std::memcpy(name, text, sizeof(text));
        return kResultOk;
    }
    // The host makes no objects for the plug-in. Any class asked for gets a null pointer and
    // kResultFalse.
    tresult createInstance(TUID, TUID, void** obj) override {
        if (obj) *obj = nullptr;
        return kResultFalse;
    }
};

// The state chunk's bytes in memory.
class MemoryStream : public HostObject<IBStream> {
public:
    // Public so that LoadState can fill it and SaveState can move it out. Neither touches the
    // position, so a freshly filled stream is read from its first byte.
    std::vector<uint8_t> bytes;

    tresult read(void* buffer, int32_t numBytes, int32_t* numBytesRead) override {
        if (numBytes < 0 || (!buffer && numBytes > 0)) return kInvalidArgument;
        // position never exceeds bytes.size(), so the subtraction cannot wrap. A request past the
        // end is cut short and still succeeds: with 10 bytes and position 8, asking for 4 copies 2
        // and reports 2.
        const size_t count = std::min(static_cast<size_t>(numBytes), bytes.size() - position);
        if (count) std::memcpy(buffer, bytes.data() + position, count);
        position += count;
        if (numBytesRead) *numBytesRead = static_cast<int32_t>(count);
        return kResultOk;
    }
    tresult write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) override {
        if (numBytes < 0 || (!buffer && numBytes > 0)) return kInvalidArgument;
        const auto* data = static_cast<const uint8_t*>(buffer);
        // A write overwrites what lies at the position and grows the vector only for the part past
        // its end: 4 bytes written at position 8 of 10 give a size of 12.
        if (position + static_cast<size_t>(numBytes) > bytes.size())
            bytes.resize(position + static_cast<size_t>(numBytes));
        if (numBytes) std::memcpy(bytes.data() + position, data, static_cast<size_t>(numBytes));
        position += static_cast<size_t>(numBytes);
        if (numBytesWritten) *numBytesWritten = numBytes;
        return kResultOk;
    }
    tresult seek(int64_t pos, int32_t mode, int64_t* result) override {
        // A mode that is none of the three yields -1, which the check below refuses.
        int64_t base = mode == kIBSeekSet   ? 0
                       : mode == kIBSeekCur ? static_cast<int64_t>(position)
                       : mode == kIBSeekEnd ? static_cast<int64_t>(bytes.size())
                                            : -1;
        // The target may be anywhere from 0 to the size itself, so seeking to the very end is
        // allowed but leaving a gap is not. A refused seek keeps the old position, and this
        // upholds the bound that read relies on.
        if (base < 0 || base + pos < 0 || base + pos > static_cast<int64_t>(bytes.size()))
            return kInvalidArgument;
        position = static_cast<size_t>(base + pos);
        if (result) *result = static_cast<int64_t>(position);
        return kResultOk;
    }
    tresult tell(int64_t* pos) override {
        if (!pos) return kInvalidArgument;
        *pos = static_cast<int64_t>(position);
        return kResultOk;
    }

private:
    // Shared by reading and writing, so a stream that was just written stands at its end and must
    // be rewound before it is read.
    size_t position = 0;
};

// No parameter changes: the renderer automates nothing, and accepts none back.
class NoParameterChanges : public HostObject<IParameterChanges> {
public:
    int32_t getParameterCount() override { return 0; }
    IParamValueQueue* getParameterData(int32_t) override { return nullptr; }
    // The null queue tells the plug-in that its change is not taken; index is set too, so that it
    // holds no leftover value.
    IParamValueQueue* addParameterData(const ParamID&, int32_t& index) override {
        index = -1;
        return nullptr;
    }
};

// What the plug-in hands back with its blocks: of one read-only parameter
// (its gain-reduction meter), the lowest value seen; the rest is refused.
class LowestOutputValue : public HostObject<IParameterChanges> {
public:
    class Queue : public HostObject<IParamValueQueue> {
    public:
        ParamID getParameterId() override { return id; }
        int32_t getPointCount() override { return 0; }
        tresult getPoint(int32_t, int32_t&, ParamValue&) override { return kResultFalse; }
        // An infinite or NaN value is answered with kResultOk but leaves both the minimum and seen
        // as they were. The sample offset is ignored, because only the depth matters and not when
        // it occurred.
        tresult addPoint(int32_t, ParamValue value, int32_t& index) override {
            index = 0;
            if (std::isfinite(value)) {
                lowest = std::min(lowest, value);
                seen = true;
            }
            return kResultOk;
        }
        ParamID id = 0;
        // Starts at the top of the normalised range, so any normalised point replaces or equals
        // it.
        double lowest = 1.0;
        // Tells a meter that reported nothing from one whose lowest report was 1.0.
        bool seen = false;
    };

    explicit LowestOutputValue(ParamID id) { queue.id = id; }
    int32_t getParameterCount() override { return 0; }
    IParamValueQueue* getParameterData(int32_t) override { return nullptr; }
    // The same queue is handed out in every block, so the minimum builds up over the whole render.
    // Other parameters get a null queue.
    IParamValueQueue* addParameterData(const ParamID& id, int32_t& index) override {
        index = id == queue.id ? 0 : -1;
        return id == queue.id ? &queue : nullptr;
    }
    Queue queue;
};

// The points of one block: one queue per parameter, each point at offset 0.
class StartPoints : public HostObject<IParameterChanges> {
public:
    class Queue : public HostObject<IParamValueQueue> {
    public:
        Queue(ParamID id, double value) : id(id), value(value) {}
        ParamID getParameterId() override { return id; }
        int32_t getPointCount() override { return 1; }
        // Each queue holds exactly one point, so index 0 is the only one answered.
        tresult getPoint(int32_t index, int32_t& sampleOffset, ParamValue& point) override {
            if (index != 0) return kResultFalse;
            sampleOffset = 0;
            point = value;
            return kResultOk;
        }
        tresult addPoint(int32_t, ParamValue, int32_t& index) override {
            index = -1;
            return kResultFalse;
        }

    private:
        ParamID id;
        double value;
    };

    // The queues are built once and the vector never changes afterwards, so the pointers given out
    // by getParameterData stay valid as long as this object lives.
    explicit StartPoints(const std::vector<std::pair<ParamID, double>>& settings) {
        for (const auto& [id, value] : settings) queues.emplace_back(id, value);
    }
    int32_t getParameterCount() override { return static_cast<int32_t>(queues.size()); }
    IParamValueQueue* getParameterData(int32_t index) override {
        return index >= 0 && index < getParameterCount() ? &queues[static_cast<size_t>(index)] : nullptr;
    }
    IParamValueQueue* addParameterData(const ParamID&, int32_t& index) override {
        index = -1;
        return nullptr;
    }

private:
    std::vector<Queue> queues;
};

// Turns the UTF-16 title into ASCII for comparing and printing. Each unit from 0x80 up becomes
// '?', and reading stops at a zero or at the end of the array, so a title that fills it needs no
// terminator.
std::string TitleOf(const ParameterInfo& info) {
    std::string title;
    for (size_t i = 0; i < std::size(info.title) && info.title[i]; ++i)
        title.push_back(info.title[i] < 0x80 ? static_cast<char>(info.title[i]) : '?');
    return title;
}

// Events of one block, with a fixed capacity so that process never makes
// the host allocate; what does not fit is refused.
class EventList : public HostObject<IEventList> {
public:
    static constexpr int32_t capacity = 1024;
    // Together with the refusal in addEvent this keeps push_back from ever reallocating. Clear
    // keeps the reserved memory, so the list can be reused for every block.
    EventList() { events.reserve(capacity); }
    void Clear() { events.clear(); }

    int32_t getEventCount() override { return static_cast<int32_t>(events.size()); }
    tresult getEvent(int32_t index, Event& e) override {
        if (index < 0 || index >= getEventCount()) return kInvalidArgument;
        e = events[static_cast<size_t>(index)];
        return kResultOk;
    }
    tresult addEvent(Event& e) override {
        // The 1025th event of a block is refused and the 1024 before it are kept.
        if (getEventCount() >= capacity) return kOutOfMemory;
        events.push_back(e);
        return kResultOk;
    }

private:
    std::vector<Event> events;
};

// One direction's audio buses: the host's channel buffers and the records
// that point at them. Bus 0 carries the rendered audio; other buses carry
// silence in and scratch out.
struct BusBuffers {
    std::vector<std::vector<float>> samples;
    std::vector<std::vector<float*>> pointers;
    std::vector<AudioBusBuffers> records;

    // The order matters: all sample vectors exist before their addresses are taken, and a bus's
    // pointer list is complete before its record takes the list's address. Resizing any of these
    // vectors later would leave the records dangling, and a copied BusBuffers would still point
    // into the original. Samples lie bus by bus: with two channels, channel 0 of bus 1 is
    // samples[2]. All of them start at zero.
    BusBuffers(int32_t buses, int channels, int blockSize) {
        samples.assign(static_cast<size_t>(buses * channels),
                       std::vector<float>(static_cast<size_t>(blockSize)));
        pointers.resize(static_cast<size_t>(buses));
        records.resize(static_cast<size_t>(buses));
        for (int32_t b = 0; b < buses; ++b) {
            for (int c = 0; c < channels; ++c)
                pointers[static_cast<size_t>(b)].push_back(
                    samples[static_cast<size_t>(b * channels + c)].data());
            AudioBusBuffers& record = records[static_cast<size_t>(b)];
            record.numChannels = channels;
            record.silenceFlags = 0;
            record.channelBuffers32 = pointers[static_cast<size_t>(b)].data();
        }
    }
    float* Channel(int32_t bus, int channel) {
        return pointers[static_cast<size_t>(bus)][static_cast<size_t>(channel)];
    }
};

std::string ClassCategory(const PClassInfo& info) {
    // The category is a fixed-size array that may be filled to its end without a zero, so the
    // length is bounded by the array.
    return std::string(info.category, strnlen(info.category, sizeof(info.category)));
}

// Anything but 1 counts as stereo; VST3Effect's constructor has already refused counts other than
// 1 and 2.
SpeakerArrangement ArrangementOf(int channels) {
    return channels == 1 ? kSpeakerArrMono : kSpeakerArrStereo;
}

std::string ResultText(tresult result) {
    switch (result) {
    case kResultOk:
        return "kResultOk";
    case kResultFalse:
        return "kResultFalse";
    case kNoInterface:
        return "kNoInterface";
    case kInvalidArgument:
        return "kInvalidArgument";
    case kNotImplemented:
        return "kNotImplemented";
    case kInternalError:
        return "kInternalError";
    case kNotInitialized:
        return "kNotInitialized";
    case kOutOfMemory:
        return "kOutOfMemory";
    default:
        return "result " + std::to_string(result);
    }
}

// Only kResultOk passes. kResultFalse, which many calls use for a polite no, throws as well, so
// this is meant for steps the render cannot go on without.
void Require(tresult result, const std::string& call) {
    if (result != kResultOk) throw RenderError("the plug-in answered " + ResultText(result) + " to " + call);
}

// One object for all effects, made on first use. Being static, it outlives the call to initialize,
// after which a component may go on using its host context.
HostApplication& TheHostApplication() {
    static HostApplication host;
    return host;
}

} // namespace

// For example "/x/Foo.vst3/" loses its trailing slash, gives the name "Foo" and becomes
// "/x/Foo.vst3/Contents/x86_64-linux/Foo.so". A path that does not exist is returned unchanged,
// and the constructor reports it. A folder without the .vst3 ending is treated as a bundle under
// its full name.
std::string VST3Module::LibraryPath(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return path;
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::string name = folder.substr(folder.find_last_of('/') + 1);
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".vst3") == 0) name.resize(name.size() - 5);
    return folder + "/Contents/x86_64-linux/" + name + ".so";
}

VST3Module::VST3Module(const std::string& path) {
    const std::string libraryPath = LibraryPath(path);
    struct stat status {};
    if (stat(libraryPath.c_str(), &status) != 0)
        throw RenderError("no plug-in at \"" + path + "\"" +
                          (libraryPath == path ? std::string() : " (looked for \"" + libraryPath + "\")"));
    // RTLD_NOW resolves every function at once, so a missing symbol fails here with a message
    // instead of in the middle of a render. RTLD_LOCAL keeps the library's symbols from serving
    // libraries loaded later.
    library = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) throw RenderError("cannot load \"" + libraryPath + "\": " + dlerror());
    try {
        auto moduleEntry = reinterpret_cast<bool (*)(void*)>(dlsym(library, "ModuleEntry"));
        auto getFactory = reinterpret_cast<IPluginFactory* (*)()>(dlsym(library, "GetPluginFactory"));
        moduleExit = reinterpret_cast<bool (*)()>(dlsym(library, "ModuleExit"));
        if (!moduleEntry || !getFactory || !moduleExit)
            throw RenderError("\"" + libraryPath +
                              "\" is not a VST3 module (no ModuleEntry, ModuleExit or GetPluginFactory)");
        if (!moduleEntry(library)) {
            // Cleared before the throw so that Close does not call ModuleExit after an entry that
            // failed.
            moduleExit = nullptr;
            throw RenderError("ModuleEntry of \"" + libraryPath + "\" failed");
        }
        factory = getFactory();
        if (!factory) throw RenderError("GetPluginFactory of \"" + libraryPath + "\" gave no factory");
        bool found = false;
        for (int32_t i = 0, count = factory->countClasses(); i < count && !found; ++i) {
            PClassInfo info{};
            // A class whose info cannot be read is skipped. The loop ends at the first match, so
            // in a module with several effects the later ones are never used.
            if (factory->getClassInfo(i, &info) == kResultOk && ClassCategory(info) == "Audio Module Class") {
                std::memcpy(effectClass.data(), info.cid, effectClass.size());
                found = true;
            }
        }
        if (!found) throw RenderError("\"" + libraryPath + "\" offers no audio effect class");
    } catch (...) {
        // A constructor that throws gets no destructor call, so the factory and the module's entry
        // are undone here.
        Close();
        throw;
    }
}

VST3Module::~VST3Module() {
    Close();
}

void VST3Module::Close() {
    // The factory belongs to the module, so it is released before ModuleExit ends it. The pointers
    // are checked because the constructor may fail before either is set.
    if (factory) factory->release();
    factory = nullptr;
    if (moduleExit) moduleExit();
    moduleExit = nullptr;
    // The library stays mapped until the process ends, as a host keeps a
    // module it may load again: its static objects unwind with the process,
    // and the leak check of sanitizer builds still sees what they hold.
    library = nullptr;
}

// The module is used only to create the component and is not kept, so the caller has to keep it
// alive. Every setup step comes before the first setActive, which is left to Render.
VST3Effect::VST3Effect(const VST3Module& module, int sampleRate, int blockSize, int channels)
    : sampleRate(sampleRate), blockSize(blockSize), channels(channels) {
    if (channels < 1 || channels > 2)
        throw RenderError("the plug-in renders mono or stereo, not " + std::to_string(channels) +
                          " channels");
    void* instance = nullptr;
    Require(module.Factory()->createInstance(module.EffectClass().data(), IComponent::iid.data(), &instance),
            "createInstance");
    if (!instance) throw RenderError("createInstance gave no component");
    component = static_cast<IComponent*>(instance);
    try {
        Require(component->initialize(&TheHostApplication()), "initialize");
        void* found = nullptr;
        // A successful queryInterface hands over a reference of its own, so component, processor
        // and controller are each released separately in Close.
        Require(component->queryInterface(IAudioProcessor::iid.data(), &found),
                "queryInterface(IAudioProcessor)");
        processor = static_cast<IAudioProcessor*>(found);
        // The component is its own controller; without one --set finds no parameter.
        if (component->queryInterface(IEditController::iid.data(), &found) == kResultOk)
            controller = static_cast<IEditController*>(found);

        inputBuses = component->getBusCount(kAudio, kInput);
        outputBuses = component->getBusCount(kAudio, kOutput);
        eventInputs = component->getBusCount(kEvent, kInput);
        eventOutputs = component->getBusCount(kEvent, kOutput);
        if (outputBuses < 1) throw RenderError("the plug-in has no audio output");
        // Every bus in the file's width: a side-chain gets the same arrangement and silence.
        std::vector<SpeakerArrangement> ins(static_cast<size_t>(inputBuses), ArrangementOf(channels));
        std::vector<SpeakerArrangement> outs(static_cast<size_t>(outputBuses), ArrangementOf(channels));
        Require(processor->setBusArrangements(ins.data(), inputBuses, outs.data(), outputBuses),
                "setBusArrangements for " + std::to_string(channels) + " channel(s)");
        // The main buses carry the audio; a host leaves a side-chain off until a track feeds it.
        for (int32_t b = 0; b < inputBuses; ++b) component->activateBus(kAudio, kInput, b, b == 0);
        for (int32_t b = 0; b < outputBuses; ++b) component->activateBus(kAudio, kOutput, b, b == 0);

        Require(processor->canProcessSampleSize(kSample32), "canProcessSampleSize(32-bit)");
        // blockSize is announced as the largest block. Render keeps to it by never passing more
        // samples than that to process.
        ProcessSetup setup{kOffline, kSample32, blockSize, static_cast<SampleRate>(sampleRate)};
        Require(processor->setupProcessing(setup), "setupProcessing");
    } catch (...) {
        // As in VST3Module, the destructor does not run after a throw here. Close copes with
        // whatever subset of the three interfaces was obtained.
        Close();
        throw;
    }
}

VST3Effect::~VST3Effect() {
    Close();
}

// The extra interfaces go first, then terminate ends what initialize began, and the component's
// own reference goes last, as terminate still needs the object.
void VST3Effect::Close() {
    if (controller) controller->release();
    controller = nullptr;
    if (processor) processor->release();
    processor = nullptr;
    if (component) {
        component->terminate();
        component->release();
    }
    component = nullptr;
}

// The stream works on a copy of the chunk and lives only for this call. Parameters chosen with
// SetParameter are applied again in Render, so they win over the loaded state whichever was called
// first.
void VST3Effect::LoadState(const std::vector<uint8_t>& chunk) {
    MemoryStream stream;
    stream.bytes = chunk;
    Require(component->setState(&stream), "setState");
}

std::vector<uint8_t> VST3Effect::SaveState() {
    MemoryStream stream;
    Require(component->getState(&stream), "getState");
    return std::move(stream.bytes);
}

namespace {

// Asks the plug-in for the text of a normalised value. When it refuses, the result is an empty
// string and no error, so callers show an empty text.
std::string ValueText(IEditController& controller, ParamID id, ParamValue value) {
    String128 text = {};
    if (controller.getParamStringByValue(id, value, text) != kResultOk) return std::string();
    std::string out;
    for (size_t i = 0; i < std::size(text) && text[i]; ++i)
        out.push_back(text[i] < 0x80 ? static_cast<char>(text[i]) : '?');
    return out;
}

// Strips spaces only, not tabs: "  Fast " has its first letter at 2 and its last at 5, so 4
// characters remain, "Fast". A text of nothing but spaces becomes empty.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The value of each step of a parameter with steps, in order.
ParamValue StepValue(const ParameterInfo& info, int32_t step) {
    // stepCount is one less than the number of values: with a stepCount of 3, steps 0 to 3 give 0,
    // 1/3, 2/3 and 1. Callers check that stepCount is above 0, which keeps the division valid.
    return static_cast<ParamValue>(step) / static_cast<ParamValue>(info.stepCount);
}

} // namespace

// Searches the titles in order and uses the first match. Titles passed on the way are gathered in
// known, so the list is complete by the time the search fails. Without a controller count is 0 and
// every name is unknown.
std::string VST3Effect::SetParameter(const std::string& name, const std::string& text) {
    const int32_t count = controller ? controller->getParameterCount() : 0;
    std::string known;
    for (int32_t i = 0; i < count; ++i) {
        ParameterInfo info{};
        if (controller->getParameterInfo(i, info) != kResultOk) continue;
        const std::string title = TitleOf(info);
        if (!SameParameterName(title, name)) {
            // The MIDI controller parameters are left out of the list shown.
            if (title.rfind("MIDI CC ", 0) != 0) known += (known.empty() ? "\"" : ", \"") + title + "\"";
            continue;
        }
        ParamValue value = 0;
        if (info.stepCount > 0) {
            // A switch or choice: one of its texts, or nothing (a text that
            // reads as no number would otherwise pick the first choice).
            std::string choices;
            bool found = false;
            // The bound is inclusive because a stepCount of n means n + 1 values. The first step
            // whose text matches ends the search.
            for (int32_t step = 0; step <= info.stepCount && !found; ++step) {
                const std::string choice = ValueText(*controller, info.id, StepValue(info, step));
                if (SameParameterName(Trimmed(choice), Trimmed(text))) {
                    value = StepValue(info, step);
                    found = true;
                }
                // Steps that share a text are listed once. Searching with the quotes keeps "1"
                // from being taken for a part of "10".
                if (choices.find("\"" + choice + "\"") == std::string::npos)
                    choices += (choices.empty() ? "\"" : ", \"") + choice + "\"";
            }
            if (!found)
                throw RenderError("\"" + text + "\" is none of the values of \"" + title + "\" (" + choices +
                                  ")");
        } else {
            String128 units = {};
            // At most 127 characters are copied, so the last unit stays zero and ends the string.
            // The cast to unsigned char stops a byte from 0x80 up from being sign-extended: 0xE9
            // becomes 0x00E9, not 0xFFE9.
            for (size_t c = 0; c < text.size() && c < 127; ++c)
                units[c] = static_cast<unsigned char>(text[c]);
            if (controller->getParamValueByString(info.id, units, value) != kResultOk ||
                !std::isfinite(value))
                throw RenderError("the plug-in cannot read \"" + text + "\" as a value of \"" + title + "\"");
        }
        // This reaches the controller only. The entry in settings is what carries the value to the
        // processor, and Render does not clear it, so a second Render applies it again.
        controller->setParamNormalized(info.id, value);
        settings.emplace_back(info.id, value);
        return ValueText(*controller, info.id, value);
    }
    throw RenderError("no parameter titled \"" + name + "\"" +
                      (known.empty() ? "" : " (the titles: " + known + ")"));
}

// Values are shown through the plug-in's own texts, with 0.0 and 1.0 as the ends of the normalised
// range. Parameters whose info cannot be read are left out.
std::string VST3Effect::ListParameters() {
    std::string list;
    const int32_t count = controller ? controller->getParameterCount() : 0;
    for (int32_t i = 0; i < count; ++i) {
        ParameterInfo info{};
        if (controller->getParameterInfo(i, info) != kResultOk) continue;
        const std::string title = TitleOf(info);
        if (title.rfind("MIDI CC ", 0) == 0) continue;
        list += "\"" + title + "\": " + ValueText(*controller, info.id, 0.0) + " to " +
                ValueText(*controller, info.id, 1.0) + ", default " +
                ValueText(*controller, info.id, info.defaultNormalizedValue) + ", value " +
                ValueText(*controller, info.id, controller->getParamNormalized(info.id));
        if (info.stepCount > 0) {
            std::string choices;
            for (int32_t step = 0; step <= info.stepCount; ++step) {
                const std::string choice = ValueText(*controller, info.id, StepValue(info, step));
                if (choices.find("\"" + choice + "\"") == std::string::npos)
                    choices += (choices.empty() ? "\"" : ", \"") + choice + "\"";
            }
            list += "; values " + choices;
        }
        list += "\n";
    }
    return list;
}

// The component has to be active before processing is switched on, and both before the first
// process call. The buffers, lists and context below are shared with the plug-in by pointer
// through data, so they must live until the last block is done.
AudioBuffer VST3Effect::Render(const AudioBuffer& input, const std::function<void(double)>& progress) {
    Require(component->setActive(true), "setActive(true)");
    Require(processor->setProcessing(true), "setProcessing(true)");

    BusBuffers ins(inputBuses, channels, blockSize);
    BusBuffers outs(outputBuses, channels, blockSize);
    NoParameterChanges parameterChanges;
    // The plug-in's gain-reduction meter, when it lists one.
    ParamID meterId = 0;
    bool hasMeter = false;
    // The meter is recognised by being read-only and by its exact title. Without a controller or
    // such a parameter hasMeter stays false, and the id 0 given to parameterEcho means nothing.
    for (int32_t i = 0; controller && i < controller->getParameterCount(); ++i) {
        ParameterInfo info{};
        if (controller->getParameterInfo(i, info) == kResultOk && (info.flags & ParameterInfo::kIsReadOnly) &&
            TitleOf(info) == "Gain reduction") {
            meterId = info.id;
            hasMeter = true;
        }
    }
    LowestOutputValue parameterEcho(meterId);
    StartPoints startPoints(settings);
    EventList eventsIn, eventsOut;
    ProcessContext context{};
    constexpr double tempo = 120.0;
    ProcessData data{};
    data.processMode = kOffline;
    data.symbolicSampleSize = kSample32;
    data.numInputs = inputBuses;
    data.numOutputs = outputBuses;
    data.inputs = ins.records.data();
    data.outputs = outs.records.data();
    data.inputParameterChanges = &parameterChanges;
    data.outputParameterChanges = &parameterEcho;
    // A plug-in without event buses gets a null list. The input list stays empty throughout, as
    // the renderer sends no events.
    data.inputEvents = eventInputs ? &eventsIn : nullptr;
    data.outputEvents = eventOutputs ? &eventsOut : nullptr;
    data.processContext = &context;

    if (!settings.empty()) {
        // The values reach the plug-in with a block of no samples, as hosts
        // flush them; then they are applied as a host applies a preset: the
        // state that holds them is loaded, so nothing glides towards them in
        // the first block and a switch that changes the latency is in effect.
        data.numSamples = 0;
        data.inputParameterChanges = &startPoints;
        Require(processor->process(data), "process");
        MemoryStream preset;
        Require(component->getState(&preset), "getState");
        // getState left the stream at its end; without the rewind setState would read no bytes.
        preset.seek(0, IBStream::kIBSeekSet, nullptr);
        Require(component->setState(&preset), "setState");
    }
    // Read only now, because the settings above may have changed it and the length of the whole
    // render depends on it.
    latency = processor->getLatencySamples();

    AudioBuffer output;
    output.sampleRate = input.sampleRate;
    output.channels.assign(static_cast<size_t>(channels), std::vector<float>(input.FrameCount()));
    const size_t frames = input.FrameCount();
    // With 1000 frames, a latency of 64 and blocks of 512, total is 1064 and the blocks hold 512,
    // 512 and 40 samples. The extra 64 silent ones push the delayed tail out of the plug-in.
    const size_t total = frames + latency;
    for (size_t start = 0; start < total; start += static_cast<size_t>(blockSize)) {
        const size_t count = std::min(static_cast<size_t>(blockSize), total - start);
        bool silent = true;
        for (int c = 0; c < channels; ++c) {
            float* samples = ins.Channel(0, c);
            for (size_t i = 0; i < count; ++i) {
                const size_t frame = start + i;
                samples[i] = frame < frames ? input.channels[static_cast<size_t>(c)][frame] : 0.0f;
                silent = silent && samples[i] == 0.0f;
            }
        }
        // One bit per channel: for stereo (1 << 2) - 1 is 3. The flag is set only when every
        // sample of every channel in the block is zero.
        ins.records[0].silenceFlags = silent ? (uint64_t(1) << channels) - 1 : 0;
        for (int32_t b = 1; b < inputBuses; ++b)
            ins.records[static_cast<size_t>(b)].silenceFlags = (uint64_t(1) << channels) - 1;

        // A transport playing at 120 beats per minute in 4/4 from the start.
        const double quarterNotes = static_cast<double>(start) / sampleRate * tempo / 60.0;
        context.state = ProcessContext::kPlaying | ProcessContext::kTempoValid |
                        ProcessContext::kTimeSigValid | ProcessContext::kProjectTimeMusicValid |
                        ProcessContext::kBarPositionValid | ProcessContext::kContTimeValid;
        context.sampleRate = sampleRate;
        context.projectTimeSamples = static_cast<TSamples>(start);
        context.continousTimeSamples = static_cast<TSamples>(start);
        context.projectTimeMusic = quarterNotes;
        context.barPositionMusic = std::floor(quarterNotes / 4.0) * 4.0;
        context.tempo = tempo;
        context.timeSigNumerator = 4;
        context.timeSigDenominator = 4;

        eventsOut.Clear();
        // Puts the empty list back after the block that carried the settings; otherwise every
        // block would send them again.
        data.inputParameterChanges = &parameterChanges;
        data.numSamples = static_cast<int32_t>(count);
        Require(processor->process(data), "process");
        // Drop the first latency samples: the output lines up with the input.
        for (size_t i = 0; i < count; ++i) {
            const size_t frame = start + i;
            // With a latency of 64, frame 64 lands at output index 0, and the last frame, total -
            // 1, at the last index of the output, so no write goes past its end.
            if (frame < latency) continue;
            for (int c = 0; c < channels; ++c)
                output.channels[static_cast<size_t>(c)][frame - latency] = outs.Channel(0, c)[i];
        }
        // start + count equals total in the last block, so the share ends at exactly 1.
        if (progress) progress(static_cast<double>(start + count) / static_cast<double>(total));
    }

    // Shuts down in the reverse of the order at the top, which also leaves the component ready for
    // another Render.
    Require(processor->setProcessing(false), "setProcessing(false)");
    Require(component->setActive(false), "setActive(false)");
    gainReductionText.clear();
    // Needs both a meter and at least one finite point from it; otherwise the text stays empty.
    // Points sent during the settings block count too, as parameterEcho was already attached then.
    if (hasMeter && parameterEcho.queue.seen)
        gainReductionText = ValueText(*controller, meterId, parameterEcho.queue.lowest);
    return output;
}
