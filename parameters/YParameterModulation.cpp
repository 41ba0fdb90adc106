/*
 * Builds and maintains the state that modulates one parameter: its own parameters, the source
 * slots and the curves. The constructor names everything after the target and sets ranges,
 * defaults and a neutral output curve; adding the parameters to a table is a separate step through
 * RegisterParameters. A curve, its evaluator and one lock belong together, so an edit under the
 * lock has to be followed by the matching prepare method. Counts, flags and source indexes are
 * plain fields that are set without a lock.
 */
#include "parameters/YParameterModulation.h"

#include <algorithm>
#include <cmath>

#include "core/YException.h"
#include "core/YHashedString.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"

namespace YParameterModulationDetail {

const char* const kDepthHelp =
    "<name>Depth</name> controls the overall modulation depth. You may think of it as the output volume for "
    "the modulator. It is processing the overall output after all sources and output transformation.";

const char* const kAnalogDriftHelp =
    "<name>Analog drift</name> controls the analog drift amount applied to this parameter. This feature "
    "randomly modulates the target parameter, each voice differently, making things unpredictable and "
    "moving, the same way the analog devices work. It's controlled mainly by the global amount available "
    "directly from the main plugin, but each parameter has it's own depth as well. Note that this feature "
    "will require additional CPU power.";

// Every curve starts as the neutral line from (0, 0) to (1, 1) in the y range -1..1.
void MakeNeutralCurve(YEnvelope& curve) {
    curve.SetXRange(0, 1);
    curve.SetYRange(-1, 1);
    curve.SetLine(0, 1);
}

// Sizes the evaluator for the curve's points and rebuilds it; the caller
// holds the curve's lock.
void PrepareEvaluator(YEnvelopeEvaluator& evaluator, const YEnvelope& curve) {
    // Reserving before the rebuild leaves room for Refresh to rebuild later on the audio thread,
    // where a rebuild that needs more storage fails and the previous segments stay in use.
    evaluator.Reserve(curve.GetPointCount());
    evaluator.Prepare(curve, false, true);
}

// What the modulation's own parameters share: stored only inside the
// modulation block, seen by no host.
void MarkOwnParameter(YParameter& parameter) {
    parameter.SetOption(YParameterFlags::kStored, false);
    parameter.SetOption2(YParameterModulation::kOwnParameterOption2, true);
    parameter.SetOption(YParameterFlags::kAutomatable, false);
}

} // namespace YParameterModulationDetail

// --- YModulationSourceSlot ---

YModulationSourceSlot::YModulationSourceSlot() : amount(YValueCell<double>(0), 0, 1) {}

// The curve is built and prepared in full before it is installed, so an exception on the way
// leaves the slot without one. The enabled flag is not touched: the curve has no effect until
// SetTransformationEnabled(true).
void YModulationSourceSlot::CreateTransformation() {
    YScopedLock hold(lock);
    // Checked under the lock, so that a curve another thread installed
    // meanwhile is kept.
    if (transformation) return;
    auto made = std::make_unique<Transformation>();
    // The curve works with a pointer to the slot's own lock, which is declared before the curve
    // and therefore outlives it.
    made->curve.SetLock(&lock);
    YParameterModulationDetail::MakeNeutralCurve(made->curve);
    YParameterModulationDetail::PrepareEvaluator(made->evaluator, made->curve);
    transformation = std::move(made);
}

void YModulationSourceSlot::PrepareTransformation() {
    YScopedLock hold(lock);
    if (transformation)
        YParameterModulationDetail::PrepareEvaluator(transformation->evaluator, transformation->curve);
}

// Without a curve nothing is read or written, so a load has to call CreateTransformation first.
// Only reading changes the points, hence the evaluator is rebuilt in that case alone.
void YModulationSourceSlot::StoreTransformation(YXMLStore& store) {
    if (!transformation) return;
    StoreModulationCurve(store, transformation->curve);
    if (!store.IsWriting())
        YParameterModulationDetail::PrepareEvaluator(transformation->evaluator, transformation->curve);
}

// Waiting for the lock keeps the curve alive while TransformValue or TransformBlock is using it.
// If the enabled flag stays on, values then pass through unmapped.
void YModulationSourceSlot::DeleteTransformation() {
    YScopedLock hold(lock);
    transformation.reset();
}

void YModulationSourceSlot::Reset() {
    sourceIndex = -1;
    invert = false;
    operation = kMul;
    amount.SetValueAndCurrent(1);
    transformationEnabled = false;
    DeleteTransformation();
}

// --- YModulationData ---

YModulationData::YModulationData()
    : depth(YValueCell<double>(0), -1, 1), analogDrift(YValueCell<double>(0), 0, 1) {
    // Halfway through -1..1 lies 0, the depth at which the sources add nothing.
    depth.Member().SetOrigin(0.5);
}

// --- YParameterModulation ---

