#include "editor/generator/YSignalGeneratorEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "editor/generator/YGeneratorEditorElements.h"
#include "editor/generator/YGeneratorPresetBars.h"
#include "editor/generator/YSignalTypeIcons.h"
#include "editor/generator/YWaveformViewer.h"
#include "editor/presets/YDialogPresetBars.h"
#include "graphics/YLabelContent.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YKnob.h"
#include "gui/controls/YListItem.h"
#include "gui/controls/YStaticControls.h"
#include "gui/controls/YZoomer.h"
#include "gui/core/YDialogPresets.h"
#include "gui/core/YExecuteOnChange.h"
#include "gui/core/YInputEvent.h"
#include "gui/core/YStandardIcons.h"
#include "gui/core/YStyleBase.h"
#include "gui/description/YGUIElementRegistry.h"
#include "gui/graph/YStepSequenceEditor.h"
#include "gui/skin/YValueBinding.h"
#include "io/module/YGlobalRegistry.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLBinaryValue.h"
#include "io/xml/YXMLItem.h"
#include "plugin/generator/YSignalGenerator.h"
#include "plugin/generator/YWaveformTables.h"
#include "plugin/modulators/YModulatorShape.h"
#include "presets/YPresetClipboard.h"
#include "presets/YPresetManager.h"
#include "testing/YRecordingWindowSystem.h"

namespace YSignalGeneratorEditorTestsDetail {

// Counts the calls of one of the generator's setting events.
struct SettingEvents : YEventReceiver {
    void On(YGeneratorSettingRecord*) { ++count; }
    int32_t count = 0;
};

struct Changes : YEventReceiver {
    void OnChange(YControlRecord*) { ++count; }
    int32_t count = 0;
};

class YSignalGeneratorEditorTests : public ::testing::Test {
protected:
    void SetUp() override {
        window = new YControl(gui.Context(), YString::Static("window"));
        gui.OpenWindow(window, {100, 100}, {700, 400});
        window->Clear(YControlFlag::AutoSaveState);
        editor = new YSignalGeneratorEditor(window, YString::Static("generator"));
        editor->controlEvents[YControl::kChangeEvent].ConnectMethod(&changes, &Changes::OnChange);
    }
    void TearDown() override { delete window; }
    // A button's click action, as the click event runs it.
    static void Press(YButton* button) {
        ASSERT_NE(button, nullptr);
        auto action = button->GetAction();
        ASSERT_TRUE(action && *action);
        (*action)();
    }

    YRecordingGUIFixture gui;
    YControl* window = nullptr;
    YSignalGeneratorEditor* editor = nullptr;
    Changes changes;
};

} // namespace YSignalGeneratorEditorTestsDetail

using namespace YSignalGeneratorEditorTestsDetail;

// Normal mode: Convert enabled, the normal page shown; Convert turns to the
// harmonics page with Convert disabled; the Normal button goes back. Each
// ends in one change event.
TEST_F(YSignalGeneratorEditorTests, TheModeButtonsAndConvertSwitchThePages) {
    YSignalGenerator& g = editor->GetGenerator();
    EXPECT_EQ(g.mode, 0);
    EXPECT_TRUE(editor->ConvertButton->Has(YControlFlag::Enabled));
    EXPECT_TRUE(editor->NormalPage->Has(YControlFlag::Visible));
    EXPECT_FALSE(editor->HarmonicsPage->Has(YControlFlag::Visible));
    EXPECT_TRUE(editor->NormalButton->IsSwitched());

    Press(editor->ConvertButton);
    EXPECT_EQ(g.mode, 1);
    EXPECT_FALSE(editor->ConvertButton->Has(YControlFlag::Enabled));
    EXPECT_TRUE(editor->HarmonicsPage->Has(YControlFlag::Visible));
    EXPECT_FALSE(editor->NormalPage->Has(YControlFlag::Visible));
    EXPECT_TRUE(editor->HarmonicsButton->IsSwitched());
    EXPECT_EQ(editor->HarmonicGraphs.marks.GetCount(), g.harmonicCount + 1)
        << "the marks follow the new count";
    EXPECT_EQ(changes.count, 1);

    Press(editor->NormalButton);
    EXPECT_EQ(g.mode, 0);
    EXPECT_TRUE(editor->ConvertButton->Has(YControlFlag::Enabled));
    EXPECT_EQ(changes.count, 2);
}

