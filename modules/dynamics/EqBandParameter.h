#pragma once
#include <type_traits>
#include <utility>

#include "parameters/YParameterKinds.h"
#include "parameters/YValueScale.h"

class EqualizerProcessor;

// What a band parameter tells its equaliser: a value was set (the equaliser
// rebuilds its bands before its next block and its change event is posted
// unless one is pending), or a ramp ended (every band item takes its live
// frequency, gain, width and dynamics depth into its processing copies).
// Both accept null. Threads: whichever sets the parameter; neither waits
// nor allocates on a real-time thread.
void MarkBandParametersChanged(EqualizerProcessor* owner) noexcept;
void RefreshBandProcessingCopies(EqualizerProcessor* owner) noexcept;

// The leading number of a typed text (a decimal comma reads as a point);
// false when the text does not begin with one, after blanks and a sign.
bool ReadLeadingNumber(const YString& text, double& number);
// Whether a typed text without a number still names a value of the kind:
// its word ("Auto", "Off") or "silence".
bool NamesBandValue(const YRangedParameter& parameter, const YString& text);

// A parameter kind of the framework made into one of an equaliser band's
// parameters: it does what Kind does and then tells the equaliser that owns
// the band. Its numbers live in the band item once bound.
// Threads: as Kind.
template <typename Kind> class BandParameter : public Kind {
public:
    template <typename... Args> explicit BandParameter(Args&&... args) : Kind(std::forward<Args>(args)...) {}

    void SetNormalized(double x) override {
        Kind::SetNormalized(x);
        MarkBandParametersChanged(owner);
    }
    bool SetNormalizedChecked(double x) override {
        const bool result = Kind::SetNormalizedChecked(x);
        MarkBandParametersChanged(owner);
        return result;
    }
    void SyncCurrentValue() override {
        Kind::SyncCurrentValue();
        RefreshBandProcessingCopies(owner);
    }
    // A typed text that holds no number and names no value leaves the
    // ranged kinds where they are, instead of at the bottom of the range.
    double TextToNormalized(const YString& text) const override {
        if constexpr (std::is_base_of_v<YRangedParameter, Kind>) {
            double number = 0;
            if (!ReadLeadingNumber(text, number) && !NamesBandValue(*this, text))
                return this->GetValueNormalized();
        }
        return Kind::TextToNormalized(text);
    }

    // The ranged kinds: the value becomes field and the current value, which
    // ramps move and processing reads, becomes copy (the field itself where
    // the band keeps no processing copy).
    void Bind(double& field, double& copy) noexcept requires std::is_base_of_v<YRangedParameter, Kind> {
        this->Member().ReferTo(field);
        this->current = YValueCell<double>::Refer(copy);
    }
    void Bind(bool& field) noexcept requires std::is_base_of_v<YBoolParameter, Kind> { this->ReferTo(field); }
    void Bind(int32_t& field) noexcept requires std::is_base_of_v<YChoiceParameter, Kind> {
        this->Member().ReferTo(field);
    }

    EqualizerProcessor* owner = nullptr;
    // The short name a control shows ("Semitones" for "Harmonics semitones 3").
    YString caption;
};
