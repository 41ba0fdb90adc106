#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "editor/generator/YGeneratorStepSource.h"
#include "graphics/YAlphaMask.h"
#include "gui/controls/YMenu.h"
#include "gui/core/YControl.h"
#include "gui/description/YDescriptionValues.h"
#include "gui/graph/YHarmonicBarGraph.h"
#include "parameters/YShapeParameter.h"
#include "parameters/YValueScale.h"
#include "plugin/generator/YSignalGeneratorOwner.h"

class YButton;
struct YManualEventRecord;
class YCustomShapeEditor;
class YGeneratorAdvancedPanel;
class YGeneratorPresetBars;
class YHarmonicsGeneratorWindow;
class YKnob;
class YPanel;
class YSignalGenerator;
class YStepSequenceEditor;
class YValueBinding;
class YWaveformViewer;

// The editor of one signal generator: the Normal and Harmonics mode
// buttons with Convert, and in normal mode the Shape knob with its four
// quick shape buttons, the Custom, Step and Smooth knobs and the waveform
// viewer, whose right click (or a double click on the Shape knob) opens the
// signal type menu; Ctrl with either resets the phase instead. The
// generator's presets ("YSignalGenerator") sit in the caption and behind
// the Presets and Randomize buttons of both pages. Every edit commits the
// generator's settings and updates its table (or, for a generator of an
// assignable owner, posts its deferred update) and ends in one
// ExecuteOnChange.
// Threads: the GUI thread.
class YSignalGeneratorEditor : public YControl, public YMenuOwner {
public:
    // With a generator of its own at its defaults.
    YSignalGeneratorEditor(YControl* parent, const YString& id);
    // On edited (not owned), which must outlive the editor. When edited has
    // an owner, the owner's parameters of the four knob settings are
    // attached to the knobs: the host's automation moves them, and their
    // edits reach the parameters.
    YSignalGeneratorEditor(YControl* parent, const YString& id, YSignalGenerator& edited);
    ~YSignalGeneratorEditor() override;

    void Build(bool compact);
    // The buttons' states, the visible page and Convert's enabling from the mode.
    void UpdateModeControls();
    void Refresh() override;

    void OnModeButton(int32_t mode);
    void OnConvertToHarmonics();
    void OnQuickShape(int32_t shape);
    // After an edit of a knob, the viewer or a tool window: a generator with
    // an owner and assignable on gets one deferred update (none more while
    // one is pending), any other is committed and rendered; then one
    // ExecuteOnChange.
    void OnPanelChanged();
    void ShowSignalTypeMenu();
    void OnSignalTypeSelected(int64_t value);
    // The Step panel's "edit" button: closes a showing step sequencer window,
    // else opens a new one (an old hidden one goes first).
    void OnEditSteps();
    // The "Advanced" button: builds the advanced settings window on first
    // use, afterwards shows or hides it.
    void OnAdvanced();
    // The Custom panel's "edit" button: closes a showing custom shape
    // window, else opens a new one on the generator's custom shape.
    void OnEditCustomShape();
    // The "Generator" button: builds the harmonics generator window on
    // first use, afterwards shows or hides it.
    void OnHarmonicsGeneratorButton();
    // The harmonics page's "Random" button: new harmonics generator
    // settings (with Ctrl, each moved by at most 0.1 and the seed kept).
    void OnRandomize();
    // The manual generator's requests of the Generator, Custom "edit" and
    // Advanced buttons: a temporary window of each kind, opened as a
    // sub-window page and destroyed.
    void OnHarmonicsGeneratorPage(YManualEventRecord* record);
    void OnCustomShapePage(YManualEventRecord* record);
    // The step Edit button's manual page: a temporary step sequencer window.
    void DocumentStepSequencerPanel(YManualEventRecord* record);
    // The step sequencer window over the generator's steps, with its id and help.
    std::unique_ptr<YStepSequenceEditor> CreateStepSequencerPanel();
    void OnAdvancedManualPage(YManualEventRecord* record);
    void OnHarmonicCountChanged();
    void OnHarmonicEdited();
    // After a preset of the generator was loaded: laid out and shown again.
    void OnPresetLoaded();

    // "info": the editor's help and the registry's "F_SignalGenerator"
    // text; nothing without a help of its own.
    void GetHelpEntry(YXMLItem& item) override;
    // The base's state, then the generator's settings under "value" (unless
    // the editor is its own window that keeps no sub-control state); a
    // restore commits and renders them, and a damaged one changes nothing.
    bool WriteWindowState(YXMLItem& element) override;
    // In normal mode the manual also shows the harmonics page: the shape
    // converted, written as a sub-window page, and then the user's settings
    // back as they were (mode, harmonics and all).
    void AddManualSubPages(YManualGenerator& manual) override;
    void RestoreWindowState(YXMLItem& element) override;

