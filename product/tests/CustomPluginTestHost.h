#pragma once
#include <cstdint>

#include "io/module/YWarningBox.h"
#include "product/CustomPlugin.h"
#include "testing/YTestHostAdapter.h"

// The product made and started in a test host at 48 kHz in stereo, the
// warnings of its start dropped (the user folders of a test hold no presets
// or settings). Null when the host refuses it.
inline CustomPlugin* StartProductInTestHost(YTestHostAdapter& host, int32_t block = 512) {
    const YWarningBoxHook previous = SetWarningBoxHook([](const YString&) {});
    YPluginCreationInfo info;
    info.productName = YString::ConstructAnsi("OstrelCompressor");
    info.category = YString::ConstructAnsi("Dynamics");
    CustomPlugin* plugin = CreateCustomPlugin(info);
    const bool started = host.Start(plugin, 48000, 2, 2, block);
    SetWarningBoxHook(previous);
    return started ? plugin : nullptr;
}
