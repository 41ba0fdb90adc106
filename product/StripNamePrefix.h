#pragma once
#include "core/YString.h"

// The name after its first '#' (a name with two keeps its second); a name
// without '#' comes back unchanged. The GUI loader compares control names
// by this part.
YString StripNamePrefix(const YString& name);
