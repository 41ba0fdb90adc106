#pragma once
#include <cstdint>

#include "gui/core/YControl.h"
#include "parameters/YEntryPanelMaker.h"
#include "parameters/YValue.h"

class YButton;
class YEdit;
class YPianoKeyboard;
class YSelector;

// The panels that the value-entry dialog places under its edit field to
// help typing a value: each only writes a text into the edit field, which
// the dialog then parses as usual. All have the id "NoteToFrequency".
// Threads: the GUI thread.

// A frequency from a piano key at a tuning reference, and octave steps.
class YTuningKeyboardPanel : public YControl {
public:
    YTuningKeyboardPanel(YControl* content, YEdit& edit, double lowest, double highest);

    // The edit field's number in Hz ("kHz" anywhere multiplies by 1000),
    // held to 0.00001 .. 20000.
    static double ReadFrequency(const YString& text);
    // The key nearest to a frequency at a tuning, 0 .. 127.
    static int32_t KeyOfFrequency(double frequency, double tuning) noexcept;
    // The frequency of a key with 4 decimals.
    static YString FrequencyText(int32_t key, double tuning);

    // The piano follows the frequency in the edit field.
    void ShowEntry();
    void OnKey(YControlRecord* record);
    // Doubles (step above 0) or halves the edit field's frequency.
    void Octave(int32_t step);
    void RestoreWindowState(YXMLItem& element) override;

    double lowest, highest;
    YEdit& edit;
    YPianoKeyboard* piano = nullptr;
    double tuningValue = 440;
    YValue tuning{YValueCell<double>::Refer(tuningValue), 400, 480, "{0.1} Hz"};

private:
    int32_t shownKey = 69;
};

// A time from a note length at the current tempo, or by tapping.
class YNoteToFrequencyPanel : public YControl {
public:
    static constexpr int32_t kLengthCount = 39;
    static constexpr int32_t kQuarter = 16;

    YNoteToFrequencyPanel(YControl* content, YEdit& edit);

    // "1/128 T" .. "32 D": triplet, plain and dotted of each base length.
    static const char* const* LengthNames() noexcept;
    // The milliseconds of a note length at a tempo with 4 decimals; empty
    // for a tempo below 0 or an index outside the list.
    static YString LengthText(int32_t index, double tempo);

    void OnSync(YControlRecord* record);
    // A tap at now (milliseconds): a pause of more than 2 s starts over,
    // presses within 9 ms are one; from the second tap on the edit field
    // shows the mean interval as "N ms".
    void Tap(uint32_t now);

    YEdit& edit;
    int32_t syncIndex = kQuarter;
    const char* const* names;
    YChoiceValue sync;
    YSelector* selector = nullptr;
    uint32_t lastTap = 0, firstTap = 0;
    int32_t tapCount = 0;
};

// A note number from a piano key: "N (name)".
class YNotePickerPanel : public YControl {
public:
    YNotePickerPanel(YControl* content, YEdit& edit);

    // "60 (C4)".
    static YString NoteText(int32_t key);
    // The note an edit text names: an optional '-' and the digits it starts
    // with (none: 0), held to 0 .. 127.
    static int32_t ReadNote(const YString& text) noexcept;
    void OnKey(YControlRecord* record);
    // The keyboard shows and keeps in view the field's note; its own stored
    // key is not restored over it.
    void Apply();
    void RestoreWindowState(YXMLItem& element) override;

    YEdit& edit;
    YPianoKeyboard* piano = nullptr;
    int32_t note = 0;
};

// The editor's panels for the values that ask for one: each goes into the
// entry dialog's panel and writes into the dialog's edit field. A parent
// outside an entry dialog gets none.
class YEditorEntryPanels : public YEntryPanelMaker {
public:
    void AddTimePanel(YControl& parent) override;
    void AddFrequencyPanel(YControl& parent, double lowest, double highest) override;
};

// The note picker as a popup of an edit field (YControl's
// CreateNoteToFrequencyPopup): a window owned by the field's window holding
// a note picker bound to the field, showing the field's note. Hidden until
// the caller shows it.
// Threads: the GUI thread.
class YNoteToFrequencyPopup : public YControl {
public:
    YNoteToFrequencyPopup(YControl* context, YEdit& owner);

    // The factory the editor installs: a popup for an edit field, null for
    // any other control.
    static YControl* Create(YControl& owner);

    YNotePickerPanel* picker = nullptr;
};
