#pragma once
#include <cstdint>

#include "core/YString.h"

// A fixed list of names whose index is a value: the standard resources
// (icons, message images, cursors, fonts, colours) and the enumerations of
// GUI descriptions (object placements, languages, countries, thread
// priorities, control types, caption types, modal results, check-box
// states). Each list is defined once here; the named values of GUI
// descriptions and every attribute reader that names one of these things
// look their texts up through it, so that all of them agree.
// The lookup tables are built on their first lookup.
// Threads: any; the lists never change.
class YEnumeration {
public:
    using Finder = int32_t (*)(const YString& text);

    // names holds the first namedCount of the count values; the values after
    // them have no name, no text selects them.
    constexpr YEnumeration(const char* const* names, int32_t namedCount, int32_t count, int32_t fallback,
                           Finder finder) noexcept
        : names(names), namedCount(namedCount), count(count), fallback(fallback), finder(finder) {}

    int32_t GetCount() const noexcept { return count; }
    // The value of an empty text and of a name not in the list.
    int32_t GetFallback() const noexcept { return fallback; }
    // The name of value index: static text, empty for a value without a name
    // and outside the list.
    const char* GetName(int32_t index) const noexcept;
    // The name as a text that refers to the static name without copying.
    YString GetNameText(int32_t index) const noexcept { return YString::Static(GetName(index)); }
    // The value whose name equals the whole text without regard to case and
    // accents, or -1. Numbers are names like any other text.
    int32_t Find(const YString& text) const { return text.IsEmpty() ? -1 : finder(text); }
    // Find, with -1 replaced by the fallback.
    int32_t Lookup(const YString& text) const;

private:
    const char* const* names;
    int32_t namedCount;
    int32_t count;
    int32_t fallback;
    Finder finder;
};

namespace YEnumerations {
// The style's 138 standard icons (fallback 0, "left").
const YEnumeration& StandardIcons() noexcept;
// "yes", "no", "notice", "question", "exclamation" (fallback 0).
const YEnumeration& StandardBitmaps() noexcept;
// The window system's 16 cursor numbers; 14 and 15 have no name (fallback 0, "arrow").
const YEnumeration& StandardCursors() noexcept;
// "normal", "bold", "italic", "small", "large1" to "large4" (fallback 0).
const YEnumeration& StandardFonts() noexcept;
// "text", "shape", "red", "green", "blue" (fallback 1, "shape").
const YEnumeration& StandardColors() noexcept;
// "Left", "Center", "Right" (fallback 1).
const YEnumeration& HorizontalObjectLayouts() noexcept;
// "Top", "Center", "Bottom" (fallback 1).
const YEnumeration& VerticalObjectLayouts() noexcept;
// 142 languages from "Default" (fallback 31, "English").
const YEnumeration& Languages() noexcept;
// 241 countries from "Default" (fallback 0).
const YEnumeration& Countries() noexcept;
// "Idle" to "Critical" (fallback 3, "Normal").
const YEnumeration& ThreadPriorities() noexcept;
// The 25 control kinds of the style (fallback 2, "window").
const YEnumeration& ControlTypes() noexcept;
// "none", "small", "normal", "large" (fallback 0).
const YEnumeration& CaptionTypes() noexcept;
// "none", "ok", "cancel", "yes", "no" (fallback 0).
const YEnumeration& ModalValues() noexcept;
// "off", "on", "grayed" (fallback 0).
const YEnumeration& CheckBoxStates() noexcept;
} // namespace YEnumerations