// A quick button sets a whole shape whatever the knob showed, commits it
// (the table follows) and the knob reads the shape's name; the menu's choice
// of "Rect-saw" gives exactly 12; choices above 99 or negative do nothing.
TEST_F(YSignalGeneratorEditorTests, QuickShapesAndTheMenuSetWholeShapes) {
    YSignalGenerator& g = editor->GetGenerator();
    SettingEvents shapes;
    g.shapeChanged.ConnectMethod(&shapes, &SettingEvents::On);
    struct Case {
        int32_t button;
        const char* id;
        double shape;
        const char* text;
    };
    for (const Case c : {Case{0, "sin", 5, "Sine"}, Case{1, "tri", 1, "Triangle"},
                         Case{2, "rect", 11, "Rectangle"}, Case{3, "saw", 13, "Saw"}}) {
        g.edited.shapePosition = 6.37;
        const int32_t before = changes.count;
        YButton* button = editor->QuickButtons[size_t(c.button)];
        EXPECT_EQ(button->GetId().ToUtf8(), c.id);
        Press(button);
        EXPECT_EQ(g.edited.shapePosition, c.shape) << c.id;
        EXPECT_EQ(g.active.shapePosition, c.shape) << "committed";
        EXPECT_EQ(editor->ShapeKnob->GetValue()->GetDisplayText().ToUtf8(), c.text);
        EXPECT_EQ(changes.count, before + 1);
        EXPECT_EQ(shapes.count, c.button + 1) << "the shape's own event";
    }
    editor->OnSignalTypeSelected(12);
    EXPECT_EQ(g.edited.shapePosition, 12);
    EXPECT_EQ(shapes.count, 5);
    EXPECT_EQ(editor->ShapeKnob->GetValue()->GetDisplayText().ToUtf8(), "Rect-saw");
    const int32_t before = changes.count;
    // Only the menu's 16 rows choose a shape.
    for (int64_t outside : {16, 99, 100, -1}) {
        editor->OnSignalTypeSelected(outside);
        EXPECT_EQ(g.edited.shapePosition, 12) << outside;
    }
    EXPECT_EQ(changes.count, before);
    EXPECT_EQ(shapes.count, 5);
}

// A right click in the viewer, or a double click on the Shape knob, opens
// the four-column menu of the 16 shapes; with Ctrl it resets the phase and
// opens none.
TEST_F(YSignalGeneratorEditorTests, TheViewerAndTheShapeKnobOpenTheMenuOrResetThePhase) {
    YSignalGenerator& g = editor->GetGenerator();
    YInputEvent e;
    e.Type = kRightDown;
    editor->Viewer->OnEvent(e);
    ASSERT_NE(editor->SignalTypeMenu, nullptr);
    EXPECT_EQ(editor->SignalTypeMenu->columnCount, 4);
    ASSERT_EQ(editor->SignalTypeMenu->Count(), 16);
    EXPECT_EQ(editor->SignalTypeMenu->GetItem(12)->value, 12);
    editor->SignalTypeMenu->resultId = 12;
    editor->OnMenuClosed(*editor->SignalTypeMenu, 1);
    EXPECT_EQ(g.edited.shapePosition, 12);

    editor->SignalTypeMenu.reset();
    g.edited.phase = 0.4;
    gui.system->modifiers = kModifierCtrl;
    const int32_t before = changes.count;
    SettingEvents phases;
    g.phaseChanged.ConnectMethod(&phases, &SettingEvents::On);
    editor->Viewer->OnEvent(e);
    gui.system->modifiers = 0;
    EXPECT_EQ(g.edited.phase, 0);
    EXPECT_EQ(editor->SignalTypeMenu, nullptr);
    EXPECT_EQ(changes.count, before + 1);
    EXPECT_EQ(phases.count, 1) << "the phase's own event";

    // A double click on the Shape knob does the same.
    e.Type = kLeftDoubleClick;
    editor->ShapeKnob->OnEvent(e);
    ASSERT_NE(editor->SignalTypeMenu, nullptr);
    EXPECT_EQ(editor->SignalTypeMenu->Count(), 16);
    editor->SignalTypeMenu.reset();
    g.edited.phase = 0.4;
    gui.system->modifiers = kModifierCtrl;
    editor->ShapeKnob->OnEvent(e);
    gui.system->modifiers = 0;
    EXPECT_EQ(g.edited.phase, 0);
    EXPECT_EQ(editor->SignalTypeMenu, nullptr);
}

