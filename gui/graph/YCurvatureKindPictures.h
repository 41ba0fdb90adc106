#pragma once
#include <array>
#include <cstdint>

#include "graphics/YAlphaMask.h"
#include "parameters/envelope/YEnvelope.h"

// The pictures of the envelope menu's curvature selector: for each point
// type a fixed sample curve of that type in a 48 x 48 coverage mask (the unit
// square from pixel (3, 45) to (45, 3)), with a dot on the types that have
// one. The curves are examples; they follow no envelope.
// Threads: any thread that owns the masks.
namespace YCurvatureKindPictures {

constexpr int32_t kSize = 48;

// Clears the mask to 48 x 48 zeros and draws the picture of type 0..12.
void Draw(YAlphaMask& mask, int32_t type);
void DrawAll(std::array<YAlphaMask, kEnvelopePointTypeCount>& masks);
// The sample curve of a sampled type at step j = 1..41 (x = j / 42).
double SampleCurve(int32_t type, int32_t j) noexcept;

} // namespace YCurvatureKindPictures
