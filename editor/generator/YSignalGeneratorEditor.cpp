/*
 * Builds and runs the panel that edits one signal generator, with a shape page and a harmonics
 * page of which the current mode shows one. Knobs and graphs are bound straight to the generator's
 * own fields, so an edit is in the data before its handler runs. The handlers then request or
 * perform the generator's update, redraw, raise the generator's events for its other users and
 * usually end in ExecuteOnChange for the editor's parent. Changes made elsewhere come back through
 * the events connected at the end of Build and lead to Refresh. Tool windows are made on demand,
 * keep references into the generator and this editor, and so have to go before either.
 */
#include "editor/generator/YSignalGeneratorEditor.h"

#include <algorithm>
#include <cmath>

#include "core/YException.h"
#include "editor/generator/YCustomShapeEditor.h"
#include "editor/generator/YGeneratorAdvancedPanel.h"
#include "editor/generator/YGeneratorPresetBars.h"
#include "editor/generator/YHarmonicsGeneratorWindow.h"
#include "editor/generator/YSignalTypeIcons.h"
#include "editor/generator/YWaveformViewer.h"
#include "graphics/YLabelContent.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YControlConstants.h"
#include "gui/controls/YKnob.h"
#include "gui/controls/YListItem.h"
#include "gui/controls/YStaticControls.h"
#include "gui/core/YExecuteOnChange.h"
#include "gui/core/YInputEvent.h"
#include "gui/core/YStyleBase.h"
#include "gui/graph/YGraphEditor.h"
#include "gui/graph/YStepSequenceEditor.h"
#include "gui/layouts/YObjectLayout.h"
#include "gui/manual/YManualGenerator.h"
#include "gui/skin/YValueBinding.h"
#include "io/module/YGlobalRegistry.h"
#include "io/xml/YXMLItem.h"
#include "plugin/generator/YSignalGenerator.h"
#include "plugin/generator/YWaveformTables.h"

namespace {

// Build gives this type to the editor itself; the bar graph editors of the harmonics page get type
// 1 instead.
constexpr int32_t kEditorControlType = 5;
constexpr int32_t kBoldFont = 1;
constexpr int32_t kIconDown = 3;
// The signal type menu's rows: centred text under the shape's icon.
constexpr uint8_t kMenuLabelFormat = YControlConstants::kValueTextFormat;
// Runs parallel to kQuickShapes and QuickShapeIcons: entry i names the button that shows icon i
// and sets shape kQuickShapes[i]. A reordering in one has to be made in all three. A larger
// kQuickShapeCount without a new id here would leave a null pointer for Build to read.
const char* const kQuickIds[YSignalTypeIcons::kQuickShapeCount] = {"sin", "tri", "rect", "saw"};

// The Shape knob: a left double click opens the signal type menu (with
// Ctrl it resets the phase) in place of the knob's own text entry.
class ShapeKnobControl : public YKnob {
public:
    // The value is the editor's shapeValue, so turning the knob writes the generator's shape
    // position directly. The editor is kept by reference and has to outlive the knob.
    ShapeKnobControl(YControl* parent, YValueBase* value, YSignalGeneratorEditor& owner)
        : YKnob(parent, YString::Static("Shape"), value, false), owner(owner) {}
    // Returning 1 without passing the event on keeps the base knob from seeing the double click,
    // so its own text entry doesn't open as well. Every other event takes the base path unchanged.
    int32_t OnEvent(YInputEvent& event) override {
        if (event.Type != kLeftDoubleClick) return YKnob::OnEvent(event);
        owner.ShowSignalTypeMenu();
        return 1;
    }

private:
    // Needed because the menu, its icons and the phase reset belong to the editor, not to the
    // knob.
    YSignalGeneratorEditor& owner;
};

// Captions made here are single-line UTF-8 text; labels with a picture are built by hand from an
// empty string and then given their icon.
YLabelRef Text(const char* text) {
    return YLabelRef(YString::FromUtf8(text), YControlConstants::kSingleLineText);
}

} // namespace

// The editor creates and owns its generator here, for use as a self-contained control. Passing
// null as the edited one makes the private constructor pick the owned one.
YSignalGeneratorEditor::YSignalGeneratorEditor(YControl* parent, const YString& id)
    : YSignalGeneratorEditor(parent, id, std::make_unique<YSignalGenerator>(), nullptr) {}

// The generator belongs to the caller, and ownedGenerator stays empty. The value cells, graphs and
// windows all point into it, so it has to stay alive for as long as this editor does.
YSignalGeneratorEditor::YSignalGeneratorEditor(YControl* parent, const YString& id, YSignalGenerator& edited)
    : YSignalGeneratorEditor(parent, id, nullptr, &edited) {}

// Members are initialised in the order the class declares them, not in the order written here.
// ownedGenerator must therefore be declared before generator, and generator before stepSource and
// the value cells, which dereference it. Each cell refers to a field of the generator rather than
// holding a copy, so there is no second value to keep in step.
YSignalGeneratorEditor::YSignalGeneratorEditor(YControl* parent, const YString& id,
                                               std::unique_ptr<YSignalGenerator> owned,
                                               YSignalGenerator* edited)
    : YControl(parent, id), ownedGenerator(std::move(owned)),
      generator(edited ? edited : ownedGenerator.get()),
      stepSource(std::make_unique<YGeneratorStepSource>(*generator)),
      shapeValue(YValueCell<double>::Refer(generator->edited.shapePosition), 0.0, 15.0),
      customValue(YValueCell<double>::Refer(generator->edited.customShapeDepth), 0.0, 1.0),
      stepValue(YValueCell<double>::Refer(generator->edited.stepDepth), 0.0, 1.0),
      smoothValue(YValueCell<double>::Refer(generator->edited.smoothness), 0.0, 1.0),
      harmonicCountValue(YValueCell<int32_t>::Refer(generator->harmonicCount), 1,
                         YHarmonicBarGraph::kMaxBars) {
    controlType = kEditorControlType;
    // Positions count from 0 in the order the Shape help text lists the shapes, so 5 is sine. A
    // fraction lies between two neighbours: 5.5 is halfway from sine to harmonics.
    shapeValue.SetDefault(5);
    shapeValue.SetIncrements(0.01, 0.1);
    // With all three depths at their default of 0, no custom shape, step sequence or smoothing is
    // mixed in, and the main shape stands alone.
    for (YPercentValue* value : {&customValue, &stepValue, &smoothValue}) {
        value->SetDefault(0);
        value->SetIncrements(0.00025, 0.0025);
    }
    // Runs last because Build hands out the addresses of the value objects and of the generator's
    // fields, which all have to exist by then.
    Build(false);
}

