#pragma once
#include <cstdint>

#include "core/YColor.h"
#include "core/YHashedString.h"

class YXMLItem;

// The attribute readers of style definitions: a value when the attribute is
// present, else the caller's default. Names compare without regard to case.
namespace YStyleAttributes {
int32_t ReadInt(const YXMLItem& item, const YHashedString& name, int32_t fallback);
double ReadDouble(const YXMLItem& item, const YHashedString& name, double fallback);
// A colour written as 6 (opaque) or 8 hexadecimal digits; an empty text
// keeps the default.
YColor ReadColor(const YXMLItem& item, const YHashedString& name, YColor fallback);
// Value inversion: the brightest channel m becomes 255 - m and the hue
// stays; black becomes white. Alpha is kept.
YColor InvertValue(YColor color) noexcept;
} // namespace YStyleAttributes

// Keyword attributes: an absent attribute gives the default; an empty text
// or a word that is not in the list gives the reader's fallback ("Vertical
// double" 2, "Round" 1, "Automatic" 3, "Full brightness" 0).
int32_t ReadGradientTypeAttribute(const YXMLItem& item, const YHashedString& name, int32_t fallback);
int32_t ReadCornerTypeAttribute(const YXMLItem& item, const YHashedString& name, int32_t fallback);
int32_t ReadInversionAttribute(const YXMLItem& item, const YHashedString& name, int32_t fallback);
int32_t ReadColorizeModeAttribute(const YXMLItem& item, const YHashedString& name, int32_t fallback);
