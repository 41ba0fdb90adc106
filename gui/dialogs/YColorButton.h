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

class YColorBox;

// A colour button whose click opens the colour editor: a modal window with
// a colour box, Ok and Cancel. The button follows the editor live (each
// change posts the button's change event); Cancel writes the starting
// colour back, and one more change event follows when the editor closes.
// Threads: the GUI thread.
class YColorSelectButton : public YColorButton {
public:
    using YColorButton::YColorButton;

    void Click() override;
    // Opens the editor and runs it modally; its modal result.
    int32_t ShowColorEditor();
    // The open editor, or null.
    YColorBox* GetEditor() const noexcept { return editor; }

private:
    void OnEditorColorChanged(YControlRecord* record);
    void PostChange();

    YColorBox* editor = nullptr;
};