YParameterModulation::YParameterModulation(YModulatorList& sourceList, YParameter& targetParameter,
                                           YParameterOwner* owner)
    : sources(sourceList), target(targetParameter), data(std::make_unique<YModulationData>()) {
    using namespace YParameterModulationDetail;
    // For a target named "Cutoff" the first amount becomes "Cutoff mod  - A1".
    YString group(target.GetName());
    group.Append(YString(" mod  - "));

    YModulationDepthParameter& depth = data->depth;
    depth.Setup(owner, YString("Depth"), YString(), YString::Static(kDepthHelp));
    depth.SetModulationTarget(&target, this);
    depth.AddNamePrefix(group);
    MarkOwnParameter(depth);

    YSquareLawPercentParameter& drift = data->analogDrift;
    // At 0 IsActive stays false, so a new modulation adds no drift.
    drift.Member().SetDefault(0);
    drift.Member().SetValue(0);
    YParameter::SetupReal(drift, owner, YString("Analog drift"), YString("Analog"),
                          YString::Static(kAnalogDriftHelp));
    drift.AddNamePrefix(group);
    MarkOwnParameter(drift);

    for (int32_t row = 0; row < kRows; ++row) {
        sourceCounts[row] = 0;
        for (int32_t slot = 0; slot < kSlotsPerRow; ++slot) {
            YModulationAmountParameter& amount = data->rows[row][slot].Amount();
            // The first amount of a row is bipolar.
            amount.Member().SetRange(slot == 0 ? -1 : 0, 1);
            // Amount 1 applies a source in full. With Mul, a row value of 0.8 and a source of 0.5
            // give 0.4 at amount 1, but 0.8 + 0.25 * (0.4 - 0.8) = 0.7 at amount 0.25.
            amount.Member().SetDefault(1);
            amount.Member().SetValue(1);
            YString name(group);
            name.Append(SlotLabel(row, slot));
            amount.SetNames(owner, name, YString("~"), YString());
            amount.SetOption(YParameterFlags::kImmediate, false);
            amount.MoveToDefault();
            amount.Member().SetOrigin(slot == 0 ? 0.5 : 0);
            // MarkOwnParameter is not used here because it would also clear kStored, which this
            // loop leaves as it is.
            amount.SetOption2(kOwnParameterOption2, true);
            amount.SetOption(YParameterFlags::kAutomatable, false);
        }
    }

    outputTransformationEnabled = false;
    outputTransformation.SetLock(&lock);
    MakeNeutralCurve(outputTransformation);
    PrepareEvaluator(outputEvaluator, outputTransformation);
}

void YParameterModulation::PrepareOutputTransformation() {
    YScopedLock hold(lock);
    YParameterModulationDetail::PrepareEvaluator(outputEvaluator, outputTransformation);
}

// Members are destroyed in reverse order of declaration, which would leave the block until after
// the lock and curve. The Depth parameter was given a pointer to this object, so it goes while the
// object is still whole.
YParameterModulation::~YParameterModulation() {
    // The parameter block goes first; the output curve, its evaluator and
    // its lock follow as members.
    data.reset();
}

// All 16 amounts are added whatever the current counts, so changing a count later does not alter
// the table.
void YParameterModulation::RegisterParameters(YParameterRegistry& table, const YString& groupName) {
    table.AddParameter(data->depth, groupName);
    table.AddParameter(data->analogDrift, groupName);
    for (auto& row : data->rows)
        for (YModulationSourceSlot& slot : row) table.AddParameter(slot.Amount(), groupName);
}

// The check is against the fixed size, not the counts in use, so slots can be set up before they
// are switched in.
YModulationSourceSlot& YParameterModulation::Slot(int32_t row, int32_t slot) {
    if (row < 0 || row >= kRows || slot < 0 || slot >= kSlotsPerRow)
        ThrowYException(YString("Index out of range."), YException::kBadArgument);
    return data->rows[row][slot];
}

// Lowering the count keeps the slots' settings. A row brought in without a first source makes the
// whole amount 0, drift included, so assign that source first.
void YParameterModulation::SetRowCount(int32_t count) noexcept {
    rowCount = std::clamp(count, 0, kRows);
}

// Evaluation reads a count of 0 as 1: the first slot of a row in use is always consulted.
int32_t YParameterModulation::GetSourceCount(int32_t row) const noexcept {
    return row >= 0 && row < kRows ? sourceCounts[row] : 0;
}

void YParameterModulation::SetSourceCount(int32_t row, int32_t count) noexcept {
    if (row >= 0 && row < kRows) sourceCounts[row] = std::clamp(count, 0, kSlotsPerRow);
}

// Indexes are zero-based and not checked: row 1, slot 2 gives "B3".
YString YParameterModulation::SlotLabel(int32_t row, int32_t slot) {
    YString label;
    label.Append(char16_t(u'A' + row));
    label.Append(char16_t(u'1' + slot));
    return label;
}
