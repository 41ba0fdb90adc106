/*
 * Gives the parameter kinds their conversions between positions from 0 to 1, numbers and texts,
 * their store formats and their set-ups. SetNormalizedChecked writes the value and tells the host,
 * while the ranged kinds also keep a current value for processing, which SetNormalized,
 * SyncCurrentValue and loading write. For each block UpdateBlockValues has to run before
 * GetBlockRamp or ModulatedBlockValue, because those read the block record it fills. A value left
 * at its default is normally not written, so loading treats a missing attribute as the default.
 * The set-ups at the end name the parameter through SetNames and then adjust options and starting
 * values.
 */
#include "parameters/YParameterKinds.h"
#include "core/YRandom.h"

#include <algorithm>
#include <cmath>

#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YHashedString.h"
#include "core/YTextCompare.h"
#include "core/YValueText.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "kernels/VecFloatArray.h"
#include "parameters/YParameterModulation.h"
#include "parameters/YStore.h"
#include "platform/Ipp.h"

namespace YParameterKindsDetail {

// Position x held to 0..1; a position that is not a number gives 0.
double ClampUnit(double x) noexcept {
    // The negated test is what catches a position that is not a number: comparisons with it are
    // false, so a plain x <= 0 would let it through.
    if (!(x > 0)) return 0;
    return x > 1 ? 1 : x;
}

// The texts of the switches and the switched sections.
YString OnOffText(double x) {
    // The threshold is the one the switches use in SetNormalizedChecked, so the text for a
    // position names the state that position would set.
    return x >= 0.5 ? YString("On") : YString("Off");
}

// "Off" and "0" switch off; any other text switches on.
double OnOffPosition(const YString& text) {
    const bool off =
        CompareTextNoCase(text, YString("0")) == 0 || CompareTextNoCase(text, YString("Off")) == 0;
    return off ? 0 : 1;
}

YVariant BoolVariant(bool on) {
    YVariant value;
    value.SetInt8(on ? 1 : 0);
    return value;
}

} // namespace YParameterKindsDetail

// --- YIntValueParameter ---

YIntValueParameter::YIntValueParameter(const YValueCell<int32_t>& source, int32_t min, int32_t max,
                                       const YSmallString& format)
    : value(std::make_unique<YIntValue>(source, min, max, format)) {}

// Takes over a ready-made member, which allows a class derived from YIntValue such as
// YOffIntValue. It must not be null, since the methods dereference it without a test.
YIntValueParameter::YIntValueParameter(std::unique_ptr<YIntValue> member) : value(std::move(member)) {}

// The position is linear: 3 in a range of 1 to 5 gives (3 - 1) / (5 - 1) = 0.5. Equal bounds give
// 0 instead of a division by zero, and a number outside the range is held to the nearer end.
double YIntValueParameter::PositionOf(int32_t number) const noexcept {
    const double low = value->GetMin(), high = value->GetMax();
    if (high == low) return 0;
    return YParameterKindsDetail::ClampUnit((number - low) / (high - low));
}

bool YIntValueParameter::SetNormalizedChecked(double x) {
    const double low = value->GetMin(), high = value->GetMax();
    // Computed in doubles, so that high - low cannot overflow for a wide integer range. In a range
    // of 0 to 4, position 0.6 gives 2.4 and selects 2; 0.625 gives 2.5, which rounds to the even
    // 2.
    double number = low + (high - low) * x;
    if (number > high) number = high;
    if (!(number >= low)) number = low; // also a position that is not a number
    const int32_t rounded = int32_t(RoundHalfToEven(number));
    // A move that stays within the same integer ends here, and the host hears nothing. Otherwise
    // the host is given x as it came, not the position of the rounded integer.
    if (rounded == value->GetValue()) return false;
    value->SetValue(rounded);
    NotifyHost(x);
    return true;
}

double YIntValueParameter::GetValueNormalized() const {
    return PositionOf(value->GetValue());
}

double YIntValueParameter::GetDefaultNormalized() const {
    return PositionOf(value->GetDefault());
}

