#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "graphics/YBitmap.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/controls/YValueControl.h"
#include "gui/core/YControl.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "gui/description/YStandInControls.h"
#include "gui/description/tests/YDescriptionTestSupport.h"
#include "parameters/YValue.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YX11TestHost.h"

namespace {

// A GUI module in temporary user folders whose windows draw in software.
struct SoftwareGUI {
    // The order of these members matters: userFolders needs folder, and module is destroyed first,
    // while the temporary user folders still apply.
    YTemporaryFolder folder;
    YScopedUserFolders userFolders{folder};
    YWindowsModule module;
    int32_t savedEnable;
    SoftwareGUI() {
        module.InitializeGUI();
        // Read after InitializeGUI, so the destructor puts back the setting as it stood once the
        // module was running.
        savedEnable = YWindows::GetGlobalSettings().enable;
        YWindows::GetGlobalSettings().enable = 0;
    }
    // This body runs before the members are destroyed, so the setting is restored while the module
    // still exists.
    ~SoftwareGUI() { YWindows::GetGlobalSettings().enable = savedEnable; }
};

// One number and two named values. The format turns 120 into "120 bpm", while the other two show
// the name itself.
constexpr const char* kDescription = R"(<editor>
    <vertical layoutspace="4">
        <valuebutton id="tempo">
            <value type="int" min="20" max="300" value="120" format="{0} bpm"/>
        </valuebutton>
        <switcher id="cursor"><value type="stdcursor" value="ibeam"/></switcher>
        <selector id="language"><value type="language" value="English"/></selector>
    </vertical>
</editor>)";

// What a value control shows for a text, drawn apart from any control.
YBitmap Expected(const YString& text, YPoint extent) {
    YBitmap image(extent.x, extent.y);
    YDrawerToYBitmap drawer(&image);
    // Right and bottom are inclusive, so an image 240 wide has its frame at x = 0 and x = 239.
    YRect r{0, 0, extent.x - 1, extent.y - 1};
    // The order counts: the fill would cover the frame, and the text is blended over the face
    // colour. The font is dereferenced below, so callers must first know that GetTextFont is not
    // null.
    drawer.FillRectangle(r, YStandInControl::kFaceColor, YMixingMode::Copy);
    drawer.Rectangle(r, YStandInControl::kFrameColor, YMixingMode::Copy);
    drawer.AlignedTextOut(*YStandInControl::GetTextFont(), r, text, YStandInControl::kTextAlignment,
                          YStandInControl::kTextColor, YMixingMode::AlphaBlend);
    return image;
}

TEST(YDescriptionWindowTests, AWindowFromADescriptionShowsItsValueTexts) {
    YX11TestHost host(240, 120);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    SoftwareGUI gui;
    ASSERT_NE(YStandInControl::GetTextFont(), nullptr) << "the stand-in font (DejaVu Sans) is missing";

    auto* window = new YControl(gui.module.GetContextControl(), YString("editor"));
    const auto description = ParseDescription(kDescription);
    window->ReadAttributes(*description);
    // Set after the description is read, so nothing in it replaces this size, and before
    // CreateNativeWindow, which is given the same size. It equals the host's size, so the whole
    // window is visible in a capture.
    window->size = {240, 120};
    window->CreateNativeWindow(YString("description"), false, {}, window->size, nullptr, true);
    ASSERT_TRUE(window->SetHostParent(host.Window()));
    window->ShowWindow();

    struct Case {
        const char* id;
        const char* text;
    };
    const Case cases[] = {{"tempo", "120 bpm"}, {"cursor", "ibeam"}, {"language", "English"}};
    // Searches direct children only, which works because the vertical layout places the controls
    // without becoming a parent control itself.
    auto control = [&](const char* id) -> YControl* {
        for (int32_t i = 0; i < window->GetChildCount(); ++i)
            if (window->GetChild(i)->GetId() == id) return window->GetChild(i);
        return nullptr;
    };
    auto valueOf = [&](const char* id) -> YValueBase* {
        if (auto* standIn = dynamic_cast<YStandInValueControl*>(control(id))) return standIn->GetValue();
        if (auto* real = dynamic_cast<YValueControl*>(control(id))) return real->GetValue();
        return nullptr;
    };
    // The screen shows a stand-in's text once the last one is painted.
    auto matches = [&](const YBitmap& shot, const YControl& c, const char* text) {
        const YBitmap expected = Expected(YString::ConstructAnsi(text), c.size);
        // The XOR leaves the bits that differ and the mask drops the top byte, so alpha is not
        // compared. A control of zero size would match any text, which is why the test also
        // expects a width above 0.
        for (int32_t y = 0; y < c.size.y; ++y)
            for (int32_t x = 0; x < c.size.x; ++x)
                if ((shot.At(c.totalPosition.x + x, c.totalPosition.y + y) ^ expected.At(x, y)) & 0x00FFFFFF)
                    return false;
        return true;
    };
    // These checks come first because the code below dereferences control() without testing it.
    for (const Case& c : cases) {
        ASSERT_NE(control(c.id), nullptr) << c.id;
        ASSERT_NE(valueOf(c.id), nullptr) << c.id;
        EXPECT_EQ(valueOf(c.id)->GetLabelText().ToUtf8(), c.text) << c.id;
    }
    // Painting happens while events are pumped, so each try takes a new capture. The outcome is
    // not asserted here; the comparisons below decide.
    host.Pump(2000, [&] {
        const YBitmap shot = host.Capture();
        return matches(shot, *control("language"), "English");
    });
    const YBitmap shot = host.Capture();
    host.SaveScreenshot(shot, "DescriptionValueControls");
    for (const Case& c : cases) {
        const YControl& shown = *control(c.id);
        EXPECT_GT(shown.size.x, 0) << c.id;
        if (auto* real = dynamic_cast<const YValueControl*>(&shown)) {
            // The real controls show their value as their label.
            EXPECT_EQ(real->GetLabel().GetText().ToUtf8(), c.text) << c.id;
            continue;
        }
        EXPECT_TRUE(matches(shot, shown, c.text))
            << c.id << " at " << shown.totalPosition.x << "," << shown.totalPosition.y;
        // The same rectangle does not show another text.
        EXPECT_FALSE(matches(shot, shown, "121 bpm")) << c.id;
    }
    // The three lie one below the other in the vertical layout.
    EXPECT_LT(control("tempo")->totalPosition.y, control("cursor")->totalPosition.y);
    EXPECT_LT(control("cursor")->totalPosition.y, control("language")->totalPosition.y);
    // Runs before gui and host leave scope, so the window goes while the module is still there.
    delete window;
}

} // namespace
