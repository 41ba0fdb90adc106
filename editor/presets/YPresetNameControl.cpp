/*
 * Paints the host's current preset name over a skinned button and turns clicks into host calls.
 * ReadSkin picks the preset ID, Click passes it to the host's preset window or randomiser, and
 * Paint draws what GetShownText builds at that moment, so no name is cached here.
 */
#include "editor/presets/YPresetNameControl.h"

#include "core/YHashedString.h"
#include "editor/presets/YPluginPresetHost.h"
#include "gui/core/YInputEvent.h"
#include "io/xml/YXMLItem.h"

YPresetNameControl::YPresetNameControl(YControl* parent, const YString& controlId, YPluginPresetHost* owner)
    : YSkinKnobButton(parent, controlId), host(owner) {}

void YPresetNameControl::ReadSkin(YXMLItem& element, YImageRegistry* images, const YString& folder) {
    YSkinKnobButton::ReadSkin(element, images, folder);
    // The base class has already settled the disabled alpha; the text format's own ReadSkin could
    // overwrite it, so the value is put back afterwards.
    const uint8_t alpha = textFormat.disabledAlpha;
    textFormat.ReadSkin(element);
    textFormat.disabledAlpha = alpha;
    presetID = element.GetAttributeText(YHashedString("presetid"), YString());
}

void YPresetNameControl::Click(YPoint at) {
    YSkinKnobButton::Click(at);
    if (!host) return;
    const uint8_t keys = GetModifierKeys();
    if (!presetID.IsEmpty() && (keys & kModifierAlt))
        host->RandomizePresetID(presetID, (keys & kModifierCtrl) != 0);
    else
        host->ShowPresetWindow(*this, presetID);
}

YString YPresetNameControl::GetShownText() const {
    if (!host) return YString();
    YString text;
    if (presetID.IsEmpty() && host->GetPresetFoldersShow()) {
        // Only the main ID gets a folder prefix: folder Bass and preset Deep show as Bass / Deep.
        const YString& folder = host->GetCurrentPresetFolder(presetID);
        if (!folder.IsEmpty()) {
            text.Append(folder);
            text.Append(YString(" / "));
        }
    }
    text.Append(host->GetCurrentPresetName(presetID));
    return textFormat.FormatText(text);
}

void YPresetNameControl::Paint(YDrawer& drawer) {
    YSkinKnobButton::Paint(drawer);
    const YString text = GetShownText();
    if (!text.IsEmpty()) textFormat.PaintText(drawer, *this, text, imageScaleX, imageScaleY);
}
