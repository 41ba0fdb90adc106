#pragma once
#include <cstdint>

#include "core/YString.h"
#include "parameters/YLinkParameter.h"
#include "parameters/YParameterKinds.h"

// Played keys steering one parameter of the plug-in's host table: the key
// mapped onto a key range or a frequency scale, one key (or pitch class) as
// an on/off button or a switch, or the velocity of the notes. The plug-in's
// MIDI part picks the note controllers a note or bend reaches and applies
// their values.
// Threads: as YMIDIController.
class YMIDINoteController {
public:
    enum Mode : int32_t {
        kKey = 0,
        kKeyInOctave = 1,
        kLinear = 2,
        kLogarithmic = 3,
        kOnOff = 4,
        kOnOffAllOctaves = 5,
        kSwitch = 6,
        kSwitchAllOctaves = 7,
        kVelocity = 8,
        kVelocityOn = 9,
        kVelocityOff = 10,
    };
    static constexpr int32_t kModeCount = 11;

    // As YMIDIController's.
    YMIDINoteController(const YHostParameterLookup* table, int32_t number);
    YMIDINoteController(const YMIDINoteController&) = delete;
    YMIDINoteController& operator=(const YMIDINoteController&) = delete;

    void Reset();
    // The target value of the key modes 0..3 for key and a bend in
    // semitones; false when the key is ignored (outside the key range
    // without FONR).
    bool GetNoteValue(int32_t key, double bend, double& out) const;

    static const char* ModeText(int32_t mode) noexcept;

    YBoolParameter enabled;
    YLinkValueParameter value;
    YLinkValueParameter maxValue;
    // Semitones added to the key in the frequency modes, -48..48.
    YIntValueParameter shift;
    int32_t targetIndex = -1;
    YString parameterName;
    int32_t mode = kLogarithmic;
    // 0 any channel, 1..16 MIDI channel index 0..15.
    int32_t channel = 0;
    // The key of the button modes.
    int32_t note = 48;
    int32_t noteMin = 0;
    int32_t noteMax = 127;
    // The key modes also map keys outside the range (clamped).
    bool fonr = false;

private:
    YCriticalSection textLock;
};
