#include <algorithm>
#include <cmath>
#include <vector>

#include "gui/YControl.h"
#include "gui/YGUIBasics.h"
#include "gui/YManualGenerator.h"
#include "gui/YWindowPainter.h"
#include "gui/YWindowSystem.h"
#include "gui/YWindows.h"

namespace {

YPoint Max(YPoint a, YPoint b) noexcept {
    return {std::max(a.x, b.x), std::max(a.y, b.y)};
}

bool ContainsFocus(const YControl& control, const YControl* focus) {
    if (!focus) return false;
    for (const YControl* c = focus; c; c = c->GetParent())
        if (c == &control) return true;
    return false;
}

} // namespace

void YControl::SetParent(YControl* newParent) {
    if (newParent == parent) return;
    if (parent && parent->clientLayoutControl == this) {
        parent->clientLayoutControl = nullptr;
        Clear(YControlFlag::LayoutManaged);
    }
    ReleaseStyleData();
    if (parent) YGUIBasics::RemoveFirst(parent->children, this);
    parent = newParent;
    if (newParent) {
        root = newParent->root;
        newParent->children.Add(this);
    } else {
        root = this;
    }
    root->PropagateRoot();
    root->focusControl = nullptr;
    root->offsetInParent = {};
    root->ClearInputPaths();
    root->defaultButtons.RemoveAll();
    root->MarkAcceptsFiles();
}

void YControl::PropagateRoot() {
    for (YControl* child : children) {
        child->root = root;
        child->PropagateRoot();
    }
}

bool YControl::MarkAcceptsFiles() {
    std::vector<const YControl*> stack;
    for (int32_t i = children.Count() - 1; i >= 0; --i) stack.push_back(children[i]);
    bool found = false;
    while (!stack.empty() && !found) {
        const YControl* c = stack.back();
        stack.pop_back();
        if (c->Has(YControlFlag::AcceptsFiles)) found = true;
        for (int32_t i = c->children.Count() - 1; i >= 0; --i) stack.push_back(c->children[i]);
    }
    if (!found) return false;
    for (YControl* r = root; r; r = r->root == r ? nullptr : r->root) {
        r->Set(YControlFlag::AcceptsFiles);
        if (r->root == r) break;
    }
    return true;
}

void YControl::LinkTabRing() {
    YControl* previous = this;
    std::vector<YControl*> stack;
    for (int32_t i = children.Count() - 1; i >= 0; --i) stack.push_back(children[i]);
    while (!stack.empty()) {
        YControl* c = stack.back();
        stack.pop_back();
        previous->tabNext = c;
        c->tabPrevious = previous;
        previous = c;
        for (int32_t i = c->children.Count() - 1; i >= 0; --i) stack.push_back(c->children[i]);
    }
    previous->tabNext = this;
    tabPrevious = previous;
}

void YControl::ReleaseCaptureUpwards() {
    YControl* top = this;
    for (YControl* c = this; c; c = c->parent) {
        c->captureChild = nullptr;
        top = c;
    }
    if (top->Has(YControlFlag::HasNativeWindow))
        if (YWindowSystem* system = YGUIBasics::InstalledWindowSystem()) system->SetCapture(*top, false);
}

bool YControl::DeleteChildren(int32_t first) {
    if (captureChild && !IsRoot()) ReleaseCaptureUpwards();
    if (clientLayoutControl) {
        clientLayoutControl->Clear(YControlFlag::LayoutManaged);
        clientLayoutControl = nullptr;
    }
    if (first == 0) {
        Clear(YControlFlag::StyleDataAttached);
        if (root && root->windowPainter) root->windowPainter->ControlGone(this);
    }
    bool focusDeleted = false;
    // Taken before any deletion: each one clears the window's focus.
    const YControl* focus = root ? root->focusControl : nullptr;
    while (children.Count() > first) {
        YControl* child = children[first];
        if (first != 0 && child->Has(YControlFlag::KeepOnClear)) {
            ++first;
            continue;
        }
        if (captureChild == child && !child->captureChild) ReleaseCaptureUpwards();
        if (ContainsFocus(*child, focus)) focusDeleted = true;
        child->DeleteChildren(0);
        delete child;
    }
    if (root) root->focusControl = nullptr;
    offsetInParent = {};
    ClearInputPaths();
    defaultButtons.RemoveAll();
    return focusDeleted;
}

