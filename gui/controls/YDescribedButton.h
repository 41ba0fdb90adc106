#pragma once

#include "core/YString.h"
#include "gui/controls/YButton.h"

// A push button whose caption is a bold title over a paragraph of
// description, for menus that explain each command in place. The title and
// the description are markup: their tags take effect. Afterwards it is a
// button like any other.
YButton* ConstructDescribedButton(YControl* parent, const YString& id, const YString& title,
                                  const YString& description, YButton::Action action = nullptr);