void YIntValueParameter::Randomize() {
    if (!(optionByte & kRandomizable)) return;
    const uint32_t draw = GlobalRandom.NextRaw();
    // Needs 64 bits: the full int32 range holds 2^32 numbers. For 1 to 4 the span is 4, and a draw
    // of 10 gives 1 + 10 % 4 = 3. Bounds in the wrong order give a span of 0 or less, which
    // selects the minimum rather than dividing by zero.
    const int64_t span = int64_t(value->GetMax()) - value->GetMin() + 1;
    value->SetValue(span > 0 ? int32_t(value->GetMin() + int64_t(draw % uint64_t(span))) : value->GetMin());
}

void YIntValueParameter::StoreSettings(YXMLStore& store, bool force) {
    if (!JoinsStore(store)) return;
    const YHashedString key = YHashedString::Of(GetStoreKeyFor(store, force));
    if (store.IsWriting()) {
        // Leaving out the default is sound because reading falls back to it. Force writes it
        // anyway, so the stored item then does not depend on the default.
        if (!force && value->GetValue() == value->GetDefault()) return;
        YVariant number;
        number.SetInt(value->GetValue());
        store.item->SetAttribute(key, number);
        return;
    }
    // GetAttribute takes no key and reads the attribute that HasAttribute has just found, so no
    // other lookup may come between the two calls. The other stores here rely on the same pairing.
    int32_t number =
        store.item->HasAttribute(key) ? store.item->GetAttribute().GetInt() : value->GetDefault();
    // A stored number can lie outside the present range, so it is held to the bounds before it
    // reaches the value. Loading sends no events from here.
    if (number > value->GetMax()) number = value->GetMax();
    if (number < value->GetMin()) number = value->GetMin();
    value->SetValue(number);
}

// --- YChoiceParameter ---

YChoiceParameter::YChoiceParameter(const YValueCell<int32_t>& source, const char* const* const* items,
                                   int32_t count)
    : value(source, items, count) {}

bool YChoiceParameter::SetNormalizedChecked(double x) {
    const int32_t index = value.NormalizedToIndex(x);
    // Positions that fall into the item already selected count as no change, so a small move of a
    // control stays silent.
    if (index == value.GetIndex()) return false;
    value.SelectStep(index);
    NotifyHost(x);
    return true;
}

double YChoiceParameter::GetDefaultNormalized() const {
    const int32_t count = value.GetCount();
    // The default index may exceed the list, so it is capped here. With 5 items, index 2 gives 2 /
    // 4 = 0.5. A list of one item or none ends at an index of 0 or less, which returns 0 before
    // the division by count - 1.
    const int32_t index = std::min(value.GetDefaultIndex(), count - 1);
    return index <= 0 ? 0.0 : double(index) / double(count - 1);
}

void YChoiceParameter::StoreSettings(YXMLStore& store, bool force) {
    if (!JoinsStore(store)) return;
    YXMLItem& item = *store.item;
    const bool byName = optionByte & kStoreByName;
    if (store.IsWriting()) {
        // Comes first, so that the comparison with the default and the text lookup below work on
        // an index within the list.
        value.Clamp();
        if (!force && value.GetIndex() == value.GetDefaultIndex()) return;
        YVariant stored;
        if (byName)
            stored.SetText(value.GetText());
        else
            stored.SetInt(value.GetIndex());
        item.SetAttribute(YHashedString::Of(GetStoreKey(true, force)), stored);
        return;
    }
    // A name that no longer exists gives -1, which the clamp turns into the
    // first item.
    int32_t index = value.GetDefaultIndex();
    if (store.HasShortKeys()) {
        if (item.HasAttribute(YHashedString::Of(GetStoreKey(true, force))))
            index = byName ? value.FindItem(item.GetAttribute().GetString()) : item.GetAttribute().GetInt();
    } else {
        // States written before the short keys: the name under the "Enum"
        // key, else the index.
        const YString key = GetStoreKey(false, force);
        // The suffix goes on after any stripping. For the short name "Type" the long keys are
        // "parameterType" for the index and "parameterTypeEnum" for the name, where the short form
        // has "#Type" for either.
        YString enumKey = key;
        enumKey.Append(YString("Enum"));
        if (byName && item.HasAttribute(YHashedString::Of(enumKey)))
            index = value.FindItem(item.GetAttribute().GetString());
        else if (item.HasAttribute(YHashedString::Of(key)))
            index = item.GetAttribute().GetInt();
    }
    value.SelectStep(index);
    value.Clamp();
}

// --- YBoolParameter ---

