/*
 * Draws a button filled with a colour and stores that colour as hex text. The colour is reached
 * through a pointer, either to the button's own variable or to one of its owner. The select button
 * adds a modal YColorBox: while it is open each change is copied to the button and posted on, and
 * closing it keeps the last colour or puts the starting one back.
 */
#include "gui/dialogs/YColorButton.h"

#include <cstdio>
#include <memory>

#include "core/YColor.h"
#include "core/YHashedString.h"
#include "graphics/YDrawer.h"
#include "gui/core/YStyleBase.h"
#include "gui/core/YWindowsModule.h"
#include "gui/dialogs/YColorBox.h"
#include "io/xml/YXMLItem.h"

// An outside variable is used in place and not copied, so it must live as long as the button.
YColorButton::YColorButton(YControl* parent, const YString& id, uint32_t* outside)
    : YButton(parent, id, YLabelRef(YString(), 24)), colour(outside ? outside : &own) {}

void YColorButton::SetColor(uint32_t value) {
    // Set before the comparison, so giving the colour it already has still counts as setting it.
    valueSet = true;
    if (*colour == value) return;
    *colour = value;
    InvalidateControl();
}

// Alpha moves from the top byte to the end of the text: 0x80FF0000 becomes "ff000080". The buffer
// holds eight digits and the closing zero.
YString YColorButton::ToHexText(uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x", (value >> 16) & 0xFF, (value >> 8) & 0xFF,
                  value & 0xFF, value >> 24);
    return YString::FromUtf8(text);
}

void YColorButton::ReadAttributes(YXMLItem& element) {
    YButton::ReadAttributes(element);
    if (const YXMLAttribute* stored = element.FindAttribute(YHashedString("color")))
        SetColor(YColor::FromHexText(stored->GetValue().GetString()).GetValue());
}

YPoint YColorButton::GetPreferredSize() {
    const YStyleBase* s = GetStyle();
    return s ? YPoint{s->ScaleX(32), s->ScaleY(16)} : YPoint{32, 16};
}

void YColorButton::Paint(YDrawer& drawer) {
    const YPoint size = GetEffectiveSize();
    const uint32_t c = GetStyleColor(1);
    drawer.Rectangle({4, 4, size.x - 5, size.y - 5}, c, YMixingMode::AlphaBlend);
    // The swatch shows the colour's channels at the style colour's alpha.
    drawer.FillRectangle({5, 5, size.x - 6, size.y - 6}, (*colour & 0x00FFFFFFu) | (c & 0xFF000000u),
                         YMixingMode::AlphaBlend);
}

bool YColorButton::WriteWindowState(YXMLItem& element) {
    YButton::WriteWindowState(element);
    YVariant text;
    text.SetText(ToHexText(*colour));
    element.SetAttribute(YHashedString("color"), text);
    return true;
}

void YColorButton::RestoreWindowState(YXMLItem& element) {
    YButton::RestoreWindowState(element);
    // Without a stored colour the current one goes through its text and back, which still marks
    // the value as set.
    const YXMLAttribute* stored = element.FindAttribute(YHashedString("color"));
    SetColor(YColor::FromHexText(stored ? stored->GetValue().GetString() : ToHexText(*colour)).GetValue());
}

// --- Colour select button ---

void YColorSelectButton::Click() {
    YColorButton::Click();
    ShowColorEditor();
}

void YColorSelectButton::PostChange() {
    controlEvents[kChangeEvent].Post(YControlRecord{nullptr, this, nullptr});
}

// Returns the modal result, or 0 at once when an editor is already open or there is no windows
// module.
int32_t YColorSelectButton::ShowColorEditor() {
    if (editor) return 0;
    // Copied now, because live changes overwrite the button's colour while the editor is open.
    const uint32_t starting = GetColor();
    YWindowsModule* windows = GetModule();
    if (!windows) return 0;
    // A local window: it goes when the editor closes, whatever happens in it.
    std::unique_ptr<YColorBox> box(
        new YColorBox(windows->GetContextControl(), YString::Static("ColorEditor"), YValueLink<uint32_t>()));
    box->AddOkCancelButtons(0, nullptr, nullptr, nullptr);
    box->OpenWindow(GetRoot(), YString::Static("Select a color"), false, {}, {}, false);
    box->controlType = 2;
    box->SetCaptionType(2);
    box->Relayout();
    box->SetColor(starting, true, true);
    box->controlEvents[kChangeEvent].ConnectHandler(this, &YColorSelectButton::OnEditorColorChanged);
    // Set before the modal loop, as OnEditorColorChanged ignores events without it, and cleared
    // before the box is destroyed.
    editor = box.get();
    const int32_t result = box->ShowModal();
    editor = nullptr;
    // Any result but 1 undoes the live changes. The event is posted in both cases, so listeners
    // that followed them learn the final colour.
    SetColor(result == 1 ? box->ComponentsColor() : starting);
    PostChange();
    return result;
}

void YColorSelectButton::OnEditorColorChanged(YControlRecord* record) {
    if (!editor || record->control != editor) return;
    SetColor(editor->ComponentsColor());
    PostChange();
}
