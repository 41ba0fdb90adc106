#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/YString.h"
#include "parameters/YModulationParameters.h"
#include "parameters/YModulatorList.h"
#include "parameters/YParameter.h"
#include "parameters/envelope/YEnvelope.h"
#include "parameters/envelope/YEnvelopeEvaluator.h"
#include "runtime/YEvent.h"
#include "runtime/YLock.h"

class YFormatter;

// The optional modulation of one parameter: up to four rows of four source
// slots that index the plug-in's modulation sources, each with an amount, a
// combine operation, inversion and a transformation curve; an output curve;
// the overall Depth; the parameter's share of the global analog drift; a
// circular flag and the domain in which the value is added. The parameter
// owns the object; the modulators compute the modulated value from it.
// Threads: created, edited and stored on the UI thread (stores also on the
// host's thread that saves or loads the state, under the plug-in's locks).
// Processing reads counts, flags, indexes, operations and parameter values on
// the audio thread without a lock; the curves only under their own locks.
// The curves are envelopes: the slot's lock or the modulation's lock is the
// curve's lock, and an editor changes a curve only while holding it, then
// calls PrepareTransformation (PrepareOutputTransformation) so that the
// audio thread's evaluator fits the new points without allocating.

// What a parameter set adds its parameters to: the plug-in's host parameter
// table, which appends a parameter under a group name. Implemented by the
// plug-in core's host table (YAudioPluginBase).
class YParameterRegistry {
public:
    virtual void AddParameter(YAutomatable& parameter, const YString& groupName) = 0;

protected:
    ~YParameterRegistry() = default;
};

// Writes or reads a modulation curve in the store's item, in the envelope's
// stored form; the caller holds the curve's lock. Reading holds the points to
// the curve's ranges (a coordinate that is not a number counts as 0) and
// orders them by x, keeping the order of equal x, so that the older form
// (points with only "x" and "y", evaluated as straight segments) loads as
// it always did.
void StoreModulationCurve(YXMLStore& store, YEnvelope& curve);

// One source of a modulation row.
class YModulationSourceSlot {
public:
    // How a slot's value joins its row's running value; the first slot of a
    // row starts the row, so its operation has no effect.
    enum Operation : int32_t { kMul = 0, kAdd = 1, kSub = 2, kMax = 3, kMin = 4 };
    static constexpr int32_t kOperationCount = 5;

    YModulationSourceSlot();
    YModulationSourceSlot(const YModulationSourceSlot&) = delete;
    YModulationSourceSlot& operator=(const YModulationSourceSlot&) = delete;

    // -1 for no source.
    int32_t GetSourceIndex() const noexcept { return sourceIndex; }
    void SetSourceIndex(int32_t index) noexcept { sourceIndex = index < 0 ? -1 : index; }
    bool IsInverted() const noexcept { return invert; }
    void SetInverted(bool on) noexcept { invert = on; }
    int32_t GetOperation() const noexcept { return operation; }
    // An operation outside the five counts as kMul.
    void SetOperation(int32_t newOperation) noexcept {
        operation = newOperation >= 0 && newOperation < kOperationCount ? newOperation : kMul;
    }
    YModulationAmountParameter& Amount() noexcept { return amount; }
    const YModulationAmountParameter& Amount() const noexcept { return amount; }
    bool IsTransformationEnabled() const noexcept { return transformationEnabled; }
    void SetTransformationEnabled(bool on) noexcept { transformationEnabled = on; }
    // Guards the transformation; processing holds it while it evaluates.
    YCriticalSection& GetLock() noexcept { return lock; }
    // The transformation curve (x 0..1, y -1..1), null when there is none.
    YEnvelope* GetTransformation() const noexcept {
        return transformation ? &transformation->curve : nullptr;
    }

    // Gives the slot a transformation curve when it has none: the line from
    // (0, 0) to (1, 1) in the y range -1..1, guarded by the slot's lock.
    // Blocks until the lock is free.
    void CreateTransformation();
    // Back to the state of a slot that was never used: no source, no
    // inversion, Mul, amount 1 (clamped into its range) as value and current
    // value, transformation disabled and deleted. Takes no lock; used while
    // a state loads, when processing is kept out.
    void Reset();
    // Deletes the transformation under the slot's lock.
    void DeleteTransformation();
    // Sizes the curve's evaluator for its points and rebuilds it, under the
    // slot's lock (waiting for it). UI thread, after an edit of the curve.
    void PrepareTransformation();
    // Writes or reads the curve in the store's item; the caller holds the
    // slot's lock. Reading takes the older form (points with only "x" and
    // "y") as before: points held to the ranges and ordered by x.
    void StoreTransformation(YXMLStore& store);

