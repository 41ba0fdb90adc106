/*
 * Turns one value between 0 and 1 into the targets of a multiparameter's links, and moves that
 * value over time when a speed or switch time is set. A change event leads to ApplyToLinks, which
 * picks the position to apply, takes the locks and lets ApplyLocked set each enabled link. It then
 * applies the dependents, whose expressions read this value. An application that finds a lock busy
 * stays pending. In each block the list calls BeginBlock to learn which passes are needed, then
 * ProcessSubBlock, which reads the meters first and then advances glides, switches and pending
 * applications.
 */
#include "plugin/midi/YMultiParameter.h"

#include <algorithm>
#include <cmath>

#include "core/YException.h"
#include "core/YRandom.h"
#include "core/YValueText.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YEntryPanelMaker.h"
#include "plugin/core/YAudioPlugin.h"
#include "plugin/core/YHostParameterTable.h"
#include "plugin/core/YParameterLookup.h"
#include "plugin/midi/YExclusiveHold.h"

namespace {

// Serves both as the smallest difference between two values that counts as movement and as the
// limit below which a speed or switch time counts as zero.
constexpr double kEpsilon = 1e-10;

double ClampToUnit(double v) noexcept {
    return std::max(0.0, std::min(1.0, v));
}

// Holds a lock for a scope: waiting on other threads, only tried on the
// audio thread.
class TryHold {
public:
    TryHold(YLock* lock, int32_t mode) noexcept : lock(lock), mode(mode) {
        // Without a lock, held stays false and the destructor releases nothing, yet Ok answers
        // true. ApplyToLinks relies on this when it passes null for a ramp lock that its caller
        // already holds.
        if (lock) held = lock->Acquire(!YIsRealtimeEventThread(), mode, false);
    }
    TryHold(const TryHold&) = delete;
    TryHold& operator=(const TryHold&) = delete;
    ~TryHold() {
        if (lock && held) lock->Release(mode);
    }
    // True when the lock is held or there is none.
    bool Ok() const noexcept { return !lock || held; }

private:
    YLock* lock;
    int32_t mode;
    bool held = false;
};

} // namespace

// --- Life cycle ---

YMultiParameter::YMultiParameter(YAudioPlugin* ownerPlugin, YMultiParameterList* owningList, int32_t position)
    : YParameterLinkOwner(ownerPlugin), list(owningList), index(position), controls(this), texts(*this) {
    // The defaults are written before the handlers are connected, so setting them does not start
    // an application or an activity update from a half-built object.
    DefineParameters();
    controls.GetValueParameter().changed.ConnectHandler(this, &YMultiParameter::OnValueChanged);
    // Whether the plug-in runs the per-block movement follows these three
    // at once, on the thread that changes them.
    controls.GetEnabledParameter().changed.ConnectHandler(this, &YMultiParameter::UpdateAnyActive);
    controls.GetSpeedParameter().changed.ConnectHandler(this, &YMultiParameter::UpdateAnyActive);
    controls.GetSwitchTimeParameter().changed.ConnectHandler(this, &YMultiParameter::UpdateAnyActive);
    // The link owner made its range parameters before this object existed.
    ConnectRangeParameters();
}

YMultiParameter::~YMultiParameter() {
    // Leave the Value parameter's event before the links and parameters go.
    DisconnectAll();
}

