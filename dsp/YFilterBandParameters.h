#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/YString.h"
#include "parameters/YParameterKinds.h"
#include "runtime/YEvent.h"

class YFilterBandGraph;
class YFilterBandParameters;
class YHarmonics;

// The argument of the band parameters' change event.
struct YFilterBandParametersEvent {
    YPendingEventQueue* postedTo = nullptr;
    YFilterBandParameters* parameters = nullptr;
};

// The band parameter kinds: each does what its base kind does, then marks
// the band list changed and posts its change event (a set from a normalized
// value does so whether or not the value changed); a snap takes over every
// band's applied values.
// Threads: as YAutomatable: UI or host thread, ramps on the audio thread.
class YEqBandSwitch : public YBoolParameter {
public:
    using YBoolParameter::YBoolParameter;
    void SetNormalized(double x) override;
    bool SetNormalizedChecked(double x) override;
    YFilterBandParameters* list = nullptr;
};

class YEqBandReal : public YRangedParameter {
public:
    YEqBandReal(double* variable, double* glide, double min, double max, const YSmallString& format);
    void SetNormalized(double x) override;
    bool SetNormalizedChecked(double x) override;
    void SyncCurrentValue() override;
    YFilterBandParameters* list = nullptr;
};

// A band frequency (log10 of Hz) shown and typed as a frequency.
class YEqBandFrequency : public YEqBandReal {
public:
    using YEqBandReal::YEqBandReal;
    YString GetText() const override { return NormalizedToText(GetValueNormalized()); }
    YString NormalizedToText(double x) const override;
    // The position of log10 of the typed frequency; 0 for none at or below 0 Hz.
    double TextToNormalized(const YString& text) const override;
};

// A normalized band width shown and typed as the filter's Q.
class YEqBandWidth : public YEqBandReal {
public:
    using YEqBandReal::YEqBandReal;
    YString GetText() const override { return NormalizedToText(GetValueNormalized()); }
    YString NormalizedToText(double x) const override;
    // w = ((20 - Q) / 19.95)^4 held to 0..1: a Q above 20 gives 0 (Q 20).
    double TextToNormalized(const YString& text) const override;
};

class YEqBandChoice : public YChoiceParameter {
public:
    using YChoiceParameter::YChoiceParameter;
    void SetNormalized(double x) override;
    bool SetNormalizedChecked(double x) override;
    YFilterBandParameters* list = nullptr;
};

// The parameters of one band, bound to the band record's fields: the value
// cells to frequency, gain, width, type, enabled, harmonic depth and spacing;
// the glide cells of frequency, gain and width to the applied copies.
// (The dynamics engine's further ten members are that engine's.)
class YFilterBandParameterSet {
public:
    YFilterBandParameterSet(YHarmonics& band, int32_t number, int32_t count);

    // The seven parameters in their order: Enable, Frequency, Gain, Q, Type,
    // Harmonics, Harmonics semitones.
    YParameter* Member(int32_t index) noexcept;
    static constexpr int32_t kMemberCount = 7;

    YEqBandSwitch enable;
    YEqBandFrequency frequency;
    YEqBandReal gain;
    YEqBandWidth q;
    YEqBandChoice type;
    YEqBandReal harmonics;
    YEqBandReal semitones;
};

// The band list's parameters: one set per band, their changed flag and
// change event. The equaliser's owner connects the event to its filter
// update, so edits reach the filters on the UI tick, never on the audio
// thread.
// Threads: Build and BindToBands on the set-up path; the parameters as
// YAutomatable; the flag is read and cleared by the owner's update.
class YFilterBandParameters : public YEventReceiver {
public:
    YFilterBandParameters() = default;
    ~YFilterBandParameters() override;

    // Remembers the list and (when not empty) the name prefix; the sets are
    // made by BindToBands once the bands exist.
    void Build(YFilterBandGraph& bandList, const YString& name);
    // One set per band of the list, its cells on the band record's fields;
    // the sets of bands that keep their records stay as they are.
    void BindToBands();
    // Hands the first seven parameters of every band to add, each with the
    // name prefix "EQ n" joined to the container's name with " - ".
    void RegisterParameters(const std::function<void(YParameter&, const YString&)>& add);

    int32_t SetCount() const noexcept { return int32_t(sets.size()); }
    YFilterBandParameterSet& Set(int32_t i) noexcept { return *sets[size_t(i)]; }
    YFilterBandGraph* BandList() const noexcept { return bandList; }

    // Marks the list changed and posts the change event unless one is pending.
    void MarkChanged();
    // The band list takes over every band's applied values.
    void Snap();
    // True when a parameter changed since the last call; clears the flag.
    bool TakeChanged() noexcept { return changed.exchange(false); }

    YEvent<YFilterBandParametersEvent> onChange;
    YString name;
    int32_t version = 0;
    bool automatable = false;

private:
    YFilterBandGraph* bandList = nullptr;
    std::vector<std::unique_ptr<YFilterBandParameterSet>> sets;
    std::atomic<bool> changed{false};
};