int32_t YControl::CountDescendants() const {
    int32_t count = children.Count();
    for (const YControl* child : children) count += child->CountDescendants();
    return count;
}

void YControl::SortChildren() {
    std::stable_sort(children.begin(), children.end(),
                     [](const YControl* a, const YControl* b) { return a->sortKey < b->sortKey; });
}

void YControl::SetClientLayoutControl(YControl* child) {
    if (child == clientLayoutControl) return;
    if (clientLayoutControl) clientLayoutControl->Clear(YControlFlag::LayoutManaged);
    clientLayoutControl = child;
    if (child) child->Set(YControlFlag::LayoutManaged);
}

YString YManualGenerator::GetControlPath(const YControl& control, int32_t maximalLength) {
    std::vector<YString> parts;
    for (const YControl* c = &control; c; c = c->GetParent()) {
        if (c->GetId().IsEmpty()) continue;
        parts.push_back(c->GetId().Mid(0, maximalLength));
    }
    YString path;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (!path.IsEmpty()) path.Append(YString::Static("_"));
        path.Append(*it);
    }
    return path;
}

void YControl::SetStyle(YStyle* newStyle) {
    if (root && root->style == newStyle) return;
    ReleaseStyleData();
    (root ? root : this)->style = newStyle;
    InvalidateMinimalSize();
}

void YControl::CopyStyleFrom(const YControl* other) {
    if (!other) return;
    YStyle* otherStyle = other->root ? other->root->style : other->style;
    if ((root ? root->style : style) == otherStyle) return;
    ReleaseStyleData();
    (root ? root : this)->style = otherStyle;
    InvalidateMinimalSize();
}

