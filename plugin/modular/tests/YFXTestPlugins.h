#pragma once
#include <atomic>
#include <string>
#include <vector>

#include "plugin/modular/YAudioPluginWithFX.h"
#include "testing/YTestHostAdapter.h"

// The member plug-ins and the FX chain that the FX-chain tests drive: a gain
// module with a settable latency, tail, silence tail and idle answer, which
// records the forwarded operations it receives in a shared log, and which
// can report gain reduction, detector levels and display levels after each
// block.
namespace YFXTestPlugins {

inline std::vector<std::string>& CallLog() {
    static std::vector<std::string> log;
    return log;
}

class Member : public YTestGainPlugin {
public:
    Member() { options.kindFlags1 |= YPluginOptions::Kind1::kModule; }

    static YAudioPlugin* Make(const YModuleDescription*) { return new Member; }

    void Record(const char* what) { CallLog().push_back(label + ":" + what); }

    void SendAllAutomationToHost() override { Record("automation"); }
    void FlushLatencyReport() override { Record("flush"); }
    void ProcessUpdate() override {
        Record("update");
        YTestGainPlugin::ProcessUpdate();
    }
    void ResetArpeggiator() override { Record("arpeggiator"); }
    bool ReinitializeParameters() override {
        Record("reinitialize");
        YTestGainPlugin::ReinitializeParameters();
        return reinitializeResult;
    }
    int32_t IsModulationTarget(YAutomatable* parameter) override {
        Record("linked");
        return parameter == linkedParameter ? 1 : 0;
    }
    void StopLatencyCountdown() override {
        Record("cancel");
        YTestGainPlugin::StopLatencyCountdown();
    }
    void BroadcastToMembers(int32_t value) override {
        Record(("broadcast " + std::to_string(value)).c_str());
    }
    int32_t SumOverMembers(int32_t a, int32_t b) override {
        Record("sum");
        return a * b + sumOffset;
    }
    void NotifyMembers() override { Record("notify"); }
    int32_t GetSilenceTail() override { return silenceTail; }
    bool IsIdle() override { return idle; }

    void ProcessBasicPlugin(float* const* inputs, float* const* outputs, int32_t n) override {
        YTestGainPlugin::ProcessBasicPlugin(inputs, outputs, n);
        if (publishGains) PublishGainReduction(this, gains, n, 2);
        if (publishLevels) PublishLevelDetector(this, gains, n, 2);
        if (forwardLevels) ForwardDisplayLevels(this, gains, 2, n);
    }

    void SetSleepRequested(bool on) {
        if (on)
            options.optionFlagsI.fetch_or(YPluginOptions::I::kSleepRequested);
        else
            options.optionFlagsI.fetch_and(uint8_t(~YPluginOptions::I::kSleepRequested));
    }

    std::string label = "?";
    bool reinitializeResult = false;
    YAutomatable* linkedParameter = nullptr;
    int32_t sumOffset = 0;
    int32_t silenceTail = 0;
    bool idle = true;
    // Handed to the owner after each block when the flags are set: two
    // channel pointers (either may be null).
    bool publishGains = false;
    bool publishLevels = false;
    // The same two pointers handed on as display levels.
    bool forwardLevels = false;
    const float* gains[2] = {nullptr, nullptr};
};

// An FX chain that runs its members one after another on its output
// channels, with the meters around each.
class Chain : public YAudioPluginWithFX {
public:
    Chain() {
        options.defaultChannelCount = 2;
        SetFxOption(FxOptions::kMetersOn, true);
    }

    Member& Add(const char* kind) {
        const YString base = YString::ConstructAnsi(kind);
        auto* entry = new FX(*this, base, MakeUniqueName(base), base, &Member::Make, true);
        Member& member = static_cast<Member&>(*entry->plugin);
        member.label = entry->name.ToUtf8();
        return member;
    }
    Member& Insert(const char* kind, int32_t index) {
        const YString base = YString::ConstructAnsi(kind);
        auto entry = std::make_unique<FX>(*this, base, MakeUniqueName(base), base, &Member::Make, false);
        Member& member = static_cast<Member&>(*entry->plugin);
        member.label = entry->name.ToUtf8();
        InsertEntry(std::move(entry), index);
        return member;
    }
    Member& MemberAt(int32_t index) { return static_cast<Member&>(*GetEntry(index).plugin); }
    void Embed() { membership.SetOption(YPluginMembership::Options::kEmbedded, true); }
    bool SleepAllowed() const { return options.optionFlagsI & YPluginOptions::I::kSleepAllowed; }
    void SetSleepRequested(bool on) {
        if (on)
            options.optionFlagsI.fetch_or(YPluginOptions::I::kSleepRequested);
        else
            options.optionFlagsI.fetch_and(uint8_t(~YPluginOptions::I::kSleepRequested));
    }

    void ProcessBasicPlugin(float* const* inputs, float* const* outputs, int32_t n) override {
        const int32_t channels = configuration.processingChannelCount;
        FollowEntryMeterReaders(n);
        for (int32_t c = 0; c < channels; ++c)
            if (outputs[c] && inputs && inputs[c] && inputs[c] != outputs[c])
                for (int32_t i = 0; i < n; ++i) outputs[c][i] = inputs[c][i];
        for (const auto& entry : fx) {
            PublishInputMeters(*entry, outputs, n, channels);
            YAudioPlugin::ProcessBlock(entry->plugin.get(), outputs, outputs, n, transport);
            PublishOutputMeters(*entry, outputs, n, channels);
        }
    }

    YTransportInfo transport;
};

} // namespace YFXTestPlugins
