#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "parameters/YParameter.h"
#include "parameters/YParameterKinds.h"
#include "plugin/core/YParameterMenu.h"

namespace YParameterMenuTestsDetail {

// A ranged parameter -24..24 at its default 0 (normalized 0.5).
struct Level : YRangedParameter {
    explicit Level(const char* help) : YRangedParameter(YValueCell<double>(0), -24, 24) {
        YParameter::SetupReal(*this, nullptr, "Level", "Level", YString::ConstructAnsi(help));
    }
};

// Counts the automate events that a refresh with edit fires.
struct Listener : YEventReceiver {
    int count = 0;
    void On(YParameterEventRecord*) { ++count; }
    // Only this handler is connected in the tests below. It filters by kind, so other host records
    // do not raise the count.
    void OnAutomate(YParameterHostRecord* record) {
        if (record->kind == YParameterHostRecord::kAutomate) ++count;
    }
};

// A plug-in with a host table of parameters and an editor.
class Plugin : public YPluginEditorServices {
public:
    int32_t GetParameterCount() const override { return int32_t(rows.size()); }
    // The index is not checked, so callers must keep it within the count. Tests that pass -1 or an
    // index past the end rely on the menu functions asking GetParameterCount before they come
    // here.
    YAutomatable* GetParameter(int32_t index) const override { return rows[size_t(index)]; }
    // Returns -1 for a parameter that is not in the rows, which is how a linked parameter outside
    // the table can be told from one inside it.
    int32_t GetParameterIndex(const YAutomatable* parameter) const override {
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i] == parameter) return int32_t(i);
        return -1;
    }
    YPluginEditorState& GetEditorState() override { return editor; }
    bool IsEditorShown() const override { return shown; }
    bool MayShowReplacementLog() const override { return mayShowLog; }
    // Hands out the log itself and not a copy, so that the function under test can empty it and
    // the test can see that.
    YString& GetReplacementLog() override { return log; }

    // Not owned: the parameters are locals of the test and have to outlive their use through the
    // plug-in.
    std::vector<YAutomatable*> rows;
    YPluginEditorState editor;
    bool shown = true;
    bool mayShowLog = true;
    YString log;
};

// Records what the dialogs were asked to show and chooses a set command.
class Dialogs : public YPluginDialogs {
public:
    // Installs itself for the whole process and remembers what was there. Objects of this type
    // must go in the reverse order of their making, as locals do, or the wrong pointer is put
    // back.
    Dialogs() { previous = SetPluginDialogs(this); }
    // Without this the process-wide pointer would go on naming a destroyed local after the test.
    ~Dialogs() override { SetPluginDialogs(previous); }

    int32_t ShowPopupMenu(const YArray<YParameterMenuItem>& items, int32_t x, int32_t y) override {
        shown.push_back("menu " + std::to_string(items.Count()) + " at " + std::to_string(x) + "," +
                        std::to_string(y));
        return choice;
    }
    void ShowInformationBox(const YString& title, const YString& text) override {
        shown.push_back(title.ToUtf8() + ": " + text.ToUtf8());
    }
    void RunEditDialogMultiLine(const YString& title, const YString& text) override {
        shown.push_back(title.ToUtf8() + ": " + text.ToUtf8());
    }

    // What the next popup menu returns; 0 stands for a menu closed without a choice.
    int32_t choice = 0;
    std::vector<std::string> shown;

private:
    YPluginDialogs* previous;
};

// A window with settable scale, size and work area. SetSize takes any size as given, so limits
// seen in a test come from the code under test.
class Window : public YEditorWindow {
public:
    double GetScaleFactor() const override { return scale; }
    int32_t GetWidth() const override { return width; }
    int32_t GetHeight() const override { return height; }
    int32_t GetWorkAreaWidth() const override { return workWidth; }
    int32_t GetWorkAreaHeight() const override { return workHeight; }
    void SetSize(int32_t w, int32_t h) override {
        width = w;
        height = h;
        ++sets;
    }
    void ClearFlags(uint8_t mask) override { flags &= uint8_t(~mask); }

    double scale = 1;
    int32_t width = 100, height = 100, workWidth = 1920, workHeight = 1080;
    int sets = 0;
    // Starts with every bit set, so that a test can see which bits were cleared and that the
    // others stayed.
    uint8_t flags = 0xFF;
};

