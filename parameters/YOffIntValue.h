#pragma once
#include <cstdint>

#include "core/YString.h"
#include "parameters/YValue.h"

// An integer value with one value that means "off": its display text is
// the off text there (a quantization of 1 shows "Off"), the number
// elsewhere.
// Threads: as YIntValue.
class YOffIntValue : public YIntValue {
public:
    YOffIntValue(const YValueCell<int32_t>& source, int32_t offValue, const YString& offText, int32_t newMin,
                 int32_t newMax)
        : YIntValue(source, newMin, newMax), offValue(offValue), offText(offText) {}

    YString GetDisplayText() const override {
        return GetValue() == offValue ? offText : YIntValue::GetDisplayText();
    }

    int32_t offValue;
    YString offText;
};