// Puts the parameters, curve, banks, texts and presentation back to their defaults. It clears the
// links too, so the targets bound to them are lost.
void YMultiParameter::DefineParameters() {
    YBoolParameter& enabled = controls.GetEnabledParameter();
    YBoolParameter& visible = controls.GetVisibleParameter();
    YMultiValueParameter& value = controls.GetValueParameter();
    YRangedParameter& speed = controls.GetSpeedParameter();
    YRangedParameter& switchTime = controls.GetSwitchTimeParameter();
    YIntOffParameter& stepCount = controls.GetStepCountParameter();
    ClearLinks();
    enabled.SetNames(nullptr, YString("Enabled"), YString("~"), YString());
    enabled.SetDefault(true);
    enabled.SetOn(true);
    visible.SetNames(nullptr, YString("Visible"), YString("~"), YString());
    visible.SetDefault(true);
    visible.SetOn(true);
    // The applied value starts equal to the current value. If the two differed, NeedsAdvance would
    // see a glide to make as soon as processing begins.
    motion.SetAppliedValue(0.5);
    value.Member().SetDefault(0.5);
    value.Member().SetValue(0.5);
    value.SetCurrentValue(0.5);
    controls.NameValueParameter(index);
    speed.SetNames(nullptr, YString("Speed"), YString("~"), YString());
    speed.Member().SetValue(0);
    speed.SetCurrentValue(0);
    switchTime.SetNames(nullptr, YString("Switch time"), YString("~"), YString());
    switchTime.Member().SetValue(0);
    switchTime.SetCurrentValue(0);
    stepCount.SetNames(nullptr, YString("Step count"), YString("~"), YString());
    stepCount.Off().SetOffText(YString("Off"));
    stepCount.Member().SetDefault(1);
    stepCount.Member().SetValue(1);

    mode = kNormal;
    randomizer = actLikeRandomizer = false;
    banks.ResetCurve();
    motion.ClearTransition();
    banks.Reset();
    texts.Reset();
    controls.SetFunctionDisabled(false);
    controls.SetFineControl(false);
    banks.SetAllowSteppedContinuous(false);
    presetValue.SetRandomizable(true);
    presentation = Presentation();
    parameterRangesEnabled = true;
    value.Member().SetOrigin(0);
    value.Member().SetIncrements(0.00025, 0.0025);
}

// Returns whether the set of range parameters changed. The handlers are connected again just in
// that case, since the constructor has already connected the earlier set.
bool YMultiParameter::Initialize() {
    const bool changed = UpdateRangeParameters();
    if (changed) ConnectRangeParameters();
    return changed;
}

void YMultiParameter::ConnectRangeParameters() {
    if (!HasRangeParameters()) return;
    for (int32_t link = 0; link < YLinkTargetProxySet::kSlots; ++link)
        for (int32_t kind = 0; kind < YLinkTargetProxySet::kKinds; ++kind)
            GetRangeParameter(link, kind)->changed.ConnectHandler(this, &YMultiParameter::OnValueChanged);
}

void YMultiParameter::AddHostParameters(YHostParameterTable& table,
                                        const YMultiParameterHostOptions& hostOptions) {
    YMultiValueParameter& value = controls.GetValueParameter();
    // Rows from lateFrom on carry the later version. With lateFrom 16 and lateVersion 90, row 15
    // gets 0 and row 16 gets 90; a lateVersion of 0 turns this off for all rows.
    const int32_t late =
        hostOptions.lateVersion > 0 && index >= hostOptions.lateFrom ? hostOptions.lateVersion : 0;
    // The value must be named before the group name is built, because that name is taken from the
    // value's name text.
    controls.NameValueParameter(index);
    if (index < hostOptions.publicCount)
        value.SetVersion(hostOptions.hasParent ? -1 : -2);
    else
        value.SetVersion(std::max(late, hostOptions.raisedTags ? 30 : 0));
    table.AddParameter(&value, YString());
    const YString groupName = JoinWithDash(YString("MultiParameters"), value.GetNameText(true));
    // The larger version wins. With late 0 and raisedTags set, tag is 30, and the Enabled
    // parameter below still gets 100500; a late of 200000 would replace both.
    const int32_t tag = std::max(late, hostOptions.raisedTags ? 30 : 3);
    constexpr int32_t kClear = 0, kKeep = -1;
    table.RegisterParameter(&controls.GetEnabledParameter(), groupName, std::max(tag, 100500), kClear, true);
    table.RegisterParameter(&controls.GetVisibleParameter(), groupName, 0, kKeep, true);
    // Without details the host table receives the value, Enabled and Visible, and none of the link
    // ranges, times or step count.
    if (!hostOptions.details) return;
    // Registers the ranges of links from up to but not including to. A link and kind without a
    // range parameter is skipped.
    auto addRanges = [&](int32_t from, int32_t to, int32_t version) {
        for (int32_t link = from; link < to; ++link)
            for (int32_t kind = 0; kind < YLinkTargetProxySet::kKinds; ++kind)
                if (YLinkTargetProxy* range = GetRangeParameter(link, kind))
                    table.RegisterParameter(range, groupName, version, kClear, true);
    };
    addRanges(0, 1, tag);
    table.RegisterParameter(&controls.GetSwitchTimeParameter(), groupName, tag, kClear, true);
    table.RegisterParameter(&controls.GetSpeedParameter(), groupName, std::max(late, 80501), kClear, true);
    table.RegisterParameter(&controls.GetStepCountParameter(), groupName, std::max(late, 100400), kClear,
                            true);
    addRanges(1, YLinkTargetProxySet::kSlots, std::max(late, 71));
}

