/*
 * Checks the pixel blending, row mixing and alpha scaling kernels word for word against plain
 * scalar models, once per build that ForEachKernelBuild runs. The rectangle tests fill a canvas,
 * copy its words, call the kernel and recompute each word from that copy, expecting those outside
 * the rectangle unchanged. The row kernels write into buffers one guard word longer than the
 * count. Comparisons are exact, so a kernel has to truncate just where the models do. Random data
 * comes from fixed seeds, so a failure repeats.
 */
#include "kernels/VecPixelBlend.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <random>
#include <utility>
#include <vector>

#include "testing/YKernelBuildScope.h"

namespace VecPixelBlendTestsDetail {

// The rule per channel, as the blend table writes it.
uint32_t Mixed(uint32_t d, uint32_t s, uint32_t a) {
    // The target's own top byte is kept; the source's alpha never reaches the result.
    uint32_t out = d & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t dc = (d >> shift) & 255, sc = (s >> shift) & 255;
        // The weights add up to 255 but the shift divides by 256, so the general formula loses a
        // little: 255 over 255 at alpha 128 gives 65025 >> 8 = 254. The two ends are therefore
        // separate cases, which makes alpha 255 an exact copy and alpha 0 leave the target as it
        // was.
        const uint32_t v = a == 255 ? sc : a == 0 ? dc : (dc * (255 - a) + sc * a) >> 8;
        out |= v << shift;
    }
    return out;
}

// Scales an alpha by an opacity or a coverage, both 0 to 255. Adding one makes 255 on either side
// pass the other value through unchanged, and 0 on either side gives 0. The arguments can't be
// swapped: (127, 200) gives 128 * 200 >> 8 = 100, while (200, 127) gives 99.
uint32_t Effective(uint32_t alpha, uint32_t factor) {
    return ((alpha + 1) * factor) >> 8;
}

// A rectangle of width x height inside rows of pitch words, with a guard
// word value everywhere else, so stray writes past a row's end show.
struct Canvas {
    static constexpr uint32_t kGuard = 0xA5C3E1F0u;
    // The 19 spare words per row exceed the widest vector of 16 pixels, so a whole vector written
    // just past a row's end still lands on guard words and not in the next row.
    Canvas(int32_t width, int32_t height, uint32_t seed) : width(width), height(height), pitch(width + 19) {
        std::mt19937 random(seed);
        // One row more than the height, so writes below the rectangle hit guard words inside the
        // buffer.
        words.assign(size_t(pitch) * size_t(height + 1), kGuard);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) words[size_t(y * pitch + x)] = uint32_t(random());
    }
    uint32_t* Pixels() { return words.data(); }
    int32_t width, height, pitch;
    std::vector<uint32_t> words;
};

// Source words whose alpha runs through every level, 0 and 255 included.
std::vector<uint32_t> Sources(int32_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint32_t> words(static_cast<size_t>(count), 0u);
    // Alpha follows the position, so word 44 and word 300 both carry alpha 44; only the colour
    // bits are random.
    for (int32_t i = 0; i < count; ++i)
        words[size_t(i)] = (uint32_t(random()) & 0x00FFFFFFu) | uint32_t(i % 256) << 24;
    return words;
}

// Widths below, at and above each build's vector of 4, 8 and 16 pixels.
constexpr int32_t kWidths[] = {1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 64};

} // namespace VecPixelBlendTestsDetail

using namespace VecPixelBlendTestsDetail;

TEST(VecPixelBlendTests, FillMatchesTheRuleAtEveryAlpha) {
    ForEachKernelBuild(
        [](YKernels::Build) {
            for (int32_t width : kWidths)
                for (uint32_t a = 0; a < 256; a += (a < 3 || a > 252) ? 1 : 23) {
                    const uint32_t colour = a << 24 | 0x00D0347Fu;
                    Canvas canvas(width, 3, a * 131 + uint32_t(width));
                    const std::vector<uint32_t> before = canvas.words;
                    VecAlphaBlendFill(canvas.Pixels(), canvas.pitch, width, 3, colour);
                    for (size_t i = 0; i < before.size(); ++i) {
                        // Column and row come from the flat index. At width 1 the pitch is 20, so
                        // word 19 is a guard and word 20 is the first pixel of the second row.
                        const bool inside =
                            int32_t(i % size_t(canvas.pitch)) < width && int32_t(i) < 3 * canvas.pitch;
                        ASSERT_EQ(canvas.words[i], inside ? Mixed(before[i], colour, a) : before[i])
                            << "width " << width << " alpha " << a << " word " << i;
                    }
                }
        },
        YKernelFamily::PixelBlend);
}

