// The voices of the modular plug-in (one part per processing state, played
// through the modules of the plan) and the processors' triggers. Audio
// thread; never allocates, never waits for a processing lock, throws nothing.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>

#include "core/YException.h"
#include "io/xml/YXMLItem.h"
#include "plugin/modular/YAudioPluginModular.h"
#include "runtime/YLock.h"

static_assert(sizeof(YVoiceState) == 40);
static_assert(sizeof(YAudioPluginModular::VoiceState) == 72);

namespace YAudioPluginModularVoicesDetail {

using ModuleLocks = YPluginVoiceHooks::ModuleLocks;

// The plug-in's processing lock tried shared: while held, the plan stays.
class PlanGuard {
public:
    explicit PlanGuard(YAudioPlugin& plugin) noexcept
        : lock(plugin.Locks().GetProcessingLock()), held(lock.Acquire(false, 0, false)) {}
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

// The most channel slots (buses x stride) of a module that the voice
// stand-in maps; a module with more plays nothing.
constexpr int32_t kVoiceChannelSlots = 256;

// The room a part takes: the module's own state, at least an empty one.
size_t PartSize(size_t own) noexcept {
    return std::max(AlignVoiceStateSize(own), sizeof(YVoiceState));
}

// A uniform number in [0, 1) from the process-wide 48-bit generator.
double DrawUniform() noexcept {
    const uint64_t high = DrawRandomState() >> 16;
    if (high == 0xFFFFFFFFull) return 0.0;
    return double(high) / 4294967296.0;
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
    if (p->midiChannel != 0 && p->midiChannel != event.channel + 1) return false;
    if (event.note < p->noteMin || event.note > p->noteMax) return false;
    if (!(IsSustainPedalDown() ? p->layerSustainOn : p->layerSustainOff)) return false;
    // Rounded to nearest, ties to even (the default rounding mode).
    const double velocity = std::nearbyint(event.velocity * 127.0);
    if (velocity < p->layerVelocityOn || velocity > p->layerVelocityMax) return false;
    return !p->plugin->GetBuiltIns().bypass.IsOn();
}

bool YAudioPluginModular::IsCurrent(const YVoiceState* state) const noexcept {
    const auto* voice = dynamic_cast<const VoiceState*>(state);
    return voice && voice->owner == this && voice->planCounter == planCounter.load() &&
           voice->GetPartCount() == int32_t(states.size());
}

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
        const size_t own = locks.Held() ? module.CreateVoiceState(nullptr) : 0;
        if (!locks.Held() || offset + PartSize(own) > partsEnd) {
            voice->planCounter -= 1;
            break;
        }
        YVoiceState* part = nullptr;
        if (own >= sizeof(YVoiceState)) {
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

bool YAudioPluginModular::StartVoice(const YNoteEvent& event, YVoiceState* state) noexcept {
    PlanGuard plan(*this);
    if (!plan.Held() || !IsCurrent(state)) return false;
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

template <typename Call> void YAudioPluginModular::ForwardVoiceEvent(YVoiceState* state, Call call) noexcept {
    PlanGuard plan(*this);
    if (!plan.Held() || !IsCurrent(state)) return;
    auto& voice = static_cast<VoiceState&>(*state);
    for (int32_t i = 0; i < voice.GetPartCount(); ++i) {
        YVoiceState& part = voice.GetPart(i);
        ModuleLocks locks(*part.module);
        if (locks.Held() && part.accepted) call(*part.module, part);
    }
}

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
        if (locks.Held()) result = module.UpdateBlockState(value);
    }
    return result;
}

int32_t YAudioPluginModular::ProcessVoice(int32_t voiceNumber, YVoiceState* state, float* const* inputs,
                                          float* const* outputs, int32_t sampleCount,
                                          bool ownBuffers) noexcept {
    if (!IsCurrent(state)) return 3;
    if (!outputs || sampleCount <= 0) return 0;
    const YProcessingConfiguration& c = configuration;
    const int32_t stride = c.channelStride;
    const int32_t channels = std::min(c.processingChannelCount, stride);
    // Stand-in: the voice runs on the plan's maps, bus buffers, alignment
    // and output copies once the processing of the grid lands; until then
    // every module plays the voice in place on the output buses, which
    // start as copies of the input buses of the same number (silence
    // without one), as the block does.
    for (int32_t bus = 0; bus < c.outputBusCount; ++bus)
        for (int32_t ch = 0; ch < channels; ++ch) {
            float* out = outputs[bus * stride + ch];
            const float* in = inputs && bus < c.inputBusCount ? inputs[bus * stride + ch] : nullptr;
            if (!out || in == out) continue;
            if (in)
                std::copy(in, in + sampleCount, out);
            else
                Clear(out, sampleCount);
        }
    auto& voice = static_cast<VoiceState&>(*state);
    for (int32_t i = 0; i < voice.GetPartCount(); ++i) {
        Processor& p = *states[size_t(i)]->processor;
        YVoiceState& part = voice.GetPart(i);
        const int32_t result =
            GuardBorder("YAudioPluginModular::Processor::Process plugin", int32_t(0), [&]() -> int32_t {
                YAudioPlugin& module = *p.plugin;
                const bool bypassed = module.GetBuiltIns().bypass.IsOn();
                if (bypassed && p.dwb) return 1;
                const YProcessingConfiguration& m = module.GetConfiguration();
                const int32_t moduleOutputs = std::min(m.outputBusCount, c.outputBusCount);
                // Module outputs from bus first on are cleared.
                auto clearFrom = [&](int32_t first) {
                    for (int32_t bus = std::max(first, 0); bus < moduleOutputs; ++bus)
                        for (int32_t ch = 0; ch < channels; ++ch)
                            Clear(outputs[bus * stride + ch], sampleCount);
                };
                if (part.accepted) {
                    YPluginVoiceHooks::TakeOverTimeInfo(module, transport.GetInfo());
                    if (!bypassed) {
                        // The module's channel array in its own layout: the
                        // plug-in's output buses where it has them.
                        const int32_t moduleStride = std::max(m.channelStride, int32_t(1));
                        const int32_t slots = std::max(m.inputBusCount, m.outputBusCount) * moduleStride;
                        if (slots > kVoiceChannelSlots) {
                            clearFrom(0);
                            return 0;
                        }
                        std::array<float*, kVoiceChannelSlots> moduleChannels{};
                        for (int32_t bus = 0; bus * moduleStride < slots && bus < c.outputBusCount; ++bus)
                            for (int32_t ch = 0; ch < std::min(moduleStride, channels); ++ch)
                                moduleChannels[size_t(bus * moduleStride + ch)] = outputs[bus * stride + ch];
                        const int32_t r =
                            YPluginVoiceHooks::RunVoice(module, voiceNumber, &part, moduleChannels.data(),
                                                        moduleChannels.data(), sampleCount, ownBuffers);
                        if (!p.mute) return r;
                        clearFrom(0);
                        return 0;
                    }
                }
                if (!p.mute && m.inputBusCount > 0)
                    clearFrom(m.inputBusCount);
                else
                    clearFrom(0);
                return 0;
            });
        if (result == 3) return 3;
    }
    if (latencyPresent)
        for (int32_t bus = 0; bus < c.outputBusCount; ++bus)
            for (int32_t ch = 0; ch < channels; ++ch) Clear(outputs[bus * stride + ch], sampleCount);
    return 0;
}

// --- Triggers ---

bool YAudioPluginModular::Processor::FilterNote(int32_t channel, int32_t note, double velocity,
                                                bool on) noexcept {
    YAudioPluginModular& owner = GetOwner();
    note &= 0x7F;
    if (on) {
        // Only note-ons are drawn: a note-off always reaches the module, so
        // a note that sounded is never left hanging.
        if (triggerProbability < 0.9999999999 && triggerProbability < DrawUniform()) return false;
        owner.noteVelocity[size_t(note)] = float(velocity);
        owner.noteTime[size_t(note)] = YAudioPluginBase::Now();
        return triggerNoteOn;
    }
    if (!triggerNoteOff) return true;
    if (velocityOverride || velocity < 1e-5) {
        switch (velocityBy) {
        case kNoteOnVelocity:
            velocity = owner.noteVelocity[size_t(note)];
            break;
        case kConstantVelocity:
            velocity = 1.0;
            break;
        default: {
            const uint32_t held = YAudioPluginBase::Now() - owner.noteTime[size_t(note)];
            double v = velocityIncPerSec * 0.001 * double(held);
            if (v < 0) v += 1.0;
            velocity = std::clamp(v, 0.0, 1.0);
        }
        }
    }
    YAudioPlugin& module = *plugin;
    module.PerformNote(channel, note, velocity, true);
    const uint8_t off[4] = {uint8_t(0x80 | (channel & 0x0F)), uint8_t(note),
                            uint8_t(std::nearbyint(std::clamp(velocity, 0.0, 1.0) * 127.0)), 1};
    const double second = std::nearbyint(module.GetConfiguration().sampleRate);
    module.ScheduleMIDIEvent(YProcessingConfiguration::ToSampleCount(second), off);
    return false;
}

bool YAudioPluginModular::Processor::FilterController(int32_t channel, int32_t controller,
                                                      double value) noexcept {
    if (controller != triggerCC) return true;
    const bool down = value >= 0.5;
    if (down == controllerDown) return true;
    controllerDown = down;
    if (triggerCCOn) plugin->PerformNote(channel, 60, 1.0, down);
    if (triggerCCOff) plugin->PerformNote(channel, 60, 1.0, !down);
    return true;
}

bool YAudioPluginModular::Processor::FilterSustain(int32_t channel, bool down) noexcept {
    if (down == sustainDown) return true;
    sustainDown = down;
    if (triggerSustainOn) plugin->PerformNote(channel, 60, 1.0, down);
    if (triggerSustainOff) plugin->PerformNote(channel, 60, 1.0, !down);
    return true;
}
