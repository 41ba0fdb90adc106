#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/YPitchDetectionSettings.h"
#include "graphics/YFont.h"
#include "gui/core/YControl.h"

class YPolyTunerAnalyzer;
class YTunerPitchTracker;
class YTunerSettingsWindow;

// The tuner's face. The single-note view shows the sounding note, its
// deviation in cents, its frequency and a needle bar; the polyphonic view one
// label per string in the string's colour with a bar as long as its measured
// deviation, or faded while the string is not found. A click switches the
// tuner on or off, a right click opens the settings window. The tracker and the analyser belong to the owner
// and read the display's settings record. Threads: the GUI thread; the analyses are fed on the audio thread
// and read here through their atomics and the tracker's lock.
class YTunerDisplay : public YControl {
public:
    // Flags.
    static constexpr uint8_t kStringColumns = 0x01, kOwnFonts = 0x02, kSmallStyleFonts = 0x04,
                             kAutoPolyView = 0x08, kMonoViewOnly = 0x10;

    YTunerDisplay(YControl* parent, const YString& id, YPolyTunerAnalyzer* analyzer,
                  YTunerPitchTracker* tracker);
    ~YTunerDisplay() override;

    // TunerEnabled with a tracker, else PolyTunerEnabled.
    bool IsSwitchedOn() const noexcept;
    void SetSwitchedOn(bool on) noexcept;
    // "Tuner Disabled", "PolyTuner Disabled" or "Disabled" by what the
    // display shows.
    YString GetDisabledText() const;
    // Whether the polyphonic view is shown now.
    bool ShowsPolyView() const;
    // The note colour for a deviation in semitones: green in tune, fully
    // red (flat) or blue (sharp) from an eighth of a semitone on.
    static uint32_t NoteColour(double deviation) noexcept;
    // extent shared out among count cells, one at a time.
    static std::vector<int32_t> ShareOut(int32_t extent, int32_t count);

    void Paint(YDrawer& drawer) override;
    void Refresh() override;
    int32_t OnEvent(YInputEvent& event) override;

    YTunerPitchTracker* Tracker;
    YPolyTunerAnalyzer* Analyzer;
    YFont NoteFont, DetailFont, StringFont;
    YPitchDetectionSettings OwnSettings;
    YPitchDetectionSettings* Settings = &OwnSettings;
    // Made by the first right click and kept.
    std::unique_ptr<YTunerSettingsWindow> SettingsWindow;
    uint8_t Flags = kStringColumns | kAutoPolyView;

private:
    void PaintSingleNote(YDrawer& drawer, const YRect& r);
    void PaintStrings(YDrawer& drawer, const YRect& r);
    // Keeps a font whose description is unchanged; a missing family leaves
    // the font empty (the drawer's font is used then).
    static YFont* UseOwnFont(YFont& font, double pixels);
};