// Each row of the signal type menu shows the shape's name under its icon,
// drawn from the shape's table in the style's colour 1 at the odd scaled
// 61 x 41; the icons are made once and kept.
TEST_F(YSignalGeneratorEditorTests, TheMenuRowsShowEachShapesIconAndName) {
    editor->ShowSignalTypeMenu();
    ASSERT_NE(editor->SignalTypeMenu, nullptr);
    ASSERT_EQ(editor->SignalTypeMenu->Count(), 16);
    const uint32_t colour = editor->GetStyleInstance().GetColor(1, *editor, 0);
    std::vector<const void*> first;
    for (int32_t i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        YListItem* row = editor->SignalTypeMenu->GetItem(i);
        EXPECT_EQ(row->value, i);
        const YLabelContent& content = YLabelContent::Of(row->label);
        EXPECT_EQ(content.text.ToUtf8(), YWaveformTables::Name(i));
        EXPECT_EQ(content.formatFlags, 25);
        EXPECT_EQ(content.borderX, 8);
        EXPECT_EQ(content.borderY, 8);
        ASSERT_EQ(content.image.kind, YLabelImage::kBitmap);
        EXPECT_EQ(content.image.position, YLabelImage::kAbove);
        const auto* icon = static_cast<const YBitmap*>(content.image.source);
        ASSERT_NE(icon, nullptr);
        ASSERT_EQ(icon->GetWidth(), 61);
        ASSERT_EQ(icon->GetHeight(), 41);
        const YBitmap want = YSignalTypeIcons::MakeSignalTypeIcon(YWaveformTables::Shape(i), 61, 41, colour);
        int32_t differing = 0;
        for (int32_t y = 0; y < 41; ++y)
            for (int32_t x = 0; x < 61; ++x) differing += icon->At(x, y) != want.At(x, y);
        EXPECT_EQ(differing, 0);
        first.push_back(icon);
    }
    editor->ShowSignalTypeMenu();
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(YLabelContent::Of(editor->SignalTypeMenu->GetItem(i)->label).image.source, first[size_t(i)])
            << "kept: " << i;
}

// The harmonics page: the graphs edit the generator's spectrum over its
// count, which is held to 1..256; a count change rebuilds the n + 1 marks;
// a bar edit commits with one change event.
TEST_F(YSignalGeneratorEditorTests, TheHarmonicsPageEditsTheSpectrum) {
    YSignalGenerator& g = editor->GetGenerator();
    EXPECT_EQ(editor->HarmonicGraphs.magnitudes.values, g.editedSpectrum.magnitudes);
    EXPECT_EQ(editor->HarmonicGraphs.phases.values, g.editedSpectrum.phases);
    EXPECT_EQ(editor->HarmonicGraphs.magnitudes.count, &g.harmonicCount);
    EXPECT_EQ(size_t(editor->HarmonicGraphs.marks.GetCount()), size_t(g.harmonicCount + 1));
    // Each bar graph fills the width: no zoom bars, its name at its left.
    for (const auto& [graphEditor, name] : {std::pair{editor->HarmonicGraphs.magnitudesEditor, "Level"},
                                            std::pair{editor->HarmonicGraphs.phasesEditor, "Phase"}}) {
        ASSERT_NE(graphEditor, nullptr);
        graphEditor->LayoutPlotArea();
        EXPECT_FALSE(graphEditor->zoomerX->Has(YControlFlag::Visible)) << name;
        EXPECT_FALSE(graphEditor->zoomerY->Has(YControlFlag::Visible)) << name;
        const YStatic* label = nullptr;
        for (int32_t i = 0; i < graphEditor->GetChildCount(); ++i)
            if (graphEditor->GetChild(i)->GetId() == YString::Static("GraphName"))
                label = dynamic_cast<const YStatic*>(graphEditor->GetChild(i));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->GetLabel().GetText().ToUtf8(), name);
    }
    for (const auto& [stored, held] : {std::pair{0, 1}, std::pair{300, 256}, std::pair{12, 12}}) {
        g.harmonicCount = stored;
        editor->OnHarmonicCountChanged();
        EXPECT_EQ(g.harmonicCount, held) << stored;
        EXPECT_EQ(size_t(editor->HarmonicGraphs.marks.GetCount()), size_t(held + 1)) << stored;
    }
    const int32_t before = changes.count;
    g.editedSpectrum.magnitudes[3] = 0.75f;
    YHarmonicBarRecord record{nullptr, &editor->HarmonicGraphs.magnitudes, 3};
    editor->HarmonicGraphs.magnitudes.changeEvent.ExecuteImmediately(record);
    EXPECT_EQ(g.activeSpectrum.magnitudes[3], 0.75f) << "committed";
    EXPECT_EQ(changes.count, before + 1);
}

