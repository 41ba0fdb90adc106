#pragma once
#include <cstdint>
#include <vector>

#include "gui/core/YControl.h"
#include "parameters/YValue.h"

class YCheckBox;
class YNamedValue;
class YValueControl;
class YTunerDisplay;

// A string note of the tuner: -1 (off) to 127, shown as "Off" or "40 (E2)".
class YTunerNoteValue : public YIntValue {
public:
    explicit YTunerNoteValue(int32_t& note);
    YString GetDisplayText() const override;
    YString GetLabelText() const override { return GetDisplayText(); }
    YLabelRef GetLabel() const override;
    // Item i selects the note i - 1.
    YLabelRef GetStepLabel(int32_t index) const override;
};

// The tuner's settings window, opened by a right click on its display: the
// pitch standard, the single-note detector's mode and accuracy, and the
// eight string notes. Each edit is applied to the display's tracker or
// analyser at once; a panel whose analysis the display lacks is disabled.
// With the preset library there, the whole record is kept as
// "TunerSettings" presets.
// Threads: the GUI thread.
class YTunerSettingsWindow : public YControl {
public:
    explicit YTunerSettingsWindow(YTunerDisplay& display);
    ~YTunerSettingsWindow() override;

    YTunerDisplay& GetDisplay() const noexcept { return display; }

    // A "TunerSettings" preset: the record's stored attributes. Loading
    // clamps every value and applies the record to the analysis.
    bool SavePreset(YXMLItem& preset) override;
    bool LoadPreset(YXMLItem& preset) override;

    // After a preset or the clipboard was loaded: the record to the tracker
    // and the analyser, and every control shows it again.
    void OnSettingsLoaded();
    void OnDetectionChanged(YControlRecord*);
    void OnHighAccuracyChanged(YControlRecord*);
    void OnNoteChanged(YControlRecord*);

private:
    YTunerDisplay& display;
    YNamedValue* mode = nullptr;
    YCheckBox* highAccuracy = nullptr;
    // The controls that show the record's values (knob, switcher, notes).
    std::vector<YValueControl*> valueControls;
};
