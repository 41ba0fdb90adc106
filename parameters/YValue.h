#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "core/YLabelRef.h"
#include "core/YString.h"
#include "core/YTextInputFilter.h"

class YControl;
class YXMLItem;

// The store object that every Store operation receives: the direction, the
// store marker and the item that is written or read. A store made for a
// sub-item copies both flags.
struct YXMLStore {
    // Set while writing, clear while reading.
    static constexpr uint8_t kWriting = 0x01;
    // The store marker "#" was found: parameters are keyed by their short keys.
    static constexpr uint8_t kShortKeys = 0x02;

    uint8_t flags = 0;
    YXMLItem* item = nullptr;

    bool IsWriting() const noexcept { return flags & kWriting; }
    bool HasShortKeys() const noexcept { return flags & kShortKeys; }
};

// An object that a value member may carry along and delete with itself.
class YValueAttachment {
public:
    virtual ~YValueAttachment() = default;
};

// The label text format of value texts: single line, vertically centred, left.
constexpr uint8_t kValueLabelFormat = 24;

// The nearest integer of a real with halves to even, whatever the thread's
// rounding mode; every normalized-to-index conversion of the parameters uses it.
double RoundHalfToEven(double value) noexcept;

// Where a value member keeps its number: either in the cell itself (the
// member owns its number) or in a variable of the owning object that the
// processing code reads directly. Every write through a value member's
// operations marks the cell set; only the owner clears the mark after
// reacting to it.
// Threads: written on the UI thread or the host's parameter thread under the
// plug-in's locks; the processing code reads the variable without a call.
template <typename T> class YValueCell {
public:
    // A cell that owns its number.
    explicit YValueCell(T initial = T()) noexcept : inner(initial), value(&inner) {}
    // A cell over a variable of the owner, which must outlive every member
    // made from this cell.
    static YValueCell Refer(T& variable) noexcept {
        YValueCell cell;
        cell.value = &variable;
        return cell;
    }
    // A copy of a cell that owns its number owns a copy of it; a copy of a
    // cell over a variable refers to the same variable.
    YValueCell(const YValueCell& source) noexcept
        : inner(source.inner), value(source.OwnsValue() ? &inner : source.value), set(source.set) {}
    YValueCell& operator=(const YValueCell& source) noexcept {
        inner = source.inner;
        value = source.OwnsValue() ? &inner : source.value;
        set = source.set;
        return *this;
    }

    // Relaxed atomic access: a host may read a value on its UI thread while
    // the audio thread applies automation points to it; order comes from the
    // locks around whole edits, each number only has to be read whole.
    T Get() const noexcept { return std::atomic_ref<T>(*value).load(std::memory_order_relaxed); }
    // Writes and marks the cell set.
    void Set(T number) noexcept {
        Write(number);
        MarkSet();
    }
    // Writes without touching the mark.
    void Write(T number) noexcept { std::atomic_ref<T>(*value).store(number, std::memory_order_relaxed); }
    T* Pointer() const noexcept { return value; }
    bool OwnsValue() const noexcept { return value == &inner; }

    bool IsSet() const noexcept {
        return std::atomic_ref<bool>(const_cast<bool&>(set)).load(std::memory_order_relaxed);
    }
    void MarkSet() noexcept { std::atomic_ref<bool>(set).store(true, std::memory_order_relaxed); }
    void ClearSet() noexcept { std::atomic_ref<bool>(set).store(false, std::memory_order_relaxed); }

private:
    T inner;
    T* value;
    bool set = false;
};

// The root of every value member: the object that owns the number behind a
// parameter or a control, with its range, default, steps, text formats, the
// mapping to and from the normalized position 0..1 of hosts and controls,
// typed-text parsing and its XML attribute form. No operation throws, except
// where a scale refuses a range it cannot map.
// Threads: the UI thread, or the host's thread under the owning plug-in's
// parameter lock; the array forms also run on the audio thread and never
// allocate.
class YValueBase {
public:
    YValueBase() = default;
    YValueBase(const YValueBase&) = delete;
    YValueBase& operator=(const YValueBase&) = delete;
    virtual ~YValueBase();