void YControl::ComputeMinimalSize() {
    // Without a style every scale, border and content operation of the style
    // instance is the identity at the window's scale factor.
    const double scale = root ? YWindowSystem::ScaleOf(*root) : 1.0;
    auto scaled = [scale](int32_t v) { return int32_t(std::lround(double(v) * scale)); };
    MeasureMinimalSize();
    for (YControl* child : children) child->ComputeMinimalSize();
    YPoint content;
    bool freePlacement = true;
    if (minimalClientSize.x != 0) content.x = std::max({0, content.x, scaled(minimalClientSize.x)});
    if (minimalClientSize.y != 0) content.y = std::max({0, content.y, scaled(minimalClientSize.y)});
    if (Has(YControlFlag::MeasureLayouts) && clientLayoutControl &&
        clientLayoutControl->Has(YControlFlag::Visible)) {
        YControl& c = *clientLayoutControl;
        if (!c.Has(YControlFlag::Plastic)) {
            const YPoint measured = c.collapsed ? c.collapsedSize : c.minimalSize;
            content = Max(content, measured);
        } else {
            // Fixed height, plastic width (A), or fixed width, plastic height
            // (B): the one that grows the content less wins, B on a tie.
            const int32_t heightA = std::max(content.y, c.minimalSize.y);
            const int32_t widthA = std::max(content.x, c.ComputePlasticSize(1, heightA));
            const int32_t widthB = std::max(content.x, c.minimalSize.x);
            const int32_t heightB = std::max(content.y, c.ComputePlasticSize(0, widthB));
            auto growth = [&](int32_t w, int32_t h) {
                return std::max(0, w - content.x) + std::max(0, h - content.y);
            };
            content = growth(widthA, heightA) < growth(widthB, heightB) ? YPoint{widthA, heightA}
                                                                        : YPoint{widthB, heightB};
        }
        content.x += 2 * c.effectiveLayoutBorder.x;
        content.y += 2 * c.effectiveLayoutBorder.y;
        freePlacement = false;
    }
    YPoint decorationBound;
    for (const YControl* child : children)
        if (child->Has(YControlFlag::Visible) && child->Has(YControlFlag::Decoration))
            decorationBound = child->minimalSize;
    if (Has(YControlFlag::ChildrenExtent))
        for (const YControl* child : children) {
            if (!child->Has(YControlFlag::Visible) || child->Has(YControlFlag::LayoutManaged) ||
                child->Has(YControlFlag::OverlayControl))
                continue;
            const YPoint shown = child->GetEffectiveSize();
            content = Max(content, {child->position.x + shown.x, child->position.y + shown.y});
            freePlacement = false;
        }
    content = Max(content, GetPreferredSize());
    (void)freePlacement;
    YPoint result = content;
    if (collapsed) result = Max(result, collapsedSize);
    result = Max(result, decorationBound);
    AdjustMinimalSize(result);
    if (maximalSize.x != kNoBound) result.x = std::min(result.x, scaled(maximalSize.x));
    if (maximalSize.y != kNoBound) result.y = std::min(result.y, scaled(maximalSize.y));
    if (Has(YControlFlag::AutoMinimalWidth) && !Has(YControlFlag::FixedSize)) minimalSize.x = result.x;
    if (Has(YControlFlag::AutoMinimalHeight) && !Has(YControlFlag::FixedSize)) minimalSize.y = result.y;
    if (Has(YControlFlag::MinimalSizeIsRatio)) layoutRatio = minimalSize;
    if (Has(YControlFlag::GrowToMinimal)) {
        int32_t w = Has(YControlFlag::ForceMinimalWidth) ? minimalSize.x : std::max(size.x, minimalSize.x);
        int32_t h = Has(YControlFlag::ForceMinimalHeight) ? minimalSize.y : std::max(size.y, minimalSize.y);
        if (IsRoot() && !Has(YControlFlag::NoResizableQuery) && Has(YControlFlag::AskResizable)) {
            const uint8_t resizable = GetResizable();
            if (!(resizable & 0x01)) w = minimalSize.x;
            if (!(resizable & 0x02)) h = minimalSize.y;
        }
        if (w != size.x || h != size.y) {
            const YPoint before = GetEffectiveSize();
            size = {w, h};
            OnSizeChanged(before, GetEffectiveSize());
        }
    }
    Set(YControlFlag::MinimalSizeValid);
}

void YControl::UpdateLayout() {
    if (!root || !root->Has(YControlFlag::LaidOut)) return;
    if (IsRoot()) {
        Relayout();
    } else if (Has(YControlFlag::Visible)) {
        InvalidateControl();
        ArrangeTree();
    }
}

void YControl::InvalidateMinimalSize() {
    if (Has(YControlFlag::GrowToMinimal)) size = {};
    if (!root || !root->Has(YControlFlag::LaidOut)) {
        ComputeMinimalSize();
        return;
    }
    Clear(YControlFlag::MinimalSizeValid);
    UpdateLayout();
}

void YControl::ResetClientLayoutSizes() {
    if (Has(YControlFlag::LayoutManaged) && Has(YControlFlag::GrowToMinimal)) size = {};
    for (YControl* child : children) child->ResetClientLayoutSizes();
}

void YControl::Rescale(double oldFactor, double newFactor) {
    ResetInputPaths();
    ReleaseStyleData();
    const double ratio = newFactor / oldFactor;
    const YPoint before = GetEffectiveSize();
    const YPoint scaled{int32_t(double(before.x) * ratio), int32_t(double(before.y) * ratio)};
    if (Has(YControlFlag::HasNativeWindow))
        if (YWindowSystem* system = YGUIBasics::InstalledWindowSystem()) {
            const YRect r = system->GetWindowRect(*this);
            if (!r.IsEmpty()) position = {r.x1, r.y1};
        }
    size = scaled;
    Clear(YControlFlag::MinimalSizeValid);
    if (root && root->Has(YControlFlag::LaidOut)) {
        if (IsRoot())
            Relayout();
        else if (Has(YControlFlag::Visible)) {
            InvalidateControl();
            ArrangeTree();
        }
    }
    OnSizeChanged(before, GetEffectiveSize());
}

