/*
 * Measures and paints controls that show a label, and builds the static, label and swatch variants
 * on that base, plus a plain panel. Preferred size and painting first let UpdateTextMask turn a
 * pending vertical text into the label's image, then fetch the label through the virtual GetLabel,
 * so an override affects both. These paths hold the control's lock while GetLabel takes it again,
 * so the lock has to be recursive. The variants differ mainly in the flags, type and layout values
 * their constructors set.
 */
#include "gui/controls/YStaticControls.h"

#include <algorithm>

#include "graphics/YDrawer.h"
#include "graphics/YFont.h"
#include "graphics/YLabelContent.h"
#include "gui/controls/YControlConstants.h"
#include "gui/core/OpenGLWindowPainter.h"
#include "gui/core/YStandardIcons.h"
#include "gui/core/YStyleBase.h"
#include "gui/layouts/YGridLayout.h"

namespace {

namespace yc = YControlConstants;

// The style metric of the gap right of a label.
constexpr int32_t kLabelSpaceMetric = 7;

// A negative result of the lookup becomes 0, so an icon name that is not found ends up as icon 0.
int32_t IconNumber(const YString& name) {
    return std::max(FindStandardIcon(name), 0);
}

} // namespace

uint32_t ContrastBackdrop(uint32_t color) noexcept {
    const uint32_t r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
    // Scaling by the largest channel keeps the proportions of the other two. For 0xFF402010 the
    // largest is 64, below 128, so the level is 255 and the channels become 255, 127 and 63:
    // 0xFFFF7F3F. From 128 up the level is 0 and the result is black.
    const uint32_t m = std::max({r, g, b});
    const uint32_t level = m < 128 ? 255 : 0;
    // Pure black has no hue to scale and would divide by zero; it gets the level itself, which is
    // 255, so its backdrop is white.
    const auto channel = [&](uint32_t c) { return m == 0 ? level : c * level / m; };
    return (color & 0xFF000000u) | channel(r) << 16 | channel(g) << 8 | channel(b);
}

// --- Static base ---

YStaticBase::YStaticBase(YControl* parent, const YString& controlId, const YLabelRef& text)
    : YControl(parent, controlId), label(text) {}

void YStaticBase::ReadAttributes(YXMLItem& element) {
    YControl::ReadAttributes(element);
    {
        YScopedLock hold(lock);
        label.ReadAttributes(element, IconNumber);
    }
    InvalidateMinimalSize();
}

void YStaticBase::ReleaseStyleData() {
    YControl::ReleaseStyleData();
    YScopedLock hold(lock);
    // The mask was rendered with a font of the old style. Freeing it makes UpdateTextMask render
    // the vertical text again.
    textMask.Free();
}

YLabelRef YStaticBase::GetLabel(YDrawer*, YPoint) const {
    YScopedLock hold(lock);
    return label;
}

void YStaticBase::SetLabel(const YLabelRef& text) {
    YScopedLock hold(lock);
    label = text;
    // The hook runs with the lock held and gets the member itself, so an override can still alter
    // the label before the size is invalidated.
    OnLabelChanged(label);
    InvalidateMinimalSize();
    InvalidateControl();
}

void YStaticBase::SetVerticalText(const YString& text, bool fromBottom) {
    YScopedLock hold(lock);
    verticalText = text;
    textMask.Free();
    bottomToTop = fromBottom;
}

void YStaticBase::SetValueTextLayout() {
    layoutRatio.x = 100;
    layoutPlacement = 0;
    YScopedLock hold(lock);
    label.SetTextFormat(25);
}

void YStaticBase::UpdateTextMask(YDrawer& drawer) {
    // A mask with a real width and height is reused, so the text is rendered again only after
    // SetVerticalText or ReleaseStyleData has freed it.
    if (verticalText.IsEmpty() || (textMask.GetWidth() > 0 && textMask.GetHeight() > 0)) return;
    YFont* font = drawer.GetFont(fontIndex);
    // Without a font the label stays as it is, and the still empty mask makes the next measure or
    // paint try again.
    if (!font) return;
    font->RenderToAlphaMask(verticalText, textMask, bottomToTop);
    YLabelRef image(std::unique_ptr<YLabelContentInterface>{});
    YLabelContent::WritableOf(image).SetAlphaMask(&textMask, 0);
    YLabelContent::WritableOf(image).SetTextFormat(0);
    label = image;
}