YBoolParameter::YBoolParameter(const YValueCell<bool>& source) : cell(source) {}

YBoolParameter::~YBoolParameter() {
    // The parameter owns the attached object, and setting null deletes it.
    SetAttachedObject(nullptr);
}

void YBoolParameter::SetAttachedObject(YValueAttachment* object) noexcept {
    // Passing the object already held keeps it alive; a different one, or null, deletes the old
    // object. The caller gives up ownership of what it passes.
    if (attached != object) delete attached;
    attached = object;
}

bool YBoolParameter::SetNormalizedChecked(double x) {
    // A position that is not a number compares false and switches off. The cell is set before the
    // two notifications, so that listeners read the new state.
    const bool on = x >= 0.5;
    if (on == cell.Get()) return false;
    cell.Set(on);
    NotifyHost(x);
    NotifyChanged();
    return true;
}

YString YBoolParameter::NormalizedToText(double x) const {
    return YParameterKindsDetail::OnOffText(x);
}

double YBoolParameter::TextToNormalized(const YString& text) const {
    return YParameterKindsDetail::OnOffPosition(text);
}

void YBoolParameter::StoreSettings(YXMLStore& store, bool force) {
    if (!JoinsStore(store)) return;
    const YHashedString key = YHashedString::Of(GetStoreKeyFor(store, force));
    if (store.IsWriting()) {
        if (!force && cell.Get() == defaultOn) return;
        store.item->SetAttribute(key, YParameterKindsDetail::BoolVariant(cell.Get()));
        return;
    }
    // A missing attribute restores defaultOn rather than keeping the present state, since writing
    // leaves out a switch at its default.
    cell.Set(store.item->HasAttribute(key) ? store.item->GetAttribute().GetInt() != 0 : defaultOn);
}

// --- YSectionParameter ---

YSectionParameter::YSectionParameter() = default;

YSectionParameter::~YSectionParameter() = default;

bool YSectionParameter::SetNormalizedChecked(double x) {
    const bool on = x >= 0.5;
    if (on == cell.Get()) return false;
    cell.Set(on);
    NotifyHost(x);
    return true;
}

void YSectionParameter::SectionRefresh() {
    if (presets) presets->RefreshCurrentPreset();
}

YString YSectionParameter::NormalizedToText(double x) const {
    return YParameterKindsDetail::OnOffText(x);
}

double YSectionParameter::TextToNormalized(const YString& text) const {
    return YParameterKindsDetail::OnOffPosition(text);
}

void YSectionParameter::StoreSettings(YXMLStore& store, bool force) {
    if (!JoinsStore(store)) return;
    const bool switchable = flags2 & kSwitchable;
    const bool collapsible = flags1 & kCollapsible;
    // A plain header with no switch, no collapsing and no presets has nothing to keep and adds
    // nothing to the item.
    if (!switchable && !collapsible && !presets) return;
    YXMLItem& item = *store.item;
    const YString key = GetStoreKeyFor(store, force);
    YString collapseKey = key;
    collapseKey.Append(YString("Collapse"));
    if (store.IsWriting()) {
        if (switchable && (force || cell.Get() != defaultOn))
            item.SetAttribute(YHashedString::Of(key), YParameterKindsDetail::BoolVariant(cell.Get()));
        // Reading falls back to kCollapsedByDefault, so a section that starts collapsed must also
        // record that it is open: it stores 0. One that starts open and is still open stores
        // nothing. Force plays no part here.
        if (collapsible && (collapsed || (flags1 & kCollapsedByDefault)))
            item.SetAttribute(YHashedString::Of(collapseKey), YParameterKindsDetail::BoolVariant(collapsed));
    } else {
        if (switchable) {
            const YHashedString hashed = YHashedString::Of(key);
            cell.Set(item.HasAttribute(hashed) ? item.GetAttribute().GetInt() != 0 : defaultOn);
        }
        // A preset leaves the editor's layout alone.
        if (collapsible && !IsPresetStore(store)) {
            const YHashedString hashed = YHashedString::Of(collapseKey);
            collapsed = item.HasAttribute(hashed) ? item.GetAttribute().GetInt() != 0
                                                  : (flags1 & kCollapsedByDefault) != 0;
        }
    }
    // Runs for writing and reading alike. The sub-item, for example "#ShapePresetManager" for the
    // short name "Shape", is added on demand and removed again when it holds nothing afterwards.
    if (presets) {
        YString presetKey = key;
        presetKey.Append(YString("PresetManager"));
        YXMLItem& subItem = item.GetOrAddSubItem(presetKey);
        YXMLStore subStore = MakeSubStore(store, subItem);
        presets->StoreCurrentPreset(subStore);
        if (subItem.GetAttributeCount() == 0 && subItem.GetSubItemCount() == 0) subItem.Delete();
    }
}

