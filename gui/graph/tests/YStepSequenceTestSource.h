/*
 * Fills its shape tables once and hands out its members by reference or pointer, so tests and the
 * editor share one state.
 */
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "gui/graph/YStepSequenceSource.h"

// A step sequence owner with two shapes beside the constant one: shape 1
// rises from 0 to 1 over the step, shape 2 is 0. It renders by the
// generator's rule and records its step events.
class YStepSequenceTestSource : public YStepSequenceSource {
public:
    YStepSequenceTestSource() {
        for (int32_t j = 0; j < kShapeSize; ++j) {
            // Table 2 is not written here; its zeros come from the member initializer.
            shapes[0][j] = 1;
            shapes[1][j] = float(j) / kShapeSize;
        }
    }
    int32_t* StepTypes() override { return types; }
    bool& StepBaseLowest() override { return baseLowest; }
    int32_t& StepQuantization() override { return quantization; }
    // Types above 2 share the zero shape, so tests may use larger numbers.
    const float* StepShape(int32_t type) override { return shapes[std::clamp(type, 0, 2)]; }
    void RenderStepSequence(const double* values, int32_t count, float* out, double amplitude) override {
        int32_t start = 0;
        for (int32_t i = 0; i < count; ++i) {
            // Ends come from the running product, so rounding leaves no gaps: 100 samples over 3
            // steps end at 33, 66 and 100.
            const int32_t end = int32_t(int64_t(i + 1) * kPreviewSize / count);
            const double d = values[i] * amplitude;
            for (int32_t j = start; j < end; ++j) {
                const float s = StepShape(types[i])[int64_t(j - start) * kShapeSize / (end - start)];
                // With the lowest base the shape scales the height above -1: d = 0.5 and s = 0.5
                // give -0.25, otherwise 0.25.
                out[j] = float(baseLowest ? (d + 1) * s - 1 : s * d);
            }
            start = end;
        }
    }
    void OnStepValueChanged(int32_t step) override { valueEvents.push_back(step); }
    void OnStepShapeChanged(int32_t step) override { shapeEvents.push_back(step); }
    void UpdateTable() override { ++updates; }

    int32_t types[kMaxSteps] = {};
    bool baseLowest = false;
    int32_t quantization = 1;
    float shapes[3][kShapeSize] = {};
    std::vector<int32_t> valueEvents, shapeEvents;
    int32_t updates = 0;
};
