#pragma once
#include <cstdint>

// What the step graph and the step sequence editor need of a signal
// generator that owns a step sequence: its step shapes, base flag and
// quantization, edited in place, its rendering of the sequence, and its step
// events. The generator lives above the GUI; an adapter there implements
// this for it.
// Threads: the GUI thread.
class YStepSequenceSource {
public:
    static constexpr int32_t kMaxSteps = 32;
    static constexpr int32_t kShapeCount = 37;
    static constexpr int32_t kShapeSize = 1024;
    static constexpr int32_t kPreviewSize = 8192;

    virtual ~YStepSequenceSource() = default;

    // kMaxSteps step types, 0..kShapeCount - 1.
    virtual int32_t* StepTypes() = 0;
    // "Base on 0%": the step shapes rise from the level -1 (set) or 0.
    virtual bool& StepBaseLowest() = 0;
    virtual int32_t& StepQuantization() = 0;
    // kShapeSize points of 0..1; shape 0 is constant 1.
    virtual const float* StepShape(int32_t type) = 0;
    // One period of the sequence of count steps with these values, shapes
    // included, into kPreviewSize floats.
    virtual void RenderStepSequence(const double* values, int32_t count, float* out, double amplitude) = 0;
    // The events of the generator: a step's value or shape changed.
    virtual void OnStepValueChanged(int32_t step) = 0;
    virtual void OnStepShapeChanged(int32_t step) = 0;
    // Commits the pending edits and rebuilds the generator's table.
    virtual void UpdateTable() = 0;
};
