#pragma once

#include "plugin/parameters/YUnitValue.h"
#include "plugin/parameters/YValueScale.h"
#include "runtime/YLock.h"

// A band edge of a multiband plug-in: the decimal logarithm of a frequency in
// Hz, 20 Hz .. 20 kHz, default 440 Hz, with a lock of its own that orders its
// text conversions against a crossover build that changes how it is shown.
// Threads: texts on the UI thread; the value as any ranged parameter.
class YCrossoverLimitParameter : public YRangedParameterOf<YLogFrequencyValue> {
public:
    YCrossoverLimitParameter();

    YCriticalSection& GetLock() noexcept { return lock; }

private:
    YCriticalSection lock;
};
