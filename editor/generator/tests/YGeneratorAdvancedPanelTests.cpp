#include "editor/generator/YGeneratorAdvancedPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/YColor.h"
#include "editor/generator/YGeneratorPresetBars.h"
#include "editor/generator/YSignalGeneratorEditor.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YCheckBox.h"
#include "gui/controls/YKnob.h"
#include "gui/controls/YStaticControls.h"
#include "gui/core/OpenGLWindowPainter.h"
#include "gui/core/YDialogServices.h"
#include "gui/core/YExecuteOnChange.h"
#include "gui/core/YSwitchItem.h"
#include "gui/dialogs/YFileList.h"
#include "gui/dialogs/YFileSelectionWindow.h"
#include "gui/dialogs/YFileSelector.h"
#include "gui/graph/YEnvelopeEditorGraph.h"
#include "gui/style/YTexturedStyle.h"
#include "io/streams/YFileStream.h"
#include "io/xml/YXMLBinaryValue.h"
#include "io/xml/YXMLItem.h"
#include "platform/X11TestInput.h"
#include "plugin/generator/YSignalGenerator.h"
#include "presets/YPresetManager.h"
#include "testing/YBuiltInStylePack.h"
#include "testing/YDialogTestSupport.h"
#include "testing/YRecordingWindowSystem.h"

namespace YGeneratorAdvancedPanelTestsDetail {

struct Counter : YEventReceiver {
    void OnChange(YControlRecord*) { ++changes; }
    void OnSetting(YGeneratorSettingRecord* record) { indices.push_back(record->index); }
    int32_t changes = 0;
    std::vector<int32_t> indices;
};

// What an item's caption button does on a click: the state, then the
// item's changed event with the owner as sender.
void ClickItem(YControl& owner, YSwitchItem& item) {
    item.SetState(!item.GetState());
    YSwitchItemRecord record{nullptr, &owner, &item};
    item.changed.ExecuteImmediately(record);
}

YControl* FindById(YControl& control, const char* id) {
    if (control.GetId() == YString::FromUtf8(id)) return &control;
    for (int32_t i = 0; i < control.GetChildCount(); ++i)
        if (YControl* found = FindById(*control.GetChild(i), id)) return found;
    return nullptr;
}

class YGeneratorAdvancedPanelTests : public ::testing::Test {
protected:
    void SetUp() override {
        window = new YControl(gui.Context(), YString::Static("window"));
        gui.OpenWindow(window, {100, 100}, {700, 400});
        window->Clear(YControlFlag::AutoSaveState);
        editor = new YSignalGeneratorEditor(window, YString::Static("generator"));
        editor->controlEvents[YControl::kChangeEvent].ConnectMethod(&editorEvents, &Counter::OnChange);
    }
    void TearDown() override { delete window; }
    YGeneratorAdvancedPanel& Open() {
        editor->OnAdvanced();
        EXPECT_NE(editor->AdvancedWindow, nullptr);
        editor->AdvancedWindow->controlEvents[YControl::kChangeEvent].ConnectMethod(&panelEvents,
                                                                                    &Counter::OnChange);
        return *editor->AdvancedWindow;
    }

    YRecordingGUIFixture gui;
    YControl* window = nullptr;
    YSignalGeneratorEditor* editor = nullptr;
    Counter editorEvents, panelEvents;
};

// A mono 16-bit PCM WAV file of samples at 48 kHz.
void WriteWave(const std::string& path, const std::vector<int16_t>& samples) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = uint32_t(samples.size() * 2);
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(48000);
    u32(96000);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    out.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(bytes));
}

class RecordingErrors : public YDialogServices {
public:
    RecordingErrors() { previous = Install(this); }
    ~RecordingErrors() override { Install(previous); }
    void ShowErrorBox(YControl&, const YString& text) override { errors.push_back(text.ToUtf8()); }
    std::vector<std::string> errors;
    YDialogServices* previous = nullptr;
};

} // namespace YGeneratorAdvancedPanelTestsDetail

using namespace YGeneratorAdvancedPanelTestsDetail;

// The Advanced button builds the window once and then toggles the same one.
TEST_F(YGeneratorAdvancedPanelTests, TheAdvancedButtonTogglesOneWindow) {
    ASSERT_NE(editor->AdvancedButton, nullptr);
    // It fills its own panel of the normal page's row, above the preset
    // buttons, and says what the window holds.
    YControl* panel = editor->AdvancedButton->GetParent();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetId().ToUtf8(), "Advanced");
    bool onNormalPage = false;
    for (YControl* up = panel; up; up = up->GetParent())
        onNormalPage = onNormalPage || up == editor->NormalPage;
    EXPECT_TRUE(onNormalPage);
    EXPECT_EQ(editor->PresetButtons[0]->GetParent(), panel);
    EXPECT_EQ(
        editor->AdvancedButton->help.ToUtf8().rfind("<name>Advanced</name> button displays an additional "
                                                    "window with more advanced settings for post-processing",
                                                    0),
        0u);
    YGeneratorAdvancedPanel& window = Open();
    EXPECT_TRUE(window.IsVisibleInTree());
    editor->OnAdvanced();
    ASSERT_EQ(editor->AdvancedWindow.get(), &window);
    EXPECT_FALSE(window.IsVisibleInTree());
    editor->OnAdvanced();
    ASSERT_EQ(editor->AdvancedWindow.get(), &window);
    EXPECT_TRUE(window.IsVisibleInTree());
}

