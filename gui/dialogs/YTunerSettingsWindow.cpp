/*
 * Builds the window that edits a display's pitch detection record in place and passes changes on
 * to the analyses. The base frequency and the notes are edited through values that refer straight
 * to the record's fields, while the mode and the accuracy are copied into it by their change
 * handlers. Presets are stored from and read into the same record, after which OnSettingsLoaded
 * brings the analyses and the controls up to date. The record must therefore stay at its address
 * for as long as the window exists.
 */
#include "gui/dialogs/YTunerSettingsWindow.h"

#include <algorithm>

#include "core/YLabelRef.h"
#include "core/YValueText.h"
#include "dsp/YTunerPitchAnalysis.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YCheckBox.h"
#include "gui/controls/YKnob.h"
#include "gui/controls/YStaticControls.h"
#include "gui/core/YWindowsModule.h"
#include "gui/description/YEnumeration.h"
#include "gui/description/YNamedValue.h"
#include "gui/core/YDialogPresets.h"
#include "gui/dialogs/YTunerDisplay.h"
#include "gui/layouts/YGridLayout.h"
#include "gui/layouts/YObjectLayout.h"
#include "parameters/YValue.h"

namespace YTunerSettingsWindowDetail {

constexpr uint8_t kSingleLine = 24;
constexpr int32_t kNormalCaption = 2;

int32_t FindModeName(const YString& text) {
    return YPitchDetectionSettings::FindMode(text);
}

// Built on the first call and shared by the windows, whose mode values refer to it.
const YEnumeration& DetectionModes() noexcept {
    static const YEnumeration modes(YPitchDetectionSettings::kModeNames, YPitchDetectionSettings::kModeCount,
                                    YPitchDetectionSettings::kModeCount, 0, &FindModeName);
    return modes;
}

// A captioned panel with a two-column grid below an empty top band.
YControl* SettingsPanel(YControl& window, const char* caption, bool enabled) {
    auto* panel = new YPanel(&window, YString::Static("Tuner"), true);
    panel->SetCaption(YString::FromUtf8(caption), kNormalCaption);
    (new YSideLayout(&window, 2))->Add(*panel);
    auto* band = new YControl(panel, YString());
    band->controlType = 0;
    (new YSideLayout(panel, 2))->Add(*band);
    // The grid has to remain the last layout created here: the constructor fetches it with
    // GetLastLayout and casts it to YGridLayout unchecked.
    new YGridLayout(panel, 2);
    panel->SetEnabled(enabled);
    return panel;
}

} // namespace YTunerSettingsWindowDetail

// The value refers to the caller's integer instead of holding its own, so an edit lands in the
// record at once and the integer must outlive the value.
YTunerNoteValue::YTunerNoteValue(int32_t& note) : YIntValue(YValueCell<int32_t>::Refer(note), -1, 127) {}

YString YTunerNoteValue::GetDisplayText() const {
    const int32_t note = GetValue();
    if (note < 0) return YString::Static("Off");
    YString text = YString::FromInteger(note);
    text.Append(YString::Static(" ("));
    text.Append(FormatNoteName(note));
    text.Append(YString::Static(")"));
    return text;
}

YLabelRef YTunerNoteValue::GetLabel() const {
    return YLabelRef(GetDisplayText(), YTunerSettingsWindowDetail::kSingleLine);
}

// A temporary value over a local number lends its text, so the note being edited is not touched.
// Index 0 becomes -1 and reads "Off"; index 41 becomes note 40.
YLabelRef YTunerNoteValue::GetStepLabel(int32_t index) const {
    int32_t note = index - 1;
    const YTunerNoteValue item(note);
    return item.GetLabel();
}