// Reduces the menu to its command numbers in order, which checks both the choice of items and
// their sequence.
std::vector<int32_t> Commands(const YParameterMenuTable& table, int32_t index) {
    YArray<YParameterMenuItem> items;
    GetParameterMenuItems(table, index, items);
    std::vector<int32_t> commands;
    for (const YParameterMenuItem& item : items) commands.push_back(item.command);
    return commands;
}

} // namespace YParameterMenuTestsDetail

namespace MenuTests = YParameterMenuTestsDetail;

// Help is left out only for a parameter in the table whose help text is empty. The indices 2 and
// -1 name no parameter and still get the item, so the menu alone does not prove that a parameter
// exists.
TEST(YParameterMenuTests, HelpIsOfferedOnlyWithAHelpText) {
    MenuTests::Level plain(""), helped("Sets the level.");
    MenuTests::Plugin plugin;
    plugin.rows = {&plain, &helped};
    using C = std::vector<int32_t>;
    EXPECT_EQ(MenuTests::Commands(plugin, 0), (C{kParameterMenuDefaultValue}));
    EXPECT_EQ(MenuTests::Commands(plugin, 1), (C{kParameterMenuDefaultValue, kParameterMenuHelp}));
    EXPECT_EQ(MenuTests::Commands(plugin, 2), (C{kParameterMenuDefaultValue, kParameterMenuHelp}));
    EXPECT_EQ(MenuTests::Commands(plugin, -1), (C{kParameterMenuDefaultValue, kParameterMenuHelp}));

    YArray<YParameterMenuItem> items;
    GetParameterMenuItems(plugin, 1, items);
    EXPECT_EQ(items[0].text, "Default value");
    EXPECT_EQ(items[0].helpText, "Resets the parameter to its default value.");
    EXPECT_EQ(items[0].icon, 116);
    EXPECT_EQ(items[1].text, "Help");
    EXPECT_EQ(items[1].helpText, "Displays information about the parameter.");
    EXPECT_EQ(items[1].icon, 30);
}

// The reset starts at b and follows the links. It must go on past a member that is not in the
// table, or c behind it would keep 0.9. Parameter a is in the table but not in the ring and has to
// stay as it was.
TEST(YParameterMenuTests, DefaultValueResetsTheWholeLinkedRing) {
    MenuTests::Level a(""), b(""), c(""), outside("");
    MenuTests::Plugin plugin;
    plugin.rows = {&a, &b, &c};
    // Declared after the parameters, so it is destroyed before them and leaves their events while
    // these still exist.
    MenuTests::Listener listener;
    for (MenuTests::Level* p : {&a, &b, &c, &outside}) {
        p->SetNormalizedChecked(0.9);
        p->SyncCurrentValue();
        // Connected after the value is set, so the preparation does not count.
        p->host.ConnectHandler(&listener, &MenuTests::Listener::OnAutomate);
    }
    // b -> outside -> c -> b: a ring member outside the table is passed over.
    b.SetNextLinked(&outside);
    outside.SetNextLinked(&c);
    c.SetNextLinked(&b);
    ExecuteParameterMenuCommand(plugin, 1, kParameterMenuDefaultValue);
    for (MenuTests::Level* p : {&b, &c}) {
        EXPECT_DOUBLE_EQ(p->GetValueNormalized(), 0.5);
        EXPECT_DOUBLE_EQ(p->GetNormalized(), 0.5);
    }
    EXPECT_DOUBLE_EQ(a.GetValueNormalized(), 0.9);
    EXPECT_DOUBLE_EQ(outside.GetValueNormalized(), 0.9);
    // The listener also hears `outside`, so a refresh of the member that is passed over would make
    // this 3.
    EXPECT_EQ(listener.count, 2) << "each reset parameter is refreshed once";
}

