#include "plugin/multiband/YCrossoverLimitParameter.h"

#include <cmath>
#include <memory>

YCrossoverLimitParameter::YCrossoverLimitParameter()
    : YRangedParameterOf(std::make_unique<YLogFrequencyValue>(YValueCell<double>(std::log10(440.0)),
                                                              std::log10(20.0), std::log10(20000.0))) {}
