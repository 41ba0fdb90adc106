#include "modules/dynamics/YZestraComp.h"

#include "plugin/modular/YModuleCatalogue.h"

namespace YZestraCompDetail {

YString Text(const char* text) {
    return YString::ConstructAnsi(text);
}

const char* const kShapeModeItems[] = {"Linear", "Squared", "Logarithmic"};
const char* const* const kShapeModeList = kShapeModeItems;

} // namespace YZestraCompDetail

YZestraComp::YZestraComp(const YModuleDescription* description)
    : YAudioPlugin(description), gainIn(YValueCell<double>(0.0), -24.0, 24.0),
      drive(YValueCell<double>(0.0), -24.0, 24.0), postGain(YValueCell<double>(0.0), -24.0, 24.0),
      tempGain(YValueCell<double>(0.0), -24.0, 24.0), outputGain(YValueCell<double>(0.0), -24.0, 24.0),
      outputGain2(YValueCell<double>(0.0), -24.0, 24.0), postSatGain(YValueCell<double>(0.0), -24.0, 24.0),
      finalGain(YValueCell<double>(0.0), -24.0, 24.0), dryWet(YValueCell<double>(1.0), 0.0, 1.0),
      lookAhead(YValueCell<double>(0.0), 0.0, 1.0),
      shapeMode(YValueCell<int32_t>(1), &YZestraCompDetail::kShapeModeList, 3),
      maximize(YValueCell<double>(0.0), 0.0, 1.0), grOffset(YValueCell<double>(0.0), -24.0, 24.0) {
    SetNames(YZestraCompDetail::Text("YZestraComp"), YZestraCompDetail::Text("Dynamics"));
    options.multiParameterCount = 0;
    // Main input and side-chain.
    configuration.inputBusCount = 2;
    configuration.reservedCount = 2;
    configuration.outputBusCount = 1;
    // The gain follower's start values; UpdateProcessing sets all but Bypassed.
    gainFollower.Depth = 1.0;
    gainFollower.DepthComplement = 0.0;
    gainFollower.Domain = YTransferFollowerSettings::kSquareRoot;
    gainFollower.ChannelLink = 1.0;
    gainFollower.LookAheadSamples = 0;
    gainFollower.Bypassed = false;
}

YZestraComp::~YZestraComp() = default;

YAudioPlugin* CreateYZestraComp(const YModuleDescription* description) {
    auto* module = new YZestraComp(description);
    module->GetOptions().kindFlags1 |= YPluginOptions::Kind1::kModule;
    return module;
}

void RegisterDynamicsModules() {
    SetModuleFactory("ZestraComp", &CreateYZestraComp);
}

void YZestraComp::PrepareProcessing() {
    YAudioPlugin::PrepareProcessing();
}

int32_t YZestraComp::GetProcessingLatency() {
    return gainFollower.LookAheadSamples;
}

int32_t YZestraComp::GetTailLength() {
    return (equalizer.GetBandStateCount() + 1) * 1024;
}

void YZestraComp::ResetState() {}

bool YZestraComp::IsIdle() {
    return true;
}
