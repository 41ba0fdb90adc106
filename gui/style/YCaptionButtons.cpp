#include "gui/style/YCaptionButtons.h"

#include <algorithm>

#include "graphics/YAlphaMask.h"
#include "graphics/YDrawer.h"
#include "graphics/YFont.h"
#include "gui/core/YInputEvent.h"
#include "gui/core/YSwitchItem.h"
#include "gui/style/YTexturedStyle.h"

namespace {

// An item's button takes clicks when the item is enabled and, for an item
// that follows its owner, while the owner is.
bool ItemEnabled(const YSwitchItem& item, const YControl& owner) {
    return item.enabled && (!item.enabledWithOwner || owner.IsEffectivelyEnabled());
}

// What an item's button shows: its second label while the second value is
// on, else its caption (or the alternative one), unless it shows only its
// icon.
const YString& ShownText(const YSwitchItem& item) {
    static const YString none;
    const YString& caption = item.GetSecondValue() && !item.secondLabel.IsEmpty() ? item.secondLabel
                             : item.useAlternativeCaption                         ? item.alternativeCaption
                                                                                  : item.caption;
    return item.showText || item.icon < 0 ? caption : none;
}

// An item's button: as wide as its text needs (and a square for an icon
// beside it) within the item's bounds, at least a square of the band.
int32_t ItemButtonWidth(YTexturedStyle& style, YFont& font, const YSwitchItem& item, int32_t side) {
    const YString& text = ShownText(item);
    int32_t width = text.IsEmpty() ? side : int32_t(font.GetTextWidth(text)) + style.ScaleX(12);
    if (item.icon >= 0 && !text.IsEmpty()) width += side;
    if (item.maximumWidth > 0) width = std::min(width, style.ScaleX(item.maximumWidth));
    if (item.minimumWidth > 0) width = std::max(width, style.ScaleX(item.minimumWidth));
    return std::max(width, side);
}

} // namespace

YCaptionButton::YCaptionButton(YControl* panel, const YString& id, int32_t icon, std::function<void()> click)
    : YControl(panel, id), icon(icon), click(std::move(click)) {
    controlType = 9;
    Clear(YControlFlag::GrowToMinimal);
    Set(YControlFlag::RepaintOnPress);
    Set(YControlFlag::ShowsPressed);
}

int32_t YCaptionButton::OnEvent(YInputEvent& event) {
    if (event.Type == kLeftUp && Has(YControlFlag::LeftPressed)) {
        const YPoint at{event.X - totalPosition.x, event.Y - totalPosition.y};
        if (at.x >= 0 && at.y >= 0 && at.x < size.x && at.y < size.y && click) {
            YControl::OnEvent(event);
            click();
            return 1;
        }
    }
    return YControl::OnEvent(event);
}

uint8_t YCaptionButton::GetEffectiveEnabled() {
    return uint8_t(YControl::GetEffectiveEnabled() | (switched ? 0x08 : 0));
}

void YCaptionButton::Paint(YDrawer& drawer) {
    const YPoint shown = GetEffectiveSize();
    // An icon with a text (a preset name) takes a square at the left.
    const int32_t iconWidth = icon < 0 ? 0 : text.IsEmpty() ? shown.x : std::min(shown.x, shown.y);
    if (!text.IsEmpty()) {
        YRect r{iconWidth + 2, 0, shown.x - 3, shown.y - 1};
        if (YFont* font = drawer.GetFont(-1))
            drawer.AlignedTextOut(*font, r, text, 0x19, drawer.GetColor(0), YMixingMode::AlphaBlend);
    }
    if (icon >= 0) PaintIcon(drawer, {iconWidth, shown.y});
}

void YCaptionButton::PaintIcon(YDrawer& drawer, YPoint area) {
    const int32_t side = std::min(area.x, area.y) / 2;
    if (side < 3) return;
    const YRect sign{(area.x - side) / 2, (area.y - side) / 2, (area.x - side) / 2 + side - 1,
                     (area.y - side) / 2 + side - 1};
    const uint32_t colour = drawer.GetColor(0);
    if (YAlphaMask* mask = drawer.GetIconMask(icon); mask && mask->GetWidth() > 0 && mask->GetHeight() > 0) {
        drawer.PaintMaskToFit(sign, mask, YRect{0, 0, mask->GetWidth() - 1, mask->GetHeight() - 1}, 0, colour,
                              YMixingMode::AlphaBlend, YPoint{-1, -1});
        return;
    }
    // The style has no icon set: the sign drawn in lines.
    const YLinePen pen{colour, 1, YMixingMode::AlphaBlend};
    switch (icon) {
    case kCloseIcon:
        drawer.Line({sign.x1, sign.y1}, {sign.x2, sign.y2}, pen);
        drawer.Line({sign.x2, sign.y1}, {sign.x1, sign.y2}, pen);
        break;
    case kMaximizeIcon:
        drawer.Rectangle(switched ? YRect{sign.x1 + 2, sign.y1 + 2, sign.x2, sign.y2} : sign, colour,
                         YMixingMode::AlphaBlend);
        break;
    case kMinimizeIcon:
        drawer.FillRectangle({sign.x1, sign.y2 - 1, sign.x2, sign.y2}, colour, YMixingMode::AlphaBlend);
        break;
    default:
        drawer.FillTriangle({sign.x1, sign.y1}, {sign.x2, sign.y1}, {(sign.x1 + sign.x2) / 2, sign.y2},
                            colour, YMixingMode::AlphaBlend);
        break;
    }
    drawer.EndLine();
}

