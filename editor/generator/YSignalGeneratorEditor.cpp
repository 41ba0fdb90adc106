#include "editor/generator/YSignalGeneratorEditor.h"

#include <algorithm>

#include "editor/generator/YCustomShapeEditor.h"
#include "editor/generator/YGeneratorAdvancedPanel.h"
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
#include "gui/graph/YGraphEditor.h"
#include "gui/graph/YStepSequenceEditor.h"
#include "gui/layouts/YObjectLayout.h"
#include "gui/manual/YManualGenerator.h"
#include "plugin/generator/YSignalGenerator.h"
#include "plugin/generator/YWaveformTables.h"

namespace {

constexpr int32_t kEditorControlType = 5;
constexpr int32_t kBoldFont = 1;
constexpr int32_t kIconDown = 3;
const char* const kQuickIds[YSignalTypeIcons::kQuickShapeCount] = {"sin", "tri", "rect", "saw"};

// The Shape knob: a left double click opens the signal type menu (with
// Ctrl it resets the phase) in place of the knob's own text entry.
class ShapeKnobControl : public YKnob {
public:
    ShapeKnobControl(YControl* parent, YValueBase* value, YSignalGeneratorEditor& owner)
        : YKnob(parent, YString::Static("Shape"), value, false), owner(owner) {}
    int32_t OnEvent(YInputEvent& event) override {
        if (event.Type != kLeftDoubleClick) return YKnob::OnEvent(event);
        owner.ShowSignalTypeMenu();
        return 1;
    }

private:
    YSignalGeneratorEditor& owner;
};

YLabelRef Text(const char* text) {
    return YLabelRef(YString::FromUtf8(text), YControlConstants::kSingleLineText);
}

} // namespace

YSignalGeneratorEditor::YSignalGeneratorEditor(YControl* parent, const YString& id)
    : YControl(parent, id), ownedGenerator(std::make_unique<YSignalGenerator>()),
      generator(ownedGenerator.get()), stepSource(std::make_unique<YGeneratorStepSource>(*generator)),
      shapeValue(YValueCell<double>::Refer(generator->edited.shapePosition), 0.0, 15.0),
      customValue(YValueCell<double>::Refer(generator->edited.customShapeDepth), 0.0, 1.0),
      stepValue(YValueCell<double>::Refer(generator->edited.stepDepth), 0.0, 1.0),
      smoothValue(YValueCell<double>::Refer(generator->edited.smoothness), 0.0, 1.0),
      harmonicCountValue(YValueCell<int32_t>::Refer(generator->harmonicCount), 1,
                         YHarmonicBarGraph::kMaxBars) {
    controlType = kEditorControlType;
    shapeValue.SetDefault(5);
    shapeValue.SetIncrements(0.01, 0.1);
    for (YPercentValue* value : {&customValue, &stepValue, &smoothValue}) {
        value->SetDefault(0);
        value->SetIncrements(0.00025, 0.0025);
    }
    Build(false);
}

