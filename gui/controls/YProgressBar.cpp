#include "gui/controls/YProgressBar.h"

#include <algorithm>
#include <cmath>

#include "graphics/YDrawer.h"
#include "graphics/YFont.h"
#include "gui/controls/YControlConstants.h"
#include "gui/core/OpenGLWindowPainter.h"
#include "gui/core/YAttributeAccess.h"
#include "gui/style/YStyle.h"
#include "gui/style/YTexturedStyle.h"
#include "io/xml/YXMLItem.h"

namespace yc = YControlConstants;

namespace {

constexpr double kEmptyRange = 1e-10;
constexpr int32_t kUnitAlphaProgressBar = 46;

} // namespace

YProgressBar::YProgressBar(YControl* parent, const YString& controlId) : YControl(parent, controlId) {
    controlType = 21;
    Clear(YControlFlag::TabStop);
    layoutRatio.y = 0;
}

double YProgressBar::GetFraction(double x) const noexcept {
    if (std::abs(maximum - minimum) < kEmptyRange) return 1;
    return (x - minimum) / (maximum - minimum);
}

int64_t YProgressBar::GetPercent() const noexcept {
    if (std::abs(maximum - minimum) < kEmptyRange) return 100;
    const double p = std::nearbyint((value - minimum) * 100 / (maximum - minimum));
    return std::isfinite(p) ? int64_t(std::clamp(p, -1e15, 1e15)) : 0;
}

void YProgressBar::ReadAttributes(YXMLItem& element) {
    YControl::ReadAttributes(element);
    if (const YVariant* v = YAttributeAccess::Find(element, "min")) minimum = v->GetDouble();
    if (const YVariant* v = YAttributeAccess::Find(element, "max")) maximum = v->GetDouble();
    if (const YVariant* v = YAttributeAccess::Find(element, "value")) value = v->GetDouble();
}

YPoint YProgressBar::GetPreferredSize() {
    PaintContextDrawer measuring(nullptr, this, {}, 0, 0);
    YFont* font = measuring.GetFont(fontIndex);
    int32_t width = 0, height = 0;
    if (font) font->MeasureText(YString::Static("100%"), width, height);
    return {width, height};
}

double YProgressBar::GetProgress() const {
    const double fraction = GetFraction(value);
    return std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
}

bool YProgressBar::PaintDecoration(YDrawer& drawer) {
    const bool content = YControl::PaintDecoration(drawer);
    if (dynamic_cast<YTexturedStyle*>(&GetStyleInstance())) return content;
    // The neutral style paints no progress bar: a plain track and fill.
    const YPoint extent = GetEffectiveSize();
    const YRect r{0, 0, extent.x - 1, extent.y - 1};
    const uint32_t ink = drawer.GetColor(1);
    drawer.FillRectangle(r, yc::WithAlpha(ink, 0x20), YMixingMode::AlphaBlend);
    const double fraction = GetProgress();
    const int32_t end = int32_t(std::rint(fraction * extent.x)) - 1;
    if (end >= 0)
        drawer.FillRectangle({0, 0, end, extent.y - 1}, yc::WithAlpha(ink, 0x60), YMixingMode::AlphaBlend);
    return content;
}

void YProgressBar::Paint(YDrawer& drawer) {
    YString text = YString::FromInteger(GetPercent());
    text.Append(YString::Static("%"));
    uint32_t color = drawer.GetColor(1);
    // The neutral style has no unit alphas: its text stays opaque.
    if (auto* styled = dynamic_cast<YStyle*>(&GetStyleInstance())) {
        const uint32_t metric = uint32_t(std::clamp(styled->GetMetric(kUnitAlphaProgressBar), 0, 255));
        color = yc::WithAlpha(color, (((color >> 24) + 1) * metric) >> 8);
    }
    YFont* font = drawer.GetFont(fontIndex);
    if (!font) return;
    YRect r = clientRect;
    drawer.AlignedTextOut(*font, r, text, yc::kValueTextFormat, color, YMixingMode::AlphaBlend);
}

void YProgressBar::GetHelpEntry(YXMLItem& item) {
    YControl::GetHelpEntry(item);
    YAttributeAccess::SetText(item, "controlname", YString::Static("Progress-bar"));
    YAttributeAccess::SetText(
        item, "control",
        YString::Static("Progress bar shows the state during a time-consuming operation. "
                        "The operation is finished when the progress percentage reaches "
                        "100%."));
}
