/*
 * Sets control sizes and runs the mouse dragging of window borders and whole windows.
 * HandleUnclaimedInput starts a drag from a left press, TrackWindowDrag follows the mouse and
 * EndWindowDrag finishes. In between, the drag lives in resizeDragBorders, resizeDragFrame, the
 * two drag flags and the shared grabOffset. A border drag either resizes the window as it goes or
 * draws a frame and resizes at the end, depending on the window system. AdaptPlasticSize
 * separately searches for a size close to a wanted aspect.
 */
#include <algorithm>
#include <cmath>

#include "core/YException.h"
#include "gui/core/YControl.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YStyleBase.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"

namespace {

// The distance from the mouse to the right and bottom edges of the window
// whose border is dragged; one border drag runs at a time.
YPoint grabOffset;

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int64_t RoundToEven(double value) {
    return int64_t(std::nearbyint(value));
}

} // namespace

// An unchanged size returns before any layout. A root is laid out again and held to the work area
// of its monitor, a layout-managed child has its parent arrange the tree, and any other child is
// just repainted.
void YControl::SetSize(int32_t width, int32_t height) {
    if (size.x == width && size.y == height) return;
    size = {width, height};
    if (IsRoot()) {
        if (Has(YControlFlag::LaidOut)) Relayout();
        if (Has(YControlFlag::HasNativeWindow))
            if (YWindowSystem* system = YGUIBasics::InstalledWindowSystem()) {
                const YRect area = system->GetMonitorWorkArea(*this);
                if (!area.IsEmpty())
                    size = {int32_t(std::min<int64_t>(size.x, area.Width())),
                            int32_t(std::min<int64_t>(size.y, area.Height()))};
                if (Has(YControlFlag::LaidOut)) ApplyWindowGeometry();
            }
        return;
    }
    if (!root || !root->Has(YControlFlag::LaidOut)) return;
    if (Has(YControlFlag::LayoutManaged) && parent) {
        parent->ArrangeTree();
        parent->InvalidateControl();
    } else {
        InvalidateControl();
    }
}

// A width or height below 1 asks for the minimal size. Otherwise each direction is raised to its
// minimum: with a minimal size of 100 by 50, a request for 80 by 200 gives 100 by 200. A collapsed
// control keeps its stored size and is only laid out.
void YControl::Resize(int32_t width, int32_t height) {
    if (width < 1 || height < 1) {
        width = minimalSize.x;
        height = minimalSize.y;
    } else if (width == size.x && height == size.y) {
        return;
    }
    if (!IsCollapsed()) {
        YControl* window = root ? root : this;
        const bool laidOut = window->Has(YControlFlag::LaidOut);
        window->Clear(YControlFlag::LaidOut);
        size = {std::max(minimalSize.x, width), std::max(minimalSize.y, height)};
        window->Set(YControlFlag::LaidOut, laidOut);
    }
    RelayoutOrArrange();
}

void YControl::SetFixedSize(int32_t width, int32_t height) {
    Clear(YControlFlag::AutoMinimalWidth);
    Clear(YControlFlag::AutoMinimalHeight);
    Set(YControlFlag::FixedSize);
    Clear(YControlFlag::ResizableX);
    Clear(YControlFlag::ResizableY);
    Clear(YControlFlag::AskResizable);
    // The flags come first because SetSize can start a layout, and ComputeMinimalSize leaves
    // minimalSize alone when FixedSize is set.
    SetSize(width, height);
    minimalSize = {width, height};
}

