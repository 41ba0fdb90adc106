/*
 * Turns a detected note into a corrected one, block by block. Quantize picks the target, and
 * Process fades the correction in while smoothing the deviation. UpdateCoefficients must run again
 * whenever speed, depth or scale changes, since Process uses only the derived rates.
 */
#include "plugin/modulators/YNoteCorrector.h"

#include <algorithm>
#include <cmath>

YNoteCorrector::YNoteCorrector() {
    UpdateCoefficients();
}

void YNoteCorrector::UpdateCoefficients() noexcept {
    const double slow = std::pow(1.0 - speed, 4.0);
    // At speed 0.5 and scale 48000, slow is 0.0625 and the rate 1/3001 per sample.
    progressRate = 1.0 / (slow * scale + 1.0);
    smoothingTime = std::pow(1.0 - depth, 4.0) * scale;
}

int32_t YNoteCorrector::Quantize(double x) const noexcept {
    // Beyond this no note number means anything; it also keeps the
    // conversion to an integer defined.
    if (!(x > -0.5 && x < 1e6)) return -1;
    const int32_t n = int32_t(std::nearbyint(x));
    if (n < 0) return -1;
    auto isAllowed = [this](int32_t note) {
        return allowed[((note % kPitchClasses) + kPitchClasses) % kPitchClasses];
    };
    if (isAllowed(n)) return n;
    // The side x leans to is tried first: 60.4 rounds to 60, then tries 61 before 59.
    const int32_t side = (x <= n) ? -1 : 1;
    for (int32_t distance = 1; distance <= 5; ++distance) {
        if (isAllowed(n + side * distance)) return n + side * distance;
        if (isAllowed(n - side * distance)) return n - side * distance;
    }
    if (isAllowed(n + side * 6)) return n + side * 6;
    return -1;
}

void YNoteCorrector::Process(double x, int32_t n) noexcept {
    inputNote = x;
    const int32_t t = Quantize(x);
    if (t < 0) {
        outputNote = x;
        targetNote = -1;
        return;
    }
    if (t != targetNote) {
        progress = 0;
        deviation = 0;
    }
    targetNote = t;
    const double d = x - t;
    // An empty block leaves a lagging deviation where it is.
    double e = smoothingTime > 0 ? 1.0 : 0.0;
    if (n > 0) {
        const double c = smoothingTime / n;
        e = std::fabs(c) >= 1e-10 ? std::exp(-1.0 / c) : 0.0;
    }
    deviation = (deviation - d) * e + d;
    // Uses the progress from before this block, so the first block on a new target passes
    // unchanged.
    outputNote = x - deviation * progress;
    progress = std::min(progress + n * progressRate, 1.0);
}