void YSectionParameter::DetachControl() {
    BindControl(nullptr);
    // The section holds a second control pointer outside the extras record; clearing only the
    // bound one would leave this one pointing at a control that may be gone.
    secondControl = nullptr;
}

void YSectionParameter::UpdateControl() {
    YBoundControl* control = GetControl();
    if (!control) return;
    // A section without a switch has no checked state to show, so its control is left as it is.
    if (flags2 & kSwitchable) control->SetChecked(cell.Get());
    control->SetEnabled((options & YParameterFlags::kEnabled) != 0);
    control->SetVisible((options2 & kVisible) != 0);
}

void YSectionParameter::UpdateDisplays() {
    UpdateControl();
    if (presets) presets->UpdatePresetCaption();
}

// --- YModulatableParameter ---

YModulatableParameter::~YModulatableParameter() = default;

void YModulatableParameter::EnableModulation(YModulatorList& sourceList) {
    // Keeps the existing object, so that repeated calls neither lose its settings nor build a
    // second one.
    if (GetModulation()) return;
    AttachModulation(std::make_unique<YParameterModulation>(sourceList, *this, GetOwner()));
}

void YModulatableParameter::AttachModulation(std::unique_ptr<YParameterModulationBase> object) {
    // The first object attached stays for the parameter's lifetime as far as this method goes: a
    // later one is destroyed on return and changes nothing.
    if (modulation || !object) return;
    modulation = std::move(object);
    // Keeps the cast result beside the owning pointer, so that block processing needs no
    // dynamic_cast. It is null when the object implements only YParameterModulationBase.
    target = dynamic_cast<YParameterModulation*>(modulation.get());
    options |= YParameterFlags::kModulatable;
}

// --- YRangedNumberParameter ---

template <typename V>
YRangedNumberParameter<V>::YRangedNumberParameter(std::unique_ptr<V> member)
    : value(std::move(member)), rampStart(double(value->GetValue())), current(value->GetValue()) {}

// Turns a number into a position in two steps: the linear fraction of the range, held to 0..1,
// then the member's shape. In a range of -10 to 10 the number 5 has the fraction 0.75 before
// shaping. Equal bounds give 0.
template <typename V> double YRangedNumberParameter<V>::ShapedPosition(double number) const {
    const double low = double(value->GetMin()), high = double(value->GetMax());
    if (high == low) return 0;
    return value->ShapeToNormalized(YParameterKindsDetail::ClampUnit((number - low) / (high - low)));
}

template <typename V> void YRangedNumberParameter<V>::StartAtDefault() {
    // Clears the three lowest option bits and moves only the ramp start and the current value to
    // the default; the member keeps its own number.
    rangedOptions &= uint8_t(~0x07);
    rampStart = double(value->GetDefault());
    current.Set(value->GetDefault());
}

template <typename V> void YRangedNumberParameter<V>::SetBoth(Number number) {
    // Leaves rampStart alone, unlike SyncCurrentValue, which moves it together with the current
    // value.
    current.Set(number);
    value->SetValue(number);
}

template <typename V> void YRangedNumberParameter<V>::SetNormalized(double x) {
    const double low = double(value->GetMin()), high = double(value->GetMax());
    // Processing reads the current value: a position that is not a number
    // or lies beyond 0 to 1 must not reach it (nor overflow an integer's
    // conversion).
    x = std::isnan(x) ? 0 : std::clamp(x, 0.0, 1.0);
    // Writes the current value only; the member's value, which stores see, stays. With an unshaped
    // range of 0 to 200, position 0.25 sets 50.
    current.Set(Number(low + (high - low) * value->ShapeFromNormalized(x)));
    NotifyChanged();
}

