#include "core/YArray.h"
#include "core/YTextCompare.h"

#include <algorithm>
#include <cstdlib>

// Removal of one text and the word-list similarity of YStringArray.
namespace YStringArrayMatchDetail {

// Equal unit for unit after accent folding; letter case counts.
bool EqualFolded(const YString& a, const YString& b) noexcept {
    return CompareTextIgnoreAccents(a, b) == 0;
}

// Equal with accents folded and 'A' to 'Z' lowered.
bool EqualNoCase(const YString& a, const YString& b) noexcept {
    return CompareTextNoCase(a, b) == 0;
}

int32_t CommonPrefixLength(const YString& a, const YString& b) noexcept {
    const int32_t n = std::min(a.Length(), b.Length());
    int32_t i = 0;
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

} // namespace YStringArrayMatchDetail

void YStringArray::RemoveAt(int32_t index, bool keepElement, bool shrink) {
    if (index < 0 || index >= Count()) YArrayMemory::ThrowIndexOutOfRange();
    if (!keepElement) (*this)[index] = YString();
    YSmallBufferArray::RemoveAt(index, shrink);
}

int32_t YStringArray::MatchScore(const YStringArray& other) const {
    using namespace YStringArrayMatchDetail;
    const YStringArray& a = *this;
    const YStringArray& b = other;
    const int32_t n = a.Count(), m = b.Count();

    int32_t contained = 0;
    for (int32_t h = 0; h < n; ++h)
        for (int32_t j = 0; j < m; ++j)
            if (EqualFolded(a[h], b[j])) {
                ++contained;
                break;
            }
    if (contained >= n || contained >= m)
        return 0x7FFFFFFF - std::max(std::abs(m - contained), std::abs(n - contained));

    // Runs of equal words weigh with the square of their length; other pairs
    // add their common prefix. The sum wraps in 32 bits.
    uint32_t sum = 0;
    for (int32_t h = 0; h < n; ++h) {
        int32_t j = 0;
        while (j < m) {
            if (EqualNoCase(a[h], b[j])) {
                int32_t run = 1;
                while (h + run < n && j + run < m && EqualNoCase(a[h + run], b[j + run])) ++run;
                const uint32_t weight = 128u * uint32_t(run);
                sum += weight * weight;
                j += run;
            } else {
                sum += uint32_t(CommonPrefixLength(a[h], b[j]));
                ++j;
            }
        }
    }
    return int32_t(sum);
}
