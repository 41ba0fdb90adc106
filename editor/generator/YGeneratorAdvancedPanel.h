#pragma once
#include <array>
#include <memory>
#include <vector>

#include "gui/core/YControl.h"
#include "gui/core/YSwitchItem.h"
#include "plugin/generator/YSignalGenerator.h"

class YButton;
class YCheckBox;
class YGeneratorPresetBars;
class YEnvelopeEditorGraph;
class YPanel;
class YSwitchItem;
class YSignalGenerator;
class YValue;

// The "Advanced settings" window of a signal generator editor: global
// switches, the custom sample (depth, loading, clearing), shape warping, the
// fundamental and harmonics 2..8, post-processing, the transformation
// graphs, and presets of its own ("YOscillator_AdvancedSettings"). Every
// edit writes the generator's settings; the panel's change event tells the
// editor, which re-renders and repaints.
// Threads: the GUI thread.
class YGeneratorAdvancedPanel : public YControl {
public:
    // A window owned by editor's root window; values outside their ranges
    // are clamped and written back to generator.
    YGeneratorAdvancedPanel(YSignalGenerator& generator, YControl& editor);
    ~YGeneratorAdvancedPanel() override;

    // Asks for an audio file; a loaded one becomes the custom sample. A
    // cancelled dialog changes nothing; a failure is shown and keeps the
    // previous sample.
    void OnLoadSample();
    void OnClearSample();
    // The panel's presets: writes or reads the advanced settings on item;
    // a read commits, renders and tells the editor.
    bool StorePreset(YXMLItem& item, bool writing);
    // Depth and Clear sample follow the generator's sample-loaded flag.
    void UpdateSampleControls();

    YPanel* Transformations = nullptr;
    YEnvelopeEditorGraph *TransformGraph = nullptr, *AmplitudeGraph = nullptr;
    // Depth knob, then Clear sample button.
    std::array<YControl*, 2> SampleControls = {};
    YButton* LoadButton = nullptr;
    std::unique_ptr<YGeneratorPresetBars> Presets;

private:
    // What a control's change does besides telling the panel's listeners.
    struct Binding {
        enum Kind { kSwitch, kSwitchApply, kForward, kForwardAndApply, kHarmonic } kind;
        YEvent<YGeneratorSettingRecord>* event = nullptr;
        int32_t index = -1;
        int8_t* state = nullptr;
        bool* target = nullptr;
    };
    void Bind(YControl* control, const Binding& binding);
    void OnControlChanged(YControlRecord* record);
    // An on/off item on control's caption; with a target it enables the
    // target's controls. Its clicks apply and tell the panel's listeners.
    YSwitchItem* AddItem(YControl& control, const char* caption, const char* id, bool* state,
                         YControl* target);
    // An on/off box for target; apply commits and renders, event (may be
    // null) is the generator's event of the setting.
    YCheckBox* AddSwitch(YControl* panel, const char* label, const char* id, bool* target, bool apply,
                         const char* help, YEvent<YGeneratorSettingRecord>* event = nullptr);
    YValue* MakeValue(double& variable, double min, double max, bool phase, double defaultValue);
    void Apply();
    void ForwardToPanel();
    void OnRefreshRequested(YShapeChangeRecord*) { Refresh(); }
    void OnItemChanged(YSwitchItemRecord* record);

    YSignalGenerator& generator;
    std::vector<std::unique_ptr<int8_t>> switches;
    std::vector<std::pair<YControl*, Binding>> bindings;
};
