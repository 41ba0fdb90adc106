/*
 * Shows a value, or a pair of value and maximum, as text over a bar and applies edits to it. Edits
 * change the value object first, then rebuild the label through Refresh and UpdateValueText and
 * tell the listeners through ExecuteOnChange. Painting and measuring rebuild the label too, so the
 * text follows values changed elsewhere. Ownership of the two objects is tracked by separate bits
 * in valueFlags, which decide what gets deleted on replacement and destruction.
 */
#include "gui/controls/YValueControl.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/YHashedString.h"
#include "graphics/YDrawer.h"
#include "graphics/YLabelContent.h"
#include "gui/controls/YControlConstants.h"
#include "gui/core/YAttributeAccess.h"
#include "gui/core/YExecuteOnChange.h"
#include "gui/core/YTimerHub.h"
#include "gui/core/YWindows.h"
#include "gui/description/YGUIElementRegistry.h"
#include "gui/description/YNamedValue.h"
#include "gui/style/YStyle.h"
#include "parameters/YValue.h"

namespace yc = YControlConstants;

namespace {

// The value's state item: its Store reading or writing the item.
void StoreValue(YValueBase& value, YXMLItem& item, bool writing) {
    YXMLStore store;
    store.flags = writing ? YXMLStore::kWriting : 0;
    store.item = &item;
    value.Store(store);
}

// Writes the value into the named sub-item, which goes again when it holds
// nothing (the value is at its default).
void WriteValueItem(YValueBase& value, YXMLItem& element, const char* name) {
    YXMLItem& item = element.GetOrAddSubItem(YString::Static(name));
    StoreValue(value, item, true);
    if (item.GetAttributeCount() == 0 && item.GetSubItemCount() == 0)
        element.RemoveSubItems(YString::Static(name));
}

} // namespace

// Without the matching own flag the caller keeps the object and must keep it alive as long as this
// control uses it.
YValueControl::YValueControl(YControl* parent, const YString& controlId, YValueBase* initial, bool ownValue,
                             YValueBase* upper, bool ownMaximum)
    : YStaticBase(parent, controlId, YLabelRef(nullptr)), value(initial), maximum(upper) {
    if (ownValue) valueFlags |= kOwnsValue;
    if (ownMaximum) valueFlags |= kOwnsMaximum;
    if (value) {
        InvalidateControl();
        UpdateValueText();
    }
}

YValueControl::~YValueControl() {
    // The menu goes while the value objects still exist.
    stepMenu.reset();
    if (valueFlags & kOwnsValue) delete value;
    if (valueFlags & kOwnsMaximum) delete maximum;
}

bool YValueControl::IsListValue(const YValueBase* candidate) noexcept {
    // Callers may rely on at least one step after a true result; CycleStep divides by the count.
    if (!candidate || candidate->GetStepCount() < 1) return false;
    return dynamic_cast<const YChoiceValue*>(candidate) || dynamic_cast<const YNamedValue*>(candidate);
}

// Passing the current object again keeps it and changes only who owns it. Null is accepted and
// leaves an empty label.
void YValueControl::SetValueObject(YValueBase* newValue, bool own) {
    if ((valueFlags & kOwnsValue) && value != newValue) delete value;
    value = newValue;
    valueFlags = own ? uint8_t(valueFlags | kOwnsValue) : uint8_t(valueFlags & ~kOwnsValue);
    Refresh();
}

// --- Value text ---

uint32_t YValueControl::GetValueBarColor() {
    const uint8_t state = GetEffectiveEnabled();
    if (auto* styled = dynamic_cast<YStyle*>(&GetStyleInstance()))
        return styled->GetValueButtonColor(*this, state, valueBarColorize, valueBarAlpha).GetValue();
    // The neutral style: the text colour, translucent.
    return yc::WithAlpha(GetStyleColor(1), valueBarAlpha > 0 ? uint32_t(valueBarAlpha) : 0x50);
}

