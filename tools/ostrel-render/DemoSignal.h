#pragma once
#include "AudioFile.h"

// The built-in demo: ten seconds of stereo with drum-like bursts that jump
// between loud and soft over a quiet chord, so that a compressor has peaks to
// reduce and quiet passages to leave alone. The same signal every time.
AudioBuffer MakeDemoSignal(int sampleRate);
