/*
 * Shows and reads link positions in the texts of the parameter they drive, and keeps the list of
 * links. A text request on a link parameter takes the link's lock, looks up the target row in the
 * host table and passes the position to that target; without a usable target it falls back to the
 * member value, which formats a percentage. Multiparameter values follow the same pattern but hand
 * their texts to a hook that may be null. The target index is shared by pointer between a link and
 * its two value parameters, so it must be changed under the lock that the text calls take.
 */
#include "parameters/YLinkParameter.h"

#include <algorithm>
#include <cmath>

#include "core/YValueText.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YStore.h"

namespace YLinkParameterDetail {

// Holds a text guard for one operation; IsEntered is false for a thread that
// is already inside.
class TextScope {
public:
    explicit TextScope(YOperationGuard& guard) : guard(guard), entered(guard.Enter(true)) {}
    TextScope(const TextScope&) = delete;
    TextScope& operator=(const TextScope&) = delete;
    ~TextScope() {
        // Only the scope that entered may leave; a nested scope that was refused would otherwise
        // open the guard while the outer operation is still running.
        if (entered) guard.Leave();
    }
    bool IsEntered() const noexcept { return entered; }

private:
    YOperationGuard& guard;
    bool entered;
};

// Below this a position counts as the lowest value.
constexpr double kOffPosition = 1e-10;

} // namespace YLinkParameterDetail

// --- YLinkValue ---

YLinkValue::YLinkValue(const YValueCell<double>& source, double min, double max,
                       const YLinkValueParameter* parameter)
    : YValue(source, min, max, YSmallString()), parameter(parameter) {}

YAutomatable* YLinkValue::GetTargetParameter() const {
    if (!parameter) return nullptr;
    YAutomatable* target = parameter->GetTargetParameter();
    // A link aimed at its own value parameter would only ask itself again.
    return target == parameter ? nullptr : target;
}

YLock* YLinkValue::GetTargetLock() const {
    return parameter ? parameter->GetTargetLock() : lock;
}

YString YLinkValue::GetDisplayText() const {
    // An empty range has no meaningful position, so it is shown as position 0 without asking for
    // the normalized value.
    return NormalizedToDisplayText(min == max ? 0.0 : GetNormalized());
}

bool YLinkValue::ParseDisplayText(const YString& text) {
    const double old = GetValue();
    Assign(NormalizedToValue(DisplayTextToNormalized(text)));
    Clamp();
    // The comparison comes after clamping: with no target, range 0 to 1 and value 1, the text 150
    // ends at 1 again and reports no change.
    return GetValue() != old;
}

YString YLinkValue::NormalizedToDisplayText(double x) const {
    // The guard is entered before the lock and left after it. If the target's text leads back to
    // this member on the same thread, the inner call returns an empty text instead of recursing.
    YLinkParameterDetail::TextScope scope(textGuard);
    if (!scope.IsEntered()) return YString();
    YScopedLock hold = YScopedLock::IfAny(GetTargetLock());
    if (YAutomatable* target = GetTargetParameter()) return target->NormalizedToText(x);
    return FormatPercent(NormalizedToValue(x));
}

double YLinkValue::DisplayTextToNormalized(const YString& text) const {
    YLinkParameterDetail::TextScope scope(textGuard);
    if (!scope.IsEntered()) return 0;
    YScopedLock hold = YScopedLock::IfAny(GetTargetLock());
    if (YAutomatable* target = GetTargetParameter()) return target->TextToNormalized(text);
    // Without a target the text is read as a percentage, the inverse of the display: 25 becomes
    // the value 0.25, which is then turned into a position in min to max.
    return ValueToNormalized(text.ToReal() * 0.01);
}

// --- YLinkValueParameter ---

YLinkValueParameter::YLinkValueParameter(const YValueCell<double>& source, YLock* linkLock,
                                         const YHostParameterLookup* table, const int32_t* targetIndex)
    : YRangedParameter(std::make_unique<YLinkValue>(source, 0.0, 1.0, this)), linkLock(linkLock),
      table(table), targetIndex(targetIndex) {}

YAutomatable* YLinkValueParameter::GetTargetParameter() const {
    if (!table || !targetIndex) return nullptr;
    // The index is read afresh on each call, so a retargeted link shows the new target's texts at
    // once. A negative index, or one past the table's end, means no target.
    const int32_t index = *targetIndex;
    if (index < 0 || index >= table->GetParameterCount()) return nullptr;
    return table->GetParameter(index);
}

YString YLinkValueParameter::GetText() const {
    YScopedLock hold = YScopedLock::IfAny(linkLock);
    YAutomatable* target = GetTargetParameter();
    if (target && target != this) return target->NormalizedToText(GetValueNormalized());
    // Reached without a target or when the link aims at its own parameter. The member takes the
    // link's lock again through GetTargetLock, so that lock must allow re-entry by the thread that
    // holds it.
    return Link().GetDisplayText();
}

YString YLinkValueParameter::NormalizedToText(double x) const {
    YScopedLock hold = YScopedLock::IfAny(linkLock);
    YAutomatable* target = GetTargetParameter();
    if (target && target != this) return target->NormalizedToText(x);
    return Link().NormalizedToDisplayText(x);
}

double YLinkValueParameter::TextToNormalized(const YString& text) const {
    YScopedLock hold = YScopedLock::IfAny(linkLock);
    YAutomatable* target = GetTargetParameter();
    if (target && target != this) return target->TextToNormalized(text);
    return Link().DisplayTextToNormalized(text);
}

// --- YParameterLinkBase ---

