// The VST2 adapter's parameters, the names and version the host shows, and
// the can-do answers. Host requests only try the plug-in's parameter lock:
// while a state load holds it they answer 0.0 or an empty text.
#include <cmath>
#include <cstring>
#include <string>

#include "core/YException.h"
#include "hosts/vst2/YAudioPluginVSTAdapter.h"
#include "hosts/vst2/YVST2Texts.h"
#include "plugin/core/YAudioPlugin.h"
#include "product/YProductIdentity.h"

namespace YAudioPluginVSTAdapterDetail {

// Runs read(parameter, index) with the parameter lock tried, for an index
// the host may ask about; false when the lock is busy or the index is out of
// range.
template <typename Read> bool ReadParameter(YAudioPlugin* p, int32_t index, Read&& read) {
    if (!p) return false;
    YCriticalSection& lock = p->Locks().GetParameterLock();
    if (!lock.Acquire(false)) return false;
    bool done = false;
    try {
        const YHostParameterTable& table = p->GetHostTable();
        if (index >= 0 && index < table.GetHostParameterCount() && index < table.GetTableSize()) {
            if (const YHostParameterTable::Parameter* entry = table.GetEntry(index);
                entry && entry->parameter) {
                read(*entry->parameter);
                done = true;
            }
        }
    } catch (...) {
        lock.Release();
        throw;
    }
    lock.Release();
    return done;
}

// The longest value text read from a host.
constexpr size_t kValueTextLimit = 256;

// The can-do texts, compared exactly.
constexpr const char* kReceiveTexts[] = {"receiveVstEvents", "receiveVstEvent", "receiveVstMidiEvents",
                                         "receiveVstMidiEvent"};
constexpr const char* kSendTexts[] = {"sendVstEvents", "sendVstEvent", "sendVstMidiEvents",
                                      "sendVstMidiEvent"};
constexpr const char* kAlwaysTexts[] = {"midiProgramNames", "plugAsChannelInsert", "canMono", "plugAsSend",
                                        "receiveVstTimeInfo"};

template <size_t N> bool IsOneOf(const char* text, const char* const (&list)[N]) {
    for (const char* entry : list)
        if (std::strcmp(text, entry) == 0) return true;
    return false;
}

} // namespace YAudioPluginVSTAdapterDetail

using namespace YAudioPluginVSTAdapterDetail;
using namespace YVST2Texts;

void YAudioPluginVSTAdapter::setParameter(int32_t index, float value) {
    GuardBorder("YAudioPluginVSTAdapter::setParameter", [&] {
        YAudioPlugin* p = GetPlugin();
        // A host value that is no number (or infinite) has no position to go to.
        if (!p || !std::isfinite(value) || p->GetAutomation().EchoCounter().load() > 0) return;
        p->SetParameterFromHost(0x7FFFFFFF, index, std::clamp(double(value), 0.0, 1.0));
    });
}

float YAudioPluginVSTAdapter::getParameter(int32_t index) {
    return GuardBorder("YAudioPluginVSTAdapter::getParameter", 0.0f, [&] {
        // The value the host and the stores see: a host reads back what it
        // set at once, whether or not a block has ramped towards it since.
        float value = 0.0f;
        ReadParameter(GetPlugin(), index,
                      [&](const YAutomatable& parameter) { value = float(parameter.GetValueNormalized()); });
        return value;
    });
}

void YAudioPluginVSTAdapter::getParameterName(int32_t index, char* text) {
    text[0] = 0;
    RunTimerIfDue();
    GuardBorder("YAudioPluginVSTAdapter::getParameterName", [&] {
        YAudioPlugin* p = GetPlugin();
        YString name;
        ReadParameter(p, index, [&](const YAutomatable&) {
            name = p->GetHostTable().GetParameterName(index, false).CapitalizeWords(kParameterTextLength);
        });
        CopyText(name, text, kParameterTextLength);
    });
}

void YAudioPluginVSTAdapter::getParameterDisplay(int32_t index, char* text) {
    text[0] = 0;
    RunTimerIfDue();
    GuardBorder("YAudioPluginVSTAdapter::getParameterDisplay", [&] {
        YString display;
        ReadParameter(GetPlugin(), index,
                      [&](const YAutomatable& parameter) { display = parameter.GetText(); });
        CopyText(display, text, kParameterTextLength);
    });
}

void YAudioPluginVSTAdapter::getParameterLabel(int32_t index, char* text) {
    text[0] = 0;
    // The parameter kinds carry their unit inside the value text: no label.
    GuardBorder("YAudioPluginVSTAdapter::getParameterLabel",
                [&] { ReadParameter(GetPlugin(), index, [](const YAutomatable&) {}); });
}

bool YAudioPluginVSTAdapter::string2parameter(int32_t index, char* text) {
    return GuardBorder("YAudioPluginVSTAdapter::string2parameter", false, [&] {
        YAudioPlugin* p = GetPlugin();
        if (!p || p->GetAutomation().EchoCounter().load() > 0) return false;
        // The host's buffer has no announced size: read no further than a
        // value text can sensibly be.
        const YString entered =
            YString::ConstructAnsi(std::string(text, strnlen(text, kValueTextLimit)).c_str());
        double value = 0.0;
        if (!ReadParameter(
                p, index,
                [&](const YAutomatable& parameter) { value = parameter.TextToNormalized(entered); }) ||
            !std::isfinite(value))
            return false;
        p->SetParameterFromHost(0x7FFFFFFF, index, std::clamp(value, 0.0, 1.0));
        return true;
    });
}

void YAudioPluginVSTAdapter::getProgramName(char* name) {
    // The plug-in has no program names of its own: the name is empty.
    name[0] = 0;
}

bool YAudioPluginVSTAdapter::getEffectName(char* text) {
    text[0] = 0;
    return GuardBorder("YAudioPluginVSTAdapter::getEffectName", false, [&] {
        if (YAudioPlugin* p = GetPlugin()) CopyText(p->GetDisplayName(), text, kEffectNameLength);
        return true;
    });
}

bool YAudioPluginVSTAdapter::getVendorString(char* text) {
    text[0] = 0;
    return GuardBorder("YAudioPluginVSTAdapter::getVendorString", false, [&] {
        CopyText(YString::ConstructAnsi(YProductIdentity::kVendor), text, kVendorTextLength);
        return true;
    });
}

bool YAudioPluginVSTAdapter::getProductString(char* text) {
    text[0] = 0;
    return GuardBorder("YAudioPluginVSTAdapter::getProductString", false, [&] {
        if (YAudioPlugin* p = GetPlugin()) CopyText(p->GetDisplayName(), text, kVendorTextLength);
        return true;
    });
}

int32_t YAudioPluginVSTAdapter::canDo(const char* text) {
    if (!text) return 0;
    if (IsOneOf(text, kReceiveTexts)) return ReceivesMIDI() ? 1 : -1;
    if (IsOneOf(text, kSendTexts)) return SendsMIDI() ? 1 : -1;
    if (IsOneOf(text, kAlwaysTexts)) return 1;
    // Bypass is a parameter of the plug-in's own: the host must not bypass softly.
    if (std::strcmp(text, "bypass") == 0) return -1;
    return 0;
}

bool YAudioPluginVSTAdapter::getMidiKeyName(int32_t, vst2::MidiKeyName*) {
    // The plug-in names no keys.
    return false;
}
