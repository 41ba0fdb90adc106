#pragma once
#include "core/YString.h"

// The text with each of the six XML entity characters (& < > ' " and the
// line feed) replaced by its entity, for any part of the system that puts
// text into XML. The tree writer itself is YXMLItem::WriteXMLText.
// Threads: any thread; the shared entity table is constant.
YString XMLEscapeText(const YString& text);
