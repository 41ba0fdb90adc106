// pixman, the reference for the software drawer's fills, blits, discs, text
// and bilinear stretches: the same work on the same 512 x 512 bitmaps as the
// SoftwareRenderer and Discs rows, the pixels shared with our bitmaps
// (a8r8g8b8 is our blue-first word). pixman blends premultiplied colour and
// ours straight, so the pixels differ; the work per pixel is the same.
// Built only where pkg-config finds pixman-1.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/DrawingBitmaps.h"
#include "graphics/YBitmap.h"

namespace PixmanReferenceBenchDetail {

using namespace DrawingBitmaps;

pixman_image_t* Wrap(YBitmap& bitmap) {
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, bitmap.GetWidth(), bitmap.GetHeight(),
                                    bitmap.GetPixels(), bitmap.GetWidth() * 4);
}

pixman_image_t* Solid(uint16_t red, uint16_t green, uint16_t blue, uint16_t alpha) {
    const pixman_color_t colour{red, green, blue, alpha};
    return pixman_image_create_solid_fill(&colour);
}

struct Scene {
    Scene() : target(kSide, kSide), source(kSide, kSide), half(kSide / 2, kSide / 2) {
        Gradient(target);
        Gradient(source);
        Gradient(half);
        targetImage = Wrap(target);
        sourceImage = Wrap(source);
        halfImage = Wrap(half);
        opacity = Solid(0, 0, 0, uint16_t(kOpacity * 257));
    }
    ~Scene() {
        for (pixman_image_t* image : {targetImage, sourceImage, halfImage, opacity})
            pixman_image_unref(image);
    }
    YBitmap target, source, half;
    pixman_image_t *targetImage, *sourceImage, *halfImage, *opacity;
};

void Run(benchmark::State& state, int64_t items, auto body) {
    for (auto _ : state) {
        body();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * items);
}

// The colour of the drawer's fill (0x803C8CDC), premultiplied.
void Fill(benchmark::State& state) {
    Scene s;
    pixman_image_t* colour = Solid(0xDCDC / 2, 0x8C8C / 2, 0x3C3C / 2, 0x8080);
    Run(state, kPixels, [&] {
        pixman_image_composite32(PIXMAN_OP_OVER, colour, nullptr, s.targetImage, 0, 0, 0, 0, 0, 0, kSide,
                                 kSide);
    });
    pixman_image_unref(colour);
}

void Blit(benchmark::State& state) {
    Scene s;
    Run(state, kPixels, [&] {
        pixman_image_composite32(PIXMAN_OP_OVER, s.sourceImage, s.opacity, s.targetImage, 0, 0, 0, 0, 0, 0,
                                 kSide, kSide);
    });
}

// The half-size bitmap onto the whole target: the drawer maps its first and
// last pixel centres onto the target's, a scale of 255 / 511.
void Stretch2x(benchmark::State& state, bool blend) {
    Scene s;
    pixman_transform_t transform;
    const pixman_fixed_t scale = pixman_double_to_fixed((kSide / 2 - 1.0) / (kSide - 1.0));
    pixman_transform_init_scale(&transform, scale, scale);
    // Pixel centres onto pixel centres, as the drawer maps them.
    transform.matrix[0][2] = transform.matrix[1][2] = pixman_fixed_1 / 2 - scale / 2;
    pixman_image_set_transform(s.halfImage, &transform);
    pixman_image_set_filter(s.halfImage, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(s.halfImage, PIXMAN_REPEAT_PAD);
    Run(state, kPixels, [&] {
        if (blend)
            pixman_image_composite32(PIXMAN_OP_OVER, s.halfImage, s.opacity, s.targetImage, 0, 0, 0, 0, 0, 0,
                                     kSide, kSide);
        else
            pixman_image_composite32(PIXMAN_OP_SRC, s.halfImage, nullptr, s.targetImage, 0, 0, 0, 0, 0, 0,
                                     kSide, kSide);
    });
}

// 100 anti-aliased discs of radius 20 at the Discs row's centres, each a
// 64-sided polygon as trapezoids between its corners' heights.
void Discs(benchmark::State& state) {
    constexpr int kShapes = 100, kCorners = 64;
    std::vector<pixman_trapezoid_t> traps;
    uint32_t seed = 12345;
    const auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return double((seed >> 8) % uint32_t(kSide - 48) + 24);
    };
    for (int i = 0; i < kShapes; ++i) {
        const double cx = next(), cy = next();
        for (int k = 0; k < kCorners / 2; ++k) {
            const double a0 = k * 2 * M_PI / kCorners, a1 = (k + 1) * 2 * M_PI / kCorners;
            const double y0 = cy - 20 * std::cos(a0), y1 = cy - 20 * std::cos(a1);
            const double x0 = 20 * std::sin(a0), x1 = 20 * std::sin(a1);
            const auto f = [](double v) { return pixman_double_to_fixed(v); };
            traps.push_back(pixman_trapezoid_t{f(y0),
                                               f(y1),
                                               {{f(cx - x0), f(y0)}, {f(cx - x1), f(y1)}},
                                               {{f(cx + x0), f(y0)}, {f(cx + x1), f(y1)}}});
        }
    }
    YBitmap target(kSide, kSide);
    Gradient(target);
    pixman_image_t* image = Wrap(target);
    pixman_image_t* colour = Solid(0xE0E0 * 200 / 255, 0x3C3C * 200 / 255, 0x2828 * 200 / 255, 200 * 257);
    Run(state, kShapes, [&] {
        for (int i = 0; i < kShapes; ++i)
            pixman_composite_trapezoids(PIXMAN_OP_OVER, colour, image, PIXMAN_a8, 0, 0, 0, 0, kCorners / 2,
                                        &traps[size_t(i) * kCorners / 2]);
    });
    pixman_image_unref(colour);
    pixman_image_unref(image);
}

