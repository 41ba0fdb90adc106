/*
 * Maps a played key, with bend, onto a value between two parameters, either by its place in a key
 * range or octave or by its frequency. GetNoteValue first derives a position d for the current
 * mode and then interpolates from value to maxValue. It changes nothing in the object, and
 * settings are read anew on each call.
 */
#include "plugin/midi/YMIDINoteController.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

YString NoteControllerName(int32_t number, const char* word) {
    return YString::ConstructAnsi((std::to_string(number + 1) + " " + word).c_str());
}

// Equal temperament with key 69 at 440 Hz: 69 / 12 is 5.75, which leaves an exponent of 0.
double KeyFrequency(double key) {
    return 440.0 * std::exp2(key / 12.0 - 5.75);
}

double ClampUnit(double x) {
    return std::min(std::max(x, 0.0), 1.0);
}

} // namespace

YMIDINoteController::YMIDINoteController(const YHostParameterLookup* table, int32_t number)
    : value(YValueCell<double>(0.0), &textLock, table, &targetIndex),
      maxValue(YValueCell<double>(1.0), &textLock, table, &targetIndex),
      shift(YValueCell<int32_t>(0), -48, 48) {
    // The parameter table takes these under "MIDI note controllers" with the
    // controller storage; here they are named and owned by nobody.
    YParameter::SetupSwitch(enabled, nullptr, NoteControllerName(number, "Enabled"), YString(), YString(),
                            false, 0, 0);
    YParameter::SetupReal(value, nullptr, NoteControllerName(number, "Value"), YString(), YString());
    YParameter::SetupReal(maxValue, nullptr, NoteControllerName(number, "MaxValue"), YString(), YString());
    SetupInteger(shift, nullptr, NoteControllerName(number, "Shift"), YString(), YString(), 0);
}

void YMIDINoteController::Reset() {
    targetIndex = -1;
    parameterName = YString();
    for (YAutomatable* p : std::initializer_list<YAutomatable*>{&enabled, &value, &maxValue, &shift})
        p->SetNormalizedChecked(p->GetDefaultNormalized());
    mode = kLogarithmic;
    channel = 0;
    note = 48;
    noteMin = 0;
    noteMax = 127;
    fonr = false;
}

bool YMIDINoteController::GetNoteValue(int32_t key, double bend, double& out) const {
    // The range is tested on the key as played, before shift and bend; out stays untouched on
    // false.
    if (!fonr && (key < noteMin || key > noteMax)) return false;
    double d;
    if (mode == kKeyInOctave) {
        // The lowest key of an octave gives 0 and the highest 1: key 60 gives 0, key 71 gives 11 /
        // 11.
        d = ClampUnit((key % 12) / 11.0);
    } else if (mode == kKey) {
        // A loaded range of one key maps everything to its low end.
        d = noteMax != noteMin ? ClampUnit(double(key - noteMin) / double(noteMax - noteMin)) : 0.0;
    } else {
        const double f = KeyFrequency(key + shift.GetValue() + bend);
        // A narrowed range supplies the ends of the scale: for 48..72, key 60 gives 0.5
        // logarithmically but 1/3 linearly.
        if (noteMin != 0 || noteMax != 127) {
            const double fmin = KeyFrequency(noteMin);
            const double fmax = KeyFrequency(noteMax);
            if (fmax == fmin)
                d = 0;
            else if (mode == kLogarithmic)
                d = (std::log10(f) - std::log10(fmin)) / (std::log10(fmax) - std::log10(fmin));
            else
                d = (f - fmin) / (fmax - fmin);
            d = ClampUnit(d);
        } else {
            // With the full key range the scale runs from 20 Hz to 20 kHz instead: 200 Hz gives
            // 1/3 logarithmically and about 0.009 linearly.
            d = mode == kLogarithmic ? std::log10(f / 20.0) / 3.0 : (f - 20.0) / 19980.0;
        }
    }
    const double v = value.GetValue();
    // A maxValue below value reverses the direction: 0.8 and 0.2 with d = 0.25 give 0.65.
    out = ClampUnit(v + (maxValue.GetValue() - v) * d);
    return true;
}

const char* YMIDINoteController::ModeText(int32_t mode) noexcept {
    // The order follows the Mode values, which index this table directly.
    static const char* const texts[kModeCount] = {
        "Key",      "Key (in octave)",      "Linear",        "Logarithmic",
        "On/Off",   "On/Off (all octaves)", "Switch",        "Switch (all octaves)",
        "Velocity", "Velocity (on)",        "Velocity (off)"};
    return mode >= 0 && mode < kModeCount ? texts[mode] : "";
}
