// The software drawer's blits, text and lines over a 512 x 512 bitmap in
// AlphaBlend (1) and Color (7, an HSV mode): fill, blit, alpha-mask blit,
// stretch by 2 (also in Copy), a turn by 30 degrees, 1000 anti-aliased lines and 40 glyphs
// of text; the AlphaBlend fill and blit beside a plain scalar loop of the
// formula compiled without vectorisation; and the fill, blit, mask and
// stretch in each kernel build. Items are pixels of the destination (lines: lines;
// text: glyphs).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench/DrawingBitmaps.h"
#include "graphics/YAlphaMask.h"
#include "graphics/YBitmap.h"
#include "graphics/YFont.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "io/streams/YFileStream.h"
#include "kernels/VecPixelBlend.h"
#include "testing/YKernelBuildScope.h"

namespace SoftwareRendererBenchDetail {

// The top byte is the alpha: 0x80 is 128, about half. It is neither 0 nor 255, so Mix takes the
// full blend for each pixel of a fill and neither of its shortcuts.
constexpr uint32_t kColour = 0x803C8CDCu;

using namespace DrawingBitmaps;

// A mask of every coverage level, made once.
const YAlphaMask& Coverage() {
    static YAlphaMask mask;
    // The bytes pointer doubles as the built flag: the first caller fills the mask, and later
    // callers in the process get the same one back.
    if (!mask.GetBytes()) {
        mask.Create(kSide, kSide);
        // 5 is odd, so 256 neighbouring pixels of a row hold each level from 0 to 255 once. At x =
        // 10, y = 20 the level is 50 + 60 = 110.
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) mask.At(x, y) = uint8_t((x * 5 + y * 3) & 255);
    }
    return mask;
}

// The scalar loops: one pixel and one channel at a time.
#define YPIXEL_SCALAR __attribute__((noinline, optimize("no-tree-vectorize")))

// Blends s over d by a, which must lie in 0 to 255, since 255 - a would wrap above that. The
// destination's top byte is kept and the source's is ignored; callers fold it into a beforehand.
// With channel values 100 and 200 and a = 128 the result is (100 * 127 + 200 * 128) >> 8 = 149.
YPIXEL_SCALAR uint32_t Mix(uint32_t d, uint32_t s, uint32_t a) {
    if (a == 0) return d;
    uint32_t out = d & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t dc = (d >> shift) & 255, sc = (s >> shift) & 255;
        // The shift divides by 256, not 255, so full opacity needs its own case: 255 * 255 >> 8
        // would give 254 and a solid white would come out slightly dark.
        out |= (a == 255 ? sc : (dc * (255 - a) + sc * a) >> 8) << shift;
    }
    return out;
}

YPIXEL_SCALAR void ScalarFill(uint32_t* pixels, int64_t count, uint32_t colour) {
    for (int64_t i = 0; i < count; ++i) pixels[i] = Mix(pixels[i], colour, colour >> 24);
}

YPIXEL_SCALAR void ScalarBlit(uint32_t* pixels, const uint32_t* source, int64_t count, uint32_t opacity) {
    // Adding 1 to the pixel's alpha lets an opaque pixel pass the opacity on unchanged: (255 + 1)
    // * opacity >> 8 is opacity. Alpha 128 with opacity 200 gives 129 * 200 >> 8 = 100. With an
    // opacity of at most 255 the result stays within the range Mix needs.
    for (int64_t i = 0; i < count; ++i)
        pixels[i] = Mix(pixels[i], source[i], (((source[i] >> 24) + 1) * opacity) >> 8);
}

// What one benchmark draws with. Each run builds its own, so blending into target never leaks into
// another benchmark, while the iterations of one run do pile up on the same pixels. The drawer
// keeps working on target, so the two must live equally long.
struct Scene {
    Scene() : target(kSide, kSide), source(kSide, kSide), half(kSide / 2, kSide / 2), drawer(&target) {
        Gradient(target);
        Gradient(source);
        Gradient(half);
    }
    YBitmap target, source, half;
    YDrawerToYBitmap drawer;
};

