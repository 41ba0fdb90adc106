/*
 * Sets up the plug-in's own oversampling and bypass parameters and carries their changes into the
 * block road. The constructor configures each parameter, names the plug-in as its owner and
 * connects its change event to a handler here. Oversampling changes lead to a latency update,
 * bypass changes to the output stage's switch. The plug-in is held by reference and must outlive
 * this object.
 */
#include "plugin/core/YBuiltInParameters.h"

#include <algorithm>
#include <bit>

#include "parameters/YParameter.h"
#include "plugin/core/YAudioPlugin.h"

namespace YBuiltInParametersDetail {

// The order has to match the factor table in YBlockStageHooks.cpp, which is read with the same
// choice index: index 8 is 16x in both.
const char* const kOversamplingNames[] = {"1x",  "2x",  "3x",  "4x",   "5x",   "6x",   "7x",   "8x",
                                          "16x", "32x", "64x", "128x", "256x", "512x", "1024x"};
const char* const* const kOversamplingItems = kOversamplingNames;
constexpr int32_t kOversamplingCount = int32_t(std::size(kOversamplingNames));

} // namespace YBuiltInParametersDetail

YBuiltInParameters::YBuiltInParameters(YAudioPlugin& owner)
    : oversamplingNormal(YValueCell<int32_t>(0), &YBuiltInParametersDetail::kOversamplingItems,
                         YBuiltInParametersDetail::kOversamplingCount),
      oversamplingOffline(YValueCell<int32_t>(0), &YBuiltInParametersDetail::kOversamplingItems,
                          YBuiltInParametersDetail::kOversamplingCount),
      plugin(owner) {
    YParameter::SetupChoice(oversamplingNormal, nullptr, YString::ConstructAnsi("Oversampling (normal)"),
                            YString::ConstructAnsi("~"), YString(), 0);
    YParameter::SetupChoice(oversamplingOffline, nullptr, YString::ConstructAnsi("Oversampling (offline)"),
                            YString::ConstructAnsi("~"), YString(), 0);
    YParameter::SetupSwitch(hqOversampling, nullptr, YString::ConstructAnsi("HQ oversampling"),
                            YString::ConstructAnsi("~"), YString(), true, 0, 0);
    YParameter::SetupSwitch(bypass, nullptr, YString::ConstructAnsi("Bypass"), YString::ConstructAnsi("~"),
                            YString(), false, 0, 0);
    for (YParameter* parameter :
         {static_cast<YParameter*>(&oversamplingNormal), static_cast<YParameter*>(&oversamplingOffline)}) {
        parameter->SetOption(YParameterFlags::kAutomatable, false);
        parameter->SetOption(YParameterFlags::kOptionBit7, false);
    }
    hqOversampling.SetOption(YParameterFlags::kAutomatable, false);
    // Unlike the three oversampling parameters, bypass keeps its automatable option as the set-up
    // left it.
    bypass.SetOption(YParameterFlags::kMarksOwnerModified | YParameterFlags::kOptionBit7, false);
    for (YParameter* parameter :
         {static_cast<YParameter*>(&oversamplingNormal), static_cast<YParameter*>(&oversamplingOffline),
          static_cast<YParameter*>(&hqOversampling), static_cast<YParameter*>(&bypass)})
        parameter->SetOwner(&plugin);
    // Connected last, so nothing the set-up above does can reach the handlers.
    oversamplingNormal.changed.ConnectMethod(this, &YBuiltInParameters::OnOversamplingChanged);
    oversamplingOffline.changed.ConnectMethod(this, &YBuiltInParameters::OnOversamplingChanged);
    hqOversampling.changed.ConnectMethod(this, &YBuiltInParameters::OnOversamplingChanged);
    bypass.changed.ConnectMethod(this, &YBuiltInParameters::OnBypassChanged);
}

// Selects the choice for a factor. 2 to 8 have their own entries; above that the factor rounds up
// to the next power of two: 9 and 16 both give bit width 4 and index 8 (16x), 17 gives index 9
// (32x), 1024 gives 14. Factors below 2 or above 1024 select index 0 (1x).
void YBuiltInParameters::SetOversamplingFactor(int32_t factor) {
    int32_t index = 0;
    if (factor == 2)
        index = 1;
    else if (factor >= 3 && factor <= 8)
        index = factor - 1;
    else if (factor > 8 && factor <= 1024)
        index = 8 + int32_t(std::bit_width(uint32_t(factor - 1))) - 4;
    if (index == oversamplingNormal.GetIndex()) {
        oversamplingNormal.Clamp();
        return;
    }
    // The index becomes a position from 0 to 1 over the steps, so 16x among 15 choices is 8 / 14.
    // The lower bound of 1 keeps the division away from zero.
    const int32_t last = std::max(oversamplingNormal.GetStepCount() - 1, int32_t(1));
    oversamplingNormal.SetNormalizedChecked(double(index) / double(last));
}

void YBuiltInParameters::OnBypassChanged(YParameterEventRecord*) {
    plugin.GetBlockRoad().outputStage.SetBypassSwitch(bypass.IsOn());
}

void YBuiltInParameters::OnOversamplingChanged(YParameterEventRecord* record) {
    const bool offline = plugin.GetConfiguration().IsRenderingOffline();
    // The offline choice counts only during an offline render; the other parameters connected here
    // count only outside one.
    if (record->parameter == &oversamplingOffline ? offline : !offline)
        plugin.GetBlockRoad().latencyTracker.UpdateLatency(plugin);
}

// Goes through the plug-in's SetBypass instead of writing the parameter here, and passes on its
// answer.
bool YBuiltInParameters::ToggleBypass() {
    return plugin.SetBypass(!bypass.IsOn());
}
