/*
 * Sets expression texts on one multiparameter and checks two results against each other: the panel
 * kind the texts report, and what the value member then asks of the installed panel maker. A
 * recording maker stands in for the process-wide one during the run and is replaced before it goes
 * out of scope. The edit panel is created on a bare control, so no window is needed.
 */
#include <gtest/gtest.h>

#include <string>

#include "gui/core/YControl.h"
#include "parameters/YEntryPanelMaker.h"
#include "plugin/midi/YMultiParameter.h"
#include "testing/YTestHostAdapter.h"

namespace YMultiParameterEntryPanelTestsDetail {

struct Plugin : YTestGainPlugin {
    Plugin() { multis.Create(this, 1); }
    YMultiParameter& Multi() { return *multis.Get(0); }
    YMultiParameterList multis;
};

} // namespace YMultiParameterEntryPanelTestsDetail

TEST(YMultiParameterEntryPanelTests, TheValueEntryPanelFitsTheUnitOfTheText) {
    using namespace YMultiParameterEntryPanelTestsDetail;
    using Panel = YMultiParameter::ValueEntryPanel;
    struct Case {
        const char* text;
        Panel panel;
    };
    // What the value-entry dialog's value asks the editor's panel maker for.
    struct Maker : YEntryPanelMaker {
        void AddTimePanel(YControl&) override { asked = "time"; }
        void AddFrequencyPanel(YControl&, double lowest, double highest) override {
            asked = "frequency " + std::to_string(int(lowest)) + " " + std::to_string(int(highest));
        }
        // Empty means that no panel was asked for, so each case clears it first; otherwise " ms"
        // would still show the "time" of the case before it.
        std::string asked;
    } maker;
    YEntryPanelMaker* previous = YEntryPanelMaker::Install(&maker);
    YControl dialogPanel(nullptr, YString::Static("Panel"));
    Plugin plugin;
    YMultiParameter& multi = plugin.Multi();
    multi.Texts().SetValueMode(YMultiParameterTexts::kExpression);
    const char* const piano = "frequency 20 20000";
    // "15 Hz" lies below the 20 that the piano is given as its lowest value, and " ms" has a unit
    // but no number, so neither gets a panel; "1 MS" shows that case does not matter.
    for (const Case& c :
         {Case{"250 Hz", Panel::kPiano}, Case{"15 Hz", Panel::kNone}, Case{"2.5 kHz", Panel::kPiano},
          Case{"120 ms", Panel::kTime}, Case{"1 MS", Panel::kTime}, Case{" ms", Panel::kNone},
          Case{"50%", Panel::kNone}, Case{"-30 Hz", Panel::kNone}}) {
        multi.Texts().SetExpression(YString::ConstructAnsi(c.text));
        EXPECT_EQ(multi.Texts().GetValueEntryPanel(), c.panel) << c.text;
        maker.asked.clear();
        multi.GetValueParameter().GetValueMember()->CreateEditPanel(&dialogPanel);
        EXPECT_EQ(maker.asked, c.panel == Panel::kPiano  ? piano
                               : c.panel == Panel::kTime ? "time"
                                                         : "")
            << c.text;
    }
    YEntryPanelMaker::Install(previous);
}
