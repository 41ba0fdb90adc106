/*
 * Tests a skin area that sets a value when it is pressed with the left button. The area works
 * through a target interface, and the test's target keeps a real value and counts the calls that
 * reach it. Each case builds an area from attributes, sends it mouse events and compares the value
 * and the counters; the last cases leave out a required attribute and check the message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/YException.h"
#include "gui/core/YControl.h"
#include "gui/core/YInputEvent.h"
#include "gui/core/YWindowsModule.h"
#include "gui/skin/YSkinSetValue.h"
#include "gui/skin/tests/YSkinTestSupport.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"

namespace SkinSetValueTests {

// A target over a real value, as the editor's multiparameter would be, that
// counts the edits it reports.
class YValueTarget : public YSetValueTarget {
public:
    YValue value{YValueCell<double>(0), 0, 100};
    int32_t edits = 0, jumps = 0, changes = 0;
    double TextToNormalized(const YString& text) const override {
        return value.DisplayTextToNormalized(text);
    }
    void SetValueNormalized(double x) override {
        // A repeat of the current value is not counted as a change. That lets the test tell a
        // press that moved the value from one that was merely reported.
        if (std::abs(x - value.GetNormalized()) < 1e-8) return;
        value.SetNormalized(x);
        ++changes;
    }
    void JumpToValue() override { ++jumps; }
    void NotifyEdit() override { ++edits; }
};

} // namespace SkinSetValueTests

using namespace SkinSetValueTests;

TEST(YSkinSetValueTests, ALeftPressSetsTheRatioOrTheValueTextAndAlwaysReportsTheEdit) {
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YWindowsModule module;
    module.InitializeGUI();
    YControl panel(module.GetContextControl(), YString("panel"));
    const auto make = [&](YValueTarget& target,
                          const std::vector<std::pair<const char*, const char*>>& attributes) {
        auto* area = new YSkinSetValue(&panel, YString("set"), &target);
        YXMLItem parent;
        YXMLItem& element = parent.AddSubItem(YString("set"));
        for (const auto& [k, v] : attributes) YSkinTest::SetText(element, k, v);
        area->ReadSkin(element);
        return area;
    };
    const auto press = [](YControl& c, int32_t type) {
        YInputEvent e;
        e.Control = &c;
        e.Type = type;
        return c.OnEvent(e);
    };
    // The element holds "value" 40 in all three cases, and a given ratio wins over it. A ratio of
    // "0" still counts as given and yields 0, not 0.4. The empty string here means that the
    // attribute is left out altogether.
    for (const auto& [ratio, expected] : {std::pair{"0.25", 0.25}, {"0", 0.0}, {"", 0.4}}) {
        SCOPED_TRACE(ratio);
        YValueTarget target;
        // The start differs from all three expected results, so the first press must change the
        // value.
        target.value.SetNormalized(0.9);
        YSkinSetValue* area = *ratio ? make(target, {{"value", "40"}, {"ratio", ratio}, {"size", "20;10"}})
                                     : make(target, {{"value", "40"}, {"size", "20;10"}});
        EXPECT_EQ(area->size, (YPoint{20, 10}));
        EXPECT_EQ(press(*area, kLeftDown), 1);
        EXPECT_NEAR(target.value.GetNormalized(), expected, 1e-9);
        // A second press changes nothing but is still an edit.
        press(*area, kLeftDown);
        EXPECT_EQ(target.changes, 1);
        EXPECT_EQ(target.jumps, 2);
        EXPECT_EQ(target.edits, 2);
        // Releases are not edits: the count has to stay at the two left presses.
        press(*area, kRightUp);
        press(*area, kLeftUp);
        EXPECT_EQ(target.edits, 2);
        const YBitmap* custom = nullptr;
        EXPECT_EQ(area->GetMouseCursor({0, 0}, custom), 4);
    }
    YValueTarget target;
    using Attributes = std::vector<std::pair<const char*, const char*>>;
    // Each element lacks one of the two required attributes, and the message must name the missing
    // one.
    for (const auto& [attributes, missing] : std::vector<std::pair<Attributes, const char*>>{
             {{{"size", "20,10"}}, "value"}, {{{"value", "1"}}, "size"}}) {
        try {
            make(target, attributes);
            ADD_FAILURE() << missing;
        } catch (const YException& e) {
            const std::string expected = std::string("Could not find required attribute (") + missing + ").";
            EXPECT_EQ(e.GetMessage(), YString::FromUtf8(expected.c_str()));
        }
    }
}
