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