// "signalgeneratoreditor" in a description builds the real editor (the
// stand-in before the installation), with its id, also in a registry built
// afresh.
TEST_F(YSignalGeneratorEditorTests, TheDescriptionElementBuildsTheEditor) {
    YXMLItem element(YString::Static("signalgeneratoreditor"));
    YVariant id;
    id.SetText(YString::Static("osc"));
    element.SetAttribute(YHashedString("id"), id);
    auto build = [&] {
        YGUIElementCreator* creator = YGUIElementRegistry::Get().Find(element);
        EXPECT_NE(creator, nullptr);
        const int32_t before = window->GetChildCount();
        if (creator) creator->Create(*window, element, false);
        EXPECT_EQ(window->GetChildCount(), before + 1);
        return window->GetChild(window->GetChildCount() - 1);
    };
    YControl* standIn = build();
    EXPECT_EQ(dynamic_cast<YSignalGeneratorEditor*>(standIn), nullptr) << "the stand-in until installed";
    InstallGeneratorEditorElements();
    InstallGeneratorEditorElements();
    auto* built = dynamic_cast<YSignalGeneratorEditor*>(build());
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->GetId().ToUtf8(), "osc");
    EXPECT_NE(built->Viewer, nullptr);
    YGlobalRegistry::Get().GetElementRegistrySlot().reset();
    EXPECT_NE(dynamic_cast<YSignalGeneratorEditor*>(build()), nullptr)
        << "a rebuilt registry keeps the editor";
}

// The editor's edits reach the generator's own events (the knob's setting,
// the phase, a harmonic with its index) once each; a refresh request from
// elsewhere shows a mode changed behind the editor's back.
TEST_F(YSignalGeneratorEditorTests, EditsRaiseTheGeneratorsEventsAndRefreshesFollowIt) {
    YSignalGenerator& g = editor->GetGenerator();
    struct Heard : YEventReceiver {
        void On(YGeneratorSettingRecord* r) { calls.push_back(r->index); }
        std::vector<int32_t> calls;
    } shape, smooth, phase, magnitude, harmonicPhase;
    g.shapeChanged.ConnectMethod(&shape, &Heard::On);
    g.smoothnessChanged.ConnectMethod(&smooth, &Heard::On);
    g.phaseChanged.ConnectMethod(&phase, &Heard::On);
    g.magnitudeChanged.ConnectMethod(&magnitude, &Heard::On);
    g.harmonicPhaseChanged.ConnectMethod(&harmonicPhase, &Heard::On);
    for (YControl* control :
         {static_cast<YControl*>(editor->ShapeKnob), static_cast<YControl*>(editor->SmoothKnob)})
        ExecuteOnChange(*control);
    YInputEvent e;
    e.Type = kLeftDoubleClick;
    editor->Viewer->OnEvent(e);
    YHarmonicBarRecord bar{nullptr, &editor->HarmonicGraphs.magnitudes, 5};
    editor->HarmonicGraphs.magnitudes.changeEvent.ExecuteImmediately(bar);
    bar = {nullptr, &editor->HarmonicGraphs.phases, 7};
    editor->HarmonicGraphs.phases.changeEvent.ExecuteImmediately(bar);
    EXPECT_EQ(shape.calls, std::vector<int32_t>{-1});
    EXPECT_EQ(smooth.calls, std::vector<int32_t>{-1});
    EXPECT_EQ(phase.calls, std::vector<int32_t>{-1});
    EXPECT_EQ(magnitude.calls, std::vector<int32_t>{5});
    EXPECT_EQ(harmonicPhase.calls, std::vector<int32_t>{7});

    g.mode = YSignalGenerator::kHarmonicsMode;
    EXPECT_TRUE(editor->NormalPage->Has(YControlFlag::Visible));
    YShapeChangeRecord request{nullptr, &g};
    g.refreshRequested.ExecuteImmediately(request);
    EXPECT_TRUE(editor->HarmonicsPage->Has(YControlFlag::Visible));
    EXPECT_FALSE(editor->ConvertButton->Has(YControlFlag::Enabled));
}

// The Step panel's Edit: a window on the generator's own sequence; a second
// click closes (destroys) it, a third builds a new one. The window's edits
// reach the generator's step events and its table, and one change event of
// the editor follows each.
TEST_F(YSignalGeneratorEditorTests, TheStepEditButtonTogglesAFreshStepWindow) {
    YSignalGenerator& g = editor->GetGenerator();
    Press(editor->StepEditButton);
    ASSERT_NE(editor->StepWindow, nullptr);
    EXPECT_TRUE(editor->StepWindow->Has(YControlFlag::Shown));
    YStepSequenceEditor* first = editor->StepWindow.get();
    EXPECT_EQ(first->Graph.Count, &g.steps.count);

    struct Heard : YEventReceiver {
        void On(YGeneratorSettingRecord* r) { calls.push_back(r->index); }
        std::vector<int32_t> calls;
    } values;
    g.stepValueChanged.ConnectMethod(&values, &Heard::On);
    g.edited.stepDepth = 1;
    g.edited.stepLevels[2] = 0.25;
    const int32_t before = changes.count;
    YStepRecord step{nullptr, &first->Graph, 2};
    first->Graph.StepChanged.ExecuteImmediately(step);
    EXPECT_EQ(values.calls, std::vector<int32_t>{2});
    EXPECT_EQ(g.active.stepLevels[2], 0.25) << "committed";
    EXPECT_EQ(changes.count, before + 1);

    Press(editor->StepEditButton);
    EXPECT_EQ(editor->StepWindow, nullptr);
    Press(editor->StepEditButton);
    ASSERT_NE(editor->StepWindow, nullptr);
    EXPECT_TRUE(editor->StepWindow->Has(YControlFlag::Shown));
}