void YMultiParameter::PrepareForProcessing() {
    motion.Settle(controls.GetValueParameter().GetCurrentValue());
    controls.RecomputeSteps();
}

// Derives the immediate and fine-step options of the value from what it drives. A random trigger
// is immediate and never fine-stepped; otherwise one enabled link whose target has an option is
// enough to set it here.
void YMultiParameter::BindLinks() {
    YScopedLock hold(GetItemLock());
    YMultiValueParameter& value = controls.GetValueParameter();
    uint32_t options = value.GetOptions();
    if (mode == kTrigger && randomizer) {
        options = (options | YParameterFlags::kImmediate) & ~YParameterFlags::kFineStep;
    } else {
        uint32_t stepped = 0, low = 0;
        for (int32_t i = 0; i < GetLinkCount(); ++i) {
            YParameterLink* link = GetParameterLink(i);
            if (!link->IsEnabled()) continue;
            YAutomatable* target = link->GetTarget();
            if (!target) continue;
            stepped |= target->GetOptions() & YParameterFlags::kImmediate;
            low |= target->GetOptions() & YParameterFlags::kFineStep;
        }
        // Both bits are cleared before the collected ones are added, so an option that came from a
        // link since removed or disabled does not linger.
        options = (options & ~(YParameterFlags::kImmediate | YParameterFlags::kFineStep)) | stepped | low;
    }
    value.SetOptions(options);
}

bool YMultiParameter::IsUsed() const {
    if (presentation.editorMode == Presentation::kSpacer || mode == kMeter || HasName()) return true;
    if (!const_cast<YMultiParameterDependents&>(dependents).IsEmpty()) return true;
    for (int32_t i = 0; i < GetLinkCount(); ++i)
        if (GetParameterLink(i)->IsEnabled()) return true;
    return false;
}

// --- Application ---

void YMultiParameter::OnValueChanged(YParameterEventRecord*) {
    // Changes of the value and of the range parameters both end here. The application is not
    // forced, so a value with a speed set glides to its new place instead of jumping.
    ApplyToLinks(false, false);
}

void YMultiParameter::UpdateAnyActive(YParameterEventRecord*) {
    if (list) list->UpdateActivity();
}

void YMultiParameter::OnValueChecked(double x) {
    // With no switch time there is nothing to move the phase step by step, so it takes the checked
    // value at once. ApplyToLinks reads that phase for a trigger.
    if (controls.GetSwitchTimeParameter().GetValue() <= 1e-10) motion.SetSwitchPhase(std::clamp(x, 0.0, 1.0));
}

// Refreshes the inputs of a link's expression just before it is evaluated. The caller holds the
// link's expression lock. A reference that finds no multiparameter, link or target reads as 0
// rather than keeping its previous value.
void YMultiParameter::FillReferences(YParameterLink& link) {
    YLinkExpression& expression = *link.GetExpression();
    for (YLinkExpressionReference& reference : expression.references) {
        reference.value = 0;
        if (reference.multiParameter) {
            if (YMultiParameter* source = list ? list->Get(reference.index) : nullptr)
                reference.value = source->GetValueParameter().GetCurrentValue();
        } else if (YParameterLink* other = GetParameterLink(reference.index)) {
            if (YAutomatable* target = other->GetTarget()) reference.value = target->GetNormalized();
        }
    }
}