YCaptionPanel::YCaptionPanel(YControl* captioned, const YStyleCaptionElement* element)
    : YControl(captioned, YString::Static("CaptionPanel")), element(element) {
    controlType = 0;
    // Placed in the caption band, above the control's client area. Its
    // buttons follow the control's own enabled state, not the flag that
    // switches the control's contents (an Enable switch in the band turns
    // them on again); its content inversion is the band's, which the
    // caption painter sets.
    Set(YControlFlag::OverlayControl);
    Set(YControlFlag::InheritEnabled);
    ownInversion = true;
    Clear(YControlFlag::GrowToMinimal);
    textArea = new YControl(this, YString::Static("Dummy"));
    textArea->controlType = 0;
    textArea->Clear(YControlFlag::GrowToMinimal);
    textArea->Set(YControlFlag::MouseTransparent);
}

int32_t YCaptionPanel::OnEvent(YInputEvent& event) {
    if (event.Type != kLeftDoubleClick) return YControl::OnEvent(event);
    YControl* k = GetParent();
    if (!k) return 1;
    const bool ctrl = (event.Modifiers & kModifierCtrl) != 0;
    if (k->Has(YControlFlag::Collapsable)) {
        k->SetCollapsed({!k->IsCollapsed(), nullptr, true});
    } else if (k->IsRoot() && (k->captionButtons & YCaptionButtonFlags::kMaximize) &&
               k->Has(YControlFlag::ResizableX) && k->Has(YControlFlag::ResizableY) && !ctrl) {
        k->ToggleMaximized();
    } else if (k->IsRoot()) {
        // Back to the least size the window's contents take.
        if (k->IsWindowMaximized()) k->RestoreWindow();
        k->GrowToMinimalSize(false);
        k->UpdateLayout();
    }
    return 1;
}

// The panel is a child of the captioned control: the control destroys it
// with its other children, or the style's release before the record.
YCaptionButtons::~YCaptionButtons() = default;

