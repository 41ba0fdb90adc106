#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "io/xml/YXMLItem.h"
#include "parameters/YLinkParameter.h"
#include "parameters/YParameter.h"
#include "plugin/modular/YAudioPluginModular.h"

namespace YAudioPluginModularProcessorDetail {

YString Text(const char* text) {
    return YString::ConstructAnsi(text);
}

uint64_t Bit(int32_t bus) noexcept {
    return uint64_t(1) << (uint32_t(bus) & 63u);
}

// Sets a module's input or output bus count; the block entry reads the
// layout before it holds the lock, so it is published again.
void SetModuleBuses(YAudioPlugin& module, int32_t inputs, int32_t outputs) {
    YProcessingConfiguration& c = module.GetConfiguration();
    if (inputs >= 0) {
        c.inputBusCount = inputs;
        c.reservedCount = inputs;
    }
    if (outputs >= 0) c.outputBusCount = outputs;
    c.PublishBlockLayout();
}

} // namespace YAudioPluginModularProcessorDetail

YAudioPluginModular::Processor::Processor(YAudioPluginModular& ownerPlugin, const YModuleFactoryRecord& kind,
                                          const YString& nameText)
    : FX(ownerPlugin, kind.Id, nameText, kind.LongName, kind.Factory, false), record(&kind),
      bank(YValueCell<int32_t>(0), 0, 1) {
    using YAudioPluginModularProcessorDetail::Text;
    catalogueInputCount = kind.InputCount;
    inputCount = kind.InputCount;
    catalogueOutputCount = kind.OutputCount;
    outputCount = std::abs(kind.OutputCount);
    enableMIDIInput = kind.MIDIInputDefault;
    SizeLists();

    YParameter::SetupSwitch(enabled, nullptr, Text("Enabled"), Text("Enabled"), YString(), true, 0, 0);
    enabled.changePosted.ConnectHandler(this, &Processor::OnEnabledChanged);
    SetupInteger(bank, nullptr, Text("Bank"), Text("Bank"), YString(), 0);
    bank.Member().SetRange(0, 1);
    bank.changePosted.ConnectHandler(this, &Processor::OnBankChanged);

    if (kind.InputCount == 0) YAudioPluginModularProcessorDetail::SetModuleBuses(*plugin, 0, -1);
    plugin->latencyChanged.ConnectHandler(this, &Processor::OnModuleLatencyChanged);
    plugin->GetMembership().SetTriggers(this);
    // Last: a failure above leaves the list as it was.
    ownerPlugin.fx.emplace_back(this);
}

YAudioPluginModular::Processor::~Processor() {
    // The module outlives this part of the processor by a little.
    if (plugin) plugin->GetMembership().SetTriggers(nullptr);
}

void YAudioPluginModular::Processor::SizeLists() {
    const size_t buses = size_t(GetOwner().GetBusCount());
    inputIndex.resize(buses, -1);
    inputSteal.resize(buses, 0);
    outputIndex.resize(buses, -1);
}

void YAudioPluginModular::Processor::AddParameters(YAudioPluginWithFX& ownerPlugin, const YString& prefix) {
    FX::AddParameters(ownerPlugin, prefix);
    YHostParameterTable& table = ownerPlugin.GetHostTable();
    table.AddParameter(&enabled, prefix);
    table.AddParameter(&bank, prefix);
}

bool YAudioPluginModular::Processor::IsActive() {
    return enabled.IsOn() && FX::IsActive();
}

void YAudioPluginModular::Processor::OnNameChanged(YPluginEventRecord* eventRecord) {
    FX::OnNameChanged(eventRecord);
    GetOwner().SetupGUI();
}

void YAudioPluginModular::Processor::OnEnabledChanged(YParameterEventRecord*) {
    GetOwner().RebuildRouting();
}