// Runs with the item lock held. True means that nothing is left to retry, which includes a random
// trigger that saw no rising edge. False means that a link's expression lock was busy; the links
// before it have already received their new targets.
bool YMultiParameter::ApplyLocked(double x) {
    if (mode == kBanks) {
        if (YMultiParameter* yAxis = list ? list->GetXYPadSecondAxis(*this) : nullptr) {
            // The second axis is passed upside down: a value of 0.25 on the next row reaches the
            // banks as 0.75.
            banks.ApplyXYPad(*this, controls.GetValueParameter().GetCurrentValue(),
                             1 - yAxis->GetValueParameter().GetCurrentValue());
            return true;
        }
        // Held to 0..1 before it becomes a bank number.
        const double p = std::clamp(x, 0.0, 1.0) * banks.GetSpan();
        // With a span of 3 and x = 0.6, p is 1.8: lower is 1, fraction 0.8 and nearest 2. At x = 1
        // lower equals the span itself with fraction 0, so there is no further bank to blend
        // towards.
        const int32_t lower = int32_t(p);
        const double fraction = p - lower;
        const int32_t nearest = int32_t(std::rint(p));
        const int32_t steps = controls.GetStepCountParameter().GetValue();
        for (int32_t i = 0; i < GetLinkCount(); ++i) {
            YParameterLink& link = *GetParameterLink(i);
            if (link.IsEnabled()) link.SetTarget(banks.GetValue(link, lower, fraction, nearest, steps));
        }
        return true;
    }
    const bool randomTrigger = mode == kTrigger && randomizer;
    // The edge is followed while an undo record is applied, but fires nothing.
    if (randomTrigger && (!motion.TakeRisingEdge(x) ||
                          YPluginStatics::UndoSuspensionCounter().load(std::memory_order_relaxed) > 0))
        return true;
    const YParameterLink* first = GetFirstLink();
    for (int32_t i = 0; i < GetLinkCount(); ++i) {
        YParameterLink& link = *GetParameterLink(i);
        if (!link.IsEnabled()) continue;
        // The random number is drawn inside the loop, so one trigger gives each enabled link a
        // value of its own.
        double v = randomTrigger ? GlobalRandom.NextReal() : x;
        v = link.ApplyShape(v);
        // The expression switch changes only under the item lock, which is
        // held: a link without an expression needs no lock of its own.
        if (!link.expressionEnabled) {
            if (!link.expressionPostProcess) v = ClampToUnit(v);
            // MapRange is given a position from -1 to 1, so 0.75 is passed as 0.5 and the middle,
            // 0.5, as 0.
            link.SetTarget(link.MapRange(2 * v - 1, first));
            continue;
        }
        YExclusiveHold linkHold(link.GetExpressionLock());
        // A busy link defers the whole application to the next block.
        if (!linkHold.Holds()) return false;
        if (link.HasLiveExpression()) FillReferences(link);
        // The expression runs once, on one side of the range mapping. Here it shapes the position
        // before the mapping; with expressionPostProcess it works on the mapped value two lines
        // below. Its result is clamped in both cases, because an expression can leave 0..1.
        if (!link.expressionPostProcess) v = ClampToUnit(link.EvaluateExpressionLocked(v));
        v = link.MapRange(2 * v - 1, first);
        if (link.expressionPostProcess) v = ClampToUnit(link.EvaluateExpressionLocked(v));
        link.SetTarget(v);
    }
    return true;
}

