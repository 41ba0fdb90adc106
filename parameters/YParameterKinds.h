#pragma once
#include <cstdint>
#include <memory>

#include "parameters/YParameter.h"
#include "parameters/YValue.h"

class YModulationContext;
class YModulatorList;
class YParameterModulation;

// The concrete parameter kinds that components instantiate: integer, choice,
// switch, section header, and the ranged (real-valued) kind with its
// modulatable base. Each embeds its number, directly or as a value member,
// and implements the value, text and store operations for it. Components
// construct them as members of their plug-in, may set the value member's
// range and default, and then call one of YParameter's set-ups.
// Threads: as YAutomatable. A ranged parameter's current value is written on
// the audio thread by the ramps while its value is written by the host, the
// editor or a state load, which is why the two are separate numbers.

// What a section does with the presets of its own that it may own: an
// interface of this library that the presets library implements
// (YPresetManagerPluginGroupBase, a YPresetManager over the section's group).
class YPresetManagerHook {
public:
    virtual ~YPresetManagerHook() = default;
    virtual void RefreshCurrentPreset() = 0;
    // Shows the current preset's name in the presets bar.
    virtual void UpdatePresetCaption() = 0;
    // Writes or reads the current preset's identity.
    virtual void StoreCurrentPreset(YXMLStore& store) = 0;
};

// An integer parameter (kind 2) over a YIntValue; every position of its range
// is a step, and host positions round to the nearest integer (halves to even).
class YIntValueParameter : public YParameter {
public:
    // Option byte: Randomize may change the value.
    static constexpr uint8_t kRandomizable = 0x10;
    // Option byte: set by the integer set-up for the controls that show the
    // parameter; the set-up keeps only kKeptBySetup of the old byte.
    static constexpr uint8_t kIntegerSetup = 0x20;
    static constexpr uint8_t kKeptBySetup = 0x80;

    explicit YIntValueParameter(const YValueCell<int32_t>& source = YValueCell<int32_t>(), int32_t min = 0,
                                int32_t max = 1, const YSmallString& format = YSmallString());

    YIntValue& Member() noexcept { return *value; }
    const YIntValue& Member() const noexcept { return *value; }
    int32_t GetValue() const noexcept { return value->GetValue(); }
    uint8_t GetOptionByte() const noexcept { return optionByte; }
    void SetOptionByte(uint8_t byte) noexcept { optionByte = byte; }

    int32_t GetKind() const override { return YParameterFlags::kKindInteger; }
    YValueBase* GetValueMember() override { return value.get(); }
    // One number: only fires changed.
    void SetNormalized(double) override { NotifyChanged(); }
    bool SetNormalizedChecked(double x) override;
    // (v - min) / (max - min) held to 0..1; 0 when max equals min.
    double GetValueNormalized() const override;
    double GetDefaultNormalized() const override;
    int32_t GetStepCount() const override { return value->GetStepCount(); }
    void Clamp() override { value->Clamp(); }
    // With kRandomizable: a value drawn from the process-wide random state;
    // marked set, nobody notified.
    void Randomize() override;
    YString GetText() const override { return value->GetDisplayText(); }
    YString NormalizedToText(double x) const override { return value->NormalizedToDisplayText(x); }
    double TextToNormalized(const YString& text) const override {
        return value->DisplayTextToNormalized(text);
    }
    // An integer attribute.
    void StoreSettings(YXMLStore& store, bool force) override;

protected:
    // For integer parameters whose value member shows other texts.
    explicit YIntValueParameter(std::unique_ptr<YIntValue> member);

private:
    friend class YParameter;

    // The linear position of a number in the range; 0 when max equals min.
    double PositionOf(int32_t number) const noexcept;

    std::unique_ptr<YIntValue> value;
    uint8_t optionByte = 0;
};

// A choice from a list of item names (kind 3); the index is the value.
class YChoiceParameter : public YParameter {
public:
    // Option byte: stored by the selected item's name instead of its index.
    static constexpr uint8_t kStoreByName = 0x01;
    // Option byte: the bits the choice set-up adds for the controls that show
    // the choice; it keeps only kKeptBySetup of the old byte.
    static constexpr uint8_t kChoiceSetupBits = 0x04 | 0x10;
    static constexpr uint8_t kKeptBySetup = 0xe0;