YSignalGeneratorEditor::~YSignalGeneratorEditor() {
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

void YSignalGeneratorEditor::Build(bool compact) {
    YWaveformTables::Build();
    for (int32_t i = 0; i < YSignalTypeIcons::kQuickShapeCount; ++i)
        YSignalTypeIcons::MakeQuickShapeMask(i, QuickShapeIcons[size_t(i)]);

    auto* modes = new YSideLayout(this, 0);
    auto modeButton = [&](const char* id, const char* caption, int32_t mode, const char* help) {
        auto* button =
            new YButton(this, YString::FromUtf8(id), Text(caption),
                        std::make_shared<std::function<void()>>([this, mode] { OnModeButton(mode); }));
        button->fontIndex = kBoldFont;
        button->layoutRatio.y = 0;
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

    AdvancedButton =
        YButton::ConstructWithHandler(this, YString::Static("Advanced"), Text("Advanced"),
                                      std::make_shared<std::function<void()>>([this] { OnAdvanced(); }));
    AdvancedButton->layoutRatio.y = 0;
    AdvancedButton->SetHelp(YString::FromUtf8(
        "<name>Advanced</name> button shows the window with the advanced settings of the signal shape."));
    modes->Add(*AdvancedButton);
    AdvancedButton->manualEvent.ConnectMethod(this, &YSignalGeneratorEditor::OnAdvancedManualPage);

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
    ShapeKnob = new ShapeKnobControl(shapePanel, &shapeValue, *this);
    ShapeKnob->SetCaption(Text("Shape"));
    shapePanel->SetClientLayoutControl(ShapeKnob);
    auto* quick = new YSideLayout(shapePanel, 3);
    for (int32_t i = 0; i < YSignalTypeIcons::kQuickShapeCount; ++i) {
        YLabelRef picture(YString(), YControlConstants::kSingleLineText);
        YLabelContent::WritableOf(picture).SetAlphaMask(&QuickShapeIcons[size_t(i)], 1);
        const int32_t shape = YSignalTypeIcons::kQuickShapes[i];
        QuickButtons[size_t(i)] = YButton::ConstructWithHandler(
            shapePanel, YString::FromUtf8(kQuickIds[i]), picture,
            std::make_shared<std::function<void()>>([this, shape] { OnQuickShape(shape); }));
        quick->Add(*QuickButtons[size_t(i)]);
    }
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
    SmoothKnob =
        YKnob::Create(inner, YString::Static("Smooth"), YString::Static("Smooth"), &smoothValue, false);
    innerRow->Add(*SmoothKnob);
    for (YKnob* k : {ShapeKnob, CustomKnob, StepKnob, SmoothKnob})
        k->controlEvents[kChangeEvent].ConnectMethod(this, &YSignalGeneratorEditor::OnKnobChanged);

    Viewer = new YWaveformViewer(NormalPage, generator);
    Viewer->rightClicked = [this] { ShowSignalTypeMenu(); };
    Viewer->controlEvents[kChangeEvent].ConnectMethod(this, &YSignalGeneratorEditor::OnKnobChanged);
    NormalPage->SetClientLayoutControl(Viewer);
    BuildHarmonicsPage();
    generator->refreshRequested.ConnectMethod(this, &YSignalGeneratorEditor::OnRefreshRequested);
    UpdateModeControls();
}

void YSignalGeneratorEditor::BuildHarmonicsPage() {
    // A stored count may lie anywhere; the graphs read that many bars.
    generator->harmonicCount = std::clamp(generator->harmonicCount, 1, YHarmonicBarGraph::kMaxBars);
    harmonicCountValue.SetDefault(YSignalGenerator::kDefaultHarmonicCount);
    harmonicCountValue.SetIncrements(1, 10);
    auto* side = new YSideLayout(HarmonicsPage, 0);
    auto* label = new YStatic(HarmonicsPage, YString::Static("HarmonicsLabel"), Text("Harmonics"), true);
    side->Add(*label);
    auto* count = new YValueButton(HarmonicsPage, YString::Static("Harmonics"), &harmonicCountValue, false);
    count->layoutBorder.x = 8;
    count->controlEvents[kChangeEvent].ConnectMethod(this, &YSignalGeneratorEditor::OnCountChanged);
    side->Add(*count);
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
    // The rest of the column stays empty, so the buttons keep their height.
    side->Add(*new YPanel(HarmonicsPage, YString(), false));

    auto* stack = new YObjectLayout(HarmonicsPage, 1);
    struct Bars {
        YHarmonicBarGraph& graph;
        YGraphEditor*& editor;
        const char* id;
        float* values;
        const char* help;
    };
    for (const Bars& b :
         {Bars{HarmonicGraphs.magnitudes, HarmonicGraphs.magnitudesEditor, "Magnitudes",
               generator->editedSpectrum.magnitudes,
               "<name>Magnitudes graph</name> contains the levels of the individual harmonics. The "
               "highlighted bars "
               "are octaves, thus the 1st, 2nd, 4th, 8th harmonic etc."},
          Bars{HarmonicGraphs.phases, HarmonicGraphs.phasesEditor, "Phases", generator->editedSpectrum.phases,
               "<name>Phases graph</name> contains the phases of the individual harmonics. The highlighted "
               "bars are "
               "octaves, thus the 1st, 2nd, 4th, 8th harmonic etc."}}) {
        b.editor = new YGraphEditor(HarmonicsPage, YString::FromUtf8(b.id));
        b.editor->controlType = 1;
        b.editor->SetHelp(YString::FromUtf8(b.help));
        b.graph.values = b.values;
        b.graph.count = &generator->harmonicCount;
        b.graph.changeEvent.ConnectMethod(this, &YSignalGeneratorEditor::OnBarChanged);
        b.editor->AddGraph(&b.graph, true);
        stack->Add(*b.editor);
    }
    HarmonicGraphs.RebuildMarks(generator->harmonicCount);
}

void YSignalGeneratorEditor::OnEditSteps() {
    const bool showing = StepWindow && StepWindow->Has(YControlFlag::Shown);
    if (StepWindow) StepWindow->HideWindow();
    StepWindow.reset();
    if (showing) return;
    StepWindow = std::make_unique<YStepSequenceEditor>(
        this, YString::Static("StepSequencer"), YString::Static("Step sequencer"), &generator->steps.count,
        generator->edited.stepLevels, stepSource.get());
    StepWindow->controlEvents[kChangeEvent].ConnectMethod(this, &YSignalGeneratorEditor::OnStepWindowChanged);
    StepWindow->ShowWindow();
}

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
    CustomShapeWindow.reset();
    if (showing) return;
    CustomShapeWindow = std::make_unique<YCustomShapeEditor>(this, *generator);
    CustomShapeWindow->controlEvents[kChangeEvent].ConnectMethod(
        this, &YSignalGeneratorEditor::OnToolWindowChanged);
    CustomShapeWindow->ShowWindow();
}

void YSignalGeneratorEditor::OnHarmonicsGeneratorButton() {
    if (HarmonicsWindow) {
        ToggleToolWindow(*HarmonicsWindow);
        return;
    }
    HarmonicsWindow = std::make_unique<YHarmonicsGeneratorWindow>(*generator, *this);
    HarmonicsWindow->controlEvents[kChangeEvent].ConnectMethod(this,
                                                               &YSignalGeneratorEditor::OnToolWindowChanged);
    HarmonicsWindow->ShowWindow();
}

void YSignalGeneratorEditor::OnHarmonicsGeneratorPage(YManualEventRecord* record) {
    if (!record || !record->generator) return;
    YHarmonicsGeneratorWindow window(*generator, *this);
    record->generator->OpenSubWindow(window, YString(), -1);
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
    generator->Randomize(GetModifierKeys() & kModifierCtrl ? 0.1 : 1.0);
    generator->RenderHarmonicSpectrum(generator->editedSpectrum);
    generator->CommitPending();
    generator->renderNeeded.store(1);
    generator->tablesRecompute.store(1);
    YShapeChangeRecord change{nullptr, generator};
    generator->changeEvent.PostUnlessPending(change);
    generator->UpdateTable();
    if (HarmonicsWindow) HarmonicsWindow->Refresh();
    InvalidateControl();
    ExecuteOnChange(*this);
}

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
    generator->harmonicCount = std::clamp(generator->harmonicCount, 1, YHarmonicBarGraph::kMaxBars);
    Commit();
    HarmonicGraphs.RebuildMarks(generator->harmonicCount);
    InvalidateControl();
    ExecuteOnChange(*this);
}

