#pragma once
#include "core/YString.h"

// Label markup as plain text for message boxes (the preset window shows a
// preset's name inside its questions so): line-break tags become "\n",
// other tags and stray '>' go, XML entities and "&nbsp;" are decoded.
void MarkupToPlainText(YString& text);
