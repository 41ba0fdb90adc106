#pragma once
#include <cstdint>

#include "presets/YPresetClient.h"

class YMultiParameter;

// What a preset collection of one multiparameter keeps: a preset holds the
// multiparameter's links (not its settings or value), behind the shared
// name and information of every preset item.
// Threads: the UI thread.
class YMultiParameterPresetClient final : public YPresetClient {
public:
    explicit YMultiParameterPresetClient(YMultiParameter& multi) noexcept : multi(multi) {}

    // The base's name and information, then the links; false when the
    // base's prompt was cancelled.
    bool SavePreset(YXMLItem& preset, int32_t presetCount, bool quiet, const YString& name) override;
    // The links replaced by the preset's under the plug-in's ramp lock.
    bool LoadPreset(YXMLItem& preset) override;

private:
    YMultiParameter& multi;
};
