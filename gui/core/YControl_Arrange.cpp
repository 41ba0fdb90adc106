/*
 * Computes the geometry of a control tree and hands the result to the native window. Relayout
 * prepares a whole window (state, minimal size, screen position) and then lets ArrangeTree walk
 * from parent to child, since a child's position and clipping are derived from rectangles its
 * parent has just computed. Within one control the layouts share out the client area in list order
 * and PlaceInCell fits a control into its cell. The root's LaidOut flag is the gate: while it is
 * clear, requests to arrange do nothing. Caption changes end in the same path through
 * RelayoutOrArrange.
 */
#include <algorithm>

#include "core/YException.h"
#include "core/YLabelRef.h"
#include "gui/core/YControl.h"
#include "gui/core/YControlLayout.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YStyleBase.h"
#include "gui/core/YSwitchItem.h"
#include "gui/core/YWindowPainter.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"
#include "io/module/YWarningBox.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "runtime/YFile.h"

// Setters call this after a change. Before the first Relayout, and during the measuring part of a
// later one, the root is not LaidOut and the request is dropped; the arranging that follows picks
// the change up. A control other than the root arranges only its own subtree, and only if visible.
void YControl::RelayoutOrArrange() {
    if (!root || !root->Has(YControlFlag::LaidOut)) return;
    if (IsRoot()) {
        Relayout();
    } else if (Has(YControlFlag::Visible)) {
        InvalidateControl();
        ArrangeTree();
    }
}

// The parent must have been arranged already, as its origin, childRects and visibleRect are read
// here. The resulting visibleRect is in the control's own coordinates: with origin x 10, width 100
// and a parent clip ending at 79, the control spans 10..109, the cut is 10..79 and visibleRect
// runs from 0 to 69.
void YControl::Arrange() {
    MeasureMinimalSize();
    for (YSwitchItem* item : items) item->OnChange();
    GetStyleInstance().ArrangeControl(*this);
    if (root && root->windowPainter) root->windowPainter->ControlArranged(*this);
    Set(YControlFlag::StyleDataAttached);
    UpdateGeometry();
    const YPoint shown = GetEffectiveSize();
    if (!parent) {
        visibleRect = {0, 0, shown.x - 1, shown.y - 1};
        return;
    }
    const YPoint origin = parent->ChildOrigin(*this);
    const YRect own{origin.x, origin.y, origin.x + shown.x - 1, origin.y + shown.y - 1};
    YRect clip = parent->visibleRect;
    // Layout-managed controls are clipped to the child area as it was before the layouts took
    // their parts (childRects[1]), the others to what the layouts left (childRects[0]). An overlay
    // control is bound only by the parent's visible part.
    if (!Has(YControlFlag::OverlayControl))
        clip = YGUIBasics::Intersect(Has(YControlFlag::LayoutManaged) ? parent->childRects[1]
                                                                      : parent->childRects[0],
                                     parent->visibleRect);
    const YRect cut = YGUIBasics::Intersect(own, clip);
    visibleRect = {cut.x1 - origin.x, cut.y1 - origin.y, cut.x2 - origin.x, cut.y2 - origin.y};
}

void YControl::UpdateGeometry() {
    if (!Has(YControlFlag::Visible)) return;
    YStyleBase& styleInstance = GetStyleInstance();
    styleInstance.ComputeClientRects(*this, clientRect, childRects[0]);
    // Copied before the layouts run, because childRects[0] shrinks to their remainder below.
    childRects[1] = childRects[0];
    if (parent) {
        const YPoint origin = parent->ChildOrigin(*this);
        totalPosition = {origin.x + parent->totalPosition.x, origin.y + parent->totalPosition.y};
    } else {
        totalPosition = {};
    }
    // Collapsed children need their caption size before a layout or PlaceInCell places them.
    for (YControl* child : children)
        if (child->IsCollapsed()) child->collapsedSize = styleInstance.GetCaptionSize(*child);
    YRect rest = childRects[0];
    // Each layout receives what the one before it left, so the order of the list decides who gets
    // the outer bands. The client-layout control takes the final remainder.
    for (int32_t i = 0; i < layouts.Count(); ++i) rest = layouts[i]->Arrange(*this, rest);
    childRects[0] = rest;
    clientRect = YGUIBasics::Intersect(clientRect, rest);
    if (clientLayoutControl) clientLayoutControl->PlaceInCell(childRects[0]);
}