// The Text40 row's line: its 40 glyphs rendered by FreeType at 12 pixels
// once, kept in pixman's glyph cache and composited at their pen positions
// (the layout done once, so pixman does less than the drawer does).
void Text(benchmark::State& state) {
    const std::string text = "Threshold -18.0 dB, ratio 4:1, knee 6 dB";
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) ||
        FT_New_Face(library, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face)) {
        state.SkipWithError("no DejaVu Sans");
        return;
    }
    FT_Set_Pixel_Sizes(face, 0, 12);
    pixman_glyph_cache_t* cache = pixman_glyph_cache_create();
    std::vector<pixman_glyph_t> glyphs;
    std::vector<std::vector<uint32_t>> masks;
    int pen = 0;
    pixman_glyph_cache_freeze(cache);
    for (char c : text) {
        if (FT_Load_Char(face, FT_ULong(c), FT_LOAD_RENDER)) continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& b = slot->bitmap;
        const void* glyph =
            pixman_glyph_cache_lookup(cache, reinterpret_cast<void*>(uintptr_t(c) + 1), nullptr);
        if (!glyph && b.width > 0 && b.rows > 0) {
            const int stride = int((b.width + 3) / 4);
            masks.emplace_back(size_t(stride) * b.rows, 0u);
            for (unsigned y = 0; y < b.rows; ++y)
                std::memcpy(reinterpret_cast<uint8_t*>(masks.back().data()) + y * stride * 4,
                            b.buffer + int(y) * b.pitch, b.width);
            pixman_image_t* image = pixman_image_create_bits(PIXMAN_a8, int(b.width), int(b.rows),
                                                             masks.back().data(), stride * 4);
            glyph = pixman_glyph_cache_insert(cache, reinterpret_cast<void*>(uintptr_t(c) + 1), nullptr,
                                              -slot->bitmap_left, slot->bitmap_top, image);
            pixman_image_unref(image);
        }
        if (glyph) glyphs.push_back(pixman_glyph_t{pen, 0, glyph});
        pen += int(slot->advance.x >> 6);
    }
    pixman_glyph_cache_thaw(cache);
    YBitmap target(kSide, kSide);
    Gradient(target);
    pixman_image_t* image = Wrap(target);
    pixman_image_t* colour = Solid(0x8C8C, 0x3C3C, 0x1E1E, 0xFFFF);
    state.counters["glyphs"] = double(glyphs.size());
    pixman_box32_t box;
    pixman_glyph_get_extents(cache, int(glyphs.size()), glyphs.data(), &box);
    Run(state, int64_t(text.size()), [&] {
        pixman_composite_glyphs(PIXMAN_OP_OVER, colour, image, PIXMAN_a8, 0, 0, box.x1, box.y1, box.x1 + 10,
                                box.y1 + 30, box.x2 - box.x1, box.y2 - box.y1, cache, int(glyphs.size()),
                                glyphs.data());
    });
    pixman_image_unref(colour);
    pixman_image_unref(image);
    pixman_glyph_cache_destroy(cache);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

const int kRegistered = [] {
    benchmark::RegisterBenchmark("Pixman/Fill/Over", Fill);
    benchmark::RegisterBenchmark("Pixman/Blit/Over", Blit);
    benchmark::RegisterBenchmark("Pixman/Stretch2x/Src", Stretch2x, false);
    benchmark::RegisterBenchmark("Pixman/Stretch2x/Over", Stretch2x, true);
    benchmark::RegisterBenchmark("Pixman/Discs100", Discs);
    benchmark::RegisterBenchmark("Pixman/Text40", Text);
    return 0;
}();

} // namespace PixmanReferenceBenchDetail