YParameterLinkBase::YParameterLinkBase(const YHostParameterLookup* table, int32_t* targetIndexSource)
    : targetIndexPointer(targetIndexSource ? targetIndexSource : &targetIndex),
      valueParameter(YValueCell<double>(0.0), &lock, table, targetIndexPointer),
      maxValueParameter(YValueCell<double>(1.0), &lock, table, targetIndexPointer),
      rangeParameter(YValueCell<double>(1.0), 0.0, 1.0) {
    std::fill(std::begin(banks), std::end(banks), 0.5);
}

void YParameterLinkBase::StoreForMultiParameter(YXMLStore&, YLinkOwnerHook*) {}

// --- YParameterLinkArray ---

void YParameterLinkArray::Clear() noexcept {
    links.clear();
    // Clearing a vector keeps its capacity; this asks for that storage to be given back too.
    links.shrink_to_fit();
}

void YParameterLinkArray::Store(YXMLStore& store, const YString& key, bool clear,
                                const YHostParameterLookup* table, YLinkOwnerHook* owner) {
    // Writing leaves the list as it is, whatever clear says; that flag matters only when reading.
    if (store.IsWriting()) {
        for (const std::unique_ptr<YParameterLinkBase>& link : links) {
            YXMLStore sub = MakeSubStore(store, store.item->AddSubItem(key));
            link->StoreForMultiParameter(sub, owner);
        }
        return;
    }
    // Without clear, the links read are added behind the existing ones, so reading the same item
    // twice doubles them.
    if (clear) Clear();
    YXMLSubItemIterator items(*store.item, key);
    while (items.Next()) {
        auto link = std::make_unique<YParameterLinkBase>(table);
        for (int32_t bank = 0; bank < YParameterLinkBase::kBankCount; ++bank) link->SetBankValue(bank, 0.5);
        link->SetInterpolate(true);
        YXMLStore sub = MakeSubStore(store, *items.Current());
        link->StoreForMultiParameter(sub, owner);
        // The link joins the list only after it has been read. If reading throws, this link is
        // freed and those appended earlier stay.
        links.push_back(std::move(link));
    }
}

// --- YMultiValue ---

YMultiValue::YMultiValue(const YValueCell<double>& source, YMultiParameterHook* multi)
    : YValue(source, 0.0, 1.0, YSmallString()), multi(multi) {}

YString YMultiValue::GetDisplayText() const {
    return NormalizedToDisplayText(min == max ? 0.0 : GetNormalized());
}

bool YMultiValue::ParseDisplayText(const YString& text) {
    const double position = DisplayTextToNormalized(text);
    // The negated comparison also turns away a position that is not a number, because every
    // comparison with it is false; the value then stays untouched.
    if (!(std::fabs(position - GetValue()) >= 1e-10)) return false;
    SetValue(std::clamp(position, min, max));
    return true;
}

YString YMultiValue::NormalizedToDisplayText(double x) const {
    return multi ? multi->GetValueText(x) : YString();
}

double YMultiValue::DisplayTextToNormalized(const YString& text) const {
    return multi ? multi->SetValueFromText(text) : 0.0;
}

void YMultiValue::CreateEditPanel(YControl* parent) {
    if (multi) multi->CreateHelperPanel(parent);
}

// --- YMultiValueParameter ---

YMultiValueParameter::YMultiValueParameter(const YValueCell<double>& source, YMultiParameterHook* multi)
    : YRangedParameter(std::make_unique<YMultiValue>(source, multi)), multi(multi) {}

double YMultiValueParameter::TextToNormalized(const YString& text) const {
    return multi ? multi->SetValueFromText(text) : 0.0;
}

bool YMultiValueParameter::SetNormalizedChecked(double x) {
    // With the value at 0.5, a request for 0.500000001 differs by about 1e-9 and stops here,
    // before the hook or the base class hears of it.
    if (std::fabs(Member().GetValue() - x) < 1e-8) return false;
    // The hook runs before the base class sets the value, so it can still see the old one.
    // Infinite or not-a-number input skips the hook but still goes on to the base class.
    if (multi && std::isfinite(x)) multi->OnValueChecked(x);
    return YRangedParameter::SetNormalizedChecked(x);
}

// --- YIntOffValue, YIntOffParameter ---

YString YIntOffValue::GetDisplayText() const {
    return GetValue() > min ? YIntValue::GetDisplayText() : offText;
}

YString YIntOffValue::NormalizedToDisplayText(double x) const {
    // Positions 0 and 1e-10 give the off text, 1e-9 already the integer text; the tolerance
    // absorbs rounding in a position that stands for the lowest value.
    return x > YLinkParameterDetail::kOffPosition ? YIntValue::NormalizedToDisplayText(x) : offText;
}

YIntOffParameter::YIntOffParameter(const YValueCell<int32_t>& source, int32_t min, int32_t max,
                                   const YSmallString& format)
    : YIntValueParameter(std::make_unique<YIntOffValue>(source, min, max, format)) {}

// --- Integer set-up ---

void SetupInteger(YIntValueParameter& parameter, YParameterOwner* owner, const YString& name,
                  const YString& idName, const YString& helpText, int32_t initial) {
    parameter.SetNames(owner, name, idName, helpText);
    parameter.SetOption(YParameterFlags::kImmediate, true);
    // Of the existing option bits only those in kKeptBySetup survive; the others are cleared
    // before the set-up bits are added, so options outside that mask must be set after this call.
    parameter.SetOptionByte(uint8_t((parameter.GetOptionByte() & YIntValueParameter::kKeptBySetup) |
                                    YIntValueParameter::kIntegerSetup));
    parameter.Member().SetDefault(initial);
    parameter.Member().SetValue(initial);
}