template <typename V> bool YRangedNumberParameter<V>::SetNormalizedChecked(double x) {
    // Compared after the member's clamp, so that a position the clamp takes
    // back (beyond the range, not a number) reports no change.
    const Number old = value->GetValue();
    value->SetNormalized(x);
    // The host is told x whether or not the number moved; only the return value tells the two
    // cases apart.
    NotifyHost(x);
    return !(value->GetValue() == old);
}

template <typename V> double YRangedNumberParameter<V>::GetNormalized() const {
    return ShapedPosition(double(current.Get()));
}

template <typename V> void YRangedNumberParameter<V>::SyncCurrentValue() {
    // Ramp start and current value both end at the member's value, so no distance between them is
    // left to glide over.
    current.Set(value->GetValue());
    rampStart = double(value->GetValue());
}

template <typename V> double YRangedNumberParameter<V>::GetDefaultNormalized() const {
    return ShapedPosition(double(value->GetDefault()));
}

template <typename V> void YRangedNumberParameter<V>::StoreSettings(YXMLStore& store, bool force) {
    if (!JoinsStore(store)) return;
    const YHashedString key = YHashedString::Of(GetStoreKeyFor(store, force));
    const Number low = value->GetMin(), high = value->GetMax();
    if (store.IsWriting()) {
        // The test is negated so that a value that is not a number is written as well, instead of
        // passing for the default.
        if (force || !(std::fabs(double(value->GetValue()) - double(value->GetDefault())) < 1e-10)) {
            YVariant stored;
            stored.SetDouble(ToStoredValue(double(value->GetValue())));
            store.item->SetAttribute(key, stored);
        }
    } else {
        double number = double(value->GetDefault());
        if (store.item->HasAttribute(key)) {
            const double stored = FromStoredValue(store.item->GetAttribute().GetDouble());
            // A stored text that is not a number loads the default.
            if (!std::isnan(stored)) number = stored;
        }
        // Holds the stored number to the present range, infinities included. SetBoth then gives
        // processing and the value the same number at once, without a ramp.
        number = std::max(std::min(double(high), number), double(low));
        SetBoth(Number(number));
    }
    // Runs in both directions and also for a value at its default, which may still be modulated.
    // The key is the short form even when an older state is read, for example "MOD#Gain".
    StoreModulationSettings(store, GetStoreKey(true, force));
}

template <typename V>
bool YRangedNumberParameter<V>::GetGainRamp(int32_t count, double& start, double& step, double scale) {
    // A count of at least 1 reaches ComputeGainRamp, so an override can divide by it.
    return ComputeGainRamp(count < 1 ? 1 : count, start, step, scale);
}

template <typename V>
bool YRangedNumberParameter<V>::ComputeGainRamp(int32_t, double& start, double& step, double) {
    // The base version offers no gain ramp: it clears both outputs and returns false, and a
    // derived class that has one overrides it.
    start = 0;
    step = 0;
    return false;
}

template <typename V> void YRangedNumberParameter<V>::UpdateBlockValues() noexcept {
    const double now = double(current.Get());
    // On the first call there is no earlier block, so start and end coincide and no ramp runs from
    // an arbitrary number.
    if (!primed) {
        remembered = now;
        primed = true;
    }
    // Each call moves the window on: if the current value goes from 0.2 to 0.5 between two calls,
    // the second gives start 0.2 and end 0.5. Call it once per block, since another call with the
    // same current value makes start equal end and drops the change.
    block.start = remembered;
    block.end = now;
    remembered = now;
    block.changed = std::fabs(block.start - block.end) >= 1e-10;
    const YParameterModulation* modulated = GetModulationTarget();
    if (!modulated || !modulated->IsEnabled()) {
        block.active = false;
        block.isStatic = true;
    } else if (modulated->GetRowCount() == 0) {
        // Without rows the modulation object itself says whether it has an effect; with rows it
        // counts as active. An inactive modulation is always static.
        block.active = modulated->IsActive();
        block.isStatic = !block.active || modulated->IsStatic();
    } else {
        block.active = true;
        block.isStatic = modulated->IsStatic();
    }
    // Constant means that one number serves the whole block: the value did not move and the
    // modulation does not vary within it.
    block.constant = !block.changed && block.isStatic;
}