// Fits the control into a cell whose x2 and y2 still belong to it, hence the + 1 in the sizes. It
// either keeps the aspect of the minimal size, fills the cell, or decides per axis between
// stretching and aligning.
void YControl::PlaceInCell(const YRect& cell) {
    const int32_t l = cell.x1, t = cell.y1, r = cell.x2, b = cell.y2;
    const int32_t bx = effectiveLayoutBorder.x, by = effectiveLayoutBorder.y;
    const bool keepX = Has(YControlFlag::LayoutSaveRatioX), keepY = Has(YControlFlag::LayoutSaveRatioY);
    const bool positiveMinimal = minimalSize.x > 0 && minimalSize.y > 0;
    if (keepX && keepY && positiveMinimal) {
        // Keep the aspect of the minimal size, centred.
        const int64_t aw = r - l - 2 * bx + 1, ah = b - t - 2 * by + 1;
        // Comparing cross products finds the limiting side without fractions, in 64 bits because
        // they can exceed 32. Minimal size 200 x 100 in a 400 x 300 area: min(400 * 100, 300 *
        // 200) = 40000, which gives 400 x 200. Borders wider than the cell give 0. The divisions
        // rely on positiveMinimal.
        const int64_t v = std::max<int64_t>(0, std::min(aw * minimalSize.y, ah * minimalSize.x));
        const int32_t width = int32_t(v / minimalSize.y), height = int32_t(v / minimalSize.x);
        position = {std::max(l + bx, (l + r) / 2 - (width + 1) / 2),
                    std::max(t + by, (t + b) / 2 - (height + 1) / 2)};
        size = {width, height};
    } else if (keepX != keepY || (keepX && keepY) || layoutPlacement == 16) {
        // Fills the cell inside the borders. Keeping both ratios also ends here when the minimal
        // size is not positive, as there is no aspect to keep.
        position = {l + bx, t + by};
        size = {r - l - 2 * bx + 1, b - t - 2 * by + 1};
    } else {
        const YPoint shown = GetEffectiveSize();
        if (layoutRatio.x != 0 || Has(YControlFlag::Plastic)) {
            position.x = l + bx;
            size.x = r - l - 2 * bx + 1;
        } else {
            const int32_t w = shown.x;
            size.x = w;
            // Bits 0x01 and 0x02 align left and right, neither centres. In a cell 0..99 with
            // border 5 and width 30, right gives x = 65 (last pixel 94) and centre gives 35; the
            // border plays no part in centring.
            if (layoutPlacement & 0x01)
                position.x = l + bx;
            else if (layoutPlacement & 0x02)
                position.x = r + 1 - bx - w;
            else
                position.x = l + (r + 1 - l - w) / 2;
        }
        if (layoutRatio.y != 0 || Has(YControlFlag::Plastic)) {
            position.y = t + by;
            // A collapsed control keeps its size.y, so the height of its open state is not lost.
            if (!IsCollapsed()) size.y = b - t - 2 * by + 1;
        } else {
            const int32_t h = shown.y;
            if (!IsCollapsed()) size.y = h;
            if (layoutPlacement & 0x04)
                position.y = t + by;
            else if (layoutPlacement & 0x08)
                position.y = b + 1 - by - h;
            else
                position.y = t + (b + 1 - t - h) / 2;
        }
    }
    if (parent) {
        const YPoint origin = parent->ChildOrigin(*this);
        totalPosition = {origin.x + parent->totalPosition.x, origin.y + parent->totalPosition.y};
    } else {
        totalPosition = {};
    }
}

// Hidden children are skipped with their subtrees and keep their old geometry until a later pass
// finds them visible.
void YControl::ArrangeTree() {
    if (!root || !root->Has(YControlFlag::LaidOut)) return;
    Arrange();
    for (int32_t i = 0; i < children.Count(); ++i)
        if (children[i]->Has(YControlFlag::Visible)) children[i]->ArrangeTree();
    Set(YControlFlag::Arranged);
}