    // items points at the owner's variable that points at the first of count
    // names; the default index is the source's value.
    explicit YChoiceParameter(const YValueCell<int32_t>& source = YValueCell<int32_t>(),
                              const char* const* const* items = nullptr, int32_t count = 0);

    YChoiceValue& Member() noexcept { return value; }
    const YChoiceValue& Member() const noexcept { return value; }
    int32_t GetIndex() const noexcept { return value.GetIndex(); }
    uint8_t GetOptionByte() const noexcept { return optionByte; }
    void SetOptionByte(uint8_t byte) noexcept { optionByte = byte; }
    int32_t GetInteger() const noexcept { return integer; }
    void SetInteger(int32_t number) noexcept { integer = number; }

    int32_t GetKind() const override { return YParameterFlags::kKindChoice; }
    YValueBase* GetValueMember() override { return &value; }
    void SetNormalized(double) override { NotifyChanged(); }
    // Item rint(count x - 0.5), held to the list.
    bool SetNormalizedChecked(double x) override;
    // index / (count - 1); 0 for lists of fewer than two items.
    double GetValueNormalized() const override { return value.GetNormalized(); }
    double GetDefaultNormalized() const override;
    int32_t GetStepCount() const override { return value.GetCount(); }
    void Clamp() override { value.Clamp(); }
    YString GetText() const override { return value.GetText(); }
    YString NormalizedToText(double x) const override { return value.NormalizedToDisplayText(x); }
    // The position of the first item named text (case and accents ignored); 0 when none.
    double TextToNormalized(const YString& text) const override {
        return value.DisplayTextToNormalized(text);
    }
    // The item name (kStoreByName) or the index; reads the older keys too.
    void StoreSettings(YXMLStore& store, bool force) override;

private:
    friend class YParameter;

    YChoiceValue value;
    uint8_t optionByte = 0;
    int32_t integer = 0;
};

// An on/off switch (kind 4).
class YBoolParameter : public YParameter {
public:
    explicit YBoolParameter(const YValueCell<bool>& source = YValueCell<bool>());
    // Deletes the attached object.
    ~YBoolParameter() override;

    bool IsOn() const noexcept { return cell.Get(); }
    // A direct write: marked set, nobody notified.
    void SetOn(bool on) noexcept { cell.Set(on); }
    const YValueCell<bool>& GetCell() const noexcept { return cell; }
    // From now on the state is the owner's variable; nothing is written.
    void ReferTo(bool& variable) noexcept { cell = YValueCell<bool>::Refer(variable); }
    bool IsSet() const noexcept { return cell.IsSet(); }
    void ClearSet() noexcept { cell.ClearSet(); }
    bool GetDefault() const noexcept { return defaultOn; }
    void SetDefault(bool on) noexcept { defaultOn = on; }
    // Owned; an object held before is deleted.
    void SetAttachedObject(YValueAttachment* object) noexcept;
    YValueAttachment* GetAttachedObject() const noexcept { return attached; }
    // Written by SetupSwitch for the controls that show the switch: the
    // set-up mark, the switch's flag a (bit 0) or, when a is 0, kNoFlag; the
    // set-up keeps only kKeptBySetup of the old byte.
    static constexpr uint8_t kFlagA = 0x01;
    static constexpr uint8_t kNoFlag = 0x04;
    static constexpr uint8_t kSwitchSetup = 0x08;
    static constexpr uint8_t kKeptBySetup = 0xf0;
    uint8_t GetOptionByte() const noexcept { return optionByte; }
    int32_t GetInteger() const noexcept { return integer; }
    void* GetPointer() const noexcept { return pointer; }

    int32_t GetKind() const override { return YParameterFlags::kKindSwitch; }
    void SetNormalized(double) override { NotifyChanged(); }
    // On for x >= 0.5; a change posts to the host side and fires changed.
    bool SetNormalizedChecked(double x) override;
    double GetValueNormalized() const override { return IsOn() ? 1 : 0; }
    double GetDefaultNormalized() const override { return defaultOn ? 1 : 0; }
    int32_t GetStepCount() const override { return 2; }
    YString GetText() const override { return NormalizedToText(GetValueNormalized()); }
    // "On" for x >= 0.5, else "Off".
    YString NormalizedToText(double x) const override;
    // 0 for "Off" and "0" (case and accents ignored), 1 for any other text.
    double TextToNormalized(const YString& text) const override;
    // A boolean attribute.
    void StoreSettings(YXMLStore& store, bool force) override;

private:
    friend class YParameter;

