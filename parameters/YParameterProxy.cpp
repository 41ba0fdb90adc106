/*
 * Forwards parameter calls to a target that is looked up again for each call. The value and text
 * methods hand a lambda to Forward, which enters a guard, takes the optional lock, resolves the
 * target and runs the lambda while both are held. Value and text calls use separate guards. A call
 * that is refused, or finds no target, leaves the caller's preset result: zero, false or empty
 * text. The link variant finds its target by slot and kind, and the set at the end builds and
 * indexes a grid of such proxies.
 */
#include "parameters/YParameterProxy.h"

#include "core/YFormatter.h"
#include "parameters/YLinkParameter.h"
#include "platform/Threads.h"
#include "runtime/YEvent.h"
#include "runtime/YLock.h"

// --- YOperationGuard ---

bool YOperationGuard::Enter(bool wait) {
    // Re-entry by the holding thread is refused even when wait is true, before the queue is
    // touched. Only a caller that got true may call Leave.
    const uint64_t self = CurrentThreadId();
    // Only this thread can have stored its own id, so the test is exact.
    if (owner.load(std::memory_order_acquire) == self) return false;
    if (wait)
        queue.lock();
    else if (!queue.try_lock())
        return false;
    // Stored only once the queue is held, so one thread at a time writes an id here.
    owner.store(self, std::memory_order_release);
    return true;
}

void YOperationGuard::Leave() noexcept {
    // Cleared before the unlock: afterwards the next holder may already have stored its id, and
    // this zero would erase it and hide that thread's re-entry.
    owner.store(0, std::memory_order_release);
    queue.unlock();
}

// --- YParameterProxy ---

namespace YParameterProxyDetail {

// Holds the guard and the lock of one forwarded operation; both are let go
// when the operation ends, also by an exception.
class ForwardScope {
public:
    ForwardScope(YOperationGuard& guard, YLock* lock, bool wait) : guard(guard) {
        if (!guard.Enter(wait)) return;
        entered = true;
        if (lock) {
            // On failure entered stays true and heldLock null, so the destructor leaves the guard
            // but releases no lock.
            if (!lock->Acquire(wait, 1, false)) return;
            heldLock = lock;
        }
        ready = true;
    }
    ForwardScope(const ForwardScope&) = delete;
    ForwardScope& operator=(const ForwardScope&) = delete;
    ~ForwardScope() {
        if (heldLock) heldLock->Release(1);
        if (entered) guard.Leave();
    }

    bool IsReady() const noexcept { return ready; }

private:
    YOperationGuard& guard;
    YLock* heldLock = nullptr;
    bool entered = false;
    bool ready = false;
};

} // namespace YParameterProxyDetail

// Returns true when the operation ran, even if it was given a null target; false means the guard
// or the lock was not obtained.
template <typename Operation>
bool YParameterProxy::Forward(YOperationGuard& guard, Operation&& operation) const {
    const bool wait = !IsNonBlocking();
    YParameterProxyDetail::ForwardScope scope(guard, GetLock(), wait);
    if (!scope.IsReady()) return false;
    // The target is resolved only here, with guard and lock held, and is not kept after the call.
    operation(GetTarget());
    return true;
}

void YParameterProxy::SetNormalized(double x) {
    Forward(valueGuard, [&](YAutomatable* target) {
        if (target) target->SetNormalized(x);
        // Sent without a target too, but not when the scope was refused. The value guard is still
        // held, so a value call made from here on the same thread is refused.
        NotifyChanged();
    });
}

bool YParameterProxy::SetNormalizedChecked(double x) {
    bool changed = false;
    Forward(valueGuard, [&](YAutomatable* target) {
        // The host is notified only if the target reports a change, and its answer becomes the
        // result.
        if (target && target->SetNormalizedChecked(x)) changed = NotifyHost(x);
    });
    return changed;
}

double YParameterProxy::GetNormalized() const {
    double result = 0;
    Forward(valueGuard, [&](YAutomatable* target) {
        if (target) result = target->GetNormalized();
    });
    return result;
}

double YParameterProxy::GetValueNormalized() const {
    double result = 0;
    Forward(valueGuard, [&](YAutomatable* target) {
        if (target) result = target->GetValueNormalized();
    });
    return result;
}

void YParameterProxy::SyncCurrentValue() {
    Forward(valueGuard, [](YAutomatable* target) {
        if (target) target->SyncCurrentValue();
    });
}

void YParameterProxy::SyncRampStart() {
    Forward(valueGuard, [](YAutomatable* target) {
        if (target) target->SyncRampStart();
    });
}