// Relayouting stops a nested call from starting a second pass inside this one.
void YControl::Relayout() {
    if (Has(YControlFlag::Relayouting)) return;
    if (root) root->Clear(YControlFlag::LaidOut);
    Set(YControlFlag::Relayouting);
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    if (Has(YControlFlag::HasNativeWindow) && system) system->CheckScaleFactor(*this);
    if (controlType != 1 && controlType != 2 && controlType != 23) controlType = 2;
    bool loadedNow = false;
    if (Has(YControlFlag::AutoSaveState) && !Has(YControlFlag::WindowStateLoaded)) {
        LoadWindowState();
        // Set whether or not a file could be restored, so the state is read once and later layouts
        // do not undo what the user changed.
        Set(YControlFlag::WindowStateLoaded);
        loadedNow = true;
    }
    YStyleBase* const instance = &GetStyleInstance();
    if (IsCollapsed()) collapsedSize = instance->GetCaptionSize(*this);
    LinkTabRing();
    if ((Has(YControlFlag::AutoMinimalWidth) || Has(YControlFlag::AutoMinimalHeight)) &&
        !Has(YControlFlag::MinimalSizeValid)) {
        ResetClientLayoutSizes();
        ComputeMinimalSize();
        Set(YControlFlag::MinimalSizeValid);
        if (Has(YControlFlag::AskResizable)) {
            const uint8_t resizable = GetResizable();
            Set(YControlFlag::ResizableX, (resizable & 0x01) != 0);
            Set(YControlFlag::ResizableY, (resizable & 0x02) != 0);
        }
    }
    // ArrangeTree returns at once without this flag, so it must be set before the arranging below.
    if (root) root->Set(YControlFlag::LaidOut);
    const bool keepsMaximized = IsRoot() && (helpFlags & kAllowMaximize) && !IsCollapsed() &&
                                Has(YControlFlag::ResizableX) && Has(YControlFlag::ResizableY);
    // A maximized window stays so only if it may be maximized, is open and can grow both ways.
    // Otherwise, if at least one axis is resizable, it is restored and any border drag or move in
    // progress is ended.
    if (!keepsMaximized && root && root->Has(YControlFlag::HasNativeWindow) && system &&
        system->IsMaximized(*root) && (Has(YControlFlag::ResizableX) || Has(YControlFlag::ResizableY))) {
        system->SetCapture(*root, false);
        system->Restore(*root);
        resizeDragBorders = 0;
        Clear(YControlFlag::WindowMoveActive);
    }
    if (Has(YControlFlag::MoveToScreenCenter)) {
        // A position restored from the file in this pass wins over centring. The request is
        // cleared in either case, so it acts once.
        if (!(loadedNow && Has(YControlFlag::PositionRestored)) && system) {
            const YRect area =
                ownerWindow ? system->GetMonitorWorkArea(*ownerWindow) : system->GetWorkAreaAtPoint(nullptr);
            const YPoint shown = GetEffectiveSize();
            const YPoint centred{std::max(0, (area.x1 + area.x2) / 2 - shown.x / 2),
                                 std::max(0, (area.y1 + area.y2) / 2 - shown.y / 2)};
            if (Has(YControlFlag::HasNativeWindow)) system->SetPosition(*this, centred);
        }
        Clear(YControlFlag::MoveToScreenCenter);
    }
    // If the style instance changed during the pass, the caption size above came from the old one
    // and the pass is repeated.
    if (instance == &GetStyleInstance()) {
        ArrangeTree();
        // Cleared before ApplyWindowGeometry, which can call Relayout again when it has to change
        // the size.
        Clear(YControlFlag::Relayouting);
        InvalidateControl();
        if (Has(YControlFlag::HasNativeWindow)) {
            ApplyWindowGeometry();
            // The window manager learns the limits of a border drag.
            if (system) system->PublishSizeLimits(*this);
        }
        UpdateMouseCursor();
    } else {
        Clear(YControlFlag::Relayouting);
        Relayout();
    }
}

