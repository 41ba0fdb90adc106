/*
 * Builds a window of controls over one generator's settings and carries each change back to it.
 * Knobs, value buttons and graphs work on the generator's variables directly, while check boxes go
 * through an int8_t copy that has to be kept in step. Bind records how each control reports, and
 * OnControlChanged looks that up to raise an event, rebuild the table through Apply, tell the
 * others through ForwardToPanel, or a mix of these. Loading or clearing a sample and loading a
 * preset bypass the bindings and run similar steps themselves. The controls point into the
 * generator, so it must outlive the window.
 */
#include "editor/generator/YGeneratorAdvancedPanel.h"

#include "core/YException.h"
#include "editor/generator/YGeneratorPresetBars.h"
#include "editor/media/YAudioFileLoadTarget.h"
#include "gui/core/YDialogServices.h"
#include "gui/dialogs/YFileSelectionWindow.h"
#include "io/xml/YXMLItem.h"
#include "media/YAudioSampleBuffer.h"
#include "media/YGeneratorSample.h"

#include <string>

#include "gui/controls/YButton.h"
#include "gui/controls/YCheckBox.h"
#include "gui/controls/YControlConstants.h"
#include "gui/controls/YKnob.h"
#include "gui/controls/YStaticControls.h"
#include "gui/core/YExecuteOnChange.h"
#include "gui/core/YStandardIcons.h"
#include "gui/core/YWindowsModule.h"
#include "gui/graph/YEnableSwitchItem.h"
#include "gui/graph/YEnvelopeEditorGraph.h"
#include "gui/graph/YGraphEditor.h"
#include "gui/layouts/YGridLayout.h"
#include "gui/layouts/YObjectLayout.h"
#include "parameters/YUnitValue.h"
#include "parameters/YValueScale.h"
#include "plugin/generator/YSignalGenerator.h"

namespace {

// The module's context control, or the editor without a module: the window
// is a top-level control, owned by its editor but not its child.
YControl* ContextOfEditor(YControl& editor) {
    YWindowsModule* module = editor.GetModule();
    return module ? module->GetContextControl() : &editor;
}

YLabelRef Text(const YString& text) {
    return YLabelRef(text, YControlConstants::kSingleLineText);
}

YPanel* MakePanel(YControl* parent, YControlLayout& stack, const char* id, const char* caption,
                  const char* help) {
    auto* panel = new YPanel(parent, YString::FromUtf8(id), true);
    panel->SetCaption(YString::FromUtf8(caption), 1);
    panel->SetHelp(YString::FromUtf8(help));
    stack.Add(*panel);
    return panel;
}

} // namespace

