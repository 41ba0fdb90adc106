/*
 * Ties the parameters of a modulator's waveform to the cells of one signal generator, so that a
 * parameter holds no separate setting of its own once bound. A ranged parameter's value refers to
 * the edited copy and its current value to the active copy. Ramp sets write the active cell and
 * end in YMarkGenerator, which requests a render and posts the change event. A snap carries the
 * edited value over and lets the generator commit what is pending. Bind has to run first; until
 * then the generator pointer is null and the generator steps are skipped.
 */
#include "plugin/modulators/YGeneratorParameters.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>

#include "core/YValueText.h"
#include "parameters/YWaveformMorphValue.h"
#include "plugin/generator/YWaveformTables.h"
#include "runtime/YEvent.h"

namespace YGeneratorParametersDetail {

const YString kGeneratorUnstored("~");

// The names of the step types, for the choices' item lists.
const char* const* StepTypeNames() noexcept {
    // The array is static because callers keep the returned pointer. It is filled once, even when
    // several threads construct parameters together. Step shapes follow the basic shapes in the
    // waveform tables, so step type s has the name at kShapeCount + s.
    static const char* names[YWaveformTables::kStepTypeCount] = {};
    static std::once_flag once;
    std::call_once(once, [] {
        YWaveformTables::Build();
        for (int32_t s = 0; s < YWaveformTables::kStepTypeCount; ++s)
            names[s] = YWaveformTables::Name(YWaveformTables::kShapeCount + s);
    });
    return names;
}

// Null until the first step type parameter is constructed. The choice takes the address of this
// pointer, so its base can be built before the names exist.
const char* const* stepTypeNames = nullptr;

} // namespace YGeneratorParametersDetail

using namespace YGeneratorParametersDetail;

void YMarkGenerator(YSignalGenerator& generator, bool spectrum) {
    // The render runs on the audio thread, which only a live generator can;
    // when memory ran out, the audio thread asks its owner again.
    if (!YIsRealtimeEventThread()) {
        // Running out of memory must not stop a parameter change, so the failure ends here and the
        // marks below are still set.
        try {
            generator.MakeLive();
        } catch (const std::bad_alloc&) {
        }
    }
    generator.renderNeeded.store(1, std::memory_order_relaxed);
    generator.spectrumDirty.store(spectrum, std::memory_order_relaxed);
    YShapeChangeRecord record;
    record.generator = &generator;
    // The record carries only the generator's address, not the changed setting, so one pending
    // event can stand for several changes.
    generator.changeEvent.PostUnlessPending(record);
}

// --- YGeneratorParameter ---

YGeneratorParameter::YGeneratorParameter() : YRangedParameter(YValueCell<double>(), 0, 1, "{0.1}") {}

YGeneratorParameter::YGeneratorParameter(std::unique_ptr<YValue> member)
    : YRangedParameter(std::move(member)) {}

void YGeneratorParameter::Bind(YSignalGenerator& target, const char* name, double min, double max,
                               double defaultValue, double& edited, double& active) {
    YValue& member = Member();
    member.SetRange(std::min(min, max), std::max(min, max));
    const double span = member.GetMax() - member.GetMin();
    member.SetIncrements(span * 0.00025, span * 0.0025);
    member.SetDefault(defaultValue);
    member.SetValue(defaultValue);
    YParameter::SetupReal(*this, nullptr, YString::ConstructAnsi(name), kGeneratorUnstored, YString());
    BindCells(target, edited, active);
}

void YGeneratorParameter::BindRanged(YSignalGenerator& target, const char* name, double min, double max,
                                     double& edited, double& active) {
    // The default is the setting as it stands at this call; later edits don't move it.
    Bind(target, name, min, max, edited, edited, active);
}

void YGeneratorParameter::BindCells(YSignalGenerator& target, double& edited, double& active) noexcept {
    // Plain pointer without ownership: the generator has to outlive the parameter.
    generator = &target;
    Member().ReferTo(edited);
    current = YValueCell<double>::Refer(active);
    current.MarkSet();
}

void YGeneratorParameter::SetNormalized(double x) {
    const YValue& member = Member();
    const double low = member.GetMin(), high = member.GetMax();
    // NaN or infinity counts as 0, the low end, so that neither reaches the active setting.
    if (!std::isfinite(x)) x = 0;
    const double number = low + (high - low) * member.ShapeFromNormalized(x);
    // Only the active cell is written; the edited value stays where it was until a set or snap
    // handles it.
    current.Write(number);
    NotifyChanged();
    if (generator) YMarkGenerator(*generator, false);
}

// YMarkGenerator skips MakeLive on the audio thread, so it has to happen here beforehand. Running
// out of memory isn't caught here, so the caller sees it.
void YGeneratorParameter::PrepareForAudioThreadWrites() {
    if (generator) generator->MakeLive();
}

// The ramp start moves to the same number as the active setting, so no glide is left over from the
// previous value.
void YGeneratorParameter::SyncCurrentValue() {
    const double number = GetValue();
    current.Write(number);
    SetRampStart(number);
    if (generator) generator->CommitPendingInPass();
}

YString YGeneratorParameter::NormalizedToText(double x) const {
    return FormatPercent(Member().NormalizedToValue(x));
}

double YGeneratorParameter::TextToNormalized(const YString& text) const {
    // The percentage refers to the plain value, not to the range: with a range of 0..2, "50" means
    // 0.5 and not the middle, 1.
    return Member().ValueToNormalized(text.ToReal() * 0.01);
}

// --- YGeneratorSpectrumParameter ---

