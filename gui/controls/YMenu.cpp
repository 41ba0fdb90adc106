#include "gui/controls/YMenu.h"

#include <algorithm>

#include "graphics/YDrawer.h"
#include "graphics/YLabelContent.h"
#include "gui/controls/YScrollBar.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YWindowPainter.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindowsModule.h"

namespace YMenuDetail {

constexpr int32_t kVkReturn = 13, kVkEscape = 27, kVkUp = 38, kVkDown = 40;
constexpr int32_t kMinimalWidth = 100, kMinimalRowHeight = 20, kSeparatorHeight = 7, kCheckColumn = 18;
constexpr int32_t kCursorLink = 4, kCursorNo = 5;
// Stand-in faces until the style paints menus: one that the style's text
// colour reads on, dark under light text and light under dark text.
constexpr uint32_t kDarkFace = 0xFF1E232Cu, kLightFace = 0xFFF2F2F2u, kFrame = 0xFF808080u,
                   kCurrent = 0xFF3070C0u;

bool IsLight(uint32_t colour) {
    return std::max({(colour >> 16) & 0xFFu, (colour >> 8) & 0xFFu, colour & 0xFFu}) >= 128;
}

YControl* ContextOf(YControl* owner) {
    YWindowsModule* module = owner ? owner->GetModule() : nullptr;
    return module ? module->GetContextControl() : nullptr;
}

} // namespace YMenuDetail

YMenu::YMenu(YControl* owner, const YString& menuId)
    : YListBox(YMenuDetail::ContextOf(owner), menuId), items(new YArray<YListItem*>), source(items, true) {
    YControl* ownerWindow = owner && !owner->Has(YControlFlag::ContextRecord) ? owner->GetRoot() : nullptr;
    OpenWindow(ownerWindow, YString(), true, {}, {1, 1}, false);
    Clear(YControlFlag::MoveToScreenCenter);
    Clear(YControlFlag::AutoSaveState);
    Set(YControlFlag::CloseOnDeactivate);
    Set(YControlFlag::ActivateOnMouse);
    Clear(YControlFlag::DragOnlyOnCaption);
    captionType = 0;
    GetScrollBar()->SetVisible(false);
    minVisibleRows = 0;
    controlType = 23;
}

YMenu::~YMenu() = default;

void YMenu::AddItem(YListItem* item) {
    items->Add(item);
}

void YMenu::AddSeparator() {
    YListItem* line = YListItem::FromTextAndIcon(YString(), -1, -1, false);
    line->enabled = false;
    separators.Add(line);
    items->Add(line);
}

bool YMenu::IsSeparator(int32_t index) const {
    for (YListItem* line : separators)
        if (line == (*items)[index]) return true;
    return false;
}

void YMenu::MeasureRows() {
    rowHeight = YMenuDetail::kMinimalRowHeight;
    rowsWidth = YMenuDetail::kMinimalWidth;
    YWindowPainter* painter = GetWindowPainter();
    YDrawer* drawer = painter ? painter->CreatePaintContextDrawer(*this) : nullptr;
    if (!drawer) return;
    for (int32_t i = 0; i < Count(); ++i) {
        if (IsSeparator(i)) continue;
        YListItem* item = (*items)[i];
        int32_t w = 0, h = 0;
        YLabelContent::WritableOf(item->label).Measure(*drawer, w, h);
        rowHeight = std::max(rowHeight, h + 4);
        rowsWidth = std::max(rowsWidth, w + YMenuDetail::kCheckColumn + 8);
    }
    painter->DestroyPaintContextDrawer(*this, drawer);
}

YPoint YMenu::GetPreferredSize() {
    MeasureRows();
    int32_t height = 0;
    for (int32_t i = 0; i < Count(); ++i)
        height += IsSeparator(i) ? YMenuDetail::kSeparatorHeight : rowHeight;
    return {rowsWidth + 2, std::max(height, rowHeight) + 2};
}

int32_t YMenu::HitTest(YPoint at) const noexcept {
    if (at.x < clientRect.x1 || at.x > clientRect.x2) return -1;
    int32_t top = clientRect.y1 + 1;
    for (int32_t i = 0; i < Count(); ++i) {
        const int32_t h = IsSeparator(i) ? YMenuDetail::kSeparatorHeight : rowHeight;
        if (at.y >= top && at.y < top + h) return i;
        top += h;
    }
    return -1;
}

void YMenu::SetCurrent(int32_t index) {
    if (index == current) return;
    current = index;
    InvalidateControl();
}

void YMenu::MoveCurrent(int32_t step) {
    const int32_t n = Count();
    int32_t at = current;
    for (int32_t tries = 0; tries < n; ++tries) {
        at = at < 0 ? (step > 0 ? 0 : n - 1) : (at + step + n) % n;
        if ((*items)[at]->enabled) {
            SetCurrent(at);
            return;
        }
    }
}

void YMenu::ChooseCurrentItem() {
    if (current < 0 || current >= Count() || !(*items)[current]->enabled) return;
    chosenEntry = (*items)[current];
    resultId = chosenEntry->value;
    chosenEntry->rowEvent.Post(YControlRecord{nullptr, this, chosenEntry});
    CloseWithResult(1);
}