// Times body alone; whatever the caller sets up beforehand is not counted. The memory clobber
// makes the compiler treat the written pixels as observed, so it cannot drop the drawing. The
// items are those of a single call of body.
void Run(benchmark::State& state, int64_t items, auto body) {
    for (auto _ : state) {
        body();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * items);
}

// Right and bottom are inclusive, hence the - 1.
const YRect kWhole{0, 0, kSide - 1, kSide - 1};

// draw is a plain function pointer, so the lambdas given here cannot capture anything and get
// their scene and mode as arguments. The benchmark runs long after this function has returned,
// which is why its own lambda copies mode, items and draw.
void Register(const std::string& name, YMixingMode mode, int64_t items, void (*draw)(Scene&, YMixingMode)) {
    benchmark::RegisterBenchmark(("SoftwareRenderer/" + name + "/" + MixingModeName(mode)).c_str(),
                                 [=](benchmark::State& state) {
                                     Scene scene;
                                     Run(state, items, [&] { draw(scene, mode); });
                                 });
}

void Primitives() {
    for (YMixingMode mode : {YMixingMode::AlphaBlend, YMixingMode::Color}) {
        Register("Fill", mode, kPixels,
                 [](Scene& s, YMixingMode m) { s.drawer.FillRectangle(kWhole, kColour, m); });
        Register("Blit", mode, kPixels,
                 [](Scene& s, YMixingMode m) { s.drawer.BitBlt(kWhole, &s.source, YPoint{}, kOpacity, m); });
        Register("AlphaMask", mode, kPixels, [](Scene& s, YMixingMode m) {
            s.drawer.AlphaMask(kWhole, &Coverage(), YPoint{}, kColour, m);
        });
        Register("Stretch2x", mode, kPixels, [](Scene& s, YMixingMode m) {
            // The source rectangle is the whole of half, again with inclusive corners, so each
            // source pixel covers 2 x 2 pixels of the target.
            s.drawer.StretchBlt(kWhole, &s.half, YRect{0, 0, kSide / 2 - 1, kSide / 2 - 1}, kOpacity, m);
        });
        Register("Rotate30", mode, kPixels, [](Scene& s, YMixingMode m) {
            s.drawer.RotatedBlt(kWhole, &s.source, kWhole, float(30 * 3.141592653589793 / 180), kOpacity, m);
        });
        Register("Lines1000", mode, 1000, [](Scene& s, YMixingMode m) {
            // 2000 end points make 1000 lines, taken two by two. The fixed seed gives both modes
            // the same lines, and the range reaches 20 pixels past each edge, so some lines have
            // to be clipped.
            static const std::vector<YPointF> ends = [] {
                std::mt19937 random(5);
                std::uniform_real_distribution<double> place(-20.0, kSide + 20.0);
                std::vector<YPointF> points(2000);
                for (YPointF& p : points) p = YPointF{place(random), place(random)};
                return points;
            }();
            const YLinePen pen{0xC0204080u, 1, m};
            for (size_t i = 0; i < ends.size(); i += 2) s.drawer.LineF(ends[i], ends[i + 1], pen);
        });
    }
}