// The links run a, b, c and back to b, never to a. A walk that stops only on meeting its start
// would circle between b and c for ever, and this test would hang instead of failing. All three
// must still be reset.
TEST(YParameterMenuTests, RingThatNeverReturnsEnds) {
    MenuTests::Level a(""), b(""), c("");
    MenuTests::Plugin plugin;
    plugin.rows = {&a, &b, &c};
    a.SetNextLinked(&b);
    b.SetNextLinked(&c);
    c.SetNextLinked(&b);
    for (MenuTests::Level* p : {&a, &b, &c}) p->SetNormalizedChecked(1);
    ExecuteParameterMenuCommand(plugin, 0, kParameterMenuDefaultValue);
    for (MenuTests::Level* p : {&a, &b, &c}) EXPECT_DOUBLE_EQ(p->GetValueNormalized(), 0.5);
}

// Index 1 is the first one past the single row, and -1 lies before it. The commands 2 and 0 belong
// to no item; 0 is also what a menu closed without a choice returns. The parameter has a help
// text, so a command wrongly taken for help would leave a trace in the dialogs.
TEST(YParameterMenuTests, CommandsOutsideTheTableOrUnknownChangeNothing) {
    MenuTests::Level a("About a.");
    MenuTests::Plugin plugin;
    plugin.rows = {&a};
    a.SetNormalizedChecked(1);
    MenuTests::Dialogs dialogs;
    ExecuteParameterMenuCommand(plugin, 1, kParameterMenuDefaultValue);
    ExecuteParameterMenuCommand(plugin, -1, kParameterMenuDefaultValue);
    ExecuteParameterMenuCommand(plugin, 0, 2);
    ExecuteParameterMenuCommand(plugin, 0, 0);
    EXPECT_DOUBLE_EQ(a.GetValueNormalized(), 1);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST(YParameterMenuTests, HelpShowsTheParametersHelpText) {
    MenuTests::Level a("About a.");
    MenuTests::Plugin plugin;
    plugin.rows = {&a};
    MenuTests::Window window;
    plugin.editor.window = &window;
    MenuTests::Dialogs dialogs;
    ExecuteParameterMenuCommand(plugin, 0, kParameterMenuHelp);
    // No parameter has index 5, yet a dialog still opens. The test counts it and leaves its text
    // open.
    ExecuteParameterMenuCommand(plugin, 5, kParameterMenuHelp);
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0], "Help: About a.");
}

TEST(YParameterMenuTests, ShowParameterMenuRunsTheChosenCommand) {
    MenuTests::Level a("");
    MenuTests::Plugin plugin;
    plugin.rows = {&a};
    a.SetNormalizedChecked(1);
    MenuTests::Dialogs dialogs;
    // The result is true even though nothing was chosen, so it does not tell whether a command
    // ran.
    EXPECT_TRUE(ShowParameterMenu(plugin, 0, 10, 20));
    EXPECT_DOUBLE_EQ(a.GetValueNormalized(), 1) << "closed without a choice";
    dialogs.choice = kParameterMenuDefaultValue;
    EXPECT_TRUE(ShowParameterMenu(plugin, 0, 10, 20));
    EXPECT_DOUBLE_EQ(a.GetValueNormalized(), 0.5);
    // One item each time, as the help text is empty, and the position reaches the dialog
    // unchanged.
    EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"menu 1 at 10,20", "menu 1 at 10,20"}));
}

// The log is shown when the argument or the global switch asks for it, and only if there is also a
// window, a shown editor and the plug-in's permission. It is emptied in every case, so that lines
// held back now do not turn up in a later log.
TEST(YParameterMenuTests, ReplacementLogIsShownOnlyWhenAllowedAndAlwaysCleared) {
    struct Case {
        bool show, global, editor, shown, allowed, expectShown;
    };
    for (const Case& c :
         {Case{true, false, true, true, true, true}, Case{false, true, true, true, true, true},
          Case{false, false, true, true, true, false}, Case{true, false, false, true, true, false},
          Case{true, false, true, false, true, false}, Case{true, true, true, true, false, false}}) {
        MenuTests::Plugin plugin;
        MenuTests::Dialogs dialogs;
        MenuTests::Window window;
        if (c.editor) plugin.editor.window = &window;
        plugin.shown = c.shown;
        plugin.mayShowLog = c.allowed;
        gShowReplacementLog = c.global;
        plugin.log = YString("b   >>>>   B\n");
        const YString first("a   >>>>   A\n");
        LogParameterReplacement(plugin, c.show, &first);
        // Put back before the checks, because a failing ASSERT leaves the test at once and would
        // carry the global switch into later tests.
        gShowReplacementLog = 0;
        EXPECT_TRUE(plugin.log.IsEmpty());
        // Packs the flags into one number for the failure message: the first case gives 1 + 4 + 8
        // + 16 = 29, the second 30.
        const int caseIndex = c.show + 2 * c.global + 4 * c.editor + 8 * c.shown + 16 * c.allowed;
        if (c.expectShown) {
            ASSERT_EQ(dialogs.shown.size(), 1u) << caseIndex;
            // The line passed as an argument comes before those already in the log.
            EXPECT_EQ(dialogs.shown[0], "Parameter replacement log: a   >>>>   A\nb   >>>>   B\n");
        } else {
            EXPECT_TRUE(dialogs.shown.empty()) << caseIndex;
        }
    }
    MenuTests::Plugin plugin;
    MenuTests::Dialogs dialogs;
    MenuTests::Window window;
    plugin.editor.window = &window;
    // Every condition for showing is met here, so only the empty log can keep the dialog away.
    LogParameterReplacement(plugin, true);
    EXPECT_TRUE(dialogs.shown.empty()) << "an empty log shows nothing";
}

