#pragma once
#include <cstdint>

#include "core/YString.h"

class YAudioPluginBase;

// What a host asks of a plug-in's names and buses: the name it shows, the
// number of output buses and the name of each input and output bus. The
// bodies read the plug-in's names and processing configuration; a plug-in
// with names or buses of its own overrides them. The plug-in base derives
// from this interface.
// Threads: GetOutputBusCount on the audio thread as well; the others on the
// UI thread.
class YPluginNameHooks {
public:
    virtual YString GetDisplayName() const;
    virtual int32_t GetOutputBusCount() const;
    virtual YString GetInputName(int32_t index) const;
    virtual YString GetOutputName(int32_t index) const;

protected:
    ~YPluginNameHooks() = default;

private:
    const YAudioPluginBase& Self() const noexcept;
};
