// ostrel-styleart: draws the built-in style's artwork on the software
// drawer and writes it below resources/style: the two standard icon sets
// (138 "MASK" masks of 26 and 13 pixels, in the standard icon order), the
// sixteen cursor pictures (64 x 64 TGA, zlib-deflated: the GUI library
// embeds them, they are not part of the pack), the check-box icons drawn
// inside controls, the check and radio marks, the knob film strip and the
// five message bitmaps. Run it by hand when the artwork changes; the pack
// tool packs the rest of what it wrote.
//
//   ostrel-styleart resources/style [PREVIEW.png]
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "StyleArt.h"
#include "core/YException.h"
#include "graphics/YPNGImage.h"
#include "gui/core/YStandardIcons.h"
#include "io/streams/YFileStream.h"
#include "io/streams/YZlibStream.h"
#include "runtime/YFile.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

YString Path(const std::string& folder, const std::string& name) {
    return YString::FromUtf8((folder + "/" + name).c_str());
}

void WriteBytes(const YString& path, const std::vector<uint8_t>& bytes) {
    YFileStream file(path, YFileStream::kWrite | YFileStream::kCreate);
    file.Write(bytes.data(), int64_t(bytes.size()));
}

void WriteDeflated(const YString& path, const std::vector<uint8_t>& bytes) {
    YFileStream file(path, YFileStream::kWrite | YFileStream::kCreate);
    YZlibStream deflate;
    deflate.Init(&file, true, 100);
    deflate.Write(bytes.data(), int64_t(bytes.size()));
    deflate.Finish();
}

void WriteMask(const std::string& folder, const std::string& name, const StyleCanvas& canvas) {
    YAlphaMask mask;
    canvas.ToMask(mask);
    WriteBytes(Path(folder, name + ".mask"), MaskFileBytes(mask));
}

void WritePNG(const std::string& folder, const std::string& name, const YBitmap& bitmap) {
    SaveBitmapAsPNG(bitmap, Path(folder, name + ".png"));
}

std::string Number(int32_t n) {
    char text[8];
    std::snprintf(text, sizeof text, "%03d", int(n));
    return text;
}

// Marks are white with alpha: the definition tints them with the main
// colours.
void WriteMarks(const std::string& folder) {
    {
        StyleCanvas c(12, 8);
        c.Stroke({4.5, 13.5, 10.5, 19.5, 21.5, 6.5}, 4.4);
        YBitmap b;
        c.ToBitmap(b, 0xFFFFFFFFu);
        WritePNG(folder, "checkon", b);
    }
    {
        StyleCanvas c(12, 8);
        c.RoundRect(6, 11, 20, 15, 1.5);
        YBitmap b;
        c.ToBitmap(b, 0xFFFFFFFFu);
        WritePNG(folder, "checkgrayed", b);
    }
    {
        StyleCanvas c(12, 8);
        c.Disc(13, 13, 6.5);
        YBitmap b;
        c.ToBitmap(b, 0xFFFFFFFFu);
        WritePNG(folder, "radioon", b);
    }
    // The check-box icons of list and tree items.
    {
        StyleCanvas off(13, 8);
        off.Frame(5, 5, 21, 21, 2.5, 2.2);
        WriteMask(folder, "ccboff", off);
        StyleCanvas on(13, 8);
        on.RoundRect(4, 4, 22, 22, 3);
        on.Stroke({8, 13.5, 11.5, 17, 18, 9}, 2.8, false, true);
        WriteMask(folder, "ccbon", on);
        StyleCanvas grayed(13, 8);
        grayed.Frame(5, 5, 21, 21, 2.5, 2.2);
        grayed.RoundRect(9, 9, 17, 17, 1);
        WriteMask(folder, "ccbgrayed", grayed);
    }
}

