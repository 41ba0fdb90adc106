/*
 * Both shared locks are reached through plain pointers, which start at owned critical sections and
 * can move to owned reader/writer locks or to another plug-in's.
 */
#include "plugin/core/YPluginLocks.h"

YPluginLocks::YPluginLocks()
    : ownRampSection(std::make_unique<YCriticalSection>()),
      ownProcessingSection(std::make_unique<YCriticalSection>()), rampLock(ownRampSection.get()),
      processingLock(ownProcessingSection.get()) {}

YPluginLocks::~YPluginLocks() = default;

void YPluginLocks::CreateLocks() {
    ownRampRW = std::make_unique<YRWLock>();
    ownProcessingRW = std::make_unique<YRWLock>();
    rampLock = ownRampRW.get();
    processingLock = ownProcessingRW.get();
}

// Copies the pointers without owning them: other must outlive this object and call CreateLocks
// before this, not after.
void YPluginLocks::ShareProcessingLocks(const YPluginLocks& other) noexcept {
    rampLock = other.rampLock;
    processingLock = other.processingLock;
}