double YParameterProxy::GetDefaultNormalized() const {
    double result = 0;
    Forward(valueGuard, [&](YAutomatable* target) {
        if (target) result = target->GetDefaultNormalized();
    });
    return result;
}

void YParameterProxy::Clamp() {
    Forward(valueGuard, [](YAutomatable* target) {
        if (target) target->Clamp();
    });
}

void YParameterProxy::SectionRefresh() {
    Forward(valueGuard, [](YAutomatable* target) {
        if (target) target->SectionRefresh();
    });
}

bool YParameterProxy::ApplyPositiveGainFactor(double factor) {
    bool changed = false;
    Forward(valueGuard, [&](YAutomatable* target) {
        if (target) changed = target->ApplyGainFactor(factor);
    });
    return changed;
}

YString YParameterProxy::GetText() const {
    YString result;
    // With its own guard, a text call is not refused merely because this thread is inside a value
    // call.
    Forward(textGuard, [&](YAutomatable* target) {
        if (target) result = target->GetText();
    });
    return result;
}

YString YParameterProxy::NormalizedToText(double x) const {
    YString result;
    Forward(textGuard, [&](YAutomatable* target) {
        if (target) result = target->NormalizedToText(x);
    });
    return result;
}

double YParameterProxy::TextToNormalized(const YString& text) const {
    double result = 0;
    Forward(textGuard, [&](YAutomatable* target) {
        if (target) result = target->TextToNormalized(text);
    });
    return result;
}

YString YParameterProxy::GetExtraText() const {
    YString result;
    Forward(textGuard, [&](YAutomatable* target) {
        if (target) result = target->GetExtraText();
    });
    return result;
}

// --- YLinkTargetProxy ---

YAutomatable* YLinkTargetProxy::GetTarget() const {
    // Checked on each call, so a slot beyond the owner's current link count just has no target.
    if (!linkOwner || linkIndex < 0 || linkIndex >= linkOwner->GetLinkCount()) return nullptr;
    YParameterLinkBase* link = linkOwner->GetLink(linkIndex);
    if (!link) return nullptr;
    switch (kind) {
    case kValue:
        return &link->GetValueParameter();
    case kMaxValue:
        return &link->GetMaxValueParameter();
    case kRange:
        return &link->GetRangeParameter();
    default:
        return nullptr;
    }
}

bool YLinkTargetProxy::IsNonBlocking() const {
    // On the realtime event thread Forward tries guard and lock once instead of waiting.
    return YIsRealtimeEventThread();
}

YString YLinkTargetProxy::MakeDisplayText(int32_t slot, int32_t kind) {
    static const char* const kKindNames[] = {"Value", "MaxValue", "Range"};
    // The number is printed as given; Update passes slot + 1, so slot 0 with kind 1 reads
    // "Parameter 1 MaxValue".
    YString text = YFormatter(YString("Parameter {0} ")).AddInt(slot).GetResult();
    if (kind >= 0 && kind < 3) text.Append(YString::Static(kKindNames[kind]));
    return text;
}

// --- YLinkTargetProxySet ---

bool YLinkTargetProxySet::Update(bool wanted, YLinkOwnerHook* owner, YLock* lock) {
    if (!wanted) {
        if (proxies.empty()) return false;
        proxies.clear();
        return true;
    }
    // An existing set is kept with its first owner and lock; to change them, empty it with wanted
    // false first. The result tells whether the set changed.
    if (!proxies.empty()) return false;
    proxies.reserve(kSlots * kKinds);
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        for (int32_t kind = 0; kind < kKinds; ++kind) {
            auto proxy = std::make_unique<YLinkTargetProxy>(owner, slot, kind);
            proxy->SetDisplayText(YLinkTargetProxy::MakeDisplayText(slot + 1, kind));
            proxy->SetLock(lock);
            // Later slots still get proxies, so the index arithmetic in Get holds for the whole
            // grid.
            if (slot >= kHiddenSlotsFrom) {
                proxy->SetOption(YParameterFlags::kAutomatable, false);
                proxy->SetVersion(kHiddenVersion);
            }
            proxies.push_back(std::move(proxy));
        }
    }
    return true;
}

YLinkTargetProxy* YLinkTargetProxySet::Get(int32_t slot, int32_t kind) const noexcept {
    if (proxies.empty() || slot < 0 || slot >= kSlots || kind < 0 || kind >= kKinds) return nullptr;
    // Relies on Update's slot-by-slot order: slot 2, kind 1 is at 2 * kKinds + 1. The set keeps
    // ownership, so the pointer dies when Update clears it.
    return proxies[size_t(slot * kKinds + kind)].get();
}
