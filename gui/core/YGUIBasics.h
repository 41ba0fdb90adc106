#pragma once
#include <algorithm>
#include <string>

#include "core/YArray.h"
#include "core/YString.h"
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

// Removes the first entry equal to item; nothing when absent.
template <typename T> void RemoveFirst(YArray<T*>& list, const T* item) {
    for (int32_t i = 0; i < list.Count(); ++i)
        if (list[i] == item) {
            list.RemoveAt(i, false);
            return;
        }
}

// Whether two texts are equal with case and accents folded.
inline bool SameTextNoCase(const YString& a, const YString& b) {
    return a.Length() == b.Length() && (a.Length() == 0 || a.CompareNoCase(0, b, 0, a.Length()) == 0);
}

// "a,b": a pair of integers as texts of window states and structure dumps
// store them.
inline YString PairText(int32_t a, int32_t b) {
    YString text = YString::FromInteger(a);
    text.Append(YString::Static(","));
    text.Append(YString::FromInteger(b));
    return text;
}

// An id as part of a file name: only the letters, digits, '_', '.' and '-'
// of it, so that no id can name a path outside the folder meant for it.
inline YString FileNamePart(const YString& id) {
    std::u16string kept;
    for (int32_t i = 0; i < id.Length(); ++i) {
        const char16_t c = id[i];
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' ||
            c == u'.' || c == u'-')
            kept.push_back(c);
    }
    return YString(kept);
}

// The installed window system, or null.
YWindowSystem* InstalledWindowSystem() noexcept;

} // namespace YGUIBasics
