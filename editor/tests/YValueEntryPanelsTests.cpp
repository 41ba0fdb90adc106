/*
 * Tests the panels that write values into an edit field: frequencies from a piano keyboard, note
 * lengths from a tempo or from taps, and note numbers with their names. The conversions are
 * checked first as static functions, without a GUI. The other tests need an X server and build
 * real panels around a YEdit, set a key or a selector, call the handler by hand and compare the
 * field's text. The reverse path, from text to piano key, is checked too, as is the factory that
 * makes the note popup.
 */
#include "editor/YValueEntryPanels.h"

#include <gtest/gtest.h>

#include <memory>

#include "gui/controls/YEdit.h"
#include "gui/controls/YSelector.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "gui/dialogs/YPianoKeyboard.h"
#include "io/xml/YXMLItem.h"
#include "plugin/core/YPluginTransport.h"
#include "testing/YX11TestHost.h"

namespace {

// Sets the global enable setting to 0 before the GUI is initialised and puts the saved value back
// at the end, so that other tests in the process find it unchanged.
struct PanelGui {
    PanelGui() {
        savedEnable = YWindows::GetGlobalSettings().enable;
        YWindows::GetGlobalSettings().enable = 0;
        module.InitializeGUI();
    }
    ~PanelGui() { YWindows::GetGlobalSettings().enable = savedEnable; }
    YWindowsModule module;
    int32_t savedEnable;
};

} // namespace

TEST(YValueEntryPanelsTests, TheTuningKeyboardWritesKeysAsFrequenciesAndReadsKilohertz) {
    struct KeyCase {
        int32_t key;
        const char* text;
    };
    // Key 69 is the tuning frequency and twelve keys make an octave, so 81 doubles 440 to 880 and
    // 57 halves it to 220.
    for (const KeyCase& c : {KeyCase{69, "440.0000"}, KeyCase{81, "880.0000"}, KeyCase{57, "220.0000"}})
        EXPECT_EQ(YTuningKeyboardPanel::FrequencyText(c.key, 440).ToUtf8(), c.text) << c.key;
    struct ReadCase {
        const char* text;
        double hertz;
    };
    // A comma works as the decimal sign, and the unit matches in either case, with or without a
    // space. Values above 20000 are held there; text without a number and negative numbers give
    // the floor of 0.00001, which stays above zero so that a logarithm can be taken.
    for (const ReadCase& c : {ReadCase{"2.5 kHz", 2500}, ReadCase{"2,5KHZ", 2500}, ReadCase{"99999", 20000},
                              ReadCase{"nothing", 0.00001}, ReadCase{"-3", 0.00001}})
        EXPECT_DOUBLE_EQ(YTuningKeyboardPanel::ReadFrequency(YString::FromUtf8(c.text)), c.hertz) << c.text;
    // 69 + 12 * log2(2500 / 440) is about 99.08, so key 99. The floor frequency would land far
    // below zero and is held at key 0.
    EXPECT_EQ(YTuningKeyboardPanel::KeyOfFrequency(2500, 440), 99);
    EXPECT_EQ(YTuningKeyboardPanel::KeyOfFrequency(0.00001, 440), 0);
}