void YSignalGeneratorEditor::OnHarmonicEdited() {
    Commit();
    InvalidateControl();
    ExecuteOnChange(*this);
}

void YSignalGeneratorEditor::OnKnobChanged(YControlRecord* record) {
    OnPanelChanged();
    // The generator's own event of the setting, for its other users.
    YControl* from = record ? record->control : nullptr;
    YEvent<YGeneratorSettingRecord>* event = from == ShapeKnob    ? &generator->shapeChanged
                                             : from == CustomKnob ? &generator->customDepthChanged
                                             : from == StepKnob   ? &generator->stepDepthChanged
                                             : from == SmoothKnob ? &generator->smoothnessChanged
                                             : from == Viewer     ? &generator->phaseChanged
                                                                  : nullptr;
    if (!event) return;
    YGeneratorSettingRecord setting{nullptr, generator, -1};
    event->ExecuteImmediately(setting);
}

void YSignalGeneratorEditor::OnBarChanged(YHarmonicBarRecord* record) {
    OnHarmonicEdited();
    if (!record) return;
    YGeneratorSettingRecord setting{nullptr, generator, record->bar};
    (record->graph == &HarmonicGraphs.phases ? generator->harmonicPhaseChanged : generator->magnitudeChanged)
        .ExecuteImmediately(setting);
}