    // The value as the machine text used for storage.
    virtual YString GetText() const { return YString(); }
    // Reads the machine text; the set mark changes only when the value had to
    // be clamped.
    virtual void SetText(const YString&) {}
    // Returns whether the value changed; the value is marked set either way.
    virtual bool ResetToDefault() = 0;
    virtual bool IsDefault() const { return false; }
    // Writes the attribute named id unless the value is the default; reads
    // it, or resets to the default when the attribute is absent.
    virtual void Store(YXMLStore& store);
    // Reads the description attributes of a free-standing value ("id",
    // "min", "max", "default", "value", "inc", "maxinc", "format").
    virtual void LoadAttributes(YXMLItem& item) = 0;
    virtual const YTextInputFilter& GetInputFilter() const = 0;
    virtual YString GetLabelText() const = 0;
    virtual YString GetDisplayText() const = 0;
    virtual YLabelRef GetLabel() const = 0;
    // Reads a typed display text; returns whether the value changed. A text
    // that does not fit the format leaves the value as it was.
    virtual bool ParseDisplayText(const YString& text) = 0;
    // Adds the value's entry panel under a value-entry field.
    virtual void CreateEditPanel(YControl* parent) = 0;
    virtual void Clamp() = 0;
    // A keyboard or wheel step of count times the fine step doubled shift
    // times, never more than the largest step.
    virtual bool Increment(int32_t count, int32_t shift) = 0;
    virtual bool StepBy(int32_t count) = 0;
    // Takes a period in seconds (a tapped tempo, a synced time); false when
    // the value has no use for one.
    virtual bool SetFromPeriod(double seconds) = 0;
    // The scale curve between the linear position y in the range and the
    // normalized position x.
    virtual double ShapeToNormalized(double y) const = 0;
    virtual double ShapeFromNormalized(double x) const = 0;
    virtual void ShapeFromNormalizedArray(double* positions, int count) const = 0;
    virtual void ShapeFromNormalizedArrayFloat(float* positions, int count) const = 0;
    virtual double ValueToNormalized(double value) const = 0;
    virtual double GetNormalized() const = 0;
    virtual double GetSteppedNormalized() const = 0;
    virtual bool SetNormalized(double x) = 0;
    virtual YString NormalizedToDisplayText(double x) const = 0;
    virtual YLabelRef NormalizedToLabel(double x) const = 0;
    virtual double DisplayTextToNormalized(const YString& text) const = 0;
    // The normalized position from which value bars are drawn.
    virtual double GetOriginNormalized() const = 0;
    // 0 for a continuous value.
    virtual int32_t GetStepCount() const = 0;
    virtual YLabelRef GetStepLabel(int32_t index) const = 0;
    virtual bool SelectStep(int32_t index) = 0;
    // Steps a row in the step chooser's grid of buttons; 0: a list instead.
    virtual int32_t GetChooserColumns() const { return 0; }

    const YSmallString& GetId() const noexcept { return id; }
    void SetId(const YSmallString& newId) { id = newId; }

    // Mode kAttachmentOwned deletes the object with the member; an object
    // owned before is deleted first.
    static constexpr int32_t kAttachmentOwned = 2;
    void SetAttachment(YValueAttachment* object, int32_t mode) noexcept;
    YValueAttachment* GetAttachment() const noexcept { return attachment; }

protected:
    // The attribute name under which the member stores itself.
    YSmallString id = "value";

private:
    YValueAttachment* attachment = nullptr;
    int32_t attachmentMode = 0;
};

