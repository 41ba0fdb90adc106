// The file browser's icons in the shapes of the built-in style's icon set
// (26-unit grid, rounded shapes, 2.4-unit strokes), in the product's sage
// and paper colours: folders sage with a dark emblem on the front, files a
// paper sheet with a folded corner and an emblem of their type.
#include <cmath>

#include "FileIconArt.h"
#include "StyleArt.h"

namespace {

constexpr int32_t kPixels = kDrawnSize * 2;
constexpr int32_t kFine = 8;

constexpr uint32_t kFolderBack = 0xFF6C8757u;
constexpr uint32_t kFolderFront = 0xFF97B07Fu;
constexpr uint32_t kEmblem = 0xFF253020u;
constexpr uint32_t kPaper = 0xFFF3F7EFu;
constexpr uint32_t kEdge = 0xFF4B5444u;
constexpr uint32_t kAudio = 0xFF5B8A3Cu;
constexpr uint32_t kImage = 0xFF4E86A8u;
constexpr uint32_t kSun = 0xFFE0A93Au;
constexpr uint32_t kText = 0xFF6E7766u;

// Lays a canvas's coverage in one colour over the picture (straight alpha,
// source over).
void Lay(YBitmap& picture, const StyleCanvas& canvas, uint32_t colour) {
    YBitmap layer;
    canvas.ToBitmap(layer, colour);
    for (int32_t y = 0; y < kPixels; ++y)
        for (int32_t x = 0; x < kPixels; ++x) {
            const uint32_t s = layer.At(x, y), d = picture.At(x, y);
            const double sa = (s >> 24) / 255.0, da = (d >> 24) / 255.0, oa = sa + da * (1 - sa);
            if (oa <= 0) continue;
            uint32_t out = uint32_t(std::lround(oa * 255)) << 24;
            for (int shift = 0; shift < 24; shift += 8) {
                const double c = (((s >> shift) & 255) * sa + ((d >> shift) & 255) * da * (1 - sa)) / oa;
                out |= uint32_t(std::lround(c)) << shift;
            }
            picture.At(x, y) = out;
        }
}

template <class Draw> void Layer(YBitmap& picture, uint32_t colour, Draw draw) {
    StyleCanvas canvas(kPixels, kFine);
    draw(canvas);
    Lay(picture, canvas, colour);
}

YBitmap Blank() {
    YBitmap picture(kPixels, kPixels);
    const uint32_t clear = 0;
    picture.Fill(&clear);
    return picture;
}

// A folder with an emblem drawn on its front (centred near 13, 15.5).
template <class Emblem> YBitmap Folder(Emblem emblem) {
    YBitmap picture = Blank();
    Layer(picture, kFolderBack, [](StyleCanvas& c) {
        c.RoundRect(2, 4, 11, 9, 1.4);
        c.RoundRect(2, 6, 24, 21.5, 1.6);
    });
    Layer(picture, kFolderFront, [](StyleCanvas& c) { c.RoundRect(2, 9, 24, 22, 1.6); });
    Layer(picture, kEmblem, emblem);
    return picture;
}

// A paper sheet with a folded corner and an emblem of its type.
template <class Emblem> YBitmap Sheet(uint32_t colour, Emblem emblem) {
    YBitmap picture = Blank();
    const std::vector<double> outline = {5, 2.5, 15.5, 2.5, 21, 8, 21, 23.5, 5, 23.5};
    Layer(picture, kPaper, [&](StyleCanvas& c) { c.Polygon(outline); });
    Layer(picture, kEdge, [&](StyleCanvas& c) {
        c.Stroke(outline, 1.6, true);
        c.Stroke({15.5, 2.5, 15.5, 8, 21, 8}, 1.4);
    });
    Layer(picture, colour, emblem);
    return picture;
}

void Nothing(StyleCanvas&) {}

} // namespace

std::vector<FileIconPicture> DrawFileIcons() {
    std::vector<FileIconPicture> icons;
    icons.push_back({"Home", Folder([](StyleCanvas& c) {
                         c.Polygon({13, 10.5, 19, 15.5, 17.5, 15.5, 17.5, 20, 8.5, 20, 8.5, 15.5, 7, 15.5});
                         c.Rect(11.8, 16.5, 14.2, 20, true);
                     })});
    icons.push_back({"Documents", Folder([](StyleCanvas& c) {
                         for (const double y : {12.5, 15.5, 18.5}) c.Stroke({8.5, y, 17.5, y}, 1.7);
                     })});
    icons.push_back({"Downloads", Folder([](StyleCanvas& c) {
                         c.Stroke({13, 11, 13, 17}, 2.2);
                         c.Polygon({8.8, 15.5, 17.2, 15.5, 13, 20});
                     })});
    icons.push_back({"Desktop", Folder([](StyleCanvas& c) {
                         c.Frame(7.5, 11, 18.5, 17.5, 1, 1.6);
                         c.Stroke({13, 17.5, 13, 19.5}, 1.6);
                         c.Stroke({10, 20, 16, 20}, 1.6);
                     })});
    icons.push_back({"Folder", Folder(Nothing)});
    icons.push_back({"AudioFile", Sheet(kAudio, [](StyleCanvas& c) {
                         // A beamed pair of notes.
                         c.Disc(9.8, 19, 2.1);
                         c.Disc(16, 17.5, 2.1);
                         c.Stroke({11.5, 19, 11.5, 11.5, 17.7, 10, 17.7, 17.5}, 1.5);
                         c.Stroke({11.5, 12.5, 17.7, 11}, 2.2);
                     })});
    icons.push_back({"ImageFile", Sheet(kImage, [](StyleCanvas& c) {
                         c.Polygon({7, 21, 11.5, 14.5, 14, 17.5, 16, 15.5, 19, 21});
                     })});
    // The sun of the picture, in its own colour.
    {
        StyleCanvas c(kPixels, kFine);
        c.Disc(16.2, 11.2, 1.9);
        Lay(icons.back().bitmap, c, kSun);
    }
    icons.push_back({"TextFile", Sheet(kText, [](StyleCanvas& c) {
                         c.Stroke({8, 7, 13, 7}, 1.5);
                         for (const double y : {11.0, 14.0, 17.0, 20.0}) c.Stroke({8, y, 18, y}, 1.5);
                     })});
    icons.push_back({"File", Sheet(kEdge, Nothing)});
    for (FileIconPicture& icon : icons) icon.bitmap.SetScaleDivisor(2);
    return icons;
}
