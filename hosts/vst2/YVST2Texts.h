#pragma once
#include <cstdint>

#include "core/YString.h"

// The texts an effect writes into host buffers. The interface gives no
// buffer lengths, so each kind of text keeps within what hosts provide.
namespace YVST2Texts {

// Longest texts, terminator excluded.
constexpr int32_t kParameterTextLength = 24;
constexpr int32_t kProgramNameLength = 23;
constexpr int32_t kEffectNameLength = 31;
constexpr int32_t kVendorTextLength = 63;
constexpr int32_t kPinLabelLength = 63;
constexpr int32_t kKeyNameLength = 63;

// Copies text as 8-bit characters, at most maximum of them, and a terminator.
void CopyText(const YString& text, char* target, int32_t maximum);

} // namespace YVST2Texts