// The members and operations that the three number kinds share; T is the
// kind's number type (double, float or a 32-bit integer).
template <typename T> class YNumberValue : public YValueBase {
public:
    using Number = T;

    T GetValue() const noexcept { return cell.Get(); }
    // A direct write, as the owner's own write to its variable: marked set,
    // not clamped until the next Clamp.
    void SetValue(T number) noexcept { cell.Set(number); }
    const YValueCell<T>& GetCell() const noexcept { return cell; }
    // From now on the number is the owner's variable (a band's parameters
    // follow the band record they are bound to); nothing is written or clamped.
    void ReferTo(T& variable) noexcept { cell = YValueCell<T>::Refer(variable); }
    T* GetValuePointer() const noexcept { return cell.Pointer(); }
    bool IsSet() const noexcept { return cell.IsSet(); }
    void ClearSet() noexcept { cell.ClearSet(); }

    T GetMin() const noexcept { return min; }
    T GetMax() const noexcept { return max; }
    T GetDefault() const noexcept { return defaultValue; }
    T GetInc() const noexcept { return inc; }
    T GetMaxInc() const noexcept { return maxinc; }
    double GetOrigin() const noexcept { return origin; }
    const YSmallString& GetFormat() const noexcept { return format; }

    // Sets the range and runs RangeChanged; a scale that cannot map the
    // range throws YException and keeps the range it had.
    void SetRange(T newMin, T newMax);
    void SetDefault(T number) noexcept { defaultValue = number; }
    // Explicit steps; RangeChanged replaces them by the range's own.
    void SetIncrements(T fineStep, T largestStep) noexcept {
        inc = fineStep;
        maxinc = largestStep;
    }
    void SetOrigin(double position) noexcept { origin = position; }
    void SetFormat(const YSmallString& newFormat) { format = newFormat; }

    bool ResetToDefault() override;
    void Clamp() override;
    YString GetLabelText() const override { return GetDisplayText(); }
    YLabelRef GetLabel() const override;
    void CreateEditPanel(YControl*) override {}
    bool SetFromPeriod(double) override { return false; }
    double ShapeToNormalized(double y) const override { return y; }
    double ShapeFromNormalized(double x) const override { return x; }
    void ShapeFromNormalizedArray(double*, int) const override {}
    void ShapeFromNormalizedArrayFloat(float*, int) const override {}
    // The shaped position of the value in the range; a range whose ends are
    // equal gives 1 for values at or above min and 0 below, without dividing.
    double ValueToNormalized(double value) const override;
    // 0 when max equals min.
    double GetNormalized() const override;
    bool SetNormalized(double x) override;
    YLabelRef NormalizedToLabel(double x) const override;
    double GetOriginNormalized() const override { return ShapeToNormalized(origin); }
    YLabelRef GetStepLabel(int32_t index) const override;
    bool SelectStep(int32_t index) override;

    // Must run whenever min or max changed: clamps and sets the steps from the range.
    virtual void RangeChanged() = 0;
    virtual T NormalizedToValue(double x) const = 0;
    // A block of normalized positions becomes plain values: one shape pass and
    // one multiply-add per element. Audio thread; never allocates.
    virtual void NormalizedToValueArray(double* positions, int count) const = 0;
    virtual void NormalizedToValueArrayFloat(float* positions, int count) const = 0;

protected:
    // Takes the cell by the construction rule of value members: a source that owns
    // its number gives a member that owns a copy of it, a source over a
    // variable gives a member over the same variable. The default is the
    // source's value; the range is not yet checked or applied.
    YNumberValue(const YValueCell<T>& source, T newMin, T newMax, const YSmallString& newFormat);

    // Refuses a range the scale cannot map (YException); nothing by default.
    virtual void CheckRange(T newMin, T newMax) const;
    // Reads the id, range, default, value, format and steps of a description
    // element; a range the scale cannot map throws and keeps the old one.
    void LoadDescription(YXMLItem& item);
    // Writes a new value and marks it set; returns whether the number changed.
    bool Assign(T number) noexcept;
    // The step position i of n as a normalized position (0 when n < 2).
    static double StepPosition(int32_t index, int32_t count) noexcept;

    YValueCell<T> cell;
    T min;
    T max;
    T inc = 0;
    T maxinc = 0;
    T defaultValue;
    double origin = 0;
    YSmallString format;
};

extern template class YNumberValue<double>;
extern template class YNumberValue<float>;
extern template class YNumberValue<int16_t>;
extern template class YNumberValue<int32_t>;
extern template class YNumberValue<int64_t>;
extern template class YNumberValue<uint8_t>;
extern template class YNumberValue<int8_t>;

