#pragma once

#include "core/YString.h"

// The markup text of the ten tag sets ("name", "shortcut", ... "module")
// that help windows put in front of every help text. Help pages are built
// here and read by the rich-text document, so both take this one text.
const YString& DefaultMarkupTagSets();