YPoint YStaticBase::GetPreferredSize() {
    if (!(autoSize & (kAutoWidth | kAutoHeight))) return {};
    PaintContextDrawer measuring(nullptr, this, {}, 0, 0);
    YScopedLock hold(lock);
    UpdateTextMask(measuring);
    YLabelRef shown = GetLabel(&measuring, {});
    YLabelContent& content = YLabelContent::WritableOf(shown);
    int32_t width = 0, height = 0;
    // A plastic control reports its minimal sizes here; ComputePlasticSize then answers how much
    // one direction needs for an offer in the other.
    if (Has(YControlFlag::Plastic)) {
        width = content.GetMinimalWidth(measuring);
        height = content.GetMinimalHeight(measuring);
    } else {
        content.Measure(measuring, width, height);
        // With a wrap width of 200, a label measuring 500 wide asks for 200, or for 260 if its
        // minimal width is 260. The height must be computed after that, from the final width.
        if (labelWrapWidth > 0 && width > labelWrapWidth && content.CanWrap(0)) {
            width = std::max(labelWrapWidth, content.GetMinimalWidth(measuring));
            height = content.GetHeightForWidth(measuring, width, nullptr);
        }
    }
    // A direction without its auto-size bit reports 0: a label of 80 by 16 with only kAutoWidth
    // gives {80, 0}.
    return {autoSize & kAutoWidth ? width : 0, autoSize & kAutoHeight ? height : 0};
}

int32_t YStaticBase::ComputePlasticSize(int32_t direction, int32_t offered) {
    PaintContextDrawer measuring(nullptr, this, {}, 0, 0);
    YScopedLock hold(lock);
    YLabelRef shown = GetLabel(&measuring, {});
    YLabelContent& content = YLabelContent::WritableOf(shown);
    // Direction 1 offers a height and asks for the width.
    return direction == 1 ? content.GetWidthForHeight(measuring, offered)
                          : content.GetHeightForWidth(measuring, offered, nullptr);
}

bool YStaticBase::PaintDecoration(YDrawer& drawer) {
    if (controlType > 1) return YControl::PaintDecoration(drawer);
    if (highlighted) {
        const YPoint extent = GetEffectiveSize();
        // Rectangle ends are inclusive, hence the minus 1: a size of 100 by 20 fills 0 to 99 and 0
        // to 19.
        drawer.FillRectangle({0, 0, extent.x - 1, extent.y - 1}, ContrastBackdrop(drawer.GetColor(1)),
                             YMixingMode::AlphaBlend);
    }
    return true;
}

void YStaticBase::PaintLabel(YDrawer& drawer, const YLabelRef& shown, const YRect& r) {
    const YRect saved = drawer.GetClipRect();
    // Intersects with the current clip so that the label cannot paint outside an area the caller
    // has already narrowed: 10 to 50 within 40 to 100 leaves 40 to 50. Equal ends still mean one
    // pixel, so only a start beyond its end counts as empty.
    const YRect clip{std::max(r.x1, saved.x1), std::max(r.y1, saved.y1), std::min(r.x2, saved.x2),
                     std::min(r.y2, saved.y2)};
    if (clip.x1 > clip.x2 || clip.y1 > clip.y2) return;
    drawer.SetClipRect(clip);
    YLabelRef painted = shown;
    YLabelContent::WritableOf(painted).Paint(drawer, r, nullptr, textAlpha);
    drawer.SetClipRect(saved);
}

void YStaticBase::Paint(YDrawer& drawer) {
    YScopedLock hold(lock);
    UpdateTextMask(drawer);
    const YRect r = clientRect;
    PaintLabel(drawer, GetLabel(&drawer, {int32_t(r.Width()), int32_t(r.Height())}), r);
}

// --- Statics ---

YStatic::YStatic(YControl* parent, const YString& controlId, const YLabelRef& text, bool stretch)
    : YStaticBase(parent, controlId, text) {
    controlType = 7;
    Clear(YControlFlag::TabStop);
    Set(YControlFlag::CursorFromParent);
    Clear(YControlFlag::StyleBit01);
    textAlpha = yc::kStaticTextAlpha;
    if (!stretch) layoutRatio.x = 0;
}

