/*
 * Holds a style's settings, hands out one instance per display scale and answers plain default
 * measures. LoadSettings only stores attributes; LoadDefinition, called after it, turns them into
 * the size factor and passes that to the instances already made. GetInstance gives later instances
 * the same factor.
 */
#include "gui/YStyle.h"

#include <cmath>

#include "core/YHashedString.h"
#include "gui/YControl.h"
#include "gui/YGUIBasics.h"
#include "gui/YWindowSystem.h"

namespace {

// Resize factors closer than this count as equal, so 1.0 matches 1.0000005.
constexpr double kFactorTolerance = 1e-6;

double ResizeOf(const YXMLItem& item) {
    const YXMLAttribute* resize = item.FindAttribute(YHashedString("Resize"));
    return resize ? resize->GetValue().GetDouble() : 1.0;
}

YString NameOf(const YXMLItem& item) {
    const YXMLAttribute* name = item.FindAttribute(YHashedString("Style"));
    return name ? name->GetValue().GetString() : YString();
}

} // namespace

YStyle::~YStyle() = default;

// Copies nothing: GetInstance fills in the scale and size factor afterwards.
std::unique_ptr<YStyle> YStyle::Clone() const {
    return std::make_unique<YStyle>();
}

YStyle& YStyle::GetInstance(const YControl& root) {
    const double wanted = YWindowSystem::ScaleOf(root);
    // This object itself is not a candidate, so even a root at its own scale gets a separate
    // instance.
    for (const std::unique_ptr<YStyle>& instance : instances)
        if (std::abs(instance->scale - wanted) < 1e-10) return *instance;
    std::unique_ptr<YStyle> made = Clone();
    made->scale = wanted > 0 && std::isfinite(wanted) ? wanted : 1.0;
    made->sizeFactor = sizeFactor;
    instances.push_back(std::move(made));
    // The reference outlasts later growth of the list, as the vector holds pointers and not the
    // styles.
    return *instances.back();
}

void YStyle::LoadSettings(const YXMLItem& item) {
    settings.CopyAttributesFrom(item);
}

bool YStyle::StoreSettings(YXMLItem& item) const {
    for (const YXMLAttribute* a = settings.GetAttributes().GetFirst(); a; a = a->next)
        item.SetAttribute(a->GetName(), a->GetValue());
    return true;
}

bool YStyle::MatchesSettings(const YXMLItem& item) const {
    // Only the name and the Resize factor count; differences in other attributes are ignored. A
    // missing Resize equals 1.
    return YGUIBasics::SameTextNoCase(NameOf(settings), NameOf(item)) &&
           std::abs(ResizeOf(settings) - ResizeOf(item)) < kFactorTolerance;
}

void YStyle::LoadDefinition(YWindowsModule*) {
    const double factor = ResizeOf(settings);
    // A zero, negative or non-finite factor falls back to 1, so lengths cannot vanish or flip
    // through it.
    sizeFactor = factor > 0 && std::isfinite(factor) ? factor : 1.0;
    for (const std::unique_ptr<YStyle>& instance : instances) instance->sizeFactor = sizeFactor;
}

int32_t YStyle::ScaleX(int32_t length) const noexcept {
    // Halves round away from zero: at scale 1.5 a length of 3 gives 4.5 and so 5, and -3 gives -5.
    return int32_t(std::lround(double(length) * GetScale()));
}

int32_t YStyle::ScaleY(int32_t length) const noexcept {
    return int32_t(std::lround(double(length) * GetScale()));
}

int32_t YStyle::AddBorders(const YControl&, int32_t, int32_t length) {
    return length;
}

int32_t YStyle::RemoveBorders(const YControl&, int32_t, int32_t length) {
    return length;
}

YPoint YStyle::GetBorderSizes(const YControl&) {
    return {};
}

YPoint YStyle::GetContentRect(const YControl&, YPoint inner) {
    return inner;
}

YPoint YStyle::GetCaptionSize(const YControl&) {
    return {0, ScaleY(kStandInCaptionHeight)};
}

YPoint YStyle::GetDefaultLayoutBorder(int32_t) {
    return {};
}

int32_t YStyle::GetMetric(int32_t index) {
    return index == kDefLayoutSpace || index == kDefGridLayoutSpace ? ScaleX(kStandInGap) : 0;
}

void YStyle::ComputeClientRects(const YControl& control, YRect& client, YRect& children) {
    const YPoint shown = control.GetEffectiveSize();
    // Corners are inclusive: a size of 100 by 20 gives 0, 0, 99, 19.
    client = {0, 0, shown.x - 1, shown.y - 1};
    children = client;
}

bool YStyle::IsOverCaption(YControl& window, YPoint point) {
    // Only the height is tested, so the caller must know that x lies within the window. A caption
    // 20 high covers y 0 to 19.
    return window.captionType != 0 && point.y >= 0 && point.y < GetCaptionSize(window).y;
}

YStyle& YStyle::Default() {
    // Never destroyed: windows may outlive every module at process exit.
    static YStyle* const style = new YStyle;
    return *style;
}
