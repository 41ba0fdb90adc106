#pragma once
#include <cstdint>

#include "core/YString.h"

// The names of the style's standard icons, by which GUI descriptions,
// labels, list items and rich text name them; an icon's number is the
// position of its name.
constexpr int32_t kStandardIconCount = 138;
// Menu entries without and with a check mark.
constexpr int32_t kIconCheckBoxOff = 92;
constexpr int32_t kIconCheckBoxOn = 93;

// The number of the icon with the name (case and Latin-1 accents ignored),
// or -1.
int32_t FindStandardIcon(const YString& name);
// The name of icon number index (0 to kStandardIconCount - 1).
const char* StandardIconName(int32_t index) noexcept;
