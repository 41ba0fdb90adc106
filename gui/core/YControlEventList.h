#pragma once
#include <cstdint>
#include <vector>

#include "runtime/YEvent.h"

class YControl;

// A key offered to a control's key bindings: the argument record of the
// bindings' event, queued whole for the GUI tick.
struct YOfferedKey {
    YPendingEventQueue* postedTo = nullptr;
    int32_t keyCode = 0;
    // The YInputEvent modifier bits; the mouse-button bits are cleared when
    // the key is offered.
    uint8_t modifiers = 0;
    uint8_t early = 0;
    // The control whose bindings matched and the pointer's window position.
    YControl* control = nullptr;
    int32_t x = 0, y = 0;
};

// One key binding: a key code with its modifiers, which must be present
// (subset) or equal; early bindings are tried on the way down to the focused
// control, the others on the way back up.
struct YKeyBinding {
    int32_t keyCode = 0;
    uint8_t modifiers = 0;
    bool subset = false;
    bool early = false;
};

// The key bindings of a control and their event: a matching key-down runs
// the handlers at the next GUI tick, once per match.
// Threads: the bindings and the pending keys under the global event lock;
// offered on the GUI thread.
class YControlEventList : public YEvent<YOfferedKey> {
public:
    void AddBinding(const YKeyBinding& binding);
    void RemoveBindings();
    int32_t BindingCount() const;

    // Offers a key-down: queues a copy of key on queue when a binding with
    // the same early flag matches; whether one did.
    bool OfferKey(YPendingEventQueue& queue, YOfferedKey key);
    // A key-up check: a binding of the early kind that matches the key with
    // its whole modifier byte, mouse buttons included.
    bool MatchesKeyUp(int32_t keyCode, uint8_t modifiers, bool early) const;

private:
    std::vector<YKeyBinding> bindings;
};