// Values outside their ranges are clamped and written back; the fundamental
// starts at 100 %, Scale above 10 comes back to 10, a harmonic above 1 to 1.
TEST_F(YGeneratorAdvancedPanelTests, OutOfRangeValuesAreClampedIntoTheGenerator) {
    YSignalGenerator& g = editor->GetGenerator();
    g.edited.postScale = 12;
    g.edited.harmonics[0] = 1.5;
    g.edited.harmonicPhases[6] = -0.25;
    Open();
    EXPECT_EQ(g.fundamental, 1);
    EXPECT_EQ(g.edited.postScale, 10);
    EXPECT_EQ(g.edited.harmonics[0], 1);
    EXPECT_EQ(g.edited.harmonicPhases[6], 0);
}

// Depth and Clear sample follow the sample-loaded flag; Clear takes the
// sample out and tells the editor once.
TEST_F(YGeneratorAdvancedPanelTests, TheSampleControlsFollowTheLoadedSample) {
    YSignalGenerator& g = editor->GetGenerator();
    {
        YGeneratorAdvancedPanel& panel = Open();
        for (YControl* control : panel.SampleControls) EXPECT_FALSE(control->IsEffectivelyEnabled());
    }
    editor->AdvancedWindow.reset();
    std::vector<float> ramp(YSignalGenerator::kTableSize);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i) / float(ramp.size());
    g.SetCustomSample(ramp.data());
    ASSERT_TRUE(g.customSamplePresent);
    YGeneratorAdvancedPanel& panel = Open();
    for (YControl* control : panel.SampleControls) EXPECT_TRUE(control->IsEffectivelyEnabled());
    panel.OnClearSample();
    EXPECT_FALSE(g.customSamplePresent);
    for (YControl* control : panel.SampleControls) EXPECT_FALSE(control->IsEffectivelyEnabled());
    EXPECT_EQ(panelEvents.changes, 1);
    EXPECT_EQ(editorEvents.changes, 1);
}

// A harmonic's buttons fire the generator's harmonic events with the index
// of the harmonic counted from 2; Depth fires the custom sample's depth
// event (not the custom shape's) and does not re-render; a switch writes the
// generator and re-renders.
TEST_F(YGeneratorAdvancedPanelTests, EditsReachTheGeneratorAndItsEvents) {
    YSignalGenerator& g = editor->GetGenerator();
    Counter generatorEvents, shapeDepth;
    g.harmonicPhaseChanged.ConnectMethod(&generatorEvents, &Counter::OnSetting);
    g.magnitudeChanged.ConnectMethod(&generatorEvents, &Counter::OnSetting);
    g.sampleDepthChanged.ConnectMethod(&generatorEvents, &Counter::OnSetting);
    g.customDepthChanged.ConnectMethod(&shapeDepth, &Counter::OnSetting);
    YGeneratorAdvancedPanel& panel = Open();

    YControl* phase8 = FindById(panel, "8phase");
    YControl* amplitude3 = FindById(panel, "3");
    ASSERT_NE(phase8, nullptr);
    ASSERT_NE(amplitude3, nullptr);
    ExecuteOnChange(*phase8);
    ExecuteOnChange(*amplitude3);
    ExecuteOnChange(*FindById(panel, "Depth"));
    EXPECT_EQ(generatorEvents.indices, (std::vector<int32_t>{6, 1, -1}));
    EXPECT_TRUE(shapeDepth.indices.empty());
    EXPECT_EQ(panelEvents.changes, 3);
    EXPECT_EQ(editorEvents.changes, 3);

    const float before = g.GetTable()[YSignalGenerator::kTableSize / 4];
    auto* invert = dynamic_cast<YCheckBox*>(FindById(panel, "Invert"));
    ASSERT_NE(invert, nullptr);
    invert->Toggle();
    EXPECT_TRUE(g.invert);
    EXPECT_NEAR(g.GetTable()[YSignalGenerator::kTableSize / 4], -before, 1e-5);
    EXPECT_NE(before, 0);

    // Each knob and Invert fire the generator's event of their setting.
    struct Case {
        const char* id;
        YEvent<YGeneratorSettingRecord>* event;
    };
    for (const Case& c :
         {Case{"Skew", &g.skewChanged}, Case{"FullSkew", &g.fullSkewChanged}, Case{"Halve", &g.halveChanged},
          Case{"Offset", &g.postAddChanged}, Case{"Scale", &g.postScaleChanged},
          Case{"Phase", &g.phaseChanged}, Case{"Invert", &g.invertChanged}}) {
        Counter fired;
        c.event->ConnectMethod(&fired, &Counter::OnSetting);
        YControl* control = FindById(panel, c.id);
        ASSERT_NE(control, nullptr) << c.id;
        if (auto* box = dynamic_cast<YCheckBox*>(control))
            box->Toggle();
        else
            ExecuteOnChange(*control);
        EXPECT_EQ(fired.indices, (std::vector<int32_t>{-1})) << c.id;
        c.event->Disconnect(&fired);
    }
}