// Applies the value and returns true when that was done. For the second axis of a pad it returns
// true even if the pad was deferred; the pending flag tells that case apart. With forced, a glide
// is skipped and the current value is applied at once.
bool YMultiParameter::ApplyToLinks(bool notify, bool forced, bool rampHeld) {
    int32_t expected = 0;
    // The guard turns away a second entry while one is running. Two multiparameters that depend on
    // each other would otherwise apply one another without end through ApplyDependents. Every path
    // past this line has to store 0 again, or later applications would all be refused.
    if (!applyGuard.compare_exchange_strong(expected, 1)) return false;
    bool result = false;
    if (mode != kMeter && controls.AppliesLinks()) {
        YMultiValueParameter& value = controls.GetValueParameter();
        if (YMultiParameter* pad = list ? list->GetXYPadOf(*this) : nullptr) {
            // The second axis of an XY pad: the pad applies both values.
            pad->ApplyToLinks(false, forced, rampHeld);
            motion.SetAppliedValue(value.GetCurrentValue());
            // The pad did the work, so its pending state is copied. If a busy lock stopped the
            // pad, this axis asks for another try in the next block as well.
            applyPending.store(pad->IsApplyPending(), std::memory_order_relaxed);
            if (notify) value.SetState(true, false, true);
            ApplyDependents();
            applyGuard.store(0);
            return true;
        }
        double x;
        if (mode == kTrigger) {
            // A trigger applies its phase rather than its value, since Advance sets the value back
            // to 0 by itself when the phase has run its course.
            x = motion.GetSwitchPhase();
        } else if (mode == kSwitch) {
            // A switch is at one of its two positions (the host reads it as two
            // steps): a value between them applies the nearer.
            x = controls.GetSwitchTimeParameter().GetValue() > kEpsilon ? motion.GetSwitchPhase()
                : value.GetCurrentValue() >= 0.5                        ? 1.0
                                                                        : 0.0;
        } else {
            // The current value: what automation and edits set last (the
            // changed event follows SetNormalized).
            const double v = value.GetCurrentValue();
            const double applied = motion.GetAppliedValue();
            // While a speed is set and the applied value lags behind, the lagging value is applied
            // and Advance brings it closer in each sub-block. Without a speed, or when forced, the
            // applied value jumps to the current one.
            if (!forced && std::fabs(applied - v) >= kEpsilon &&
                controls.GetSpeedParameter().GetValue() > kEpsilon) {
                x = applied;
            } else {
                motion.SetAppliedValue(v);
                x = v;
            }
        }
        const int32_t steps = controls.GetStepCountParameter().GetValue();
        // Rounds to evenly spaced positions. With 5 steps, 0.6 becomes 2.4, rounds to 2 and gives
        // 0.5. Fewer than 2 steps leave x as it is; with 1 step the division would be by 0.
        if (steps >= 2) x = std::rint(x * (steps - 1)) / (steps - 1);

        bool applied = false;
        {
            // The ramp lock is taken before the item lock, and both are released at the end of
            // this block. If either cannot be had, applied stays false and the application is
            // marked pending below.
            TryHold ramp(GetOwner() && !rampHeld ? &GetOwner()->Locks().GetRampLock() : nullptr, 1);
            if (ramp.Ok()) {
                TryHold item(&GetItemLock(), 1);
                if (item.Ok()) applied = ApplyLocked(x);
            }
        }
        applyPending.store(!applied, std::memory_order_relaxed);
        if (applied) {
            // The host and the editor hear the value again, changed or not.
            if (notify) value.SetState(true, false, true);
            // The dependents come after both locks are released, because each of them takes its
            // own. They also come after this value is in place, so that their expressions read the
            // new one.
            ApplyDependents();
            result = true;
        }
    }
    applyGuard.store(0);
    return result;
}

void YMultiParameter::ApplyDependents() {
    if (!list) return;
    dependents.TryForEach([this](int32_t position) {
        if (YMultiParameter* dependent = list->Get(position)) dependent->ApplyToLinks(false, false);
    });
}

// --- Per-block movement ---

inline bool YMultiParameter::NeedsAdvance() {
    // The value that glides and switches is the one SetNormalized writes.
    YMultiValueParameter& value = controls.GetValueParameter();
    const double v = value.GetCurrentValue();
    if (mode == kSwitch || mode == kTrigger) {
        const bool on = value.GetValue() >= 0.5;
        // When the value has crossed the middle, it is set to the end it now belongs to, so 0.7
        // becomes 1, and the phase covers the way there. This changes state, so the method is more
        // than a query.
        if (motion.StartSwitchIfCrossed(v, on)) controls.AssignValue(on ? 1 : 0);
        return motion.IsSwitching() || IsApplyPending();
    }
    if (mode == kNormal || mode == kBanks)
        return std::fabs(motion.GetAppliedValue() - v) >= kEpsilon || IsApplyPending();
    return IsApplyPending();
}

// Moves the value by one sub-block and applies the result. A switch under way takes precedence
// over a glide, and a meter is left to UpdateMeter.
void YMultiParameter::Advance(int32_t samples, double sampleRate, bool rampHeld) {
    if (mode == kMeter) return;
    YMultiValueParameter& value = controls.GetValueParameter();
    if (motion.IsSwitching()) {
        TryHold item(&GetItemLock(), 1);
        if (!item.Ok()) return;
        // The duration is in samples: a switch time of 0.01 at 48000 gives 480. The lower bound
        // keeps it above 0 when the time is set to 0 in the middle of a switch.
        const double duration = std::max(sampleRate * controls.GetSwitchTimeParameter().GetValue(), kEpsilon);
        // The trigger releases itself.
        if (motion.StepSwitch(samples, duration, mode == kTrigger)) controls.AssignValue(0);
    } else {
        if (mode != kNormal && mode != kBanks) return;
        const double v = value.GetCurrentValue();
        const double speed = controls.GetSpeedParameter().GetValue();
        // A value that has already arrived is applied again just when an earlier application is
        // still pending.
        if (std::fabs(motion.GetAppliedValue() - v) < kEpsilon) {
            if (!IsApplyPending()) return;
        } else if (speed > kEpsilon && sampleRate > 0) {
            // The step is the share of the glide time that this sub-block covers: 480 samples at
            // 48000 with a speed of 0.5 give 0.02.
            motion.StepGlide(v, samples / (speed * sampleRate));
        }
    }
    if (!ApplyToLinks(false, false, rampHeld)) value.PostChange();
}