YGeneratorAdvancedPanel::YGeneratorAdvancedPanel(YSignalGenerator& generator, YControl& editor)
    : YControl(ContextOfEditor(editor), YString::Static("SignalGenerator_AdvancedSettings")),
      generator(generator) {
    // An editor flagged ContextRecord gets no owner window; otherwise the root of the editor's
    // control tree owns this one.
    YControl* ownerWindow = !editor.Has(YControlFlag::ContextRecord) ? editor.GetRoot() : nullptr;
    OpenWindow(ownerWindow, YString::Static("Advanced settings"), true, {0, 0}, {1, 1}, false);
    minimalClientSize.x = 300;
    Clear(YControlFlag::SaveSubControlState);
    // Closing only hides the window, so the controls, bindings and switch copies live on until the
    // panel itself is destroyed.
    AddCloseButton([this] { HideWindow(); });
    // One callback serves both directions: StorePreset gets writing = true to save and false to
    // load.
    Presets = std::make_unique<YGeneratorPresetBars>(
        *this, "YOscillator_AdvancedSettings",
        [this](YXMLItem& item, bool writing) { return StorePreset(item, writing); });

    auto* left = new YPanel(this, YString::Static("Left"), false);
    auto* right = new YPanel(this, YString::Static("Right"), false);
    // The two columns side by side on top; the Transformations panel takes
    // the rest below them, so that collapsed it keeps its caption band across
    // the window.
    auto* columns = new YSideLayout(this, 2);
    columns->Add(*left);
    columns->Add(*right);
    // Each column's panels as wide as the column, which shares the width
    // the caption and the Transformations panel give the window.
    auto* leftStack = new YObjectLayout(left, 1);
    auto* rightStack = new YObjectLayout(right, 1);

    YSignalGenerator& g = generator;
    YPanel* settings =
        MakePanel(left, *leftStack, "Settings", "Settings",
                  "<name>Settings panel</name> contains some global settings of the oscillator.");
    settings->Set(YControlFlag::Collapsable);
    auto* settingsGrid = new YGridLayout(settings, 2);
    // The switches bind to bool members of the generator itself, whereas most knobs below bind to
    // members of g.edited.
    settingsGrid->Add(*AddSwitch(
        settings, "Normalize", "Normalize", &g.normalize, true,
        "<name>Normalize</name> switch enables normalization to -1..+1. It is generally desirable since even "
        "if you draw a custom shape, you usually want it to have the full range. You may want to disable it "
        "if you want to create some custom shapes, where the level actually matters."));
    // Invert is the one switch here that also passes an event, raised after the table has been
    // rebuilt.
    settingsGrid->Add(*AddSwitch(settings, "Invert", "Invert", &g.invert, true,
                                 "<name>Invert</name> switch simply inverts the output shape vertically.",
                                 &g.invertChanged));
    settingsGrid->Add(*AddSwitch(
        settings, "Enable crossfading", "Crossfading", &g.interpolateShapeChanges, true,
        "<name>Enable crossfading</name> enables interpolation between shapes when the shape is changing. "
        "This requires more CPU, but can avoid zipper noise when the shape is being modulated for example."));
    // Only an owner that plays the generator gives it a position to show.
    if (g.position.load(std::memory_order_relaxed) >= 0)
        settingsGrid->Add(*AddSwitch(settings, "Show position", "Position",
                                     &YSignalGenerator::ShowHighlightPosition(), false,
                                     "<name>Show position</name> makes the editor display a position "
                                     "indicator."));
    settingsGrid->Add(*AddSwitch(
        settings, "Interpolate between 1 and 0", "Interpolate10", &g.interpolate10, true,
        "<name>Interpolate between 1 and 0</name> smoothens the discontinuity between 1 and 0 values, which "
        "is inevitable for shapes such as saw or rect for example. However when this is a high frequency "
        "oscillator (HFO), this discontinuity is what creates the highest frequencies, so it is actually "
        "desirable. When using it as an LFO, you may also want the discontinuity in some extreme cases."));

    YPanel* sample = MakePanel(
        left, *leftStack, "CustomSample", "Custom sample",
        "<name>Custom sample panel</name> contains parameters of the custom sample that you can load and mix "
        "with the other sources. Do NOT confuse this with a sampler, the custom sample is taken as one "
        "period "
        "of the waveform. It can be used for creative effects and it can be used to import a custom "
        "waveform. "
        "The custom sample is then stored with limited precision within the settings, so the sample does not "
        "need to be kept on the system, but note that these settings may be quite large. To limit the space "
        "required by the settings, the sample is stored only if the depth is not 0%, meaning only if the "
        "sample is actually used.");
    YKnob* depth = YKnob::Create(sample, YString::Static("Depth"), YString::Static("Depth"),
                                 MakeValue(g.edited.sampleDepth, 0, 1, false, 0), true);
    depth->SetHelp(YString::FromUtf8(
        "<name>Depth</name> controls the amount of custom sample mix. 0% means the sample is not used even "
        "if "
        "there actually is one loaded. 100% means the sample completely overrides the basic shape, custom "
        "shape, step sequencer... However, transformations are still performed on the sample."));
    // kForward raises the event and forwards the change, but does not call Apply from this panel.
    Bind(depth, Binding{Binding::kForward, &g.sampleDepthChanged});
    (new YGridLayout(sample, 2))->Add(*depth);
    LoadButton =
        YButton::ConstructWithHandler(sample, YString::Static("Load"), Text(YString::Static("Load sample")),
                                      std::make_shared<std::function<void()>>([this] { OnLoadSample(); }));
    LoadButton->SetHelp(YString::FromUtf8("<name>Load sample</name> button displays a file selection window, "
                                          "which lets you select the custom sample file."));
    auto* sampleButtons = new YSideLayout(sample, 3);
    sampleButtons->Add(*LoadButton);
    YButton* clear =
        YButton::ConstructWithHandler(sample, YString::Static("Clear"), Text(YString::Static("Clear sample")),
                                      std::make_shared<std::function<void()>>([this] { OnClearSample(); }));
    clear->SetHelp(YString::FromUtf8(
        "<name>Clear sample</name> button removes the custom sample if it has been loaded."));
    sampleButtons->Add(*clear);
    // These two make sense only with a sample present, so UpdateSampleControls greys them out
    // together. LoadButton stays out of the list, since it is the way to get a sample in the first
    // place.
    SampleControls = {depth, clear};

    YPanel* shape = MakePanel(
        left, *leftStack, "Shape", "Shape",
        "<name>Shape panel</name> contains parameters performing various transformations on the signal "
        "shape. "
        "Please note that most transformation require a significant amount of CPU resources, so you should "
        "not automate or modulate the signal shape if you are using them.");
    auto* shapeGrid = new YGridLayout(shape, 4);
    // One knob per row. The variable is held by pointer because the knob keeps working on it after
    // the row is gone, so it must be a member of the generator and not a local.
    struct KnobRow {
        const char* caption;
        const char* id;
        double* variable;
        double min, max;
        bool phase;
        double defaultValue;
        YEvent<YGeneratorSettingRecord>* event;
    };
    // Rows are added to the grid in list order, so reordering a list moves the knobs on screen.
    // The ids stay tied to their rows.
    auto addKnobs = [&](YPanel* panel, YGridLayout* grid, std::initializer_list<KnobRow> rows) {
        for (const KnobRow& row : rows) {
            YKnob* knob =
                YKnob::Create(panel, YString::FromUtf8(row.caption), YString::FromUtf8(row.id),
                              MakeValue(*row.variable, row.min, row.max, row.phase, row.defaultValue), true);
            Bind(knob, Binding{Binding::kForward, row.event});
            grid->Add(*knob);
        }
    };
    addKnobs(shape, shapeGrid,
             {{"Phase", "Phase", &g.edited.phase, -1, 1, true, 0, &g.phaseChanged},
              {"Skew", "Skew", &g.edited.skew, -1, 1, false, 0, &g.skewChanged},
              {"Full skew", "FullSkew", &g.edited.fullSkew, -1, 1, false, 0, &g.fullSkewChanged},
              {"Halve", "Halve", &g.edited.halve, -1, 1, false, 0, &g.halveChanged}});

    YPanel* harmonics =
        MakePanel(right, *rightStack, "Harmonics", "Harmonics",
                  "<name>Harmonics panel</name> lets you add separate harmonics of the original signal.");
    auto* harmonicGrid = new YGridLayout(harmonics, 3);
    auto* one = new YStatic(harmonics, YString(), Text(YString::Static("1")), true);
    // The fundamental lives directly on the generator, not in g.edited, and has no event of its
    // own. Its binding therefore calls Apply to bring a change into the table.
    auto* fundamental =
        new YValueButton(harmonics, YString::Static("1"), MakeValue(g.fundamental, -1, 1, false, 1), true);
    Bind(fundamental, Binding{Binding::kForwardAndApply});
    harmonicGrid->Add(*one);
    harmonicGrid->Add(*fundamental);
    // An empty panel fills the phase column, as the fundamental has no phase control. Without it
    // the grid's three columns would shift by one cell for every harmonic below.
    harmonicGrid->Add(*new YPanel(harmonics, YString(), false));
    // Index 0 is the second harmonic, because the fundamental has its own row above. For k = 0 the
    // label and amplitude id are "2" and the phase id is "2phase"; for k = 3 they are "5" and
    // "5phase".
    for (int32_t k = 0; k < YGeneratorSettings::kHarmonicCount; ++k) {
        const std::string digits = std::to_string(k + 2);
        const YString number = YString::FromUtf8(digits.c_str());
        auto* label = new YStatic(harmonics, YString(), Text(number), true);
        auto* amplitude =
            new YValueButton(harmonics, number, MakeValue(g.edited.harmonics[k], -1, 1, false, 0), true);
        auto* phase = new YValueButton(harmonics, YString::FromUtf8((digits + "phase").c_str()),
                                       MakeValue(g.edited.harmonicPhases[k], 0, 1, true, 0), true);
        // Both bindings carry k, the zero-based array index and not the number on the label, so
        // that the event's receiver knows which harmonic changed.
        Bind(amplitude, Binding{Binding::kHarmonic, &g.magnitudeChanged, k});
        Bind(phase, Binding{Binding::kHarmonic, &g.harmonicPhaseChanged, k});
        harmonicGrid->Add(*label);
        harmonicGrid->Add(*amplitude);
        harmonicGrid->Add(*phase);
    }

    YPanel* post = MakePanel(
        right, *rightStack, "PostProcessing", "Post-processing",
        "<name>Post-processing panel</name> lets you post-process the shape after all the previous generator "
        "items.");
    auto* postGrid = new YGridLayout(post, 4);
    // A null target makes this a plain on/off item. The Enable item below passes the panel itself,
    // which makes it an enable switch for that panel.
    AddItem(*post, "Wrap", "Wrap", &g.edited.postWrap, nullptr);
    AddItem(*post, "Enable", "Enable", &g.edited.postEnable, post);
    addKnobs(post, postGrid,
             {{"Offset", "Offset", &g.edited.postAdd, -1, 1, false, 0, &g.postAddChanged},
              {"Scale", "Scale", &g.edited.postScale, 0, 10, false, 1, &g.postScaleChanged}});

    Transformations = new YPanel(this, YString::Static("Transformations"), true);
    Transformations->SetCaption(YString::Static("Transformations"), 1);
    Transformations->Set(YControlFlag::Collapsable);
    SetClientLayoutControl(Transformations);
    auto* graphs = new YSideLayout(Transformations, 2);
    // Both graphs are wired alike: a curve edit goes through the binding to OnControlChanged,
    // while the enable item reports to OnItemChanged. Either way the table is rebuilt and the
    // change forwarded.
    auto addGraph = [&](const char* id, const char* caption, YEnvelope& envelope, bool& enable,
                        const char* help) {
        auto* graph = new YEnvelopeEditorGraph(Transformations, YString::FromUtf8(id), &envelope,
                                               YString::FromUtf8(caption), 220, 0);
        graph->SetHelp(YString::FromUtf8(help));
        // Clears this one flag and keeps the others. The cast is needed because ~ promotes its
        // operand to int.
        if (graph->GraphEditor) graph->GraphEditor->manualFlags &= uint8_t(~kManualOwnPage);
        graphs->Add(*graph);
        Bind(graph, Binding{Binding::kForwardAndApply});
        AddItem(*graph, "Enable", "Enable", &enable, graph);
        return graph;
    };
    TransformGraph = addGraph(
        "Transform", "Shape", g.shapeTransform, g.shapeTransformEnable,
        "<name>Shape transformation graph</name> lets you perform arbitrary modification of the graph shape. "
        "Basically this graph lets you modify the shape \"in time\". The Y axis represents the position in "
        "the "
        "source signal related to the position in the target signal. The best way to check what it does is "
        "simply to try it.");
    AmplitudeGraph = addGraph(
        "AmplitudeTransform", "Amplitude", g.amplitudeTransform, g.amplitudeTransformEnable,
        "<name>Amplitude transformation graph</name> lets you perform arbitrary modification of the graph "
        "amplitude. Basically this graph lets you modify the shape's level, vertical axis. The X axis "
        "represents the original values, the Y axis defines the resulting values. The best way to check what "
        "it does is simply to try it.");
    // The panel starts open as soon as one of the two transformations is on, so that an active
    // curve is in view.
    if (!g.shapeTransformEnable && !g.amplitudeTransformEnable)
        Transformations->SetCollapsed(YCollapseRequest{true});

    generator.refreshRequested.ConnectMethod(this, &YGeneratorAdvancedPanel::OnRefreshRequested);
    // The controls were created without regard to whether a sample is loaded, so their enabled
    // state is set once here.
    UpdateSampleControls();
}

