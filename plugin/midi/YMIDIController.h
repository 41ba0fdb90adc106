#pragma once
#include <cstdint>

#include "core/YString.h"
#include "parameters/YLinkParameter.h"
#include "parameters/YParameterKinds.h"

// One MIDI source (a control change, pressure, pitch bend or a property of
// note events) steering one parameter of the plug-in's host table: mapped
// through a value, a maximum and a range by one of five modes, or used as a
// trigger or an on/off toggle. The plug-in's MIDI part picks the controllers
// that listen to an event and computes and applies their values.
// Threads: settings change on the UI thread while no block runs (a state
// load holds the processing lock); the MIDI part reads them on the audio
// thread.
class YMIDIController {
public:
    // Range modes, as a parameter link's.
    enum RangeMode : int32_t {
        kAroundValueFit = 0,
        kAroundValueShift = 1,
        kAboveValue = 2,
        kBelowValue = 3,
        kValueToMaxValue = 4,
    };
    static constexpr int32_t kSourceCount = 151;

    // number: zero-based position in the plug-in's list; the parameters are
    // named from number + 1. table: the host table that Value and MaxValue
    // read their target's texts from (may be null).
    YMIDIController(const YHostParameterLookup* table, int32_t number);
    YMIDIController(const YMIDIController&) = delete;
    YMIDIController& operator=(const YMIDIController&) = delete;

    // Every setting back to its default; the toggle latch stays.
    void Reset();

    // The target value for source value x in continuous use (or at its two
    // ends in trigger use), held to 0..1.
    double MapValue(double x) const;

    // The 151 source texts of the Controller choice.
    static const char* SourceText(int32_t source) noexcept;

    YBoolParameter enabled;
    YBoolParameter invert;
    YLinkValueParameter value;
    YLinkValueParameter maxValue;
    YRangedParameter range;
    YChoiceParameter controller;
    int32_t targetIndex = -1;
    YString parameterName;
    int32_t fullRange = kValueToMaxValue;
    bool interpolated = true;
    bool trigger = false;
    bool toggle = false;
    // Whether the last source value in toggle use was at or above 0.5.
    bool toggleLatch = false;
    // 0 any channel, 1..16 MIDI channel index 0..15.
    int32_t channel = 0;

private:
    YCriticalSection textLock;
};
