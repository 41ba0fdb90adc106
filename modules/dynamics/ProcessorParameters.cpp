#include "modules/dynamics/ProcessorParameters.h"

YProcessorRatioParameter::YProcessorRatioParameter(const YValueCell<double>& source, double min, double max)
    : YRangedParameterOf<YProcessorRatioValue>(std::make_unique<YProcessorRatioValue>(source, min, max)) {}

ProcessorParameters::ProcessorParameters()
    : threshold(YValueCell<double>(0.0), 0.0, 1.0), ratio(YValueCell<double>(0.0), 0.0, 1.0),
      knee(YValueCell<double>(0.0), 0.0, 1.0), range(YValueCell<double>(0.0), 0.0, 1.0) {}
