#pragma once
#include <cstdint>

#include "platform/X11Display.h"

// Synthetic input through the XTest extension, for the GUI tests: pointer
// moves, buttons (4 and 5 are the wheel) and keys, as if a user made them;
// and the desktop's resources, as a session sets them.
// Threads: the GUI thread that owns the X11Display.
namespace X11TestInput {

// Whether the server offers XTest.
bool Available(X11Display& display) noexcept;
// Moves the pointer to (x, y) of the window.
void MoveTo(X11Display& display, unsigned long window, int32_t x, int32_t y) noexcept;
void Button(X11Display& display, int32_t button, bool down) noexcept;
// A key by its X keysym.
void Key(X11Display& display, unsigned long keySym, bool down) noexcept;
// Replaces the server's resource database (the root's RESOURCE_MANAGER, as
// xrdb does); connections opened afterwards read it.
void SetResources(X11Display& display, const char* resources) noexcept;

} // namespace X11TestInput