int32_t YMenu::OnEvent(YInputEvent& event) {
    switch (event.Type) {
    case kKeyDown:
        switch (event.KeyCode) {
        case YMenuDetail::kVkUp:
            MoveCurrent(-1);
            return 1;
        case YMenuDetail::kVkDown:
            MoveCurrent(1);
            return 1;
        case YMenuDetail::kVkReturn:
            ChooseCurrentItem();
            return 1;
        case YMenuDetail::kVkEscape:
            CloseWithResult(2);
            return 1;
        default:
            break;
        }
        break;
    case kMouseMove: {
        const int32_t at = HitTest({event.X, event.Y});
        if (at >= 0 && (*items)[at]->enabled) SetCurrent(at);
        return 1;
    }
    case kWindowActivated:
        // The grab brings the presses outside the menu here, so that a
        // click anywhere else closes it even where no focus moves.
        if (YWindowSystem* system = YGUIBasics::InstalledWindowSystem()) system->SetCapture(*this, true);
        break;
    case kLeftDown:
    case kRightDown:
    case kMiddleDown:
        if (event.X < 0 || event.Y < 0 || event.X >= size.x || event.Y >= size.y) CloseWithResult(2);
        // The press only aims; the release chooses.
        return 1;
    case kLeftUp: {
        const int32_t at = HitTest({event.X, event.Y});
        if (at >= 0 && (*items)[at]->enabled) {
            SetCurrent(at);
            ChooseCurrentItem();
        }
        return 1;
    }
    default:
        break;
    }
    return YListBox::OnEvent(event);
}

int32_t YMenu::GetMouseCursor(YPoint at, const YBitmap*& custom) {
    custom = nullptr;
    return HitTest(at) >= 0 ? YMenuDetail::kCursorLink : YMenuDetail::kCursorNo;
}

void YMenu::PrepareAtCursor() {
    const YPoint p = Has(YControlFlag::HasNativeWindow) ? GetCursorScreenPosition() : YPoint{};
    SetPositionInWorkArea(p);
    ComputeMinimalSize();
    SetPositionInWorkArea(p);
    chosenEntry = nullptr;
    resultId = -1;
    current = -1;
}

int32_t YMenu::ShowModal() {
    PrepareAtCursor();
    YListBox::ShowModal();
    return resultId != -1 ? 1 : 2;
}

void YMenu::ShowModeless() {
    PrepareAtCursor();
    YListBox::ShowModeless();
}

void YMenu::Paint(YDrawer& drawer) {
    const YRect r = clientRect;
    const uint32_t text = GetStyleInstance().GetColor(0, *this, 0);
    drawer.FillRectangle(r, YMenuDetail::IsLight(text) ? YMenuDetail::kDarkFace : YMenuDetail::kLightFace,
                         YMixingMode::Copy);
    drawer.FillRectangle({r.x1, r.y1, r.x2, r.y1}, YMenuDetail::kFrame, YMixingMode::Copy);
    drawer.FillRectangle({r.x1, r.y2, r.x2, r.y2}, YMenuDetail::kFrame, YMixingMode::Copy);
    drawer.FillRectangle({r.x1, r.y1, r.x1, r.y2}, YMenuDetail::kFrame, YMixingMode::Copy);
    drawer.FillRectangle({r.x2, r.y1, r.x2, r.y2}, YMenuDetail::kFrame, YMixingMode::Copy);
    int32_t top = r.y1 + 1;
    for (int32_t i = 0; i < Count(); ++i) {
        YListItem* item = (*items)[i];
        if (IsSeparator(i)) {
            const int32_t y = top + YMenuDetail::kSeparatorHeight / 2;
            drawer.FillRectangle({r.x1 + 4, y, r.x2 - 4, y}, YMenuDetail::kFrame, YMixingMode::Copy);
            top += YMenuDetail::kSeparatorHeight;
            continue;
        }
        const YRect row{r.x1 + 1, top, r.x2 - 1, top + rowHeight - 1};
        if (i == current) drawer.FillRectangle(row, YMenuDetail::kCurrent, YMixingMode::Copy);
        if (item->checkState != 0) {
            // A check mark: two strokes of a tick in the check column.
            const int32_t cx = row.x1 + 5, cy = (row.y1 + row.y2) / 2;
            for (int32_t k = 0; k < 3; ++k)
                drawer.FillRectangle({cx + k, cy + k, cx + k + 1, cy + k + 1}, text, YMixingMode::Copy);
            for (int32_t k = 0; k < 6; ++k)
                drawer.FillRectangle({cx + 3 + k, cy + 1 - k, cx + 4 + k, cy + 2 - k}, text,
                                     YMixingMode::Copy);
        }
        const YRect labelBox{row.x1 + YMenuDetail::kCheckColumn, row.y1 + 2, row.x2 - 4, row.y2 - 2};
        const YRect saved = drawer.GetClipRect();
        drawer.SetClipRect({std::max(labelBox.x1, saved.x1), std::max(labelBox.y1, saved.y1),
                            std::min(labelBox.x2, saved.x2), std::min(labelBox.y2, saved.y2)});
        YLabelContent::WritableOf(item->label).Paint(drawer, labelBox, nullptr, item->enabled ? 255 : 128);
        drawer.SetClipRect(saved);
        top += rowHeight;
    }
}
