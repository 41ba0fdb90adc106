#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "graphics/YBitmap.h"

// The software drawer's per-mode tables: Entry<Mode>::Run of each mode 1 to
// 26 in mode order, so that a dispatcher picks its instance once per call by
// mode - 1 and no pixel loop tests the mode.
namespace YDrawerModesDetail {
template <template <int> class Entry, std::size_t... I>
constexpr auto MakeModeTable(std::index_sequence<I...>) {
    return std::array{&Entry<int(I) + 1>::Run...};
}
} // namespace YDrawerModesDetail

template <template <int> class Entry> constexpr auto MakeModeTable() {
    return YDrawerModesDetail::MakeModeTable<Entry>(std::make_index_sequence<26>());
}

// X(1) to X(26): the explicit instantiations of the instances that other
// sources of the drawer call.
// clang-format off
#define YDRAWER_EACH_MODE(X) \
    X(1) X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9) X(10) X(11) X(12) X(13) \
    X(14) X(15) X(16) X(17) X(18) X(19) X(20) X(21) X(22) X(23) X(24) X(25) X(26)
// clang-format on

// True for a bitmap that primitives may read or write: 32-bit pixels that
// exist (not indexed, not a size announced before loading).
inline bool HasDrawablePixels(const YBitmap* bitmap) noexcept {
    return bitmap && !bitmap->IsIndexed() && bitmap->GetPixels() != nullptr;
}

// The colour word of the image primitives: white with the opacity as alpha;
// their instances read only its alpha byte.
inline uint32_t ImageColour(uint8_t opacity) noexcept {
    return uint32_t(opacity) << 24 | 0x00FFFFFFu;
}
