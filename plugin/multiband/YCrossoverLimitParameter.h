#pragma once

#include "parameters/YUnitValue.h"
#include "parameters/YValueScale.h"
#include "runtime/YLock.h"

// A band edge of a multiband plug-in: the decimal logarithm of a frequency in
// Hz, 20 Hz .. 20 kHz, default 440 Hz. The crossover mode may show it through
// another value (a level, a percentage, a position); a lock of its own orders
// the text conversions against the change of that display value.
// Threads: texts on the UI thread; SetDisplayValue on the set-up path or, as
// TrySetDisplayValue, on the audio thread; the value as any ranged parameter.
class YCrossoverLimitParameter : public YRangedParameterOf<YLogFrequencyValue> {
public:
    YCrossoverLimitParameter();

    // Null shows the frequency. The display value is not owned.
    void SetDisplayValue(const YValue* display);
    // The same without waiting; false when the lock was busy.
    bool TrySetDisplayValue(const YValue* display) noexcept;
    const YValue* GetDisplayValue() const noexcept { return displayValue; }

    YString GetText() const override { return NormalizedToText(GetValueNormalized()); }
    YString NormalizedToText(double x) const override;
    // A frequency text without a positive number gives the lowest position.
    double TextToNormalized(const YString& text) const override;

    YCriticalSection& GetLock() const noexcept { return lock; }

private:
    mutable YCriticalSection lock;
    const YValue* displayValue = nullptr;
};