    // The source's output v as the modulation reads it: 1 - v when
    // inverted, then mapped through the transformation when it is on. The
    // lock is only tried: while an editor holds it the last mapped value is
    // used again. Audio thread (or the thread that starts a note).
    double TransformValue(double v) noexcept;
    // The same for n values from src into dst (which may be src).
    void TransformBlock(float* dst, const float* src, int32_t n) noexcept;
    // True when TransformBlock changes anything.
    bool Transforms() const noexcept { return invert || transformationEnabled; }

private:
    // A curve with the evaluator that the evaluating thread uses under the lock.
    struct Transformation {
        YEnvelope curve;
        YEnvelopeEvaluator evaluator;
    };

    // The last value the transformation gave, for a busy lock.
    std::atomic<float> lastTransformed{0.0f};
    int32_t sourceIndex = -1;
    bool invert = false;
    int32_t operation = kMul;
    YModulationAmountParameter amount;
    bool transformationEnabled = false;
    YCriticalSection lock;
    std::unique_ptr<Transformation> transformation;
};

// The parameter block of one modulation.
struct YModulationData {
    static constexpr int32_t kRows = 4;
    static constexpr int32_t kSlotsPerRow = 4;

    YModulationData();

    // Row r is labelled A to D, slot j 1 to 4.
    YModulationSourceSlot rows[kRows][kSlotsPerRow];
    // The value of the row's first slot is mapped from 0..1 to -1..1.
    bool upAndDown[kRows] = {};
    YModulationDepthParameter depth;
    YSquareLawPercentParameter analogDrift;
};

class YParameterModulation : public YParameterModulationBase, public YEventReceiver {
public:
    static constexpr int32_t kRows = YModulationData::kRows;
    static constexpr int32_t kSlotsPerRow = YModulationData::kSlotsPerRow;
    // The domain in which the modulation value is added: to the normalized
    // value, or in hertz on the target's 20 Hz to 20 kHz scale.
    enum Domain : int32_t { kDomainOff = 0, kDomainLinearFrequency = 1 };
    // Bit of the second option flags that marks the modulation's own parameters.
    static constexpr uint16_t kOwnParameterOption2 = 0x1;

    // Names and sets up the 18 own parameters after the target's display
    // name and registers them with the owner (not in any host table).
    YParameterModulation(YModulatorList& sourceList, YParameter& targetParameter, YParameterOwner* owner);
    ~YParameterModulation() override;

    // Adds the Depth, the Analog drift and the amounts A1 to D4 to the table
    // under the group name.
    void RegisterParameters(YParameterRegistry& table, const YString& groupName);
    // Writes or reads the whole block in the store's item. Stored counts
    // outside 0..4 are clamped and logged, slots beyond the counts reset.
    void Store(YXMLStore& store) override;

    YModulatorList& GetSources() const noexcept { return sources; }
    YParameter& GetTarget() const noexcept { return target; }
    YModulationData& Data() noexcept { return *data; }
    const YModulationData& Data() const noexcept { return *data; }
    YModulationDepthParameter& Depth() noexcept { return data->depth; }
    YSquareLawPercentParameter& AnalogDrift() noexcept { return data->analogDrift; }
    // Row 0..3, slot 0..3; other indexes throw YException.
    YModulationSourceSlot& Slot(int32_t row, int32_t slot);