// Defined here, where YGeneratorPresetBars is a complete type, as destroying what Presets owns
// requires.
YGeneratorAdvancedPanel::~YGeneratorAdvancedPanel() = default;

// Attaches a switch item that works on *state directly, so unlike AddSwitch it needs no copy, and
// state must stay valid as long as the item. With a target the item is an enable switch with the
// standard icon, and id is not used; without one it is a plain item known by id.
YSwitchItem* YGeneratorAdvancedPanel::AddItem(YControl& control, const char* caption, const char* id,
                                              bool* state, YControl* target) {
    YSwitchItem* item = nullptr;
    if (target) {
        item = new YEnableSwitchItem(state, target, 1, YString::FromUtf8(caption));
        item->icon = FindStandardIcon(YString::Static("enable"));
    } else {
        item = new YSwitchItem(YString::FromUtf8(id), YString::FromUtf8(caption), state, true);
    }
    item->changed.ConnectHandler(this, &YGeneratorAdvancedPanel::OnItemChanged);
    control.AttachItem(item);
    return item;
}

// The record is not needed: the item has its bool by pointer, so what remains is to rebuild the
// table and then report the change, the same for every item.
void YGeneratorAdvancedPanel::OnItemChanged(YSwitchItemRecord*) {
    Apply();
    ForwardToPanel();
}