template <typename V>
double YRangedNumberParameter<V>::ModulatedBlockValue(YModulationContext& context, int32_t n) noexcept {
    const double low = double(value->GetMin()), high = double(value->GetMax());
    // Needs a modulation target, which block.active guarantees after UpdateBlockValues, as there
    // is no null test here. The modulation works on the position of the block's start, and the
    // result is shaped back into a number of the range.
    const double y = GetModulationTarget()->Modulate(ShapedPosition(block.start), context, n);
    return low + (high - low) * value->ShapeFromNormalized(y);
}

template <typename V>
void YRangedNumberParameter<V>::GetBlockRamp(YModulationContext* context, int32_t n, float* out) noexcept {
    if (n <= 0) return;
    const double low = double(value->GetMin()), high = double(value->GetMax());
    // The ramp is built between positions, not numbers, so a parameter with a curved scale glides
    // evenly along that scale.
    const double s = ShapedPosition(block.start), e = ShapedPosition(block.end);
    // Dividing by n rather than n - 1 leaves the end for the next block: from 0.2 to 0.6 over 4
    // samples the step is 0.1, and 0.6 would be sample 4, the first one after this block.
    const double step = (e - s) / n;
    YParameterModulation* modulated = GetModulationTarget();
    const bool active = block.active && modulated && context;
    // Steps below 1e-10 count as flat and fill the block with one position. With active modulation
    // a ramp also needs block.changed.
    if ((!active || block.changed) && std::fabs(step) >= 1e-10)
        VecFillRamp(out, n, s, step);
    else
        ippsSet_32f(float(s), out, n);
    // The order matters: modulation expects positions in out, the shape turns them into fractions
    // of the range, and only the last step produces numbers. With a range of -10 to 10 a fraction
    // of 0.75 ends as 5.
    if (active) modulated->ModulateBlock(*context, out, n);
    value->ShapeFromNormalizedArrayFloat(out, n);
    VecScaleOffset(out, out, n, float(high - low), float(low));
}

// The template bodies live in this source file, so a further value type needs its own
// instantiation here or its users will not link.
template class YRangedNumberParameter<YValue>;
template class YRangedNumberParameter<YFloatValue>;

// --- YRangedParameter ---

YRangedParameter::YRangedParameter(const YValueCell<double>& source, double min, double max,
                                   const YSmallString& format)
    : YRangedNumberParameter<YValue>(std::make_unique<YValue>(source, min, max, format)) {}

YRangedParameter::YRangedParameter(std::unique_ptr<YValue> member)
    : YRangedNumberParameter<YValue>(std::move(member)) {}

YString YRangedParameter::NormalizedToText(double x) const {
    // The qualified call runs YValue's own conversion even when the member belongs to a derived
    // class.
    return value->YValue::NormalizedToDisplayText(x);
}

double YRangedParameter::TextToNormalized(const YString& text) const {
    return value->YValue::DisplayTextToNormalized(text);
}

// --- YFloatPercentParameter ---

YFloatPercentParameter::YFloatPercentParameter(const YValueCell<float>& source, float min, float max)
    : YRangedNumberParameter<YFloatValue>(std::make_unique<YFloatValue>(source, min, max)) {}

YString YFloatPercentParameter::GetText() const {
    return FormatPercent(value->GetValue());
}

YString YFloatPercentParameter::NormalizedToText(double x) const {
    return FormatPercent(value->NormalizedToValue(x));
}

double YFloatPercentParameter::TextToNormalized(const YString& text) const {
    // Texts are in percent while the value is a fraction: "50" becomes 0.5 before it is turned
    // into a position.
    return value->ValueToNormalized(text.ToReal() * 0.01);
}

// --- Set-ups ---

namespace YParameterKindsDetail {

// Refuses bounds that are not finite, and lets the member's scale refuse a
// range it cannot map, before the parameter changes; the member's steps stay.
template <typename V> void CheckRange(V& member, const YSmallString& name) {
    if (!std::isfinite(double(member.GetMin())) || !std::isfinite(double(member.GetMax()))) {
        YFormatter message{YString("The range of parameter \"{0}\" is not finite.")};
        message.AddText(YString(name));
        throw YException::FromFormatter(YString(), message, YException::kBadArgument);
    }
    // Read before SetRange and put back after it, so that nothing SetRange does to the steps
    // lasts. SetRange receives the bounds already in place and is called only for its refusal.
    const auto fineStep = member.GetInc(), largestStep = member.GetMaxInc();
    member.SetRange(member.GetMin(), member.GetMax());
    member.SetIncrements(fineStep, largestStep);
}

} // namespace YParameterKindsDetail

