#pragma once
#include "runtime/YLock.h"

// The paint lock: guards every window's pending invalid rectangles and its
// repaint flag. Taken after the global GUI lock, never before it.
YCriticalSection& YPaintLock() noexcept;