// The adapter renders through the generator's own step rendering.
TEST(YGeneratorStepSourceTests, RendersAsTheGeneratorDoes) {
    YSignalGenerator g;
    YGeneratorStepSource source(g);
    double levels[32];
    for (int32_t i = 0; i < 32; ++i) levels[i] = i % 3 == 0 ? 0.5 : -0.75;
    std::vector<float> got(8192), want(8192);
    source.RenderStepSequence(levels, 5, got.data(), 1.0);
    YGeneratorSettings settings = g.edited;
    std::copy(std::begin(levels), std::end(levels), settings.stepLevels);
    YStepSequence sequence = g.steps;
    sequence.count = 5;
    sequence.Render(settings, want.data(), 1.0);
    EXPECT_EQ(got, want);
    EXPECT_EQ(source.StepTypes(), g.steps.types);
    EXPECT_EQ(&source.StepQuantization(), &g.steps.quantization);
}

// The generator's presets: the caption's bar and the Presets and Randomize
// buttons of both pages; a loaded preset brings the settings back, shows
// them and ends in one change event; Randomize mixes the presets.
TEST_F(YSignalGeneratorEditorTests, TheGeneratorsPresetsLoadIntoTheEditor) {
    YSignalGenerator& g = editor->GetGenerator();
    ASSERT_NE(editor->Presets, nullptr);
    YPresetManager& presets = editor->Presets->GetCollection();
    EXPECT_EQ(presets.GetPresetType(), YString::Static("YSignalGenerator"));
    std::vector<std::string> items;
    for (int32_t i = 0; i < editor->GetItemCount(); ++i) items.push_back(editor->GetItem(i)->id.ToUtf8());
    for (const char* id : {"Random", "Presets", "Previous", "Next", "Copy", "Paste"})
        EXPECT_NE(std::find(items.begin(), items.end(), id), items.end()) << id;
    for (size_t i = 0; i < editor->PresetButtons.size(); ++i) {
        ASSERT_NE(editor->PresetButtons[i], nullptr) << i;
        EXPECT_EQ(editor->PresetButtons[i]->GetId().ToUtf8(), i % 2 == 0 ? "Presets" : "Randomize");
    }
    const auto pageOf = [&](YControl* control) {
        while (control && control != editor->NormalPage && control != editor->HarmonicsPage)
            control = control->GetParent();
        return control;
    };
    EXPECT_EQ(pageOf(editor->PresetButtons[1]), editor->NormalPage);
    EXPECT_EQ(pageOf(editor->PresetButtons[2]), editor->HarmonicsPage);

    g.edited.shapePosition = 3;
    g.edited.smoothness = 0.25;
    ASSERT_TRUE(presets.AddPreset(YString::Static("Three")));
    g.edited.shapePosition = 9;
    g.edited.smoothness = 0.75;
    ASSERT_TRUE(presets.AddPreset(YString::Static("Nine")));
    g.edited.shapePosition = 12;
    ASSERT_TRUE(presets.LoadListedPreset(0));
    EXPECT_EQ(g.edited.shapePosition, 3);
    EXPECT_EQ(g.active.smoothness, 0.25) << "rendered";
    EXPECT_EQ(changes.count, 1);

    Press(editor->PresetButtons[1]);
    EXPECT_GE(g.edited.shapePosition, 3);
    EXPECT_LE(g.edited.shapePosition, 9);
    EXPECT_EQ(changes.count, 2);
}

