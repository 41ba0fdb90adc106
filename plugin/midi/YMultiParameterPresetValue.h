#pragma once
#include <cstdint>

class YMultiParameter;
class YXMLItem;

// How presets and the randomizer set a multiparameter's value: the value
// as one attribute of a preset, the lock that keeps presets away from it,
// and random values.
// Threads: the UI thread, under the locks of the preset's load.
class YMultiParameterPresetValue {
public:
    explicit YMultiParameterPresetValue(YMultiParameter& multiParameter) noexcept : multi(multiParameter) {}
    YMultiParameterPresetValue(const YMultiParameterPresetValue&) = delete;
    YMultiParameterPresetValue& operator=(const YMultiParameterPresetValue&) = delete;

    // The value as the attribute named Index + 1 of item: the normalized
    // current value (on the step grid with 3 steps or more), 10 significant
    // digits; only while "StorableInPresets" (presetManager) or "Storable"
    // is on.
    void Save(YXMLItem& item, bool presetManager) const;
    // The value back from that attribute, or the default when it is
    // missing, then applied forced (a randomizing trigger stays as it is);
    // values, when given, receives it at Index. Nothing while the lock is
    // set or the storable switch of the kind is off.
    void Load(YXMLItem& item, double* values, bool presetManager);
    // A flag (another multiparameter's lock, which an editor control
    // toggles) that keeps presets from changing this one; null for none.
    void SetLock(const int8_t* flag) noexcept { lock = flag; }

    // A random value (small: a step of at most 0.1 from the present one)
    // applied to the links; nothing unless randomizable.
    void Randomize(bool small);
    bool IsRandomizable() const noexcept { return randomizable; }
    void SetRandomizable(bool on) noexcept { randomizable = on; }

private:
    bool IsStorable(bool presetManager) const noexcept;

    YMultiParameter& multi;
    const int8_t* lock = nullptr;
    bool randomizable = true;
};
