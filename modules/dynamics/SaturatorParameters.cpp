#include "modules/dynamics/SaturatorParameters.h"

namespace SaturatorParametersDetail {

const char* const kModeItems[] = {"Soft 1", "Soft 2", "Soft 3",   "Soft 4",  "Clip 1",
                                  "Clip 2", "Clip 3", "Folder 1", "Folder 2"};
const char* const* const kModeList = kModeItems;

} // namespace SaturatorParametersDetail

SaturatorParameters::SaturatorParameters()
    : dryWet(YValueCell<double>(0.0), 0.0, 1.0), gainIn(YValueCell<double>(0.0), 0.0, 1.0),
      gainOut(YValueCell<double>(0.0), 0.0, 1.0), threshold(YValueCell<double>(0.0), 0.0, 1.0),
      evenHarmonics(YValueCell<double>(0.0), 0.0, 1.0),
      mode(YValueCell<int32_t>(0), &SaturatorParametersDetail::kModeList, 9),
      harmonic2(YValueCell<double>(0.0), 0.0, 1.0), harmonic3(YValueCell<double>(0.0), 0.0, 1.0),
      harmonic4(YValueCell<double>(0.0), 0.0, 1.0), harmonic5(YValueCell<double>(0.0), 0.0, 1.0) {}
