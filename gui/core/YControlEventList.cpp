/*
 * Keeps a control's key bindings under the global event lock and turns a key-down that fits one of
 * them into a queued event. The scan stops at the first fit, so two bindings for the same key
 * still post once.
 */
#include "gui/core/YControlEventList.h"

void YControlEventList::AddBinding(const YKeyBinding& binding) {
    YScopedLock hold(YEventLock());
    bindings.push_back(binding);
}

void YControlEventList::RemoveBindings() {
    YScopedLock hold(YEventLock());
    bindings.clear();
}

int32_t YControlEventList::BindingCount() const {
    YScopedLock hold(YEventLock());
    return int32_t(bindings.size());
}

bool YControlEventList::OfferKey(YPendingEventQueue& queue, YOfferedKey key) {
    {
        YScopedLock hold(YEventLock());
        if (bindings.empty()) return false;
        key.postedTo = &queue;
        // Cleared before comparing, so a key offered with 0x09 becomes 0x08 and still equals an
        // exact binding of 0x08.
        key.modifiers &= 0xF8;
        bool matched = false;
        for (const YKeyBinding& b : bindings) {
            if (b.early != (key.early != 0) || b.keyCode != key.keyCode) continue;
            if (b.subset ? (key.modifiers & b.modifiers) == b.modifiers : key.modifiers == b.modifiers) {
                matched = true;
                break;
            }
        }
        if (!matched) return false;
    }
    // The event lock is re-entrant, but the post takes it itself.
    Post(queue, key);
    return true;
}

bool YControlEventList::MatchesKeyUp(int32_t keyCode, uint8_t modifiers, bool early) const {
    YScopedLock hold(YEventLock());
    for (const YKeyBinding& b : bindings) {
        if (b.early != early || b.keyCode != keyCode) continue;
        // A subset binding of 0x08 also accepts 0x18, an exact one does not.
        if (b.subset ? (modifiers & b.modifiers) == b.modifiers : modifiers == b.modifiers) return true;
    }
    return false;
}
