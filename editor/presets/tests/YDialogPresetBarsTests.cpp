#include "editor/presets/YDialogPresetBars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/YRandom.h"
#include "dsp/YTunerPitchAnalysis.h"
#include "editor/presets/YPresetWindow.h"
#include "editor/presets/YPresetsBar.h"
#include "graphics/YFont.h"
#include "gui/controls/YCheckBox.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/YKnob.h"
#include "gui/core/YWindowsModule.h"
#include "gui/dialogs/YColorBox.h"
#include "gui/dialogs/YColorButton.h"
#include "gui/dialogs/YColorField.h"
#include "gui/dialogs/YTunerDisplay.h"
#include "gui/dialogs/YTunerSettingsWindow.h"
#include "gui/style/YCaptionButtons.h"
#include "gui/style/YStyleWindowElement.h"
#include "gui/style/YTexturedStyle.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YFileStream.h"
#include "io/xml/YXMLItem.h"
#include "platform/X11TestInput.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetWindowModel.h"
#include "testing/YBuiltInStylePack.h"
#include "testing/YDialogTestSupport.h"
#include "testing/YPresetTestClient.h"
#include "testing/YX11TestHost.h"

namespace YDialogPresetBarsTestsDetail {

using namespace YDialogTest;

YString T(const char* text) {
    return YString::ConstructAnsi(text);
}

// The item of the owner with the id: a presets bar item, or one of the
// owner's own (the colour box's "Random" shares the bar's id).
YSwitchItem* Item(const YControl& owner, const char* id, bool barItem) {
    for (int32_t i = 0; i < owner.GetItemCount(); ++i) {
        YSwitchItem* item = owner.GetItem(i);
        if (item->id == T(id) && (dynamic_cast<YPresetBarItem*>(item) != nullptr) == barItem) return item;
    }
    return nullptr;
}

void Click(YSwitchItem* item) {
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->click);
    item->click(*item);
}

YControl* FindById(YControl& control, const char* id) {
    if (control.GetId() == id) return &control;
    for (int32_t i = 0; i < control.GetChildCount(); ++i)
        if (YControl* found = FindById(*control.GetChild(i), id)) return found;
    return nullptr;
}

// The window's caption shows its whole title beside the bars' items (the
// tuner's narrow window cut "Tuner settings" to "Tune").
void ExpectWholeTitle(YControl& window) {
    const auto* record = static_cast<const YCaptionButtons*>(window.FindService(YCaptionButtons::kTag));
    ASSERT_TRUE(record && record->panel) << window.caption.ToUtf8();
    auto& instance = dynamic_cast<YTexturedStyle&>(window.GetStyleInstance());
    const YStyleCaptionElement* element = instance.GetCaptionElement(window.controlType, window.captionType);
    ASSERT_NE(element, nullptr);
    EXPECT_GE(record->panel->textArea->size.x,
              instance.GetFont(element->captionfont, nullptr).GetTextWidth(window.caption))
        << window.caption.ToUtf8();
}

// A calling window embedded in the test host, in the built-in style (whose
// windows show the bars in their caption), with the presets in a
// temporary home.
struct Fixture {
    Fixture() {
        YDialogPresetService::Install(&service);
        YFont::InitializeLibrary();
        auto* style = new YTexturedStyle;
        style->SetResources(LoadBuiltInStylePack());
        style->LoadSettings(YXMLItem());
        module.InitializeGUI(nullptr, style);
        root = new YControl(module.GetContextControl(), T("caller"));
        root->size = {200, 100};
        root->Clear(YControlFlag::AutoSaveState);
    }
    ~Fixture() {
        delete root;
        YDialogPresetService::Install(nullptr);
    }
    bool Show() {
        root->CreateNativeWindow(T("caller"), false, {}, root->size, nullptr, true);
        if (!root->SetHostParent(host.Window())) return false;
        root->ShowWindow();
        root->Relayout();
        host.Pump(200);
        return true;
    }
    // A real click at the middle of an item's caption button; it arrives
    // with the next events (no pumping here: inside a driver's step that
    // would run the next steps).
    void ClickButton(YSwitchItem* item) {
        ASSERT_NE(item, nullptr);
        ASSERT_NE(item->button, nullptr) << item->id.ToUtf8() << ": the style shows it in the caption";
        YControl& b = *item->button;
        YControl& w = *b.GetRoot();
        X11TestInput::MoveTo(host.Display(), host.Display().Root(),
                             w.position.x + b.totalPosition.x + b.size.x / 2,
                             w.position.y + b.totalPosition.y + b.size.y / 2);
        host.Button(1, true);
        host.Button(1, false);
    }

