/*
 * Fills fixed-size text fields by copying what fits and zeroing the rest, and reads such fields
 * back up to their terminator or their size.
 */
#include "hosts/vst3/YVST3Strings.h"

#include <algorithm>

void CopyVST3Text(vst3::TChar* target, size_t count, std::u16string_view text) noexcept {
    if (!target || count == 0) return;
    // One unit stays free for the terminator: a count of 128 takes at most 127 units of text.
    const size_t n = std::min(text.size(), count - 1);
    std::copy_n(text.data(), n, target);
    std::fill(target + n, target + count, u'\0');
}

void CopyVST3Text(char* target, size_t count, std::string_view text) noexcept {
    if (!target || count == 0) return;
    const size_t n = std::min(text.size(), count - 1);
    std::copy_n(text.data(), n, target);
    std::fill(target + n, target + count, '\0');
}

void WidenVST3Text(vst3::TChar* target, size_t count, std::string_view text) noexcept {
    if (!target || count == 0) return;
    const size_t n = std::min(text.size(), count - 1);
    // The step through uint8_t prevents sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
    for (size_t i = 0; i < n; ++i) target[i] = vst3::TChar(uint8_t(text[i]));
    std::fill(target + n, target + count, u'\0');
}

std::u16string ReadVST3Text(const vst3::TChar* text, size_t count) {
    if (!text) return {};
    size_t n = 0;
    while (n < count && text[n] != u'\0') ++n;
    return std::u16string(text, n);
}
