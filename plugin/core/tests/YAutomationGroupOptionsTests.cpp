#include <gtest/gtest.h>

#include "core/YHashedString.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "plugin/core/YAutomationGroupOptions.h"

namespace {

void SetText(YXMLItem& item, const char* name, const char* text) {
    YVariant value;
    value.SetText(YString::ConstructAnsi(text));
    item.SetAttribute(YHashedString().Assign(YString::ConstructAnsi(name)), value);
}

} // namespace

// Options the description leaves out keep their defaults, also when a
// previous reading set them; a flag keeps the low byte of its number, a
// count the whole number, and a text that is no number reads as 0.
TEST(YAutomationGroupOptionsTests, AbsentOptionsTakeTheirDefaults) {
    YAutomationGroupOptions options;
    YXMLItem item(YString::ConstructAnsi("plugin"));
    SetText(item, "OscAutomateStepSequencer", "257");
    SetText(item, "modularexmods", "3");
    SetText(item, "ZestraCompAutomateFollowerTransform", "1");
    SetText(item, "ZestraCompModulators", "300");
    SetText(item, "TransformerAutomateShapes", "yes");
    ReadAutomationGroupOptions(options, item);
    EXPECT_EQ(options.oscAutomateStepSequencer, 1);
    EXPECT_EQ(options.modularExMods, 3);
    EXPECT_EQ(options.zestraCompAutomateFollowerTransform, 1);
    EXPECT_EQ(options.zestraCompModulators, 300);
    EXPECT_EQ(options.transformerAutomateShapes, 0);
    EXPECT_EQ(options.modularExMPs, 0);

    ReadAutomationGroupOptions(options, YXMLItem(YString::ConstructAnsi("plugin")));
    EXPECT_EQ(options.oscAutomateStepSequencer, 0);
    EXPECT_EQ(options.modularExMods, 1);
    EXPECT_EQ(options.zestraCompModulators, 0);
    EXPECT_EQ(options.zestraCompAutomateFollowerTransform, 0);
}
