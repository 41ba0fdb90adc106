/*
 * Fills in the starting looks of the four source curves and the comparison curve, and turns a
 * source's shown state into the flags of its two graphs.
 */
#include "plugin/core/YAnalyzerDisplaySettings.h"

namespace {

struct CurveLook {
    uint32_t color0, color1;
    float fill;
    int32_t lineWidth;
    bool marks;
};

constexpr CurveLook kSourceLooks[4] = {{0xFF000F25u, 0xFF00347Fu, 1.0f, 1, true},
                                       {0xFF051D00u, 0xFF1B7F00u, 1.0f, 1, false},
                                       {0xFF280000u, 0xFFBF0000u, 1.0f, 1, false},
                                       {0xFF281400u, 0xFFBF5000u, 1.0f, 1, false}};

// Current and default colors are set alike, so a new style starts out equal to its defaults.
void Look(YAnalyzerCurveStyle& style, const CurveLook& look) {
    style.fill = look.fill;
    style.line = 1.0f;
    style.lineWidth = look.lineWidth;
    style.peaks = look.marks;
    style.showColorValues = look.marks;
    style.showColorValuesFill = false;
    style.color0 = style.defaultColor0 = look.color0;
    style.color1 = style.defaultColor1 = look.color1;
}

} // namespace

YAnalyzerDisplaySettings::YAnalyzerDisplaySettings() {
    for (int32_t k = 0; k < kSourceCount; k++) Look(sourceDisplay[k], kSourceLooks[k]);
    Look(comparisonDisplay, {0xFFBF0000u, 0xFFBF0000u, 0.3f, 2, false});
}

void YAnalyzerDisplaySettings::ShowSourceGraphs(int32_t k, bool shown, bool both) noexcept {
    sourceGraphVisible[2 * k] = shown;
    // The second graph follows shown as well, so hiding a source clears both flags. Source 2 uses
    // entries 4 and 5; k is not checked and must be 0 to 3.
    sourceGraphVisible[2 * k + 1] = shown && both;
}