YSignalGeneratorEditor::~YSignalGeneratorEditor() {
    // The preset window and bar go before the generator they load into.
    Presets.reset();
    // The menu's rows point at the bitmaps in ShapeIcons, and the windows hold references to the
    // generator, to stepSource or to this editor. Releasing them here, while every member is still
    // alive, makes the order independent of how the class declares them.
    SignalTypeMenu.reset();
    HarmonicsWindow.reset();
    StepWindow.reset();
    CustomShapeWindow.reset();
    AdvancedWindow.reset();
    // The bar graphs are members: their editors (children) forget them first.
    if (HarmonicGraphs.magnitudesEditor)
        HarmonicGraphs.magnitudesEditor->ForgetGraph(&HarmonicGraphs.magnitudes);
    if (HarmonicGraphs.phasesEditor) HarmonicGraphs.phasesEditor->ForgetGraph(&HarmonicGraphs.phases);
}

// Creates the mode column, the two pages and all event connections. With compact set, the Custom,
// Step, Smooth and Advanced controls sit directly in the Shape knob's row; otherwise they share a
// nested panel beside it. It is meant to run once per editor, since each run would add a second
// set of controls and connections.
void YSignalGeneratorEditor::Build(bool compact) {
    // ShowSignalTypeMenu later reads the shapes and their names without building the tables
    // itself, so it depends on this call.
    YWaveformTables::Build();
    for (int32_t i = 0; i < YSignalTypeIcons::kQuickShapeCount; ++i)
        YSignalTypeIcons::MakeQuickShapeMask(i, QuickShapeIcons[size_t(i)]);

    // One callback serves both directions, with the writing flag telling a save from a load. It
    // goes through StorePreset so that a load also updates the display and notifies the
    // generator's other users.
    Presets = std::make_unique<YGeneratorPresetBars>(
        *this, "YSignalGenerator",
        [this](YXMLItem& item, bool writing) { return StorePreset(item, writing); });
    // Random settings in harmonics mode draw a new harmonics generator too.
    Presets->randomize = [this] {
        // In shape mode nothing more is drawn here, and the stored harmonics stay as they are.
        if (generator->mode != YSignalGenerator::kHarmonicsMode) return;
        generator->Randomize(1);
        // The spectrum is rendered from the new random settings before the commit and the table
        // update, so that both work with the new harmonics instead of the previous ones.
        generator->RenderHarmonicSpectrum(generator->editedSpectrum);
        generator->CommitPending();
        generator->UpdateTable();
    };

    auto* modes = new YSideLayout(this, 0);
    // The outer lambda may capture by reference because it is used only inside Build. The click
    // handler outlives Build, so it captures this and a copy of mode; a reference to mode would
    // dangle by the time of the first click.
    auto modeButton = [&](const char* id, const char* caption, int32_t mode, const char* help) {
        auto* button =
            new YButton(this, YString::FromUtf8(id), Text(caption),
                        std::make_shared<std::function<void()>>([this, mode] { OnModeButton(mode); }));
        button->fontIndex = kBoldFont;
        button->layoutRatio.y = 0;
        // Both mode buttons share modeGroup, and the one whose switched value equals it is the
        // active one. The values 0 and 1 are the same ones UpdateModeControls compares with
        // generator->mode, so they have to change together.
        button->SetGroupLink(&modeGroup);
        button->SetSwitchedValue(mode);
        button->SetHelp(YString::FromUtf8(help));
        modes->Add(*button);
        return button;
    };
    NormalButton = modeButton("ModeShape", "Normal", 0,
                              "<name>Normal</name> button switches the generator into the normal mode, which "
                              "lets you edit the shape of "
                              "the oscillator. This is especially advantageous for low-frequency "
                              "oscillators, where the shape matters "
                              "even though it doesn't have any physical meaning.");
    YLabelRef down(YString(), YControlConstants::kSingleLineText);
    YLabelContent::WritableOf(down).SetIcon(kIconDown);
    // Has no group link, since it performs an action and is not a mode of its own. It stands
    // between the two mode buttons, pointing from the shape to the harmonics below.
    ConvertButton = YButton::ConstructWithHandler(
        this, YString::Static("ConvertToHarmonics"), down,
        std::make_shared<std::function<void()>>([this] { OnConvertToHarmonics(); }));
    ConvertButton->layoutRatio.y = 0;
    ConvertButton->SetHelp(YString::FromUtf8(
        "<name><img icon=downthick> Convert</name> button converts the current shape into harmonic-based "
        "representation. Please note that since the number of harmonics is limited, the result will not "
        "perfectly resemble the original shape."));
    modes->Add(*ConvertButton);
    HarmonicsButton = modeButton(
        "ModeHarmonics", "Harmonics", 1,
        "<name>Harmonics</name> button switches the generator into the harmonics mode, which lets you edit "
        "the "
        "levels and phases of individual harmonics. This is especially advantageous for high-frequency "
        "oscillators, hence sound generators.");

    // Both pages are given to the same layout; UpdateModeControls makes one visible and hides the
    // other.
    auto* pages = new YObjectLayout(this, 1);
    NormalPage = new YPanel(this, YString::Static("ModeNormal"), false);
    HarmonicsPage = new YPanel(this, YString::Static("ModeHarmonics"), false);
    pages->Add(*NormalPage);
    pages->Add(*HarmonicsPage);

    auto* trackers = new YPanel(NormalPage, YString::Static("Trackers"), false);
    (new YSideLayout(NormalPage, 2))->Add(*trackers);
    auto* row = new YSideLayout(trackers, 2);
    auto* shapePanel = new YPanel(trackers, YString::Static("Shape"), false);
    row->Add(*shapePanel);
    // Uses the derived knob so that a double click opens the signal type menu. The generator's
    // field changes through shapeValue, while the follow-up work is done in OnKnobChanged.
    ShapeKnob = new ShapeKnobControl(shapePanel, &shapeValue, *this);
    ShapeKnob->SetCaption(Text("Shape"));
    shapePanel->SetClientLayoutControl(ShapeKnob);
    auto* quick = new YSideLayout(shapePanel, 3);
    for (int32_t i = 0; i < YSignalTypeIcons::kQuickShapeCount; ++i) {
        YLabelRef picture(YString(), YControlConstants::kSingleLineText);
        YLabelContent::WritableOf(picture).SetAlphaMask(&QuickShapeIcons[size_t(i)], 1);
        // The handler captures the shape position rather than the button index: button i calls
        // OnQuickShape with kQuickShapes[i], so the buttons need not stand for neighbouring
        // positions.
        const int32_t shape = YSignalTypeIcons::kQuickShapes[i];
        QuickButtons[size_t(i)] = YButton::ConstructWithHandler(
            shapePanel, YString::FromUtf8(kQuickIds[i]), picture,
            std::make_shared<std::function<void()>>([this, shape] { OnQuickShape(shape); }));
        quick->Add(*QuickButtons[size_t(i)]);
    }
    // inner is the parent and innerRow the layout for the remaining controls. The two have to be
    // switched together, or controls would be laid out by a row of a different parent.
    YControl* inner = trackers;
    YControlLayout* innerRow = row;
    if (!compact) {
        auto* panel = new YPanel(trackers, YString(), false);
        panel->layoutRatio.x = 0;
        row->Add(*panel);
        inner = panel;
        innerRow = new YSideLayout(panel, 2);
    }
    // The Custom panel: its knob over the custom shape editor's Edit button.
    auto* customPanel = new YPanel(inner, YString::Static("Custom"), false);
    innerRow->Add(*customPanel);
    CustomKnob = YKnob::Create(customPanel, YString::Static("Custom"), YString::Static("CustomShapeDepth"),
                               &customValue, false);
    customPanel->SetClientLayoutControl(CustomKnob);
    YLabelRef editShape(YString::Static("Edit"), YControlConstants::kSingleLineText);
    YLabelContent::WritableOf(editShape).SetIcon(126);
    CustomEditButton = YButton::ConstructWithHandler(
        customPanel, YString::Static("edit"), editShape,
        std::make_shared<std::function<void()>>([this] { OnEditCustomShape(); }));
    CustomEditButton->SetHelp(
        YString::FromUtf8("<name><img icon=graph> Edit</name> button shows the custom shape editor."));
    (new YSideLayout(customPanel, 3))->Add(*CustomEditButton);
    // The manual is given the window's page through this event, because the custom shape editor
    // exists only while it is open and so isn't found among the children.
    CustomEditButton->manualEvent.ConnectMethod(this, &YSignalGeneratorEditor::OnCustomShapePage);
    // The Step panel: its knob over the step sequencer's Edit button.
    auto* stepPanel = new YPanel(inner, YString::Static("Step"), false);
    innerRow->Add(*stepPanel);
    StepKnob =
        YKnob::Create(stepPanel, YString::Static("Step"), YString::Static("StepDepth"), &stepValue, false);
    stepPanel->SetClientLayoutControl(StepKnob);
    YLabelRef edit(YString::Static("Edit"), YControlConstants::kSingleLineText);
    YLabelContent::WritableOf(edit).SetIcon(137);
    StepEditButton =
        YButton::ConstructWithHandler(stepPanel, YString::Static("edit"), edit,
                                      std::make_shared<std::function<void()>>([this] { OnEditSteps(); }));
    StepEditButton->SetHelp(
        YString::FromUtf8("<name><img icon=analyse> Edit</name> button shows the step sequencer editor."));
    (new YSideLayout(stepPanel, 3))->Add(*StepEditButton);
    StepEditButton->manualEvent.ConnectMethod(this, &YSignalGeneratorEditor::DocumentStepSequencerPanel);
    SmoothKnob =
        YKnob::Create(inner, YString::Static("Smooth"), YString::Static("Smooth"), &smoothValue, false);
    innerRow->Add(*SmoothKnob);
    // The Advanced panel: its button over the Presets and Randomize buttons.
    auto* advancedPanel = new YPanel(inner, YString::Static("Advanced"), false);
    innerRow->Add(*advancedPanel);
    AdvancedButton =
        YButton::ConstructWithHandler(advancedPanel, YString::Static("Advanced"), Text("Advanced"),
                                      std::make_shared<std::function<void()>>([this] { OnAdvanced(); }));
    AdvancedButton->SetHelp(
        YString::FromUtf8("<name>Advanced</name> button displays an additional window with more advanced "
                          "settings for post-processing the signal shape, such as harmonics or custom "
                          "transformations."));
    advancedPanel->SetClientLayoutControl(AdvancedButton);
    AdvancedButton->manualEvent.ConnectMethod(this, &YSignalGeneratorEditor::OnAdvancedManualPage);
    // Fills PresetButtons slots 0 and 1; the harmonics page takes slots 2 and 3. The two ranges
    // must not overlap, since each Presets button looks itself up by its slot.
    AddPresetButtons(advancedPanel, *new YSideLayout(advancedPanel, 3), 0);
    // One handler serves all four knobs and tells them apart by the control in the record, so a
    // knob added here also needs its case in OnKnobChanged.
    for (YKnob* k : {ShapeKnob, CustomKnob, StepKnob, SmoothKnob})
        k->controlEvents[kChangeEvent].ConnectMethod(this, &YSignalGeneratorEditor::OnKnobChanged);
    // Has to follow the creation of the four knobs: a knob that is still null is skipped silently
    // and would stay unbound from its parameter.
    AttachOwnerParameters();
    const std::pair<YKnob*, const char*> knobHelp[] = {
        {ShapeKnob,
         "<name>Shape</name> controls the main shape used by the signal generator. There are several "
         "predefined "
         "shapes: exponential, triangle, sine power 8, sine power 4, sine square, sine, harmonics, more "
         "harmonics, disharmonics, sine square root, sine 4 root, rectangle, rect-saw, saw, noise and mess. "
         "You "
         "can choose any of them or interpolate between any 2 adjacent shapes using this control."},
        {CustomKnob,
         "<name>Custom</name> controls the amount of the custom shape that is blended into the main shape."},
        {StepKnob,
         "<name>Step</name> controls the amount of the step sequencer shape that is blended into the "
         "main shape (which has already been blended with the custom shape)."},
        {SmoothKnob, "<name>Smooth</name> controls the amount of smoothing. Many shapes, especially those "
                     "produced by the "
                     "step sequencer, have rough jagged edges, which may be advantageous, but when used to "
                     "modulate certain "
                     "parameters, the output may be clicking or causing other artifacts. Smoothness helps it "
                     "by smoothing "
                     "the whole signal shape out and removing these rough edges."}};
    for (const auto& [knob, help] : knobHelp) knob->SetHelp(YString::FromUtf8(help));
    NormalPage->SetHelp(YGlobalRegistry::Get().GetExpandedText(YString::Static("F_SignalGenerator_Normal")));
    HarmonicsPage->SetHelp(
        YGlobalRegistry::Get().GetExpandedText(YString::Static("F_SignalGenerator_Harmonics")));

    Viewer = new YWaveformViewer(NormalPage, generator);
    Viewer->rightClicked = [this] { ShowSignalTypeMenu(); };
    // The viewer is given the address of the play position, not its value, so it can follow
    // playback without the editor passing on each step.
    Viewer->FollowPlayPosition(&generator->position);
    Viewer->showPosition = true;
    // The viewer shares the knobs' handler, where a change coming from it is reported as a change
    // of phase.
    Viewer->controlEvents[kChangeEvent].ConnectMethod(this, &YSignalGeneratorEditor::OnKnobChanged);
    NormalPage->SetClientLayoutControl(Viewer);
    BuildHarmonicsPage();
    // Changes made elsewhere (windows, presets, another editor) show here.
    generator->refreshRequested.ConnectMethod(this, &YSignalGeneratorEditor::OnRefreshRequested);
    // Each kind of outside change leads to the same full refresh, so the editor need not know what
    // was changed.
    for (auto& event : generator->changedElsewhere)
        event.ConnectMethod(this, &YSignalGeneratorEditor::OnRefreshRequested);
    generator->displayUpdate.ConnectMethod(this, &YSignalGeneratorEditor::OnDisplayUpdate);
    generator->stepValuesChanged.ConnectMethod(this, &YSignalGeneratorEditor::OnStepValuesChanged);
    // Comes last because it dereferences both mode buttons, both pages and the Convert button
    // without checking them for null.
    UpdateModeControls();
}