// The Settings switches apply what they switch (the table renders it) and
// raise no change event of the panel; Invert also fires its own event.
TEST_F(YGeneratorAdvancedPanelTests, TheSettingsSwitchesOnlyApply) {
    YSignalGenerator& g = editor->GetGenerator();
    YGeneratorAdvancedPanel& panel = Open();
    struct Case {
        const char* id;
        bool* setting;
    };
    for (const Case& c : {Case{"Normalize", &g.normalize}, Case{"Crossfading", &g.interpolateShapeChanges},
                          Case{"Interpolate10", &g.interpolate10}, Case{"Invert", &g.invert}}) {
        auto* box = dynamic_cast<YCheckBox*>(FindById(panel, c.id));
        ASSERT_NE(box, nullptr) << c.id;
        const bool before = *c.setting;
        box->Toggle();
        EXPECT_NE(*c.setting, before) << c.id;
    }
    EXPECT_EQ(panelEvents.changes, 0);
    EXPECT_EQ(editorEvents.changes, 0);
}

// The window as a user sees it beside an editor whose window has the
// product's built-in style of its own: the tool window takes its owner's
// style, so its background is the editor window's and its labels are in the
// style's text colour (screenshot GeneratorAdvancedPanel.png).
TEST(YGeneratorAdvancedPanelOnScreen, TheWindowShowsItsPanelsInItsEditorsStyle) {
    using namespace YDialogTest;
    YX11TestHost host{900, 600};
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YControlsTest::YStyledGUI gui;
    auto* neon = new YTexturedStyle;
    auto library = LoadBuiltInStylePack();
    neon->SetResources(std::move(library));
    neon->LoadSettings(YXMLItem());
    neon->LoadDefinition(&gui.module);
    std::unique_ptr<YStyleBase> owned(neon);

    auto* root = new YControl(gui.module.GetContextControl(), YString::Static("window"));
    root->OpenWindow(nullptr, YString::Static("editor"), false, {}, {640, 420}, true);
    root->SetStyle(neon);
    root->size = {640, 420};
    auto* editor = new YSignalGeneratorEditor(root, YString::Static("generator"));
    editor->size = {640, 420};
    editor->Clear(YControlFlag::GrowToMinimal);
    editor->GetGenerator().shapeTransformEnable = true;
    ASSERT_TRUE(root->SetHostParent(host.Window()));
    root->ShowWindow();
    host.Pump(300);
    editor->OnAdvanced();
    ASSERT_NE(editor->AdvancedWindow, nullptr);
    YGeneratorAdvancedPanel& panel = *editor->AdvancedWindow;
    panel.UpdateLayout();
    panel.InvalidateControl();
    host.Pump(300);
    EXPECT_EQ(panel.GetStyle(), neon) << "the owner's style, not the module's";
    EXPECT_GT(panel.size.x, 299);
    EXPECT_NE(FindById(panel, "PostProcessing"), nullptr);
    EXPECT_GT(panel.TransformGraph->size.y, 100) << "the open Transformations panel shows its graphs";
    const YBitmap editorPicture = CaptureWindow(host, *root);
    const YBitmap picture = CaptureWindow(host, panel);
    host.SaveScreenshot(editorPicture, "GeneratorAdvancedPanelOwner");
    host.SaveScreenshot(picture, "GeneratorAdvancedPanel");
    // The panels fill their column: no empty band between the columns.
    for (const auto& [column, ids] :
         {std::pair{"Left", std::vector<const char*>{"Settings", "CustomSample", "Shape"}},
          std::pair{"Right", std::vector<const char*>{"Harmonics", "PostProcessing"}}}) {
        const YControl* side = FindById(panel, column);
        ASSERT_NE(side, nullptr) << column;
        for (const char* id : ids) {
            const YControl* inner = FindById(panel, id);
            ASSERT_NE(inner, nullptr) << id;
            EXPECT_EQ(inner->position.x, 0) << id;
            EXPECT_EQ(inner->size.x, side->size.x) << id;
        }
    }
    // Both windows wear the style's window frame, the editor's under the
    // style's veil while its tool window is open, and the panels fill the
    // tool window with the style's dark background, not an unpainted white.
    YBitmap frame(1, 1);
    frame.At(0, 0) = picture.At(1, picture.GetHeight() - 2);
    YDrawerToYBitmap veil(&frame);
    veil.SetClipRect({0, 0, 0, 0});
    const uint32_t veilColour = root->GetStyleInstance().GetVeilColor().GetValue();
    ASSERT_NE(veilColour >> 24, 0u);
    veil.FillRectangle({0, 0, 0, 0}, veilColour, YMixingMode::AlphaBlend);
    EXPECT_EQ(frame.At(0, 0) | 0xFF000000u, editorPicture.At(1, editorPicture.GetHeight() - 2) | 0xFF000000u);
    std::map<uint32_t, int64_t> counts;
    for (int32_t y = 0; y < picture.GetHeight(); ++y)
        for (int32_t x = 0; x < picture.GetWidth(); ++x) ++counts[picture.At(x, y) | 0xFF000000u];
    const YColor background(std::max_element(counts.begin(), counts.end(), [](const auto& x, const auto& y) {
                                return x.second < y.second;
                            })->first);
    EXPECT_LT(std::max({background.GetRed(), background.GetGreen(), background.GetBlue()}), 0x60)
        << std::hex << background.GetValue();
    // A switch's label is drawn as light grey text on the dark panel, right
    // of the one box the style paints. (Matching the style's text colour
    // exactly counted the box the control drew beside the style's.)
    YControl* label = FindById(panel, "Normalize");
    ASSERT_NE(label, nullptr);
    const auto origin = [&](const YControl* control) {
        YPoint at{};
        for (const YControl* c = control; c && c != &panel; c = c->GetParent())
            at = {at.x + c->position.x, at.y + c->position.y};
        return at;
    };
    const auto isText = [](YColor p) {
        const int32_t high = std::max({p.GetRed(), p.GetGreen(), p.GetBlue()});
        const int32_t low = std::min({p.GetRed(), p.GetGreen(), p.GetBlue()});
        return high >= 0x68 && high - low <= 0x18;
    };
    const YPoint at = origin(label);
    int32_t textPixels = 0;
    for (int32_t y = at.y; y < at.y + label->size.y; ++y)
        for (int32_t x = at.x + label->clientRect.x1; x < at.x + label->size.x; ++x)
            textPixels += isText(YColor(picture.At(x, y)));
    EXPECT_GT(textPixels, 20);
    // The style paints the check box's box and mark; the control's own
    // paint draws only its label (it drew a second, filled box at the
    // start of its client area, beside the style's).
    auto* normalize = dynamic_cast<YCheckBox*>(label);
    ASSERT_NE(normalize, nullptr);
    {
        YBitmap own(label->size.x, label->size.y);
        const uint32_t black = 0xFF000000u;
        own.Fill(&black);
        {
            YDrawerToYBitmap target(&own);
            PaintContextDrawer drawer(&target, label, {}, label->size.x, label->size.y);
            normalize->Paint(drawer);
        }
        const int32_t side = std::min(int32_t(label->clientRect.Height()), 10);
        const int32_t top = label->clientRect.y1 + (int32_t(label->clientRect.Height()) - side) / 2;
        int32_t drawn = 0;
        for (int32_t y = top; y < top + side; ++y)
            for (int32_t x = label->clientRect.x1; x < label->clientRect.x1 + side; ++x)
                drawn += (own.At(x, y) & 0xFFFFFFu) != 0;
        EXPECT_LT(drawn, side * side / 2) << "the control filled a box of its own";
    }
    // Load sample and Clear sample sit side by side, as wide bars, under the
    // sample's Depth (a left band once stacked them into one square column).
    {
        YControl* depth = FindById(panel, "Depth");
        YControl* load = FindById(panel, "Load");
        YControl* clear = FindById(panel, "Clear");
        ASSERT_TRUE(depth && load && clear);
        EXPECT_TRUE(load->IsVisibleInTree() && clear->IsVisibleInTree());
        const YPoint d = origin(depth), l = origin(load), c = origin(clear);
        EXPECT_EQ(l.y, c.y);
        EXPECT_LT(l.x + load->size.x, c.x + 1);
        EXPECT_GE(l.y, d.y + depth->size.y);
        for (const YControl* b : {load, clear}) EXPECT_GT(b->size.x, 2 * b->size.y);
    }
    // Each knob's caption sits above its dial and its value text below it:
    // no row of the knob holds both dial (accent) and text (grey) pixels.
    for (const char* id : {"Phase", "Depth", "Offset"}) {
        YControl* knob = FindById(panel, id);
        ASSERT_NE(knob, nullptr) << id;
        const YPoint k = origin(knob);
        int32_t shared = 0, dialRows = 0, textRows = 0;
        for (int32_t y = k.y; y < k.y + knob->size.y; ++y) {
            bool dial = false, text = false;
            for (int32_t x = k.x; x < k.x + knob->size.x; ++x) {
                const YColor p(picture.At(x, y));
                dial |= std::min(p.GetGreen(), p.GetBlue()) > p.GetRed() + 0x40;
                text |= isText(p);
            }
            shared += dial && text;
            dialRows += dial;
            textRows += text;
        }
        EXPECT_GT(dialRows, 10) << id;
        EXPECT_GT(textRows, 10) << id;
        EXPECT_EQ(shared, 0) << id << ": the texts overlap the dial";
    }
    // The style's knob element paints each knob whole; the knob's own
    // drawing, meant for styles without one, adds nothing (it drew a second
    // knob beside the style's, over the caption).
    auto* phase = dynamic_cast<YKnob*>(FindById(panel, "Phase"));
    ASSERT_NE(phase, nullptr);
    YBitmap own(phase->size.x, phase->size.y);
    const uint32_t black = 0xFF000000u;
    own.Fill(&black);
    {
        YDrawerToYBitmap target(&own);
        PaintContextDrawer drawer(&target, phase, {}, phase->size.x, phase->size.y);
        phase->Paint(drawer);
    }
    EXPECT_FALSE(YControlsTest::Differs(own, {0, 0, own.GetWidth() - 1, own.GetHeight() - 1}, black));
    // A press on the value text below the dial asks for text entry, one on
    // the dial drags.
    EXPECT_TRUE(phase->IsTextEntryPoint({phase->size.x / 2, phase->size.y - 2}));
    EXPECT_FALSE(phase->IsTextEntryPoint({phase->size.x / 2, phase->size.y / 2}));
    delete editor->AdvancedWindow.release();
    delete root;
}