// Works against the usual direction: it reads the target of the first enabled link and turns it
// back into a value. If a lock is busy, the meter keeps its last reading until the next call.
void YMultiParameter::UpdateMeter() {
    if (mode != kMeter) return;
    TryHold item(&GetItemLock(), 1);
    if (!item.Ok()) return;
    YParameterLink* link = nullptr;
    for (int32_t i = 0; i < GetLinkCount() && !link; ++i)
        if (GetParameterLink(i)->IsEnabled()) link = GetParameterLink(i);
    if (!link) return;
    YExclusiveHold linkHold(link->GetExpressionLock());
    if (!linkHold.Holds()) return;
    const bool usable = link->expressionEnabled && link->HasLiveExpression();
    if (usable) FillReferences(*link);
    YAutomatable* target = link->GetTarget();
    double m = target ? target->GetNormalized() : 0.0;
    if (usable && !link->expressionPostProcess) m = ClampToUnit(link->EvaluateExpressionLocked(m));
    // Undoes the range mapping. With a range of 0.2 to 0.6, a target at 0.3 reads as 0.25. A
    // reversed range works too, as both differences change sign: 0.8 to 0.2 with a target at 0.65
    // also reads as 0.25.
    const double lo = link->GetValue(), hi = link->GetMaxValue();
    // A range of no width reads as its low end rather than dividing by 0.
    double v = hi != lo ? ClampToUnit((m - lo) / (hi - lo)) : (m >= lo ? 1.0 : 0.0);
    if (usable && link->expressionPostProcess) v = ClampToUnit(link->EvaluateExpressionLocked(v));
    controls.AssignValue(v);
    controls.GetValueParameter().PostChange();
}

void YMultiParameter::CreateHelperPanel(YControl* parent) {
    switch (texts.GetValueEntryPanel()) {
    case ValueEntryPanel::kTime:
        YEntryPanelMaker::AddTimePanelFor(parent);
        break;
    case ValueEntryPanel::kPiano:
        YEntryPanelMaker::AddFrequencyPanelFor(parent, 20, 20000);
        break;
    case ValueEntryPanel::kNone:
        break;
    }
}

void YMultiParameter::Refresh() {
    motion.Settle(controls.GetValueParameter().GetCurrentValue());
    controls.RecomputeSteps();
}

// --- YMultiParameterList ---

void YMultiParameterList::Create(YAudioPlugin* owner, int32_t count) {
    // Destroys the previous multiparameters, so pointers to them must not be kept across this
    // call. The position given to each new one is its place in the list, which the pad and
    // dependency lookups count on.
    items.clear();
    for (int32_t i = 0; i < count; ++i) items.push_back(std::make_unique<YMultiParameter>(owner, this, i));
}

// A pad needs the banks mode, the pad setting and at least 3 banks; if one is missing, the row
// works as plain banks and the next row stays independent.
bool YMultiParameterList::IsXYPad(YMultiParameter& multiParameter) noexcept {
    const YMultiParameterBanks& banks = multiParameter.Banks();
    return multiParameter.GetMode() == YMultiParameter::kBanks && banks.IsXYPad() && banks.GetCount() >= 3;
}

YMultiParameter* YMultiParameterList::GetXYPadSecondAxis(YMultiParameter& pad) const noexcept {
    // The second axis is the row right after the pad: a pad at position 4 uses row 5. GetXYPadOf
    // goes the other way, from row 5 back to 4, so the two must keep the same offset.
    return IsXYPad(pad) ? Get(pad.GetIndex() + 1) : nullptr;
}

