/*
 * Paints the enabled areas as bordered, named bars. It first works out a display row for each
 * area, optionally mirrored or stretched to fill the plot, then turns value ranges into columns
 * through the editor's current view and rows into pixels. The areas' lock is held through the
 * whole paint, because the display rows are matched to the list by index.
 */
#include "gui/graph/YGraphAreasGraph.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "dsp/YGraphAreas.h"
#include "graphics/YDrawer.h"
#include "graphics/YFont.h"
#include "gui/graph/YGraphEditor.h"

namespace YGraphAreasGraphDetail {

// Position of the value within its own range; an empty range gives 0 instead of a division by
// zero.
double Fraction(const YValue& value) {
    const double span = value.GetMax() - value.GetMin();
    return span != 0 ? (value.GetValue() - value.GetMin()) / span : 0;
}

} // namespace YGraphAreasGraphDetail

void YGraphAreasGraph::Paint(YGraphEditor& editor, YDrawer& drawer) {
    if (!areas) return;
    YScopedLock hold(areas->Lock());
    auto& list = areas->Areas();
    if (list.empty()) return;
    const YRect& plot = editor.GetPlotRect();
    YClipRectGuard clip(&drawer, plot, true);
    if (clip.IsEmpty()) return;
    YFont* font = drawer.GetFont(3);
    const uint32_t c1 = drawer.GetColor(1);
    const uint32_t fa = uint32_t(int64_t(areas->alpha * 255)) & 0xFF;
    const uint32_t ba = uint32_t(int64_t(areas->borderAlpha * 255)) & 0xFF;
    double h = drawer.ScaleY(areas->rowHeight);
    const int32_t gap = drawer.ScaleY(0);

    std::vector<int32_t> displayRows(list.size());
    for (size_t i = 0; i < list.size(); ++i) displayRows[i] = list[i]->row;
    if (areas->invertRows || areas->maximizeRows) {
        int64_t lo = INT64_MAX, hi = INT64_MIN;
        for (const auto& area : list)
            if (area->IsEnabled()) {
                lo = std::min<int64_t>(lo, area->row);
                hi = std::max<int64_t>(hi, int64_t(area->row) + area->height);
            }
        // The limits are still crossed when no area is enabled, so there is nothing to paint.
        if (lo > hi) return;
        // Mirrors the rows within lo..hi: with lo 0 and hi 5, an area at row 1 of height 2 moves
        // to 0 + 5 - 1 - 2 = 2.
        if (areas->invertRows)
            for (size_t i = 0; i < list.size(); ++i)
                displayRows[i] = int32_t(lo + hi - list[i]->row - list[i]->height);
        if (areas->maximizeRows) {
            for (int32_t& row : displayRows) row = int32_t(row - lo);
            // Every enabled area of height 0 leaves no rows to stretch.
            if (hi == lo) return;
            // The hi - lo rows share what the hi - lo - 1 gaps between them leave of the plot
            // height.
            h = (plot.y2 - (plot.y1 + double(hi - lo - 1) * gap)) / double(hi - lo);
        }
    }
    const double origin = areas->fromTop ? plot.y1 : plot.y2;
    // Row positions are subtracted from origin, so counting the height as negative makes the rows
    // run downwards from the top.
    const double pitch = gap + (areas->fromTop ? -h : h);
    const double z0 = editor.ViewStartX(), z1 = editor.ViewEndX();
    const double zoom = z1 - z0;
    for (size_t i = 0; i < list.size(); ++i) {
        const YGraphArea& area = *list[i];
        if (!area.IsEnabled()) continue;
        const auto column = [&](double u) {
            return zoom != 0 ? int32_t(std::trunc((u - z0) * (plot.x2 - plot.x1) / zoom + plot.x1)) : plot.x1;
        };
        const int32_t xa = column(YGraphAreasGraphDetail::Fraction(area.min));
        const int32_t xb = column(YGraphAreasGraphDetail::Fraction(area.max));
        const int32_t ya = int32_t(origin - std::nearbyint(displayRows[i] * pitch));
        const int32_t yb = int32_t(origin - std::nearbyint((double(displayRows[i]) + area.height) * pitch));
        // The corners are sorted because ya lies above or below yb depending on fromTop.
        const YRect r{std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb)};
        const uint32_t colourAlpha = area.color >> 24;
        drawer.FillRectangle(r, (area.color & 0x00FFFFFFu) | (((colourAlpha + 1) * fa) / 256) << 24,
                             YMixingMode::AlphaBlend);
        uint32_t rgb, baseAlpha;
        // A fill of at least half opacity gets a white or black border and text by its brightness;
        // a fainter one uses drawer colour 1.
        if ((colourAlpha + 1) * fa >= 32768) {
            const uint32_t red = (area.color >> 16) & 0xFF, green = (area.color >> 8) & 0xFF,
                           blue = area.color & 0xFF;
            // The weights sum to 65535, so the limit falls just above grey 128: 128 gives 8388480
            // and white, 129 gives black.
            rgb = 19595 * red + 38469 * green + 7471 * blue < 8388608 ? 0x00FFFFFFu : 0;
            baseAlpha = fa;
        } else {
            rgb = c1 & 0x00FFFFFFu;
            baseAlpha = c1 >> 24;
        }
        drawer.Rectangle(r, rgb | (((baseAlpha + 1) * ba) / 256) << 24, YMixingMode::AlphaBlend);
        if (!font || area.name.IsEmpty()) continue;
        const uint32_t ink = rgb | baseAlpha << 24;
        const int32_t blank = area.name.FindNoCase(YString(" "), 0);
        YRect box;
        YString text = area.name;
        // A name stays in the bar when its first word fits. Otherwise, also for a name without a
        // blank, each blank becomes a line break and the box is widened so that a narrow bar does
        // not confine the text.
        if (blank >= 0 && font->GetTextWidth(area.name.Mid(0, blank)) <= r.x2 - (r.x1 + 1)) {
            box = {r.x1 + 1, r.y1 + 1, r.x2 - 1, r.y2 - 1};
        } else {
            text.ReplaceChar(u' ', u'\n');
            box = {r.x1 - 999, r.y1 + 1, r.x2 + 999, r.y2 - 1};
        }
        drawer.AlignedTextOut(*font, box, text, 9, ink, YMixingMode::AlphaBlend);
    }
}