// The pending size is multiplied by the scale and then limited to the work area: 500 x 1.5 = 750,
// cut to 600 when the area is 600 wide. With keepLarger each side is judged by itself, so 500x300
// over a 400x400 window gives 500x400. Fractions go: 333 x 1.25 = 416.25 becomes 416.
TEST(YParameterMenuTests, PendingEditorSizeIsScaledAndLimited) {
    struct Case {
        int32_t pw, ph;
        double scale;
        bool keepLarger;
        int32_t current, work, width, height;
    };
    for (const Case& c :
         {Case{500, 300, 1.5, false, 100, 2000, 750, 450}, Case{500, 300, 1.5, false, 100, 600, 600, 450},
          Case{500, 300, 1.0, true, 400, 2000, 500, 400}, Case{333, 101, 1.25, false, 0, 2000, 416, 126}}) {
        MenuTests::Window window;
        window.scale = c.scale;
        window.width = window.height = c.current;
        window.workWidth = window.workHeight = c.work;
        YPluginEditorState editor;
        editor.window = &window;
        editor.pendingWidth = c.pw;
        editor.pendingHeight = c.ph;
        editor.resizePending = 1;
        ApplyEditorSize(editor, c.keepLarger);
        EXPECT_EQ(window.width, c.width) << c.pw << "x" << c.ph << " at " << c.scale;
        EXPECT_EQ(window.height, c.height) << c.pw << "x" << c.ph << " at " << c.scale;
        // Exactly the size flag is cleared; the cast brings the complement, computed as int, back
        // to eight bits.
        EXPECT_EQ(window.flags, uint8_t(~YEditorWindow::kSizeFlag));
        EXPECT_EQ(editor.resizePending, 0);
    }
    MenuTests::Window window;
    YPluginEditorState editor;
    editor.window = &window;
    // A zero on one side is enough to hold back the whole size. The request stays pending and is
    // not dropped.
    editor.pendingWidth = 0;
    editor.pendingHeight = 300;
    editor.resizePending = 1;
    ApplyEditorSize(editor, false);
    EXPECT_EQ(window.sets, 0);
    EXPECT_EQ(editor.resizePending, 1);
}

// A hidden editor keeps its pending size, and the first call after it is shown applies it.
// Clearing the pending mark is what makes the third call do nothing; otherwise each call would set
// the size again and override a later change.
TEST(YParameterMenuTests, PendingSizeWaitsUntilTheEditorIsShown) {
    MenuTests::Plugin plugin;
    MenuTests::Window window;
    plugin.editor.window = &window;
    plugin.editor.pendingWidth = 640;
    plugin.editor.pendingHeight = 480;
    plugin.editor.resizePending = 1;
    plugin.shown = false;
    ApplyPendingEditorSize(plugin);
    EXPECT_EQ(window.sets, 0);
    EXPECT_EQ(plugin.editor.resizePending, 1);
    plugin.shown = true;
    ApplyPendingEditorSize(plugin);
    EXPECT_EQ(window.width, 640);
    EXPECT_EQ(plugin.editor.resizePending, 0);
    ApplyPendingEditorSize(plugin);
    EXPECT_EQ(window.sets, 1);
}
