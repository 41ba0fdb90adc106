// The drawing core's hot paths: fills and blits of a 512 x 512 area in
// AlphaBlend, Copy and an HSV mode, a 40-character line laid out and
// rendered at 12 pixels, and PNG decoding against libpng's own simplified
// read of the same file.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <png.h>
#include <string>
#include <vector>

#include "graphics/YAlphaMask.h"
#include "graphics/YBitmap.h"
#include "graphics/YFont.h"
#include "graphics/YPNGImage.h"
#include "graphics/YTextLayout.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "io/streams/YFileStream.h"
#include "io/streams/YMemoryStream.h"

namespace GraphicsBenchDetail {

constexpr int kSide = 512;

// Fills the bitmap with a pattern that varies in all four bytes, the top one staying within 128 to
// 255. The pixel at (10, 20) gets 70, 60, 30 and 138 from the lowest byte up, which is 0x8A1E3C46.
void Gradient(YBitmap& bitmap) {
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            bitmap.At(x, y) = uint32_t((x * 7) & 255) | uint32_t((y * 3) & 255) << 8 |
                              uint32_t((x + y) & 255) << 16 | uint32_t(128 + (x & 127)) << 24;
}

// Both PNG benchmarks decode these bytes, so their times compare. The string takes a copy because
// the stream ends with this function.
std::string EncodedPNG() {
    YBitmap image(1024, 1024);
    Gradient(image);
    YMemoryStream out;
    WritePNGImage(image, out);
    return std::string(reinterpret_cast<const char*>(out.GetData()), size_t(out.GetSize()));
}

void Fill(benchmark::State& state) {
    YBitmap target(kSide, kSide);
    Gradient(target);
    YDrawerToYBitmap drawer(&target);
    const YMixingMode mode = YMixingMode(state.range(0));
    const uint32_t colour = 0x803C8CDCu;
    for (auto _ : state) {
        // Rectangle corners are inclusive, so kSide - 1 covers all 512 columns and rows, matching
        // the pixel count reported below. The target is not refilled between iterations: a mode
        // that reads it works on the previous result.
        drawer.FillRectangle(YRect{0, 0, kSide - 1, kSide - 1}, colour, mode);
        benchmark::DoNotOptimize(target.GetPixels());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
    state.SetLabel(MixingModeName(mode));
}

void Blit(benchmark::State& state) {
    YBitmap target(kSide, kSide), source(kSide, kSide);
    // Source and target start out with the same pattern, and only the target is drawn into
    // afterwards.
    Gradient(target);
    Gradient(source);
    YDrawerToYBitmap drawer(&target);
    const YMixingMode mode = YMixingMode(state.range(0));
    for (auto _ : state) {
        drawer.BitBlt(YRect{0, 0, kSide - 1, kSide - 1}, &source, YPoint{}, 200, mode);
        benchmark::DoNotOptimize(target.GetPixels());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
    state.SetLabel(MixingModeName(mode));
}

void TextLine(benchmark::State& state) {
    YFont::InitializeLibrary();
    {
        // The inner block destroys the font before ShutdownLibrary runs, so it never outlives the
        // library it was loaded under.
        YFont font;
        YFileStream file(YString::Static("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
                         YFileStream::kRead);
        font.LoadFromStream(file, false, false, -12, 0);
        const YString text = YString::Static("Threshold -18.0 dB, ratio 4:1, knee 6 dB");
        YAlphaMask mask;
        mask.Create(400, 20);
        for (auto _ : state) {
            // Clearing the mask makes every pass draw onto an empty one; the clear is part of the
            // measured time.
            mask.Fill(0);
            DrawTextIntoMask(mask, YRect{0, 0, 399, 19}, text, font, 0x18, 255);
            benchmark::DoNotOptimize(mask.GetBytes());
        }
        // Items are characters here, 40 per iteration, not pixels as in the other benchmarks.
        state.SetItemsProcessed(state.iterations() * text.Length());
    }
    YFont::ShutdownLibrary();
}

void PNGDecode(benchmark::State& state) {
    const std::string bytes = EncodedPNG();
    for (auto _ : state) {
        // A new stream starts each decode at the first byte. The bitmap is new as well, so
        // obtaining its pixel storage is timed, unlike in PNGDecodeSimplified, which reuses one
        // buffer.
        YMemoryStream stream(const_cast<char*>(bytes.data()), int64_t(bytes.size()));
        YBitmap bitmap;
        ReadPNGImage(bitmap, stream);
        benchmark::DoNotOptimize(bitmap.GetPixels());
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 1024);
}

void PNGDecodeSimplified(benchmark::State& state) {
    const std::string bytes = EncodedPNG();
    std::vector<uint8_t> pixels(1024 * 1024 * 4);
    for (auto _ : state) {
        png_image image{};
        // libpng checks the version field before it reads, and the rest of the structure must be
        // zero.
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, bytes.data(), bytes.size());
        // The format is set between the two calls because begin_read stores the file's own format
        // there; finish_read converts to the one it finds.
        image.format = PNG_FORMAT_BGRA;
        // A row stride of 0 means tightly packed rows, here 1024 * 4 = 4096 bytes each. The call
        // also releases what begin_read allocated.
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 1024);
}

} // namespace GraphicsBenchDetail

using namespace GraphicsBenchDetail;

// Each argument is cast to YMixingMode, and the label shows the mode's name in the results.
BENCHMARK(Fill)->Arg(1)->Arg(12)->Arg(7);
BENCHMARK(Blit)->Arg(1)->Arg(12)->Arg(7);
BENCHMARK(TextLine);
BENCHMARK(PNGDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(PNGDecodeSimplified)->Unit(benchmark::kMillisecond);
