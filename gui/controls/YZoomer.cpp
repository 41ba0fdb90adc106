/*
 * Keeps a visible window, a position and a span, inside a real range and shows it as a scroll bar
 * with up to four buttons. Zoom steps and range changes store raw values and leave it to Recompute
 * to clamp them, convert them to integer bar units and enable the buttons. A bar move goes the
 * other way: its handler turns bar units into a position, then calls Recompute too. Recompute uses
 * the bar, so the children must exist before it runs.
 */
#include "gui/controls/YZoomer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "graphics/YLabelContent.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YControlConstants.h"
#include "gui/controls/YScrollBar.h"
#include "gui/core/YAttributeAccess.h"
#include "gui/core/YExecuteOnChange.h"
#include "gui/layouts/YObjectLayout.h"
#include "io/xml/YXMLItem.h"

namespace YZoomerDetail {

constexpr double kBarUnits = double(YZoomer::kBarRange);
constexpr int64_t kFullPage = int64_t(1) << 30;

// A finite real attribute into out; anything else keeps out.
void ReadReal(YXMLItem& element, const char* name, double& out) {
    if (const YVariant* v = YAttributeAccess::Find(element, name)) {
        const double value = v->GetDouble();
        // Keeps NaN and infinity out of the range, position and span, which Recompute goes on to
        // compare and clamp.
        if (std::isfinite(value)) out = value;
    }
}

void WriteReal(YXMLItem& element, const char* name, double value) {
    YVariant v;
    v.SetDouble(value);
    element.SetAttribute(YHashedString(name), v);
}

} // namespace YZoomerDetail

YZoomer::YZoomer(YControl* parent, const YString& controlId, int32_t orientation, double min, double max,
                 uint8_t buttons, double minSpan)
    : YControl(parent, controlId), rangeMin(min), rangeMax(max), minimumSpan(minSpan), viewPosition(min),
      viewSpan(max - min) {
    Clear(YControlFlag::TabStop);
    controlType = 0;
    CreateChildren(orientation == 1, buttons);
    Recompute(false);
}

YZoomer::~YZoomer() = default;

// Creation order fixes the places: with all four buttons, ZoomDefault lies outermost and ZoomLock
// next to the bar, which is the client control.
void YZoomer::CreateChildren(bool horizontal, uint8_t buttons) {
    bar = new YScrollBar(this, YString::Static("ScrollBar"), horizontal ? 1 : 2, 0, kBarRange, 0, kBarRange);
    bar->controlEvents[kChangeEvent].ConnectHandler(this, &YZoomer::OnScrollBarChange);
    bar->Set(YControlFlag::UseParentHelp);
    SetClientLayoutControl(bar);
    if (buttons & kZoomDefault)
        AddZoomButton(horizontal, "ZoomDefault", "zoomdefault", &YZoomer::OnZoomDefault, false);
    if (buttons & kZoomOut) AddZoomButton(horizontal, "ZoomOut", "zoomout", &YZoomer::OnZoomOut, false);
    if (buttons & kZoomIn) AddZoomButton(horizontal, "ZoomIn", "zoomin", &YZoomer::OnZoomIn, false);
    if (buttons & kZoomLock) AddZoomButton(horizontal, "ZoomLock", "lock", &YZoomer::OnZoomLock, true);
}

void YZoomer::AddZoomButton(bool horizontal, const char* id, const char* icon, void (YZoomer::*handler)(),
                            bool switched) {
    YLabelRef label(nullptr);
    YLabelContent& content = YLabelContent::WritableOf(label);
    content.SetRichText(
        YString::FromUtf8((std::string("<img icon=") + icon + " align=center valign=center>").c_str()));
    // A 4-pixel margin along the zoomer keeps the buttons narrow.
    content.SetBorders(horizontal ? 4 : 0, horizontal ? 0 : 4);
    // The switch button works on the bool behind viewLock itself, so a click has changed the lock
    // before the handler runs.
    YButton* button = switched ? new YButton(this, YString::FromUtf8(id), label, viewLock.Target())
                               : new YButton(this, YString::FromUtf8(id), label);
    button->SetAction(std::make_shared<std::function<void()>>([this, handler] { (this->*handler)(); }));
    button->controlType = 1;
    button->Clear(YControlFlag::TabStop);
    // The zoomer's help stands for its buttons.
    button->Set(YControlFlag::UseParentHelp);
    // Each button alone on its side; the first one created lies outermost.
    auto* side = new YSideLayout(this, horizontal ? 1 : 3);
    side->Add(*button);
}

