/*
 * Builds a window from an XML description, embeds it in an X host window and checks that the value
 * texts appear both in the controls and on the screen. The description is parsed and read into the
 * window first; then the native window is created, given its host parent and shown. After a pump,
 * one captured picture serves the paint checks for the three controls.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "graphics/YBitmap.h"
#include "gui/controls/YValueControl.h"
#include "gui/core/YControl.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "testing/YDescriptionTestSupport.h"
#include "parameters/YValue.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YX11TestHost.h"

namespace {

// A GUI module in temporary user folders whose windows draw in software.
struct SoftwareGUI {
    // The order matters: the folder exists before the user folders point to it, and both are in
    // place before the module starts. Destruction runs the other way round.
    YTemporaryFolder folder;
    YScopedUserFolders userFolders{folder};
    YWindowsModule module;
    int32_t savedEnable;
    SoftwareGUI() {
        module.InitializeGUI();
        // The setting is global to the process, so the old value is kept and the destructor puts
        // it back for later tests. The destructor's body runs before the members go, so the module
        // still exists then.
        savedEnable = YWindows::GetGlobalSettings().enable;
        YWindows::GetGlobalSettings().enable = 0;
    }
    ~SoftwareGUI() { YWindows::GetGlobalSettings().enable = savedEnable; }
};

// The tempo has a format, so 120 must read as "120 bpm". The cursor and the language have none and
// show the names of their values.
constexpr const char* kDescription = R"(<editor>
    <vertical layoutspace="4">
        <valuebutton id="tempo">
            <value type="int" min="20" max="300" value="120" format="{0} bpm"/>
        </valuebutton>
        <switcher id="cursor"><value type="stdcursor" value="ibeam"/></switcher>
        <selector id="language"><value type="language" value="English"/></selector>
    </vertical>
</editor>)";

TEST(YDescriptionWindowTests, AWindowFromADescriptionShowsItsValueTexts) {
    YX11TestHost host(240, 120);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    SoftwareGUI gui;
    auto* window = new YControl(gui.module.GetContextControl(), YString("editor"));
    const auto description = ParseDescription(kDescription);
    window->ReadAttributes(*description);
    // Set after the description is read, so that the window has the host's size whatever the
    // attributes gave it.
    window->size = {240, 120};
    window->CreateNativeWindow(YString("description"), false, {}, window->size, nullptr, true);
    ASSERT_TRUE(window->SetHostParent(host.Window()));
    window->ShowWindow();

    struct Case {
        const char* id;
        const char* text;
    };
    const Case cases[] = {{"tempo", "120 bpm"}, {"cursor", "ibeam"}, {"language", "English"}};
    // Looks through the window's direct children, which finds the controls although the
    // description nests them in a vertical element. It returns null for an unknown id and also for
    // a child that is not a value control.
    auto control = [&](const char* id) -> YValueControl* {
        for (int32_t i = 0; i < window->GetChildCount(); ++i)
            if (window->GetChild(i)->GetId() == id) return dynamic_cast<YValueControl*>(window->GetChild(i));
        return nullptr;
    };
    for (const Case& c : cases) {
        // These two checks are fatal because the code below uses the control and its value without
        // testing them again.
        ASSERT_NE(control(c.id), nullptr) << c.id;
        ASSERT_NE(control(c.id)->GetValue(), nullptr) << c.id;
        EXPECT_EQ(control(c.id)->GetValue()->GetLabelText().ToUtf8(), c.text) << c.id;
    }
    host.Pump(500);
    const YBitmap shot = host.Capture();
    host.SaveScreenshot(shot, "DescriptionValueControls");
    for (const Case& c : cases) {
        const YValueControl& shown = *control(c.id);
        EXPECT_GT(shown.size.x, 0) << c.id;
        // Each shows its value as its label, and paints something.
        EXPECT_EQ(shown.GetLabel().GetText().ToUtf8(), c.text) << c.id;
        bool painted = false;
        // The reference pixel lies one in from the corner. A single pixel that differs from it
        // ends the search, while a control filled with one flat colour, or not drawn at all over a
        // plain background, fails.
        const uint32_t first = shot.At(shown.totalPosition.x + 1, shown.totalPosition.y + 1);
        for (int32_t y = 0; y < shown.size.y && !painted; ++y)
            for (int32_t x = 0; x < shown.size.x && !painted; ++x)
                painted = shot.At(shown.totalPosition.x + x, shown.totalPosition.y + y) != first;
        EXPECT_TRUE(painted) << c.id;
    }
    // The three lie one below the other in the vertical layout.
    EXPECT_LT(control("tempo")->totalPosition.y, control("cursor")->totalPosition.y);
    EXPECT_LT(control("cursor")->totalPosition.y, control("language")->totalPosition.y);
    delete window;
}

} // namespace