    YX11TestHost host{200, 100};
    YPresetTestFolders folders;
    YDialogPresetBars service;
    YWindowsModule module;
    YControl* root = nullptr;
};

// Inside the colour editor's modal loop: two colours stored as "ycolor"
// presets, the bar's arrows and its random preset load them (the button
// follows), the box's own Random items draw new colours (alpha kept, or
// drawn too), and a preset without a colour changes nothing.
TEST(YDialogPresetBarsScreenTests, TheColourEditorStoresLoadsAndDrawsColours) {
    Fixture f;
    ASSERT_TRUE(f.host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    ASSERT_TRUE(f.Show());
    auto* button = new YColorSelectButton(f.root, T("colour"));
    button->SetColor(0xFF000000u);
    constexpr uint32_t kBlue = 0xFF2040C0u, kOrange = 0x80FF8000u;
    std::vector<uint32_t> randoms;
    DialogDriver<YColorBox> driver({
        DialogDriver<YColorBox>::WaitFor([](YColorBox& box) { return box.Has(YControlFlag::LaidOut); }),
        [&](YColorBox& box) {
            YPresetManager* presets = f.service.GetCollection(box);
            ASSERT_NE(presets, nullptr);
            EXPECT_EQ(presets->GetPresetType().ToUtf8(), "ycolor");
            EXPECT_NE(Item(box, "Copy", true), nullptr) << "with the clipboard bar";
            box.SetColor(kBlue, true, false);
            ASSERT_TRUE(presets->AddPreset(T("Blue")));
            box.SetColor(kOrange, true, false);
            ASSERT_TRUE(presets->AddPreset(T("Orange")));
            box.SetColor(0xFFFFFFFFu, true, false);
            EXPECT_NE(Item(box, "Random", false)->button, nullptr) << "the Random item is a caption button";
            f.ClickButton(Item(box, "Next", true));
        },
        DialogDriver<YColorBox>::WaitFor([&](YColorBox& box) { return box.GetColor() == kBlue; }),
        [&](YColorBox& box) {
            EXPECT_EQ(box.GetHexField().GetText().ToUtf8(), "2040c0ff");
            EXPECT_EQ(box.GetPreviousSwatch().color, 0xFF000000u) << "a load keeps the starting colour";
        },
        DialogDriver<YColorBox>::WaitFor([&](YColorBox&) { return button->GetColor() == kBlue; }),
        [&](YColorBox& box) {
            Click(Item(box, "Next", true));
            EXPECT_EQ(box.GetColor(), kOrange);
            EXPECT_EQ(box.GetComponent(YColorBox::kAlpha), 0x80);
            Click(Item(box, "Previous", true));
            EXPECT_EQ(box.GetColor(), kBlue);
            for (int32_t i = 0; i < 4; ++i) {
                Click(Item(box, "Random", true));
                EXPECT_TRUE(box.GetColor() == kBlue || box.GetColor() == kOrange)
                    << std::hex << box.GetColor();
            }
            // Random keeps the alpha; Random with alpha draws it as the first of four steps.
            box.SetColor(kOrange, true, false);
            GlobalRandom.Seed(12345);
            YRandom copy;
            copy.Seed(12345);
            Click(Item(box, "Random", false));
            copy.NextRaw();
            const uint32_t b = copy.NextRaw() & 0xFF, g = copy.NextRaw() & 0xFF, r = copy.NextRaw() & 0xFF;
            EXPECT_EQ(box.GetColor(), 0x80000000u | r << 16 | g << 8 | b);
            randoms.push_back(box.GetColor());
            Click(Item(box, "RandomizeWithAlpha", false));
            const uint32_t a2 = copy.NextRaw() & 0xFF, b2 = copy.NextRaw() & 0xFF, g2 = copy.NextRaw() & 0xFF,
                           r2 = copy.NextRaw() & 0xFF;
            EXPECT_EQ(box.GetColor(), a2 << 24 | r2 << 16 | g2 << 8 | b2);
            randoms.push_back(box.GetColor());
            // The sliders and the hex field show the drawn colour.
            EXPECT_EQ(box.GetComponent(YColorBox::kRed), int32_t(r2));
            EXPECT_EQ(box.ComponentsColor(), box.GetColor());

            // A damaged preset: no colour, nothing applied.
            YXMLItem empty(T("preset"));
            EXPECT_FALSE(box.LoadPreset(empty));
            EXPECT_EQ(box.GetColor(), randoms.back());
        },
        DialogDriver<YColorBox>::WaitFor([&](YColorBox&) { return button->GetColor() == randoms.back(); }),
        [&](YColorBox& box) {
            f.host.SaveScreenshot(CaptureWindow(f.host, box), "ColorEditorPresets");
            ExpectWholeTitle(box);
            box.CloseWithResult(1);
        },
    });
    EXPECT_EQ(button->ShowColorEditor(), 1);
    EXPECT_FALSE(driver.gaveUp);
    EXPECT_EQ(driver.next, driver.steps.size());
    EXPECT_EQ(button->GetColor(), randoms.back());

    // The presets are the type's: a second editor steps through the same two.
    YColorBox other(f.root, T("other"), YValueLink<uint32_t>());
    Click(Item(other, "Next", true));
    EXPECT_EQ(other.GetColor(), kBlue);
    // The preset list shows each colour as a swatch beside its name.
    YPresetWindowModel model(*f.service.GetCollection(other));
    model.Refresh();
    std::vector<std::pair<std::string, uint32_t>> swatches;
    for (const YPresetRow& row : model.GetRows()) {
        EXPECT_TRUE(row.hasSwatch) << row.label.ToUtf8();
        swatches.emplace_back(row.label.ToUtf8(), row.swatch);
    }
    EXPECT_EQ(swatches,
              (std::vector<std::pair<std::string, uint32_t>>{{"Blue", kBlue}, {"Orange", kOrange}}));
    {
        YPresetWindowHolder holder;
        ASSERT_TRUE(ShowPresetsWindow(holder, *f.service.GetCollection(other), *f.root, false));
        f.host.Pump(500);
        f.host.SaveScreenshot(CaptureWindow(f.host, *holder.Get()), "ColorPresetSwatches");
        holder.Close();
    }
    delete button;
    EXPECT_EQ(f.service.GetBar(other) != nullptr, true);
}

// The tuner settings window keeps the whole record as "TunerSettings"
// presets: the arrows and the random preset load one, the tracker, the
// analyser and every control take it, and a damaged preset loads clamped.
TEST(YDialogPresetBarsScreenTests, TheTunerSettingsLoadClampedIntoTheAnalysisAndTheControls) {
    Fixture f;
    ASSERT_TRUE(f.host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    ASSERT_TRUE(f.Show());
    YTunerPitchTracker tracker;
    YPolyTunerAnalyzer analyzer;
    tracker.SetSampleRate(48000);
    analyzer.SetSampleRate(48000);
    auto* display = new YTunerDisplay(f.root, T("Tuner"), &analyzer, &tracker);
    display->size = {200, 100};
    YPitchDetectionSettings& settings = *display->Settings;
    YInputEvent right;
    right.Type = kRightDown;
    display->OnEvent(right);
    ASSERT_NE(display->SettingsWindow, nullptr);
    YTunerSettingsWindow& window = *display->SettingsWindow;
    YPresetManager* presets = f.service.GetCollection(window);
    ASSERT_NE(presets, nullptr);
    EXPECT_EQ(presets->GetPresetType().ToUtf8(), "TunerSettings");

    settings.BaseFrequency = 432;
    settings.PitchDetectionMode = 1;
    settings.Note[0] = 28;
    ASSERT_TRUE(presets->AddPreset(T("Bass at 432")));
    settings.BaseFrequency = 446;
    settings.PitchDetectionMode = 2;
    settings.HighAccuracy = false;
    settings.Note[0] = -1;
    ASSERT_TRUE(presets->AddPreset(T("Bright")));
    // A preset from a damaged file: every value out of range (and no
    // "HighAccuracy": off).
    presets->ChangeIndex([](YXMLItem& root) {
        YXMLItem& item = root.AddSubItem(T("preset"));
        const auto set = [&](const char* key, const char* text) {
            YVariant v;
            v.SetText(T(text));
            item.SetAttribute(YHashedString::Copied(key), v);
        };
        set("name", "Damaged");
        YVariant nan;
        nan.SetDouble(std::nan(""));
        item.SetAttribute(YHashedString::Copied("BaseFrequency"), nan);
        set("HarmonicCount", "99");
        set("PitchDetectionMode", "Sideways");
        set("Note0", "1000");
        set("MinFrequency", "-5");
        return true;
    });

    const auto shown = [&](const char* id) {
        auto* control = dynamic_cast<YValueControl*>(FindById(window, id));
        EXPECT_NE(control, nullptr) << id;
        return control ? control->GetValue()->GetDisplayText().ToUtf8() : std::string();
    };
    struct Case {
        const char* item;
        double base;
        int32_t mode, note0;
        bool highAccuracy;
        const char* modeText;
        const char* note0Text;
    };
    for (const Case& c : {Case{"Next", 432, 1, 28, true, "Spectrum", "28 (E1)"},
                          Case{"Next", 446, 2, -1, false, "Loudest frequency", "Off"},
                          Case{"Next", 440, 0, 127, false, "Robust", "127 (G9)"},
                          Case{"Previous", 446, 2, -1, false, "Loudest frequency", "Off"}}) {
        Click(Item(window, c.item, true));
        EXPECT_EQ(settings.BaseFrequency, c.base) << c.item << c.base;
        EXPECT_EQ(settings.PitchDetectionMode, c.mode) << c.base;
        EXPECT_EQ(settings.Note[0], c.note0) << c.base;
        EXPECT_EQ(settings.HighAccuracy, c.highAccuracy) << c.base;
        EXPECT_EQ(shown("PitchDetectionMode"), c.modeText) << c.base;
        EXPECT_EQ(shown("Note1"), c.note0Text) << c.base;
        auto* accuracy = dynamic_cast<YCheckBox*>(FindById(window, "HighAccuracy"));
        ASSERT_NE(accuracy, nullptr);
        EXPECT_EQ(accuracy->GetState(), c.highAccuracy ? 1 : 0) << c.base;
        EXPECT_TRUE(settings.HarmonicCount >= 2 && settings.HarmonicCount <= 8);
        EXPECT_GE(settings.MinFrequency, 1.0);
        // The analyser's string targets follow the loaded record.
        const double target = c.note0 < 0 ? -1.0 : c.base * std::pow(2.0, (c.note0 - 69) / 12.0);
        EXPECT_NEAR(analyzer.GetTargetFrequency(0), target, 1e-6) << c.base;
    }
    for (int32_t i = 0; i < 6; ++i) {
        Click(Item(window, "Random", true));
        EXPECT_TRUE(settings.BaseFrequency >= 400 && settings.BaseFrequency <= 480) << settings.BaseFrequency;
        EXPECT_TRUE(settings.BaseFrequency == 432 || settings.BaseFrequency == 446 ||
                    settings.BaseFrequency == 440);
        EXPECT_TRUE(settings.PitchDetectionMode >= 0 && settings.PitchDetectionMode <= 2);
    }
    window.ShowWindow();
    f.host.Pump(2000, [&] { return window.IsWindowVisible() && window.size.y > 100; });
    f.host.Pump(300);
    window.RepaintNow();
    f.host.SaveScreenshot(CaptureWindow(f.host, window), "TunerSettingsPresets");
    ExpectWholeTitle(window);
    YTunerSettingsWindow* gone = &window;
    delete display;
    EXPECT_EQ(f.service.GetCollection(*gone), nullptr) << "the window's collection leaves with it";
}

} // namespace YDialogPresetBarsTestsDetail
