/*
 * Checks that a label, a static and a button draw their texts with fonts from a style pack, in
 * software and through OpenGL, and leave no marks under the neutral style. A pack holding just
 * fonts is written to memory, loaded as resources and handed to the GUI. A window with a flat
 * background is then embedded in an X11 host, and counting the pixels that stand out within each
 * control tells whether text was drawn.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/YHashedString.h"
#include "graphics/YBitmap.h"
#include "graphics/YDrawer.h"
#include "graphics/YFont.h"
#include "gui/controls/YEventStatic.h"
#include "gui/core/YControl.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "gui/style/YPackStyle.h"
#include "gui/style/YStylePackWriter.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLItem.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YX11TestHost.h"

namespace YStyleTextTestsDetail {

// A pack style whose fonts are an installed face.
YPackStyle* FontStyle() {
    YXMLItem root;
    root.SetName(YString("style"));
    YXMLItem& fonts = root.AddSubItem(YString("fonts"));
    // The names all get the same face and height, so the result does not depend on which of these
    // fonts a control picks.
    for (const char* name : {"normal", "bold", "italic", "small", "large1", "large2", "large3"}) {
        YXMLItem& font = fonts.AddSubItem(YString::FromUtf8(name));
        YVariant height, face;
        height.SetInt(14);
        face.SetText(YString("DejaVu Sans"));
        font.SetAttribute(YHashedString("height"), height);
        font.AddSubItem(YString("face")).SetAttribute(YHashedString("name"), face);
    }
    YMemoryStream bytes;
    YStylePackWriter(root).Write(bytes);
    // Writing leaves the stream at its end, so it is rewound for Load to start at the first byte.
    bytes.Seek(0, 0);
    auto library = std::make_shared<YResourceLibrary>();
    library->Load(bytes);
    auto* style = new YPackStyle;
    style->SetResources(std::move(library));
    return style;
}

// The member order matters: users refers to folder, and members are destroyed in reverse, so the
// module goes first and the folder last. The enable setting is global to the process, so the
// destructor puts the old value back for whatever runs next.
struct GUI {
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YWindowsModule module;
    int32_t savedEnable;
    GUI(bool styled, int32_t enable) {
        YFont::InitializeLibrary();
        module.InitializeGUI(nullptr, styled ? FontStyle() : nullptr);
        savedEnable = YWindows::GetGlobalSettings().enable;
        YWindows::GetGlobalSettings().enable = enable;
    }
    ~GUI() { YWindows::GetGlobalSettings().enable = savedEnable; }
};

// A window that paints its background.
class Backdrop : public YControl {
public:
    using YControl::YControl;
    void Paint(YDrawer& drawer) override {
        const YPoint shown = GetEffectiveSize();
        // The single opaque colour is what lets Marked take one pixel as the ground for a whole
        // control.
        drawer.FillRectangle({0, 0, shown.x - 1, shown.y - 1}, 0xFF303840u, YMixingMode::Copy);
    }
};

// Pixels of the control's rectangle that differ from its first pixel.
int32_t Marked(const YBitmap& shot, const YControl& c) {
    // Alpha is masked out so that only visible colour counts. The corner pixel has to be free of
    // text, or the ground around the letters would be counted as marked.
    const uint32_t ground = shot.At(c.totalPosition.x, c.totalPosition.y) & 0x00FFFFFF;
    int32_t marked = 0;
    for (int32_t y = 0; y < c.size.y; ++y)
        for (int32_t x = 0; x < c.size.x; ++x)
            marked += (shot.At(c.totalPosition.x + x, c.totalPosition.y + y) & 0x00FFFFFF) != ground;
    return marked;
}

TEST(YStyleTextTests, LabelsStaticsAndButtonsDrawTheirTextsWithTheStylesFonts) {
    YX11TestHost host(300, 120);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    // The neutral case passes no style and so no pack fonts; its controls are expected to mark no
    // pixel at all.
    const struct {
        const char* name;
        bool styled;
        int32_t enable;
        bool text;
    } cases[] = {{"software", true, 0, true}, {"OpenGL", true, 1, true}, {"neutral style", false, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GUI gui(c.styled, c.enable);
        auto* window = new Backdrop(gui.module.GetContextControl(), YString("window"));
        window->size = {300, 120};
        window->Clear(YControlFlag::GrowToMinimal);
        YControl* shown[] = {new YLabel(window, YString("label"), YString("Threshold")),
                             new YStaticBase(window, YString("static"), YLabelRef(YString("Attack"), 24)),
                             new YButton(window, YString("button"), YLabelRef(YString("Reset"), 24))};
        // The controls start at x 10, 105 and 200 and are 85 wide, which leaves gaps of 10 and
        // ends at 284, inside the window's 300. No control's count can pick up a neighbour's text.
        for (int32_t i = 0; i < 3; ++i) {
            shown[i]->position = {10 + i * 95, 40};
            shown[i]->size = {85, 30};
        }
        window->CreateNativeWindow(YString("texts"), false, {}, window->size, nullptr, true);
        ASSERT_TRUE(window->SetHostParent(host.Window()));
        window->ShowWindow();
        // In the cases with text, the wait is for the button, the last control created, to show
        // more than 20 marked pixels.
        host.Pump(2000, [&] { return !c.text || Marked(host.Capture(), *shown[2]) > 20; });
        const YBitmap shot = host.Capture();
        host.SaveScreenshot(shot, std::string("StyleTexts-") + c.name);
        for (YControl* control : shown)
            if (c.text)
                EXPECT_GT(Marked(shot, *control), 20) << control->GetId().ToUtf8();
            else
                EXPECT_EQ(Marked(shot, *control), 0) << control->GetId().ToUtf8();
        // The window hangs on the context control of gui's module, so it has to go before gui does
        // at the end of the pass.
        delete window;
    }
}

} // namespace YStyleTextTestsDetail