    YValueCell<bool> cell;
    YValueAttachment* attached = nullptr;
    bool defaultOn = false;
    uint8_t optionByte = 0;
    int32_t integer = 0;
    void* pointer = nullptr;
};

// A section header (kind 7): groups the parameters after it for host names,
// group stores and the editor; may have an on/off switch of its own, may be
// collapsed in the editor, and may own a preset collection for its section.
class YSectionParameter : public YParameter {
public:
    // Section flags 1.
    static constexpr uint8_t kCollapsible = 0x04;
    static constexpr uint8_t kCollapsedByDefault = 0x08;
    // What the section set-ups write to flags 1 (bits the editor reads).
    static constexpr uint8_t kFlags1AfterSetup = 0x10 | 0x40;
    // Of flags 2 the set-ups keep only these bits.
    static constexpr uint8_t kFlags2KeptBySetup = 0xc0;
    // Section flags 2.
    // Does not end a group when groups of parameters are stored together.
    static constexpr uint8_t kKeepsGroup = 0x04;
    // Marks the end of a section for host naming.
    static constexpr uint8_t kSectionEnd = 0x08;
    // Has an on/off state of its own.
    static constexpr uint8_t kSwitchable = 0x10;
    // The flag argument of the set-ups.
    static constexpr uint8_t kSetupFlag = 0x20;

    YSectionParameter();
    // Deletes the preset collection.
    ~YSectionParameter() override;

    bool IsOn() const noexcept { return cell.Get(); }
    void SetOn(bool on) noexcept { cell.Set(on); }
    const YValueCell<bool>& GetCell() const noexcept { return cell; }
    bool IsSet() const noexcept { return cell.IsSet(); }
    void ClearSet() noexcept { cell.ClearSet(); }
    bool GetDefault() const noexcept { return defaultOn; }
    void SetDefault(bool on) noexcept { defaultOn = on; }
    uint8_t GetFlags1() const noexcept { return flags1; }
    void SetFlags1(uint8_t flags) noexcept { flags1 = flags; }
    uint8_t GetFlags2() const noexcept { return flags2; }
    void SetFlags2(uint8_t flags) noexcept { flags2 = flags; }
    bool IsCollapsed() const noexcept { return collapsed; }
    void SetCollapsed(bool on) noexcept { collapsed = on; }
    YPresetManagerHook* GetPresetManager() const noexcept { return presets.get(); }
    void SetPresetManager(std::unique_ptr<YPresetManagerHook> manager) noexcept {
        presets = std::move(manager);
    }
    YBoundControl* GetSecondControl() const noexcept { return secondControl; }
    void BindSecondControl(YBoundControl* newControl) noexcept { secondControl = newControl; }

    int32_t GetKind() const override { return YParameterFlags::kKindSection; }
    void SetNormalized(double) override { NotifyChanged(); }
    // On for x >= 0.5; a change posts to the host side only.
    bool SetNormalizedChecked(double x) override;
    double GetValueNormalized() const override { return IsOn() ? 1 : 0; }
    double GetDefaultNormalized() const override { return defaultOn ? 1 : 0; }
    int32_t GetStepCount() const override { return 2; }
    void SectionRefresh() override;
    YString GetText() const override { return NormalizedToText(GetValueNormalized()); }
    YString NormalizedToText(double x) const override;
    double TextToNormalized(const YString& text) const override;
    // The on state, "Collapse" and "PresetManager".
    void StoreSettings(YXMLStore& store, bool force) override;
    void DetachControl() override;
    // Also the checked state (when switchable).
    void UpdateControl() override;
    // Also the preset caption.
    void UpdateDisplays() override;

private:
    friend class YParameter;

    YValueCell<bool> cell;
    bool defaultOn = false;
    uint8_t flags1 = 0;
    uint8_t flags2 = 0;
    bool collapsed = false;
    std::unique_ptr<YPresetManagerHook> presets;
    YBoundControl* secondControl = nullptr;
};

