#pragma once
#include <cstdint>

#include "presets/YPresetClient.h"

class YParameterLinkOwner;

// What a preset collection of one link controller (a multiparameter, a
// modulator, the parameter list) keeps: a preset holds the controller's
// links (not its settings or value), behind the shared name and
// information of every preset item.
// Threads: the UI thread.
class YLinkOwnerPresetClient final : public YPresetClient {
public:
    explicit YLinkOwnerPresetClient(YParameterLinkOwner& owner) noexcept : owner(owner) {}

    // The base's name and information, then the links; false when the
    // base's prompt was cancelled.
    bool SavePreset(YXMLItem& preset, int32_t presetCount, bool quiet, const YString& name) override;
    // The links replaced by the preset's.
    bool LoadPreset(YXMLItem& preset) override;

private:
    YParameterLinkOwner& owner;
};