// A display without a module gives the window no parent control.
YTunerSettingsWindow::YTunerSettingsWindow(YTunerDisplay& owner)
    : YControl(owner.GetModule() ? owner.GetModule()->GetContextControl() : nullptr,
               YString::Static("TunerSettings")),
      display(owner) {
    using namespace YTunerSettingsWindowDetail;
    OpenWindow(owner.GetRoot(), YString::Static("Tuner settings"), false, {}, {}, false);
    if (YDialogPresetService* presets = YDialogPresetService::Installed()) {
        YDialogPresetOptions options;
        // The callback captures this window, which is why the destructor detaches the presets.
        options.loaded = [this] { OnSettingsLoaded(); };
        presets->AttachPresets(*this, YString::Static("TunerSettings"), std::move(options));
    }
    AddCloseButton(nullptr);
    YPitchDetectionSettings& settings = *display.Settings;

    // The record may come from a preset: the controls take it in range.
    settings.BaseFrequency = std::clamp(settings.BaseFrequency, 400.0, 480.0);
    // The mode is used as an index into kModeNames below, so it has to be in range by then. These
    // clamps change the display's own record, not a copy.
    settings.PitchDetectionMode = std::clamp(settings.PitchDetectionMode, 0, 2);
    for (int32_t& note : settings.Note) note = std::clamp(note, -1, 127);

    auto* top = new YControl(this, YString());
    top->controlType = 0;
    (new YSideLayout(this, 2))->Add(*top);
    auto* topGrid = new YGridLayout(top, 2);
    auto* base = new YValue(YValueCell<double>::Refer(settings.BaseFrequency), 400, 480, "{0.2} Hz");
    // "Default value" goes to the concert pitch, not to what the window opened with.
    base->SetDefault(440);
    // The two steps come to 0.02 Hz and 0.2 Hz over the 80 Hz range.
    base->SetIncrements((480 - 400) * 0.00025, (480 - 400) * 0.0025);
    auto* knob = new YKnob(top, YString::Static("BaseFrequency"), base, true);
    topGrid->Add(*CreateControlLabel(top, YString::Static("Base frequency"), knob));
    topGrid->Add(*knob);
    // Controls in this list are refreshed after a preset has been loaded; one left out would go on
    // showing its old value unless it is set separately, as the check box is.
    valueControls.push_back(knob);

    YControl* tuner = SettingsPanel(*this, "Tuner settings", display.Tracker != nullptr);
    // Fetched before the check box adds its side layout to the same panel, which would then be the
    // last one.
    auto* grid = static_cast<YGridLayout*>(tuner->GetLastLayout());
    mode = new YNamedValue(DetectionModes());
    mode->SetText(YString::Static(YPitchDetectionSettings::kModeNames[settings.PitchDetectionMode]));
    auto* switcher = new YSwitcher(tuner, YString::Static("PitchDetectionMode"), mode, true, true);
    switcher->SetHelp(YString::Static(
        "<name>Base frequency</name> defines the pitch standard, the predefined middle A frequency, which is "
        "normally 440Hz, but you may want to define it differently for specific musical purposes."));
    // Connected after the initial mode text is set, so filling in the control does not run the
    // handler.
    switcher->controlEvents[kChangeEvent].ConnectHandler(this, &YTunerSettingsWindow::OnDetectionChanged);
    grid->Add(*CreateControlLabel(tuner, YString::Static("Pitch detection mode"), switcher));
    grid->Add(*switcher);
    valueControls.push_back(switcher);
    // The check box works on a copy of the flag, not on the record: OnHighAccuracyChanged writes
    // it back, and OnSettingsLoaded sets it anew.
    highAccuracy = new YCheckBox(tuner, YString::Static("HighAccuracy"),
                                 YLabelRef(YString::Static("High accuracy detector"), kSingleLine),
                                 YValueLink<int8_t>(settings.HighAccuracy ? 1 : 0, true));
    highAccuracy->controlEvents[kChangeEvent].ConnectHandler(this,
                                                             &YTunerSettingsWindow::OnHighAccuracyChanged);
    (new YSideLayout(tuner, 2))->Add(*highAccuracy);

    YControl* poly = SettingsPanel(*this, "PolyTuner settings", display.Analyzer != nullptr);
    auto* notes = static_cast<YGridLayout*>(poly->GetLastLayout());
    // Names and captions count from 1, the record from 0: "Note1" edits Note[0].
    for (int32_t i = 1; i <= YPitchDetectionSettings::kStringCount; ++i) {
        auto* button = new YValueButton(poly, YString::FromUtf8(("Note" + std::to_string(i)).c_str()),
                                        new YTunerNoteValue(settings.Note[i - 1]), true);
        button->controlEvents[kChangeEvent].ConnectHandler(this, &YTunerSettingsWindow::OnNoteChanged);
        notes->Add(
            *CreateControlLabel(poly, YString::FromUtf8(("Note " + std::to_string(i)).c_str()), button));
        notes->Add(*button);
        valueControls.push_back(button);
    }
}

YTunerSettingsWindow::~YTunerSettingsWindow() {
    // Ends the attachment before the window that its callback points to is gone.
    if (YDialogPresetService* presets = YDialogPresetService::Installed()) presets->DetachPresets(*this);
}

// Store serves both directions, and the store's mode decides which: kWriting here, 0 in
// LoadPreset.
bool YTunerSettingsWindow::SavePreset(YXMLItem& preset) {
    YXMLStore store{YXMLStore::kWriting, &preset};
    display.Settings->Store(store);
    return true;
}

// Only the record is filled here; the analyses and the controls follow in OnSettingsLoaded.
bool YTunerSettingsWindow::LoadPreset(YXMLItem& preset) {
    YXMLStore store{0, &preset};
    display.Settings->Store(store);
    return true;
}

void YTunerSettingsWindow::OnSettingsLoaded() {
    const YPitchDetectionSettings& settings = *display.Settings;
    if (display.Tracker) display.Tracker->ApplySettings();
    if (display.Analyzer) display.Analyzer->ApplySettings();
    // The loaded mode indexes the name table, so it is limited here. The limit applies to the
    // displayed name only and leaves the record as it is.
    const int32_t index = std::clamp(settings.PitchDetectionMode, 0, YPitchDetectionSettings::kModeCount - 1);
    mode->SetText(YString::Static(YPitchDetectionSettings::kModeNames[index]));
    highAccuracy->SetState(settings.HighAccuracy ? 1 : 0);
    // These controls hold references or were set just above, so showing their values again is
    // enough.
    for (YValueControl* control : valueControls) control->Refresh();
    InvalidateControl();
}

// The switcher changes the named value, not the record, so the index is copied before the tracker
// is told to read the record.
void YTunerSettingsWindow::OnDetectionChanged(YControlRecord*) {
    display.Settings->PitchDetectionMode = mode->GetIndex();
    if (display.Tracker) display.Tracker->ApplySettings();
}

void YTunerSettingsWindow::OnHighAccuracyChanged(YControlRecord*) {
    // Only state 1 counts as on; any other state turns the detector off.
    display.Settings->HighAccuracy = highAccuracy->GetState() == 1;
    if (display.Tracker) display.Tracker->ApplySettings();
}

// The button has already written the note into the record through its reference; what remains is
// for the analyser to update the factors.
void YTunerSettingsWindow::OnNoteChanged(YControlRecord*) {
    if (display.Analyzer) display.Analyzer->UpdateFrequencyFactors();
}