// The base of the real-valued kinds: the optional modulation object and the
// block values that the modulators and the block helpers read.
class YModulatableParameter : public YParameter {
public:
    // What the owner records for a block before it reads the parameter
    // (UpdateBlockValues): the value at the block's start and end, and
    // whether the value moves, is modulated, and can change within the block.
    struct BlockValues {
        double start = 0;
        double end = 0;
        bool changed = false;
        bool active = false;
        bool isStatic = true;
        // Not changed and static: one GetModulatedValue stands for the block.
        bool constant = true;
    };

    YModulatableParameter() = default;
    // Deletes the modulation object.
    ~YModulatableParameter() override;

    YParameterModulationBase* GetModulation() const override { return modulation.get(); }
    double GetMaximum() const override { return maximum; }
    void SetMaximum(double limit) noexcept { maximum = limit; }
    const BlockValues& GetBlockValues() const noexcept { return block; }
    // The modulation made by EnableModulation (or attached, when it is one),
    // also named YModulationTarget; null without.
    YParameterModulation* GetModulationTarget() const noexcept { return target; }

    // Gives the parameter a YParameterModulation over the source list when it
    // has none yet (the parameter's owner gets the modulation's own
    // parameters) and sets Modulatable. A parameter keeps its first
    // modulation for the rest of its life.
    void EnableModulation(YModulatorList& sourceList);
    // The same with a modulation object made elsewhere (tests give their own).
    void AttachModulation(std::unique_ptr<YParameterModulationBase> object);
    // Records the coming block's values; the ranged kinds do, others have
    // none. Audio thread, by the modulator owner before the block.
    virtual void UpdateBlockValues() noexcept {}

protected:
    // Written by the owner's UpdateBlockValues on the audio thread.
    BlockValues block;
    // The block end of the previous block; primed by the first update.
    double remembered = 0;
    bool primed = false;

private:
    double maximum = 1.7e308;
    std::unique_ptr<YParameterModulationBase> modulation;
    YParameterModulation* target = nullptr;
};