// The knob face: a film strip of 65 square frames, a track ring and the
// value arc with its pointer from the lower left round to the lower right.
void WriteKnob(const std::string& folder) {
    constexpr int32_t kSide = 48, kFrames = 65;
    YBitmap strip;
    strip.Create(kSide, kSide * kFrames);
    for (int32_t f = 0; f < kFrames; ++f) {
        const double value = double(f) / (kFrames - 1);
        StyleCanvas track(kSide, 4), arc(kSide, 4), face(kSide, 4);
        track.Arc(13, 13, 10.2, -45, 225, 1.6);
        const double end = 225 - 270 * value;
        if (value > 0.001) arc.Arc(13, 13, 10.2, end, 225, 2.4);
        face.Disc(13, 13, 7.6);
        const double a = end * kPi / 180;
        face.Stroke(
            {13 + 2.8 * std::cos(a), 13 - 2.8 * std::sin(a), 13 + 6.2 * std::cos(a), 13 - 6.2 * std::sin(a)},
            1.6, false, true);
        YAlphaMask t, r, d;
        track.ToMask(t);
        arc.ToMask(r);
        face.ToMask(d);
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x) {
                // Grey track and face, white value arc: the definition tints
                // the whole strip by the main colours.
                const double ta = t.At(x, y) / 255.0 * 0.45, ra = r.At(x, y) / 255.0,
                             da = d.At(x, y) / 255.0 * 0.8;
                const double alpha = 1 - (1 - ta) * (1 - ra) * (1 - da);
                const double value = alpha > 0 ? (ta * 150 + ra * 255 + da * 200) / (ta + ra + da) : 0;
                const uint32_t v = uint32_t(std::lround(std::min(255.0, value)));
                strip.At(x, f * kSide + y) = uint32_t(std::lround(alpha * 255)) << 24 | v << 16 | v << 8 | v;
            }
    }
    WritePNG(folder, "knob", strip);
}

// The message bitmaps: yes, no, notice, question, exclamation, in colour.
void WriteMessageBitmaps(const std::string& folder) {
    const struct {
        const char* name;
        uint32_t colour;
    } kinds[] = {{"bitmapyes", 0xFF3FB46Au},
                 {"bitmapno", 0xFFD9484Au},
                 {"bitmapnotice", 0xFF3D8FD6u},
                 {"bitmapquestion", 0xFF6D6FD8u},
                 {"bitmapexclamation", 0xFFE3A12Cu}};
    for (int32_t k = 0; k < 5; ++k) {
        StyleCanvas disc(32, 8), sign(32, 8);
        disc.Disc(13, 13, 12);
        switch (k) {
        case 0:
            sign.Stroke({7.5, 13.5, 11.5, 17.5, 18.5, 9}, 2.8);
            break;
        case 1:
            sign.Stroke({8.5, 8.5, 17.5, 17.5}, 2.8);
            sign.Stroke({8.5, 17.5, 17.5, 8.5}, 2.8);
            break;
        case 2:
            sign.Disc(13, 7.5, 1.8);
            sign.Stroke({13, 11.5, 13, 19}, 3);
            break;
        case 3:
            sign.Arc(13, 10, 4, -60, 180, 2.6);
            sign.Stroke({15, 13.5, 13, 15.5, 13, 16.5}, 2.6);
            sign.Disc(13, 20, 1.6);
            break;
        default:
            sign.Stroke({13, 6.5, 13, 15}, 3);
            sign.Disc(13, 19.5, 1.8);
            break;
        }
        YAlphaMask d, s;
        disc.ToMask(d);
        sign.ToMask(s);
        YBitmap b;
        b.Create(32, 32);
        const uint32_t c = kinds[k].colour;
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 32; ++x) {
                // A soft light at the top, the white sign over the disc.
                const double shade = 1.0 + 0.18 * (1.0 - y / 16.0);
                const double w = s.At(x, y) / 255.0;
                const auto channel = [&](int32_t shift) {
                    const double base = std::min(255.0, ((c >> shift) & 0xFF) * shade);
                    return uint32_t(std::lround(base * (1 - w) + 255 * w));
                };
                const uint32_t a = d.At(x, y);
                b.At(x, y) = a << 24 | channel(16) << 16 | channel(8) << 8 | channel(0);
            }
        WritePNG(folder, kinds[k].name, b);
    }
}

// A contact sheet for looking at the artwork: every icon of both sets and
// every cursor, enlarged three times, dark on light.
void ReadImage(const std::string& folder, const char* name, YBitmap& image) {
    YFileStream file(Path(folder, std::string(name) + ".png"), YFileStream::kRead);
    ReadPNGImage(image, file);
}

