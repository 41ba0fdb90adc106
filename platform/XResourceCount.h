#pragma once
#include <cstdint>

#include "platform/X11Display.h"

// How many resources (windows, pixmaps, GCs, colormaps, GLX drawables and
// contexts, ...) the server keeps for this process's connection, from the
// X-Resource extension: the tests that open and close windows many times
// prove with it that nothing stays behind. The plug-in never links it.
// Threads: the GUI thread that owns the X11Display.
// -1 when the server has no X-Resource extension.
int64_t CountOwnXResources(X11Display& display) noexcept;
