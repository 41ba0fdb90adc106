#include "modules/dynamics/FollowerParameters.h"

namespace FollowerParametersDetail {

const char* const kReleaseModeItems[] = {"Manual",   "Automatic", "Automatic fast",
                                         "Linear 1", "Linear 2",  "Opto"};
const char* const* const kReleaseModeList = kReleaseModeItems;
const char* const kOperationItems[] = {"Ratio",          "Add",      "Add (log)", "Subtract",
                                       "Subtract (log)", "Maximize", "Minimize"};
const char* const* const kOperationList = kOperationItems;

} // namespace FollowerParametersDetail

FollowerParameters::FollowerParameters()
    : attack(YValueCell<double>(0.0), 0.0, 1.0), releaseMin(YValueCell<double>(0.0), 0.0, 1.0),
      release(YValueCell<double>(0.0), 0.0, 1.0),
      releaseMode(YValueCell<int32_t>(0), &FollowerParametersDetail::kReleaseModeList, 6),
      autoSpeed(YValueCell<double>(0.0), 0.0, 1.0), peakHold(YValueCell<double>(0.0), 0.0, 1.0),
      rmsLength(YValueCell<double>(0.0), 0.0, 1.0), delay(YValueCell<double>(0.0), 0.0, 1.0),
      linkChannels(YValueCell<double>(0.0), 0.0, 1.0),
      operation(YValueCell<int32_t>(0), &FollowerParametersDetail::kOperationList, 7),
      depth(YValueCell<double>(0.0), 0.0, 1.0) {}
