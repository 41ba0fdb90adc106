/*
 * Checks that a status control marks its chain of parents, takes part in the shared GUI tick for
 * as long as it lives and passes editor sizes on to its plug-in. StatusPlugin records these calls,
 * so the tests read its counter and size list. Building a control also sets a global keyboard
 * input flag from the host's product name, which the second test reads back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/YPluginStatusControl.h"

namespace YPluginStatusControlTestsDetail {

class StatusPlugin : public YStatusControlPlugin {
public:
    explicit StatusPlugin(const char* product, bool hosted = true) : product(product), hosted(hosted) {}
    void UpdateFromEditor() override { ++updates; }
    bool HasHostInterface() const override { return hosted; }
    YString GetHostProductName() const override { return YString::FromUtf8(product); }
    void ChangeEditorSize(int32_t width, int32_t height) override {
        sizes.push_back(std::to_string(width) + "x" + std::to_string(height));
    }

    std::string product;
    bool hosted;
    int updates = 0;
    std::vector<std::string> sizes;
};

void Tick() {
    YGUITickRecord record;
    YPluginGUITick::TickEvent().ExecuteImmediately(record);
}

} // namespace YPluginStatusControlTestsDetail

namespace StatusTests = YPluginStatusControlTestsDetail;

TEST(YPluginStatusControlTests, StatusControlMarksItsAncestorsAndFollowsTheTick) {
    YControl root(nullptr, YString());
    YControl* panel = new YControl(&root, YString());
    StatusTests::StatusPlugin plugin("Bitwig Studio");
    {
        // The scope ends the control's life before the last tick, while plugin still exists to
        // show that its count stays at 2.
        YPluginStatusControl control(panel, YString(), &plugin);
        EXPECT_TRUE(control.Has(YControlFlag::PluginControl));
        EXPECT_TRUE(control.Has(YControlFlag::HoldsPluginControl));
        EXPECT_EQ(control.layoutMode, 2);
        EXPECT_TRUE(panel->Has(YControlFlag::HoldsPluginControl));
        EXPECT_FALSE(panel->Has(YControlFlag::PluginControl));
        EXPECT_TRUE(root.Has(YControlFlag::HoldsPluginControl));
        EXPECT_FALSE(root.Has(YControlFlag::PluginControl));
        StatusTests::Tick();
        StatusTests::Tick();
        EXPECT_EQ(plugin.updates, 2);
        control.OnEditorSizeChanged(800, 600);
        control.OnEditorSizeChanged(800, 600);
        // The repeated 800x600 was passed on once; a change of one pixel in height is a new size.
        control.OnEditorSizeChanged(800, 601);
        EXPECT_EQ(plugin.sizes, (std::vector<std::string>{"800x600", "800x601"}));
    }
    StatusTests::Tick();
    EXPECT_EQ(plugin.updates, 2) << "a destroyed control leaves the tick";
    EXPECT_EQ(YPluginGUITick::TickEvent().HandlerCount(), 0);
}

TEST(YPluginStatusControlTests, ReasonHostsRunWithoutPluginKeyboardInput) {
    struct Case {
        const char* product;
        bool hosted, keyboard;
    };
    // The match ignores case and takes a prefix: "reasonable" counts, "Reas" is too short. Without
    // a host interface even "Reason" keeps the keyboard.
    for (const Case& c : {Case{"Reason", true, false}, Case{"REASON 12", true, false},
                          Case{"reasonable", true, false}, Case{"Reas", true, true}, Case{"", true, true},
                          Case{"Reason", false, true}, Case{"Cubase", true, true}}) {
        // The flag is global, so a false left by the case before must not decide this one.
        YPluginGUITick::PluginKeyboardInput() = true;
        StatusTests::StatusPlugin plugin(c.product, c.hosted);
        YPluginStatusControl control(nullptr, YString(), &plugin);
        EXPECT_EQ(YPluginGUITick::PluginKeyboardInput().load(), c.keyboard) << c.product;
    }
    YPluginGUITick::PluginKeyboardInput() = true;
}
