#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/YLabelRef.h"
#include "graphics/YBitmap.h"
#include "graphics/YFont.h"
#include "gui/controls/YEventStatic.h"
#include "gui/core/YControl.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "gui/style/YStyle.h"
#include "gui/style/tests/YStyleTestPack.h"
#include "io/xml/YXMLItem.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YX11TestHost.h"

namespace style_window_tests {
using namespace YStyleTestPack;

namespace {

// A module in temporary user folders whose style is a YStyle of a pack with
// installed fonts; GPU drawing as the case asks.
struct StyledGUI {
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YWindowsModule module;
    int32_t savedEnable;
    explicit StyledGUI(int32_t enable) {
        YFont::InitializeLibrary();
        auto* style = new YStyle;
        LoadPack(*style, PackLibrary({}));
        style->LoadSettings(YXMLItem());
        module.InitializeGUI(nullptr, style);
        savedEnable = YWindows::GetGlobalSettings().enable;
        YWindows::GetGlobalSettings().enable = enable;
    }
    ~StyledGUI() { YWindows::GetGlobalSettings().enable = savedEnable; }
};

constexpr const char* kDescription = R"(<editor>
    <vertical layoutspace="6" layoutborderx="6" layoutbordery="6">
        <label id="label"/>
        <static id="static"/>
        <button id="button"/>
    </vertical>
</editor>)";

// Pixels of the control's rectangle in the capture that differ from the
// background (the colour at the control's top left corner).
int32_t InkIn(const YBitmap& shot, const YControl& c) {
    const uint32_t background = shot.At(c.totalPosition.x, c.totalPosition.y) & 0x00FFFFFFu;
    int32_t ink = 0;
    for (int32_t y = 0; y < c.size.y; ++y)
        for (int32_t x = 0; x < c.size.x; ++x)
            if ((shot.At(c.totalPosition.x + x, c.totalPosition.y + y) & 0x00FFFFFFu) != background) ++ink;
    return ink;
}

} // namespace

TEST(YStyleWindowTests, LabelsStaticsAndButtonsDrawTheirTextsInTheStylesFontInSoftwareAndGLWindows) {
    const struct {
        const char* name;
        int32_t enable;
    } cases[] = {{"StyledTextsSoftware", 0}, {"StyledTextsOpenGL", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        YX11TestHost host(240, 140);
        ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
        StyledGUI gui(c.enable);
        auto* window = new YControl(gui.module.GetContextControl(), YString("editor"));
        const auto description = ItemOf(kDescription);
        window->ReadAttributes(*description);
        YStaticBase* shown[3] = {};
        const char* const texts[3] = {"Label text", "Static text", "Button"};
        for (int32_t i = 0; i < window->GetChildCount(); ++i) {
            auto* text = dynamic_cast<YStaticBase*>(window->GetChild(i));
            ASSERT_NE(text, nullptr) << i;
            ASSERT_LT(i, 3);
            text->SetLabel(YLabelRef(YString::FromUtf8(texts[i]), 24));
            shown[i] = text;
        }
        // The window opens at the size its layout gives, so that it is not
        // resized once shown.
        window->ComputeMinimalSize();
        window->size = window->minimalSize;
        window->CreateNativeWindow(YString("description"), false, {}, window->size, nullptr, true);
        ASSERT_TRUE(window->SetHostParent(host.Window()));
        window->ShowWindow();
        host.Pump(3000, [&] {
            const YBitmap shot = host.Capture();
            for (const YStaticBase* s : shown)
                if (InkIn(shot, *s) < 20) return false;
            return true;
        });
        const YBitmap shot = host.Capture();
        host.SaveScreenshot(shot, c.name);
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_GT(shown[i]->size.x, 0) << texts[i];
            EXPECT_GE(InkIn(shot, *shown[i]), 20) << texts[i] << ": no text pixels";
        }
        delete window;
    }
}

} // namespace style_window_tests