void YCaptionButtons::Arrange(YTexturedStyle& style, YControl& control) {
    const YStyleCaptionElement* c = style.GetCaptionElement(control.controlType, control.captionType);
    if (!c) {
        if (panel) panel->SetVisible(false);
        return;
    }
    panel->element = c;
    const YPoint extent = control.GetEffectiveSize();
    const int32_t width = extent.x - c->contentleftborder - c->contentrightborder;
    const int32_t height = c->captionimageheight - c->contenttopborder - c->contentbottomborder;
    panel->position = {c->contentleftborder, c->contenttopborder};
    panel->size = {std::max(width, 0), std::max(height, 0)};
    panel->colorize = control.colorize;

    const uint8_t flags = control.captionButtons;
    const bool root = control.IsRoot();
    YControl* owner = &control;
    const auto update = [&](YCaptionButton*& button, bool show, const char* id, int32_t icon,
                            std::function<void()> click) {
        if (!show) {
            if (button) button->SetVisible(false);
            return;
        }
        if (!button) button = new YCaptionButton(panel, YString::Static(id), icon, std::move(click));
        button->SetVisible(true);
        button->colorize = panel->colorize;
        ++shown;
    };
    shown = 0;
    // One button per attached item, made once and kept, in the items' order
    // keys (stable).
    std::vector<YSwitchItem*> ordered;
    for (int32_t i = 0; i < control.GetItemCount(); ++i) ordered.push_back(control.GetItem(i));
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const YSwitchItem* a, const YSwitchItem* b) { return a->orderKey < b->orderKey; });
    std::vector<std::pair<YSwitchItem*, YCaptionButton*>> kept;
    for (YSwitchItem* item : ordered) {
        YCaptionButton* button = nullptr;
        for (auto& [known, made] : itemButtons)
            if (known == item) button = made;
        if (!button)
            button = new YCaptionButton(panel, item->id, -1, [item, owner] {
                if (!ItemEnabled(*item, *owner)) return;
                if (item->isSwitch) {
                    item->SetState(!item->GetState());
                    item->OnChange();
                } else if (item->click) {
                    item->click(*item);
                }
                YSwitchItemRecord record{nullptr, owner, item};
                item->changed.ExecuteImmediately(record);
                item->clicked.Post(record);
                owner->InvalidateControl();
            });
        button->icon = item->icon;
        button->text = ShownText(*item);
        button->switched = item->isSwitch && item->GetState();
        button->SetEnabled(ItemEnabled(*item, control));
        button->SetHelp(item->help);
        button->SetVisible(item->visible);
        button->unswitchable = item->isSwitch && item->unswitchable;
        // The item's object for its button, referred to.
        button->RemoveService(YSwitchItem::kButtonServiceTag);
        if (void* data = item->FindService(YSwitchItem::kButtonServiceTag))
            button->InsertService(YSwitchItem::kButtonServiceTag, 1, data);
        button->colorize = panel->colorize;
        item->button = button;
        kept.emplace_back(item, button);
        if (item->visible) ++shown;
    }
    // Buttons of items no longer attached go.
    for (auto& entry : itemButtons) {
        auto* made = entry.second;
        if (std::find_if(kept.begin(), kept.end(), [made](const auto& k) { return k.second == made; }) ==
            kept.end())
            delete made;
    }
    itemButtons = std::move(kept);
    update(collapse, control.Has(YControlFlag::Collapsable) && (flags & YCaptionButtonFlags::kCollapse),
           "Collapse", YCaptionButton::kCollapseIcon, [owner] {
               owner->SetCollapsed({!owner->IsCollapsed(), nullptr, true});
           });
    update(minimize, root && (flags & YCaptionButtonFlags::kMinimize) && control.CanMinimize(), "Minimize",
           YCaptionButton::kMinimizeIcon, [owner] { owner->MinimizeWindow(); });
    update(maximize,
           root && (flags & YCaptionButtonFlags::kMaximize) && control.Has(YControlFlag::ResizableX) &&
               control.Has(YControlFlag::ResizableY),
           "Maximize", YCaptionButton::kMaximizeIcon, [owner] { owner->ToggleMaximized(); });
    if (maximize) maximize->switched = root && control.IsWindowMaximized();
    update(close, root && (flags & YCaptionButtonFlags::kClose), "Close", YCaptionButton::kCloseIcon,
           [owner] { owner->CloseFromButton(); });

    // The buttons are squares of the panel's height at its right end, in
    // the order Collapse, Minimize, Maximize, Close; the text area keeps the rest.
    const int32_t side = panel->size.y;
    int32_t right = panel->size.x;
    for (YCaptionButton* b : {close, maximize, minimize, collapse})
        if (b && b->Has(YControlFlag::Visible)) {
            right -= side;
            b->position = {right, 0};
            b->size = {side, side};
        }
    // The item buttons before them, each as wide as its caption needs within
    // the item's bounds, a small gap after each group but the bar's first.
    YFont& font = style.GetFont(0, nullptr);
    const int32_t gap = style.ScaleX(6);
    for (auto it = itemButtons.rbegin(); it != itemButtons.rend(); ++it) {
        YSwitchItem* item = it->first;
        YCaptionButton* b = it->second;
        if (!item->visible) continue;
        if (item->groupEnd && it + 1 != itemButtons.rend()) right -= gap;
        const int32_t width = ItemButtonWidth(style, font, *item, side);
        right -= width;
        b->position = {right, 0};
        b->size = {width, side};
    }
    panel->textArea->position = {0, 0};
    panel->textArea->size = {std::max(right, 0), side};
    panel->SetVisible(true);
}

int32_t YCaptionButtons::MinimalWidth(YTexturedStyle& style, const YControl& control) {
    const YStyleCaptionElement* c = style.GetCaptionElement(control.controlType, control.captionType);
    if (!c || control.captionType == 0) return 0;
    const int32_t side = std::max(c->captionimageheight - c->contenttopborder - c->contentbottomborder, 0);
    int64_t width = c->contentleftborder + c->contentrightborder;
    if (!control.caption.IsEmpty())
        width += style.GetFont(c->captionfont, nullptr).GetTextWidth(control.caption) + style.ScaleX(8);
    // The panel's buttons by the rules Arrange shows them by, also before
    // the control was first arranged and the panel made.
    YFont& font = style.GetFont(0, nullptr);
    const int32_t gap = style.ScaleX(6);
    std::vector<const YSwitchItem*> ordered;
    for (int32_t i = 0; i < control.GetItemCount(); ++i) ordered.push_back(control.GetItem(i));
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const YSwitchItem* a, const YSwitchItem* b) { return a->orderKey < b->orderKey; });
    for (size_t i = 0; i < ordered.size(); ++i) {
        if (!ordered[i]->visible) continue;
        width += ItemButtonWidth(style, font, *ordered[i], side) + (ordered[i]->groupEnd && i > 0 ? gap : 0);
    }
    const uint8_t flags = control.captionButtons;
    const bool root = control.IsRoot();
    width += side * ((control.Has(YControlFlag::Collapsable) && (flags & YCaptionButtonFlags::kCollapse)) +
                     (root && (flags & YCaptionButtonFlags::kMinimize) && control.CanMinimize()) +
                     (root && (flags & YCaptionButtonFlags::kMaximize) &&
                      control.Has(YControlFlag::ResizableX) && control.Has(YControlFlag::ResizableY)) +
                     (root && (flags & YCaptionButtonFlags::kClose)));
    return int32_t(std::min<int64_t>(width, YControl::kNoBound));
}
