#include "gui/dialogs/YEditorDialog.h"

#include <gtest/gtest.h>

#include <string>

#include "core/YTextInputFilter.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/YOnScreenKeyboard.h"
#include "gui/controls/YStaticControls.h"
#include "gui/dialogs/YMessageBox.h"
#include "platform/X11TestInput.h"
#include "platform/X11Window.h"
#include "testing/YDialogTestSupport.h"

using namespace YDialogTest;

namespace YEditorDialogTestsDetail {

// The on-screen keyboard's key for a character.
YControl* KeyOf(YControl& control, char16_t key) {
    if (dynamic_cast<YButton*>(&control) && control.GetId().IsEmpty() &&
        YOnScreenKeyboard::KeyValueOf(control) == key)
        return &control;
    for (int32_t i = 0; i < control.GetChildCount(); ++i)
        if (YControl* found = KeyOf(*control.GetChild(i), key)) return found;
    return nullptr;
}

class YEditorDialogTests : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
        window = std::make_unique<CallerWindow>(host, YPoint{300, 200});
        ASSERT_TRUE(window->Show());
    }
    YControl& Parent() { return *window->root; }
    void Close(YControl& dialog) {
        X11TestInput::RequestClose(host.Display(), YGUIBasics::InstalledWindowSystem()->GetHandle(dialog));
    }
    // A click in the middle of a control of a window of its own, once the
    // window's own requests (its size above all) reached the server.
    void ClickOn(YControl& control) {
        host.Pump(150);
        YControl& root = *control.GetRoot();
        const int32_t x = root.position.x + control.totalPosition.x + control.size.x / 2;
        const int32_t y = root.position.y + control.totalPosition.y + control.size.y / 2;
        X11TestInput::MoveTo(host.Display(), host.Display().Root(), x, y);
        host.Pump(30);
        host.Button(1, true);
        host.Button(1, false);
    }

    YX11TestHost host{300, 200};
    std::unique_ptr<CallerWindow> window;
};

} // namespace YEditorDialogTestsDetail

using namespace YEditorDialogTestsDetail;