// Creates a check box for a bool. The box links to an int8_t, so it works on a copy that
// OnControlChanged writes back to *target, and StorePreset refreshes the copy after a load. Code
// that changes *target elsewhere must update the copy too, or the box shows the old state. With
// apply false a change does not rebuild the table, as for Show position, which affects display
// only.
YCheckBox* YGeneratorAdvancedPanel::AddSwitch(YControl* panel, const char* label, const char* id,
                                              bool* target, bool apply, const char* help,
                                              YEvent<YGeneratorSettingRecord>* event) {
    // Each copy has its own heap allocation because the box and the binding keep its address.
    // Stored by value in the vector, the copies would move when it grows and leave those pointers
    // dangling.
    switches.push_back(std::make_unique<int8_t>(int8_t(*target ? 1 : 0)));
    int8_t* state = switches.back().get();
    auto* box = new YCheckBox(panel, YString::FromUtf8(id), Text(YString::FromUtf8(label)),
                              YValueLink<int8_t>::To(state));
    box->defaultState = *state;
    if (*help) box->SetHelp(YString::FromUtf8(help));
    // The binding gets both ends of the copy. A non-null state is also how StorePreset tells
    // switches from the other controls.
    Binding binding{apply ? Binding::kSwitchApply : Binding::kSwitch, event};
    binding.state = state;
    binding.target = target;
    Bind(box, binding);
    return box;
}