YButton* YZoomer::GetButton(const char* id) const {
    const YString wanted = YString::FromUtf8(id);
    for (int32_t i = 0; i < GetChildCount(); ++i)
        if (GetChild(i)->GetId() == wanted) return dynamic_cast<YButton*>(GetChild(i));
    return nullptr;
}

// Bar units per real unit: a range of 0 to 10 gives 1073741823 / 10 = 107374182.3. A width under
// 1e-10 counts as 1, which avoids a division by zero.
double YZoomer::Scale() const noexcept {
    const double width = rangeMax - rangeMin;
    return std::fabs(width) >= 1e-10 ? YZoomerDetail::kBarUnits / width : YZoomerDetail::kBarUnits;
}

void YZoomer::Recompute(bool notify) {
    using namespace YZoomerDetail;
    double s = std::max(std::min(viewSpan.Get(), rangeMax - rangeMin), minimumSpan);
    // The span is settled first because the position limit depends on it: in a range of 0 to 10,
    // span 4 turns position 8 into 6. If the minimum span exceeds the range, the span stays at
    // that minimum and the position at rangeMin.
    double p = std::max(std::min(viewPosition.Get(), rangeMax - s), rangeMin);
    if (s != viewSpan.Get()) viewSpan.Set(s);
    if (p != viewPosition.Get()) viewPosition.Set(p);
    const double u = Scale();
    // In doubles first: a page or position past the int range clamps
    // instead of wrapping.
    const double pageReal = std::floor(s * u + 0.5);
    const int64_t page =
        std::isfinite(pageReal) ? int64_t(std::clamp(pageReal, 1.0, double(kFullPage))) : kFullPage;
    const double atReal = std::trunc((p - rangeMin) * u);
    // The upper limit leaves room for the page, so position plus page never passes kFullPage.
    // Position 5 in 0 to 10 is 536870911.5 units, cut to 536870911.
    const int64_t at = std::isfinite(atReal) ? int64_t(std::clamp(atReal, 0.0, double(kFullPage - page))) : 0;
    bar->SetValues(0, kBarRange, int32_t(at), int32_t(std::min<int64_t>(page, kBarRange + int64_t(1))),
                   false);
    bar->SetEnabled(page < kFullPage);
    bar->InvalidateControl();
    const bool locked = viewLock.Get();
    // A button is enabled only while its action can still change the span. The lock disables these
    // three but not ZoomLock, which is needed to unlock.
    if (YButton* in = GetButton("ZoomIn")) in->SetEnabled(s > minimumSpan && !locked);
    for (const char* id : {"ZoomOut", "ZoomDefault"})
        if (YButton* b = GetButton(id)) b->SetEnabled(s < rangeMax - rangeMin && !locked);
    if (notify) {
        ExecuteOnChange(*this);
        if (linkedControl) linkedControl->InvalidateControl();
    }
}

// Stores the values as given, whatever the lock says; Recompute then turns position 0.9 with span
// 0.5 in 0 to 1 into 0.5.
void YZoomer::SetRange(double min, double max, double newPosition, double newSpan, bool notify) {
    rangeMin = min;
    rangeMax = max;
    viewPosition.Set(newPosition);
    viewSpan.Set(newSpan);
    Recompute(notify);
}

// The handlers must have run on return, because ZoomIn and ZoomOut compare the owner's new span
// with the old one right afterwards.
void YZoomer::RequestZoom(YEvent<YControlRecord>& request) {
    YControlRecord record{nullptr, this, nullptr};
    request.ExecuteImmediately(record, "YZoomer::RequestZoom");
}

