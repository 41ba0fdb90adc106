#pragma once
#include <cstdint>

#include "dsp/YRMSWindow.h"

// The gain-reduction signal of a stage: per sample, the moving mean of
// |output| over the moving mean of |input| x inputGain, each mean floored at
// kFloor, the quotient held to [0, 1]. The magnitudes enter the two windows
// as YRMSWindow::Process would take them, in runs of at most kRun samples (a
// run that leaves a window's sum non-finite resets that window, and its
// non-finite means read as the floor). The running sums add their differences
// in vector groups (kernels/VecLevelRatio.h), so a mean may differ from
// YRMSWindow::Process's by the double sum's rounding: a few 1e-16 of the
// window's recent sums, beneath float resolution but for an odd last bit.
// Threads: the audio thread; never allocates, waits or throws.
namespace YMeanLevelRatio {

constexpr int32_t kRun = 1024;
constexpr float kFloor = 1e-8f;

// ratio takes n values; it may not overlap input or output. Both windows are
// advanced by n samples.
void Process(YRMSWindow& inputWindow, YRMSWindow& outputWindow, const float* input, float inputGain,
             const float* output, float* ratio, int32_t n) noexcept;

} // namespace YMeanLevelRatio