// Wraps a generator variable for a knob or value button, as a phase or as a percentage. The
// variable is referred to rather than copied, so the control and the generator share one number.
YValue* YGeneratorAdvancedPanel::MakeValue(double& variable, double min, double max, bool phase,
                                           double defaultValue) {
    // The cast gives both branches a common type; the conditional operator cannot find one for two
    // unrelated derived pointers.
    YValue* value = phase
                        ? static_cast<YValue*>(new YPhaseValue(YValueCell<double>::Refer(variable), min, max))
                        : new YPercentValue(YValueCell<double>::Refer(variable), min, max);
    value->SetDefault(defaultValue);
    // Both steps scale with the range. A range of -1..1 gives 0.0005 and 0.005, and the 0..10 of
    // Scale gives 0.0025 and 0.025.
    value->SetIncrements((max - min) / 4000, (max - min) / 400);
    // A range that reaches below zero has its origin at 0, as for Skew with -1..1; otherwise the
    // origin is the minimum.
    value->SetOrigin(min < 0 ? 0 : min);
    return value;
}

// Registers how a control reports and routes its change event to the shared handler. Bind a
// control once: the lookup stops at the first entry for it, so a second binding would have no
// effect.
void YGeneratorAdvancedPanel::Bind(YControl* control, const Binding& binding) {
    bindings.emplace_back(control, binding);
    control->controlEvents[kChangeEvent].ConnectMethod(this, &YGeneratorAdvancedPanel::OnControlChanged);
}

// Finds the sender's binding by a linear search and acts on its kind. A null record leaves from
// null, which matches no bound control, so nothing happens.
void YGeneratorAdvancedPanel::OnControlChanged(YControlRecord* record) {
    YControl* from = record ? record->control : nullptr;
    for (auto& [control, binding] : bindings) {
        if (control != from) continue;
        switch (binding.kind) {
        case Binding::kSwitch:
        case Binding::kSwitchApply:
            // The switches only apply (and Invert tells its event): they are
            // settings the table renders, not edits the editor must hear of.
            *binding.target = *binding.state != 0;
            // The flag is recognised by its address, since it is shared and not a member of this
            // generator.
            if (binding.target == &YSignalGenerator::ShowHighlightPosition()) {
                // A display flag of every generator: the viewers show it at
                // their next paint.
                YShapeChangeRecord update;
                update.generator = &generator;
                generator.displayUpdate.ExecuteImmediately(update);
            }
            // The table is rebuilt before the event goes out, so listeners to Invert run after the
            // new state has been applied. The bool was written above, as Apply has to see it.
            if (binding.kind == Binding::kSwitchApply) Apply();
            if (binding.event) {
                // An index of -1 says that the setting is not one of the harmonics.
                YGeneratorSettingRecord setting{nullptr, &generator, -1};
                binding.event->ExecuteImmediately(setting);
            }
            return;
        case Binding::kForwardAndApply:
            // Bindings of this kind, the fundamental and the two graphs, have no event, so Apply
            // is the step that brings the change into the table.
            Apply();
            break;
        case Binding::kForward:
        case Binding::kHarmonic:
            if (binding.event) {
                // For a harmonic, binding.index picks the array element: moving the amplitude
                // labelled 3 sends index 1.
                YGeneratorSettingRecord setting{nullptr, &generator, binding.index};
                binding.event->ExecuteImmediately(setting);
            }
            break;
        }
        // Reached by the kinds that break out of the switch, after their event or Apply, so that
        // whoever is told here finds the change already handled.
        ForwardToPanel();
        return;
    }
}

