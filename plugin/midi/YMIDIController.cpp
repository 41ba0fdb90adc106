/*
 * Builds the table of source texts once for the process and maps a source value onto the target's
 * value. The constructor names the parameters and ties the two value parameters to the same target
 * index and text lock. MapValue reads the parameters and the range mode afresh on each call and
 * stores nothing, so a changed setting counts from the next value on.
 */
#include "plugin/midi/YMIDIController.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace {

// The source texts: control changes by group with their names, the seven
// special sources, then "Main 1" to "Main 16".
struct SourceTexts {
    // Fills all strings first and takes their pointers in a last pass, since assigning to a string
    // can move its characters.
    SourceTexts() {
        struct Named {
            int32_t number;
            const char* name;
        };
        static const Named names[] = {
            {0, "Bank select"},
            {1, "Modulation wheel"},
            {2, "Breath controller"},
            {4, "Foot controller"},
            {5, "Glide time"},
            {6, "Data entry"},
            {7, "Volume"},
            {8, "Balance"},
            {10, "Panorama"},
            {11, "Expression"},
            {12, "Effect 1"},
            {13, "Effect 2"},
            {64, "Sustain"},
            {65, "Portamento"},
            {66, "Sostenuto"},
            {67, "Soft pedal"},
            {68, "Legato"},
            {69, "Hold 2"},
            {70, "Sound variation"},
            {71, "Resonance"},
            {72, "Release time"},
            {73, "Attack time"},
            {74, "Cut-off"},
            {91, "Reverb"},
            {92, "Tremolo"},
            {93, "Chorus"},
            {94, "Detune"},
            {95, "Phaser"},
            {120, "All sound off"},
            {121, "All controllers off"},
            {122, "Local control"},
            {123, "All notes off"},
            {124, "off"},
            {125, "on"},
            {126, "Mono on"},
            {127, "Poly on"},
        };
        static const char* const special[] = {"Special Aftertouch",          "Special Pitch-bend",
                                              "Special Velocity (on & off)", "Special Velocity (on)",
                                              "Special Note on/off",         "Special Note index",
                                              "Special Note index (on)"};
        for (int32_t n = 0; n < 128; ++n) {
            const char* group = n <= 13    ? "Global"
                                : n <= 31  ? "User"
                                : n <= 63  ? "X"
                                : n <= 69  ? "Pedals"
                                : n <= 90  ? "Synth"
                                : n <= 95  ? "Effects"
                                : n <= 119 ? "Utility"
                                           : "Action";
            char number[16];
            // Padded to three digits: 7 becomes "Global 007 Volume", while 3, which has no name,
            // stays "Global 003".
            std::snprintf(number, sizeof number, "%03d", int(n));
            std::string text = std::string(group) + " " + number;
            std::string name;
            for (const Named& named : names)
                if (named.number == n) name = named.name;
            // These runs count from 1 at their first controller: 16 is "Knob 1", 21 is "Knob 6"
            // and 80 is "Tone 1".
            if (n >= 16 && n <= 21) name = "Knob " + std::to_string(n - 15);
            if (n >= 22 && n <= 31) name = "Ctrl " + std::to_string(n - 21);
            if (n >= 75 && n <= 79) name = "Control " + std::to_string(n - 74);
            if (n >= 80 && n <= 90) name = "Tone " + std::to_string(n - 79);
            if (!name.empty()) text += " " + name;
            strings[size_t(n)] = text;
        }
        // 128 control changes, 7 special sources and 16 numbered ones fill the 151 slots exactly,
        // so a further source needs a larger kSourceCount.
        for (int32_t k = 0; k < 7; ++k) strings[size_t(128 + k)] = special[k];
        for (int32_t k = 0; k < 16; ++k) strings[size_t(135 + k)] = "Main " + std::to_string(k + 1);
        for (size_t i = 0; i < strings.size(); ++i) pointers[i] = strings[i].c_str();
    }
    std::array<std::string, YMIDIController::kSourceCount> strings;
    std::array<const char*, YMIDIController::kSourceCount> pointers{};
};

// Built on the first call and handed out by reference: a copy would carry pointers into the
// strings of the original.
const SourceTexts& Texts() {
    static const SourceTexts texts;
    return texts;
}

