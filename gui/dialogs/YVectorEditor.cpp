/*
 * Edits a 2D direction, shown as a radius line in a circle and dragged with the left mouse button.
 * The pair lives in the caller's storage or, without it, in the control itself. Attributes and
 * restored window state pass through SetVector, which checks and normalises them. The mouse
 * handler computes the unit vector itself and is the path that posts a change event.
 */
#include "gui/dialogs/YVectorEditor.h"

#include <algorithm>
#include <cmath>

#include "core/YHashedString.h"
#include "core/YTextScanner.h"
#include "graphics/YDrawer.h"
#include "gui/core/YInputEvent.h"
#include "gui/core/YStyleBase.h"
#include "gui/dialogs/YEventPoint.h"
#include "io/xml/YXMLItem.h"

// A given outside pointer is kept and written through, so it must point to two doubles that
// outlive the control.
YVectorEditor::YVectorEditor(YControl* parent, const YString& id, double* outside)
    : YControl(parent, id), pair(outside ? outside : own) {
    // A display: it paints no background of its own.
    controlType = 5;
    layoutRatio = {0, 0};
}

void YVectorEditor::SetVector(double x, double y) {
    // An infinite or NaN component leaves both the pair and valueSet as they were.
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    valueSet = true;
    // The input is compared before it is normalised, so only a vector that already equals the
    // stored pair skips the repaint; valueSet is true by then.
    if (std::fabs(x - pair[0]) < 1e-10 && std::fabs(y - pair[1]) < 1e-10) return;
    // hypot: x * x + y * y overflows for large finite pairs (1e200 gave 0, 0).
    const double length = std::hypot(x, y);
    // (3, 4) has length 5 and is stored as (0.6, 0.8). A zero vector has no direction and stays
    // (0, 0).
    pair[0] = length != 0.0 ? x / length : x;
    pair[1] = length != 0.0 ? y / length : y;
    InvalidateControl();
}

void YVectorEditor::ReadAttributes(YXMLItem& element) {
    YControl::ReadAttributes(element);
    const YXMLAttribute* stored = element.FindAttribute(YHashedString("value"));
    if (!stored) return;
    const YString text = stored->GetValue().GetString();
    double x = 0.0, y = 0.0;
    YTextScanner comma(YString::Static("{0},{1}"), text);
    comma.ReadDouble(x).ReadDouble(y);
    // The first scan may have filled x before it stopped, so both are cleared before the text is
    // tried with a semicolon.
    if (comma.GetFieldCount() < 2) {
        x = y = 0.0;
        YTextScanner semicolon(YString::Static("{0};{1}"), text);
        semicolon.ReadDouble(x).ReadDouble(y);
    }
    SetVector(x, y);
}

YPoint YVectorEditor::GetPreferredSize() {
    const YStyleBase* s = GetStyle();
    return s ? YPoint{s->ScaleX(64), s->ScaleY(64)} : YPoint{64, 64};
}

void YVectorEditor::Paint(YDrawer& drawer) {
    const YPoint size = GetEffectiveSize();
    if (size.x <= 0 || size.y <= 0) return;
    const int32_t right = size.x - 1, bottom = size.y - 1;
    const int32_t cx = right / 2, cy = bottom / 2;
    const uint32_t c = drawer.GetColor(1);
    // The circle gets a bit under half the text colour's alpha: an opaque 255 gives 256 * 120 /
    // 256 = 120, and 0 stays 0.
    const uint32_t circle = (c & 0x00FFFFFFu) | ((((c >> 24) + 1) * 120) / 256) << 24;
    const int32_t r = std::min(size.x, size.y) / 2;
    drawer.FillCircle({cx, cy}, 3, circle, YMixingMode::AlphaBlend);
    drawer.Circle({cx, cy}, r, circle, YMixingMode::AlphaBlend);
    YLinePen pen;
    pen.colour = c;
    pen.width = 1;
    pen.mode = YMixingMode::AlphaBlend;
    // A positive second component points down, as in the mouse handler, so no sign is flipped in
    // either place.
    drawer.Line({cx, cy}, {int32_t(cx + r * pair[0]), int32_t(cy + r * pair[1])}, pen);
    drawer.EndLine();
}

int32_t YVectorEditor::OnEvent(YInputEvent& event) {
    if (event.Type != kLeftDown && event.Type != kMouseMove) return YControl::OnEvent(event);
    InvalidateControl();
    // A press holds the button by itself; a move sets the vector only while it is held.
    if (event.Type == kMouseMove && !Has(YControlFlag::LeftPressed)) return 1;
    const YPoint size = GetEffectiveSize();
    const YPoint at = GetEventPoint(*this, event);
    // The centre is rounded as in Paint, 31 for a size of 64, so the line points at the cursor.
    const double dx = at.x - (size.x - 1) / 2, dy = at.y - (size.y - 1) / 2;
    const double length = std::sqrt(dx * dx + dy * dy);
    // An offset of (12, 16) has length 20 and gives (0.6, 0.8); a press exactly on the centre
    // gives (0, 0).
    pair[0] = length != 0.0 ? dx / length : 0.0;
    pair[1] = length != 0.0 ? dy / length : 0.0;
    valueSet = true;
    // Posted for each press or drag step, even if the direction is the same; SetVector posts
    // nothing.
    controlEvents[kChangeEvent].Post(YControlRecord{nullptr, this, nullptr});
    return 1;
}

void YVectorEditor::GetHelpEntry(YXMLItem& item) {
    YControl::GetHelpEntry(item);
    // A variant that holds text appends to it: each text gets its own.
    YVariant nameText, sentenceText;
    nameText.SetText(YString::Static("Vector editor"));
    item.SetAttribute(YHashedString("controlname"), nameText);
    sentenceText.SetText(YString::Static("Vector editor is a simple control used to specify a 2D vector."));
    item.SetAttribute(YHashedString("control"), sentenceText);
    item.AddSubItem(YString::Static("controlitem"))
        .Value()
        .SetText(YString::Static(
            "<control>Click and drag using the left mouse button</control> to set the vector direction."));
}

bool YVectorEditor::WriteWindowState(YXMLItem& element) {
    YControl::WriteWindowState(element);
    YVariant value;
    value.SetDouble(pair[0]);
    element.SetAttribute(YHashedString("x"), value);
    value.SetDouble(pair[1]);
    element.SetAttribute(YHashedString("y"), value);
    return true;
}

void YVectorEditor::RestoreWindowState(YXMLItem& element) {
    YControl::RestoreWindowState(element);
    const YXMLAttribute* x = element.FindAttribute(YHashedString("x"));
    const YXMLAttribute* y = element.FindAttribute(YHashedString("y"));
    // A missing attribute keeps its current component, and the result is checked and normalised
    // again.
    SetVector(x ? x->GetValue().GetDouble() : pair[0], y ? y->GetValue().GetDouble() : pair[1]);
}