// With both transformations off the Transformations panel starts collapsed;
// switching one on enables it in the generator, tells the editor and leaves
// the panel collapsed. The Post-processing caption items write their flags.
TEST_F(YGeneratorAdvancedPanelTests, TheCaptionItemsSwitchTheGeneratorsFlags) {
    YSignalGenerator& g = editor->GetGenerator();
    YGeneratorAdvancedPanel& panel = Open();
    ASSERT_NE(panel.Transformations, nullptr);
    EXPECT_TRUE(panel.Transformations->IsCollapsed());
    ASSERT_EQ(panel.TransformGraph->GetItemCount(), 1);
    YSwitchItem* enable = panel.TransformGraph->GetItem(0);
    EXPECT_EQ(enable->id, YString::Static("Enable"));
    ClickItem(*panel.TransformGraph, *enable);
    EXPECT_TRUE(g.shapeTransformEnable);
    EXPECT_FALSE(g.amplitudeTransformEnable);
    EXPECT_TRUE(panel.Transformations->IsCollapsed());
    EXPECT_EQ(panelEvents.changes, 1);
    EXPECT_EQ(editorEvents.changes, 1);

    YControl* post = FindById(panel, "PostProcessing");
    ASSERT_NE(post, nullptr);
    ASSERT_EQ(post->GetItemCount(), 2);
    EXPECT_EQ(post->GetItem(0)->id, YString::Static("Wrap"));
    ASSERT_EQ(post->GetItem(1)->id, YString::Static("Enable"));
    ClickItem(*post, *post->GetItem(1));
    EXPECT_TRUE(g.edited.postEnable);
    EXPECT_TRUE(g.active.postEnable) << "committed";
    EXPECT_EQ(panelEvents.changes, 2);
}

