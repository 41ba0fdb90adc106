#pragma once
#include <cstdint>

#include "parameters/YParameterKinds.h"
#include "plugin/generator/YSignalGenerator.h"

// The parameters of a modulator's waveform shape whose cells are settings
// of its signal generator: the value is the setting in the edited copy, the
// current value the same setting in the active copy. A ramp set (host ramps,
// links, modulation) changes the active setting and marks the generator for
// a render; a snap commits the edited copy.
// Threads: the ramp set may run on the audio thread; it writes the active
// setting atomically, so that a render on another thread reads whole values,
// takes no lock and posts the generator's change event once per GUI tick.
// Binding, the set with change report and the snap run on the UI thread.

// Marks the generator changed (render before the next block), leaves or
// sets its spectrum mark, and posts its change event unless one is pending;
// off the audio thread it makes the generator live first.
void YMarkGenerator(YSignalGenerator& generator, bool spectrum);

// A ranged setting shown and typed as a percentage of its plain value.
class YGeneratorParameter : public YRangedParameter {
public:
    YGeneratorParameter();
    // With a value member of its own kind (the waveform position's).
    explicit YGeneratorParameter(std::unique_ptr<YValue> member);

    // Sets the parameter up under name with range min..max and default
    // value, then points its cells at the generator's edited and active
    // setting. The generator's cells are not written.
    void Bind(YSignalGenerator& target, const char* name, double min, double max, double defaultValue,
              double& edited, double& active);
    // As Bind with the setting's present value as the default.
    void BindRanged(YSignalGenerator& target, const char* name, double min, double max, double& edited,
                    double& active);
    YSignalGenerator* GetGenerator() const noexcept { return generator; }

    // Audio or UI thread: the active setting at x, then the generator marked.
    void SetNormalized(double x) override;
    // The generator becomes live.
    void PrepareForAudioThreadWrites() override;
    // The value into the active setting, then the edited copy committed.
    void SyncCurrentValue() override;
    YString NormalizedToText(double x) const override;
    // A percentage: "50" is the plain value 0.5.
    double TextToNormalized(const YString& text) const override;

protected:
    void BindCells(YSignalGenerator& target, double& edited, double& active) noexcept;

    YSignalGenerator* generator = nullptr;
};

// A setting of the harmonics generator or its post-processing in the
// edited and active spectrum. A ramp set also marks the active spectrum for
// regeneration; the set with change report renders the edited spectrum at
// once, so that the editor's preview follows.
class YGeneratorSpectrumParameter : public YGeneratorParameter {
public:
    void SetNormalized(double x) override;
    // UI thread; waits for the generator's lock.
    bool SetNormalizedChecked(double x) override;
};

// One entry (0..1) of the spectrum's level or phase table, edited and
// active. A ramp set writes the active entry in single precision and
// leaves the spectrum unmarked, so that a regeneration does not overwrite it.
class YGeneratorHarmonicParameter : public YFloatPercentParameter {
public:
    YGeneratorHarmonicParameter();

    // Sets the parameter up under name (default 0), then points its cells
    // at the edited and the active entry. The entries are not written.
    void Bind(YSignalGenerator& target, const char* name, float& edited, float& active);
    YSignalGenerator* GetGenerator() const noexcept { return generator; }

    // Audio or UI thread: the active entry at x, then the generator marked.
    void SetNormalized(double x) override;
    // The generator becomes live.
    void PrepareForAudioThreadWrites() override;
    // The value into the active entry, then the edited spectrum committed.
    void SyncCurrentValue() override;

private:
    YSignalGenerator* generator = nullptr;
};

// The waveform position 0..15 (default 5, "Sine"), shown by shape name: its
// value member is a YWaveformMorphValue, so that controls show the name too.
class YGeneratorShapeParameter : public YGeneratorParameter {
public:
    YGeneratorShapeParameter();
    void Bind(YSignalGenerator& target, const char* name);
    YString NormalizedToText(double x) const override;
    double TextToNormalized(const YString& text) const override;
};

// The generator's Invert flag. A ramp set only notifies and marks the
// generator; the set with change report switches at 0.5.
class YGeneratorSwitchParameter : public YBoolParameter {
public:
    void Bind(YSignalGenerator& target, const char* name, bool& flag, bool defaultOn);
    void SetNormalized(double x) override;
    void SyncCurrentValue() override;
    void PrepareForAudioThreadWrites() override;

private:
    YSignalGenerator* generator = nullptr;
};

// The type of one step of the step sequence: one of the 37 step shapes.
class YGeneratorStepTypeParameter : public YChoiceParameter {
public:
    YGeneratorStepTypeParameter();
    // Binds step's type cell and holds it to the list.
    void Bind(YSignalGenerator& target, const char* name, int32_t step);
    bool SetNormalizedChecked(double x) override;
    void SyncCurrentValue() override;
    void PrepareForAudioThreadWrites() override;

private:
    YSignalGenerator* generator = nullptr;
};