// Commits pending values first and rebuilds the table second. In the reverse order the rebuild
// would run before the latest changes were committed.
void YGeneratorAdvancedPanel::Apply() {
    generator.CommitPending();
    generator.UpdateTable();
}

// Reports an edit twice: to the generator's listeners as kAdvancedSettings, and as a change of
// this control. The sample and preset paths do not use it because they notify with reasons of
// their own.
void YGeneratorAdvancedPanel::ForwardToPanel() {
    generator.NotifyChangedElsewhere(YSignalGenerator::kAdvancedSettings);
    ExecuteOnChange(*this);
}

// Has to be called after each step that may change customSamplePresent, which here means loading,
// clearing and reading a preset.
void YGeneratorAdvancedPanel::UpdateSampleControls() {
    for (YControl* control : SampleControls)
        if (control) control->SetEnabled(generator.customSamplePresent);
}

// Reads the file into a local buffer first, so a dialog that returns false leaves the generator
// untouched. After a successful load the listeners are told, the table is rebuilt and the controls
// are brought up to date.
void YGeneratorAdvancedPanel::OnLoadSample() {
    YAudioSampleBuffer sample;
    YAudioFileLoadTarget target(sample);
    if (!LoadAudioFileWithDialog(*this, target, YString::Static("Load a custom sample"),
                                 YString::Static("AudioFileAnalysis"), nullptr, YString()))
        return;
    try {
        YGeneratorSample::LoadCustomSample(generator, sample);
    } catch (const YException& error) {
        // The error is shown and the method ends here, so a failed load sends no notification and
        // does not rebuild the table.
        YDialogServices::Get().ShowErrorBox(*this, error.GetMessage());
        return;
    }
    generator.NotifyChangedElsewhere(YSignalGenerator::kCustomSample);
    Apply();
    UpdateSampleControls();
    UpdateLayout();
    ExecuteOnChange(*this);
}

// Saves or loads the advanced settings through the same StoreAdvancedSettings call, with the flag
// in the store choosing the direction. Saving ends right after it. Loading changes many values at
// once without any control event, so the notification, the table and the controls are all handled
// here. Both directions return true.
bool YGeneratorAdvancedPanel::StorePreset(YXMLItem& item, bool writing) {
    YXMLStore store{uint8_t(writing ? YXMLStore::kWriting : 0), &item};
    generator.StoreAdvancedSettings(store);
    if (writing) return true;
    generator.NotifyChangedElsewhere(YSignalGenerator::kPresetLoaded);
    Apply();
    UpdateSampleControls();
    // The controls show the loaded values.
    for (auto& bound : bindings)
        if (bound.second.state) *bound.second.state = int8_t(*bound.second.target ? 1 : 0);
    // Must follow the loop above: the boxes draw from their int8_t copies, so a refresh before it
    // would show the switches as they were before the load. Knobs need no such step, as they refer
    // to the generator's variables.
    Refresh();
    UpdateLayout();
    ExecuteOnChange(*this);
    return true;
}

// Follows the same steps as a successful load. UpdateSampleControls comes after the clearing
// because it reads customSamplePresent anew to decide whether Depth and Clear stay enabled.
void YGeneratorAdvancedPanel::OnClearSample() {
    generator.ClearCustomSample();
    generator.NotifyChangedElsewhere(YSignalGenerator::kCustomSample);
    Apply();
    UpdateSampleControls();
    UpdateLayout();
    ExecuteOnChange(*this);
}