// A real value (double): the value member of the ranged parameters and of
// most controls.
class YValue : public YNumberValue<double> {
public:
    // Clamps the source's value into the range (marking it set when it
    // moves); the default is the source's value; steps from the range.
    YValue(const YValueCell<double>& source, double newMin, double newMax,
           const YSmallString& newFormat = "{+0.2} dB");

    // 10 significant digits.
    YString GetText() const override;
    void SetText(const YString& text) override;
    // True unless the value is 1e-10 or more away from the default.
    bool IsDefault() const override;
    void LoadAttributes(YXMLItem& item) override;
    const YTextInputFilter& GetInputFilter() const override { return YTextInputFilter::RealNumber(); }
    // Through the format, or with 4 decimals without one.
    YString GetDisplayText() const override;
    bool ParseDisplayText(const YString& text) override;
    bool Increment(int32_t count, int32_t shift) override;
    bool StepBy(int32_t count) override;
    // Snapped to one of steps positions when steps >= 2.
    double GetSteppedNormalized() const override;
    YString NormalizedToDisplayText(double x) const override;
    // 0 when the text does not fit the format.
    double DisplayTextToNormalized(const YString& text) const override;
    int32_t GetStepCount() const override { return 0; }
    void RangeChanged() override;
    double NormalizedToValue(double x) const override;
    void NormalizedToValueArray(double* positions, int count) const override;
    void NormalizedToValueArrayFloat(float* positions, int count) const override;

    int32_t GetSteps() const noexcept { return steps; }
    void SetSteps(int32_t count) noexcept { steps = count; }

protected:
    // The display text of a number: the format, or 4 decimals without one.
    YString FormatNumber(double number) const;
    // The number of a typed text: through the format, or the plain number
    // without one; false when the text does not fit the format.
    bool ReadNumber(const YString& text, double& number) const;
    // Assigns a parsed number: marked set, clamped; returns whether the value changed.
    bool TakeNumber(double number);
    // The step of the scaled values: count times 1/4000 of the control's
    // travel, whatever the curve.
    bool StepNormalized(int32_t count);

    // Discrete positions of the stepped normalized position; 0 continuous.
    int32_t steps = 0;
};

// A real value kept as a float.
class YFloatValue : public YNumberValue<float> {
public:
    YFloatValue(const YValueCell<float>& source, float newMin, float newMax,
                const YSmallString& newFormat = YSmallString());

    // 8 fixed decimals.
    YString GetText() const override;
    void SetText(const YString& text) override;
    bool IsDefault() const override;
    void LoadAttributes(YXMLItem& item) override;
    const YTextInputFilter& GetInputFilter() const override { return YTextInputFilter::RealNumber(); }
    YString GetDisplayText() const override;
    bool ParseDisplayText(const YString& text) override;
    bool Increment(int32_t count, int32_t shift) override;
    bool StepBy(int32_t count) override;
    double GetSteppedNormalized() const override;
    YString NormalizedToDisplayText(double x) const override;
    double DisplayTextToNormalized(const YString& text) const override;
    int32_t GetStepCount() const override { return 0; }
    void RangeChanged() override;
    float NormalizedToValue(double x) const override;
    void NormalizedToValueArray(double* positions, int count) const override;
    void NormalizedToValueArrayFloat(float* positions, int count) const override;

    int32_t GetSteps() const noexcept { return steps; }
    void SetSteps(int32_t count) noexcept { steps = count; }

private:
    YString FormatNumber(float number) const;
    bool ReadNumber(const YString& text, float& number) const;

    int32_t steps = 0;
};

