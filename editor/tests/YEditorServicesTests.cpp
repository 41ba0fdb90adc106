/*
 * Checks the services the editor plugs into the GUI core: the dialog that takes a typed value, the
 * panels that help with typing, and the start-up call that installs them. A control's request goes
 * through a process-wide opener to a YEditorValueEntry, whose current dialog the tests read, fill
 * in and close with a result code. Because the installed services are shared by the whole process,
 * the tests put back what they found before their own objects go out of scope.
 */
#include "editor/YEditorServices.h"

#include <gtest/gtest.h>

#include "editor/YValueEntryPanels.h"
#include "editor/presets/YDialogPresetBars.h"
#include "editor/presets/YEnvelopePresetBars.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/YSelector.h"
#include "gui/controls/YValueControl.h"
#include "gui/core/YControl.h"
#include "gui/dialogs/YEditorDialog.h"
#include "parameters/YValue.h"
#include "parameters/YValueScale.h"
#include "platform/X11Window.h"
#include "plugin/core/YPluginTransport.h"
#include "testing/YTestGUIFixture.h"
#include "testing/YX11TestHost.h"

namespace YEditorServicesTestsDetail {

// Serves mainly as an object with a known address, so a test can tell whether it is still the
// installed one.
class Recording : public YDialogServices {
public:
    bool ShowQuestionBox(YControl&, const YString&, int32_t) override { return false; }
};

// Counts destroy events. A destroyed dialog cannot be asked anything, so the count is kept in an
// object that outlives it.
class Destroyed : public YEventReceiver {
public:
    void On(YControlRecord*) { ++count; }
    int32_t count = 0;
};

// A shown root window together with its own value entry, installed as the process-wide opener, so
// that EnterValueDialog on a control ends up in the member the test can look at.
struct Window {
    Window() {
        root = new YControl(gui.module.GetContextControl(), YString::Static("window"));
        root->size = {300, 200};
        root->Clear(YControlFlag::AutoSaveState);
        root->CreateNativeWindow(YString::Static("window"), false, {}, root->size, nullptr, true);
        root->ShowWindow();
        previous = YValueControl::InstallValueEntryOpener(&entry);
    }
    ~Window() {
        // The opener is put back while the entry still exists, as members are destroyed only after
        // this body. The root goes next, while the GUI module and the host it depends on are still
        // there.
        YValueControl::InstallValueEntryOpener(previous);
        delete root;
    }
    YX11TestHost host{100, 100};
    YTestGUIFixture gui;
    YControl* root = nullptr;
    YEditorValueEntry entry;
    YValueEntryOpener* previous = nullptr;
};

} // namespace YEditorServicesTestsDetail

using namespace YEditorServicesTestsDetail;