void YControl::AdaptPlasticSize(int32_t& width, int32_t& height) {
    // Plastic for the search, cleared at its end (also when it throws).
    Set(YControlFlag::Plastic);
    struct ClearPlastic {
        YControl& control;
        ~ClearPlastic() { control.Clear(YControlFlag::Plastic); }
    } clearPlastic{*this};
    // 1. A: the given width (or the preferred one) with its plastic height.
    const YPoint preferred = GetPreferredSize();
    // In ComputePlasticSize a first argument of 0 asks for the height that goes with a width, and
    // 1 for the width that goes with a height.
    int32_t wA = preferred.x != 0 ? preferred.x : width;
    int32_t hA = ComputePlasticSize(0, wA);
    // 2. The work area of the window's monitor, unscaled.
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    YRect area =
        system ? (root ? system->GetMonitorWorkArea(*root) : system->GetWorkAreaAtPoint(nullptr)) : YRect{};
    if (area.IsEmpty()) area = {0, 0, 1919, 1079};
    double s = root ? YWindowSystem::ScaleOf(*root) : 1.0;
    if (!(s > 0) || !std::isfinite(s)) s = 1.0;
    const int64_t workW = RoundToEven(double(area.Width()) / s);
    const int64_t workH = std::max<int64_t>(1, RoundToEven(double(area.Height()) / s));
    // With a scale of 1, a work area of 1920 by 1080 gives m = 1080 and a target aspect of 1,
    // while 1080 by 1920 gives 1080 / 1920 = 0.5625. workH is at least 1, so the division holds.
    const int64_t m = std::min(workW, workH);
    // 3. The target aspect, width over height.
    const double k = double(m) * double(scale) / double(workH);
    // 4. B: the height for the smaller work-area side, and its width.
    const int32_t c = GetStyleInstance().RemoveBorders(*this, 0, int32_t(m));
    int32_t hB = ComputePlasticSize(0, c);
    int32_t wB = ComputePlasticSize(1, hB);
    // How far a pair is from the aspect, 1 when exact; a flat pair is the
    // worst there is.
    auto error = [k](int32_t w, int32_t h) {
        // For k = 1 a pair of 200 by 100 gives r = 0.5 and so an error of 2, the same as 100 by
        // 200.
        const double r = double(h) * k / double(std::max(w, 1));
        if (!(r > 0)) return HUGE_VAL;
        return r < 1 ? 1 / r : r;
    };
    // 5. Four bisections between A and B.
    for (int32_t i = 0; i < 4; ++i) {
        // The mean height times the aspect is the next width to try: heights of 100 and 300 with k
        // = 1 give 200.
        int32_t x = int32_t(RoundToEven(double(hA + hB) * k) / 2);
        int32_t hN = ComputePlasticSize(0, x);
        int32_t wN = ComputePlasticSize(1, hN);
        // Landing on the width of either end would not narrow the search, so the middle of the two
        // widths is tried instead.
        if (wN == wA || wN == wB) {
            x = int32_t((int64_t(wA) + wB) / 2);
            hN = ComputePlasticSize(0, x);
            wN = ComputePlasticSize(1, hN);
        }
        // The end further from the aspect is replaced, and on a tie it is B.
        if (error(wA, hA) > error(wB, hB)) {
            wA = wN;
            hA = hN;
        } else {
            wB = wN;
            hB = hN;
        }
    }
    // End B is the result, and the values passed in are a lower limit for it.
    width = std::max(width, wB);
    height = std::max(height, hB);
}

YPoint YControl::GetWorkAreaSize() {
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    if (!system) return {};
    const YRect area = root ? system->GetMonitorWorkArea(*root) : system->GetWorkAreaAtPoint(nullptr);
    double s = root ? YWindowSystem::ScaleOf(*root) : 1.0;
    // The negated test also catches NaN, which would pass a plain s <= 0.
    if (!(s > 0) || !std::isfinite(s)) s = 1.0;
    return {int32_t(std::lround(double(area.Width()) / s)), int32_t(std::lround(double(area.Height()) / s))};
}

// The bits of borders are 1 left, 2 right, 4 top and 8 bottom. A maximized window starts no drag,
// and resizeDragBorders then stays as it was.
void YControl::BeginResizeDrag(YPoint at, uint8_t borders) {
    ReleaseCaptureUpwards();
    if (hoverChild) {
        YControl* hovered = hoverChild;
        hoverChild = nullptr;
        hovered->EndHover();
    }
    const YPoint shown = GetEffectiveSize();
    // Keeps the dragged edge at a fixed distance from the mouse: pressed at x = 195 in a window
    // 200 wide, the offset is 5, and moving to x = 245 later gives a width of 250.
    grabOffset = {borders & 0x03 ? shown.x - at.x : 0, borders & 0x0C ? shown.y - at.y : 0};
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    if (root && root->Has(YControlFlag::HasNativeWindow) && system && system->IsMaximized(*root)) return;
    if (Has(YControlFlag::HasNativeWindow) && system) {
        const YRect r = system->GetWindowRect(*this);
        // The frame is computed from position, so it is first brought in line with where the
        // native window really is.
        if (!r.IsEmpty()) position = {r.x1, r.y1};
    }
    resizeDragBorders = borders;
    ComputeDragFrame(at);
    if (system && !(system->GetKind() & 0x02))
        system->DrawDragFrame(*this, resizeDragFrame.x, resizeDragFrame.y, resizeDragFrame.width,
                              resizeDragFrame.height, true);
    Set(YControlFlag::WindowDragActive);
    BuildCapturePath(root && root->Has(YControlFlag::HasNativeWindow));
}

