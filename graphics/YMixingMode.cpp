/*
 * Translates between mixing modes and their words. One array of names serves both directions: the
 * keyword table searches it for a word, and the enum value indexes it for a name. The two agree
 * only while the array stands in the order of YMixingMode.
 */
#include "graphics/YMixingMode.h"

#include "core/YKeywordTable.h"

namespace {

// The position is the mode's value: Screen stands fifth and is 4. A new mode needs its word at the
// same position and a larger kMixingModeCount; raising the count alone would leave a null pointer
// at the end.
const char* const kModeNames[kMixingModeCount] = {"None",
                                                  "AlphaBlend",
                                                  "Combine",
                                                  "Modulate",
                                                  "Screen",
                                                  "ModulateScreen",
                                                  "ScreenModulate",
                                                  "Color",
                                                  "ColorWithSaturation",
                                                  "ColorMulSaturation",
                                                  "CopyS",
                                                  "CopyV",
                                                  "Copy",
                                                  "Overlay",
                                                  "Invert",
                                                  "Add",
                                                  "Subtract",
                                                  "Average",
                                                  "Min",
                                                  "Max",
                                                  "Lighten",
                                                  "Darken",
                                                  "Difference",
                                                  "IncContrast",
                                                  "DecContrast",
                                                  "LightenByContrast",
                                                  "DarkenByContrast"};

YKeywordTable<kMixingModeCount> modeTable(kModeNames);

} // namespace

int32_t FindMixingMode(const YString& name) {
    // The word None gives 0, which is a known word but not a drawing mode, so a result other than
    // -1 does not yet mean that something will be drawn; IsDrawingMode tells.
    return modeTable.Find(name);
}

const char* MixingModeName(YMixingMode mode) noexcept {
    // The value is used as an index without a check, so a -1 from FindMixingMode must be sorted
    // out before it is converted to a mode and passed here.
    return kModeNames[int32_t(mode)];
}