TEST(YValueEntryPanelsTests, NoteLengthsFollowTheTempoAndTapsMeasureTheirMeanInterval) {
    struct Case {
        const char* name;
        const char* text;
    };
    const char* const* names = YNoteToFrequencyPanel::LengthNames();
    const auto indexOf = [&](const char* name) {
        for (int32_t i = 0; i < YNoteToFrequencyPanel::kLengthCount; ++i)
            if (std::string(names[i]) == name) return i;
        return -1;
    };
    // At 120 beats a minute a quarter lasts 60000 / 120 = 500 ms. D multiplies by 1.5, T by 2/3,
    // and a plain number counts whole notes: "32 D" is 32 * 2000 * 1.5 = 96000 ms.
    for (const Case& c : {Case{"1/4", "500.0000"}, Case{"1/4 D", "750.0000"}, Case{"1/4 T", "333.3333"},
                          Case{"1", "2000.0000"}, Case{"32 D", "96000.0000"}})
        EXPECT_EQ(YNoteToFrequencyPanel::LengthText(indexOf(c.name), 120).ToUtf8(), c.text) << c.name;
    EXPECT_EQ(YNoteToFrequencyPanel::kQuarter, indexOf("1/4"));
    // A negative tempo gives no length, so the text is empty.
    EXPECT_TRUE(YNoteToFrequencyPanel::LengthText(16, -1).IsEmpty());

    YX11TestHost host(100, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    PanelGui gui;
    YControl content(gui.module.GetContextControl(), YString::Static("Content"));
    auto* edit = new YEdit(&content, YString::Static("Edit"), YString::Static("100 ms"));
    auto* panel = new YNoteToFrequencyPanel(&content, *edit);
    EXPECT_EQ(panel->GetId().ToUtf8(), "NoteToFrequency");
    // Taps at 0 (after a pause), 500, 1000 and 1500 ms; a bounce 5 ms
    // later counts for nothing; 2.5 s later a new measurement starts.
    const uint32_t start = 100000;
    struct Tap {
        uint32_t at;
        const char* text;
    };
    // The first tap has no interval yet and leaves the text alone. After that the text is the
    // elapsed time over the counted intervals: the tap at 505 adds no interval, so the one at 1000
    // gives 1000 / 2 = 500, and 1500 / 3 is 500 again. The tap at 4000 only starts over, so the
    // old text stays.
    for (const Tap& t :
         {Tap{start, "100 ms"}, Tap{start + 500, "500 ms"}, Tap{start + 505, "505 ms"},
          Tap{start + 1000, "500 ms"}, Tap{start + 1500, "500 ms"}, Tap{start + 4000, "500 ms"}}) {
        panel->Tap(t.at);
        EXPECT_EQ(edit->GetText().ToUtf8(), t.text) << t.at - start;
    }
    // The sync choice writes its length at the process-wide tempo.
    YPluginTransport::SetCurrentTempo(120);
    // Dividing by the count minus one maps the first to last length onto the selector's 0..1. An
    // eighth at 120 is 250 ms, written without the unit that taps add.
    panel->selector->SetNormalized(double(indexOf("1/8")) / (YNoteToFrequencyPanel::kLengthCount - 1));
    EXPECT_EQ(edit->GetText().ToUtf8(), "250.0000");
}

TEST(YValueEntryPanelsTests, PianoKeysWriteTheirFrequencyOrNoteIntoTheEditField) {
    YX11TestHost host(100, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    PanelGui gui;
    YControl content(gui.module.GetContextControl(), YString::Static("Content"));
    auto* edit = new YEdit(&content, YString::Static("Edit"), YString::Static("2.5 kHz"));
    auto* tuning = new YTuningKeyboardPanel(&content, *edit, 20, 20000);
    // The piano shows the typed frequency's key.
    EXPECT_EQ(tuning->piano->GetKey(), 99);
    *tuning->piano->Key = 81;
    // Stands in for a click: the handler gets no sender and takes the key from the piano.
    tuning->OnKey(nullptr);
    EXPECT_EQ(edit->GetText().ToUtf8(), "880.0000");
    // An octave is twelve keys, so 81 becomes 69 and the field is rewritten at once.
    tuning->Octave(-1);
    EXPECT_EQ(edit->GetText().ToUtf8(), "440.0000");
    tuning->Octave(1);
    EXPECT_EQ(edit->GetText().ToUtf8(), "880.0000");
    // At a tuning of 432 the same key is 864 Hz.
    tuning->tuning.SetValue(432);
    // Key 81 is an octave above the tuning key, hence 432 * 2.
    tuning->OnKey(nullptr);
    EXPECT_EQ(edit->GetText().ToUtf8(), "864.0000");

    auto* picker = new YNotePickerPanel(&content, *edit);
    *picker->piano->Key = 60;
    picker->OnKey(nullptr);
    EXPECT_EQ(edit->GetText().ToUtf8(), "60 (C4)");

    // The field's text sets the key back: its own caption, hostile numbers
    // held to the keyboard's range.
    struct Case {
        const char* text;
        int32_t key;
    };
    // The leading number counts and the rest is ignored, so "12abc" is 12. Text without a number
    // gives 0, and numbers outside 0..127 go to the nearer end, even one too large for 32 bits.
    for (const Case& c : {Case{"60 (C4)", 60}, Case{"-5", 0}, Case{"300", 127}, Case{"99999999999", 127},
                          Case{"x", 0}, Case{"", 0}, Case{"12abc", 12}}) {
        edit->SetText(YString::FromUtf8(c.text));
        // The state item is empty, so the restored key can only come from the field's text.
        YXMLItem state(YString::Static("state"));
        picker->RestoreWindowState(state);
        EXPECT_EQ(picker->piano->GetKey(), c.key) << c.text;
        EXPECT_FALSE(picker->piano->Has(YControlFlag::EnableSaveState)) << c.text;
    }
}

// The GUI core's note popup: without a factory there is none; the editor's
// factory gives an edit field a popup whose piano shows the field's note
// and writes a clicked key back, and gives no popup to other controls.
TEST(YValueEntryPanelsTests, TheNotePopupComesFromTheInstalledFactory) {
    YX11TestHost host(100, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    PanelGui gui;
    YControl content(gui.module.GetContextControl(), YString::Static("Content"));
    auto* edit = new YEdit(&content, YString::Static("Edit"), YString::Static("64 (E4)"));
    // Installing returns the factory that was there before; it is kept because the setting is
    // shared by the whole process and must be put back at the end.
    const YControl::NotePopupFactory before = YControl::InstallNoteToFrequencyPopup(nullptr);
    EXPECT_EQ(YControl::CreateNoteToFrequencyPopup(*edit), nullptr);

    YControl::InstallNoteToFrequencyPopup(&YNoteToFrequencyPopup::Create);
    EXPECT_EQ(YControl::CreateNoteToFrequencyPopup(content), nullptr) << "no edit, no note";
    // The caller owns the popup that the factory returns.
    std::unique_ptr<YControl> popup(YControl::CreateNoteToFrequencyPopup(*edit));
    auto* notes = dynamic_cast<YNoteToFrequencyPopup*>(popup.get());
    ASSERT_NE(notes, nullptr);
    ASSERT_NE(notes->picker, nullptr);
    EXPECT_EQ(notes->picker->piano->GetKey(), 64);
    *notes->picker->piano->Key = 48;
    notes->picker->OnKey(nullptr);
    EXPECT_EQ(edit->GetText().ToUtf8(), "48 (C3)");
    // The popup goes while the edit field it writes to still exists.
    popup.reset();
    YControl::InstallNoteToFrequencyPopup(before);
}