// Lays out a column with the count, the generator and preset buttons, and beside it the magnitude
// graph stacked with the phase graph. Both graphs work directly on the generator's editedSpectrum
// arrays.
void YSignalGeneratorEditor::BuildHarmonicsPage() {
    // A stored count may lie anywhere; the graphs read that many bars.
    generator->harmonicCount = std::clamp(generator->harmonicCount, 1, YHarmonicBarGraph::kMaxBars);
    harmonicCountValue.SetDefault(YSignalGenerator::kDefaultHarmonicCount);
    harmonicCountValue.SetIncrements(1, 10);
    auto* side = new YSideLayout(HarmonicsPage, 0);
    // One row: the label stretches across, the count keeps its own width, so
    // the column's buttons stay under it at their own height.
    auto* countRow = new YPanel(HarmonicsPage, YString(), false);
    countRow->layoutRatio.y = 0;
    side->Add(*countRow);
    new YSideLayout(countRow, 2);
    auto* count = new YValueButton(countRow, YString::Static("Harmonics"), &harmonicCountValue, false);
    YLabel* label = CreateControlLabel(countRow, YString::Static("Harmonics"), count);
    label->layoutRatio = {100, 0};
    label->layoutPlacement = 0;
    label->SetLabel(YLabelRef(YString::Static("Harmonics"), YControlConstants::kValueTextFormat));
    count->layoutRatio.x = 0;
    count->layoutBorder.x = 8;
    count->minimalClientSize.x = 32;
    // A new count needs more than a redraw: the value has to be clamped, the generator updated and
    // the graphs' marks rebuilt for the new number of bars.
    count->controlEvents[kChangeEvent].ConnectMethod(this, &YSignalGeneratorEditor::OnCountChanged);
    HarmonicCountButton = count;
    GeneratorButton = YButton::ConstructWithHandler(
        HarmonicsPage, YString::Static("Generator"), Text("Generator"),
        std::make_shared<std::function<void()>>([this] { OnHarmonicsGeneratorButton(); }));
    GeneratorButton->minimalClientSize.x = 32;
    GeneratorButton->layoutRatio.y = 0;
    GeneratorButton->SetHelp(
        YString::FromUtf8("<name>Generator</name> button shows a powerful harmonics generator, which can "
                          "create unlimited number "
                          "of various timbres and even analyze a sample and extract harmonics from it."));
    side->Add(*GeneratorButton);
    GeneratorButton->manualEvent.ConnectMethod(this, &YSignalGeneratorEditor::OnHarmonicsGeneratorPage);
    YLabelRef dice(YString(), YControlConstants::kSingleLineText);
    YLabelContent::WritableOf(dice).SetIcon(112);
    RandomButton =
        YButton::ConstructWithHandler(HarmonicsPage, YString::Static("Random"), dice,
                                      std::make_shared<std::function<void()>>([this] { OnRandomize(); }));
    RandomButton->layoutRatio.y = 0;
    RandomButton->SetHelp(YString::FromUtf8(
        "<name><img icon=randomize> Randomize</name> button selects random parameters for the harmonics "
        "generator, so you can use it to get a random sound character instantly. Hold "
        "<control>Ctrl</control> "
        "to slightly modify existing generator settings instead of completely changing them."));
    side->Add(*RandomButton);
    auto* presetRow = new YPanel(HarmonicsPage, YString(), false);
    presetRow->layoutRatio.y = 0;
    side->Add(*presetRow);
    // Starts at slot 2, as the shape page's pair already holds slots 0 and 1.
    AddPresetButtons(presetRow, *new YSideLayout(presetRow, 2), 2);
    // The rest of the column stays empty, so the buttons keep their height.
    side->Add(*new YPanel(HarmonicsPage, YString(), false));

    auto* stack = new YObjectLayout(HarmonicsPage, 1);
    // Describes one graph per row so that both are set up by the same loop. The editor member is a
    // reference to the pointer in HarmonicGraphs, so assigning b.editor stores the new editor
    // there, even though the row itself is const.
    struct Bars {
        YHarmonicBarGraph& graph;
        YGraphEditor*& editor;
        const char* id;
        const char* name;
        float* values;
        const char* help;
    };
    for (const Bars& b :
         {Bars{HarmonicGraphs.magnitudes, HarmonicGraphs.magnitudesEditor, "Magnitudes", "Level",
               generator->editedSpectrum.magnitudes,
               "<name>Magnitudes graph</name> contains the levels of the individual harmonics. The "
               "highlighted bars "
               "are octaves, thus the 1st, 2nd, 4th, 8th harmonic etc."},
          Bars{HarmonicGraphs.phases, HarmonicGraphs.phasesEditor, "Phases", "Phase",
               generator->editedSpectrum.phases,
               "<name>Phases graph</name> contains the phases of the individual harmonics. The highlighted "
               "bars are "
               "octaves, thus the 1st, 2nd, 4th, 8th harmonic etc."}}) {
        b.editor = new YGraphEditor(HarmonicsPage, YString::FromUtf8(b.id));
        b.editor->controlType = 1;
        b.editor->SetHelp(YString::FromUtf8(b.help));
        // The bars fill the page's width: no zoom, and the graph's name at its left.
        b.editor->flags &= uint8_t(~(YGraphEditor::kZoomX | YGraphEditor::kZoomY));
        (new YSideLayout(b.editor, 0))
            ->Add(*new YStatic(b.editor, YString::Static("GraphName"), Text(b.name), true));
        b.graph.values = b.values;
        // Both graphs read the same count through its address, so they always show an equal number
        // of bars, and a new count reaches them without being copied.
        b.graph.count = &generator->harmonicCount;
        b.graph.changeEvent.ConnectMethod(this, &YSignalGeneratorEditor::OnBarChanged);
        // The graph is a member of this editor and is passed by address, which is why the
        // destructor makes the graph editors forget it.
        b.editor->AddGraph(&b.graph, true);
        stack->Add(*b.editor);
    }
    // Needs the clamped count from the top of this method, so that there is at least one bar and
    // no more than kMaxBars.
    HarmonicGraphs.RebuildMarks(generator->harmonicCount);
}