YMultiParameter* YMultiParameterList::GetXYPadOf(const YMultiParameter& multiParameter) const noexcept {
    YMultiParameter* pad = Get(multiParameter.GetIndex() - 1);
    return pad && IsXYPad(*pad) ? pad : nullptr;
}

void YMultiParameterList::RegisterDependencies() {
    // The audio thread may find none for a moment, never one that went.
    anyDependents.store(false, std::memory_order_relaxed);
    // All lists are emptied before the first is filled, because a row adds its index to the lists
    // of other rows, both earlier and later ones.
    for (const auto& item : items) item->Dependents().Clear();
    for (const auto& item : items) {
        YMultiParameter& multi = *item;
        const int32_t index = multi.GetIndex();
        // The item lock comes before the expression lock, the same order in which an application
        // takes them.
        YScopedLock hold(multi.GetItemLock());
        for (int32_t i = 0; i < multi.GetLinkCount(); ++i) {
            YParameterLink& link = *multi.GetParameterLink(i);
            if (!link.expressionEnabled) continue;
            YSRWLockExclusiveGuard linkHold(link.GetExpressionLock());
            if (!link.HasLiveExpression()) continue;
            // The entry goes into the list of the row that is read. If an expression of row 2
            // reads row 0, row 0 stores index 2, and applying row 0 then applies row 2 again.
            for (const YLinkExpressionReference& reference : link.GetExpression()->references)
                if (reference.multiParameter)
                    if (YMultiParameter* source = Get(reference.index)) source->Dependents().Add(index);
            // A link that targets a multiparameter's row by position.
            if (YMultiParameter* target = Get(link.GetTargetIndex())) target->Dependents().Add(index);
        }
    }
    const bool any =
        std::any_of(items.begin(), items.end(), [](const std::unique_ptr<YMultiParameter>& item) {
            return !item->Dependents().IsEmpty();
        });
    anyDependents.store(any, std::memory_order_relaxed);
}

// Decides once per block which passes its sub-blocks run. The result is handed to ProcessSubBlock,
// so a block that needs neither pass skips the walk over the list there.
YMultiParameterList::Passes YMultiParameterList::BeginBlock() {
    Passes passes;
    if (!IsActive()) {
        // Only applications that a busy lock deferred.
        for (const auto& item : items)
            if (item->IsApplyPending()) passes.advance = true;
        return passes;
    }
    // The loop visits every item even after both passes are set, because NeedsAdvance also starts
    // the switches whose value has crossed the middle.
    for (const auto& item : items) {
        if (item->NeedsAdvance()) passes.advance = passes.meter = true;
        if (item->GetMode() == YMultiParameter::kMeter) passes.meter = true;
    }
    return passes;
}

void YMultiParameterList::ProcessSubBlock(const Passes& passes, int32_t samples, double sampleRate) {
    // Meters are read before anything moves, so they show the targets as they stood at the start
    // of this sub-block.
    if (passes.meter)
        for (const auto& item : items) item->UpdateMeter();
    if (!passes.advance || items.empty()) return;
    // One exclusive hold of the ramp lock for the whole pass: the
    // applications below re-enter it instead of upgrading it one by one.
    YAudioPlugin* owner = items.front()->GetOwner();
    // If the lock cannot be had, rampHeld is false and each application tries it again on its own,
    // so one failed try does not hold up the whole pass.
    TryHold ramp(owner ? &owner->Locks().GetRampLock() : nullptr, 1);
    const bool rampHeld = owner && ramp.Ok();
    for (const auto& item : items) item->Advance(samples, sampleRate, rampHeld);
}

// Tells whether any row can move by itself. A row without links does not count. Normal and banks
// rows count with a speed set and switches with a switch time; the other modes that pass the test
// above, the meter among them, count regardless of their times.
bool YMultiParameterList::AnyActive() const {
    for (const auto& item : items) {
        YMultiParameter& multi = *item;
        if (multi.GetLinkCount() == 0 || multi.GetMode() > YMultiParameter::kMeter) continue;
        switch (multi.GetMode()) {
        case YMultiParameter::kNormal:
        case YMultiParameter::kBanks:
            if (multi.Controls().GetSpeedParameter().GetValue() > kEpsilon) return true;
            break;
        case YMultiParameter::kSwitch:
            if (multi.Controls().GetSwitchTimeParameter().GetValue() > kEpsilon) return true;
            break;
        default:
            return true;
        }
    }
    return false;
}
