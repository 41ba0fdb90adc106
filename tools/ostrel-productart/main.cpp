// ostrel-productart: draws the product's images (the editor background and
// the film strips of its controls) and writes them as YIMG containers into
// a C++ source that the product embeds; with --preview, also as PNG files
// and a contact sheet on a grey ground.
//
//   ostrel-productart OUTPUT.cpp REGULAR.ttf BOLD.ttf [--preview FOLDER]
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "ProductArt.h"
#include "core/YException.h"
#include "graphics/YFont.h"
#include "graphics/YIMGImage.h"
#include "graphics/YPNGImage.h"
#include "io/streams/YFileStream.h"
#include "io/streams/YMemoryStream.h"

namespace {

void WriteWhole(const std::string& path, const std::string& text) {
    YFileStream file(YString::FromUtf8(path.c_str()), YFileStream::kWrite | YFileStream::kCreate);
    file.Write(text.data(), int64_t(text.size()));
}

// A strip with a frame height is written as one container per frame, back
// to back, with the table of where each ends.
std::string Source(const std::vector<ProductImage>& images) {
    std::string source =
        "// Made by ostrel-productart; do not edit.\n#include \"product/YProductImages.h\"\n\nnamespace {\n";
    std::string table = "} // namespace\n\nconst YEmbeddedImage kProductImages[] = {\n";
    for (size_t n = 0; n < images.size(); ++n) {
        const YBitmap& bitmap = images[n].bitmap;
        const int32_t fh = images[n].frameHeight > 0 ? images[n].frameHeight : bitmap.GetHeight();
        const int32_t frames = fh > 0 ? bitmap.GetHeight() / fh : 1;
        YMemoryStream bytes;
        std::string ends;
        for (int32_t k = 0; k < frames; ++k) {
            YBitmap frame(bitmap.GetWidth(), fh);
            for (int32_t y = 0; y < fh; ++y)
                for (int32_t x = 0; x < bitmap.GetWidth(); ++x) frame.At(x, y) = bitmap.At(x, k * fh + y);
            WriteYIMGImage(frames > 1 ? frame : bitmap, bytes);
            ends.append(k % 12 == 0 ? "\n    " : " ").append(std::to_string(bytes.GetSize())).append(",");
        }
        const std::string id = "kImage" + std::to_string(n);
        source.append("alignas(8) const uint8_t ").append(id).append("[] = {");
        for (int64_t i = 0; i < bytes.GetSize(); ++i) {
            if (i % 24 == 0) source += "\n   ";
            source.append(" ").append(std::to_string(unsigned(bytes.GetData()[i]))).append(",");
        }
        source += "\n};\n";
        std::string framesField = "nullptr, 1";
        if (frames > 1) {
            source.append("const int32_t ").append(id).append("Ends[] = {").append(ends).append("\n};\n");
            framesField = id + "Ends, " + std::to_string(frames);
        }
        table.append("    {\"")
            .append(images[n].name)
            .append("\", ")
            .append(id)
            .append(", sizeof ")
            .append(id)
            .append(", ")
            .append(framesField)
            .append("},\n");
    }
    return source + table + "};\nconst size_t kProductImageCount = " + std::to_string(images.size()) + ";\n";
}

// Every image side by side in rows, each on a grey tile, so that their
// transparent parts show.
void WriteContactSheet(const std::vector<ProductImage>& images, const std::string& path) {
    const int32_t width = 1860, gap = 30;
    int32_t x = gap, y = gap, rowHeight = 0, height = gap;
    std::vector<YPoint> places;
    for (const ProductImage& image : images) {
        const int32_t w = image.bitmap.GetWidth(), h = std::min(image.bitmap.GetHeight(), 600);
        if (x + w + gap > width) {
            x = gap;
            y += rowHeight + gap;
            rowHeight = 0;
        }
        places.push_back(YPoint{x, y});
        x += w + gap;
        rowHeight = std::max(rowHeight, h);
        height = y + rowHeight + gap;
    }
    YBitmap sheet(width, height);
    const uint32_t grey = 0xFF5A5E58u;
    sheet.Fill(&grey);
    for (size_t n = 0; n < images.size(); ++n) {
        const YBitmap& b = images[n].bitmap;
        for (int32_t v = 0; v < std::min(b.GetHeight(), 600); ++v)
            for (int32_t u = 0; u < b.GetWidth(); ++u) {
                const uint32_t s = b.At(u, v), a = s >> 24;
                uint32_t& d = sheet.At(places[n].x + u, places[n].y + v);
                uint32_t out = 0xFF000000u;
                for (int shift = 0; shift < 24; shift += 8)
                    out |= ((((s >> shift) & 0xFF) * a + ((d >> shift) & 0xFF) * (255 - a) + 127) / 255)
                           << shift;
                d = out;
            }
    }
    SaveBitmapAsPNG(sheet, YString::FromUtf8(path.c_str()));
}

// The background with one frame of every control at its place in the
// product's description: how the editor looks before it runs.
void WriteComposite(const std::vector<ProductImage>& images, const std::string& path) {
    struct Place {
        const char* name;
        int32_t x, y, frameHeight, frame;
    };
    const Place places[] = {{"HELP", 1760, 5, 36, 0},
                            {"A", 5, 5, 36, 1},
                            {"B", 45, 5, 36, 0},
                            {"copy", 165, 5, 36, 0},
                            {"oversampling", 475, 5, 36, 1},
                            {"undo", 85, 5, 36, 0},
                            {"redo", 125, 5, 36, 0},
                            {"L", 676, 5, 36, 0},
                            {"R", 1092, 5, 36, 0},
                            {"SwPWR", 196, 276, 88, 0},
                            {"VuLIGHT", 770, 74, 200, 0},
                            {"PwLIGHT", 1540, 254, 100, 0},
                            {"KNA", 290, 106, 240, 40},
                            {"KNA", 1294, 106, 240, 50},
                            {"KNB", 1090, 210, 150, 20},
                            {"KnMode", 560, 222, 128, 3},
                            {"KnABC", 560, 68, 110, 0},
                            {"AG", 1126, 92, 56, 1},
                            {"DRYWET", 1534, 98, 150, 99},
                            {"TRIM", 202, 110, 76, 80},
                            {"LINEAR", 1600, 5, 36, 0},
                            {"VUm", 790, 108, 136, 48},
                            {"meter", 1335, 10, 12, 0},
                            {"meter", 1335, 26, 12, 0}};
    const auto find = [&](const std::string& name) -> const YBitmap& {
        for (const ProductImage& image : images)
            if (image.name == name) return image.bitmap;
        throw std::runtime_error("no image " + name);
    };
    YBitmap sheet = find("plugin");
    for (const Place& place : places) {
        const YBitmap& b = find(place.name);
        // The level bars shown partly lit.
        const int32_t width = std::string(place.name) == "meter" ? (place.y == 10 ? 150 : 128) : b.GetWidth();
        for (int32_t v = 0; v < place.frameHeight; ++v)
            for (int32_t u = 0; u < width; ++u) {
                const uint32_t s = b.At(u, place.frame * place.frameHeight + v), a = s >> 24;
                uint32_t& d = sheet.At(place.x + u, place.y + v);
                uint32_t out = 0xFF000000u;
                for (int shift = 0; shift < 24; shift += 8)
                    out |= ((((s >> shift) & 0xFF) * a + ((d >> shift) & 0xFF) * (255 - a) + 127) / 255)
                           << shift;
                d = out;
            }
    }
    SaveBitmapAsPNG(sheet, YString::FromUtf8(path.c_str()));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4 && !(argc == 6 && std::string(argv[4]) == "--preview")) {
        std::fprintf(stderr, "usage: ostrel-productart OUTPUT.cpp REGULAR.ttf BOLD.ttf [--preview FOLDER]\n");
        return 2;
    }
    try {
        YFont::InitializeLibrary();
        const std::vector<ProductImage> images = DrawProductImages(Faces{argv[2], argv[3]});
        WriteWhole(argv[1], Source(images));
        if (argc == 6) {
            const std::string folder = argv[5];
            for (const ProductImage& image : images)
                SaveBitmapAsPNG(image.bitmap,
                                YString::FromUtf8((folder + "/" + image.name + ".png").c_str()));
            WriteContactSheet(images, folder + "/contact-sheet.png");
            WriteComposite(images, folder + "/composite.png");
        }
        YFont::ShutdownLibrary();
        return 0;
    } catch (const YException& e) {
        std::fprintf(stderr, "ostrel-productart: %s\n", e.GetMessage().ToUtf8().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ostrel-productart: %s\n", e.what());
    }
    return 1;
}