// Works from position and size, not from the previous frame, so steps of a drag do not add up
// rounding or clamping.
void YControl::ComputeDragFrame(YPoint at) {
    resizeDragFrame.x = position.x;
    resizeDragFrame.y = position.y;
    auto axis = [](bool lower, bool upper, int32_t pos, int32_t point, int32_t current, int32_t minimal,
                   int32_t maximal, bool resizable, int32_t grab, int32_t& frameAt, int32_t& frameLength) {
        int32_t length = current;
        if (lower) {
            frameAt = pos + point;
            length = current - point;
            if (length < minimal) {
                // Stops the moving edge so that the opposite one stays put. With pos 100, length
                // 200, minimum 150 and the mouse at 80, the length would be 120, so the frame
                // starts at 150 and still ends at 300.
                frameAt = pos + current - minimal;
                length = minimal;
            }
        } else if (upper) {
            length = grab + point;
        }
        // The maximal extent: a direction that may not be resized keeps its
        // minimal length.
        const int32_t extent = resizable ? maximal : minimal;
        // The minimum is applied last and wins over a smaller maximum.
        frameLength = std::max(std::min(length, extent), minimal);
    };
    axis(resizeDragBorders & 0x01, resizeDragBorders & 0x02, position.x, at.x, size.x, minimalSize.x,
         maximalSize.x, Has(YControlFlag::ResizableX), grabOffset.x, resizeDragFrame.x,
         resizeDragFrame.width);
    axis(resizeDragBorders & 0x04, resizeDragBorders & 0x08, position.y, at.y, size.y, minimalSize.y,
         maximalSize.y, Has(YControlFlag::ResizableY), grabOffset.y, resizeDragFrame.y,
         resizeDragFrame.height);
}

// LaidOut is off during the measuring, so the SetSize calls on the way start no layout. With grow
// set, the control ends no smaller than it was before, except where SetSize holds a window to the
// work area.
void YControl::GrowToMinimalSize(bool grow) {
    const YPoint before = GetEffectiveSize();
    if (Has(YControlFlag::GrowToMinimal)) size = {};
    Clear(YControlFlag::MinimalSizeValid);
    YControl* window = root ? root : this;
    const bool laidOut = window->Has(YControlFlag::LaidOut);
    window->Clear(YControlFlag::LaidOut);
    ComputeMinimalSize();
    if (grow) {
        const YPoint now = GetEffectiveSize();
        SetSize(std::max(before.x, now.x), std::max(before.y, now.y));
    }
    window->Set(YControlFlag::LaidOut, laidOut);
}

// --- Window move and resize by mouse ---

int32_t YControl::HandleUnclaimedInput(YInputEvent& event) {
    if (!IsRoot() || event.Type != kLeftDown) return 0;
    const YPoint at{event.X, event.Y};
    if (!IsCollapsed() && (Has(YControlFlag::ResizableX) || Has(YControlFlag::ResizableY))) {
        // Borders are tested before moving, so a press on a resizable edge resizes even where
        // dragging would move the window. The return value 1 claims the press.
        const uint8_t borders = HitTestResizeBorder(at);
        if (borders) {
            BeginResizeDrag(at, borders);
            return 1;
        }
    }
    if (!Has(YControlFlag::DragMovesWindow) || Has(YControlFlag::HostAttached)) return 0;
    if (Has(YControlFlag::DragOnlyOnCaption) &&
        !GetStyleInstance().IsOverCaption(*this, {at.x - totalPosition.x, at.y - totalPosition.y}))
        return 0;
    ReleaseCaptureUpwards();
    BeginWindowMove(at);
    return 1;
}