void YParameter::SetupReal(YRangedParameter& parameter, YParameterOwner* owner, const YString& name,
                           const YString& shortName, const YString& helpText) {
    // Must precede SetNames: when the check throws, the parameter has not yet been renamed or
    // registered. The message uses the new name, or the present one when the new name is empty.
    YParameterKindsDetail::CheckRange(parameter.Member(),
                                      name.IsEmpty() ? parameter.name : YSmallString(name));
    parameter.SetNames(owner, name, shortName, helpText);
    // Without this bit a parameter in the host table takes the ramp path in SetState.
    parameter.options &= ~YParameterFlags::kImmediate;
    parameter.StartAtDefault();
}

namespace YParameterKindsDetail {

// The steps SetupBound and SetupBoundKeepRange share once range and default are set.
void Bind(YRangedParameter& parameter, const YBindingController& controller, const YString& name,
          const YString& key, double& valueCell, double& glideCell,
          YEvent<YParameterEventRecord>* refreshEvent) {
    // Moved first, so that the set-up never writes into a variable the
    // parameter leaves; processing starts at the value.
    parameter.ReferCurrent(glideCell);
    // The null owner makes SetNames skip AddOwnParameter; the controller's plug-in is set
    // separately below.
    YParameter::SetupReal(parameter, nullptr, name, key, YString());
    parameter.SetOwner(controller.plugin);
    parameter.SetVersion(controller.version);
    parameter.Member().ReferTo(valueCell);
    // SetupReal left the default in glideCell, so the current value is set again from valueCell.
    // If the default is 0 and valueCell holds 0.7, processing starts at 0.7, and the ramp start
    // follows.
    parameter.SetCurrentValue(valueCell);
    parameter.SyncRampStart();
    if (refreshEvent)
        refreshEvent->ConnectHandler(static_cast<YParameter*>(&parameter),
                                     &YParameter::ParameterRefreshCallback);
    if (controller.changed) parameter.changed.ConnectEvent(controller.changed);
}

} // namespace YParameterKindsDetail

void YParameter::SetupBound(YRangedParameter& parameter, const YBindingController& controller,
                            const YString& name, const YString& key, double minimum, double maximum,
                            double& valueCell, double& glideCell,
                            YEvent<YParameterEventRecord>* refreshEvent) {
    // Tested before SetRange so that a refusal leaves the member untouched; CheckRange inside
    // SetupReal would come too late for that.
    if (!std::isfinite(minimum) || !std::isfinite(maximum)) {
        YFormatter message{YString("The range of parameter \"{0}\" is not finite.")};
        message.AddText(name);
        throw YException::FromFormatter(YString(), message, YException::kBadArgument);
    }
    YValue& member = parameter.Member();
    member.SetRange(std::min(minimum, maximum), std::max(minimum, maximum));
    // The caller must have filled valueCell beforehand, as its number becomes the default. Bounds
    // of 10 and 0 were sorted to 0 and 10 just above.
    member.SetDefault(valueCell);
    member.SetValue(valueCell);
    YParameterKindsDetail::Bind(parameter, controller, name, key, valueCell, glideCell, refreshEvent);
}

void YParameter::SetupBoundKeepRange(YRangedParameter& parameter, const YBindingController& controller,
                                     const YString& name, const YString& key, double& valueCell,
                                     double& glideCell, YEvent<YParameterEventRecord>* refreshEvent) {
    // The member must already have its range and default. valueCell is not reset to that default:
    // the parameter takes the number the variable holds.
    YParameterKindsDetail::Bind(parameter, controller, name, key, valueCell, glideCell, refreshEvent);
}

void YParameter::SetupNamed(YRangedParameter& parameter, const YBindingController& controller,
                            const YString& name, const YString& key) {
    // Does not move the parameter onto other variables, so its value and current value stay in the
    // cells they had.
    SetupReal(parameter, nullptr, name, key, YString());
    parameter.SetVersion(controller.version);
}

void YParameter::ParameterRefreshCallback(YParameterEventRecord*) {
    SetState(true, false, true);
}