void YZoomer::ZoomIn(bool notify, bool force) {
    if (viewLock.Get() && !force) return;
    if (ownerZooms) {
        const double p0 = viewPosition.Get(), s0 = viewSpan.Get();
        RequestZoom(zoomInRequested);
        // Keeps the centre: from position 0 and span 10, an owner that sets span 6 gets position
        // 2. A position set by the handler is overwritten.
        viewPosition.Set(p0 + (s0 - viewSpan.Get()) / 2);
    } else {
        // The position moves first because it needs the old span. With factor 0.8, position 0 and
        // span 10 become 1 and 8, centre still 5.
        viewPosition.Set(viewPosition.Get() + (0.5 - 0.5 * zoomFactor) * viewSpan.Get());
        viewSpan.Set(viewSpan.Get() * zoomFactor);
    }
    Recompute(notify);
}

void YZoomer::ZoomOut(bool notify, bool force) {
    if (viewLock.Get() && !force) return;
    if (ownerZooms) {
        const double p0 = viewPosition.Get(), s0 = viewSpan.Get();
        RequestZoom(zoomOutRequested);
        viewPosition.Set(p0 + (s0 - viewSpan.Get()) / 2);
    } else {
        // Here the position needs the new span: 1 and 8 become span 10, then position 1 - 0.5 * 10
        // * 0.2 = 0.
        viewSpan.Set(viewSpan.Get() / zoomFactor);
        viewPosition.Set(viewPosition.Get() - 0.5 * viewSpan.Get() * (1 - zoomFactor));
    }
    Recompute(notify);
}

void YZoomer::ZoomInAt(double x, bool notify, bool force) {
    if (viewLock.Get() && !force) return;
    if (ownerZooms) {
        // Nothing is recentred and Recompute does not run here; the owner handles the position as
        // well.
        RequestZoom(zoomInRequested);
        return;
    }
    // The distance to x shrinks like the span, so x keeps its place in the view: with x = 2,
    // position 0 and span 10 become 0.4 and 8, and x stays one fifth in.
    viewPosition.Set((viewPosition.Get() - x) * zoomFactor + x);
    viewSpan.Set(viewSpan.Get() * zoomFactor);
    Recompute(notify);
}

void YZoomer::ZoomOutAt(double x, bool notify, bool force) {
    if (viewLock.Get() && !force) return;
    if (ownerZooms) {
        RequestZoom(zoomOutRequested);
        return;
    }
    viewSpan.Set(viewSpan.Get() / zoomFactor);
    // The inverse of the step in ZoomInAt: with x = 2, position 0.4 returns to -1.6 / 0.8 + 2 = 0.
    viewPosition.Set((viewPosition.Get() - x) / zoomFactor + x);
    Recompute(notify);
}

void YZoomer::Scroll(int32_t steps, bool notify) {
    const int32_t step = bar->GetLineStep();
    for (int32_t i = 0; i < std::abs(steps); ++i) {
        // Computed in 64 bits, so a step past either end cannot overflow before the clamp.
        const int64_t target = int64_t(bar->GetPosition()) + (steps < 0 ? step : -step);
        if (!bar->SetPosition(int32_t(std::clamp<int64_t>(target, 0, kBarRange)), notify)) break;
        bar->InvalidateControl();
    }
}

void YZoomer::OnScrollBarChange(YControlRecord*) {
    viewPosition.Set(bar->GetPosition() / YZoomerDetail::kBarUnits * (rangeMax - rangeMin) + rangeMin);
    Recompute(true);
}

void YZoomer::OnZoomIn() {
    if (!viewLock.Get()) ZoomIn(true, false);
}
void YZoomer::OnZoomOut() {
    if (!viewLock.Get()) ZoomOut(true, false);
}
void YZoomer::OnZoomDefault() {
    // This handler writes the view itself, so no later call on its path tests the lock.
    if (viewLock.Get()) return;
    viewSpan.Set(rangeMax - rangeMin);
    viewPosition.Set(rangeMin);
    Recompute(true);
}
// The switch button has toggled the lock already; bring the buttons in line.
void YZoomer::OnZoomLock() {
    Recompute(false);
}