TEST(VecPixelBlendTests, BlitWeighsEachSourceAlphaByTheOpacity) {
    ForEachKernelBuild(
        [](YKernels::Build) {
            for (int32_t width : kWidths)
                for (uint32_t opacity : {0u, 1u, 128u, 200u, 254u, 255u, 511u}) {
                    constexpr int32_t kRows = 5;
                    Canvas canvas(width, kRows, opacity + uint32_t(width) * 7);
                    // Row pitch of the source differs from the target's.
                    const int32_t sourcePitch = width + 3;
                    // The three extra words per source row hold pixels too, so stepping by the
                    // wrong pitch shows up as mismatches from the second row on.
                    const std::vector<uint32_t> source = Sources(sourcePitch * kRows, uint32_t(width));
                    const std::vector<uint32_t> before = canvas.words;
                    VecAlphaBlendBlit(canvas.Pixels(), canvas.pitch, source.data(), sourcePitch, width, kRows,
                                      opacity);
                    // Runs one row past the rectangle to cover the guard row as well.
                    for (int32_t y = 0; y <= kRows; ++y)
                        for (int32_t x = 0; x < canvas.pitch; ++x) {
                            const size_t i = size_t(y * canvas.pitch + x);
                            uint32_t expected = before[i];
                            if (x < width && y < kRows) {
                                const uint32_t s = source[size_t(y * sourcePitch + x)];
                                // Only the low byte of the opacity counts, so 511 has to weigh
                                // like 255. A source alpha of 100 at opacity 128 becomes 101 * 128
                                // >> 8 = 50.
                                expected = Mixed(before[i], s, Effective(s >> 24, opacity & 255));
                            }
                            ASSERT_EQ(canvas.words[i], expected)
                                << "width " << width << " opacity " << opacity << " x " << x << " y " << y;
                        }
                }
        },
        YKernelFamily::PixelBlend);
}

TEST(VecPixelBlendTests, MaskWeighsTheColourAlphaByEachCoverage) {
    ForEachKernelBuild(
        [](YKernels::Build) {
            // Seeded inside the lambda, so each call of it draws the same masks, while the masks
            // within a call differ from case to case.
            std::mt19937 random(7);
            for (int32_t width : kWidths)
                for (uint32_t alpha : {0u, 1u, 127u, 254u, 255u}) {
                    constexpr int32_t kRows = 4;
                    const uint32_t colour = alpha << 24 | 0x0012F0A0u;
                    Canvas canvas(width, kRows, alpha + uint32_t(width));
                    // Runs of zero coverage (skipped whole) beside every level.
                    const int32_t maskPitch = width + 5;
                    std::vector<uint8_t> mask(size_t(maskPitch * kRows));
                    // The pattern repeats every 37 bytes, which no mask pitch here is a multiple
                    // of, so the zero runs start at different columns from row to row.
                    for (size_t i = 0; i < mask.size(); ++i) mask[i] = i % 37 < 18 ? 0 : uint8_t(random());
                    // Index 0 falls in a zero run; this gives every case one fully covered pixel,
                    // where the colour's alpha applies unreduced.
                    mask[0] = 255;
                    const std::vector<uint32_t> before = canvas.words;
                    VecAlphaBlendMask(canvas.Pixels(), canvas.pitch, mask.data(), maskPitch, width, kRows,
                                      colour);
                    for (int32_t y = 0; y <= kRows; ++y)
                        for (int32_t x = 0; x < canvas.pitch; ++x) {
                            const size_t i = size_t(y * canvas.pitch + x);
                            uint32_t expected = before[i];
                            if (x < width && y < kRows)
                                expected = Mixed(before[i], colour,
                                                 Effective(alpha, mask[size_t(y * maskPitch + x)]));
                            ASSERT_EQ(canvas.words[i], expected)
                                << "width " << width << " alpha " << alpha << " x " << x << " y " << y;
                        }
                }
        },
        YKernelFamily::PixelBlend);
}

TEST(VecPixelBlendTests, EmptyRectanglesTouchNothing) {
    ForEachKernelBuild(
        [](YKernels::Build) {
            Canvas canvas(8, 2, 1);
            const std::vector<uint32_t> before = canvas.words;
            const std::vector<uint32_t> source = Sources(16, 2);
            const std::vector<uint8_t> mask(16, 255);
            // Zero and negative sizes both count as empty. The mask call uses an opaque colour at
            // full coverage, so pixels it wrongly touched would turn black.
            for (auto [w, h] : {std::pair{0, 2}, std::pair{8, 0}, std::pair{-1, 2}, std::pair{8, -5}}) {
                VecAlphaBlendFill(canvas.Pixels(), canvas.pitch, w, h, 0x80FFFFFFu);
                VecAlphaBlendBlit(canvas.Pixels(), canvas.pitch, source.data(), 8, w, h, 255);
                VecAlphaBlendMask(canvas.Pixels(), canvas.pitch, mask.data(), 8, w, h, 0xFF000000u);
            }
            EXPECT_EQ(canvas.words, before);
        },
        YKernelFamily::PixelBlend);
}

