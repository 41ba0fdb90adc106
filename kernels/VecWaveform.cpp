/*
 * Defines the kernel pointers and picks among them by shape type. GenerateWaveform fills scratch
 * arrays with phases and shape parameters and passes them to SelectWaveShapeKernel, which calls
 * through a table of pointer addresses; type 0 runs a table oscillator directly.
 */
#include "kernels/VecWaveform.h"

#include <cmath>
#include <iterator>
#include <vector>

// The process-wide pointers of the waveform kernels, each starting at its
// dispatcher.
YVEC_WAVEFORM_KERNELS(YKERNEL_DEFINE, YKERNEL_DEFINE_CHOICE)

namespace {

using ShapeKernel = YKernels::YKernelPointer<void YWAVE_SHAPE_PARAMS>;

// Collects the pointers of types 1 to 29; the read and oscillator kernels
// have other signatures and are skipped by overload.
#define YWAVE_SHAPE_POINTER(name, R, params, args) Pointer(name),
constexpr ShapeKernel* Pointer(ShapeKernel& kernel) {
    return &kernel;
}
template <typename Other> constexpr ShapeKernel* Pointer(Other&) {
    return nullptr;
}
// Holds the addresses of the pointers, not their values, so a call follows whatever a pointer
// holds at that moment.
ShapeKernel* const kAllKernels[] = {YVEC_WAVEFORM_KERNELS(YWAVE_SHAPE_POINTER, YWAVE_SHAPE_POINTER)};
#undef YWAVE_SHAPE_POINTER
// Two read and three oscillator entries, all null, come first: type 1 is entry 5, type 29 entry
// 33.
constexpr int kFirstShapeKernel = 5;
static_assert(std::size(kAllKernels) == kFirstShapeKernel + kWaveShapeTypes - 1);

} // namespace

void SelectWaveShapeKernel(const float* const* table, int type, float* out, const float* x, const float* y,
                           int shift, int count, bool cubic) {
    // Type 0 would index entry 4, which is null.
    if (type == 0) {
        if (cubic)
            WaveShapeType0Table(table, out, x, count);
        else
            WaveShapeType0(table, out, x, count);
    } else if (type > 0 && type < kWaveShapeTypes) {
        (*kAllKernels[kFirstShapeKernel + type - 1])(table, out, x, y, shift, count, cubic);
    }
}

double GenerateWaveform(const float* const* table, int type, float* out, double start, double increment,
                        double y0, double dy, int count, bool cubic) {
    if (type == 0)
        return cubic ? OscillatorTableCubic(table, out, start, increment, count)
                     : OscillatorTableLinear(table, out, start, increment, count);
    // Also keeps a negative count from becoming a huge vector size. Nothing is written; a start of
    // -0.25 returns 0.75.
    if (count <= 0) return OscillatorPhaseRamp(out, start, increment, count);
    std::vector<float> phases(static_cast<size_t>(count));
    const double next = OscillatorPhaseRamp(phases.data(), start, increment, count);
    std::vector<float> shape;
    int shift = 30;
    if (std::fabs(dy) >= 1e-10 && count > 1) {
        shape.resize(size_t(count));
        double value = y0;
        for (float& p : shape) {
            // Limited to 0..1, NaN to 0.
            const float v = float(value);
            p = v > 1.0f ? 1.0f : (v >= 0.0f ? v : 0.0f);
            value += dy;
        }
        shift = 0;
    } else {
        // One element suffices, as i >> 30 is 0 for i below 2^30.
        shape.assign(1, float(y0));
    }
    // The phases stay apart from out because types such as 5 and 18 read them again after writing
    // out.
    SelectWaveShapeKernel(table, type, out, phases.data(), shape.data(), shift, count, cubic);
    return next;
}