void YControl::Relayout() {
    if (Has(YControlFlag::Relayouting)) return;
    Set(YControlFlag::Relayouting);
    ComputeMinimalSize();
    if (Has(YControlFlag::AskResizable)) {
        const uint8_t resizable = GetResizable();
        Set(YControlFlag::ResizableX, (resizable & 0x01) != 0);
        Set(YControlFlag::ResizableY, (resizable & 0x02) != 0);
    }
    totalPosition = {};
    const YPoint shown = GetEffectiveSize();
    visibleRect = {0, 0, shown.x - 1, shown.y - 1};
    clientRect = visibleRect;
    ArrangeTree();
    Set(YControlFlag::LaidOut);
    Clear(YControlFlag::Relayouting);
    if (Has(YControlFlag::HasNativeWindow))
        if (YWindowSystem* system = YGUIBasics::InstalledWindowSystem()) system->PublishSizeLimits(*this);
    InvalidateControl();
}

void YControl::ArrangeTree() {
    for (YControl* child : children) {
        const YPoint origin = ChildOrigin(*child);
        child->totalPosition = {totalPosition.x + origin.x, totalPosition.y + origin.y};
        const YPoint shown = child->GetEffectiveSize();
        // The child's rectangle cut by the parent's visible one, in the
        // child's coordinates.
        YRect r{std::max(0, visibleRect.x1 - origin.x), std::max(0, visibleRect.y1 - origin.y),
                std::min(shown.x - 1, visibleRect.x2 - origin.x),
                std::min(shown.y - 1, visibleRect.y2 - origin.y)};
        if (r.IsEmpty() || !child->Has(YControlFlag::Visible)) r = YRect{};
        child->visibleRect = r;
        child->clientRect = {0, 0, shown.x - 1, shown.y - 1};
        child->Set(YControlFlag::Arranged);
        child->ArrangeTree();
    }
    Set(YControlFlag::Arranged);
}

void YControl::EndHover() {
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    if (IsRoot() && Has(YControlFlag::HasNativeWindow) && system) system->TrackMouseLeave(*this, false);
    if (hoverChild) {
        YControl* child = hoverChild;
        hoverChild = nullptr;
        child->EndHover();
    }
    Clear(YControlFlag::Hovered);
    captureChild = nullptr;
    if (parent && parent->hoverChild == this) parent->hoverChild = nullptr;
    YInputEvent event;
    event.Control = root;
    event.Type = kMouseLeave;
    if (root && root->Has(YControlFlag::HasNativeWindow) && system) {
        const YPoint p = system->GetCursorClientPos(*root);
        event.X = p.x;
        event.Y = p.y;
        event.Modifiers = system->GetModifierKeys();
    }
    OnEvent(event);
}

void YControl::ResetInputPaths() {
    EndHover();
    if (hoverChild) {
        YControl* child = hoverChild;
        hoverChild = nullptr;
        child->EndHover();
    }
    focusControl = nullptr;
    focusChild = nullptr;
}

void YControl::ResetForStyleChange() {
    ResetInputPaths();
    if (YWindowSystem* system = YGUIBasics::InstalledWindowSystem()) system->NotifyWindowReset(*this);
    ReleaseStyleData();
    ResetClientLayoutSizes();
    Clear(YControlFlag::MinimalSizeValid);
}

void YControl::HideWindow() {
    for (YControl* owned : ownedWindows) owned->HideWindow();
    if (Has(YControlFlag::Visible)) {
        OnWindowHidden();
        Clear(YControlFlag::Shown);
        YWindows* windows = YWindows::Get();
        if (windows && windows->runsOwnMessageLoop && !windows->AnyWindowVisible())
            if (YWindowSystem* system = YGUIBasics::InstalledWindowSystem()) system->Quit();
    }
    OnWindowClosed();
}

