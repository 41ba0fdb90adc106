/*
 * Converts a text to 8-bit bytes and writes them, cut at a limit, with a closing zero.
 */
#include "hosts/vst2/YVST2Texts.h"

#include <algorithm>
#include <cstring>

#include "core/YBuffer.h"

namespace YVST2Texts {

void CopyText(const YString& text, char* target, int32_t maximum) {
    if (!target) return;
    const YBuffer bytes = ToAnsiBuffer(text, false);
    const int64_t count = std::min<int64_t>(bytes.GetSize(), maximum);
    if (count > 0) std::memcpy(target, bytes.GetData(), size_t(count));
    // A text that fills the limit puts the zero at target[maximum], so the buffer needs maximum +
    // 1 bytes.
    target[count > 0 ? count : 0] = 0;
}

} // namespace YVST2Texts