const char* const* FirstText() {
    static const char* const* first = Texts().pointers.data();
    return first;
}

// The choice parameter is given the address of a pointer to the first text, so that pointer has to
// be static; a local one would be gone after the return.
const char* const* const* TextList() {
    static const char* const* first = FirstText();
    return &first;
}

YString ControllerName(int32_t number, const char* word) {
    return YString::ConstructAnsi((std::to_string(number + 1) + " " + word).c_str());
}

} // namespace

// The value parameters receive the addresses of textLock and targetIndex, which are declared after
// them and so are not constructed yet at this point. The addresses also tie the object to its
// place in memory, which the deleted copy operations protect.
YMIDIController::YMIDIController(const YHostParameterLookup* table, int32_t number)
    : value(YValueCell<double>(0.0), &textLock, table, &targetIndex),
      maxValue(YValueCell<double>(1.0), &textLock, table, &targetIndex),
      range(YValueCell<double>(1.0), 0.0, 1.0), controller(YValueCell<int32_t>(1), TextList(), kSourceCount) {
    // The parameter table takes these under "MIDI controllers" with the
    // controller storage; here they are named and owned by nobody.
    YParameter::SetupSwitch(enabled, nullptr, ControllerName(number, "Enabled"), YString(), YString(), false,
                            0, 0);
    YParameter::SetupSwitch(invert, nullptr, ControllerName(number, "Invert"), YString(), YString(), false, 0,
                            0);
    YParameter::SetupReal(value, nullptr, ControllerName(number, "Value"), YString(), YString());
    YParameter::SetupReal(maxValue, nullptr, ControllerName(number, "MaxValue"), YString(), YString());
    YParameter::SetupReal(range, nullptr, ControllerName(number, "Range"), YString(), YString());
    YParameter::SetupChoice(controller, nullptr, ControllerName(number, "Controller"), YString(), YString(),
                            1);
    controller.SetOption(YParameterFlags::kAutomatable, false);
}

// Each parameter goes back to the default it reports itself, while the plain fields repeat the
// initial values of the class, so a new initial value has to be entered in both places.
void YMIDIController::Reset() {
    targetIndex = -1;
    parameterName = YString();
    for (YAutomatable* p :
         std::initializer_list<YAutomatable*>{&enabled, &invert, &value, &maxValue, &range, &controller})
        p->SetNormalizedChecked(p->GetDefaultNormalized());
    channel = 0;
    fullRange = kValueToMaxValue;
    interpolated = true;
    trigger = false;
    toggle = false;
}

// Turns x into e in -1..1 for the modes centred on the value and into u in 0..1 for the one-sided
// ones. Inversion flips e before u is derived, so it reaches every mode.
double YMIDIController::MapValue(double x) const {
    double e = 2 * x - 1;
    if (invert.IsOn()) e = -e;
    const double u = (e + 1) / 2;
    const double v = value.GetValue();
    const double w = maxValue.GetValue();
    const double r = range.GetValue();
    const double h = r / 2;
    double y = v;
    switch (fullRange) {
    case kAroundValueFit:
        // The swing shrinks to the nearer border: value 0.8 with range 1 allows 0.2 each way, so
        // 0.6..1.
        y = v + e * std::min({1 - v, v, h});
        break;
    case kAroundValueShift:
        // The centre moves instead and the swing stays whole: value 0.8 with range 0.6 is centred
        // on 0.7 and covers 0.4..1.
        y = std::max(std::min(1 - h, v), h) + e * h;
        break;
    case kAboveValue:
        y = v + u * std::min(r, 1 - v);
        break;
    case kBelowValue:
        y = v - u * std::min(r, v);
        break;
    case kValueToMaxValue:
        // The range plays no part here, and a maximum below the value makes the result fall as x
        // rises.
        y = v + u * (w - v);
        break;
    default:
        break;
    }
    // Catches source values outside 0..1 as well as rounding at the borders.
    return std::min(std::max(y, 0.0), 1.0);
}

const char* YMIDIController::SourceText(int32_t source) noexcept {
    return source >= 0 && source < kSourceCount ? Texts().pointers[size_t(source)] : "";
}
