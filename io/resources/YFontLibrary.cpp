/*
 * Counts starts and stops of the font system in one atomic, so that only the step from 0 to 1 runs
 * the start hook and only the step from 1 to 0 empties the font list and runs the stop hook.
 */
#include "io/resources/YFontLibrary.h"

#include <atomic>

#include "io/module/YGlobalRegistry.h"

namespace YFontLibraryDetail {

constinit std::atomic<int32_t> startCount{0};
constinit std::atomic<YFontLibrary::Hook> startHook{nullptr};
constinit std::atomic<YFontLibrary::Hook> stopHook{nullptr};

} // namespace YFontLibraryDetail

void YFontLibrary::Initialize() {
    using namespace YFontLibraryDetail;
    if (startCount.fetch_add(1) == 0)
        if (Hook hook = startHook.load()) hook();
}

void YFontLibrary::Shutdown() {
    using namespace YFontLibraryDetail;
    int32_t count = startCount.load();
    // A failed exchange reloads count, so the test for zero is repeated and the count cannot fall
    // below 0.
    do {
        if (count <= 0) return;
    } while (!startCount.compare_exchange_weak(count, count - 1));
    if (count != 1) return;
    {
        YGlobalRegistry& globals = YGlobalRegistry::Get();
        YScopedLock hold(globals.GetFontListLock());
        globals.GetFontList().clear();
    }
    if (Hook hook = stopHook.load()) hook();
}

int32_t YFontLibrary::GetStartCount() noexcept {
    return YFontLibraryDetail::startCount.load();
}

void YFontLibrary::SetHooks(Hook start, Hook stop) noexcept {
    YFontLibraryDetail::startHook.store(start);
    YFontLibraryDetail::stopHook.store(stop);
}
