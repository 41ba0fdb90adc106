// The voices of the modular plug-in: one part per processing state, played
// through the modules of the plan. Audio thread; never allocates, never
// waits for a processing lock, throws nothing.

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "core/YException.h"
#include "plugin/modular/YAudioPluginModular.h"
#include "runtime/YLock.h"

// CreateVoiceState lays these types out in raw memory, so a change of size stops the build here
// instead of passing unnoticed.
static_assert(sizeof(YVoiceState) == 40);
static_assert(sizeof(YAudioPluginModular::VoiceState) == 72);

namespace YAudioPluginModularVoicesDetail {

using ModuleLocks = YPluginVoiceHooks::ModuleLocks;

// The plug-in's processing lock tried shared: while held, the plan stays.
class PlanGuard {
public:
    explicit PlanGuard(YAudioPlugin& plugin) noexcept
        : lock(plugin.Locks().GetProcessingLock()), held(lock.Acquire(false, 0, false)) {}
    // A copied guard would release the same hold twice.
    PlanGuard(const PlanGuard&) = delete;
    PlanGuard& operator=(const PlanGuard&) = delete;
    ~PlanGuard() {
        if (held) lock.Release(0);
    }
    bool Held() const noexcept { return held; }

private:
    YLock& lock;
    bool held;
};

// The most channel slots (buses x stride) a voice maps on the stack: a
// processor's inputs or outputs, or the plug-in's host buses. Beyond it a
// module plays no voice.
constexpr int32_t kVoiceChannelSlots = 256;

// The room a part takes: the module's own state, at least an empty one.
size_t PartSize(size_t own) noexcept {
    // A module with little or no voice state of its own still gets 40 bytes, so that
    // CreateVoiceState can place a plain YVoiceState there and later code can treat the parts
    // alike.
    return std::max(AlignVoiceStateSize(own), sizeof(YVoiceState));
}

void Clear(float* channel, int32_t sampleCount) noexcept {
    if (channel) std::memset(channel, 0, sizeof(float) * size_t(sampleCount));
}

} // namespace YAudioPluginModularVoicesDetail

using namespace YAudioPluginModularVoicesDetail;

// --- Voices ---

bool YAudioPluginModular::ProcessorAcceptsEvent(int32_t index, const YNoteEvent& event) const noexcept {
    const Processor* p = GetProcessor(index);
    if (!p || !p->plugin) return false;
    if (!p->Selection().Accepts(event, GetMIDI().NoteState().IsSustainHeld())) return false;
    return !p->plugin->GetBuiltIns().bypass.IsOn();
}

bool YAudioPluginModular::VoiceState::IsCurrent(const YVoiceState* state,
                                                const YAudioPluginModular& owner) noexcept {
    // The cast also turns away null and states of another type. Owner, plan counter and part count
    // must then all match, because parts are paired with the plan's states by index and a changed
    // plan would pair them wrongly.
    const auto* voice = dynamic_cast<const VoiceState*>(state);
    return voice && voice->owner == &owner && voice->planCounter == owner.planCounter.load() &&
           voice->GetPartCount() == int32_t(owner.states.size());
}

// With a null buffer this just reports the size needed; with a buffer it builds the state there.
// The layout is header, parts, offset table: parts of 40 and 64 bytes start at 72 and 112, the
// table starts at 176, and with two 4-byte offsets the total is 184.
size_t YAudioPluginModular::CreateVoiceState(void* buffer) noexcept {
    PlanGuard plan(*this);
    if (!plan.Held()) {
        // The plan is changing: a state with no parts that counts as stale.
        if (buffer) new (buffer) VoiceState(this, planCounter.load() - 1);
        return sizeof(VoiceState);
    }
    const size_t count = states.size();
    size_t partsEnd = sizeof(VoiceState);
    for (const auto& s : states) partsEnd += PartSize(s->processor->plugin->CreateVoiceState(nullptr));
    const size_t total = partsEnd + sizeof(uint32_t) * count;
    if (!buffer) return total;

    // The parts follow the header and the offset table ends the state, so
    // every part stays aligned.
    char* base = static_cast<char*>(buffer);
    auto* voice = new (buffer) VoiceState(this, planCounter.load());
    voice->SetOffsetTable(reinterpret_cast<uint32_t*>(base + partsEnd));
    size_t offset = sizeof(VoiceState);
    for (const auto& s : states) {
        YAudioPlugin& module = *s->processor->plugin;
        ModuleLocks locks(module);
        // The size is asked again with the module's locks held, because it may have changed since
        // the sum above was made without them.
        const size_t own = locks.Held() ? module.CreateVoiceState(nullptr) : 0;
        if (!locks.Held() || offset + PartSize(own) > partsEnd) {
            // The module is busy or its part would run into the offset table. The state is marked
            // stale and keeps the parts made so far; IsCurrent will refuse it.
            voice->planCounter -= 1;
            break;
        }
        YVoiceState* part = nullptr;
        if (own >= sizeof(YVoiceState)) {
            // The module builds its own state in place, and the cast relies on that state
            // beginning with its YVoiceState.
            module.CreateVoiceState(base + offset);
            part = reinterpret_cast<YVoiceState*>(base + offset);
        } else {
            part = new (base + offset) YVoiceState;
        }
        part->module = &module;
        voice->AddPart(uint32_t(offset));
        offset += PartSize(own);
    }
    return total;
}

