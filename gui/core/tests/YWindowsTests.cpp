/*
 * Tests the shared GUI singleton, its global settings and their file, the timers, and the tick
 * that works off queued invalidations. Time comes from a fake clock that moves only when a test
 * advances it, so timers fall due at exact moments. The settings are one global object shared by
 * all tests, so a test that changes them puts them back at its end. Tests that make a module first
 * point the user folders into a temporary folder, because making the GUI reads the settings file
 * from there.
 */
#include "gui/core/YWindows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/YException.h"
#include "gui/core/YTimerHub.h"
#include "gui/core/YWindowSystem.h"
#include "io/module/YWarningBox.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "testing/YCallDeadline.h"
#include "testing/YGUITestControls.h"
#include "testing/YHostileDocuments.h"
#include "testing/YHostileFiles.h"

namespace {

// Never set back between tests, so a test may rely on differences in time but not on the value it
// starts with.
int64_t fakeNow = 1000;
int64_t FakeClock() {
    return fakeNow;
}

// The GUI clock under the test's hand, and the settings put back afterwards.
class ManualClock {
public:
    // SetClock hands back the clock it replaces, which the destructor installs again.
    ManualClock() : previous(YTimerHub::SetClock(&FakeClock)) {}
    ~ManualClock() {
        YTimerHub::SetClock(previous);
        // The settings outlive the modules, so without this reset a changed value would reach the
        // next test. Declared first in a test, the clock is destroyed last, after the module that
        // still uses the settings.
        YWindows::GetGlobalSettings().Reset();
    }
    void Advance(int64_t ms) { fakeNow += ms; }

private:
    YTimerHub::Clock previous;
};

class CountingTimer : public ControlTimer {
public:
    void OnTimer() override { ++calls; }
    int calls = 0;
};

// The recorder is a plain function with no state of its own, so the texts land here. Tests clear
// the list themselves before each load they check.
std::vector<std::string> gpuWarnings;
void RecordGPUWarning(const YString& text) {
    gpuWarnings.push_back(text.ToUtf8());
}

// Takes the XML through a real file, so the loader is used as it is for the user's settings. It
// only fills the item; StoreGlobalSettings must follow before the settings change.
void ReadSettingsFrom(YXMLItem& item, const char* xml, YTemporaryFolder& folder) {
    folder.WriteFile("gpu.xml", xml);
    YXMLDocument::LoadFile(item, folder.TextOf("gpu.xml"));
}

TEST(YWindowsTests, ModulesShareOneSingletonThatTheLastOneDeletes) {
    YTemporaryFolder folder;
    YScopedUserFolders users(folder);
    {
        YWindowsModule first;
        YWindows* windows = YWindows::Get();
        ASSERT_NE(windows, nullptr);
        {
            YWindowsModule second;
            EXPECT_EQ(YWindows::Get(), windows);
            EXPECT_EQ(windows->GetReferenceCount(), 2);
        }
        // The second module is gone and has given back its reference; the singleton stays for the
        // first.
        EXPECT_EQ(windows->GetReferenceCount(), 1);
        // Without "GPU.xml" the tick runs every 25 ms and "Enable" holds 2.
        EXPECT_EQ(YWindows::GetGlobalSettings().TickInterval(), 25);
        EXPECT_EQ(YWindows::GetGlobalSettings().enable, 2);
        EXPECT_TRUE(windows->IsRunning());
        // Initialising twice keeps the first window system and context.
        first.InitializeGUI();
        YWindowSystem* system = windows->GetWindowSystem();
        YControl* context = first.GetContextControl();
        first.InitializeGUI();
        EXPECT_EQ(windows->GetWindowSystem(), system);
        EXPECT_EQ(first.GetContextControl(), context);
    }
    // The last module took the singleton with it, so the pointer kept above must not be used from
    // here on.
    EXPECT_EQ(YWindows::Get(), nullptr);
}

TEST(YWindowsTests, SettingsFileKeysAndDefaults) {
    ManualClock clock;
    YTemporaryFolder folder;
    YGlobalGUISettings& s = YWindows::GetGlobalSettings();
    // A root without attributes gives the defaults, which differ from the
    // initial values for two keys.
    YXMLItem empty;
    ReadSettingsFrom(empty, "<GPU/>", folder);
    // With false the call reads the element into the global settings; with true it writes the
    // settings into the element.
    YWindows::StoreGlobalSettings(empty, false);
    // These two keys start at 2 and 10000 when no file is read, so a file that merely lacks them
    // still changes them, to 1 and 4000.
    EXPECT_EQ(s.enable, 1);
    EXPECT_EQ(s.sampleMaxMemory, 4000);
    EXPECT_TRUE(s.hdpi);

    // The interval is 1000 / FPS in whole milliseconds: 50 gives 20, and 30 gives 33.3, cut to 33.
    // Both 0 and -7 are raised to 1 and give 1000, while 100000 is lowered to 1000 and gives 1.
    struct Case {
        const char* xml;
        int32_t interval;
    };
    // An FPS below 1 or a huge one is held to 1..1000 when read.
    for (const Case& c :
         {Case{"<GPU FPS=\"50\"/>", 20}, Case{"<GPU FPS=\"30\"/>", 33}, Case{"<GPU FPS=\"0\"/>", 1000},
          Case{"<GPU FPS=\"-7\"/>", 1000}, Case{"<GPU FPS=\"100000\"/>", 1}}) {
        YXMLItem item;
        ReadSettingsFrom(item, c.xml, folder);
        YWindows::StoreGlobalSettings(item, false);
        EXPECT_EQ(s.TickInterval(), c.interval) << c.xml;
    }
    // Only numbers are understood.
    YXMLItem text;
    ReadSettingsFrom(text, "<GPU HDPI=\"true\" TabletMode=\"1\"/>", folder);
    YWindows::StoreGlobalSettings(text, false);
    // The word "true" does not fall back to the default, which is on, but reads as off.
    EXPECT_FALSE(s.hdpi);
    EXPECT_TRUE(s.tabletMode);

    // Writing every setting at its default leaves no attribute.
    YXMLItem written;
    ReadSettingsFrom(written, "<GPU HDPI=\"0\" Other=\"kept\"/>", folder);
    YXMLItem defaults;
    ReadSettingsFrom(defaults, "<GPU/>", folder);
    YWindows::StoreGlobalSettings(defaults, false);
    // The settings now hold the defaults, so writing removes the HDPI attribute that was there.
    // "Other" is no setting and is left alone, which makes the one attribute counted below.
    YWindows::StoreGlobalSettings(written, true);
    EXPECT_EQ(written.GetAttributeCount(), 1);
}

// Enable and SampleMaxMemory must be written although nobody changed them: left out, they would
// come back as 1 and 4000 at the next read instead of 2 and 10000. The changed
// PluginSleepOnSilence is the third attribute.
TEST(YWindowsTests, FirstWriteWithoutAFileKeepsTheInitialValuesThatDifferFromTheDefaults) {
    ManualClock clock;
    YTemporaryFolder folder;
    YScopedUserFolders users(folder);
    YWindowsModule module;
    YWindows::GetGlobalSettings().pluginSleepOnSilence = false;
    YWindows::Get()->WriteGPUSettings();
    YXMLItem item;
    YXMLDocument::LoadFile(item, YWindows::GetGPUSettingsPath());
    EXPECT_EQ(item.GetAttributeText(YHashedString("Enable"), YString()).ToUtf8(), "2");
    EXPECT_EQ(item.GetAttributeText(YHashedString("SampleMaxMemory"), YString()).ToUtf8(), "10000");
    EXPECT_EQ(item.GetAttributeText(YHashedString("PluginSleepOnSilence"), YString()).ToUtf8(), "0");
    EXPECT_EQ(item.GetAttributeCount(), 3);
}

// A "GPU.xml" that is there but holds no settings that can be read leaves
// every setting at its initial value at once, and says so in one line.
TEST(YWindowsTests, ARefusedSettingsFileKeepsTheInitialValuesAndSaysSoInOneLine) {
    ManualClock clock;
    YTemporaryFolder folder;
    YScopedUserFolders users(folder);
    const YWarningBoxHook previous = SetWarningBoxHook(&RecordGPUWarning);
    const std::string path = YWindows::GetGPUSettingsPath().ToUtf8();
    const YGlobalGUISettings& s = YWindows::GetGlobalSettings();
    for (const YHostileFiles::Sample& bad : YHostileFiles::All()) {
        SCOPED_TRACE(bad.name);
        // A sample that cannot be made here is skipped. The settings offered, 50, 0 and 7, all
        // differ from the initial 40, 2 and 10000, so a file taken even in part would show.
        if (!YHostileFiles::Make(bad.kind, path, "<GPU FPS=\"50\" Enable=\"0\" SampleMaxMemory=\"7\"/>"))
            continue;
        // Undoes what an earlier round may have left, so the checks below see this load alone.
        YWindows::GetGlobalSettings().Reset();
        gpuWarnings.clear();
        {
            // Declared before the module, the deadline spans both its making and its destruction.
            const YCallDeadline deadline(10, "the GUI reading its settings file");
            YWindowsModule module;
        }
        EXPECT_EQ(s.fps, 40);
        EXPECT_EQ(s.enable, 2);
        EXPECT_EQ(s.sampleMaxMemory, 10000);
        // An assertion that ends the test, because the next lines read the first element.
        ASSERT_EQ(gpuWarnings.size(), 1u);
        EXPECT_NE(gpuWarnings[0].find(path), std::string::npos) << gpuWarnings[0];
        EXPECT_EQ(gpuWarnings[0].find('\n'), std::string::npos) << gpuWarnings[0];
    }
    // No file is nothing to say.
    std::filesystem::remove_all(path);
    gpuWarnings.clear();
    { YWindowsModule module; }
    EXPECT_TRUE(gpuWarnings.empty());
    SetWarningBoxHook(previous);
}

// Covers both directions: reading turns a stored folder into an absolute path or falls back to the
// default, and writing leaves the default out.
TEST(YWindowsTests, SampleRootFallsBackToTheProgramsFolderAndIsKeptAbsolute) {
    YTemporaryFolder folder;
    folder.MakeFolder("Mine");
    YGlobalGUISettings& s = YWindows::GetGlobalSettings();
    // As the plug-in's library sets it when it loads; it need not exist.
    s.defaultSampleRoot = folder.TextOf("Samples");
    // The relative "Mine" is resolved against the current directory. That belongs to the whole
    // process, so it is put back before the temporary folder goes.
    const std::filesystem::path savedDirectory = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    struct Case {
        const char* stored; // null: no attribute
        std::string read;
    };
    // No attribute gives the default, and so does "Missing", which does not exist. "Mine" exists
    // and comes back as its full path. "Samples" was never created, which shows that the default
    // itself is not checked for existence.
    for (const Case& c : {Case{nullptr, folder.PathOf("Samples")}, Case{"Mine", folder.PathOf("Mine")},
                          Case{"Missing", folder.PathOf("Samples")}}) {
        YXMLItem item(YString::Static("GPU"));
        if (c.stored) {
            YVariant v;
            v.SetText(YString::FromUtf8(c.stored));
            item.SetAttribute(YHashedString("SampleRoot"), v);
        }
        YWindows::StoreGlobalSettings(item, false);
        EXPECT_EQ(s.sampleRoot.ToUtf8(), c.read) << (c.stored ? c.stored : "none");
    }
    std::filesystem::current_path(savedDirectory);
    // The default is not written, in whatever letter case it comes.
    struct Written {
        std::string root;
        bool stored;
    };
    for (const Written& w :
         {Written{folder.PathOf("SAMPLES"), false}, Written{folder.PathOf("Mine"), true}}) {
        YXMLItem item(YString::Static("GPU"));
        // An older attribute is already there, so the test can tell a removed one from one left
        // untouched: "SAMPLES" matches the default and must delete "/old", while "Mine" must
        // replace it.
        YVariant old;
        old.SetText(YString::Static("/old"));
        item.SetAttribute(YHashedString("SampleRoot"), old);
        s.sampleRoot = YString::FromUtf8(w.root.c_str());
        YWindows::StoreGlobalSettings(item, true);
        EXPECT_EQ(item.GetAttributeText(YHashedString("SampleRoot"), YString()).ToUtf8(),
                  w.stored ? w.root : "")
            << w.root;
    }
    // There is no ManualClock here to reset the settings, so the test does it, and clears the
    // default root it set as well.
    s.defaultSampleRoot = YString();
    s.Reset();
}

// Counted from the start, both timers fire at 10. Restarting a at 15 moves its next turn from 20
// to 25, so at 20 only b fires, and at 25 only a.
TEST(YTimerTests, TimersFireIndependentlyAndRestartFromNow) {
    ManualClock clock;
    CountingTimer a, b;
    ASSERT_TRUE(a.Start(10));
    ASSERT_TRUE(b.Start(10));
    clock.Advance(10);
    YTimerHub::Get().Run();
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 1);
    clock.Advance(5);
    a.Start(10);
    clock.Advance(5);
    YTimerHub::Get().Run();
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 2);
    clock.Advance(5);
    YTimerHub::Get().Run();
    EXPECT_EQ(a.calls, 2);
    // A late hub fires a timer once, not once per missed interval.
    clock.Advance(100);
    YTimerHub::Get().Run();
    EXPECT_EQ(a.calls, 3);
    b.Stop();
    b.Stop();
    EXPECT_FALSE(b.IsRunning());
    {
        // Destroyed while running, this timer must leave the hub, which would otherwise call a
        // dead object in the next run.
        CountingTimer gone;
        gone.Start(1);
    }
    clock.Advance(50);
    // Only a is left to fire: b is stopped and the third timer is gone.
    EXPECT_EQ(YTimerHub::Get().Run(), 1);
}