// Transformations on at build: the panel starts open.
TEST_F(YGeneratorAdvancedPanelTests, AnEnabledTransformationStartsOpen) {
    editor->GetGenerator().amplitudeTransformEnable = true;
    EXPECT_FALSE(Open().Transformations->IsCollapsed());
}

// "Show position" is offered only for a generator with a position source and
// edits the one flag every generator shares; it renders nothing.
TEST_F(YGeneratorAdvancedPanelTests, ShowPositionNeedsAPositionAndSwitchesTheSharedFlag) {
    YSignalGenerator& g = editor->GetGenerator();
    EXPECT_EQ(FindById(Open(), "Position"), nullptr) << "no position source";
    editor->AdvancedWindow.reset();
    g.position.store(0.25);
    YGeneratorAdvancedPanel& panel = Open();
    auto* show = dynamic_cast<YCheckBox*>(FindById(panel, "Position"));
    ASSERT_NE(show, nullptr);
    bool& shared = YSignalGenerator::ShowHighlightPosition();
    const bool before = shared;
    show->Toggle();
    EXPECT_NE(shared, before);
    YSignalGenerator other;
    EXPECT_EQ(&YSignalGenerator::ShowHighlightPosition(), &shared) << "one flag for all";
    show->Toggle();
    EXPECT_EQ(shared, before);
    EXPECT_EQ(panelEvents.changes, 0) << "a display flag, not an edit of the generator";
}

