#pragma once
#include <cstdint>

#include "gui/controls/YButton.h"

// A small button showing a colour swatch: the colour box's palette buttons
// and the button of the colour editor. The colour lives in the button or in
// an owner's variable; click listeners read it there.
// Threads: the GUI thread.
class YColorButton : public YButton {
public:
    // outside: the owner's colour, or null for the button's own (opaque
    // white until set).
    YColorButton(YControl* parent, const YString& id, uint32_t* outside = nullptr);

    uint32_t GetColor() const noexcept { return *colour; }
    // Sets the value flag; a different colour is written and repainted.
    void SetColor(uint32_t value);

    void ReadAttributes(YXMLItem& element) override;
    YPoint GetPreferredSize() override;
    void Paint(YDrawer& drawer) override;
    bool WriteWindowState(YXMLItem& element) override;
    void RestoreWindowState(YXMLItem& element) override;

    // Eight lower-case hexadecimal digits, red, green, blue, alpha.
    static YString ToHexText(uint32_t value);

    bool valueSet = false;

private:
    uint32_t own = 0xFFFFFFFFu;
    uint32_t* colour;
};
