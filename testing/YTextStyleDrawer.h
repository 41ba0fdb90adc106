#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "graphics/YAlphaMask.h"
#include "graphics/YBitmap.h"
#include "graphics/YFont.h"
#include "graphics/YOffsetDrawer.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "io/streams/YFileStream.h"

// What text tests draw with in place of a style: DejaVu Sans fonts at the
// style's eight font indices (0 normal 14 px, 1 bold, 2 italic, 3 small
// 10 px, 4 to 7 large 24, 20, 18 and 16 px bold), five colours (0 text
// light grey 200, 1 shape grey 160, 2 red, 3 green, 4 blue), every icon a
// 12 x 12 disc and every message bitmap a 16 x 16 orange square, metric n
// worth n + 10.
class YTextStyle {
public:
    static constexpr uint32_t kColours[5] = {0xFFC8C8C8u, 0xFFA0A0A0u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    static constexpr uint32_t kMessageColour = 0xFFFF8000u;

    YTextStyle() {
        YFont::InitializeLibrary();
        const char* const files[8] = {"DejaVuSans.ttf",      "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                                      "DejaVuSans.ttf",      "DejaVuSans-Bold.ttf", "DejaVuSans-Bold.ttf",
                                      "DejaVuSans-Bold.ttf", "DejaVuSans-Bold.ttf"};
        const int32_t sizes[8] = {14, 14, 14, 10, 24, 20, 18, 16};
        for (int32_t i = 0; i < 8; ++i) {
            YFileStream stream(YString::FromUtf8(std::string("/usr/share/fonts/truetype/dejavu/") + files[i]),
                               YFileStream::kRead);
            fonts[i].LoadFromStream(stream, false, false, sizes[i], 0);
        }
        icon.Create(12, 12);
        icon.Fill(0);
        icon.FillCircle(YPoint{6, 6}, 5, 255);
        message = YBitmap(16, 16);
        message.Fill(&kMessageColour);
    }
    ~YTextStyle() {
        for (YFont& font : fonts) font.Clear();
        YFont::ShutdownLibrary();
    }
    YTextStyle(const YTextStyle&) = delete;
    YTextStyle& operator=(const YTextStyle&) = delete;

    YFont* Font(int32_t index) { return &fonts[index >= 0 && index < 8 ? index : 0]; }
    static uint32_t Colour(int32_t index) { return index >= 0 && index < 5 ? kColours[index] : kColours[0]; }

    YFont fonts[8];
    YAlphaMask icon;
    YBitmap message;
};

// The software drawer over a bitmap, answering as the test style.
class YTextStyleDrawer : public YDrawerToYBitmap {
public:
    explicit YTextStyleDrawer(YBitmap* target = nullptr) : YDrawerToYBitmap(target) {}
    YFont* GetFont(int32_t index) override { return style.Font(index); }
    uint32_t GetColor(int32_t index) override { return YTextStyle::Colour(index); }
    YAlphaMask* GetIconMask(int32_t) override { return &style.icon; }
    YBitmap* GetMessageIcon(int32_t) override { return &style.message; }
    int32_t GetMetric(int32_t index) override { return index + 10; }

    YTextStyle style;
};

// Another drawer (a window's) answering as the test style.
class YTextStyleProxy : public YOffsetDrawer {
public:
    YTextStyleProxy(YDrawer& inner, YTextStyle& style) : YOffsetDrawer(&inner, YPoint{}), style(style) {}
    YFont* GetFont(int32_t index) override { return style.Font(index); }
    uint32_t GetColor(int32_t index) override { return YTextStyle::Colour(index); }
    YAlphaMask* GetIconMask(int32_t) override { return &style.icon; }
    YBitmap* GetMessageIcon(int32_t) override { return &style.message; }
    int32_t GetMetric(int32_t index) override { return index + 10; }

private:
    YTextStyle& style;
};