void YGeneratorSpectrumParameter::SetNormalized(double x) {
    const YValue& member = Member();
    const double low = member.GetMin(), high = member.GetMax();
    if (!std::isfinite(x)) x = 0;
    const double number = low + (high - low) * member.ShapeFromNormalized(x);
    current.Write(number);
    NotifyChanged();
    // The calculation above repeats the base version, which would pass false here; a change to one
    // belongs in both.
    if (generator) YMarkGenerator(*generator, true);
}

bool YGeneratorSpectrumParameter::SetNormalizedChecked(double x) {
    // The base set comes first, because the render below reads the edited spectrum. The render
    // runs even when the set reports no change.
    const bool changed = YGeneratorParameter::SetNormalizedChecked(x);
    if (generator) generator->RenderHarmonicSpectrum(generator->editedSpectrum);
    return changed;
}

// --- YGeneratorHarmonicParameter ---

YGeneratorHarmonicParameter::YGeneratorHarmonicParameter()
    : YFloatPercentParameter(YValueCell<float>(), 0, 1) {
    Member().SetIncrements(0.00025f, 0.0025f);
}

void YGeneratorHarmonicParameter::Bind(YSignalGenerator& target, const char* name, float& edited,
                                       float& active) {
    YFloatValue& member = Member();
    member.SetDefault(0);
    member.SetValue(0);
    YParameter::SetupReal(*this, nullptr, YString::ConstructAnsi(name), kGeneratorUnstored, YString());
    generator = &target;
    // Has to follow SetValue(0) above; otherwise binding would zero the table entry.
    member.ReferTo(edited);
    current = YValueCell<float>::Refer(active);
    current.MarkSet();
}

void YGeneratorHarmonicParameter::SetNormalized(double x) {
    const YFloatValue& member = Member();
    const float low = member.GetMin(), high = member.GetMax();
    if (!std::isfinite(x)) x = 0;
    // The span in single precision, its product with the shape in double.
    const float number = low + float(double(high - low) * member.ShapeFromNormalized(x));
    current.Write(number);
    NotifyChanged();
    if (generator) YMarkGenerator(*generator, false);
}

void YGeneratorHarmonicParameter::PrepareForAudioThreadWrites() {
    if (generator) generator->MakeLive();
}

void YGeneratorHarmonicParameter::SyncCurrentValue() {
    const float number = GetValue();
    current.Write(number);
    SetRampStart(number);
    if (generator) generator->CommitPendingInPass();
}

// --- YGeneratorShapeParameter ---

YGeneratorShapeParameter::YGeneratorShapeParameter()
    : YGeneratorParameter(std::make_unique<YWaveformMorphValue>(YValueCell<double>(5.0))) {}

void YGeneratorShapeParameter::Bind(YSignalGenerator& target, const char* name) {
    YGeneratorParameter::Bind(target, name, 0, 15, 5, target.edited.shapePosition,
                              target.active.shapePosition);
    // Replaces the increments of 0.00375 and 0.0375 that the base Bind derived from the span of
    // 15, so it must come after that call.
    Member().SetIncrements(0.01, 0.1);
}

YString YGeneratorShapeParameter::NormalizedToText(double x) const {
    return Member().NormalizedToDisplayText(x);
}

double YGeneratorShapeParameter::TextToNormalized(const YString& text) const {
    // Goes past the percentage version of the direct base, so typed text isn't multiplied by 0.01
    // here.
    return YRangedParameter::TextToNormalized(text);
}

// --- YGeneratorSwitchParameter ---

void YGeneratorSwitchParameter::Bind(YSignalGenerator& target, const char* name, bool& flag, bool defaultOn) {
    YParameter::SetupSwitch(*this, nullptr, YString::ConstructAnsi(name), kGeneratorUnstored, YString(),
                            defaultOn, 0, 0);
    generator = &target;
    // Refers to the flag only after the set-up, which is given the default, is done.
    ReferTo(flag);
}

void YGeneratorSwitchParameter::SetNormalized(double) {
    NotifyChanged();
    if (generator) YMarkGenerator(*generator, false);
}

void YGeneratorSwitchParameter::PrepareForAudioThreadWrites() {
    if (generator) generator->MakeLive();
}

void YGeneratorSwitchParameter::SyncCurrentValue() {
    // A switch keeps no separate active value here, so there is nothing to copy before the commit.
    if (generator) generator->CommitPendingInPass();
}

// --- YGeneratorStepTypeParameter ---

YGeneratorStepTypeParameter::YGeneratorStepTypeParameter()
    : YChoiceParameter(YValueCell<int32_t>(), &stepTypeNames, YWaveformTables::kStepTypeCount) {
    stepTypeNames = StepTypeNames();
}

void YGeneratorStepTypeParameter::Bind(YSignalGenerator& target, const char* name, int32_t step) {
    YParameter::SetupChoice(*this, nullptr, YString::ConstructAnsi(name), kGeneratorUnstored, YString(), 0);
    generator = &target;
    // A step outside the sequence is held to the nearest end, so it shares the cell of the first
    // or last step instead of reaching outside the array.
    int32_t& cell = target.steps.types[std::clamp(step, 0, YGeneratorSettings::kStepCount - 1)];
    Member().ReferTo(cell);
    // This Bind may write the generator's cell: with 37 step types, a stored 40 becomes 36, which
    // keeps the later name lookup inside the list.
    cell = std::clamp(cell, 0, YWaveformTables::kStepTypeCount - 1);
}

bool YGeneratorStepTypeParameter::SetNormalizedChecked(double x) {
    const bool changed = YChoiceParameter::SetNormalizedChecked(x);
    // Marks the generator even when the choice stayed the same.
    if (generator) YMarkGenerator(*generator, false);
    return changed;
}

void YGeneratorStepTypeParameter::PrepareForAudioThreadWrites() {
    if (generator) generator->MakeLive();
}

void YGeneratorStepTypeParameter::SyncCurrentValue() {
    if (generator) generator->CommitPendingInPass();
}