// Offers the event to each module and notes in its part whether it takes the voice. True means
// that the voice was set up, even if no module accepted; such parts pass their inputs on in
// Processor::ProcessVoice. False means the plan or a module was busy, or the state is stale.
bool YAudioPluginModular::StartVoice(const YNoteEvent& event, YVoiceState* state) noexcept {
    PlanGuard plan(*this);
    if (!plan.Held() || !VoiceState::IsCurrent(state, *this)) return false;
    auto& voice = static_cast<VoiceState&>(*state);
    for (int32_t i = 0; i < voice.GetPartCount(); ++i) {
        YVoiceState& part = voice.GetPart(i);
        YAudioPlugin& module = *part.module;
        ModuleLocks locks(module);
        if (!locks.Held()) return false;
        part.accepted = ProcessorAcceptsEvent(i, event) && module.StartVoice(event, &part);
    }
    return true;
}

// Passes an event to the modules that accepted the voice. It does not wait: with the plan busy or
// the state stale the event is dropped, and a module whose locks are taken misses it while the
// others still get it.
template <typename Call> void YAudioPluginModular::ForwardVoiceEvent(YVoiceState* state, Call call) noexcept {
    PlanGuard plan(*this);
    if (!plan.Held() || !VoiceState::IsCurrent(state, *this)) return;
    auto& voice = static_cast<VoiceState&>(*state);
    for (int32_t i = 0; i < voice.GetPartCount(); ++i) {
        YVoiceState& part = voice.GetPart(i);
        ModuleLocks locks(*part.module);
        if (locks.Held() && part.accepted) call(*part.module, part);
    }
}

// The four events differ just in the module method they call; locking and the test for acceptance
// lie in ForwardVoiceEvent.
void YAudioPluginModular::VoiceEvent1(const YNoteEvent& event, YVoiceState* state) noexcept {
    ForwardVoiceEvent(state, [&](YAudioPlugin& m, YVoiceState& part) { m.VoiceEvent1(event, &part); });
}

void YAudioPluginModular::VoiceEvent2(const YNoteEvent& event, YVoiceState* state) noexcept {
    ForwardVoiceEvent(state, [&](YAudioPlugin& m, YVoiceState& part) { m.VoiceEvent2(event, &part); });
}

void YAudioPluginModular::VoiceEvent3(const YNoteEvent& event, YVoiceState* state) noexcept {
    ForwardVoiceEvent(state, [&](YAudioPlugin& m, YVoiceState& part) { m.VoiceEvent3(event, &part); });
}

void YAudioPluginModular::VoiceEvent4(const YNoteEvent& event, YVoiceState* state) noexcept {
    ForwardVoiceEvent(state, [&](YAudioPlugin& m, YVoiceState& part) { m.VoiceEvent4(event, &part); });
}

int32_t YAudioPluginModular::UpdateBlockState(int32_t value) noexcept {
    // The pending reset and the activity update change what blocks read.
    PlanGuard plan(*this);
    // Returning 0 here leaves the plug-in's own block state untouched as well, so it is not
    // updated apart from its modules.
    if (!plan.Held()) return 0;
    YAudioPluginWithFX::UpdateBlockState(value);
    return ForwardToModules(value);
}

int32_t YAudioPluginModular::ForwardToModules(int32_t value) noexcept {
    PlanGuard plan(*this);
    if (!plan.Held()) return 0;
    int32_t result = 0;
    for (const auto& s : states) {
        YAudioPlugin& module = *s->processor->plugin;
        ModuleLocks locks(module);
        // A busy module is passed over. The answer is that of the last module reached, or 0 if
        // none was.
        if (locks.Held()) result = module.UpdateBlockState(value);
    }
    return result;
}

