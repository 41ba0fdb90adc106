#include "modules/dynamics/DynamicsEngineParameters.h"

#include <initializer_list>

namespace DynamicsEngineParametersDetail {

const char* const kShapeModeItems[] = {"Linear", "Squared", "Logarithmic"};
const char* const* const kShapeModeList = kShapeModeItems;

} // namespace DynamicsEngineParametersDetail

DynamicsEngineParameters::DynamicsEngineParameters()
    : gainIn(YValueCell<double>(0.0), -24.0, 24.0), drive(YValueCell<double>(0.0), -24.0, 24.0),
      postGain(YValueCell<double>(0.0), -24.0, 24.0), tempGain(YValueCell<double>(0.0), -24.0, 24.0),
      outputGain(YValueCell<double>(0.0), -24.0, 24.0), outputGain2(YValueCell<double>(0.0), -24.0, 24.0),
      postSatGain(YValueCell<double>(0.0), -24.0, 24.0), finalGain(YValueCell<double>(0.0), -24.0, 24.0),
      dryWet(YValueCell<double>(1.0), 0.0, 1.0), lookAhead(YValueCell<double>(0.0), 0.0, 1.0),
      shapeMode(YValueCell<int32_t>(1), &DynamicsEngineParametersDetail::kShapeModeList, 3),
      maximize(YValueCell<double>(0.0), 0.0, 1.0), grOffset(YValueCell<double>(0.0), -24.0, 24.0) {}

void DynamicsEngineParameters::CollectUpdateValues(std::array<double, kUpdateValueCount>& values,
                                                   double rate) const {
    int32_t i = 0;
    for (const YRangedParameter* p : std::initializer_list<const YRangedParameter*>{
             &drive, &postGain, &tempGain, &outputGain, &outputGain2, &dryWet,
             static_cast<const YRangedParameter*>(&lookAhead), &maximize})
        values[size_t(i++)] = p->GetCurrentValue();
    values[size_t(i++)] = shapeMode.GetIndex();
    values[size_t(i++)] = superFastAttack.IsOn();
    values[size_t(i++)] = sideChainCompensation.IsOn();
    values[size_t(i++)] = rate;
    for (const FollowerParameters& f : followerParameters) {
        values[size_t(i++)] = f.section.IsOn();
        for (const YRangedParameter* p : std::initializer_list<const YRangedParameter*>{
                 static_cast<const YRangedParameter*>(&f.attack), &f.releaseMin, &f.release, &f.autoSpeed,
                 &f.peakHold, &f.rmsLength, &f.delay})
            values[size_t(i++)] = p->GetCurrentValue();
        values[size_t(i++)] = f.releaseMode.GetIndex();
    }
    for (const ProcessorParameters& p : processorParameters) {
        values[size_t(i++)] = p.section.IsOn();
        values[size_t(i++)] = p.threshold.GetCurrentValue();
        values[size_t(i++)] = p.ratio.GetCurrentValue();
        values[size_t(i++)] = p.knee.GetCurrentValue();
        values[size_t(i++)] = p.range.GetCurrentValue();
        values[size_t(i++)] = p.expander.IsOn();
        values[size_t(i++)] = p.inverse.IsOn();
    }
}