// 40 glyphs of a 12-pixel DejaVu Sans line, laid out and drawn.
void Text(benchmark::State& state, YMixingMode mode) {
    YFont::InitializeLibrary();
    {
        // The inner braces destroy the font and the scene before the font library is shut down
        // below.
        YFont font;
        YFileStream file(YString::Static("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
                         YFileStream::kRead);
        font.LoadFromStream(file, false, false, -12, 0);
        const YString text = YString::Static("Threshold -18.0 dB, ratio 4:1, knee 6 dB");
        Scene scene;
        // The text has 40 characters, and the spaces among them count as items too.
        Run(state, text.Length(), [&] {
            scene.drawer.AlignedTextOut(&font, YRect{10, 10, 500, 40}, text, 0x18, 0xFF1E3C8Cu, mode);
        });
    }
    YFont::ShutdownLibrary();
}

void Scalar() {
    benchmark::RegisterBenchmark("SoftwareRenderer/Fill/AlphaBlend/ScalarLoop", [](benchmark::State& state) {
        Scene s;
        // Walks the bitmap as one flat array of kPixels, which relies on its rows following each
        // other without padding. Colour and area match the drawer's Fill entry, so the times
        // compare directly.
        Run(state, kPixels, [&] { ScalarFill(s.target.GetPixels(), kPixels, kColour); });
    });
    benchmark::RegisterBenchmark("SoftwareRenderer/Blit/AlphaBlend/ScalarLoop", [](benchmark::State& state) {
        Scene s;
        Run(state, kPixels,
            [&] { ScalarBlit(s.target.GetPixels(), s.source.GetPixels(), kPixels, kOpacity); });
    });
}

// The kernels themselves in each build, back to back for check-kernel-builds.
void Builds() {
    // The lambda copies only the pointer kernel, which stays valid because it points to a string
    // literal.
    for (const char* kernel : {"Fill", "Blit", "Mask", "Stretch2x", "Stretch2xCopy"})
        for (YKernels::Build build : kKernelBuilds)
            benchmark::RegisterBenchmark(
                ("VecAlphaBlend/" + std::string(kernel) + "/" + KernelBuildTag(build)).c_str(),
                [=](benchmark::State& state) {
                    RunInKernelBuild(state, build, [&] {
                        Scene s;
                        // Fetched ahead of the timed loop, so that building the mask on first use
                        // is not measured.
                        const YAlphaMask& mask = Coverage();
                        uint32_t* pixels = s.target.GetPixels();
                        Run(state, kPixels, [&] {
                            // The first letter picks the kernel; both stretches start with S, fall
                            // through to the last branch and are told apart there by the full
                            // name. A new kernel starting with F, B or M would run the wrong
                            // branch.
                            if (kernel[0] == 'F')
                                VecAlphaBlendFill(pixels, kSide, kSide, kSide, kColour);
                            else if (kernel[0] == 'B')
                                VecAlphaBlendBlit(pixels, kSide, s.source.GetPixels(), kSide, kSide, kSide,
                                                  kOpacity);
                            else if (kernel[0] == 'M')
                                VecAlphaBlendMask(pixels, kSide, mask.GetBytes(), kSide, kSide, kSide,
                                                  kColour);
                            else
                                s.drawer.StretchBlt(
                                    kWhole, &s.half, YRect{0, 0, kSide / 2 - 1, kSide / 2 - 1}, kOpacity,
                                    std::string(kernel) == "Stretch2xCopy" ? YMixingMode::Copy
                                                                           : YMixingMode::AlphaBlend);
                        });
                    });
                });
}

// Initialising this constant registers the benchmarks before main starts; its value carries
// nothing.
const int kRegistered = [] {
    Primitives();
    // Primitives covers AlphaBlend and Color only, so the Copy stretch is added by itself.
    Register("Stretch2x", YMixingMode::Copy, kPixels, [](Scene& s, YMixingMode m) {
        s.drawer.StretchBlt(kWhole, &s.half, YRect{0, 0, kSide / 2 - 1, kSide / 2 - 1}, kOpacity, m);
    });
    benchmark::RegisterBenchmark("SoftwareRenderer/Text40/AlphaBlend", Text, YMixingMode::AlphaBlend);
    benchmark::RegisterBenchmark("SoftwareRenderer/Text40/Color", Text, YMixingMode::Color);
    Scalar();
    Builds();
    return 0;
}();

} // namespace SoftwareRendererBenchDetail