// The panel's own presets: a saved preset brings the advanced settings
// back, the sample controls follow the preset's sample, and the load tells
// the editor once.
TEST_F(YGeneratorAdvancedPanelTests, ItsPresetsStoreTheAdvancedSettings) {
    YSignalGenerator& g = editor->GetGenerator();
    YGeneratorAdvancedPanel& panel = Open();
    ASSERT_NE(panel.Presets, nullptr);
    YPresetManager& presets = panel.Presets->GetCollection();
    EXPECT_EQ(presets.GetPresetType(), YString::Static("YOscillator_AdvancedSettings"));
    for (const char* id : {"Random", "Presets", "Copy", "Paste"}) {
        bool found = false;
        for (int32_t i = 0; i < panel.GetItemCount(); ++i)
            found = found || panel.GetItem(i)->id.ToUtf8() == id;
        EXPECT_TRUE(found) << id;
    }

    std::vector<float> ramp(YSignalGenerator::kTableSize);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i) / float(ramp.size());
    g.SetCustomSample(ramp.data());
    g.edited.sampleDepth = 0.5;
    g.edited.skew = 0.25;
    g.edited.harmonics[6] = -0.5;
    ASSERT_TRUE(presets.AddPreset(YString::Static("Warped")));
    g.ClearCustomSample();
    g.edited.sampleDepth = 0;
    g.edited.skew = 0;
    g.edited.harmonics[6] = 0;
    panel.UpdateSampleControls();
    const int32_t before = panelEvents.changes;

    ASSERT_TRUE(presets.LoadListedPreset(0));
    EXPECT_EQ(g.edited.skew, 0.25);
    EXPECT_EQ(g.active.skew, 0.25) << "committed";
    EXPECT_EQ(g.edited.harmonics[6], -0.5);
    EXPECT_TRUE(g.customSamplePresent);
    EXPECT_NEAR(g.GetCustomSample()[4096], 0.5, 1e-3);
    for (YControl* control : panel.SampleControls) EXPECT_TRUE(control->IsEffectivelyEnabled());
    EXPECT_EQ(panelEvents.changes, before + 1);

    // A damaged sample refuses the whole preset with its message.
    RecordingErrors errors;
    YXMLItem damaged(YString::Static("preset"));
    YXMLItem& sample = damaged.GetOrAddSubItem(YString::Static("CustomSample"));
    const float raw[4] = {1, 2, 3, 4};
    YXMLBinaryValue::Set(sample, raw, sizeof raw, false);
    YVariant flac;
    flac.SetInt8(1);
    sample.SetAttribute(YHashedString("flac"), flac);
    damaged.GetOrAddSubItem(YString::Static("Operations")).SetAttribute(YHashedString("Skew"), [] {
        YVariant v;
        v.SetDouble(-0.75);
        return v;
    }());
    EXPECT_FALSE(presets.LoadPresetItem(damaged));
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(errors.errors[0], "Could not load FLAC file.");
    EXPECT_EQ(g.edited.skew, 0.25) << "nothing changed";
    EXPECT_NEAR(g.GetCustomSample()[4096], 0.5, 1e-3);
    EXPECT_EQ(panelEvents.changes, before + 1);
}

