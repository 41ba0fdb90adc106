#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "hosts/vst3/YVST3Interfaces.h"

// Copies text into the fixed-size text fields of the VST3 records: always
// terminated, cut to fit.
// Threads: any.

// UTF-16 text into a field of count units (String128: count 128).
void CopyVST3Text(vst3::TChar* target, size_t count, std::u16string_view text) noexcept;
// 8-bit text into an 8-bit field of count bytes.
void CopyVST3Text(char* target, size_t count, std::string_view text) noexcept;
// 8-bit ASCII text widened into a UTF-16 field of count units.
void WidenVST3Text(vst3::TChar* target, size_t count, std::string_view text) noexcept;
// The UTF-16 text of a terminated field of at most count units.
std::u16string ReadVST3Text(const vst3::TChar* text, size_t count);
