#pragma once
#include <cstdint>

#include "core/YString.h"
#include "gui/core/YControlLayout.h"
#include "gui/core/YSwitchItem.h"
#include "runtime/YEvent.h"

class YControl;
class YLabelRef;

// What the tests of the GUI's lower rooms borrow from its higher rooms,
// made here so that a room's tests include only the rooms at or below it:
// the caller sees the control base and the layout base only.
// Threads: the GUI thread.

// An object layout of gui/layouts on owner: a row (direction 0) or a column
// (1).
YControlLayout* MakeStackLayout(YControl* owner, int32_t direction);
// A static of gui/controls that is an event source: the manual generator
// raises its manual event, whose handlers open the sub-windows it leads to.
struct YTestEventStatic {
    YControl* control;
    YEvent<YManualEventRecord>* manualEvent;
};
YTestEventStatic MakeEventStatic(YControl* parent, const YString& id);
// Gives a static of gui/controls (a label, a static text, a button) its
// label; false for any other control.
bool SetStaticLabel(YControl& control, const YLabelRef& label);
// The skin's set area (with "value" 1) and category selector, each read
// from an element of the given size, as an editor's description makes
// them.
YControl* MakeSkinnedSetArea(YControl* parent, const YString& id, int32_t width, int32_t height);
YControl* MakeSkinnedCategorySelector(YControl* parent, const YString& id, int32_t width, int32_t height);
