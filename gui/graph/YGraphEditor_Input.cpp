/*
 * Turns mouse and keyboard input into view changes, picks the mouse cursor and builds the help
 * entry of a graph editor. An event passes through the editor's own Alt gestures, then the graphs
 * in the order they were added, then the wheel and keys, and finally the base control; the first
 * stage that handles it ends the path. Drag gestures live between events as bits in flags plus the
 * points zoomX1 to zoomY2, which the cursor choice reads too. View changes write position and span
 * into zoomX and zoomY or go through ZoomInAt and ZoomOutAt; after a direct write, ViewFromZoomers
 * must run so that the view and graphs follow.
 */
#include <cmath>
#include <cstdlib>

#include "gui/core/YInputEvent.h"
#include "gui/graph/YGraphEditor.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"

namespace {

constexpr int32_t kArrowLeft = 37, kArrowUp = 38, kArrowRight = 39, kArrowDown = 40;
constexpr int32_t kKeyZero = 48, kKeyNine = 57;

// The range test relies on the four arrow codes being consecutive, 37 to 40.
bool IsArrow(int32_t key) {
    return key >= kArrowLeft && key <= kArrowDown;
}

// Only codes 48 to 57 pass, so subtracting kKeyZero in OnEvent gives a level from 0 to 9.
bool IsDigit(int32_t key) {
    return key >= kKeyZero && key <= kKeyNine;
}

void SetText(YXMLItem& item, const char* key, const YString& text) {
    YVariant v;
    v.SetText(text);
    item.SetAttribute(YHashedString(key), v);
}

// A missing attribute reads as empty text, so callers need no null check.
YString TextOf(const YXMLItem& item, const char* key) {
    const YXMLAttribute* attribute = item.FindAttribute(YHashedString(key));
    return attribute ? attribute->GetValue().GetString() : YString();
}

} // namespace