    bool IsEnabled() const noexcept { return enabled; }
    void SetEnabled(bool on) noexcept { enabled = on; }
    bool IsCircular() const noexcept { return circular; }
    void SetCircular(bool on) noexcept { circular = on; }
    int32_t GetRowCount() const noexcept { return rowCount; }
    // Held to 0..4.
    void SetRowCount(int32_t count) noexcept;
    // Row 0..3 (other rows give 0 and are not changed); the count is held to 0..4.
    int32_t GetSourceCount(int32_t row) const noexcept;
    void SetSourceCount(int32_t row, int32_t count) noexcept;
    bool IsOutputTransformationEnabled() const noexcept { return outputTransformationEnabled; }
    void SetOutputTransformationEnabled(bool on) noexcept { outputTransformationEnabled = on; }
    // Guards the output transformation.
    YCriticalSection& GetLock() noexcept { return lock; }
    // The curve of the summed amount (x 0..1, y -1..1).
    YEnvelope& OutputTransformation() noexcept { return outputTransformation; }
    // As YModulationSourceSlot::PrepareTransformation, for the output curve.
    void PrepareOutputTransformation();
    int32_t GetDomain() const noexcept { return domain; }
    // A domain other than the two counts as kDomainOff.
    void SetDomain(int32_t newDomain) noexcept {
        domain = newDomain == kDomainLinearFrequency ? kDomainLinearFrequency : kDomainOff;
    }

    // "A1" to "D4".
    static YString SlotLabel(int32_t row, int32_t slot);

    // --- Evaluation: audio thread (one value also on the thread that starts
    // a note), with the context of the voice; no allocation, no lock wait,
    // no exception ---

    // Whether analog drift applies: the plug-in's drift is on and not
    // inhibited, and this parameter's drift amount exceeds 1e-8.
    bool IsActive() const noexcept;
    // Whether the amount cannot change within a block: no drift, and every
    // source in use is static or switched off (a row whose first source is
    // missing is not static).
    bool IsStatic() const noexcept;
    // The amount added to the normalized value for one value standing for n
    // samples (0 at a note's start). A row whose first source is missing,
    // or any missing further source, makes it 0.
    double GetAmount(YModulationContext& context, int32_t n) noexcept;
    // The normalized value x modulated: the amount added (in hertz on the
    // 20 Hz to 20 kHz scale in the linear frequency domain), then wrapped
    // into 0..1 when circular, else clamped.
    double Modulate(double x, YModulationContext& context, int32_t n) noexcept;
    // The amount for each of n samples, with smooth drift noise that goes
    // on from block to block.
    void GetAmountBlock(YModulationContext& context, float* out, int32_t n) noexcept;
    // n normalized values modulated in place as Modulate does.
    void ModulateBlock(YModulationContext& context, float* values, int32_t n) noexcept;
    // Sets the drift amount (clamped to 0..1) and makes it the default. UI thread.
    void SetDriftAmount(double x);

    // Samples per pass of the block evaluation (its scratch is on the stack).
    static constexpr int32_t kChunk = 256;

private:
    // Shared by GetAmountBlock (apply false: the amounts into data) and
    // ModulateBlock (apply true: data modulated in place).
    void EvaluateBlock(YModulationContext& context, float* data, int32_t n, bool apply) noexcept;
    // The output transformation of the summed amount, lock tried.
    double TransformOutput(double sum) noexcept;
    void TransformOutputBlock(float* values, int32_t n) noexcept;

    // The row sub-item "R" + row.
    void StoreRow(YXMLStore& store, int32_t row);
    // The slot's curve in the row item; the slot's lock is held. rowCurveOn:
    // writing, some slot of the row in use has a curve that is on.
    void StoreSlotTransformation(YXMLItem& rowItem, const YXMLStore& store, int32_t row, int32_t slot,
                                 bool rowCurveOn);
    // Writing: whether a slot of the row in use has a curve that is on.
    bool HasCurveOn(int32_t row);
    // A stored count held to 0..limit, logged when it was outside.
    int32_t TakeStoredCount(int32_t count, int32_t row);
    void LogLoadProblem(YFormatter& message);

    YModulatorList& sources;
    YParameter& target;
    std::unique_ptr<YModulationData> data;
    bool enabled = true;
    bool circular = false;
    int32_t rowCount = 0;
    int32_t sourceCounts[kRows] = {};
    bool outputTransformationEnabled = false;
    YCriticalSection lock;
    YEnvelope outputTransformation;
    // Used under lock by the evaluating thread.
    YEnvelopeEvaluator outputEvaluator;
    int32_t domain = kDomainOff;
    // The last output the transformation gave, for a busy lock.
    std::atomic<float> lastOutput{0.0f};
};

// The name the modulators use for a parameter's modulation.
using YModulationTarget = YParameterModulation;