void YValueControl::UpdateValueText() {
    YScopedLock hold(lock);
    if (!value) {
        label = YLabelRef(YString(), yc::kSingleLineText);
        return;
    }
    if (maximum) {
        // A crossed pair trades places: value 0.7 with maximum 0.4 becomes 0.4 and 0.7, unless
        // kKeepInverted is set. Both are read before either is written. As this runs on every text
        // update, a refresh or a paint can also change the values and call the listeners.
        if (value->GetNormalized() > maximum->GetNormalized() && !(valueFlags & kKeepInverted)) {
            const double low = maximum->GetNormalized(), high = value->GetNormalized();
            value->SetNormalized(low);
            maximum->SetNormalized(high);
            ExecuteOnChange(*this);
        }
        YString text = value->GetDisplayText();
        text.Append(YString::Static(" .. "));
        text.Append(maximum->GetDisplayText());
        label = YLabelRef(text, yc::kSingleLineText);
    } else {
        label = value->GetLabel();
    }
    YLabelContent& content = YLabelContent::WritableOf(label);
    content.textProvider = nullptr;
    // The neutral style has none of the metrics: its texts keep the default.
    auto* styled = dynamic_cast<YStyle*>(&GetStyleInstance());
    if (valueTextStyle) {
        const int32_t a =
            textAlphaMetric >= 0 && styled ? styled->GetMetric(textAlphaMetric) : textAlphaDefault;
        // Clamped before narrowing, since a metric of 256 would otherwise wrap to opacity 0.
        content.opacity = uint8_t(std::clamp(a, 0, 255));
        if (textColorizeMetric >= 0 && styled) {
            YStyleBase& style = *styled;
            const uint32_t base = GetStyleColor(1);
            const uint32_t accent = GetValueBarColor();
            const uint32_t k = uint32_t(std::clamp(style.GetMetric(textColorizeMetric), 0, 255));
            // The accent's weight is its alpha scaled by the metric: alpha 80 with k 128 gives 81
            // * 128 >> 8 = 40. A channel of 200 mixed with an accent of 100 then becomes (200 *
            // 215 + 100 * 40) >> 8 = 183. Weights 0 and 255 bypass the mix, because its shift by 8
            // would darken even an unmixed channel slightly. The base's alpha is kept throughout.
            const uint32_t w = (((accent >> 24) + 1) * k) >> 8;
            uint32_t mixed = base;
            if (w >= 255) {
                mixed = (accent & 0x00FFFFFFu) | (base & 0xFF000000u);
            } else if (w > 0) {
                mixed = base & 0xFF000000u;
                for (int32_t shift : {0, 8, 16}) {
                    const uint32_t b = (base >> shift) & 0xFF, c = (accent >> shift) & 0xFF;
                    mixed |= ((b * (255 - w) + c * w) >> 8) << shift;
                }
            }
            content.colour = mixed;
            content.colourIndex = -1;
        }
    }
    content.formatFlags = yc::kValueTextFormat;
}

// --- Edits ---

void YValueControl::AfterEdit(bool changed) {
    // Refreshing first lets a crossed pair be put in order before the listeners below read it.
    // They are called even when the edit changed nothing.
    if (changed) Refresh();
    ExecuteOnChange(*this);
}

void YValueControl::StepBy(int32_t count, bool ofMaximum) {
    if (count == 0) return;
    YValueBase* target = ofMaximum ? maximum : value;
    if (!target) return;
    AfterEdit(target->Increment(count, 0));
}

void YValueControl::SetNormalized(double x, bool ofMaximum) {
    YValueBase* target = ofMaximum ? maximum : value;
    if (!target) return;
    AfterEdit(target->SetNormalized(std::clamp(x, 0.0, 1.0)));
}

void YValueControl::CycleStep(int32_t count) {
    // Only a single list value cycles; a pair or a continuous value ignores the call.
    if (!value || maximum || !IsListValue(value)) return;
    const int32_t steps = value->GetStepCount();
    const int32_t current = steps >= 2 ? int32_t(std::rint((steps - 1) * value->GetNormalized())) : 0;
    // The remainder takes the sign of the sum, so 100 * steps is added to keep it from going
    // negative for counts down to -100 * steps. With 4 steps, current 1 and count -3, 398 % 4
    // selects step 2. The 64-bit sum cannot overflow.
    const int32_t next = int32_t((int64_t(count) + current + 100 * int64_t(steps)) % steps);
    value->SelectStep(next);
    ExecuteOnChange(*this);
    Refresh();
    // The new choice's text may need a different size.
    UpdateLayout();
}

void YValueControl::HandleTap(bool press, bool ofMaximum) {
    YValueBase* target = ofMaximum ? maximum : value;
    if (!target) return;
    // The GUI clock's milliseconds; differences wrap with the 32 bits.
    const uint32_t now = uint32_t(YTimerHub::Now());
    if (press) {
        // Zero in tapStart means no press is pending, so a clock reading of 0 is stored as 1.
        tapStart = now == 0 ? 1 : now;
        return;
    }
    if (tapStart == 0) return;
    // A press at 0xFFFFFF00 released at 0x00000100 still gives 512 ms, or 0.512 seconds.
    const double seconds = double(uint32_t(now - tapStart)) * 0.001;
    // Cleared so that a second release without a press does nothing.
    tapStart = 0;
    AfterEdit(target->SetFromPeriod(seconds));
}

// Without an event the values are reset at once; with one, the settings decide from its modifiers
// between reset and menu. The result is true for an opened menu, otherwise whether a value
// changed.
bool YValueControl::HandleValueClick(YInputEvent* event) {
    if (event && !YWindows::GetGlobalSettings().RightClickResets(event->Modifiers)) {
        OpenParameterMenu(event);
        return true;
    }
    bool changed = false;
    if (value) changed = value->ResetToDefault() || changed;
    // The reset stands left of the || so that it runs even when the first value already changed.
    if (maximum) changed = maximum->ResetToDefault() || changed;
    ExecuteOnChange(*this);
    if (changed) Refresh();
    return changed;
}

void YValueControl::OpenParameterMenu(YInputEvent*) {
    ShowParameterMenu();
}

YLabelRef YValueControl::GetCaptionLabel() const {
    return YLabelRef(YString(), yc::kSingleLineText);
}