void YParameter::SetupReal(YFloatPercentParameter& parameter, YParameterOwner* owner, const YString& name,
                           const YString& shortName, const YString& helpText) {
    YParameterKindsDetail::CheckRange(parameter.Member(),
                                      name.IsEmpty() ? parameter.name : YSmallString(name));
    parameter.SetNames(owner, name, shortName, helpText);
    parameter.options &= ~YParameterFlags::kImmediate;
    parameter.StartAtDefault();
}

void YParameter::SetupChoice(YChoiceParameter& parameter, YParameterOwner* owner, const YString& name,
                             const YString& shortName, const YString& helpText, int32_t defaultIndex) {
    parameter.SetNames(owner, name, shortName, helpText);
    parameter.options |= YParameterFlags::kImmediate;
    // The items must be in place already, because Clamp holds the selection to the list. The
    // default index is kept as given, and GetDefaultNormalized caps it when it is used.
    parameter.value.SelectStep(defaultIndex);
    parameter.value.Clamp();
    parameter.value.SetDefaultIndex(defaultIndex);
    // Only the bits in kKeptBySetup survive from before; storing by item name is switched on for
    // each choice set up here.
    parameter.optionByte = uint8_t((parameter.optionByte & YChoiceParameter::kKeptBySetup) |
                                   YChoiceParameter::kStoreByName | YChoiceParameter::kChoiceSetupBits);
    parameter.integer = 0;
}

void YParameter::SetupSwitch(YBoolParameter& parameter, YParameterOwner* owner, const YString& name,
                             const YString& shortName, const YString& helpText, bool defaultOn,
                             int32_t integer, int32_t flag) {
    parameter.SetNames(owner, name, shortName, helpText);
    parameter.options |= YParameterFlags::kImmediate;
    parameter.defaultOn = defaultOn;
    parameter.cell.Set(defaultOn);
    // Rebuilds the option byte from the kept bits, the fixed set-up bits and those bits of flag
    // that kFlagA covers. A flag of 0 sets kNoFlag instead.
    parameter.optionByte =
        uint8_t((parameter.optionByte & YBoolParameter::kKeptBySetup) | YBoolParameter::kSwitchSetup |
                (flag & YBoolParameter::kFlagA) | (flag == 0 ? YBoolParameter::kNoFlag : 0));
    parameter.integer = integer;
    parameter.pointer = nullptr;
}

namespace YParameterKindsDetail {

void SetupSectionFlags(YSectionParameter& section, bool switchable, int32_t flag) {
    section.SetFlags1(YSectionParameter::kFlags1AfterSetup);
    // Bits outside kFlags2KeptBySetup are rebuilt, so a section set up again without a switch
    // loses kSwitchable. Any flag other than 0 sets the same single bit.
    section.SetFlags2(uint8_t((section.GetFlags2() & YSectionParameter::kFlags2KeptBySetup) |
                              (switchable ? YSectionParameter::kSwitchable : 0) |
                              (flag ? YSectionParameter::kSetupFlag : 0)));
    section.SetOption(YParameterFlags::kOptionBit17, false);
    section.SetCollapsed(false);
    // Display() creates the extras record, so a section that was set up always carries one.
    section.Display().kind = 2;
}

} // namespace YParameterKindsDetail

void YParameter::SetupSwitchedSection(YSectionParameter& section, YParameterOwner* owner, const YString& name,
                                      const YString& shortName, const YString& helpText, int32_t flag,
                                      bool defaultOn) {
    // The flags are set before SetNames, so that the owner finds them complete when the section
    // registers.
    YParameterKindsDetail::SetupSectionFlags(section, true, flag);
    section.SetNames(owner, name, shortName, helpText);
    section.options |= YParameterFlags::kImmediate;
    section.defaultOn = defaultOn;
    section.cell.Set(defaultOn);
}

void YParameter::SetupSection(YSectionParameter& section, YParameterOwner* owner, const YString& name,
                              const YString& shortName, const YString& helpText, int32_t flag) {
    YParameterKindsDetail::SetupSectionFlags(section, false, flag);
    // Has to come before SetNames, which registers the section: the owner can then already see
    // that it stays out of the host table.
    section.options |= YParameterFlags::kUnlisted;
    section.SetNames(owner, name, shortName, helpText);
    section.options |= YParameterFlags::kImmediate;
    section.defaultOn = false;
    section.cell.Set(false);
}
