#pragma once

#include "core/YString.h"
#include "gui/controls/YCheckBox.h"

// A check box whose label is a bold title over a paragraph of description,
// for option menus that explain each option in place. The title and the
// description are markup: their tags take effect. Afterwards it is a check
// box like any other.
YCheckBox* ConstructDescribedCheckBox(YControl* parent, const YString& id, const YString& title,
                                      const YString& description,
                                      const YValueLink<int8_t>& state = YValueLink<int8_t>());