YString YValueControl::GetCaptionText() const {
    // A null link or one to another kind of control fails the cast and falls through to the
    // control's own caption.
    if (auto* caption = dynamic_cast<const YStaticBase*>(linkedLabel)) {
        YString text = caption->GetLabel().GetText();
        if (!text.IsEmpty()) return text;
    }
    return GetCaptionLabel().GetText();
}

// --- Control ---

void YValueControl::ReadAttributes(YXMLItem& element) {
    YStaticBase::ReadAttributes(element);
    const YGUIElementRegistry& registry = YGUIElementRegistry::Get();
    if (YXMLItem* item = element.FindSubItem(YString("value"))) {
        std::unique_ptr<YValueBase> made = registry.CreateValue(*item);
        // When the registry makes nothing, the present value and its ownership stay.
        if (made) {
            if (valueFlags & kOwnsValue) delete value;
            value = made.release();
            valueFlags |= kOwnsValue;
        }
    }
    if (YXMLItem* item = element.FindSubItem(YString("maxvalue"))) {
        std::unique_ptr<YValueBase> made = registry.CreateValue(*item);
        if (made) {
            if (valueFlags & kOwnsMaximum) delete maximum;
            maximum = made.release();
            valueFlags |= kOwnsMaximum;
        }
    }
    Refresh();
}

YPoint YValueControl::GetPreferredSize() {
    // The label must be current before the base computes a size from it.
    UpdateValueText();
    return YStaticBase::GetPreferredSize();
}

void YValueControl::Arrange() {
    YStaticBase::Arrange();
    Refresh();
}

void YValueControl::Refresh() {
    InvalidateControl();
    UpdateValueText();
}

void YValueControl::Paint(YDrawer& drawer) {
    UpdateValueText();
    if (value && valueBarAlpha != 0) {
        // The bar spans from the origin to the stepped value, not from the edge. Horizontally,
        // with x1 10, x2 110, origin 0.5 and value 0.75, it covers 60 to 85; min and max allow a
        // value below the origin. Vertically, larger values lie higher.
        const double o = value->GetOriginNormalized(), v = value->GetSteppedNormalized();
        const YRect& c = clientRect;
        YRect bar = c;
        if (valueFlags & kHorizontal) {
            const auto at = [&](double x) {
                return std::clamp(c.x1 + int32_t(std::rint(x * (c.x2 - c.x1))), c.x1, c.x2);
            };
            bar.x1 = std::min(at(o), at(v));
            bar.x2 = std::max(at(o), at(v));
        } else {
            const auto at = [&](double y) {
                return std::clamp(c.y2 - int32_t(std::rint(y * (c.y2 - c.y1))), c.y1, c.y2);
            };
            bar.y1 = std::min(at(o), at(v));
            bar.y2 = std::max(at(o), at(v));
        }
        drawer.FillRectangle(bar, GetValueBarColor(), YMixingMode::AlphaBlend);
    }
    // A value text never follows the style's upper-casing.
    const bool upper = Has(YControlFlag::StyleBit01);
    Clear(YControlFlag::StyleBit01);
    YStaticBase::Paint(drawer);
    // Put back as found, so the flag is off only while the base paints.
    Set(YControlFlag::StyleBit01, upper);
}

// --- Window state ---

bool YValueControl::WriteWindowState(YXMLItem& element) {
    const bool wrote = YStaticBase::WriteWindowState(element);
    if (value) WriteValueItem(*value, element, "Value");
    if (maximum) WriteValueItem(*maximum, element, "MaxValue");
    // A value at its default leaves no sub-item, yet the result is still true.
    return value || maximum ? true : wrote;
}

void YValueControl::RestoreWindowState(YXMLItem& element) {
    YStaticBase::RestoreWindowState(element);
    // A "selected" index takes precedence: the stored value and maximum are then not read. With 5
    // steps, a saved 7 selects step 4.
    if (const YVariant* selected = YAttributeAccess::Find(element, "selected")) {
        // A saved index may come from another version of the list: only an
        // index of the value's own steps is taken.
        if (value && value->GetStepCount() > 0)
            value->SelectStep(std::clamp(selected->GetInt(), 0, value->GetStepCount() - 1));
    } else {
        if (value) {
            YXMLItem* item = element.FindSubItem(YString("Value"));
            // Without a "Value" sub-item the value is read from the control's own element.
            StoreValue(*value, item ? *item : element, false);
        }
        // Unlike the value, a maximum without a sub-item gets an empty one added to the element
        // and reads that.
        if (maximum) StoreValue(*maximum, element.GetOrAddSubItem(YString("MaxValue")), false);
    }
    Refresh();
    YControlRecord record{nullptr, this, nullptr};
    // Sent after the refresh, so listeners find the restored value and its new label.
    controlEvents[kStateEvent].ExecuteImmediately(record);
}

void YValueControl::RestoreDefaultState() {
    YStaticBase::RestoreDefaultState();
    if (value) value->ResetToDefault();
    if (maximum) maximum->ResetToDefault();
    Refresh();
    // The state event goes out even when both values were already at their defaults.
    YControlRecord record{nullptr, this, nullptr};
    controlEvents[kStateEvent].ExecuteImmediately(record);
}