void YSignalGeneratorEditor::Commit() {
    generator->CommitPending();
    generator->UpdateTable();
}

void YSignalGeneratorEditor::UpdateModeControls() {
    const int32_t mode = generator->mode;
    modeGroup = mode;
    // Selecting a group member switches the other off.
    (mode == 1 ? HarmonicsButton : NormalButton)->SetSwitched(true);
    NormalPage->SetVisible(mode == 0);
    HarmonicsPage->SetVisible(mode == 1);
    ConvertButton->SetEnabled(mode == 0);
}

void YSignalGeneratorEditor::Refresh() {
    InvalidateControl();
    for (YKnob* k : {ShapeKnob, CustomKnob, StepKnob, SmoothKnob})
        if (k) k->Refresh();
    if (NormalButton) UpdateModeControls();
}

void YSignalGeneratorEditor::OnModeButton(int32_t mode) {
    generator->mode = mode == 1 ? YSignalGenerator::kHarmonicsMode : YSignalGenerator::kShapeMode;
    Commit();
    UpdateModeControls();
    UpdateLayout();
    ExecuteOnChange(*this);
}

void YSignalGeneratorEditor::OnConvertToHarmonics() {
    generator->ConvertToHarmonics();
    HarmonicGraphs.RebuildMarks(std::clamp(generator->harmonicCount, 1, YHarmonicBarGraph::kMaxBars));
    UpdateModeControls();
    UpdateLayout();
    ExecuteOnChange(*this);
}

void YSignalGeneratorEditor::OnPanelChanged() {
    if (generator->owner && generator->assignable) {
        // The owner applies the edit: tell it once until it has.
        generator->renderNeeded.store(1);
        generator->tablesRecompute.store(0);
        YShapeChangeRecord record{nullptr, generator};
        generator->deferredUpdate.PostUnlessPending(record);
    } else {
        Commit();
    }
    InvalidateControl();
    ExecuteOnChange(*this);
}

void YSignalGeneratorEditor::OnQuickShape(int32_t shape) {
    generator->edited.shapePosition = shape;
    Commit();
    if (ShapeKnob) ShapeKnob->Refresh();
    InvalidateControl();
    ExecuteOnChange(*this);
}

void YSignalGeneratorEditor::ShowSignalTypeMenu() {
    if (GetModifierKeys() & kModifierCtrl) {
        generator->edited.phase = 0;
        Commit();
        InvalidateControl();
        ExecuteOnChange(*this);
        return;
    }
    SignalTypeMenu.reset();
    SignalTypeMenu = std::make_unique<YMenu>(this, YString::Static("SignalTypeMenu"));
    SignalTypeMenu->columnCount = 4;
    SignalTypeMenu->ownerBar = this;
    for (int32_t i = 0; i < YWaveformTables::kShapeCount; ++i)
        SignalTypeMenu->AddItem(
            YListItem::FromTextAndIcon(YString::FromUtf8(YWaveformTables::Name(i)), -1, i, false));
    SignalTypeMenu->ShowModeless();
}

void YSignalGeneratorEditor::OnMenuClosed(YMenu& menu, int32_t result) {
    const int64_t chosen = menu.resultId;
    menu.HideChain();
    if (result == 1) OnSignalTypeSelected(chosen);
}

void YSignalGeneratorEditor::OnSignalTypeSelected(int64_t value) {
    if (uint64_t(value) > 99) return;
    shapeValue.SetValue(double(value));
    generator->edited.shapePosition = double(value);
    if (ShapeKnob) ShapeKnob->Refresh();
    Commit();
    InvalidateControl();
    ExecuteOnChange(*this);
}