void YAudioPluginModular::Processor::OnModuleLatencyChanged(YParameterOwner::LatencyRecord* latency) {
    YAudioPluginModular& o = GetOwner();
    const double rate = o.GetConfiguration().sampleRate;
    o.GetBlockRoad().latencyTracker.SetCountdown(
        latency->flag ? YProcessingConfiguration::ToSampleCount(std::rint(rate * 0.25)) : 0);
}

// --- Banks (UI thread) ---

void YAudioPluginModular::Processor::SetBankCount(int32_t count) noexcept {
    bankCount = std::clamp(count, int32_t(1), kMaximumBankCount);
}

void YAudioPluginModular::Processor::SyncBanks(bool trim) {
    bankCount = std::clamp(bankCount, int32_t(1), kMaximumBankCount);
    bank.Member().SetRange(0, bankCount < 3 ? 1 : bankCount - 1);
    bank.Member().Clamp();
    currentBank = std::clamp(currentBank, int32_t(0), bankCount - 1);
    while (int32_t(banks.size()) < bankCount)
        banks.push_back(std::make_unique<YXMLItem>(YAudioPluginModularProcessorDetail::Text("Bank")));
    if (!trim) return;
    banks.resize(size_t(bankCount));
    banks.shrink_to_fit();
}

void YAudioPluginModular::Processor::OnBankChanged(YParameterEventRecord*) {
    SyncBanks(false);
    if (bankCount < 2) return;
    const int32_t selected = bank.GetValue();
    if (selected == currentBank) return;
    currentBank = selected;
    RecallBank();
}

// --- Routing (inside the plan rebuild) ---

void YAudioPluginModular::Processor::ApplyMIDISelection() noexcept {
    auto* module = dynamic_cast<YMultiParameterPlugin*>(plugin.get());
    if (!module) return;
    YPluginMIDI& midi = module->GetMIDI();
    if (enableMIDIInput) {
        midi.channelMask = midiChannel == 0 ? 0xFFFFFFFFu : uint32_t(1) << uint32_t((midiChannel - 1) & 15);
        midi.lowestKey = int8_t(std::clamp(noteMin, int32_t(0), int32_t(127)));
        midi.highestKey = int8_t(std::clamp(noteMax, int32_t(0), int32_t(127)));
    }
    midi.enabled = enableMIDIInput;
}

void YAudioPluginModular::Processor::UpdateRouting(int32_t column) {
    using YAudioPluginModularProcessorDetail::Bit;
    SizeLists();
    const int32_t buses = GetOwner().GetBusCount();
    maskOut = 0;
    planPlaced = false;
    planVisited = false;

    if (catalogueInputCount < 0) {
        // The masks decide: one input per bus read, in bus order.
        inputCount = 0;
        for (int32_t b = 0; b < buses; ++b) {
            if (!(maskIn & Bit(b))) continue;
            inputIndex[size_t(inputCount)] = b;
            inputSteal[size_t(inputCount)] = (maskInSteal & Bit(b)) ? 1 : 0;
            ++inputCount;
        }
        YAudioPluginModularProcessorDetail::SetModuleBuses(*plugin, inputCount, -1);
    } else {
        maskIn = 0;
        maskInSteal = 0;
        const int32_t inputs = std::min(inputCount, buses);
        int32_t firstBus = column;
        for (int32_t i = 0; i < inputs; ++i) {
            const int32_t entry = inputIndex[size_t(i)];
            int32_t b = entry >= 0 ? entry : column;
            // Of a two-input module, -1 on the second input follows the first.
            if (i == 1 && catalogueInputCount == 2 && entry == -1) b = firstBus;
            if (i == 0) firstBus = b;
            maskIn |= Bit(b);
            if (inputSteal[size_t(i)]) maskInSteal |= Bit(b);
        }
    }

    int32_t b = column;
    const int32_t outputs = std::min(outputCount, buses);
    for (int32_t i = 0; i < outputs; ++i) {
        outputIndex[size_t(i)] = b;
        maskOut |= Bit(b);
        b = b + 1 < buses ? b + 1 : 0;
    }
    YAudioPluginModularProcessorDetail::SetModuleBuses(*plugin, -1, outputs);
}
