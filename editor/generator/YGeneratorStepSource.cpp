/*
 * Gives step graphs and editors direct access to one generator's step data. The accessors hand out
 * pointers and references into generator.steps, so an edit is in the generator at once, while
 * rendering works on local copies. UpdateTable then commits, rebuilds and announces the result.
 */
#include "editor/generator/YGeneratorStepSource.h"

#include <algorithm>

#include "plugin/generator/YSignalGenerator.h"
#include "plugin/generator/YWaveformTables.h"

int32_t* YGeneratorStepSource::StepTypes() {
    return generator.steps.types;
}

bool& YGeneratorStepSource::StepBaseLowest() {
    return generator.steps.baseLowest;
}

int32_t& YGeneratorStepSource::StepQuantization() {
    return generator.steps.quantization;
}

const float* YGeneratorStepSource::StepShape(int32_t type) {
    YWaveformTables::Build();
    // An out-of-range type picks the nearest shape: -1 gives shape 0.
    return YWaveformTables::StepShape(std::clamp(type, 0, kShapeCount - 1));
}

void YGeneratorStepSource::RenderStepSequence(const double* values, int32_t count, float* out,
                                              double amplitude) {
    // The generator's own rendering over the given levels and count.
    YGeneratorSettings settings = generator.edited;
    // Copies kMaxSteps levels whatever count says, so values must hold that many.
    std::copy(values, values + kMaxSteps, settings.stepLevels);
    YStepSequence sequence = generator.steps;
    // At least two steps are rendered: a count of 1 becomes 2.
    sequence.count = std::clamp(count, 2, kMaxSteps);
    sequence.Render(settings, out, amplitude);
}

void YGeneratorStepSource::OnStepValueChanged(int32_t step) {
    YGeneratorSettingRecord record{nullptr, &generator, step};
    generator.stepValueChanged.ExecuteImmediately(record);
}

void YGeneratorStepSource::OnStepShapeChanged(int32_t step) {
    YGeneratorSettingRecord record{nullptr, &generator, step};
    generator.stepShapeChanged.ExecuteImmediately(record);
}

void YGeneratorStepSource::UpdateTable() {
    generator.CommitPending();
    generator.UpdateTable();
    generator.NotifyChangedElsewhere(YSignalGenerator::kStepSequence);
}