// Adds a Presets and a Randomize button and stores them in PresetButtons from the given slot on.
// It is used once per page, so the same two actions are offered in both modes.
void YSignalGeneratorEditor::AddPresetButtons(YControl* parent, YControlLayout& layout, size_t index) {
    struct Row {
        const char* id;
        int32_t icon;
        const char* help;
        std::function<void()> click;
    };
    // The Presets handler copies index while the table is built, before the loop below advances
    // it. With index 2 it keeps 2, which is the slot its own button then receives, while Randomize
    // goes to slot 3. The slot is read only on a click, when it has long been filled.
    const Row rows[2] = {
        {"Presets", YPresetsBar::kIconPresets,
         "<name><img icon=presets> Presets</name> button displays a window where you can load and manage "
         "available presets. Hold <control>Ctrl</control> when clicking to load a random preset instead.",
         [this, index] { Presets->OnPresetsButton(*PresetButtons[index]); }},
        {"Randomize", YPresetsBar::kIconRandomize,
         "<name><img icon=randomize> Randomize</name> button generates random settings using the existing "
         "presets.",
         [this] { Presets->OnRandomizeButton(); }}};
    for (const Row& row : rows) {
        YLabelRef picture(YString(), YControlConstants::kSingleLineText);
        YLabelContent::WritableOf(picture).SetIcon(row.icon);
        YButton* button = YButton::ConstructWithHandler(parent, YString::FromUtf8(row.id), picture,
                                                        std::make_shared<std::function<void()>>(row.click));
        button->SetHelp(YString::FromUtf8(row.help));
        layout.Add(*button);
        PresetButtons[index++] = button;
    }
}

