#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/YString.h"
#include "parameters/YParameterKinds.h"
#include "parameters/YParameterProxy.h"
#include "parameters/YValue.h"
#include "runtime/YLock.h"

// The parameter classes of the parameter links through which multiparameters,
// MIDI controllers and parameter lists drive other parameters: the link
// value (a position inside a target parameter's range, shown in the target's
// units), the multiparameter's value, the integer with an off text, the
// owned list of links, and the integer set-up.
// Threads: as YRangedParameter. Texts of the link values are taken under the
// link's lock, the same lock the link owner holds while it changes its links.

class YControl;
class YLinkValueParameter;

// The plug-in's host parameter table as links, ramps and the parameter lock
// read it: the parameters that a link can target, by row. Implemented by the
// plug-in core's host table (YAudioPluginBase).
class YHostParameterLookup {
public:
    virtual ~YHostParameterLookup() = default;
    virtual int32_t GetParameterCount() const = 0;
    // The parameter of the entry at index 0 .. count - 1.
    virtual YAutomatable* GetParameter(int32_t index) const = 0;
};

// What a value parameter needs of its multiparameter, which lives higher in
// the library order (YMultiParameter implements it): the texts that it
// supplies to its value parameter.
class YMultiParameterHook {
public:
    virtual ~YMultiParameterHook() = default;
    // The normalized value (0..1) that a text means for the multiparameter's kind.
    virtual double SetValueFromText(const YString& text) = 0;
    virtual YString GetValueText(double x) const = 0;
    // A helper panel fitting the unit of the value text.
    virtual void CreateHelperPanel(YControl* parent) = 0;
    // What the value parameter reports of itself: its step count (0:
    // continuous), whether it has a name of its own, that name with its
    // group (full: "Group -> Name") and its help text.
    virtual int32_t GetValueStepCount() const { return 0; }
    virtual bool HasName() const { return false; }
    virtual YString GetGroupedName(bool /*full*/) const { return YString(); }
    virtual YString GetHelpText() const { return YString(); }
    // A checked set of the value to x is about to happen (x is finite).
    virtual void OnValueChecked(double /*x*/) {}
};

// A value 0..1 that is a position inside a target parameter's range, shown
// and typed in the target's texts; without a target it is a percentage.
// A member of a YLinkValueParameter asks its parameter for target and lock;
// a stand-alone member has no target and a lock of its own.
class YLinkValue : public YValue {
public:
    // parameter null makes the stand-alone variant.
    YLinkValue(const YValueCell<double>& source, double min, double max,
               const YLinkValueParameter* parameter = nullptr);

    // Null when the target would be the member's own parameter.
    virtual YAutomatable* GetTargetParameter() const;
    virtual YLock* GetTargetLock() const;
    // The stand-alone variant's lock; not owned.
    void SetLock(YLock* newLock) noexcept { lock = newLock; }

    YString GetDisplayText() const override;
    bool ParseDisplayText(const YString& text) override;
    // Empty while this thread is already inside a text operation of the member.
    YString NormalizedToDisplayText(double x) const override;
    // 0 while this thread is already inside a text operation of the member.
    double DisplayTextToNormalized(const YString& text) const override;

private:
    const YLinkValueParameter* parameter;
    YLock* lock = nullptr;
    mutable YOperationGuard textGuard;
};

// The "Value" and "MaxValue" parameters of a link: positions 0..1 inside the
// range of the parameter that the link targets in the plug-in's host table.
class YLinkValueParameter : public YRangedParameter {
public:
    // linkLock, table and targetIndex belong to the link and outlive the parameter.
    YLinkValueParameter(const YValueCell<double>& source, YLock* linkLock, const YHostParameterLookup* table,
                        const int32_t* targetIndex);

    YLinkValue& Link() noexcept { return static_cast<YLinkValue&>(Member()); }
    const YLinkValue& Link() const noexcept { return static_cast<const YLinkValue&>(Member()); }

    // The parameter of the target's table entry; null without table or index,
    // or for an index outside the table.
    virtual YAutomatable* GetTargetParameter() const;
    virtual YLock* GetTargetLock() const { return linkLock; }

    YString GetText() const override;
    YString NormalizedToText(double x) const override;
    double TextToNormalized(const YString& text) const override;

private:
    YLock* linkLock;
    const YHostParameterLookup* table;
    const int32_t* targetIndex;
};

// The range part of a parameter link that the proxies and value texts here
// use; the full link (YParameterLink, with target name, shape and expression)
// derives from it one library up.
class YParameterLinkBase {
public:
    static constexpr int32_t kBankCount = 129;

    // targetIndexSource, when given, is the row index that the derived link
    // keeps (and outlives this object); else the object keeps its own.
    explicit YParameterLinkBase(const YHostParameterLookup* table, int32_t* targetIndexSource = nullptr);
    YParameterLinkBase(const YParameterLinkBase&) = delete;
    YParameterLinkBase& operator=(const YParameterLinkBase&) = delete;
    virtual ~YParameterLinkBase() = default;