// Load sample through the file window on screen: a period of a sine becomes
// the custom sample and enables its controls; a file without samples is
// refused with the loader's message and keeps the sample; Cancel changes
// nothing.
TEST(YGeneratorAdvancedPanelOnScreen, LoadSampleTakesAFileThroughTheFileWindow) {
    using namespace YDialogTest;
    YX11TestHost host{900, 600};
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    CallerWindow window(host, YPoint{640, 420});
    auto* editor = window.Place(new YSignalGeneratorEditor(window.root, YString::Static("generator")), {0, 0},
                                {640, 420});
    ASSERT_TRUE(window.Show());
    RecordingErrors errors;
    const std::string folder = window.gui.folder.Path() + "/samples";
    std::filesystem::create_directories(folder);
    std::vector<int16_t> sine(4800);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = int16_t(std::lround(16384 * std::sin(2 * M_PI * double(i) / double(sine.size()))));
    WriteWave(folder + "/period.wav", sine);
    WriteWave(folder + "/empty.wav", {});

    editor->OnAdvanced();
    ASSERT_NE(editor->AdvancedWindow, nullptr);
    YGeneratorAdvancedPanel& panel = *editor->AdvancedWindow;
    Counter panelEvents;
    panel.controlEvents[YControl::kChangeEvent].ConnectMethod(&panelEvents, &Counter::OnChange);
    YSignalGenerator& g = editor->GetGenerator();

    using Driver = DialogDriver<YFileSelectionWindow>;
    std::string caption, windowId;
    const auto choose = [&](const char* name) -> std::vector<Driver::Step> {
        return {Driver::WaitFor([](YFileSelectionWindow& w) { return w.Has(YControlFlag::LaidOut); }),
                [&](YFileSelectionWindow& w) {
                    caption = w.GetCaptionLabel().GetText().ToUtf8();
                    windowId = w.GetId().ToUtf8();
                    w.GoToPath(YString::FromUtf8(folder.c_str()), false);
                },
                Driver::WaitFor([name](YFileSelectionWindow& w) {
                    return w.GetSelector().GetList().FindEntry(YString::FromUtf8(name)) >= 0;
                }),
                [name](YFileSelectionWindow& w) {
                    w.SelectFileName(YString::FromUtf8(name), false);
                    w.CloseWithConfirmation(1);
                }};
    };
    {
        Driver driver(choose("period.wav"));
        // The button's click arrives through the pending queue.
        panel.LoadButton->Click();
        YPendingEventQueue::Global().ExecuteAll();
        EXPECT_FALSE(driver.gaveUp);
    }
    EXPECT_EQ(caption, "Load a custom sample");
    EXPECT_EQ(windowId, "File_AudioFileAnalysis");
    ASSERT_TRUE(g.customSamplePresent);
    for (const auto& [at, level] : {std::pair{2048, 0.5}, std::pair{6144, -0.5}, std::pair{0, 0.0}})
        EXPECT_NEAR(g.GetCustomSample()[at], level, 2e-3) << at;
    for (YControl* control : panel.SampleControls) EXPECT_TRUE(control->IsEffectivelyEnabled());
    EXPECT_EQ(panelEvents.changes, 1);
    EXPECT_TRUE(errors.errors.empty());

    {
        Driver driver(choose("empty.wav"));
        panel.OnLoadSample();
        EXPECT_FALSE(driver.gaveUp);
    }
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(errors.errors[0], "Error loading file \"" + folder + "/empty.wav\".");
    EXPECT_TRUE(g.customSamplePresent);
    EXPECT_NEAR(g.GetCustomSample()[2048], 0.5, 2e-3) << "the previous sample stays";
    EXPECT_EQ(panelEvents.changes, 1);

    {
        Driver driver({Driver::WaitFor([](YFileSelectionWindow& w) { return w.Has(YControlFlag::LaidOut); }),
                       [](YFileSelectionWindow& w) { w.CloseWithConfirmation(2); }});
        panel.OnLoadSample();
        EXPECT_FALSE(driver.gaveUp);
    }
    EXPECT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(panelEvents.changes, 1);
}

namespace YGeneratorAdvancedPanelTestsDetail {

// The advanced window of an editor in the product's built-in style, open on
// screen beside its editor.
struct BuiltInStyleWindow {
    BuiltInStyleWindow() {
        neon->SetResources(LoadBuiltInStylePack());
        neon->LoadSettings(YXMLItem());
        neon->LoadDefinition(&gui.module);
        root = new YControl(gui.module.GetContextControl(), YString::Static("window"));
        root->OpenWindow(nullptr, YString::Static("editor"), false, {}, {640, 420}, true);
        root->SetStyle(neon);
        root->size = {640, 420};
        editor = new YSignalGeneratorEditor(root, YString::Static("generator"));
        editor->size = {640, 420};
        editor->Clear(YControlFlag::GrowToMinimal);
    }
    ~BuiltInStyleWindow() {
        editor->AdvancedWindow.reset();
        delete root;
    }
    bool Open() {
        if (!root->SetHostParent(host.Window())) return false;
        root->ShowWindow();
        host.Pump(300);
        editor->OnAdvanced();
        if (!editor->AdvancedWindow) return false;
        panel = editor->AdvancedWindow.get();
        panel->UpdateLayout();
        host.Pump(300);
        return true;
    }
    // An XTest click at the middle of a control of the advanced window,
    // apart from the one before by more than the double-click time.
    void Click(const YControl& control) {
        host.Pump(600);
        const YPoint at{panel->position.x + control.totalPosition.x + control.size.x / 2,
                        panel->position.y + control.totalPosition.y + control.size.y / 2};
        X11TestInput::MoveTo(host.Display(), host.Display().Root(), at.x, at.y);
        host.Pump(50);
        host.Button(1, true);
        host.Pump(50);
        host.Button(1, false);
        host.Pump(100);
    }

