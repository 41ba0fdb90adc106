#include "modules/dynamics/ProcessorParameters.h"

ProcessorParameters::ProcessorParameters()
    : threshold(YValueCell<double>(0.0), 0.0, 1.0), ratio(YValueCell<double>(0.0), 0.0, 1.0),
      knee(YValueCell<double>(0.0), 0.0, 1.0), range(YValueCell<double>(0.0), 0.0, 1.0) {}