// The result is true when nothing was restored (no path, no file or a refused one) and false after
// a successful restore.
bool YControl::LoadWindowState() {
    YString path;
    try {
        path = GetWindowStatePath();
        if (path.IsEmpty() || !YFile::Exists(path)) return true;
        YXMLItem item;
        // A state per control of the window: a few thousand elements.
        YXMLDocument::LoadFileStrict(
            item, path, {.nodes = 20000, .text = int64_t(4) << 20, .inflated = int64_t(4) << 20});
        RestoreWindowState(item);
        return false;
    } catch (const YException& refusal) {
        // The window opens as without a file, and its next close writes a sound one.
        ShowRefusedFileWarning(path, refusal.GetMessage());
        return true;
    }
}

void YControl::ApplyWindowGeometry() {
    int32_t expected = 0;
    // A try-lock: a call that arrives while the geometry is being applied, such as one caused by
    // SetSize, returns instead of recursing.
    if (!groupLock.compare_exchange_strong(expected, 1)) return;
    const YPoint before = size;
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    if (Has(YControlFlag::HasNativeWindow) && system) {
        YRect r{position.x, position.y, position.x + size.x - 1, position.y + size.y - 1};
        const YRect area = system->GetMonitorWorkArea(*root);
        const int64_t width = r.Width(), height = r.Height();
        // Only a window larger than the work area in some direction is moved and cut; a smaller
        // one may stand partly outside. The left and top edges are corrected last and so win:
        // -50..1149 in 0..999 becomes -200..999, then 0..1199, and is cut to 0..999.
        if (!area.IsEmpty() && (area.Width() < width || area.Height() < height)) {
            if (r.x2 > area.x2) r = {area.x2 - int32_t(width) + 1, r.y1, area.x2, r.y2};
            if (r.x1 < area.x1) r = {area.x1, r.y1, area.x1 + int32_t(width) - 1, r.y2};
            if (r.y2 > area.y2) r = {r.x1, area.y2 - int32_t(height) + 1, r.x2, area.y2};
            if (r.y1 < area.y1) r = {r.x1, area.y1, r.x2, area.y1 + int32_t(height) - 1};
            r.x2 = std::min(r.x2, area.x2);
            r.y2 = std::min(r.y2, area.y2);
        }
        int32_t w = r.x2 - r.x1 + 1, h = r.y2 - r.y1 + 1;
        YWindows* windows = YWindows::Get();
        const int32_t step = windows ? windows->windowSizeStep : 1;
        if (step >= 2) {
            // Rounds up to a multiple of the step: 1001 with step 8 becomes 1008.
            w = (w + step - 1) / step * step;
            h = (h + step - 1) / step * step;
            r.x2 = r.x1 + w - 1;
            r.y2 = r.y1 + h - 1;
        }
        if (w != size.x || h != size.y) size = {w, h};
        position = {r.x1, r.y1};
        system->SetSize(*root, r);
        OnSizeChanged(size, size);
    }
    // Released before the new layout, which for a root comes back to this method and would
    // otherwise find it locked.
    groupLock.store(0);
    if (size != before) RelayoutOrArrange();
}

void YControl::SetCaption(const YString& text, int32_t type) {
    // Dropped before the early return, so the label is rebuilt on the next request even if the
    // caption stays.
    captionImage.reset();
    if (type == captionType && YGUIBasics::SameTextNoCase(text, caption)) return;
    caption = text;
    captionType = type;
    if (IsRoot() && Has(YControlFlag::HasNativeWindow))
        if (YWindowSystem* system = YGUIBasics::InstalledWindowSystem()) system->SetTitle(*this);
    RelayoutOrArrange();
}

void YControl::SetCaptionType(int32_t type) {
    captionType = type;
    RelayoutOrArrange();
}

// Builds the label on the first request and keeps it until SetCaption or DropCaptionLabel resets
// it. The caption type is not part of it, so SetCaptionType can leave it alone.
YLabelRef YControl::GetCaptionLabel() {
    if (captionImage) return *captionImage;
    YLabelRef label(caption, 24);
    label.GetWritableContent().MarkAsCaption();
    captionImage = std::make_unique<YLabelRef>(label);
    return label;
}

void YControl::DropCaptionLabel() noexcept {
    captionImage.reset();
}
