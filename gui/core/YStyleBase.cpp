/*
 * Implements the neutral style and the cache of per-scale instances behind it. LoadSettings only
 * stores attributes; LoadDefinition turns "Resize" into the size factor and passes it to the
 * existing instances, so new settings change no length before it runs. GetScaledInstance picks the
 * instance for a window, whose ScaleX and ScaleY multiply by window scale times size factor.
 */
#include "gui/core/YStyleBase.h"

#include <atomic>
#include <cmath>
#include <mutex>

#include "core/YException.h"
#include "core/YHashedString.h"
#include "graphics/YFont.h"
#include "gui/core/YControl.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YWindowSystem.h"

namespace {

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

YStyleBase::~YStyleBase() = default;

std::unique_ptr<YStyleBase> YStyleBase::Clone() const {
    return std::make_unique<YStyleBase>();
}

YStyleBase& YStyleBase::GetScaledInstance(const YControl& root) {
    double wanted = YWindowSystem::ScaleOf(root);
    // Written as a negated comparison so that NaN, which fails every comparison, also falls back
    // to 1.0.
    if (!(wanted > 0) || !std::isfinite(wanted)) wanted = 1.0;
    if (std::abs(scale - wanted) < 1e-10) return *this;
    for (const std::unique_ptr<YStyleBase>& instance : instances)
        if (std::abs(instance->scale - wanted) < 1e-10) return *instance;
    try {
        // The vector owns pointers, so its growth does not move the instances and references
        // returned earlier stay valid. With this style at 1.0, the first window at 1.5 adds an
        // instance and the next one at 1.5 finds it.
        instances.push_back(MakeInstance(wanted));
    } catch (const YException&) {
        return *this;
    }
    return *instances.back();
}

// The neutral Clone copies no settings, so the size factor has to be handed over here; later
// changes arrive through LoadDefinition of the style that holds the instance.
std::unique_ptr<YStyleBase> YStyleBase::MakeInstance(double windowScale) {
    std::unique_ptr<YStyleBase> made = Clone();
    made->scale = windowScale;
    made->sizeFactor = sizeFactor;
    return made;
}

void YStyleBase::LoadSettings(const YXMLItem& item) {
    settings.CopyAttributesFrom(item);
}

bool YStyleBase::StoreSettings(YXMLItem& item) const {
    for (const YXMLAttribute* a = settings.GetAttributes().GetFirst(); a; a = a->next)
        item.SetAttribute(a->GetName(), a->GetValue());
    return true;
}

// Compares the stored attributes, not the corrected size factor: a missing "Resize" equals 1.0,
// while a stored 0 does not, although LoadDefinition applies it as 1.0.
bool YStyleBase::MatchesSettings(const YXMLItem& item) const {
    return YGUIBasics::SameTextNoCase(NameOf(settings), NameOf(item)) &&
           std::abs(ResizeOf(settings) - ResizeOf(item)) < kFactorTolerance;
}

void YStyleBase::LoadDefinition(YWindowsModule*) {
    const double factor = ResizeOf(settings);
    sizeFactor = factor > 0 && std::isfinite(factor) ? factor : 1.0;
    for (const std::unique_ptr<YStyleBase>& instance : instances) instance->sizeFactor = sizeFactor;
}

int32_t YStyleBase::ScaleX(int32_t length) const noexcept {
    // Rounds to the nearest pixel with halves away from zero: 5 at factor 1.5 is 7.5 and becomes
    // 8, and -5 becomes -8.
    return int32_t(std::lround(double(length) * GetScale()));
}

int32_t YStyleBase::ScaleY(int32_t length) const noexcept {
    return int32_t(std::lround(double(length) * GetScale()));
}

int32_t YStyleBase::AddBorders(const YControl&, int32_t, int32_t length) {
    return length;
}

int32_t YStyleBase::RemoveBorders(const YControl&, int32_t, int32_t length) {
    return length;
}

YPoint YStyleBase::GetBorderSizes(const YControl&) {
    return {};
}

YPoint YStyleBase::GetContentRect(const YControl&, YPoint inner) {
    return inner;
}

YPoint YStyleBase::GetCaptionSize(const YControl&) {
    return {0, ScaleY(kNeutralCaptionHeight)};
}

YPoint YStyleBase::GetDefaultLayoutBorder(int32_t) {
    return {};
}

int32_t YStyleBase::GetMetric(int32_t index) {
    return index == kDefLayoutSpace || index == kDefGridLayoutSpace ? ScaleX(kNeutralGap) : 0;
}

void YStyleBase::ComputeClientRects(const YControl& control, YRect& client, YRect& children) {
    const YPoint shown = control.GetEffectiveSize();
    // Inclusive corners: a 100 by 20 control gives 0..99 and 0..19, and a zero size gives -1, an
    // empty range.
    client = {0, 0, shown.x - 1, shown.y - 1};
    children = client;
}

bool YStyleBase::IsOverCaption(YControl& window, YPoint point) {
    // Only the row is tested, not x. At factor 1.5 the band is 30 pixels high, so rows 0 to 29
    // count.
    return window.captionType != 0 && point.y >= 0 && point.y < GetCaptionSize(window).y;
}

YStyleBase& YStyleBase::Default() {
    // Never destroyed: windows may outlive every module at process exit.
    static YStyleBase* const style = new YStyleBase;
    return *style;
}

YFont* YStyleBase::GetControlFont(int32_t, YControl&, uint8_t) {
    // Never destroyed: windows may paint until the process ends. The style
    // holds a user of the font library for as long, so that no other user's
    // shutdown takes the face away.
    static YFont* const font = [] {
        YFont::InitializeLibrary();
        return new YFont;
    }();
    // The face is taken by the first call that finds it, so a call before
    // the system fonts can be found does not leave the style without one.
    static std::atomic<bool> ready{false};
    // The acquire load pairs with the release store below: a thread that reads true also sees the
    // finished font and skips the mutex.
    if (!ready.load(std::memory_order_acquire)) {
        static std::mutex lock;
        std::lock_guard<std::mutex> guard(lock);
        // Checked again under the lock, since another thread may have set the face while this one
        // waited.
        if (!font->HasFace()) {
            try {
                font->SetDescription({YString("DejaVu Sans"), false, false, true, 13, 0});
            } catch (const YException&) {
            }
        }
        // A failed attempt leaves ready false, so the caller gets null and the next call tries
        // again.
        if (!font->HasFace()) return nullptr;
        ready.store(true, std::memory_order_release);
    }
    return font;
}