// Saves or loads the whole generator through the same Store call, with kWriting choosing the
// direction. After a load, the step sequencer window, the generator's other users and this editor
// are told in turn. If Store throws, the exception goes on to the caller and none of them is
// notified.
bool YSignalGeneratorEditor::StorePreset(YXMLItem& item, bool writing) {
    YXMLStore store{uint8_t(writing ? YXMLStore::kWriting : 0), &item};
    generator->Store(store);
    if (!writing) {
        NotifyStepValuesChanged();
        generator->NotifyChangedElsewhere(YSignalGenerator::kPresetLoaded);
        OnPresetLoaded();
    }
    return true;
}

// The clamp protects only the marks and leaves the stored count alone: a loaded count of 0 gives
// marks for one bar. UpdateLayout is needed because the preset may have switched the mode and with
// it the visible page.
void YSignalGeneratorEditor::OnPresetLoaded() {
    HarmonicGraphs.RebuildMarks(std::clamp(generator->harmonicCount, 1, YHarmonicBarGraph::kMaxBars));
    Refresh();
    UpdateLayout();
    ExecuteOnChange(*this);
}

void YSignalGeneratorEditor::GetHelpEntry(YXMLItem& item) {
    // A control without help text of its own adds no entry at all, not even the general text.
    if (help.IsEmpty()) return;
    // The general text is appended to a copy, so help itself stays short and repeated calls don't
    // lengthen it.
    YString info = help;
    info.Append(YGlobalRegistry::Get().GetExpandedText(YString::Static("F_SignalGenerator")));
    YVariant text;
    text.SetText(info);
    item.SetAttribute(YHashedString("info"), text);
}

// Adds the generator's settings to the control's own state. A root editor does so only with
// SaveSubControlState set; an editor inside another control always does. Once the settings are
// written the result is true, even if the base class had nothing to store.
bool YSignalGeneratorEditor::WriteWindowState(YXMLItem& element) {
    const bool written = YControl::WriteWindowState(element);
    if (IsRoot() && !Has(YControlFlag::SaveSubControlState)) return written;
    YXMLStore store{YXMLStore::kWriting, &element.GetOrAddSubItem(YString::Static("value"))};
    generator->Store(store);
    return true;
}

// Applies the same condition as WriteWindowState, so that settings are read exactly where they
// would have been written. A state without a "value" item leaves the generator untouched.
void YSignalGeneratorEditor::RestoreWindowState(YXMLItem& element) {
    YControl::RestoreWindowState(element);
    if (IsRoot() && !Has(YControlFlag::SaveSubControlState)) return;
    YXMLItem* stored = element.FindSubItem(YString::Static("value"));
    if (!stored) return;
    YXMLStore store{0, stored};
    try {
        generator->Store(store);
    } catch (const YException&) {
        // A damaged state is refused whole: the generator keeps its settings
        // and the other controls still take theirs.
        return;
    }
    // Reached only after a complete read. The commit and the table come first, so that the
    // listeners and the redraw below meet the restored sound rather than the previous one. Unlike
    // a loaded preset, this ends without ExecuteOnChange.
    generator->CommitPending();
    generator->UpdateTable();
    HarmonicGraphs.RebuildMarks(std::clamp(generator->harmonicCount, 1, YHarmonicBarGraph::kMaxBars));
    NotifyStepValuesChanged();
    generator->NotifyChangedElsewhere(YSignalGenerator::kStateRestored);
    Refresh();
}

