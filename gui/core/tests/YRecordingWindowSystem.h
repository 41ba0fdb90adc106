#pragma once
// The recording window system is shared with the controls' tests.
#include "testing/YRecordingWindowSystem.h"
