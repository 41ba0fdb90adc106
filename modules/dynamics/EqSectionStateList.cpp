/*
 * Sizes, zeroes and releases one cascade's states; preparing again for an unchanged count leaves
 * the running states as they are.
 */
#include "modules/dynamics/EqSectionStateList.h"

#include <algorithm>

void EqSectionStateList::Prepare(int32_t count) {
    count = std::max(count, 0);
    if (count != preparedCount || int32_t(states.size()) != count) {
        states.assign(size_t(count), YBiquadState{});
        preparedCount = count;
    }
}

void EqSectionStateList::Zero() noexcept {
    std::fill(states.begin(), states.end(), YBiquadState{});
}

void EqSectionStateList::Free() noexcept {
    // Swapping with an empty temporary gives the capacity back too.
    std::vector<YBiquadState>().swap(states);
    preparedCount = 0;
}