// Adds a page that shows the harmonics mode, by converting the generator for a moment and writing
// this same editor again. If the generator is already in harmonics mode, the regular page shows
// those controls and nothing is added.
void YSignalGeneratorEditor::AddManualSubPages(YManualGenerator& manual) {
    YControl::AddManualSubPages(manual);
    if (YManualGenerator::Mode() == 2 || generator->mode != YSignalGenerator::kShapeMode) return;
    // Converting overwrites the harmonics: the page is written on the user's
    // generator, whose settings come back afterwards whatever the page did.
    YXMLItem saved(YString::Static("value"));
    {
        YXMLStore store{YXMLStore::kWriting, &saved};
        generator->Store(store);
    }
    // The store keeps the harmonics only in harmonics mode: they come back
    // from copies.
    struct Restore {
        YSignalGeneratorEditor& editor;
        YXMLItem& saved;
        // Copies rather than references: they are taken before ConvertToHarmonics runs and have to
        // keep the values it overwrites.
        const YHarmonicSpectrum spectrum;
        const int32_t count, mode;
        ~Restore() {
            YSignalGenerator& g = *editor.generator;
            // An exception leaving a destructor would end the program, so it is caught here and
            // the copies below are still put back.
            try {
                YXMLStore store{0, &saved};
                g.Store(store);
            } catch (const YException&) {
                // What the generator wrote itself reads back; nothing to do.
            }
            // Comes after the Store call, so that whatever it read can't replace the copies, and
            // before the commit and the table update, which need the final values.
            g.editedSpectrum = spectrum;
            g.harmonicCount = count;
            g.mode = mode;
            g.CommitPending();
            g.UpdateTable();
            editor.HarmonicGraphs.RebuildMarks(std::clamp(g.harmonicCount, 1, YHarmonicBarGraph::kMaxBars));
            editor.Refresh();
            editor.UpdateLayout();
        }
    } restore{*this, saved, generator->editedSpectrum, generator->harmonicCount, generator->mode};
    // From here to the end of the method the editor shows the converted state; the marks, the
    // controls and the layout are brought up to date so that the page matches it.
    generator->ConvertToHarmonics();
    HarmonicGraphs.RebuildMarks(std::clamp(generator->harmonicCount, 1, YHarmonicBarGraph::kMaxBars));
    Refresh();
    UpdateLayout();
    manual.WriteSubWindowPage(*this, YString::Static("#"), 1, false);
}

void YSignalGeneratorEditor::OnRefreshRequested(YShapeChangeRecord*) {
    const int32_t count = std::clamp(generator->harmonicCount, 1, YHarmonicBarGraph::kMaxBars);
    // A graph of n bars has n + 1 marks, for example 65 for 64 bars. Comparing first avoids
    // rebuilding them on each refresh when the count hasn't changed.
    if (HarmonicGraphs.marks.GetCount() != count + 1) HarmonicGraphs.RebuildMarks(count);
    Refresh();
}

// Goes through the generator's event instead of calling the window directly, so that every editor
// connected to the same generator redraws its step sequencer, this one included.
void YSignalGeneratorEditor::NotifyStepValuesChanged() {
    YShapeChangeRecord record;
    record.generator = generator;
    generator->stepValuesChanged.ExecuteImmediately(record);
}

// StepWindow is null whenever the sequencer is closed, while the event arrives regardless.
void YSignalGeneratorEditor::OnStepValuesChanged(YShapeChangeRecord*) {
    if (StepWindow) StepWindow->InvalidateControl();
}

void YSignalGeneratorEditor::OnDisplayUpdate(YShapeChangeRecord*) {
    if (Viewer) Viewer->InvalidateControl();
}

// Works as a toggle, but closing destroys the window and the next opening builds a new one. The
// visibility has to be read before HideWindow, or the second click would open the window again
// instead of closing it.
void YSignalGeneratorEditor::OnEditSteps() {
    const bool showing = StepWindow && StepWindow->Has(YControlFlag::Shown);
    if (StepWindow) StepWindow->HideWindow();
    StepWindow.reset();
    if (showing) return;
    StepWindow = CreateStepSequencerPanel();
    StepWindow->controlEvents[kChangeEvent].ConnectMethod(this, &YSignalGeneratorEditor::OnStepWindowChanged);
    StepWindow->ShowWindow();
}

// For windows that are kept between uses. A window with no width or height counts as hidden even
// if it is marked visible, so the click shows it rather than hiding something the user can't see.
void YSignalGeneratorEditor::ToggleToolWindow(YControl& window) {
    const YPoint size = window.GetEffectiveSize();
    if (size.x <= 0 || size.y <= 0 || !window.IsVisibleInTree())
        window.ShowWindow();
    else
        window.HideWindow();
}

void YSignalGeneratorEditor::OnEditCustomShape() {
    const bool showing = CustomShapeWindow && CustomShapeWindow->IsVisibleInTree();
    if (CustomShapeWindow) CustomShapeWindow->HideWindow();
    // The window is destroyed on closing, as with the step sequencer, so each opening starts from
    // the generator's current custom shape.
    CustomShapeWindow.reset();
    if (showing) return;
    CustomShapeWindow = std::make_unique<YCustomShapeEditor>(this, *generator);
    CustomShapeWindow->controlEvents[kChangeEvent].ConnectMethod(
        this, &YSignalGeneratorEditor::OnToolWindowChanged);
    CustomShapeWindow->ShowWindow();
}

void YSignalGeneratorEditor::OnHarmonicsGeneratorButton() {
    // An existing window is only shown or hidden, so what it holds, such as a loaded sample,
    // survives closing. It is released together with the editor.
    if (HarmonicsWindow) {
        ToggleToolWindow(*HarmonicsWindow);
        return;
    }
    HarmonicsWindow = std::make_unique<YHarmonicsGeneratorWindow>(*generator, *this);
    HarmonicsWindow->controlEvents[kChangeEvent].ConnectMethod(this,
                                                               &YSignalGeneratorEditor::OnToolWindowChanged);
    HarmonicsWindow->ShowWindow();
}

// Builds a separate window for the manual and drops it on return, so documenting the generator
// neither opens nor alters the user's own HarmonicsWindow. Without a record or a manual generator
// there is nothing to write to.
void YSignalGeneratorEditor::OnHarmonicsGeneratorPage(YManualEventRecord* record) {
    if (!record || !record->generator) return;
    YHarmonicsGeneratorWindow window(*generator, *this);
    record->generator->OpenSubWindow(window, YString(), -1);
}

// Used for both the live window and the manual page, so the two can't drift apart. The panel
// receives pointers to the generator's step count and levels and to stepSource, and must not
// outlive them.
std::unique_ptr<YStepSequenceEditor> YSignalGeneratorEditor::CreateStepSequencerPanel() {
    auto panel = std::make_unique<YStepSequenceEditor>(
        this, YString::Static("SignalGenerator_StepSequencer"), YString::Static("Step sequencer"),
        &generator->steps.count, generator->edited.stepLevels, stepSource.get());
    panel->SetHelp(YString::FromUtf8(
        "<name>Signal generator step sequencer editor</name> controls the step sequencer shape. You can have "
        "various numbers of steps each with a different value and shape. Note that for classic rectangular "
        "shapes the output can be very rough, hence it may be worth considering using "
        "<reference>Smoothness</reference> parameter to smooth out the resulting shape. This will use "
        "additional CPU power of course, but that should be negligible unless you modulate any of the "
        "signal generator parameters."));
    return panel;
}

