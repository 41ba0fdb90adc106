/*
 * Computes the signal generator's sample tables by formula and hands out pointers to them. Build
 * fills one static Tables object under std::call_once: the periodic shapes, the flag that IsBuilt
 * reads, the step shapes, then the formatter that turns a shape position into text. The accessors
 * never build; they clamp their index and point into that static storage, which holds zeros until
 * Build has run. Table rows and kNames share one numbering, so a shape and its name must move
 * together.
 */
#include "plugin/generator/YWaveformTables.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <numbers>

#include "parameters/YShapeParameter.h"
#include "parameters/YValue.h"

namespace YWaveformTablesDetail {

using namespace YWaveformTables;

// Names repeat, such as "Saw" at 13 (a shape) and 33 (step type 17), so only the index identifies
// an entry.
const char* const kNames[kNameCount] = {
    "Exponential", "Triangle", "Sine power 8", "Sine power 4", "Sine square", "Sine", "Harmonics",
    "More harmonics", "Disharmonics", "Sine square root", "Sine 4-root", "Rectangle", "Rect-saw", "Saw",
    "Noise", "Mess",
    // Step shapes.
    "Default", "Linear up", "Linear down", "Sqr up", "Sqr down", "4th up", "4th down", "SqrRoot up",
    "SqrRoot down", "1/4th up", "1/4th down", "Sine up", "Sine down", "Step left smooth", "Step right smooth",
    "Step left", "Step right", "Saw", "Saw down", "Sine saw", "Sine saw down", "Wobble 1", "Wobble 2",
    "Wobble 3", "Wobble 4", "Wobble 1", "Wobble 2", "Wobble 3", "Wobble 4", "Wobble 1 mirror",
    "Wobble 2 mirror", "Wobble 3 mirror", "Wobble 4 mirror", "Wobble 1 mirror", "Wobble 2 mirror",
    "Wobble 3 mirror", "Wobble 4 mirror"};

struct Tables {
    float shapes[kShapeCount][kShapeSize];
    float hardRectangle[kShapeSize];
    float steps[kStepTypeCount][kStepSize];
};

// Static storage: about 660 KB, never freed.
Tables tables;
std::once_flag once;
std::atomic<bool> built{false};

// Zero at 0 and at half period, +f(2048) at a quarter, odd between the halves.
template <typename F> void Symmetric(float* t, F f) {
    t[0] = t[4096] = 0;
    for (int32_t j = 1; j <= 2048; ++j) {
        const float v = float(f(j));
        // For the triangle, j = 1024 gives 0.5 at 1024 and 3072 and -0.5 at 5120 and 7168. At j =
        // 2048 both indices of a pair meet.
        t[j] = t[4096 - j] = v;
        t[4096 + j] = t[8192 - j] = -v;
    }
}

double SineAt(int32_t j) {
    return std::sin(2 * std::numbers::pi * j / 8192);
}

void BuildShapes() {
    float(*s)[kShapeSize] = tables.shapes;
    Symmetric(s[0], [](int32_t j) { return std::pow(j / 2048.0, 4); });
    Symmetric(s[1], [](int32_t j) { return j / 2048.0; });
    Symmetric(s[2], [](int32_t j) { return std::pow(SineAt(j), 8); });
    Symmetric(s[3], [](int32_t j) { return std::pow(SineAt(j), 4); });
    Symmetric(s[4], [](int32_t j) { return std::pow(SineAt(j), 2); });
    Symmetric(s[5], [](int32_t j) { return SineAt(j); });
    Symmetric(s[9], [](int32_t j) { return std::sqrt(SineAt(j)); });
    Symmetric(s[10], [](int32_t j) { return std::pow(SineAt(j), 0.2); });
    for (int32_t i = 0; i < kShapeSize; ++i) {
        const double x = 2 * std::numbers::pi * i / 8192;
        s[6][i] = float(0.5 * std::sin(x) + 0.3 * std::sin(2 * x) + 0.1 * std::sin(4 * x));
        // Reads the s[6] value written just above in the same pass, so the two lines must keep
        // this order.
        s[7][i] = float(double(s[6][i]) + 0.05 * std::sin(8 * x) + 0.02 * std::sin(16 * x));
        // The factors 1.1 to 1.4 don't complete whole cycles in 8192 points, so the ends would not
        // join without the fade in the next loop.
        s[8][i] = float(0.3 * std::sin(x) + 0.1 * std::sin(1.4 * x) +
                        0.2 * (std::sin(1.1 * x) + std::sin(1.2 * x) + std::sin(1.3 * x)));
        tables.hardRectangle[i] = i < 4096 ? 1.0f : -1.0f;
        s[12][i] = float(std::clamp(2 - i / 2048.0, -1.0, 1.0));
        s[13][i] = float(1 - i / 4096.0);
        const uint32_t h = (uint32_t(i) * 1111917978u) ^ 0xccdd1122u;
        s[15][i] = float((h % 1000000u) * 0.000002 - 1);
    }
    // The fade factor is 0 at the two outermost points and reaches 1 at k = 1023.
    for (int32_t k = 0; k < 1024; ++k) {
        s[8][k] = float(double(s[8][k]) * (k / 1023.0));
        s[8][8191 - k] = float(double(s[8][8191 - k]) * (k / 1023.0));
    }
    // Needs hardRectangle complete from the loop above. Only the copy gets ramps: 16 points at
    // both ends of each half, from 0 to full level.
    std::copy(tables.hardRectangle, tables.hardRectangle + kShapeSize, s[11]);
    for (int32_t c = 0; c < 16; ++c) {
        s[11][c] = s[11][4095 - c] = float(c / 15.0);
        s[11][4096 + c] = s[11][8191 - c] = float(-c / 15.0);
    }
    uint32_t state = 0;
    for (int32_t i = 0; i < kShapeSize; ++i) {
        // Each value follows from the one before, so the table is the same on every run. The first
        // r is 38, which gives about -0.9977.
        state = state * 214013u + 2531011u;
        uint32_t r = (state >> 16) & 0x7fffu;
        if (r == 32767u) r = 0;
        s[14][i] = float(r * 2.0 / 32767 - 1);
    }
}

double Frac(double v) {
    return v - std::floor(v);
}

void BuildSteps() {
    float(*t)[kStepSize] = tables.steps;
    constexpr double pi = std::numbers::pi;
    for (int32_t i = 0; i < kStepSize; ++i) {
        const double u = i / 1023.0;
        // Makes repeated wobbles grow from left to right: with n = 2 the first one tops out near
        // 0.9.
        const double slope = 0.8 + 0.2 * u;
        t[0][i] = 1;
        t[1][i] = float(u);
        t[3][i] = float(u * u);
        t[5][i] = float(std::pow(u, 4));
        t[7][i] = float(std::sqrt(u));
        t[9][i] = float(std::sqrt(std::sqrt(u)));
        t[11][i] = float(0.5 + 0.5 * std::sin(pi * u - pi / 2));
        t[13][i] = float(std::pow(0.5 + 0.5 * std::cos(pi * u - pi / 2), 8));
        t[15][i] = i < 512 ? 0.0f : 1.0f;
        t[17][i] = float(1 - std::fabs(2 * u - 1));
        // Types 17 and 19 are symmetric about the middle, so their partners are 1 minus the value;
        // a left-right reversal would change nothing.
        t[18][i] = float(1 - (1 - std::fabs(2 * u - 1)));
        t[19][i] = float(0.5 + 0.5 * std::sin(2 * pi * u - pi / 2));
        t[20][i] = float(1 - (0.5 + 0.5 * std::sin(2 * pi * u - pi / 2)));
        t[21][i] = float(std::pow(u, 1.6));
        t[25][i] = float(std::pow(u, 0.625));
        for (int32_t n = 2; n <= 4; ++n) {
            t[20 + n][i] = float(std::pow(Frac(n * u), 1.6) * slope);
            t[24 + n][i] = float(std::pow(Frac(n * u), 0.625) * slope);
        }
    }
    // Pairs of target and source row; the sources must already be filled by the loop above.
    const int32_t reverses[][2] = {{2, 1}, {4, 3}, {6, 5}, {8, 7}, {10, 9}, {12, 11}, {14, 13}, {16, 15}};
    for (const auto& r : reverses)
        for (int32_t i = 0; i < kStepSize; ++i) t[r[0]][i] = t[r[1]][1023 - i];
    for (int32_t k = 29; k <= 36; ++k)
        for (int32_t i = 0; i < kStepSize; ++i) t[k][i] = t[k - 8][1023 - i];
}

YString FormatPosition(double position) {
    return YWaveformTables::GetShapeText(position);
}

} // namespace YWaveformTablesDetail

