#include "gui/description/YStandInControls.h"

#include "core/YException.h"
#include "graphics/YDrawer.h"
#include "graphics/YFont.h"
#include "gui/core/YStyleBase.h"
#include "gui/description/YGUIElementRegistry.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"

namespace {

static_assert(YStandInControl::kTextAlignment ==
              (YTextAlign::kCentre | YTextAlign::kVerticalCentre | YTextAlign::kSingleLine));

} // namespace

// Stand-in: styles give controls their fonts; until they exist the value
// texts take one system font.
YFont* YStandInControl::GetTextFont() {
    // Never destroyed: windows may paint until the process ends.
    static YFont* const font = [] {
        auto* made = new YFont;
        try {
            made->SetDescription({YString("DejaVu Sans"), false, false, true, 14, 0});
        } catch (const YException&) {
        }
        return made;
    }();
    return font->HasFace() ? font : nullptr;
}

YStandInControl::YStandInControl(YControl* parent, const char* standInFor)
    : YControl(parent, YString()), standInFor(standInFor) {}

void YStandInControl::Paint(YDrawer& drawer) {
    const YPoint shown = GetEffectiveSize();
    drawer.Rectangle({0, 0, shown.x - 1, shown.y - 1}, kFrameColor, YMixingMode::Copy);
}

YStandInValueControl::~YStandInValueControl() = default;

void YStandInValueControl::ReadAttributes(YXMLItem& element) {
    YStandInControl::ReadAttributes(element);
    const YGUIElementRegistry& registry = YGUIElementRegistry::Get();
    if (YXMLItem* item = element.FindSubItem(YString("value"))) value = registry.CreateValue(*item);
    if (YXMLItem* item = element.FindSubItem(YString("maxvalue"))) maxValue = registry.CreateValue(*item);
    InvalidateMinimalSize();
}

YPoint YStandInValueControl::GetPreferredSize() {
    const int32_t length = value ? value->GetLabelText().Length() : 0;
    YStyleBase& s = GetStyleInstance();
    return {s.ScaleX(8 * length + 24), s.ScaleY(24)};
}

void YStandInValueControl::Paint(YDrawer& drawer) {
    const YPoint shown = GetEffectiveSize();
    YRect r{0, 0, shown.x - 1, shown.y - 1};
    drawer.FillRectangle(r, kFaceColor, YMixingMode::Copy);
    drawer.Rectangle(r, kFrameColor, YMixingMode::Copy);
    if (!value) return;
    if (YFont* font = GetTextFont())
        drawer.AlignedTextOut(*font, r, value->GetLabelText(), kTextAlignment, kTextColor,
                              YMixingMode::AlphaBlend);
}