    int32_t GetTargetIndex() const noexcept { return *targetIndexPointer; }
    void SetTargetIndex(int32_t index) noexcept { *targetIndexPointer = index; }
    YCriticalSection& GetLock() noexcept { return lock; }
    YLinkValueParameter& GetValueParameter() noexcept { return valueParameter; }
    YLinkValueParameter& GetMaxValueParameter() noexcept { return maxValueParameter; }
    YRangedParameter& GetRangeParameter() noexcept { return rangeParameter; }
    double GetBankValue(int32_t bank) const noexcept { return banks[bank]; }
    void SetBankValue(int32_t bank, double number) noexcept { banks[bank] = number; }
    bool GetInterpolate() const noexcept { return interpolate; }
    void SetInterpolate(bool on) noexcept { interpolate = on; }

    // Writes or reads the link in the store's item; the stored fields belong
    // to the multiparameter subsystem, so the base stores nothing.
    void StoreForMultiParameter(YXMLStore& store, YLinkOwnerHook* owner);

private:
    YCriticalSection lock;
    int32_t targetIndex = 0;
    int32_t* targetIndexPointer;
    YLinkValueParameter valueParameter;
    YLinkValueParameter maxValueParameter;
    YRangedParameter rangeParameter;
    double banks[kBankCount];
    bool interpolate = true;
};

// An owned list of links.
// Threads: the owner's critical section guards it.
class YParameterLinkArray {
public:
    YParameterLinkArray() = default;
    YParameterLinkArray(const YParameterLinkArray&) = delete;
    YParameterLinkArray& operator=(const YParameterLinkArray&) = delete;

    int32_t GetCount() const noexcept { return int32_t(links.size()); }
    YParameterLinkBase* Get(int32_t index) const noexcept { return links[size_t(index)].get(); }
    void Append(std::unique_ptr<YParameterLinkBase> link) { links.push_back(std::move(link)); }
    // Deletes every link and frees the list.
    void Clear() noexcept;
    // Writing: one sub-item named key per link, in order. Reading: with
    // clear the list is emptied first; each sub-item named key, in document
    // order, becomes a new link (banks at 0.5, interpolation on) appended to
    // the list.
    void Store(YXMLStore& store, const YString& key, bool clear, const YHostParameterLookup* table,
               YLinkOwnerHook* owner);

private:
    std::vector<std::unique_ptr<YParameterLinkBase>> links;
};

// The value of a multiparameter: a position 0..1 whose texts are the
// multiparameter's.
class YMultiValue : public YValue {
public:
    YMultiValue(const YValueCell<double>& source, YMultiParameterHook* multi);

    YMultiParameterHook* GetMultiParameter() const noexcept { return multi; }

    YString GetDisplayText() const override;
    // The multiparameter's position of the text, clamped; true when it moved
    // the value by 1e-10 or more.
    bool ParseDisplayText(const YString& text) override;
    YString NormalizedToDisplayText(double x) const override;
    double DisplayTextToNormalized(const YString& text) const override;
    void CreateEditPanel(YControl* parent) override;

private:
    YMultiParameterHook* multi;
};

// The "Value" parameter of a multiparameter (0 to 1).
class YMultiValueParameter : public YRangedParameter {
public:
    YMultiValueParameter(const YValueCell<double>& source, YMultiParameterHook* multi);

    YMultiValue& Multi() noexcept { return static_cast<YMultiValue&>(Member()); }
    const YMultiValue& Multi() const noexcept { return static_cast<const YMultiValue&>(Member()); }

    YMultiParameterHook* GetMultiParameter() const override { return multi; }
    YString NormalizedToText(double x) const override { return Multi().NormalizedToDisplayText(x); }
    double TextToNormalized(const YString& text) const override;
    // A position within 1e-8 of the value changes nothing and tells the host nothing.
    bool SetNormalizedChecked(double x) override;
    int32_t GetStepCount() const override { return multi ? multi->GetValueStepCount() : 0; }
    bool HasHostName() const override { return multi && multi->HasName(); }
    YString GetHostName(bool full) const override { return multi ? multi->GetGroupedName(full) : YString(); }
    YString GetHelpText() const override { return multi ? multi->GetHelpText() : YString(); }

private:
    YMultiParameterHook* multi;
};

// An integer value that shows a word (the off text) at its lowest value.
class YIntOffValue : public YIntValue {
public:
    using YIntValue::YIntValue;

    const YString& GetOffText() const noexcept { return offText; }
    void SetOffText(const YString& text) { offText = text; }

    YString GetDisplayText() const override;
    // The off text for x up to 1e-10, else the integer text.
    YString NormalizedToDisplayText(double x) const override;

private:
    YString offText;
};

// An integer parameter whose lowest value shows the off text ("Step count" of
// the multiparameters, with "Off").
class YIntOffParameter : public YIntValueParameter {
public:
    explicit YIntOffParameter(const YValueCell<int32_t>& source = YValueCell<int32_t>(), int32_t min = 0,
                              int32_t max = 1, const YSmallString& format = YSmallString());

    YIntOffValue& Off() noexcept { return static_cast<YIntOffValue&>(Member()); }
    const YIntOffValue& Off() const noexcept { return static_cast<const YIntOffValue&>(Member()); }

    YString NormalizedToText(double x) const override { return Off().NormalizedToDisplayText(x); }
};

// The set-up of integer parameters: names and registers the parameter, makes
// it immediate (no ramp), marks the option byte as set up, and
// makes the initial value default and value (marked set). Callers set min
// and max first ("Steps" 1 to 32 with 8, "FFT size" 8 to 14 with 12).
void SetupInteger(YIntValueParameter& parameter, YParameterOwner* owner, const YString& name,
                  const YString& idName, const YString& helpText, int32_t initial);
