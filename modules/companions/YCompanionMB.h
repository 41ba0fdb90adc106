#pragma once
#include <memory>

#include "plugin/core/YPluginOptions.h"
#include "plugin/multiband/YAudioPluginMB.h"

// What the multiband companions share: six band modules of class Band, each
// made under the owner's creation record, after which the owner passes MIDI
// on to its children as its first band does.
// Threads: as YAudioPluginMB; the bands are made on the UI thread.
template <typename Band> class YCompanionMB : public YAudioPluginMB {
public:
    static constexpr int32_t kBands = 6;

protected:
    explicit YCompanionMB(const YModuleDescription* description) : YAudioPluginMB(description) {}

    // A derived constructor's step, after its names.
    void CreateCompanionBands(const YModuleDescription* description) {
        CreateBands(kBands, [&] { return std::make_unique<Band>(description); });
        using YPluginOptions::Children::kReceiveMIDI;
        const uint8_t band = GetBandPlugin(0)->GetOptions().childOptions & kReceiveMIDI;
        options.childOptions = uint8_t((options.childOptions & ~kReceiveMIDI) | band);
    }
};