void YSignalGeneratorEditor::DocumentStepSequencerPanel(YManualEventRecord* record) {
    if (!record || !record->generator) return;
    std::unique_ptr<YStepSequenceEditor> panel = CreateStepSequencerPanel();
    record->generator->OpenSubWindow(*panel, YString(), -1);
}

void YSignalGeneratorEditor::OnCustomShapePage(YManualEventRecord* record) {
    if (!record || !record->generator) return;
    YCustomShapeEditor window(this, *generator);
    record->generator->OpenSubWindow(window, YString(), -1);
}

void YSignalGeneratorEditor::OnAdvancedManualPage(YManualEventRecord* record) {
    if (!record || !record->generator) return;
    YGeneratorAdvancedPanel window(*generator, *this);
    record->generator->OpenSubWindow(window, YString(), -1);
}

void YSignalGeneratorEditor::OnRandomize() {
    // The bitwise test binds before the conditional, so this passes 0.1 with Ctrl held, for a
    // slight variation of the current settings, and 1.0 otherwise.
    generator->Randomize(GetModifierKeys() & kModifierCtrl ? 0.1 : 1.0);
    // The new settings become visible bars only through this render, which is why it precedes the
    // commit and everything that announces the change.
    generator->RenderHarmonicSpectrum(generator->editedSpectrum);
    generator->CommitPending();
    generator->renderNeeded.store(1);
    generator->tablesRecompute.store(1);
    YShapeChangeRecord change{nullptr, generator};
    generator->changeEvent.PostUnlessPending(change);
    generator->UpdateTable();
    generator->NotifyHarmonicsChanged();
    generator->NotifyChangedElsewhere(YSignalGenerator::kRandomized);
    // The window shows the same settings that were just redrawn. It is refreshed even while
    // hidden, so it is up to date when shown again.
    if (HarmonicsWindow) HarmonicsWindow->Refresh();
    InvalidateControl();
    ExecuteOnChange(*this);
}

// Keeps its window like the harmonics generator does: the first click creates it, later ones
// toggle it.
void YSignalGeneratorEditor::OnAdvanced() {
    if (AdvancedWindow) {
        ToggleToolWindow(*AdvancedWindow);
        return;
    }
    AdvancedWindow = std::make_unique<YGeneratorAdvancedPanel>(*generator, *this);
    AdvancedWindow->controlEvents[kChangeEvent].ConnectMethod(this,
                                                              &YSignalGeneratorEditor::OnAdvancedChanged);
    AdvancedWindow->ShowWindow();
}

void YSignalGeneratorEditor::OnHarmonicCountChanged() {
    // The count button has already written the field. It is clamped before anyone is told, because
    // the graphs and their marks rely on 1..kMaxBars.
    generator->harmonicCount = std::clamp(generator->harmonicCount, 1, YHarmonicBarGraph::kMaxBars);
    Commit();
    generator->NotifyHarmonicsChanged();
    HarmonicGraphs.RebuildMarks(generator->harmonicCount);
    InvalidateControl();
    ExecuteOnChange(*this);
}

// Shared work after a bar was moved: the graph has already changed the spectrum, so what remains
// is to commit it, rebuild the table and tell the others.
void YSignalGeneratorEditor::OnHarmonicEdited() {
    // The bars are rendered at once whatever owns the generator.
    generator->CommitPending();
    generator->UpdateTable();
    generator->NotifyHarmonicsChanged();
    InvalidateControl();
    ExecuteOnChange(*this);
}

// Does the common update first and then raises the one event that belongs to the control that
// changed. Parameters and other users bound to that setting learn of it this way.
void YSignalGeneratorEditor::OnKnobChanged(YControlRecord* record) {
    OnPanelChanged();
    // The generator's own event of the setting, for its other users.
    YControl* from = record ? record->control : nullptr;
    // The sender is identified by comparing pointers. A record without a control, or from any
    // other control, gives null, and the call ends after the common update.
    YEvent<YGeneratorSettingRecord>* event = from == ShapeKnob    ? &generator->shapeChanged
                                             : from == CustomKnob ? &generator->customDepthChanged
                                             : from == StepKnob   ? &generator->stepDepthChanged
                                             : from == SmoothKnob ? &generator->smoothnessChanged
                                             : from == Viewer     ? &generator->phaseChanged
                                                                  : nullptr;
    if (!event) return;
    // The last field holds the bar's index when a harmonic changes, as in OnBarChanged; -1 says
    // that the setting belongs to no single bar.
    YGeneratorSettingRecord setting{nullptr, generator, -1};
    event->ExecuteImmediately(setting);
}

// Updates the generator before raising the event, so listeners read the finished result. Without a
// record the bar is unknown, and only the update takes place.
void YSignalGeneratorEditor::OnBarChanged(YHarmonicBarRecord* record) {
    OnHarmonicEdited();
    if (!record) return;
    YGeneratorSettingRecord setting{nullptr, generator, record->bar};
    (record->graph == &HarmonicGraphs.phases ? generator->harmonicPhaseChanged : generator->magnitudeChanged)
        .ExecuteImmediately(setting);
}

// Ties the knobs to the owner's automatable parameters. A generator without an owner has none, and
// its knobs then work on the generator alone.
void YSignalGeneratorEditor::AttachOwnerParameters() {
    YSignalGeneratorOwner* owner = generator->owner;
    if (!owner) return;
    // The position in this array is the numeric value of YSignalGeneratorOwner::Setting, so the
    // knobs have to stand in the order of that enumeration. A setting beyond the four gets a null
    // entry, which the loop skips.
    const std::array<YKnob*, YSignalGeneratorOwner::kSettingCount> knobs = {ShapeKnob, CustomKnob, StepKnob,
                                                                            SmoothKnob};
    for (size_t s = 0; s < knobs.size(); ++s) {
        YAutomatable* parameter = owner->GetSettingParameter(YSignalGeneratorOwner::Setting(s));
        // The binding is kept in settingBindings under the setting's own number. An owner may
        // return no parameter for a setting; that knob then stays unbound while the others are
        // still attached.
        if (parameter && knobs[s]) settingBindings[s] = AttachValueToControl(*parameter, *knobs[s]);
    }
}

// Only asks the generator for an update. Handlers that need the result at once call CommitPending
// and UpdateTable themselves.
void YSignalGeneratorEditor::Commit() {
    generator->RequestUpdate();
}