// Typed text comes out on Ok (by Return or the button); Cancel, Escape and
// the window manager's close keep the caller's text.
TEST_F(YEditorDialogTests, OkCopiesTheTextOutAndEveryOtherEndKeepsIt) {
    enum Ending { kReturnKey, kOkButton, kCancelButton, kEscapeKey, kWindowClose };
    struct Case {
        const char* name;
        Ending ending;
        bool accepted;
    };
    const Case cases[] = {{"return", kReturnKey, true},
                          {"ok", kOkButton, true},
                          {"cancel", kCancelButton, false},
                          {"escape", kEscapeKey, false},
                          {"close", kWindowClose, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YString text = YString::Static("Preset 1");
        DialogDriver<YEditorDialog> driver({// The whole text is selected: typing replaces it.
                                            [&](YEditorDialog&) { host.Key('x'); },
                                            [&](YEditorDialog&) { host.Key('y'); },
                                            [&](YEditorDialog& dialog) {
                                                switch (c.ending) {
                                                case kReturnKey:
                                                    host.Key(kReturn);
                                                    break;
                                                case kOkButton:
                                                    ClickOn(*dialog.GetOkButton());
                                                    break;
                                                case kCancelButton:
                                                    ClickOn(*dialog.GetCancelButton());
                                                    break;
                                                case kEscapeKey:
                                                    host.Key(kEscape);
                                                    break;
                                                case kWindowClose:
                                                    Close(dialog);
                                                    break;
                                                }
                                            }});
        const bool accepted =
            RunEditDialog(Parent(), YString::Static("Name"), text, true, YTextInputFilter::AnyText(), false);
        EXPECT_FALSE(driver.gaveUp);
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_EQ(text.ToUtf8(), c.accepted ? "xy" : "Preset 1");
        EXPECT_EQ(ShownWindow<YEditorDialog>(), nullptr);
    }
}

// The three kinds: where the keyboard sits, which editor is multi-line, the
// hidden text, the caption bar; the name and info come out only on Ok.
TEST_F(YEditorDialogTests, KindsCaptionsHiddenTextAndInfo) {
    YString name = YString::Static("Warm"), info = YString::Static("Slow attack");
    int32_t captionType = -1;
    bool keyboardTypesIntoName = false, infoMultiLine = false;
    char16_t mask = 0;
    DialogDriver<YEditorDialog> cancelled(
        {[&](YEditorDialog& dialog) {
             captionType = dialog.captionType;
             mask = dialog.GetEditor()->maskCharacter;
             keyboardTypesIntoName =
                 static_cast<YOnScreenKeyboard*>(dialog.GetKeyboard())->target == dialog.GetEditor();
             infoMultiLine = dialog.GetInfoEditor()->options & YEdit::kMultiLine;
             dialog.GetEditor()->SetText(YString::Static("Cold"));
             dialog.GetInfoEditor()->SetText(YString::Static("Fast"));
         },
         [&](YEditorDialog& dialog) {
             dialog.RepaintNow();
             host.Pump(100);
             host.SaveScreenshot(CaptureWindow(host, dialog), "EditDialogWithInfo");
         },
         [&](YEditorDialog&) { host.Key(kEscape); }});
    EXPECT_FALSE(RunEditDialogWithInfo(Parent(), YString(), name, YString::Static("Info"), info, true,
                                       YTextInputFilter::AnyText(), true));
    EXPECT_EQ(captionType, 0);
    EXPECT_EQ(mask, u'#');
    EXPECT_TRUE(keyboardTypesIntoName);
    EXPECT_TRUE(infoMultiLine);
    EXPECT_EQ(name.ToUtf8(), "Warm");
    EXPECT_EQ(info.ToUtf8(), "Slow attack");

    YString infoCaption;
    DialogDriver<YEditorDialog> accepted({[&](YEditorDialog& dialog) {
                                              infoCaption = dialog.GetInfoEditor()->caption;
                                              EXPECT_EQ(dialog.GetInfoEditor()->GetText().ToUtf8(),
                                                        "Slow attack");
                                              dialog.GetEditor()->SetText(YString::Static("Cold"));
                                              dialog.GetInfoEditor()->SetText(YString::Static("Fast"));
                                          },
                                          [&](YEditorDialog& dialog) { ClickOn(*dialog.GetOkButton()); }});
    EXPECT_TRUE(RunEditDialogWithInfo(Parent(), YString::Static("Save preset"), name, YString::Static("Info"),
                                      info, true, YTextInputFilter::AnyText(), false));
    EXPECT_EQ(infoCaption.ToUtf8(), "Info");
    EXPECT_EQ(name.ToUtf8(), "Cold");
    EXPECT_EQ(info.ToUtf8(), "Fast");
}

// Typed through the on-screen keyboard: a hidden name shows '#' for every
// character, comes out as typed, and is seen in a screenshot.
TEST_F(YEditorDialogTests, TheKeyboardTypesAHiddenName) {
    YString text;
    using Driver = DialogDriver<YEditorDialog>;
    Driver driver(
        {[&](YEditorDialog& dialog) { EXPECT_GT(dialog.GetKeyboard()->size.x, 100); },
         // The keyboard's keys are ordinary buttons: click Q and W.
         // The keys act on the tick after their click.
         [&](YEditorDialog& dialog) { ClickOn(*KeyOf(*dialog.GetKeyboard(), u'Q')); },
         Driver::WaitFor([](YEditorDialog& dialog) { return dialog.GetEditor()->GetText().Length() == 1; }),
         [&](YEditorDialog& dialog) { ClickOn(*KeyOf(*dialog.GetKeyboard(), u'W')); },
         Driver::WaitFor([](YEditorDialog& dialog) { return dialog.GetEditor()->GetText().Length() == 2; }),
         [&](YEditorDialog& dialog) {
             EXPECT_EQ(dialog.GetEditor()->GetText().ToUtf8(), "Qw");
             dialog.RepaintNow();
             host.Pump(100);
             host.SaveScreenshot(CaptureWindow(host, dialog), "EditDialogHiddenName");
         },
         [&](YEditorDialog&) { host.Key(kReturn); }});
    EXPECT_TRUE(
        RunEditDialog(Parent(), YString::Static("Password"), text, true, YTextInputFilter::AnyText(), true));
    EXPECT_FALSE(driver.gaveUp);
    EXPECT_EQ(text.ToUtf8(), "Qw");
}

// ShowTextDialog shows a text read-only with one Ok, a quarter of the work
// area wide at least; the dialog opens beside a calling control that is not
// a window itself.
TEST_F(YEditorDialogTests, TheTextDialogIsReadOnlyAndOpensBesideItsControl) {
    auto* field =
        window->Place(new YPanel(window->root, YString::Static("field"), true), {200, 150}, {60, 20});
    window->root->RepaintNow();
    bool readOnly = false, hasCancel = true, hasKeyboard = true;
    int32_t minimalWidth = 0, quarter = 0;
    YPoint at;
    DialogDriver<YEditorDialog> driver({[&](YEditorDialog& dialog) {
                                            readOnly = dialog.GetEditor()->options & YEdit::kReadOnly;
                                            hasCancel = dialog.GetCancelButton() != nullptr;
                                            hasKeyboard = dialog.GetKeyboard() != nullptr;
                                            minimalWidth = dialog.minimalClientSize.x;
                                            quarter = dialog.GetWorkAreaSize().x / 4;
                                            at = dialog.position;
                                            host.Key('z');
                                        },
                                        [&](YEditorDialog& dialog) {
                                            EXPECT_EQ(dialog.GetEditor()->GetText().ToUtf8(),
                                                      "line 1\nline 2");
                                            host.Key(kReturn);
                                        }});
    ShowTextDialog(*field, YString::Static("Log"), YString::Static("line 1\nline 2"));
    EXPECT_FALSE(driver.gaveUp);
    EXPECT_TRUE(readOnly);
    EXPECT_FALSE(hasCancel);
    EXPECT_FALSE(hasKeyboard);
    EXPECT_GT(quarter, 0);
    EXPECT_EQ(minimalWidth, quarter);
    // Placed at the field's top edge (or pulled into the work area).
    const int32_t fieldTop = window->root->position.y + field->totalPosition.y;
    EXPECT_TRUE(at.y == fieldTop || at.y < fieldTop) << at.y;
}

// The modeless dialog: Ok closes it and its handler gets the text; a
// handler that refuses the text shows an error box from inside the closing
// path, and the owner deletes the dialog afterwards.
TEST_F(YEditorDialogTests, AModelessDialogHandsTheTextToItsHandler) {
    std::string handed;
    bool refused = false;
    int32_t closedWith = 0;
    YEditorDialog* dialog = CreateEditDialog(
        Parent(), YString::Static("Value"), YString::Static(""),
        [&](YEditorDialog& self, const YString& text) {
            handed = text.ToUtf8();
            closedWith = self.modalResult;
            if (text.IsEmpty()) {
                refused = true;
                DialogDriver<YMessageWindow> box({[&](YMessageWindow&) { host.Key(kReturn); }});
                ShowErrorBox(self, YLabelRef(YString::Static("A name is needed."), 8));
            }
        },
        true, YTextInputFilter::AnyText(), false);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->Has(YControlFlag::Modeless));
    host.Pump(3000,
              [&] { return dialog->Has(YControlFlag::WindowFocused) || dialog->Has(YControlFlag::Shown); });
    dialog->GetOkButton()->Click();
    host.Pump(3000, [&] { return refused; });
    EXPECT_TRUE(refused);
    EXPECT_EQ(handed, "");
    EXPECT_EQ(closedWith, 1);
    delete dialog;
    host.Pump(50);
}

// A control the caller put into the panel may end the dialog from its own
// handler; the text then comes out as on Ok.
TEST_F(YEditorDialogTests, ADialogClosedFromItsOwnHandler) {
    YString text = YString::Static("12");
    DialogDriver<YEditorDialog> driver({[&](YEditorDialog& dialog) {
        dialog.GetEditor()->SetText(YString::Static("440"));
        auto* fill =
            new YButton(dialog.GetPanel(), YString::Static("A4"), YLabelRef(YString::Static("A4"), 24));
        fill->SetAction(std::make_shared<std::function<void()>>([&dialog] { dialog.CloseWithResult(1); }));
        fill->Click();
    }});
    EXPECT_TRUE(RunEditDialog(Parent(), YString::Static("Frequency"), text, true,
                              YTextInputFilter::RealNumber(), false));
    EXPECT_FALSE(driver.gaveUp);
    EXPECT_EQ(text.ToUtf8(), "440");
}