void YZoomer::SetPositionLink(const YValueLink<double>& link, bool notify) {
    if (viewPosition.Bind(link)) Recompute(notify);
}
void YZoomer::SetSpanLink(const YValueLink<double>& link, bool notify) {
    if (viewSpan.Bind(link)) Recompute(notify);
}
void YZoomer::SetLockLink(const YValueLink<bool>& link, bool notify) {
    const bool changed = viewLock.Bind(link);
    // Until it gets the new target the button would toggle the bool of the former link, so this
    // happens even when Bind returns false.
    if (YButton* b = GetButton("ZoomLock")) b->SetSwitchedLink(YValueLink<bool>::To(viewLock.Target()));
    if (changed) Recompute(notify);
}

void YZoomer::ReadAttributes(YXMLItem& element) {
    YControl::ReadAttributes(element);
    bool horizontal = false;
    // An element without this attribute gives a vertical zoomer, whatever orientation the
    // constructor was given.
    if (const YVariant* v = YAttributeAccess::Find(element, "vertical")) horizontal = !v->GetBool();
    double p = viewPosition.Get(), s = viewSpan.Get();
    YZoomerDetail::ReadReal(element, "mmin", rangeMin);
    YZoomerDetail::ReadReal(element, "mmax", rangeMax);
    YZoomerDetail::ReadReal(element, "minpagesize", minimumSpan);
    YZoomerDetail::ReadReal(element, "pagesize", s);
    YZoomerDetail::ReadReal(element, "position", p);
    viewSpan.Set(s);
    viewPosition.Set(p);
    // The element decides the orientation: children are made afresh.
    SetClientLayoutControl(nullptr);
    // The side layouts refer to the buttons, so they go before the buttons are deleted.
    DeleteLayouts();
    delete bar;
    bar = nullptr;
    for (const char* id : {"ZoomDefault", "ZoomOut", "ZoomIn", "ZoomLock"}) delete GetButton(id);
    // The constructor's mask is not kept, so all four buttons appear here.
    CreateChildren(horizontal, kAllButtons);
    Recompute(false);
}

void YZoomer::GetHelpEntry(YXMLItem& item) {
    YControl::GetHelpEntry(item);
    YAttributeAccess::SetText(item, "controlname", YString::Static("Zoomer"));
    YAttributeAccess::SetText(
        item, "control",
        YString::Static("Zoomer provides a simple way to zoom and move in an enlargeable view. "));
    for (const char* entry :
         {"<control><img icon=zoomin> Plus button</control> zooms-in.",
          "<control><img icon=zoomout> Minus button</control> zooms-out.",
          "<control><img icon=zoomdefault> Zoom default button</control> zooms to the default ratio, which "
          "typically means full zoom-out.",
          "<control><img icon=lock> Lock button</control> locks the zoom ratio."})
        YControlConstants::AddHelpItem(item, entry);
}

// The minimum span and the lock are not written here. The position is stored as "pos", while
// ReadAttributes reads "position".
bool YZoomer::WriteWindowState(YXMLItem& element) {
    YControl::WriteWindowState(element);
    YZoomerDetail::WriteReal(element, "mmin", rangeMin);
    YZoomerDetail::WriteReal(element, "mmax", rangeMax);
    YZoomerDetail::WriteReal(element, "pos", viewPosition.Get());
    YZoomerDetail::WriteReal(element, "pagesize", viewSpan.Get());
    return true;
}

void YZoomer::RestoreWindowState(YXMLItem& element) {
    YControl::RestoreWindowState(element);
    // Locals take the values first, so a rejected state leaves the members untouched and a missing
    // attribute falls back to the current value.
    double s = viewSpan.Get(), p = viewPosition.Get(), max = rangeMax, min = rangeMin;
    YZoomerDetail::ReadReal(element, "pagesize", s);
    YZoomerDetail::ReadReal(element, "pos", p);
    YZoomerDetail::ReadReal(element, "mmax", max);
    YZoomerDetail::ReadReal(element, "mmin", min);
    // A stored view that is not one (negative span, inverted range) keeps
    // the current view.
    if (s < 0 || max <= min) return;
    // A stored span of 0 gets this far and is raised to the minimum span by Recompute.
    SetRange(min, max, p, s, false);
}