YAudioPluginModular::VoiceState::~VoiceState() {
    // Returns the buses and delay lines that ProcessVoiceBlock claimed, so another voice can use
    // them.
    if (table) YModularVoiceTables::Release(*table);
}

// Checks the state and splits the block to fit the bus buffers. A stale state gives 3; a block
// with no samples or no outputs is done at once with 0.
int32_t YAudioPluginModular::ProcessVoice(int32_t voiceNumber, YVoiceState* state, float* const* inputs,
                                          float* const* outputs, int32_t sampleCount,
                                          bool ownBuffers) noexcept {
    if (!VoiceState::IsCurrent(state, *this)) return 3;
    if (!outputs || sampleCount <= 0) return 0;
    auto& voice = static_cast<VoiceState&>(*state);
    const int32_t limit = buffers.GetBlockLimit();
    if (sampleCount <= limit)
        return ProcessVoiceBlock(voiceNumber, voice, inputs, outputs, sampleCount, ownBuffers);

    // Longer than the bus buffers: in chunks, on channel arrays moved on.
    const YProcessingConfiguration& c = configuration;
    const int32_t stride = std::max(c.channelStride, int32_t(1));
    const int32_t inSlots = inputs ? std::max(c.inputBusCount, int32_t(0)) * stride : 0;
    const int32_t outSlots = std::max(c.outputBusCount, int32_t(0)) * stride;
    // A limit of 0 or less would never move the loop below on, and more slots than the arrays hold
    // cannot be mapped. The outputs are silenced so that they carry no old samples.
    if (limit <= 0 || inSlots > kVoiceChannelSlots || outSlots > kVoiceChannelSlots) {
        for (int32_t i = 0; i < outSlots; ++i) Clear(outputs[i], sampleCount);
        return 0;
    }
    std::array<float*, kVoiceChannelSlots> in{};
    std::array<float*, kVoiceChannelSlots> out{};
    // With a limit of 512, 1200 samples run as 512, 512 and 176. Null channels stay null instead
    // of being moved on by the offset.
    for (int32_t done = 0; done < sampleCount; done += limit) {
        for (int32_t i = 0; i < inSlots; ++i) in[size_t(i)] = inputs[i] ? inputs[i] + done : nullptr;
        for (int32_t i = 0; i < outSlots; ++i) out[size_t(i)] = outputs[i] ? outputs[i] + done : nullptr;
        const int32_t r = ProcessVoiceBlock(voiceNumber, voice, inputs ? in.data() : nullptr, out.data(),
                                            std::min(limit, sampleCount - done), ownBuffers);
        // A 3 ends the voice, so the remaining chunks are not run; other results do not stop the
        // loop.
        if (r == 3) return 3;
    }
    return 0;
}

int32_t YAudioPluginModular::ProcessVoiceBlock(int32_t voiceNumber, VoiceState& voice, float* const* inputs,
                                               float* const* outputs, int32_t sampleCount,
                                               bool ownBuffers) noexcept {
    const YProcessingConfiguration& c = configuration;
    const int32_t stride = std::max(c.channelStride, int32_t(1));
    const int32_t channels = std::min(std::max(c.processingChannelCount, int32_t(1)), stride);
    const int32_t in = inputs ? c.inputBusCount : 0;
    if (states.empty()) {
        // Output buses with an input of the same number copy it; the others are silent.
        for (int32_t bus = 0; bus < c.outputBusCount; ++bus)
            for (int32_t ch = 0; ch < channels; ++ch) {
                float* out = outputs[bus * stride + ch];
                const float* from = bus < in ? inputs[bus * stride + ch] : nullptr;
                // Where input and output are the same buffer the signal is already in place.
                if (!out || from == out) continue;
                if (from)
                    std::copy(from, from + sampleCount, out);
                else
                    Clear(out, sampleCount);
            }
        return 0;
    }
    // Own buses serve the unmapped channels; the table's lines delay the
    // aligned levels whether or not the voice owns its buses.
    if (!voice.table && (ownBuffers || latencyPresent)) voice.table = voiceTables.Claim();
    BlockContext context;
    context.inputs = in > 0 ? inputs : nullptr;
    context.outputs = outputs;
    context.sampleCount = sampleCount;
    context.channelCount = channels;
    context.stride = stride;
    context.inputBusCount = in;
    context.scratch = buffers.Scratch();
    context.voice = true;
    // Without a table the voice falls back to the plan's buses, even when own buffers were asked
    // for.
    context.ownBuses = ownBuffers && voice.table ? &voice.table->buses : nullptr;
    context.voiceLines = voice.table ? &voice.table->lines : nullptr;

    const bool inputCopied = outputRouting.Begin(context, c.outputBusCount);
    for (int32_t i = 0; i < voice.GetPartCount(); ++i) {
        ProcessingState& s = *states[size_t(i)];
        // State i and part i belong to the same module, which IsCurrent has ensured. A 3 leaves at
        // once, without the later processors and without Finish.
        if (s.processor->ProcessVoice(s, voice.GetPart(i), context, voiceNumber, ownBuffers) == 3) return 3;
    }
    // Finish must read the buses the processors have just written: the voice's own when it has
    // them, otherwise the plan's.
    outputRouting.Finish(context, c.outputBusCount, context.ownBuses ? *context.ownBuses : buffers.Buses(),
                         inputCopied, latencyPresent);
    return 0;
}