namespace VecPixelBlendTestsDetail {

// (a x wa + b x wb) >> 8 per byte, alpha included.
uint32_t Weighed(uint32_t a, uint32_t b, uint32_t wa, uint32_t wb) {
    // Weights adding up to 256 reproduce equal inputs exactly, while those adding up to 255 lose
    // one step: two bytes of 200 at 128 and 127 give 51000 >> 8 = 199. So {255, 0} is not a copy,
    // unlike {256, 0}. A sum of at most 256 also keeps each result within its byte.
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= ((((a >> shift) & 255) * wa + ((b >> shift) & 255) * wb) >> 8) << shift;
    return out;
}

// Weight pairs of the bilinear stretch: the two exact ends and a spread
// between them summing to 255.
constexpr std::pair<uint32_t, uint32_t> kWeightPairs[] = {{256, 0}, {0, 256}, {255, 0},   {0, 255},
                                                          {254, 1}, {1, 254}, {128, 127}, {37, 218}};

} // namespace VecPixelBlendTestsDetail

TEST(VecPixelBlendTests, BilinearRowKernelsWeighEveryByteAndStopAtTheCount) {
    ForEachKernelBuild(
        [](YKernels::Build) {
            std::mt19937 random(3);
            for (int32_t count : {0, 1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 64}) {
                // The seeds give the two rows different colours, but the alpha at position k is k
                // in both. The extra word keeps the vectors non-empty at count 0.
                const std::vector<uint32_t> top = Sources(count + 1, 5), bottom = Sources(count + 1, 6);
                constexpr uint32_t kGuard = Canvas::kGuard;
                for (auto [wa, wb] : kWeightPairs) {
                    std::vector<uint32_t> out(size_t(count) + 1, kGuard);
                    VecMixPixelRows(out.data(), top.data(), bottom.data(), count, wa, wb);
                    for (int32_t k = 0; k < count; ++k)
                        ASSERT_EQ(out[size_t(k)], Weighed(top[size_t(k)], bottom[size_t(k)], wa, wb))
                            << "rows, count " << count << " weights " << wa << " " << wb << " word " << k;
                    ASSERT_EQ(out[size_t(count)], kGuard) << "rows, count " << count;
                }
                // Columns anywhere in a line, repeated and out of order, each with its
                // own weights.
                const std::vector<uint32_t> line = Sources(40, 7);
                std::vector<int32_t> columns(size_t(count) + 1);
                std::vector<uint32_t> weights(size_t(count) + 1);
                for (int32_t k = 0; k < count; ++k) {
                    // Each pair reads a column and its right neighbour, so columns stop at 38 to
                    // keep the neighbour within the 40 words.
                    columns[size_t(k)] = int32_t(random() % 39);
                    const auto [wa, wb] = kWeightPairs[random() % std::size(kWeightPairs)];
                    // The left weight sits in the low 16 bits and the right one in the high 16, as
                    // 256 doesn't fit in a byte. The pair {254, 1} packs to 0x000100FE.
                    weights[size_t(k)] = wa | wb << 16;
                }
                std::vector<uint32_t> out(size_t(count) + 1, kGuard);
                VecMixPixelPairs(out.data(), line.data(), columns.data(), weights.data(), count);
                for (int32_t k = 0; k < count; ++k) {
                    const int32_t c = columns[size_t(k)];
                    ASSERT_EQ(out[size_t(k)], Weighed(line[size_t(c)], line[size_t(c) + 1],
                                                      weights[size_t(k)] & 0xFFFF, weights[size_t(k)] >> 16))
                        << "pairs, count " << count << " word " << k;
                }
                ASSERT_EQ(out[size_t(count)], kGuard) << "pairs, count " << count;
                for (uint32_t opacity : {0u, 1u, 128u, 200u, 255u}) {
                    std::vector<uint32_t> scaled(size_t(count) + 1, kGuard);
                    VecScaleAlphaCopy(scaled.data(), top.data(), count, opacity);
                    for (int32_t k = 0; k < count; ++k) {
                        const uint32_t s = top[size_t(k)];
                        // Colour bits pass through even when the alpha drops to 0, and opacity 255
                        // gives an exact copy. Alpha 63 at opacity 128 becomes 64 * 128 >> 8 = 32.
                        ASSERT_EQ(scaled[size_t(k)], (s & 0x00FFFFFFu) | Effective(s >> 24, opacity) << 24)
                            << "alpha, count " << count << " opacity " << opacity << " word " << k;
                    }
                    ASSERT_EQ(scaled[size_t(count)], kGuard) << "alpha, count " << count;
                }
            }
        },
        YKernelFamily::PixelBlend);
}