// The window state keeps the generator's settings under "value" and a
// restore renders them; an editor that is its own window without sub-control
// state keeps none.
TEST_F(YSignalGeneratorEditorTests, TheWindowStateKeepsTheGeneratorsSettings) {
    YSignalGenerator& g = editor->GetGenerator();
    g.edited.shapePosition = 11;
    g.steps.count = 12;
    YXMLItem state;
    editor->WriteWindowState(state);
    ASSERT_NE(state.FindSubItem(YString::Static("value")), nullptr);
    g.edited.shapePosition = 2;
    g.steps.count = 8;
    editor->RestoreWindowState(state);
    EXPECT_EQ(g.edited.shapePosition, 11);
    EXPECT_EQ(g.active.shapePosition, 11) << "committed";
    EXPECT_EQ(g.steps.count, 12);

    // A damaged custom sample refuses the stored settings whole.
    YXMLItem& sample =
        state.FindSubItem(YString::Static("value"))->GetOrAddSubItem(YString::Static("CustomSample"));
    const float raw[4] = {1, 2, 3, 4};
    YXMLBinaryValue::Set(sample, raw, sizeof raw, false);
    YVariant flac;
    flac.SetInt8(1);
    sample.SetAttribute(YHashedString("flac"), flac);
    // The step count has no control of its own: only the refused store
    // could change it.
    g.steps.count = 8;
    editor->RestoreWindowState(state);
    EXPECT_EQ(g.steps.count, 8);

    YSignalGeneratorEditor own(gui.Context(), YString::Static("own"));
    ASSERT_TRUE(own.IsRoot());
    own.Clear(YControlFlag::SaveSubControlState);
    YXMLItem none;
    own.WriteWindowState(none);
    EXPECT_EQ(none.FindSubItem(YString::Static("value")), nullptr);
    own.RestoreWindowState(state);
    EXPECT_EQ(own.GetGenerator().edited.shapePosition, 5);
}

// The update rule: a generator whose assignable owner listens to its
// deferred update is not committed by an edit; the edits before the next
// tick post one update. Harmonic bars still render at once.
TEST_F(YSignalGeneratorEditorTests, AnAssignableOwnerGetsOneDeferredUpdate) {
    struct Owner : YEventReceiver, YSignalGeneratorOwner {
        void OnUpdate(YShapeChangeRecord* record) {
            CommitDeferredUpdate(*static_cast<YSignalGenerator*>(record->generator));
        }
        YAutomatable* GetSettingParameter(Setting) noexcept override { return nullptr; }
        void CommitDeferredUpdate(YSignalGenerator& generator) override {
            ++updates;
            generator.CommitPending();
            generator.UpdateTable();
        }
        int32_t updates = 0;
    } owner;
    YSignalGenerator& g = editor->GetGenerator();
    g.owner = &owner;
    g.deferredUpdate.ConnectMethod(&owner, &Owner::OnUpdate);
    editor->OnQuickShape(13);
    editor->OnQuickShape(11);
    EXPECT_EQ(g.active.shapePosition, 5) << "left to the owner";
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(g.deferredUpdate.PendingCount(), 1);
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(owner.updates, 1);
    EXPECT_EQ(g.active.shapePosition, 11);

    g.assignable = false;
    editor->OnQuickShape(1);
    EXPECT_EQ(g.active.shapePosition, 1) << "not assignable: at once";
    EXPECT_EQ(g.deferredUpdate.PendingCount(), 0);
    g.owner = nullptr;
}

// The knobs carry their help; the editor's help entry is its own help with
// the registry's generator text, and nothing without a help of its own.
TEST_F(YSignalGeneratorEditorTests, TheKnobsAndTheEditorCarryTheirHelp) {
    struct Case {
        YKnob* knob;
        const char* start;
    };
    for (const Case& c : {Case{editor->ShapeKnob, "<name>Shape</name> controls the main shape"},
                          Case{editor->CustomKnob, "<name>Custom</name> controls the amount of the custom"},
                          Case{editor->StepKnob, "<name>Step</name> controls the amount of the step"},
                          Case{editor->SmoothKnob, "<name>Smooth</name> controls the amount of smoothing."}})
        EXPECT_EQ(c.knob->help.ToUtf8().rfind(c.start, 0), 0u) << c.start;
    YXMLItem none(YString::Static("item"));
    editor->GetHelpEntry(none);
    EXPECT_FALSE(none.HasAttribute(YHashedString("info")));
    editor->SetHelp(YString::Static("The generator."));
    YXMLItem entry(YString::Static("item"));
    editor->GetHelpEntry(entry);
    ASSERT_TRUE(entry.HasAttribute(YHashedString("info")));
    EXPECT_EQ(entry.GetAttribute().GetString().ToUtf8().rfind("The generator.", 0), 0u);
}

namespace {

YControl* FindEditorChild(YControl& control, const char* id) {
    if (control.GetId() == YString::FromUtf8(id)) return &control;
    for (int32_t i = 0; i < control.GetChildCount(); ++i)
        if (YControl* found = FindEditorChild(*control.GetChild(i), id)) return found;
    return nullptr;
}

} // namespace