    // The menu's end (YMenuOwner).
    void OnMenuClosed(YMenu& menu, int32_t result) override;
    void OnMenuKey(YInputEvent&) override {}
    YControl* GetOwnerControl() override { return this; }

    YSignalGenerator& GetGenerator() noexcept { return *generator; }

    YPanel* NormalPage = nullptr;
    YPanel* HarmonicsPage = nullptr;
    YButton* NormalButton = nullptr;
    YButton* HarmonicsButton = nullptr;
    YButton* ConvertButton = nullptr;
    std::array<YButton*, 4> QuickButtons = {};
    YWaveformViewer* Viewer = nullptr;
    YKnob *ShapeKnob = nullptr, *CustomKnob = nullptr, *StepKnob = nullptr, *SmoothKnob = nullptr;
    std::unique_ptr<YMenu> SignalTypeMenu;
    // The menu's icon of each of the 16 shapes, made when the menu first
    // needs it and kept for the editor's lifetime.
    std::array<std::unique_ptr<YBitmap>, 16> ShapeIcons;
    std::array<YAlphaMask, 4> QuickShapeIcons;
    YHarmonicGraphs HarmonicGraphs;
    YControl* HarmonicCountButton = nullptr;
    YButton* StepEditButton = nullptr;
    std::unique_ptr<YStepSequenceEditor> StepWindow;
    YButton* AdvancedButton = nullptr;
    std::unique_ptr<YGeneratorAdvancedPanel> AdvancedWindow;
    std::unique_ptr<YGeneratorPresetBars> Presets;
    // The Presets and Randomize buttons of the normal page, then of the
    // harmonics page.
    std::array<YButton*, 4> PresetButtons = {};
    YButton* CustomEditButton = nullptr;
    std::unique_ptr<YCustomShapeEditor> CustomShapeWindow;
    YButton* GeneratorButton = nullptr;
    YButton* RandomButton = nullptr;
    std::unique_ptr<YHarmonicsGeneratorWindow> HarmonicsWindow;

private:
    YSignalGeneratorEditor(YControl* parent, const YString& id, std::unique_ptr<YSignalGenerator> owned,
                           YSignalGenerator* edited);
    // The owner's setting parameters onto the four knobs.
    void AttachOwnerParameters();
    // Commits the edited settings and renders the table, or leaves that to
    // the generator's assignable owner.
    void Commit();
    // Shows a hidden (or never laid out) tool window, hides a showing one.
    static void ToggleToolWindow(YControl& window);
    void OnKnobChanged(YControlRecord*);
    void OnCountChanged(YControlRecord*) { OnHarmonicCountChanged(); }
    void OnBarChanged(YHarmonicBarRecord* record);
    // A change made elsewhere may have a new harmonic count: the marks
    // follow it, then the controls show the settings again.
    void OnRefreshRequested(YShapeChangeRecord*);
    void OnStepValuesChanged(YShapeChangeRecord*);
    void OnDisplayUpdate(YShapeChangeRecord*);
    // Tells an open step editor that the values changed under it.
    void NotifyStepValuesChanged();
    void OnStepWindowChanged(YControlRecord*) { OnPanelChanged(); }
    void OnAdvancedChanged(YControlRecord*) { OnPanelChanged(); }
    void OnToolWindowChanged(YControlRecord*) { OnPanelChanged(); }
    void BuildHarmonicsPage();
    // The Presets and Randomize buttons into layout; the first goes at index.
    void AddPresetButtons(YControl* parent, YControlLayout& layout, size_t index);
    bool StorePreset(YXMLItem& item, bool writing);

    std::unique_ptr<YSignalGenerator> ownedGenerator;
    YSignalGenerator* generator;
    std::unique_ptr<YGeneratorStepSource> stepSource;
    // The knobs' parameter bindings (Shape, Custom, Step, Smooth), before
    // the knobs go.
    std::array<std::unique_ptr<YValueBinding>, YSignalGeneratorOwner::kSettingCount> settingBindings;
    int32_t modeGroup = 0;
    YSignalShapeValue shapeValue;
    YPercentValue customValue, stepValue, smoothValue;
    YIntValue harmonicCountValue;
};