// The ranged kind over a value member V (YValue or YFloatValue, or one of
// their scale classes): the value, which hosts, undo, stores and controls
// see, lives in the member (normally over a variable of the plug-in); the
// current value, which processing reads, follows it at once or through the
// plug-in's ramps.
// Threads: the current value is written by the ramps on the audio thread and
// read there without a call through GetCurrentPointer.
template <typename V> class YRangedNumberParameter : public YModulatableParameter {
public:
    using Number = typename V::Number;

    V& Member() noexcept { return *value; }
    const V& Member() const noexcept { return *value; }
    Number GetValue() const noexcept { return value->GetValue(); }
    Number GetCurrentValue() const noexcept { return current.Get(); }
    const YValueCell<Number>& GetCurrentCell() const noexcept { return current; }
    Number* GetCurrentPointer() const noexcept { return current.Pointer(); }
    bool IsCurrentSet() const noexcept { return current.IsSet(); }
    void ClearCurrentSet() noexcept { current.ClearSet(); }
    // The current value at the last gain-ramp computation.
    double GetRampStart() const noexcept { return rampStart; }
    // The pan and stereo-width stages keep their own ramp start here, and
    // the meters write the current value. Audio thread.
    void SetRampStart(double start) noexcept { rampStart = start; }
    void SetCurrentValue(Number number) noexcept { current.Set(number); }
    // The current value lives in variable from now on (marked set when the
    // cell moves); the variable keeps its number and must outlive the parameter.
    void ReferCurrent(Number& variable) noexcept {
        if (current.Pointer() == &variable) return;
        current = YValueCell<Number>::Refer(variable);
        current.MarkSet();
    }
    uint8_t GetRangedOptions() const noexcept { return rangedOptions; }
    void SetRangedOptions(uint8_t byte) noexcept { rangedOptions = byte; }

    int32_t GetKind() const override { return YParameterFlags::kKindReal; }
    YValueBase* GetValueMember() override { return value.get(); }
    // current = min + (max - min) * shape(x), not clamped (a position that
    // is not a number counts as 0); fires changed.
    void SetNormalized(double x) override;
    // The value from x, clamped into the range; true when it changed.
    bool SetNormalizedChecked(double x) override;
    // 0 when max equals min.
    double GetNormalized() const override;
    double GetValueNormalized() const override { return value->GetNormalized(); }
    void SyncCurrentValue() override;
    void SyncRampStart() override { rampStart = double(value->GetValue()); }
    // 0 when max equals min.
    double GetDefaultNormalized() const override;
    void Clamp() override { value->Clamp(); }
    YString GetText() const override { return value->GetDisplayText(); }
    // A real attribute of ToStoredValue(value); reads clamp into the range
    // and set value and current value.
    void StoreSettings(YXMLStore& store, bool force) override;

    // --- Modulated values. Audio thread, inside the owner's block
    // processing: no allocation, no lock wait, no exception ---

    // Records the block values of the coming block: start is the previous
    // block's end (the current value at the first update), end the current
    // value; with the modulation's flags. The owner calls it once per block
    // for a parameter that has a modulation.
    void UpdateBlockValues() noexcept override;
    // The plain value for a block of n samples: the current value without a
    // context, a modulation or an active block; else the block's start value
    // modulated. A range whose ends are equal reads position 0.
    double GetModulatedValue(YModulationContext* context, int32_t n) noexcept {
        if (!context || !block.active || !GetModulationTarget()) return double(current.Get());
        return ModulatedBlockValue(*context, n);
    }
    // n plain values across the block: the ramp from start towards end,
    // modulated per sample when the block is active.
    void GetBlockRamp(YModulationContext* context, int32_t n, float* out) noexcept;

    // The linear gain at the first of count samples and its step per sample;
    // true while the gain moves. Counts below 1 are taken as 1.
    bool GetGainRamp(int32_t count, double& start, double& step, double scale);
    // The stored form of a value and back (log10 for the logarithmic variants).
    virtual double ToStoredValue(double number) const { return number; }
    virtual double FromStoredValue(double stored) const { return stored; }

protected:
    explicit YRangedNumberParameter(std::unique_ptr<V> member);

    // GetModulatedValue of an active block.
    double ModulatedBlockValue(YModulationContext& context, int32_t n) noexcept;
    // The gain ramp of the gain kinds; count is at least 1. Others have no
    // ramp: start and step 0, false.
    virtual bool ComputeGainRamp(int32_t count, double& start, double& step, double scale);
    // The position of a number on the member's curve, 0 when max equals min.
    double ShapedPosition(double number) const;
    // A number becomes current value and value, both marked set.
    void SetBoth(Number number);
    // The real set-up's last steps: the three lowest ranged options cleared,
    // current value and ramp start at the default.
    void StartAtDefault();

    friend class YParameter;

    std::unique_ptr<V> value;
    double rampStart = 0;
    YValueCell<Number> current;
    uint8_t rangedOptions = 0;
};

extern template class YRangedNumberParameter<YValue>;
extern template class YRangedNumberParameter<YFloatValue>;

// The ranged parameter over a real YValue (kind 1); its texts are the plain
// number in the member's format.
class YRangedParameter : public YRangedNumberParameter<YValue> {
public:
    // The value member over the source cell (see YValue); the current value
    // is a number of the parameter's own.
    explicit YRangedParameter(const YValueCell<double>& source = YValueCell<double>(), double min = 0,
                              double max = 1, const YSmallString& format = "{+0.2} dB");

    // The member's format (or 4 decimals) applied to the value at x,
    // whatever texts a scale class of the member shows.
    YString NormalizedToText(double x) const override;
    double TextToNormalized(const YString& text) const override;

protected:
    // For the scale and unit variants, which bring their own value member.
    explicit YRangedParameter(std::unique_ptr<YValue> member);
};

// A ranged parameter over a float, shown and typed as a percentage.
class YFloatPercentParameter : public YRangedNumberParameter<YFloatValue> {
public:
    explicit YFloatPercentParameter(const YValueCell<float>& source = YValueCell<float>(), float min = 0,
                                    float max = 1);

    YString GetText() const override;
    YString NormalizedToText(double x) const override;
    // The typed number is a percentage.
    double TextToNormalized(const YString& text) const override;
};
