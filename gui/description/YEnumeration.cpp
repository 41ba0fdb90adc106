/*
 * Defines fixed lists of names, each pairing a static name array with a lookup function, so that
 * text turns into an index and an index back into text. All but the icon list are constants
 * holding just pointers and numbers; their keyword tables wait for the first non-empty text. The
 * icon list collects its names at run time and brings its own finder. Callers reach the lists
 * through the accessors in YEnumerations, which return references to static objects.
 */
#include "gui/description/YEnumeration.h"

#include <array>

#include "core/YKeywordTable.h"
#include "gui/core/YControl.h"
#include "gui/core/YStandardIcons.h"
#include "gui/description/YLanguageTables.h"

namespace {

constexpr const char* kBitmaps[] = {"yes", "no", "notice", "question", "exclamation"};
constexpr const char* kCursors[] = {"arrow",  "wait",      "cross", "ibeam", "link",    "no",      "pen",
                                    "eraser", "selection", "move",  "size",  "arrowud", "arrowlr", "hollow"};
constexpr int32_t kCursorCount = 16;
// A name's position is its value, so inserting or reordering entries also moves what a numeric
// fallback means: the 1 given to kColorList is "shape" only while that name stands second.
constexpr const char* kColors[] = {"text", "shape", "red", "green", "blue"};
constexpr const char* kHorizontal[] = {"Left", "Center", "Right"};
constexpr const char* kVertical[] = {"Top", "Center", "Bottom"};
constexpr const char* kPriorities[] = {"Idle", "Lowest", "Low", "Normal", "High", "Highest", "Critical"};
constexpr const char* kModalValues[] = {"none", "ok", "cancel", "yes", "no"};
constexpr const char* kCheckBoxStates[] = {"off", "on", "grayed"};

// One keyword table per list, built on its first lookup.
template <int32_t N, const char* const (&Names)[N]> int32_t FindName(const YString& text) {
    static YKeywordTable<N> table(Names);
    return table.Find(text);
}

// The array is a template argument so that each list gets its own FindName and with it its own
// static table. N must equal the array's length, or the reference does not bind.
template <int32_t N, const char* const (&Names)[N]>
constexpr YEnumeration MakeEnumeration(int32_t fallback, int32_t count = N) {
    return YEnumeration(Names, N, count, fallback, &FindName<N, Names>);
}

constexpr YEnumeration kBitmapList = MakeEnumeration<5, kBitmaps>(0);
constexpr YEnumeration kCursorList = MakeEnumeration<14, kCursors>(0, kCursorCount);
constexpr YEnumeration kFontList = MakeEnumeration<YControl::kFontCount, YControl::kFontNames>(0);
constexpr YEnumeration kColorList = MakeEnumeration<5, kColors>(1);
constexpr YEnumeration kHorizontalList = MakeEnumeration<3, kHorizontal>(1);
constexpr YEnumeration kVerticalList = MakeEnumeration<3, kVertical>(1);
constexpr YEnumeration kPriorityList = MakeEnumeration<7, kPriorities>(3);
constexpr YEnumeration kControlTypeList =
    MakeEnumeration<YControl::kControlTypeCount, YControl::kControlTypeNames>(2);
constexpr YEnumeration kCaptionTypeList =
    MakeEnumeration<YControl::kCaptionTypeCount, YControl::kCaptionTypeNames>(0);
constexpr YEnumeration kModalValueList = MakeEnumeration<5, kModalValues>(0);
constexpr YEnumeration kCheckBoxStateList = MakeEnumeration<3, kCheckBoxStates>(0);
constexpr YEnumeration kLanguageList = MakeEnumeration<kLanguageCount, kLanguageNames>(kEnglishLanguage);
constexpr YEnumeration kCountryList = MakeEnumeration<kCountryCount, kCountryNames>(0);

// The icon names are the window system's own list.
const char* const* IconNames() noexcept {
    // The array stores the pointers that StandardIconName returns, not copies of the characters.
    // It is static because the enumeration keeps only the address from data().
    static const std::array<const char*, kStandardIconCount> names = [] {
        std::array<const char*, kStandardIconCount> list{};
        for (int32_t i = 0; i < kStandardIconCount; ++i) list[size_t(i)] = StandardIconName(i);
        return list;
    }();
    return names.data();
}

} // namespace

const char* YEnumeration::GetName(int32_t index) const noexcept {
    // The limit is namedCount, not count: cursor 15 is one of the 16 values but lies past the 14
    // names, so names[15] would read beyond the array.
    return index >= 0 && index < namedCount ? names[index] : "";
}

int32_t YEnumeration::Lookup(const YString& text) const {
    // An empty text gives -1 without reaching the finder. Among the colours "purple" gives -1 and
    // so 1, "shape", while "blue" gives 4.
    const int32_t index = Find(text);
    return index < 0 ? fallback : index;
}

namespace YEnumerations {

const YEnumeration& StandardIcons() noexcept {
    static const YEnumeration list(IconNames(), kStandardIconCount, kStandardIconCount, 0, &FindStandardIcon);
    return list;
}
const YEnumeration& StandardBitmaps() noexcept {
    return kBitmapList;
}
const YEnumeration& StandardCursors() noexcept {
    return kCursorList;
}
const YEnumeration& StandardFonts() noexcept {
    return kFontList;
}
const YEnumeration& StandardColors() noexcept {
    return kColorList;
}
const YEnumeration& HorizontalObjectLayouts() noexcept {
    return kHorizontalList;
}
const YEnumeration& VerticalObjectLayouts() noexcept {
    return kVerticalList;
}
const YEnumeration& Languages() noexcept {
    return kLanguageList;
}
const YEnumeration& Countries() noexcept {
    return kCountryList;
}
const YEnumeration& ThreadPriorities() noexcept {
    return kPriorityList;
}
const YEnumeration& ControlTypes() noexcept {
    return kControlTypeList;
}
const YEnumeration& CaptionTypes() noexcept {
    return kCaptionTypeList;
}
const YEnumeration& ModalValues() noexcept {
    return kModalValueList;
}
const YEnumeration& CheckBoxStates() noexcept {
    return kCheckBoxStateList;
}

} // namespace YEnumerations