void YControl::CloseNativeWindows() {
    for (YControl* owned : ownedWindows) owned->CloseNativeWindows();
    if (!Has(YControlFlag::ShownAsWindow)) {
        HideWindow();
    } else if (!Has(YControlFlag::Modeless)) {
        if (Has(YControlFlag::HasNativeWindow))
            if (YWindowSystem* system = YGUIBasics::InstalledWindowSystem())
                system->PostUserMessage(*this, 2);
    } else if (Has(YControlFlag::HasNativeWindow)) {
        modalResult = 2;
        HideWindow();
    }
}

void YControl::DestroyNativeWindow() {
    if (!Has(YControlFlag::HasNativeWindow)) return;
    Clear(YControlFlag::HasNativeWindow);
    if (YWindows* windows = YWindows::Get()) {
        windows->RemoveWindow(this);
        if (ownerWindow) YGUIBasics::RemoveFirst(ownerWindow->ownedWindows, this);
        if (YWindowSystem* system = windows->GetWindowSystem()) system->DestroyNativeWindow(*this);
    }
}

YControl* YControl::FindControlAt(YPoint point, YPoint* local) {
    const YPoint shown = GetEffectiveSize();
    if (point.x < 0 || point.y < 0 || point.x >= shown.x || point.y >= shown.y) return nullptr;
    // The first child under the point, in children order, wins.
    for (YControl* child : children) {
        if (!child->Has(YControlFlag::Visible) || !child->Has(YControlFlag::HitTestable) ||
            child->Has(YControlFlag::MouseTransparent))
            continue;
        const YPoint origin = ChildOrigin(*child);
        if (YControl* hit = child->FindControlAt({point.x - origin.x, point.y - origin.y}, local)) return hit;
    }
    if (local) *local = point;
    return this;
}

int32_t YControl::Deliver(YControl* target, YInputEvent& event, YPoint local) {
    // The target first, then each ancestor in its own coordinates.
    YPoint at = local;
    for (YControl* c = target; c; c = c->parent) {
        event.X = at.x;
        event.Y = at.y;
        YInputEventRecord copy{nullptr, event};
        c->inputEvent.ExecuteImmediately(copy);
        if (const int32_t answer = c->OnEvent(event)) return answer;
        if (c->parent) {
            const YPoint origin = c->parent->ChildOrigin(*c);
            at = {at.x + origin.x, at.y + origin.y};
        }
        if (c == this) break;
    }
    event.X = at.x;
    event.Y = at.y;
    return HandleUnclaimedInput(event);
}

int32_t YControl::DispatchEvent(YInputEvent& event) {
    const YPoint point{event.X, event.Y};
    const bool pointer = event.Type <= kMouseWheel;
    if (!pointer) {
        YControl* target = focusControl ? focusControl : this;
        return Deliver(target, event, {0, 0});
    }
    // The control that holds the capture gets every pointer event.
    YControl* target = nullptr;
    YPoint local = point;
    if (captureChild) {
        target = this;
        while (target->captureChild) {
            YControl* next = target->captureChild;
            const YPoint origin = target->ChildOrigin(*next);
            local = {local.x - origin.x, local.y - origin.y};
            target = next;
        }
    } else {
        target = FindControlAt(point, &local);
    }
    if (!target) return HandleUnclaimedInput(event);
    const bool press =
        event.Type <= kMiddleDown || (event.Type >= kLeftDoubleClick && event.Type <= kMiddleDoubleClick);
    if (press && !captureChild) {
        for (YControl* c = target; c && c != this; c = c->parent) c->parent->captureChild = c;
        if (Has(YControlFlag::HasNativeWindow))
            if (YWindowSystem* system = YGUIBasics::InstalledWindowSystem()) system->SetCapture(*this, true);
    }
    if (event.Type == kLeftDown || event.Type == kLeftDoubleClick) target->Set(YControlFlag::LeftPressed);
    if (event.Type == kLeftUp) target->Clear(YControlFlag::LeftPressed);
    const int32_t answer = Deliver(target, event, local);
    const bool release = event.Type >= kLeftUp && event.Type <= kMiddleUp;
    if (release && (event.Modifiers & (kModifierLeft | kModifierMiddle | kModifierRight)) == 0 &&
        captureChild)
        target->ReleaseCaptureUpwards();
    return answer;
}