// Settings changed outside the editor: each of the eight sources raises its
// own event, and the editor shows the change (here its pages follow a mode
// switched behind its back). The step values' event follows a preset load
// and a restored state, the harmonics' event is posted once per tick.
TEST_F(YSignalGeneratorEditorTests, ChangesMadeElsewhereRaiseTheirEventsAndShowInTheEditor) {
    YSignalGenerator& g = editor->GetGenerator();
    for (int32_t i = 0; i < YSignalGenerator::kChangeSourceCount; ++i) {
        g.mode = i % 2 == 0 ? YSignalGenerator::kHarmonicsMode : YSignalGenerator::kShapeMode;
        g.NotifyChangedElsewhere(YSignalGenerator::ChangeSource(i));
        EXPECT_EQ(editor->HarmonicsPage->Has(YControlFlag::Visible), i % 2 == 0) << i;
        EXPECT_EQ(editor->ConvertButton->Has(YControlFlag::Enabled), i % 2 != 0) << i;
    }
    // A count changed elsewhere: the scale marks follow it.
    g.harmonicCount = 12;
    g.NotifyChangedElsewhere(YSignalGenerator::kPresetLoaded);
    EXPECT_EQ(editor->HarmonicGraphs.marks.GetCount(), 13);
    g.mode = YSignalGenerator::kShapeMode;
    editor->Refresh();

    struct Heard : YEventReceiver {
        void On(YShapeChangeRecord* r) {
            ++count;
            EXPECT_TRUE(r && r->generator);
        }
        int32_t count = 0;
    };
    std::array<Heard, YSignalGenerator::kChangeSourceCount> heard;
    for (size_t i = 0; i < heard.size(); ++i) g.changedElsewhere[i].ConnectMethod(&heard[i], &Heard::On);
    Heard steps, harmonics;
    g.stepValuesChanged.ConnectMethod(&steps, &Heard::On);
    g.harmonicsChanged.ConnectMethod(&harmonics, &Heard::On);

    YPresetManager& presets = editor->Presets->GetCollection();
    ASSERT_TRUE(presets.AddPreset(YString::Static("One")));
    YXMLItem state(YString::Static("state"));
    editor->WriteWindowState(state);
    Press(editor->AdvancedButton);
    Press(editor->StepEditButton);
    Press(editor->CustomEditButton);
    Press(editor->GeneratorButton);
    ASSERT_TRUE(editor->AdvancedWindow && editor->StepWindow && editor->CustomShapeWindow &&
                editor->HarmonicsWindow);
    struct Case {
        const char* what;
        YSignalGenerator::ChangeSource source;
        std::function<void()> act;
        int32_t stepEvents;
    };
    const Case cases[] = {
        {"preset", YSignalGenerator::kPresetLoaded, [&] { ASSERT_TRUE(presets.LoadListedPreset(0)); }, 1},
        {"state", YSignalGenerator::kStateRestored, [&] { editor->RestoreWindowState(state); }, 1},
        {"advanced", YSignalGenerator::kAdvancedSettings,
         [&] {
             YControl* depth = FindEditorChild(*editor->AdvancedWindow, "Depth");
             ASSERT_NE(depth, nullptr);
             ExecuteOnChange(*depth);
         },
         0},
        {"harmonics", YSignalGenerator::kHarmonicsGenerator,
         [&] { editor->HarmonicsWindow->Regenerate(true); }, 0},
        {"steps", YSignalGenerator::kStepSequence, [&] { editor->StepWindow->Apply(); }, 0},
        {"custom shape", YSignalGenerator::kCustomShape, [&] { ExecuteOnChange(*editor->CustomShapeWindow); },
         0},
        {"sample", YSignalGenerator::kCustomSample, [&] { editor->AdvancedWindow->OnClearSample(); }, 0},
        {"random", YSignalGenerator::kRandomized, [&] { editor->OnRandomize(); }, 0},
    };
    for (const Case& c : cases) {
        for (Heard& h : heard) h.count = 0;
        steps.count = 0;
        c.act();
        for (int32_t i = 0; i < YSignalGenerator::kChangeSourceCount; ++i)
            EXPECT_EQ(heard[size_t(i)].count, i == c.source ? 1 : 0) << c.what << " source " << i;
        EXPECT_EQ(steps.count, c.stepEvents) << c.what;
    }
    // The harmonics window and Random posted their event; one post per tick.
    EXPECT_EQ(g.harmonicsChanged.PendingCount(), 1);
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(harmonics.count, 1);
}