// Plays one module's share of a voice. A part that accepted the voice runs its module; one that
// did not, or is bypassed, passes its inputs to its outputs. The alignment follows in either case,
// as later levels rely on the delayed buses.
int32_t YAudioPluginModular::Processor::ProcessVoice(ProcessingState& state, YVoiceState& part,
                                                     const BlockContext& context, int32_t voice,
                                                     bool ownBuffers) noexcept {
    YAudioPluginModular& o = GetOwner();
    const int32_t s = context.stride;
    const int32_t n = context.sampleCount;
    const size_t inSlots = size_t(plan.inputCount) * size_t(s);
    const size_t outSlots = size_t(plan.outputCount) * size_t(s);
    // Private copies: the block's pointers stay as the plan set them.
    std::array<float*, kVoiceChannelSlots> inputs{};
    std::array<float*, kVoiceChannelSlots> outputs{};
    const auto clearOutputs = [&] {
        // The slot count may exceed the arrays, so the loop stops at the smaller of the two.
        for (size_t k = 0; k < std::min(outSlots, outputs.size()); ++k) Clear(outputs[k], n);
    };
    const int32_t result = GuardBorder("YAudioPluginModular::Processor::Process plugin", int32_t(0), [&] {
        YAudioPlugin& module = *plugin;
        if (IsSkippedInBlock()) return int32_t(1);
        const bool bypassed = module.GetBuiltIns().bypass.IsOn();
        // The test comes before the copies, which would otherwise run past the arrays: 129 inputs
        // with a stride of 2 need 258 slots, and there are 256.
        if (inSlots > inputs.size() || outSlots > outputs.size()) return int32_t(0);
        std::copy(state.inputs.begin(), state.inputs.begin() + std::ptrdiff_t(inSlots), inputs.begin());
        std::copy(state.outputs.begin(), state.outputs.begin() + std::ptrdiff_t(outSlots), outputs.begin());
        // MapChannels changes just some of the slots, so the plan's pointers have to be copied in
        // first.
        MapChannels(state, inputs.data(), outputs.data(), context);
        if (part.accepted) {
            YPluginVoiceHooks::TakeOverTimeInfo(module, o.GetTransport().GetInfo());
            if (!bypassed) {
                const int32_t r = YPluginVoiceHooks::RunVoice(module, voice, &part,
                                                              plan.inputCount > 0 ? inputs.data() : nullptr,
                                                              outputs.data(), n, ownBuffers);
                // A muted module has still run, so its voice moves on while its output is cleared.
                if (!mute) return r;
                clearOutputs();
                return int32_t(0);
            }
        }
        // Not in the voice, or bypassed: the inputs pass, output j taking input j.
        if (mute || plan.inputCount <= 0) {
            clearOutputs();
            return int32_t(0);
        }
        // With 1 input and 2 outputs, output 0 takes input 0 and output 1 is cleared.
        for (int32_t j = 0; j < plan.outputCount; ++j)
            for (int32_t ch = 0; ch < s; ++ch) {
                float* out = outputs[size_t(j) * size_t(s) + size_t(ch)];
                const float* from =
                    j < plan.inputCount ? inputs[size_t(j) * size_t(s) + size_t(ch)] : nullptr;
                if (!out || from == out) continue;
                if (from)
                    std::copy(from, from + n, out);
                else
                    Clear(out, n);
            }
        return int32_t(0);
    });
    // As in a block, the level's alignment runs even after a skipped processor.
    if (state.alignment) state.alignment->Run(context);
    return result;
}