// Returns 1, or a graph's own nonzero result, once the event is consumed. The graphs receive the
// event unchanged, still in window coordinates; only the local x and y are relative to this
// control.
int32_t YGraphEditor::OnEvent(YInputEvent& event) {
    // Events come in window coordinates; the editor works in its own.
    const int32_t x = event.X - totalPosition.x, y = event.Y - totalPosition.y;
    const uint8_t keys = event.Modifiers;
    const bool alt = keys & kModifierAlt, ctrl = keys & kModifierCtrl, shift = keys & kModifierShift;

    // Stage 1: the view gestures.
    if ((flags & (kZoomX | kZoomY)) && event.Type >= kLeftDown && event.Type <= kMouseMove) {
        switch (event.Type) {
        case kLeftDown:
            // Presses outside the plot start no gesture. Both corners begin at the same point, so
            // a release without movement yields an empty rectangle.
            if (alt && !shift && IsInPlot(x, y)) {
                zoomX1 = zoomX2 = FractionOfColumn(x);
                zoomY1 = zoomY2 = FractionOfRow(y);
                flags |= ctrl ? kScrollDrag : kZoomRectangle;
                InvalidateControl();
                return 1;
            }
            break;
        case kLeftUp:
            InvalidateControl();
            // Ending a scroll drag does not consume the release: it goes on to the later stages.
            // Only the release of a zoom rectangle stops here.
            flags &= uint8_t(~kScrollDrag);
            if (flags & kZoomRectangle) {
                flags &= uint8_t(~(kZoomRectangle | kScrollDrag));
                // The drag may run in any direction, so the corners are ordered first.
                const double x1 = std::min(zoomX1, zoomX2), x2 = std::max(zoomX1, zoomX2);
                const double y1 = std::min(zoomY1, zoomY2), y2 = std::max(zoomY1, zoomY2);
                // A plain click or a perfectly straight drag has no extent in one direction and
                // leaves the zoom as it was.
                if (x2 - x1 >= 1e-10 && y2 - y1 >= 1e-10) {
                    zoomX.span = x2 - x1;
                    zoomX.position = x1;
                    zoomY.span = y2 - y1;
                    // Row fractions grow upward while the zoom position counts from the top, hence
                    // the flip. Rows 0.6 to 0.9 give span 0.3 and position 0.1.
                    zoomY.position = 1 - y2;
                    ViewFromZoomers();
                }
                return 1;
            }
            break;
        case kLeftDoubleClick:
        case kRightDoubleClick:
            if (alt && !ctrl && !shift && IsInPlot(x, y)) {
                if (event.Type == kLeftDoubleClick) {
                    ZoomOutAt({x, y}, 3);
                } else {
                    ZoomInAt({x, y}, 3);
                }
                return 1;
            }
            break;
        case kMouseMove:
            // The readout and cross hair follow the mouse, so every move needs a repaint, even
            // when no gesture runs.
            if ((flags2 & (kDefaultReadout | kCrossHairX)) || (flags3 & kCrossHairY)) InvalidateControl();
            if (flags & kScrollDrag) {
                // The content follows the mouse.
                zoomX.position += zoomX1 - FractionOfColumn(x);
                // The sign is opposite to the horizontal line because the vertical position counts
                // from the top.
                zoomY.position += FractionOfRow(y) - zoomY1;
                ViewFromZoomers();
                // The view has just moved, so the same pixel now stands for another fraction.
                // Without taking the grab point anew, the next move would add this shift again.
                zoomX1 = FractionOfColumn(x);
                zoomY1 = FractionOfRow(y);
                return 1;
            }
            if (flags & kZoomRectangle) {
                zoomX2 = FractionOfColumn(x);
                zoomY2 = FractionOfRow(y);
                InvalidateControl();
                return 1;
            }
            break;
        default:
            break;
        }
    }

    // Stage 2: the graphs, first added first.
    if (!IsPlotEmpty()) {
        // A graph may remove itself while it handles the event.
        const std::vector<YGraph*> asked = graphs;
        for (YGraph* graph : asked) {
            // The owner test skips graphs that an earlier handler detached after the list was
            // copied.
            if (graph->owner != this || !graph->Has(YGraph::kInteractive | YGraph::kVisible)) continue;
            if (const int32_t result = graph->OnEvent(*this, event)) return result;
        }
    }

    // Stage 3: the wheel and the keys.
    if (event.Type == kMouseWheel && !alt) {
        const int32_t delta = event.WheelDelta;
        // Deltas of at least 120 count whole notches, so 240 gives 2 steps and 200 gives 1.
        // Smaller ones still give one step in their direction, so -30 gives -1.
        const int32_t steps = std::abs(delta) >= 120 ? delta / 120 : (delta > 0) - (delta < 0);
        if (shift) {
            zoomX.ScrollBy(steps);
            ViewFromZoomers();
        } else if (ctrl) {
            // Positive steps move the view up, toward the maximum y.
            zoomY.ScrollBy(steps);
            ViewFromZoomers();
        } else if (delta >= 0) {
            ZoomInAt({x, y}, 3);
        } else {
            ZoomOutAt({x, y}, 3);
        }
        return 1;
    }
    // The releases are consumed as well, so the base control does not see the end of a key press
    // handled here.
    if (event.Type == kKeyUp && (IsArrow(event.KeyCode) || IsDigit(event.KeyCode))) return 1;
    if (event.Type == kKeyDown && IsArrow(event.KeyCode)) {
        const bool horizontal = event.KeyCode == kArrowLeft || event.KeyCode == kArrowRight;
        YGraphZoomAxis& axis = horizontal ? zoomX : zoomY;
        const int32_t direction = event.KeyCode == kArrowLeft || event.KeyCode == kArrowUp ? 1 : -1;
        axis.ScrollBy(direction);
        ViewFromZoomers();
        return 1;
    }
    if (event.Type == kKeyDown && IsDigit(event.KeyCode)) {
        // 0 shows the whole range, 1 to 9 that many zoom steps around the
        // middle of the view, on the axes whose zoom is on and unlocked.
        const int32_t level = event.KeyCode - kKeyZero;
        // The level sets the span outright, so repeating a digit does not zoom further. Level 3
        // gives 0.512; from the full range the position becomes 0.5 - 0.256 = 0.244.
        const double span = std::pow(0.8, level);
        auto apply = [&](YGraphZoomAxis& axis, bool enabled) {
            if (!enabled || *axis.locked) return;
            const double middle = axis.position + axis.span / 2;
            axis.span = span;
            axis.position = middle - span / 2;
            // Near an edge the centred span would stick out: middle 0.9 at level 3 gives position
            // 0.644, which is pulled back to 0.488.
            axis.Clamp();
        };
        apply(zoomX, flags & kZoomX);
        apply(zoomY, flags & kZoomY);
        ViewFromZoomers();
        return 1;
    }
    return YControl::OnEvent(event);
}

