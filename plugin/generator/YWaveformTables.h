#pragma once
#include <cstdint>

#include "core/YString.h"

// The process-wide tables of the signal generator: 16 built-in periodic
// shapes of 8192 points, the hard rectangle that replaces the ramped one in
// high-frequency mode, 37 step shapes of 1024 points (values 0..1) and their
// 53 display names. Built once (the first generator builds them) and
// read-only afterwards.
// Threads: Build may be called from any thread (std::call_once); readers
// call it, or rely on a generator having been made, before reading.
namespace YWaveformTables {

constexpr int32_t kShapeCount = 16;
constexpr int32_t kShapeSize = 8192;
constexpr int32_t kStepTypeCount = 37;
constexpr int32_t kStepSize = 1024;
constexpr int32_t kNameCount = kShapeCount + kStepTypeCount;

// Builds the tables unless built; installs the shape position formatter.
void Build();
bool IsBuilt() noexcept;

const float* Shape(int32_t shape) noexcept;
const float* HardRectangle() noexcept;
const float* StepShape(int32_t type) noexcept;
// 0..15 the shapes, 16 + s step type s.
const char* Name(int32_t index) noexcept;

// -1 until the tables are built, then 5, 13, 11 and 1.
double ShapeIndexSine() noexcept;
double ShapeIndexSaw() noexcept;
double ShapeIndexRectangle() noexcept;
double ShapeIndexTriangle() noexcept;

// The text of a shape position 0..15: a shape's name, or "75% A, 25% B" for a blend.
YString GetShapeText(double position);

} // namespace YWaveformTables