void WritePreview(const std::string& folder, const YString& path) {
    constexpr int32_t kZoom = 3, kCell = 26 * kZoom + 12, kColumns = 12;
    const int32_t rows = (kStandardIconCount + kColumns - 1) / kColumns;
    YBitmap sheet;
    sheet.Create(kColumns * kCell + 520, rows * (kCell + 13 * kZoom + 6) + 4 * 70 + 10 + 110);
    const uint32_t paper = 0xFFF2F2F0u;
    sheet.Fill(&paper);
    const auto put = [&](const YAlphaMask& m, int32_t ox, int32_t oy) {
        for (int32_t y = 0; y < m.GetHeight() * kZoom; ++y)
            for (int32_t x = 0; x < m.GetWidth() * kZoom; ++x) {
                const uint32_t a = m.At(x / kZoom, y / kZoom), v = 0xF2 - (0xF2 - 0x20) * a / 255;
                sheet.At(ox + x, oy + y) = 0xFF000000u | v << 16 | v << 8 | v;
            }
    };
    for (int32_t i = 0; i < kStandardIconCount; ++i) {
        StyleCanvas large(26, 8), small(13, 12);
        DrawStandardIcon(large, i);
        DrawStandardIcon(small, i);
        YAlphaMask l, s;
        large.ToMask(l);
        small.ToMask(s);
        const int32_t x = (i % kColumns) * kCell + 6, y = (i / kColumns) * (kCell + 13 * kZoom + 6) + 6;
        put(l, x, y);
        put(s, x + 13 * kZoom / 2, y + 26 * kZoom + 4);
    }
    const int32_t top = rows * (kCell + 13 * kZoom + 6);
    for (int32_t kind = 0; kind < 16; ++kind) {
        YBitmap cursor;
        DrawCursor(cursor, kind);
        const int32_t ox = (kind % 8) * 132 + 8, oy = top + (kind / 8) * 140;
        for (int32_t y = 0; y < 128; ++y)
            for (int32_t x = 0; x < 128; ++x) {
                const uint32_t p = cursor.At(x / 2, y / 2), a = p >> 24;
                // Shown over a mid grey so that the white outline shows.
                const uint32_t g = 0x80, v = (p & 0xFF) * a / 255 + g * (255 - a) / 255;
                sheet.At(ox + x, oy + y) = 0xFF000000u | v << 16 | v << 8 | v;
            }
    }
    // The images as the pack holds them, over a dark panel colour.
    const int32_t images = top + 280;
    const auto blit = [&](const YBitmap& b, int32_t ox, int32_t oy, int32_t zoom, int32_t rows) {
        for (int32_t y = 0; y < std::min(rows, b.GetHeight()) * zoom; ++y)
            for (int32_t x = 0; x < b.GetWidth() * zoom; ++x) {
                const uint32_t p = b.At(x / zoom, y / zoom), a = p >> 24;
                const auto mix = [&](int32_t shift) {
                    return ((p >> shift & 0xFF) * a + 0x30 * (255 - a)) / 255;
                };
                sheet.At(ox + x, oy + y) = 0xFF000000u | mix(16) << 16 | mix(8) << 8 | mix(0);
            }
    };
    YBitmap image;
    int32_t x = 8;
    for (const char* name :
         {"bitmapyes", "bitmapno", "bitmapnotice", "bitmapquestion", "bitmapexclamation"}) {
        ReadImage(folder, name, image);
        blit(image, x, images, 3, 32);
        x += 100;
    }
    for (const char* name : {"checkon", "checkgrayed", "radioon"}) {
        ReadImage(folder, name, image);
        blit(image, x, images, 4, 12);
        x += 56;
    }
    ReadImage(folder, "knob", image);
    for (int32_t frame = 0; frame < 65; frame += 16) {
        YBitmap one;
        one.Create(48, 48);
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t u = 0; u < 48; ++u) one.At(u, y) = image.At(u, frame * 48 + y);
        blit(one, x, images - 10, 2, 48);
        x += 100;
    }
    SaveBitmapAsPNG(sheet, path);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: ostrel-styleart resources/style [PREVIEW.png]\n");
        return 2;
    }
    try {
        const std::string root = argv[1];
        for (const char* sub : {"images", "icons26", "icons13", "cursors"})
            YFile::CreatePath(YString::FromUtf8((root + "/" + sub).c_str()));
        for (int32_t i = 0; i < kStandardIconCount; ++i) {
            StyleCanvas large(26, 8), small(13, 12);
            DrawStandardIcon(large, i);
            DrawStandardIcon(small, i);
            WriteMask(root + "/icons26", "stdicon26_" + Number(i), large);
            WriteMask(root + "/icons13", "stdicon13_" + Number(i), small);
        }
        // Kinds 14 and 15 share one picture.
        for (int32_t kind = 0; kind < 15; ++kind) {
            YBitmap cursor;
            DrawCursor(cursor, kind);
            WriteDeflated(Path(root + "/cursors", "cursor" + Number(kind).substr(1) + ".tga.z"),
                          TGAFileBytes(cursor));
        }
        WriteMarks(root + "/images");
        WriteKnob(root + "/images");
        WriteMessageBitmaps(root + "/images");
        if (argc == 3) WritePreview(root + "/images", YString::FromUtf8(argv[2]));
        return 0;
    } catch (const YException& e) {
        std::fprintf(stderr, "ostrel-styleart: %s\n", e.GetMessage().ToUtf8().c_str());
    }
    return 1;
}