// A running gesture wins over the graphs, and the graphs win over the modifier keys and the label
// bands.
int32_t YGraphEditor::GetMouseCursor(YPoint at, const YBitmap*& custom) {
    if (flags & kScrollDrag) return 9;
    if (flags & kZoomRectangle) return 2;
    for (YGraph* graph : graphs) {
        if (!graph->Has(YGraph::kInteractive | YGraph::kVisible)) continue;
        const int32_t cursor = graph->GetMouseCursor(*this, at, &custom);
        // A graph answers -1 to leave the choice to the next one.
        if (cursor != -1) return cursor;
    }
    const uint8_t keys = GetModifierKeys();
    if ((keys & kModifierAlt) && !(keys & kModifierShift)) {
        const bool ctrl = keys & kModifierCtrl;
        if (flags & kZoomX) {
            if (ctrl) return 9;
            // Alt alone announces the zoom rectangle only if both axes can zoom; with Ctrl, one
            // zoomable axis is enough.
            if (flags & kZoomY) return 2;
        } else if (ctrl && (flags & kZoomY)) {
            return 9;
        }
    }
    if (at.x < plotRect.x1) return 11;
    if (at.y > plotRect.y2) return 12;
    return YControl::GetMouseCursor(at, custom);
}

// The base entry is filled first, so the name and text set here replace its values, while the
// graphs' sections are appended to any info it already holds.
void YGraphEditor::GetHelpEntry(YXMLItem& item) {
    YControl::GetHelpEntry(item);
    SetText(item, "controlname", YString::FromUtf8("Graph editor"));
    SetText(item, "control", YString::FromUtf8("Graph editor will show and edit one or more graphs."));
    const char* const entries[4] = {
        "<control>Zoomers</control> below and on the right control the zoom amount and position of the view.",
        "<control>Mouse wheel</control> zooms in or out. Hold <control>Shift</control> to move the view "
        "horizontally instead, without zooming. Hold <control>Ctrl</control> to move the view vertically "
        "instead, without zooming. Alternatively you can zoom in using <control>Alt + right button double "
        "click</control> and out using <control>Alt + left button double click</control>. You can also use "
        "keyboard <control>numbers 0 to 9</control> to quickly set the zoom level.",
        "<control>Drag a rectangle using the left mouse button while holding Alt</control> zooms into the "
        "selected rectangle if possible.",
        "<control>Drag using the left mouse button while holding Alt and Ctrl</control> to scroll the view. "
        "This is not possible when zoomed all the way out as there is nothing to scroll."};
    for (const char* entry : entries) {
        item.AddSubItem(YString::Static("controlitem")).Value().SetText(YString::FromUtf8(entry));
    }

    YString sections;
    for (YGraph* graph : graphs) {
        if (!(graph->flags & YGraph::kVisible)) continue;
        YXMLItem help;
        graph->GetHelp(help);
        const YString name = TextOf(help, "controlname");
        // A graph that gives no name adds no section.
        if (name.IsEmpty()) continue;
        sections.Append(YString::Static("<header1>"));
        sections.Append(name);
        sections.Append(YString::Static("</header1>"));
        sections.Append(TextOf(help, "control"));
        for (const YXMLItem* sub = help.GetFirstSubItem(); sub; sub = sub->GetNext()) {
            if (sub->GetName().ToUtf8() != "controlitem") continue;
            sections.Append(YString::Static("<li>"));
            sections.Append(sub->GetValue().GetString());
            sections.Append(YString::Static("</li>"));
        }
    }
    // Without sections the info attribute stays untouched.
    if (sections.IsEmpty()) return;
    YString info = TextOf(item, "info");
    info.Append(sections);
    SetText(item, "info", info);
}