// An integer value of the width of T (16, 32 or 64 bits); every position of
// its range is a step. Texts, parsing and steps work in that width; sums
// and products that leave it are held to its range.
template <typename T> class YIntegerValue : public YNumberValue<T> {
public:
    YIntegerValue(const YValueCell<T>& source, T newMin, T newMax,
                  const YSmallString& newFormat = YSmallString());

    // The decimal integer.
    YString GetText() const override;
    // An optional '-' and the decimal digits at the start of the text (no
    // digits give 0), then Clamp.
    void SetText(const YString& text) override;
    bool IsDefault() const override;
    void LoadAttributes(YXMLItem& item) override;
    const YTextInputFilter& GetInputFilter() const override { return YTextInputFilter::Integer(); }
    YString GetDisplayText() const override;
    bool ParseDisplayText(const YString& text) override;
    bool Increment(int32_t count, int32_t shift) override;
    // Moves by count / 4 fine steps (at least one) in the count's direction.
    bool StepBy(int32_t count) override;
    double GetSteppedNormalized() const override { return this->GetNormalized(); }
    YString NormalizedToDisplayText(double x) const override;
    double DisplayTextToNormalized(const YString& text) const override;
    // max - min + 1, computed wide and held to the 32-bit range.
    int32_t GetStepCount() const override;
    void RangeChanged() override;
    // The nearest integer of the range position, halves to even.
    T NormalizedToValue(double x) const override;
    void NormalizedToValueArray(double* positions, int count) const override;
    void NormalizedToValueArrayFloat(float* positions, int count) const override;

    // The signed decimal number at the start of a text: an optional '-' and
    // the digits after it, held to the range of T; 0 without digits.
    static T ReadDecimalPrefix(const YString& text) noexcept;
    // The number of a typed text: through the format's scanner, or the
    // decimal prefix without a format; false when the text does not fit.
    bool ReadNumber(const YString& text, T& number) const;

protected:
    YString FormatNumber(int64_t number) const;
    // Assigns a parsed number (held to the range of T): marked set,
    // clamped; returns whether the value changed.
    bool TakeNumber(int64_t number);
};

extern template class YIntegerValue<int16_t>;
extern template class YIntegerValue<int32_t>;
extern template class YIntegerValue<int64_t>;

// The 32-bit integer value: the value member of the integer parameters and
// of most integer controls.
class YIntValue : public YIntegerValue<int32_t> {
public:
    YIntValue(const YValueCell<int32_t>& source, int32_t newMin, int32_t newMax,
              const YSmallString& newFormat = YSmallString())
        : YIntegerValue<int32_t>(source, newMin, newMax, newFormat) {}
};

using YInt16Value = YIntegerValue<int16_t>;
using YInt64Value = YIntegerValue<int64_t>;

// A one-byte value (a switch, or a small count): every position of a range
// of up to 33 numbers is a step, as for YIntValue, and a wider range is
// continuous; texts are read by their own rule. T is the byte's type:
// unsigned for YBoolValue, signed for YByteValue (MakeByteValue).
template <typename T> class YOneByteValue : public YNumberValue<T> {
public:
    YOneByteValue(const YValueCell<T>& source, T newMin, T newMax,
                  const YSmallString& newFormat = YSmallString());

    // The decimal integer.
    YString GetText() const override;
    // Without a format: 1 unless the text is empty or starts with '0';
    // with one, the number the format reads, kept only when it reads
    // exactly one. Then Clamp.
    void SetText(const YString& text) override;
    bool IsDefault() const override;
    void LoadAttributes(YXMLItem& item) override;
    const YTextInputFilter& GetInputFilter() const override { return YTextInputFilter::Integer(); }
    // Through the format, or the decimal integer.
    YString GetDisplayText() const override;
    bool ParseDisplayText(const YString& text) override;
    bool Increment(int32_t count, int32_t shift) override;
    bool StepBy(int32_t count) override;
    double GetSteppedNormalized() const override { return this->GetNormalized(); }
    YString NormalizedToDisplayText(double x) const override;
    double DisplayTextToNormalized(const YString& text) const override;
    // max - min + 1 for a range of up to 33 numbers; 0 (continuous) above.
    int32_t GetStepCount() const override;
    // Clamps; the fine step is max(1, (max - min) x 0.00025), the largest ten of them.
    void RangeChanged() override;
    T NormalizedToValue(double x) const override;
    void NormalizedToValueArray(double* positions, int count) const override;
    void NormalizedToValueArrayFloat(float* positions, int count) const override;

private:
    // false when a format is given and the text does not give one number.
    bool ReadNumber(const YString& text, int32_t& number) const;
    YString FormatNumber(int32_t number) const;
    bool TakeNumber(int64_t number);
};