// Ok hands the typed text to the value (clamped as the control parses it);
// Cancel and closing keep the value; a second entry replaces the first.
TEST(YEditorServicesTests, TheValueEntryDialogSetsTheValueOnlyOnOk) {
    Window w;
    ASSERT_TRUE(w.host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    auto* control =
        new YValueControl(w.root, YString::Static("gain"), new YValue(YValueCell<double>(2.0), 0, 10), true);
    struct Case {
        const char* typed;
        int32_t result;
        double expected;
    };
    // The rows share one control, so each builds on the one before. Result 1 is Ok, 2 is Cancel
    // and 0 is closing: 7.5 is taken, 3 is dropped and leaves 7.5, 25 is clamped to 10, and 1 is
    // dropped and leaves 10.
    for (const Case& k : {Case{"7.5", 1, 7.5}, Case{"3", 2, 7.5}, Case{"25", 1, 10.0}, Case{"1", 0, 10.0}}) {
        control->EnterValueDialog(false);
        YEditorDialog* dialog = w.entry.GetDialog();
        ASSERT_NE(dialog, nullptr) << k.typed;
        EXPECT_EQ(dialog->GetId(), YString::Static("ValueByText"));
        // The dialog opens with the value as the control displays it, so after the second row it
        // still starts from 7.5.
        EXPECT_EQ(dialog->GetEditor()->GetText(), control->GetValue()->GetDisplayText());
        dialog->GetEditor()->SetText(YString::FromUtf8(k.typed));
        dialog->CloseWithResult(k.result);
        // The range is 0 to 10, so the normalized value times ten is the value itself.
        EXPECT_DOUBLE_EQ(control->GetValue()->GetNormalized() * 10.0, k.expected) << k.typed;
    }
    control->EnterValueDialog(false);
    Destroyed first;
    // Connected to the first dialog before the second entry. The count of 1 right after that entry
    // shows that the old dialog is destroyed within the call, with no messages pumped in between.
    w.entry.GetDialog()->controlEvents[YControl::kDestroyedEvent].ConnectMethod(&first, &Destroyed::On);
    control->EnterValueDialog(false);
    EXPECT_EQ(first.count, 1);
    ASSERT_NE(w.entry.GetDialog(), nullptr);
    w.entry.GetDialog()->CloseWithResult(2);
}

// A value that helps typing places its panel in the entry dialog, and the
// panel's text is what Ok hands to the value; other values get none.
TEST(YEditorServicesTests, ATimeOrFrequencyPlacesItsEntryPanelInTheDialog) {
    Window w;
    ASSERT_TRUE(w.host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YEditorEntryPanels panels;
    YEntryPanelMaker* previous = YEntryPanelMaker::Install(&panels);
    // At 120 beats per minute a quarter note lasts 60 / 120 = 0.5 seconds, which the time panel's
    // result below depends on.
    YPluginTransport::SetCurrentTempo(120);
    // Looks through the direct children of the dialog's panel. The time and the frequency panel
    // carry the same id, so the callers tell them apart with dynamic_cast; null means that the
    // dialog has no entry panel.
    const auto panelOf = [&]() -> YControl* {
        YControl* panel = w.entry.GetDialog()->GetPanel();
        for (int32_t i = 0; i < panel->GetChildCount(); ++i)
            if (panel->GetChild(i)->GetId() == YString::Static("NoteToFrequency")) return panel->GetChild(i);
        return nullptr;
    };
    // Saves a picture of the screen's top left 900 by 500 pixels and checks nothing. Layout,
    // pumping and repainting come first so that the panel is drawn when the pixels are read.
    const auto shoot = [&](const char* name) {
        YEditorDialog* dialog = w.entry.GetDialog();
        dialog->UpdateLayout();
        w.host.Pump(300);
        dialog->RepaintNow();
        YBitmap shot(900, 500);
        X11Window::ReadPixels(w.host.Display(), w.host.Display().Root(), 0, 0, 900, 500, shot.GetPixels());
        w.host.SaveScreenshot(shot, name);
    };

    // A time: "1/4" at 120 BPM is 500 ms.
    auto* time = new YTimeValue(YValueCell<double>(0.01), 0.001, 2.0);
    auto* attack = new YValueControl(w.root, YString::Static("attack"), time, true);
    attack->EnterValueDialog(false);
    auto* sync = dynamic_cast<YNoteToFrequencyPanel*>(panelOf());
    ASSERT_NE(sync, nullptr);
    // The panel works on the dialog's own text field, not on a copy, which is why a choice in the
    // panel is what Ok hands over.
    EXPECT_EQ(&sync->edit, w.entry.GetDialog()->GetEditor());
    shoot("ValueEntryTimePanel");
    // The selector takes a position from 0 to 1, so the index is divided by the last index; with
    // five lengths, index 2 would be 0.5. The cast keeps this from being an integer division.
    sync->selector->SetNormalized(double(YNoteToFrequencyPanel::kQuarter) /
                                  (YNoteToFrequencyPanel::kLengthCount - 1));
    EXPECT_EQ(w.entry.GetDialog()->GetEditor()->GetText().ToUtf8(), "500.0000");
    w.entry.GetDialog()->CloseWithResult(1);
    // The field shows milliseconds while the value holds seconds, so the text 500.0000 becomes
    // 0.5.
    EXPECT_NEAR(time->GetValue(), 0.5, 1e-9);

    // A frequency: an octave up from 1 kHz.
    auto* frequency = new YHertzValue(YValueCell<double>(1000), 20, 20000);
    auto* cutoff = new YValueControl(w.root, YString::Static("cutoff"), frequency, true);
    cutoff->EnterValueDialog(false);
    auto* keyboard = dynamic_cast<YTuningKeyboardPanel*>(panelOf());
    ASSERT_NE(keyboard, nullptr);
    shoot("ValueEntryFrequencyPanel");
    // One octave up doubles the frequency, from 1000 to 2000.
    keyboard->Octave(1);
    EXPECT_EQ(w.entry.GetDialog()->GetEditor()->GetText().ToUtf8(), "2000.0000");
    w.entry.GetDialog()->CloseWithResult(1);
    EXPECT_NEAR(frequency->GetValue(), 2000, 1e-6);

    // A frequency below the audible range, and a plain number: no panel.
    auto* rate = new YValueControl(w.root, YString::Static("rate"),
                                   new YHertzValue(YValueCell<double>(1), 0.01, 10), true);
    auto* gain =
        new YValueControl(w.root, YString::Static("gain"), new YValue(YValueCell<double>(2.0), 0, 10), true);
    // The dialog itself still opens for both controls; only the panel is missing. Cancel closes it
    // before the next control's turn.
    for (YValueControl* control : {rate, gain}) {
        control->EnterValueDialog(false);
        EXPECT_EQ(panelOf(), nullptr) << control->GetId().ToUtf8();
        w.entry.GetDialog()->CloseWithResult(2);
    }
    // The maker installed above is a local object, so it must not stay installed after this test.
    YEntryPanelMaker::Install(previous);
}

// A dialog goes with its control, so that no text reaches a control that
// is gone; a later entry opens cleanly.
TEST(YEditorServicesTests, ADialogGoesWithItsControl) {
    Window w;
    ASSERT_TRUE(w.host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    auto* control =
        new YValueControl(w.root, YString::Static("gain"), new YValue(YValueCell<double>(0.5), 0, 1), true);
    control->EnterValueDialog(false);
    ASSERT_NE(w.entry.GetDialog(), nullptr);
    Destroyed dialog;
    w.entry.GetDialog()->controlEvents[YControl::kDestroyedEvent].ConnectMethod(&dialog, &Destroyed::On);
    // Deletes the control while its dialog is open. The dialog must go within this call, and the
    // entry must forget its pointer, or the next entry would work on a destroyed dialog.
    delete control;
    EXPECT_EQ(dialog.count, 1);
    EXPECT_EQ(w.entry.GetDialog(), nullptr);
    auto* other =
        new YValueControl(w.root, YString::Static("trim"), new YValue(YValueCell<double>(0.5), 0, 1), true);
    other->EnterValueDialog(false);
    ASSERT_NE(w.entry.GetDialog(), nullptr);
    w.entry.GetDialog()->CloseWithResult(2);
}

// The editor's start keeps services a host or test installed, and installs
// its own only where there were none.
TEST(YEditorServicesTests, TheEditorKeepsServicesInstalledBefore) {
    Recording recording;
    YDialogServices* before = YDialogServices::Install(&recording);
    InstallEditorServices();
    EXPECT_EQ(&YDialogServices::Get(), &recording);
    // Empties the slot, so the same start-up call that left the recording service alone now has to
    // install the editor's own.
    YDialogServices::Install(nullptr);
    InstallEditorServices();
    EXPECT_NE(dynamic_cast<YEditorDialogServices*>(&YDialogServices::Get()), nullptr);
    // Installing returns the former opener, so putting in null is a way to read the current one;
    // it goes back right after the check.
    YValueEntryOpener* opener = YValueControl::InstallValueEntryOpener(nullptr);
    EXPECT_NE(dynamic_cast<YEditorValueEntry*>(opener), nullptr);
    YValueControl::InstallValueEntryOpener(opener);
    YDialogServices::Install(before);

    // The envelope editors' presets: the editor's own where none was installed.
    YEnvelopePresetService* presets = YEnvelopePresetService::Installed();
    // The same pattern for each remaining service: remember the current one, empty the slot, run
    // the start-up, check the type, and restore.
    YEnvelopePresetService::Install(nullptr);
    InstallEditorServices();
    EXPECT_NE(dynamic_cast<YEnvelopePresetBars*>(YEnvelopePresetService::Installed()), nullptr);
    YEnvelopePresetService::Install(presets);
    // And the small editors' ("ycolor", "TunerSettings").
    YDialogPresetService* dialogPresets = YDialogPresetService::Installed();
    YDialogPresetService::Install(nullptr);
    InstallEditorServices();
    EXPECT_NE(dynamic_cast<YDialogPresetBars*>(YDialogPresetService::Installed()), nullptr);
    YDialogPresetService::Install(dialogPresets);
    // And the GUI core's note popup.
    const YControl::NotePopupFactory notePopup = YControl::InstallNoteToFrequencyPopup(nullptr);
    InstallEditorServices();
    // Restores the former factory and, through the returned one, checks what the start-up had
    // installed.
    EXPECT_EQ(YControl::InstallNoteToFrequencyPopup(notePopup), &YNoteToFrequencyPopup::Create);
}