TEST(YTimerTests, ATimerThatCannotBeRegisteredIsReportedAndNotRunning) {
    static int reports = 0;
    // Set on every run, since a static keeps its count when the test is repeated in one process.
    reports = 0;
    const YWarningBoxHook previous = SetWarningBoxHook([](const YString&) { ++reports; });
    CountingTimer timer;
    // An interval of 0 is refused: Start answers false and the reason goes to the warning box.
    EXPECT_FALSE(timer.Start(0));
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(reports, 1);
    SetWarningBoxHook(previous);
}

// A control whose whole-area invalidation fails.
class FailingControl : public YControl {
public:
    using YControl::YControl;
    void InvalidateControl() override {
        // Counted before the throw, so a failed call counts too.
        ++calls;
        if (fail) ThrowYException(YString::Static("failed"));
    }
    int calls = 0;
    bool fail = false;
};

TEST(YWindowsTests, TickRunsPostedEventsAndQueuedInvalidationsAndKeepsThoseAnErrorSkipped) {
    ManualClock clock;
    YTemporaryFolder folder;
    YScopedUserFolders users(folder);
    YWindowsModule module;
    YWindows& windows = *YWindows::Get();
    FailingControl first(nullptr, YString::Static("first")), second(nullptr, YString::Static("second")),
        third(nullptr, YString::Static("third"));
    windows.QueueInvalidation(&first);
    windows.QueueInvalidation(&second);
    windows.QueueInvalidation(&third);
    EXPECT_EQ(windows.PendingInvalidationCount(), 3);
    second.fail = true;
    // The exception does not leave the tick, but it ends this round of the queue, so the third
    // control is not reached.
    windows.OnTimer();
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(third.calls, 0);
    // The one the error kept from its turn waits for the next tick.
    EXPECT_EQ(windows.PendingInvalidationCount(), 1);
    // The second control still fails when called. It was taken off the list before its failed
    // call, so it cannot hold up the third one again.
    windows.OnTimer();
    EXPECT_EQ(third.calls, 1);
    EXPECT_EQ(windows.PendingInvalidationCount(), 0);

    // A control destroyed while queued leaves the list.
    auto* doomed = new FailingControl(nullptr, YString::Static("doomed"));
    windows.QueueInvalidation(doomed);
    // The queue holds plain pointers, so the control must be taken out as it dies, or the next
    // tick would call into freed memory.
    delete doomed;
    EXPECT_EQ(windows.PendingInvalidationCount(), 0);
}