// Repeats the settings of YStatic instead of deriving from it, so a change to one has to be made
// in the other as well.
YLabel::YLabel(YControl* parent, const YString& controlId, const YLabelRef& text)
    : YStaticBase(parent, controlId, text) {
    controlType = 7;
    Clear(YControlFlag::TabStop);
    Set(YControlFlag::CursorFromParent);
    Clear(YControlFlag::StyleBit01);
    textAlpha = yc::kStaticTextAlpha;
    layoutRatio = {0, 0};
    layoutPlacement = 1;
}

YLabel::YLabel(YControl* parent, const YString& controlId, const YString& text)
    : YLabel(parent, controlId, YLabelRef(text, yc::kSingleLineText)) {}

YPoint YLabel::GetPreferredSize() {
    YPoint size = YStaticBase::GetPreferredSize();
    // Added only when the width is automatic; otherwise the base's 0 would turn into the bare gap.
    if (autoSize & kAutoWidth) size.x += GetStyleInstance().GetMetric(kLabelSpaceMetric);
    return size;
}

YColorSwatch::YColorSwatch(YControl* parent, const YString& controlId)
    : YStaticBase(parent, controlId, YLabelRef(YString(), yc::kSingleLineText)) {
    controlType = 1;
    Clear(YControlFlag::TabStop);
    Set(YControlFlag::CursorFromParent);
}

YPoint YColorSwatch::GetPreferredSize() {
    const YLabelRef shown = GetLabel();
    const YLabelContent& content = YLabelContent::Of(shown);
    // A label with no content flag but text, and that text empty, counts as absent. Paint uses the
    // same test, so both must change together.
    if ((content.contentFlags & ~YLabelContent::kText) == 0 && shown.GetText().IsEmpty()) return {1, 1};
    return YStaticBase::GetPreferredSize();
}

void YColorSwatch::Paint(YDrawer& drawer) {
    const YRect r{clientRect.x1 + inset, clientRect.y1 + inset, clientRect.x2 - inset, clientRect.y2 - inset};
    const uint32_t chosen = (color >> 24) != 0 ? color : drawer.GetColor(styleColor);
    const uint32_t a = ((chosen >> 24) + 1) * alpha;
    // Multiplies three alphas: the colour's, the swatch's and that of style colour 1. Adding 1
    // before each shift keeps 255 neutral: 256 * 255 >> 8 is 255. With a swatch alpha of 128 and
    // the others 255, the steps give 128 and then 129 * 255 >> 8 = 128.
    const uint32_t fillAlpha = ((((a >> 8) + 1) * (drawer.GetColor(1) >> 24)) >> 8) & 0xFF;
    const uint32_t fill = (chosen & 0x00FFFFFFu) | fillAlpha << 24;
    if (cornerRadius != 0)
        drawer.FillRoundRectangle(r, cornerRadius, fill, YMixingMode::AlphaBlend);
    else
        drawer.FillRectangle(r, fill, YMixingMode::AlphaBlend);
    const YLabelRef shown = GetLabel(&drawer, {});
    const YLabelContent& content = YLabelContent::Of(shown);
    if ((content.contentFlags & ~YLabelContent::kText) != 0 || !shown.GetText().IsEmpty())
        YStaticBase::Paint(drawer);
}

int32_t YColorSwatch::GetMouseCursor(YPoint at, const YBitmap*& custom) {
    if (clickable) return 4;
    return YStaticBase::GetMouseCursor(at, custom);
}

// --- Panel ---

YPanel::YPanel(YControl* parent, const YString& controlId, bool withBackground)
    : YControl(parent, controlId) {
    // YPanel derives from YControl directly, so the rule in YStaticBase::PaintDecoration for types
    // 0 and 1 does not apply to it.
    controlType = withBackground ? 3 : 0;
    Clear(YControlFlag::TabStop);
    Set(YControlFlag::CursorFromParent);
    if (!withBackground) Set(YControlFlag::UseParentHelp);
}

void YPanel::OnChanged() {
    controlEvents[kChangeEvent].Post(YControlRecord{nullptr, this, nullptr});
}
