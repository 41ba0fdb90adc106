#pragma once
#include <cstdint>

#include "core/YString.h"

// Short display texts of physical values for parameter readouts, scales,
// meters and analyzers, and the reading of a frequency back from text.
// Numbers use a decimal point whatever the process locale; rounding to an
// integer is to the nearest, halves to even.
// Threads: any thread; the functions depend only on their arguments.

// Seconds as milliseconds: "0.050 ms", "12 ms"; "0 ms" below 1e-10 s.
YString FormatTimeValue(double seconds);
// Whole seconds as "2 s"; otherwise seconds with a decimal comma and no unit
// ("1,5"), or in the short form the milliseconds with "ms" ("250ms"); "0 s" for 0.
YString FormatMilliseconds(int32_t milliseconds, bool shortForm);
// A ratio (1 = 100 %) as "50.0%", below 0.01 as "0.50%".
YString FormatPercent(double ratio);
// As FormatPercent with a plus sign for positive values: "+50.0%".
YString FormatPercentSigned(double ratio);
// A linear gain as "-6.02 dB", "-20.0 dB"; "silence" below 1e-10.
YString FormatDecibels(double gain);
// As FormatDecibels without the unit; "-inf" below 1e-10.
YString FormatDecibelsNumber(double gain);
// "50.00 Hz", "440.0 Hz", "1000 Hz", "15.5 kHz"; "0 Hz" near 0.
YString FormatFrequency(double hertz);
// The number of the text in Hz, times 1000 when the text holds "kHz" in any case.
double ParseFrequency(const YString& text);
// MIDI note number as name and octave: 60 gives "C4", 0 "C-1".
YString FormatNoteName(int32_t note);
// Name and octave of the note nearest a frequency ("A4"); empty for 0 Hz and below.
YString FormatFrequencyAsNote(double hertz);
// Deviation from the nearest note: "+20 cents"; empty for 0 Hz and below.
YString FormatCents(double hertz);
// Nearest note and deviation: "A4 (+20 cents)"; empty for 0 Hz and below.
YString FormatFrequencyAsNoteCents(double hertz);
// Pan position (-1 left to 1 right) as "50% right", "100% left" or "center".
YString FormatPanning(double position);
// Phase as a fraction of a cycle: "90° (25.0%)".
YString FormatPhase(double cycles);