    YX11TestHost host{900, 600};
    YControlsTest::YStyledGUI gui;
    YTexturedStyle* neon = new YTexturedStyle;
    std::unique_ptr<YStyleBase> owned{neon};
    YControl* root = nullptr;
    YSignalGeneratorEditor* editor = nullptr;
    YGeneratorAdvancedPanel* panel = nullptr;
};

YSwitchItem* ItemOf(YControl& control, const char* id) {
    for (int32_t i = 0; i < control.GetItemCount(); ++i)
        if (control.GetItem(i)->id == YString::FromUtf8(id)) return control.GetItem(i);
    return nullptr;
}

} // namespace YGeneratorAdvancedPanelTestsDetail

// Under the built-in style every Enable switch is a button in its panel's
// caption band that stays usable while it has the panel's controls off:
// XTest clicks switch Post-processing off, on and off again, and its knobs
// follow. The collapsed Transformations panel keeps its caption band across
// the window, a double click opens it, and each graph shows its caption and
// its own Enable switch (screenshots GeneratorAdvancedCollapsed.png and
// GeneratorAdvancedSwitched.png).
TEST(YGeneratorAdvancedPanelOnScreen, TheEnableSwitchesWorkByMouseUnderTheBuiltInStyle) {
    BuiltInStyleWindow w;
    ASSERT_TRUE(w.host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    ASSERT_TRUE(w.Open());
    YGeneratorAdvancedPanel& panel = *w.panel;
    YSignalGenerator& g = w.editor->GetGenerator();
    Counter changes;
    panel.controlEvents[YControl::kChangeEvent].ConnectMethod(&changes, &Counter::OnChange);
    const auto until = [&](const std::function<bool()>& condition) {
        w.host.Pump(3000, condition);
        return condition();
    };

    YControl* post = FindById(panel, "PostProcessing");
    ASSERT_NE(post, nullptr);
    YSwitchItem* postEnable = ItemOf(*post, "Enable");
    ASSERT_TRUE(postEnable && postEnable->button);
    YControl* offset = FindById(*post, "Offset");
    ASSERT_NE(offset, nullptr);
    EXPECT_FALSE(g.edited.postEnable);
    EXPECT_FALSE(offset->IsEffectivelyEnabled());
    EXPECT_TRUE(postEnable->button->IsEffectivelyEnabled()) << "the switch disabled its own button";
    for (const bool on : {true, false, true}) {
        w.Click(*postEnable->button);
        ASSERT_TRUE(until([&] { return g.edited.postEnable == on; })) << on;
        EXPECT_EQ(g.active.postEnable, on) << "committed";
        EXPECT_EQ(offset->IsEffectivelyEnabled(), on);
        EXPECT_TRUE(postEnable->button->IsEffectivelyEnabled());
    }
    EXPECT_EQ(changes.changes, 3);

    YPanel& transformations = *panel.Transformations;
    ASSERT_TRUE(transformations.IsCollapsed());
    EXPECT_TRUE(transformations.IsVisibleInTree());
    EXPECT_GT(transformations.size.x, panel.size.x * 9 / 10) << "collapsed out of sight";
    EXPECT_GT(transformations.size.y, 10);
    w.host.SaveScreenshot(YDialogTest::CaptureWindow(w.host, panel), "GeneratorAdvancedCollapsed");
    const YPoint caption{panel.position.x + transformations.totalPosition.x + transformations.size.x / 2,
                         panel.position.y + transformations.totalPosition.y + 6};
    X11TestInput::MoveTo(w.host.Display(), w.host.Display().Root(), caption.x, caption.y);
    w.host.Pump(50);
    for (int32_t i = 0; i < 2; ++i) {
        w.host.Button(1, true);
        w.host.Button(1, false);
    }
    ASSERT_TRUE(until([&] { return !transformations.IsCollapsed(); })) << "a double click opens it";
    w.host.Pump(200);
    for (YEnvelopeEditorGraph* graph : {panel.TransformGraph, panel.AmplitudeGraph}) {
        YSwitchItem* enable = ItemOf(*graph, "Enable");
        ASSERT_TRUE(enable && enable->button);
        EXPECT_GT(enable->button->size.y, 0) << "no caption band for the graph's switch";
        EXPECT_TRUE(enable->button->IsVisibleInTree());
        EXPECT_FALSE(graph->GraphEditor->IsEffectivelyEnabled());
    }
    w.Click(*ItemOf(*panel.AmplitudeGraph, "Enable")->button);
    ASSERT_TRUE(until([&] { return g.amplitudeTransformEnable; }));
    EXPECT_TRUE(panel.AmplitudeGraph->GraphEditor->IsEffectivelyEnabled());
    EXPECT_FALSE(g.shapeTransformEnable);
    EXPECT_EQ(changes.changes, 4);
    w.host.Pump(200);
    w.host.SaveScreenshot(YDialogTest::CaptureWindow(w.host, panel), "GeneratorAdvancedSwitched");
}