TEST(YWindowsTests, NoTickRunsWhileTheWarningBoxIsOpen) {
    ManualClock clock;
    YTemporaryFolder folder;
    YScopedUserFolders users(folder);
    YWindowsModule module;
    static FailingControl* queued = nullptr;
    FailingControl control(nullptr, YString::Static("c"));
    queued = &control;
    YWindows::Get()->QueueInvalidation(&control);
    // The hook stands in for the box and runs a tick from inside it, as a timer could while the
    // user reads the text. That tick must leave the queue as it is; the one after the box has
    // closed works it off.
    const YWarningBoxHook previous = SetWarningBoxHook([](const YString&) { YWindows::Get()->OnTimer(); });
    ShowWarningBox(YString::Static("box"));
    SetWarningBoxHook(previous);
    EXPECT_EQ(queued->calls, 0);
    YWindows::Get()->OnTimer();
    EXPECT_EQ(queued->calls, 1);
}

// Checks memory as well as the result: refusing the file only after building its elements would
// pass the other checks but not the limit of 64 << 10 = 65536 kB.
TEST(YWindowsTests, SettingsFilesRefuseAnElementBombWithinTheirBudgets) {
    ManualClock clock;
    YTemporaryFolder folder;
    YScopedUserFolders users(folder);
    // Below the loader's general limits, far beyond what either file can be:
    // each load built all of it (some 300 MB) before the files had budgets.
    constexpr int64_t elements = 1500000, mostRiseKB = 64 << 10;
    const auto write = [](const YString& path, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path.ToUtf8()).parent_path());
        // The stream is a temporary, so the file is flushed and closed before the load that
        // follows.
        std::ofstream(path.ToUtf8(), std::ios::binary) << bytes;
    };

    // "GPU.xml", read as the first module makes the GUI: its FPS is not taken.
    write(YWindows::GetGPUSettingsPath(),
          YHostileDocuments::DeflatedElementBomb("<GPU FPS=\"50\"", elements));
    int32_t interval = 0;
    int64_t rise = YHostileDocuments::PeakRiseKB([&] {
        YWindowsModule module;
        // Read while the module lives. An accepted FPS of 50 would give 20; the initial 40 gives
        // 25.
        interval = YWindows::GetGlobalSettings().TickInterval();
    });
    EXPECT_EQ(interval, 25);
    EXPECT_LT(rise, mostRiseKB) << "GPU.xml took " << rise << " kB";
    {
        // Saving the settings replaces the refused file by a sound one.
        YWindowsModule module;
        YWindows::Get()->WriteGPUSettings();
        YXMLItem saved;
        YXMLDocument::LoadFile(saved, YWindows::GetGPUSettingsPath());
        EXPECT_EQ(saved.GetName(), "GPU");
        EXPECT_EQ(saved.GetSubItemCount(), 0);
    }

    // The module comes first this time, because the path of the style settings is asked of it.
    YWindowsModule module;
    write(YWindows::GetStyleSettingsPath(module, false),
          YHostileDocuments::DeflatedElementBomb("<StyleConfiguration Style=\"Own\"", elements));
    YXMLItem item;
    bool refused = false;
    rise = YHostileDocuments::PeakRiseKB([&] {
        try {
            // Unlike "GPU.xml", which is refused without an exception reaching the caller, this
            // load throws and must leave the item without children.
            module.LoadStyleSettings(item);
        } catch (const YException&) {
            refused = true;
        }
    });
    EXPECT_TRUE(refused);
    EXPECT_EQ(item.GetSubItemCount(), 0);
    EXPECT_LT(rise, mostRiseKB) << "style settings took " << rise << " kB";
}

} // namespace
