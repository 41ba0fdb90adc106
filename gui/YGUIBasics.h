#pragma once
#include <algorithm>

#include "core/YArray.h"
#include "graphics/YGeometry.h"

class YControl;
class YWindowSystem;

// Small operations the GUI core's units share.
namespace YGUIBasics {

// The smallest rectangle holding both; an empty one adds nothing.
inline YRect Union(const YRect& a, const YRect& b) noexcept {
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

inline YRect Intersect(const YRect& a, const YRect& b) noexcept {
    return {std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

inline bool Contains(const YRect& outer, const YRect& inner) noexcept {
    return !outer.IsEmpty() && inner.x1 >= outer.x1 && inner.y1 >= outer.y1 && inner.x2 <= outer.x2 &&
           inner.y2 <= outer.y2;
}

// Removes the first entry equal to control; nothing when absent.
inline void RemoveFirst(YArray<YControl*>& list, const YControl* control) {
    for (int32_t i = 0; i < list.Count(); ++i)
        if (list[i] == control) {
            list.RemoveAt(i, false);
            return;
        }
}

// The installed window system, or null.
YWindowSystem* InstalledWindowSystem() noexcept;

} // namespace YGUIBasics