extern template class YOneByteValue<uint8_t>;
extern template class YOneByteValue<int8_t>;

using YBoolValue = YOneByteValue<uint8_t>;
using YByteValue = YOneByteValue<int8_t>;

// A value named "value" over a byte that another object owns (a lock flag,
// a switch's state): the byte is clamped into minimum..maximum at once, and
// the value edits it in place from then on.
std::unique_ptr<YByteValue> MakeByteValue(int8_t& byte, int8_t minimum, int8_t maximum);

// A selection from a list of item names; the index is the value.
class YChoiceValue : public YValueBase {
public:
    // items points at the owner's variable that points at the first of count
    // zero-terminated 8-bit names; the owner may switch the whole list by
    // changing that variable. The default index is the source's value.
    YChoiceValue(const YValueCell<int32_t>& source, const char* const* const* items, int32_t count);

    // The name of the item at the index; empty when there is none.
    YString GetText() const override;
    void SetText(const YString& text) override;
    bool ResetToDefault() override;
    bool IsDefault() const override;
    // Reads only "id".
    void LoadAttributes(YXMLItem& item) override;
    const YTextInputFilter& GetInputFilter() const override { return YTextInputFilter::AnyText(); }
    YString GetLabelText() const override { return GetText(); }
    YString GetDisplayText() const override { return GetText(); }
    YLabelRef GetLabel() const override;
    // Selects the first item whose name equals the text without regard to
    // case and accents; no match changes nothing.
    bool ParseDisplayText(const YString& text) override;
    void CreateEditPanel(YControl*) override {}
    void Clamp() override;
    bool Increment(int32_t count, int32_t shift) override;
    bool StepBy(int32_t count) override;
    bool SetFromPeriod(double) override { return false; }
    double ShapeToNormalized(double y) const override { return y; }
    double ShapeFromNormalized(double x) const override { return x; }
    void ShapeFromNormalizedArray(double*, int) const override {}
    void ShapeFromNormalizedArrayFloat(float*, int) const override {}
    double ValueToNormalized(double) const override { return 0; }
    // index / (count - 1); 0 for a list of fewer than two items.
    double GetNormalized() const override;
    double GetSteppedNormalized() const override { return GetNormalized(); }
    bool SetNormalized(double x) override;
    YString NormalizedToDisplayText(double x) const override;
    YLabelRef NormalizedToLabel(double x) const override;
    double DisplayTextToNormalized(const YString& text) const override;
    double GetOriginNormalized() const override { return 0; }
    int32_t GetStepCount() const override { return count; }
    YLabelRef GetStepLabel(int32_t index) const override;
    bool SelectStep(int32_t index) override;

    int32_t GetIndex() const noexcept { return cell.Get(); }
    const YValueCell<int32_t>& GetCell() const noexcept { return cell; }
    // From now on the index is the owner's variable; nothing is written or clamped.
    void ReferTo(int32_t& variable) noexcept { cell = YValueCell<int32_t>::Refer(variable); }
    bool IsSet() const noexcept { return cell.IsSet(); }
    void ClearSet() noexcept { cell.ClearSet(); }
    int32_t GetCount() const noexcept { return count; }
    int32_t GetDefaultIndex() const noexcept { return defaultIndex; }
    void SetDefaultIndex(int32_t index) noexcept { defaultIndex = index; }
    // A new list; the index is clamped into it.
    void SetItems(const char* const* const* newItems, int32_t newCount);
    // The item name at index, widened; empty outside the list.
    YString GetItemName(int32_t index) const;
    // The index of the first item named text (case and accents ignored), or -1.
    int32_t FindItem(const YString& text) const;
    // The index that SetNormalized selects for x.
    int32_t NormalizedToIndex(double x) const noexcept;

private:
    bool AssignIndex(int32_t index) noexcept;

    int32_t count;
    int32_t defaultIndex;
    YValueCell<int32_t> cell;
    const char* const* const* items;
};