// Derives the buttons, the pages and the Convert button from generator->mode alone, so it can be
// called after any change of mode, wherever that came from.
void YSignalGeneratorEditor::UpdateModeControls() {
    const int32_t mode = generator->mode;
    // Set before a button is switched on, so that the group's value already agrees with the button
    // chosen on the next step.
    modeGroup = mode;
    // Selecting a group member switches the other off.
    (mode == 1 ? HarmonicsButton : NormalButton)->SetSwitched(true);
    NormalPage->SetVisible(mode == 0);
    HarmonicsPage->SetVisible(mode == 1);
    // Only a shape can be converted, so the button is disabled while the harmonics are being
    // edited.
    ConvertButton->SetEnabled(mode == 0);
}

// Brings the controls in line with the generator without committing anything. The null checks
// allow a call before Build has created the knobs and buttons.
void YSignalGeneratorEditor::Refresh() {
    InvalidateControl();
    for (YKnob* k : {ShapeKnob, CustomKnob, StepKnob, SmoothKnob})
        if (k) k->Refresh();
    if (NormalButton) UpdateModeControls();
}

void YSignalGeneratorEditor::OnModeButton(int32_t mode) {
    // Any value other than 1 selects the shape mode. Only the mode changes: neither the shape nor
    // the harmonics are converted, so switching back and forth loses nothing.
    generator->mode = mode == 1 ? YSignalGenerator::kHarmonicsMode : YSignalGenerator::kShapeMode;
    Commit();
    UpdateModeControls();
    // The other page has just become visible and needs its layout before it is drawn.
    UpdateLayout();
    ExecuteOnChange(*this);
}

void YSignalGeneratorEditor::OnConvertToHarmonics() {
    generator->ConvertToHarmonics();
    generator->NotifyHarmonicsChanged();
    // The conversion may leave a different number of harmonics, so the marks are rebuilt before
    // the harmonics page appears.
    HarmonicGraphs.RebuildMarks(std::clamp(generator->harmonicCount, 1, YHarmonicBarGraph::kMaxBars));
    UpdateModeControls();
    UpdateLayout();
    ExecuteOnChange(*this);
}

void YSignalGeneratorEditor::OnPanelChanged() {
    Commit();
    InvalidateControl();
    ExecuteOnChange(*this);
}

void YSignalGeneratorEditor::OnQuickShape(int32_t shape) {
    // Written past the knob, which therefore has to be refreshed below or it would go on showing
    // the previous position.
    generator->edited.shapePosition = shape;
    Commit();
    if (ShapeKnob) ShapeKnob->Refresh();
    InvalidateControl();
    // The shape's own event, so that a parameter over it takes the value.
    YGeneratorSettingRecord setting{nullptr, generator, -1};
    generator->shapeChanged.ExecuteImmediately(setting);
    ExecuteOnChange(*this);
}

void YSignalGeneratorEditor::ShowSignalTypeMenu() {
    if (GetModifierKeys() & kModifierCtrl) {
        // Ctrl takes this path for both callers, the Shape knob's double click and the viewer's
        // right click, and no menu is opened. The phase is cleared before the event, so its
        // listeners read 0.
        generator->edited.phase = 0;
        YGeneratorSettingRecord setting{nullptr, generator, -1};
        generator->phaseChanged.ExecuteImmediately(setting);
        Commit();
        InvalidateControl();
        ExecuteOnChange(*this);
        return;
    }
    // A menu left from an earlier call is released before a new one with the same id is created.
    SignalTypeMenu.reset();
    SignalTypeMenu = std::make_unique<YMenu>(this, YString::Static("SignalTypeMenu"));
    // With the shapes 0..15 this gives four rows of four.
    SignalTypeMenu->columnCount = 4;
    SignalTypeMenu->ownerBar = this;
    // Odd sizes, so that the middle row and column are pixels of their own.
    const double scale = GetStyleInstance().GetScale() > 0 ? GetStyleInstance().GetScale() : 1.0;
    // Setting the lowest bit makes an even size odd and leaves an odd one alone. At scale 1 the
    // icon is 61 by 41; at 1.25 the width 75 stays and the height 50 becomes 51.
    const int32_t width = int32_t(std::lround(60 * scale)) | 1, height = int32_t(std::lround(40 * scale)) | 1;
    const uint32_t colour = GetStyleInstance().GetColor(1, *this, 0);
    // The second bound keeps the loop inside ShapeIcons should the tables ever hold more shapes
    // than there are icon slots.
    for (int32_t i = 0; i < YWaveformTables::kShapeCount && i < int32_t(ShapeIcons.size()); ++i) {
        // Each icon is drawn when first needed and then kept. The row is given a plain pointer to
        // it, so the bitmap has to live at least as long as the menu.
        std::unique_ptr<YBitmap>& icon = ShapeIcons[size_t(i)];
        if (!icon)
            icon = std::make_unique<YBitmap>(
                YSignalTypeIcons::MakeSignalTypeIcon(YWaveformTables::Shape(i), width, height, colour));
        YLabelRef label(YString::FromUtf8(YWaveformTables::Name(i)), kMenuLabelFormat);
        YLabelContent& content = YLabelContent::WritableOf(label);
        content.SetBitmap(icon.get());
        content.image.position = YLabelImage::kAbove;
        content.SetBorders(8, 8);
        // The item's id is the shape's index, which comes back as the menu's resultId and is then
        // used as the shape position.
        SignalTypeMenu->AddItem(YListItem::FromLabel(label, i));
    }
    // A modeless menu is still open when this call returns, so it is held in a member; a local one
    // would be destroyed at once.
    SignalTypeMenu->ShowModeless();
}

void YSignalGeneratorEditor::OnMenuClosed(YMenu& menu, int32_t result) {
    // Copied before the menu is hidden, so the choice doesn't depend on what hiding does to the
    // menu.
    const int64_t chosen = menu.resultId;
    menu.HideChain();
    // Any result other than 1 closes the menu without changing the shape.
    if (result == 1) OnSignalTypeSelected(chosen);
}

void YSignalGeneratorEditor::OnSignalTypeSelected(int64_t value) {
    // The menu's rows are the shapes; anything else would store a shape
    // outside 0..15.
    if (value < 0 || value >= YWaveformTables::kShapeCount) return;
    // The row index is the position itself, so choosing row 5 stores exactly 5.0, with no
    // interpolation between shapes.
    shapeValue.SetValue(double(value));
    generator->edited.shapePosition = double(value);
    if (ShapeKnob) ShapeKnob->Refresh();
    // Raised because the menu bypasses the knob's change event, and a parameter bound to the shape
    // would otherwise keep its old value.
    YGeneratorSettingRecord setting{nullptr, generator, -1};
    generator->shapeChanged.ExecuteImmediately(setting);
    Commit();
    InvalidateControl();
    ExecuteOnChange(*this);
}
