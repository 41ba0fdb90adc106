/*
 * Keeps one count of the live YLibraryUser objects, copies included; constinit gives the counter
 * its zero before any dynamic initialiser runs, so even a user made during start-up is counted.
 */
#include "core/YLibraryGlobal.h"

#include <atomic>

namespace YLibraryGlobalDetail {

constinit std::atomic<int32_t> users{0};

} // namespace YLibraryGlobalDetail

YLibraryUser::YLibraryUser() noexcept {
    YLibraryGlobalDetail::users.fetch_add(1, std::memory_order_relaxed);
}

YLibraryUser::YLibraryUser(const YLibraryUser&) noexcept {
    YLibraryGlobalDetail::users.fetch_add(1, std::memory_order_relaxed);
}

YLibraryUser::~YLibraryUser() {
    YLibraryGlobalDetail::users.fetch_sub(1, std::memory_order_relaxed);
}

int32_t YLibraryUser::GetCount() noexcept {
    return YLibraryGlobalDetail::users.load(std::memory_order_relaxed);
}
