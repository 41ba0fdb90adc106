#pragma once
#include <atomic>
#include <cstdint>

#include "hosts/vst3/YVST3Interfaces.h"

class YAudioPluginVST3Adapter;

// What a host's parameter context menu calls back when the user chooses
// one of the plug-in's items: the plug-in's menu command for the parameter.
// The host's items hold references to it, since the menu's popup may
// return before the choice.
// Threads: the host's UI thread.
class YPluginContextMenuTarget final : public vst3::IContextMenuTarget {
public:
    // Starts with one reference, which the creator gives up once the items
    // hold theirs.
    YPluginContextMenuTarget(YAudioPluginVST3Adapter& adapter, int32_t index) noexcept
        : adapter(adapter), index(index) {}

    vst3::tresult queryInterface(const vst3::TUID iid, void** object) override;
    uint32_t addRef() override;
    uint32_t release() override;
    vst3::tresult executeMenuItem(int32_t tag) override;

    int32_t GetParameterIndex() const noexcept { return index; }

private:
    ~YPluginContextMenuTarget() = default;
    YAudioPluginVST3Adapter& adapter;
    const int32_t index;
    std::atomic<uint32_t> referenceCount{1};
};