// The generator of a modulator's shape: the shape owns it, and its four
// setting parameters sit on the knobs. Knob edits move the parameters (the
// host hears them) and leave the commit and render to one deferred update
// that the shape runs; a parameter set from outside repaints its knob.
TEST_F(YSignalGeneratorEditorTests, AModulatorShapeOwnsTheKnobsParametersAndTheUpdate) {
    YSignalGenerator g;
    YModulatorShape shape;
    shape.Setup(g, YString::Static("Shape"), false);
    ASSERT_EQ(g.owner, &shape);
    auto* shaped = new YSignalGeneratorEditor(window, YString::Static("shaped"), g);
    struct Case {
        YKnob* knob;
        YGeneratorParameter* parameter;
        double normalized;
    };
    const Case cases[] = {{shaped->ShapeKnob, &shape.shape, 0.6},
                          {shaped->CustomKnob, &shape.customMorph, 0.5},
                          {shaped->StepKnob, &shape.stepSequencer, 0.25},
                          {shaped->SmoothKnob, &shape.smoothness, 0.75}};
    const std::vector<float> before(g.GetTable(), g.GetTable() + YSignalGenerator::kTableSize);
    for (const Case& c : cases) {
        EXPECT_EQ(FindAttachedValue(*c.knob), c.parameter);
        c.knob->GetValue()->SetNormalized(c.normalized);
        ExecuteOnChange(*c.knob);
        EXPECT_NEAR(c.parameter->GetValueNormalized(), c.normalized, 1e-9);
        EXPECT_NEAR(c.parameter->GetNormalized(), c.normalized, 1e-9) << "the audio side's value too";
    }
    EXPECT_EQ(g.deferredUpdate.PendingCount(), 1) << "four edits, one update";
    EXPECT_TRUE(std::equal(before.begin(), before.end(), g.GetTable())) << "nothing rendered yet";
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(g.active.shapePosition, 9);
    EXPECT_EQ(g.active.smoothness, 0.75);
    EXPECT_EQ(g.renderNeeded.load(), 0) << "the shape rendered the table";
    EXPECT_FALSE(std::equal(before.begin(), before.end(), g.GetTable()));

    // A parameter set from outside reaches its knob through the binding,
    // which goes with the editor.
    const int32_t listeners = shape.smoothness.changed.HandlerCount();
    EXPECT_GE(listeners, 1);
    shape.smoothness.SetNormalizedChecked(0.125);
    EXPECT_NEAR(shaped->SmoothKnob->GetValue()->GetNormalized(), 0.125, 1e-9);
    delete shaped;
    EXPECT_EQ(shape.smoothness.changed.HandlerCount(), listeners - 1);
    shape.smoothness.SetNormalizedChecked(0.5);
}

// The step sequencer window is the generator editor's "SignalGenerator_
// StepSequencer" with its help, and has presets of its own where the preset
// library is installed: the caption's Random button, the presets bar and the
// clipboard bar; a copy pasted back restores the steps. Its random buttons
// carry the randomize icon.
TEST_F(YSignalGeneratorEditorTests, TheStepWindowHasItsOwnPresets) {
    YDialogPresetBars::InstallShared();
    YSignalGenerator& g = editor->GetGenerator();
    Press(editor->StepEditButton);
    ASSERT_NE(editor->StepWindow, nullptr);
    YStepSequenceEditor& w = *editor->StepWindow;
    EXPECT_EQ(w.GetId().ToUtf8(), "SignalGenerator_StepSequencer");
    EXPECT_NE(w.help.ToUtf8().find("step sequencer editor"), std::string::npos);
    std::vector<std::string> items;
    for (int32_t i = 0; i < w.GetItemCount(); ++i) items.push_back(w.GetItem(i)->id.ToUtf8());
    for (const char* id : {"Random", "Presets", "Copy", "Paste"})
        EXPECT_NE(std::find(items.begin(), items.end(), id), items.end()) << id;
    auto* bars = dynamic_cast<YDialogPresetBars*>(YDialogPresetService::Installed());
    ASSERT_NE(bars, nullptr);
    YPresetManager* collection = bars->GetCollection(w);
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(collection->GetPresetType().ToUtf8(), "YStepSequence");
    g.steps.count = 5;
    g.edited.stepLevels[3] = 0.5;
    YInProcessClipboard clipboard;
    ASSERT_TRUE(collection->ClipboardCopy(clipboard, false));
    g.steps.count = 9;
    g.edited.stepLevels[3] = -0.25;
    ASSERT_TRUE(collection->ClipboardPaste(clipboard));
    EXPECT_EQ(g.steps.count, 5);
    EXPECT_EQ(g.edited.stepLevels[3], 0.5);
    const int32_t randomize = FindStandardIcon(YString::Static("randomize"));
    for (const char* id : {"RandomValues", "RandomShapes"}) {
        YButton* button = nullptr;
        for (int32_t i = 0; i < w.GetChildCount() && !button; ++i)
            if (w.GetChild(i)->GetId() == YString::FromUtf8(id))
                button = dynamic_cast<YButton*>(w.GetChild(i));
        ASSERT_NE(button, nullptr) << id;
        const YLabelImage& image = YLabelContent::Of(*button->GetLabelRef()).image;
        EXPECT_EQ(image.kind, YLabelImage::kIcon) << id;
        EXPECT_EQ(image.index, randomize) << id;
    }
    editor->StepWindow.reset();
    YDialogPresetService::Install(nullptr);
}