namespace YWaveformTables {

void Build() {
    using namespace YWaveformTablesDetail;
    // Concurrent callers wait here until the first one finishes, so whoever returns from Build
    // sees every table filled.
    std::call_once(once, [] {
        BuildShapes();
        // Pairs with the acquire load in IsBuilt: a thread that reads true also sees the shape
        // tables.
        built.store(true, std::memory_order_release);
        BuildSteps();
        SetShapePositionFormatter(&FormatPosition);
    });
}

bool IsBuilt() noexcept {
    return YWaveformTablesDetail::built.load(std::memory_order_acquire);
}

const float* Shape(int32_t shape) noexcept {
    return YWaveformTablesDetail::tables.shapes[std::clamp(shape, 0, kShapeCount - 1)];
}
const float* HardRectangle() noexcept {
    return YWaveformTablesDetail::tables.hardRectangle;
}
const float* StepShape(int32_t type) noexcept {
    return YWaveformTablesDetail::tables.steps[std::clamp(type, 0, kStepTypeCount - 1)];
}
const char* Name(int32_t index) noexcept {
    return YWaveformTablesDetail::kNames[std::clamp(index, 0, kNameCount - 1)];
}

double ShapeIndexSine() noexcept {
    return IsBuilt() ? 5 : -1;
}
double ShapeIndexSaw() noexcept {
    return IsBuilt() ? 13 : -1;
}
double ShapeIndexRectangle() noexcept {
    return IsBuilt() ? 11 : -1;
}
double ShapeIndexTriangle() noexcept {
    return IsBuilt() ? 1 : -1;
}

YString GetShapeText(double position) {
    // std::clamp would pass NaN through, and converting NaN to an integer is undefined.
    if (std::isnan(position)) position = 0;
    position = std::clamp(position, 0.0, 15.0);
    // Position 15 becomes 14 plus 100%, so a + 1 stays within the shapes and never reaches the
    // step names.
    const int32_t a = position >= 15 ? 14 : int32_t(position);
    // 1.25 gives a = 1 and c = 25, hence "75% Triangle, 25% Sine power 8"; 2.998 rounds to c = 100
    // and shows the plain name of shape 3.
    const int32_t c = position >= 15 ? 100 : int32_t(RoundHalfToEven(100 * (position - a)));
    if (c == 0) return YString::Static(Name(a));
    if (c == 100) return YString::Static(Name(a + 1));
    char text[96];
    std::snprintf(text, sizeof text, "%d%% %s, %d%% %s", 100 - c, Name(a), c, Name(a + 1));
    return YString::ConstructAnsi(text);
}

} // namespace YWaveformTables
