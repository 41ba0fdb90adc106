#pragma once
#include <array>
#include <cstdint>

// The colour source of a filled value graph (YDrawer::PaintHorizontalGraph):
// the colour at a horizontal position along the curve (0 at its first point,
// i / n at point i of n) and the colour the fill reaches at the baseline
// below it. Every drawer paints one picture from it: each column in the
// colour of its position, shading to the base colour towards the baseline
// unless the source is vertically uniform.
// Threads: whoever paints with it.
class YColorGradient {
public:
    virtual ~YColorGradient() = default;
    // True when the colour does not change between the curve and the baseline.
    virtual bool IsVerticallyUniform() const = 0;
    virtual uint32_t GetColorAt(float position) const = 0;
    virtual uint32_t GetBaseColor(float position) const = 0;
    // Multiplies the alpha of every colour by factor, held to 0..255.
    virtual void ScaleAlpha(float factor) = 0;
};

// The two-colour source: the first colour along the curve, the second at
// the baseline; one colour for both is a plain fill.
class YTwoColorGradient final : public YColorGradient {
public:
    explicit YTwoColorGradient(uint32_t colour) noexcept : first(colour), second(colour) {}
    YTwoColorGradient(uint32_t curve, uint32_t baseline) noexcept : first(curve), second(baseline) {}

    bool IsVerticallyUniform() const override { return first == second; }
    uint32_t GetColorAt(float) const override { return first; }
    uint32_t GetBaseColor(float) const override { return second; }
    void ScaleAlpha(float factor) override;

    uint32_t first, second;
};

// The nine-colour palette: entry k at position k / 9, blended between
// neighbours, the last from 8 / 9 on; the same colour down to the baseline.
// The tenth colour is the base colour.
class YPaletteGradient final : public YColorGradient {
public:
    static constexpr int32_t kEntries = 9;

    YPaletteGradient(const std::array<uint32_t, kEntries>& entries, uint32_t base) noexcept
        : entries(entries), base(base) {}

    bool IsVerticallyUniform() const override { return true; }
    uint32_t GetColorAt(float position) const override;
    uint32_t GetBaseColor(float) const override { return base; }
    void ScaleAlpha(float factor) override;

    std::array<uint32_t, kEntries> entries;
    uint32_t base;
};
