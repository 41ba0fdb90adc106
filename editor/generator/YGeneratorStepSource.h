#pragma once
#include <cstdint>

#include "gui/graph/YStepSequenceSource.h"

class YSignalGenerator;

// The step sequence of a signal generator as the step graph and the step
// sequence editor see it: its step shapes, base and quantization edited in
// place, its rendering, its step events and its table update.
// Threads: the GUI thread.
class YGeneratorStepSource final : public YStepSequenceSource {
public:
    explicit YGeneratorStepSource(YSignalGenerator& generator) : generator(generator) {}

    int32_t* StepTypes() override;
    bool& StepBaseLowest() override;
    int32_t& StepQuantization() override;
    const float* StepShape(int32_t type) override;
    void RenderStepSequence(const double* values, int32_t count, float* out, double amplitude) override;
    void OnStepValueChanged(int32_t step) override;
    void OnStepShapeChanged(int32_t step) override;
    void UpdateTable() override;

private:
    YSignalGenerator& generator;
};