void YControl::BeginWindowMove(YPoint at) {
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    if (root && root->Has(YControlFlag::HasNativeWindow) && system && system->IsMaximized(*root)) return;
    if (Has(YControlFlag::HasNativeWindow) && system) {
        const YRect r = system->GetWindowRect(*this);
        if (!r.IsEmpty()) position = {r.x1, r.y1};
    }
    if (system && system->BeginNativeMove(*this)) return;
    // When the system does not run the move itself, the frame's x and y hold the grab point
    // instead of a frame position. TrackWindowDrag subtracts it from the cursor: grabbed at (15,
    // 8) with the cursor at (515, 308), the window goes to (500, 300).
    resizeDragFrame.x = at.x;
    resizeDragFrame.y = at.y;
    Set(YControlFlag::WindowMoveActive);
    Set(YControlFlag::WindowDragActive);
    BuildCapturePath(true);
}

void YControl::ApplyDragFrame() {
    YPoint adjusted;
    AdjustDragSize(adjusted, {resizeDragFrame.width, resizeDragFrame.height});
    // A window in a host's window keeps its place: the host owns it.
    if (Has(YControlFlag::HostAttached)) {
        SetSize(adjusted.x, adjusted.y);
        return;
    }
    position = {resizeDragFrame.x, resizeDragFrame.y};
    Resize(adjusted.x, adjusted.y);
    ApplyWindowGeometry();
}

bool YControl::TrackWindowDrag(YPoint at) {
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    const bool native = Has(YControlFlag::HasNativeWindow) && system;
    if (Has(YControlFlag::WindowMoveActive)) {
        const YPoint cursor = native ? system->GetCursorScreenPos() : YPoint{};
        const YPoint moved{cursor.x - resizeDragFrame.x, cursor.y - resizeDragFrame.y};
        if (native) system->SetPosition(*root, moved);
        return true;
    }
    if (resizeDragBorders == 0) return false;
    const bool rootNative = root && root->Has(YControlFlag::HasNativeWindow) && system;
    if (!system || (system->GetKind() & 0x02)) {
        ComputeDragFrame(at);
        ApplyDragFrame();
    } else {
        YPoint adjusted;
        if (rootNative) {
            AdjustDragSize(adjusted, {resizeDragFrame.width, resizeDragFrame.height});
            // The old frame is taken away before ComputeDragFrame overwrites the numbers that tell
            // where it is.
            system->DrawDragFrame(*this, resizeDragFrame.x, resizeDragFrame.y, adjusted.x, adjusted.y, false);
        }
        ComputeDragFrame(at);
        if (rootNative) {
            AdjustDragSize(adjusted, {resizeDragFrame.width, resizeDragFrame.height});
            system->DrawDragFrame(*this, resizeDragFrame.x, resizeDragFrame.y, adjusted.x, adjusted.y, true);
        }
    }
    return true;
}

bool YControl::EndWindowDrag(YPoint at) {
    if (Has(YControlFlag::WindowMoveActive)) {
        Clear(YControlFlag::WindowMoveActive);
        Clear(YControlFlag::WindowDragActive);
        ReleaseCaptureUpwards();
        return true;
    }
    if (resizeDragBorders == 0) return false;
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    YPoint adjusted;
    if (system && !(system->GetKind() & 0x02) && Has(YControlFlag::HasNativeWindow)) {
        AdjustDragSize(adjusted, {resizeDragFrame.width, resizeDragFrame.height});
        system->DrawDragFrame(*this, resizeDragFrame.x, resizeDragFrame.y, adjusted.x, adjusted.y, false);
    }
    // The release point counts too, so the frame is computed once more. resizeDragBorders can be
    // zeroed only afterwards, since ComputeDragFrame reads it.
    ComputeDragFrame(at);
    ApplyDragFrame();
    InvalidateControl();
    if (root && root->Has(YControlFlag::LaidOut) && root->Has(YControlFlag::HasNativeWindow) && system) {
        root->FlushPendingRepaint();
        system->UpdateWindow(*root);
    }
    resizeDragBorders = 0;
    Clear(YControlFlag::WindowDragActive);
    ReleaseCaptureUpwards();
    return true;
}
