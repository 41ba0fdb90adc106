/*
 * Checks that the companion modules can be found by name in the module catalogue and that their
 * factories make the right classes, including the saturator's alias and its drum variant.
 */
#include <gtest/gtest.h>

#include <memory>

#include "modules/companions/YCompanionModules.h"
#include "modules/companions/YRatio.h"
#include "modules/companions/YSaturator.h"
#include "modules/companions/YUtility.h"
#include "plugin/modular/YModuleCatalogue.h"

TEST(YCompanionModulesTests, CatalogueRowsMakeTheModules) {
    // Each test registers for itself, so either can run alone; run together, registration happens
    // twice in one process.
    RegisterCompanionModules();
    YModuleCatalogue catalogue;
    const YModuleFactoryRecord* utility = catalogue.FindFactoryRecord(YString("Utility"));
    const YModuleFactoryRecord* ratio = catalogue.FindFactoryRecord(YString("Ratio"));
    // The ASSERTs end the test here on a missing row, before the pointers are dereferenced.
    ASSERT_NE(utility, nullptr);
    ASSERT_NE(ratio, nullptr);
    std::unique_ptr<YAudioPlugin> u(utility->Factory(nullptr));
    std::unique_ptr<YAudioPlugin> r(ratio->Factory(nullptr));
    EXPECT_NE(dynamic_cast<YUtility*>(u.get()), nullptr);
    EXPECT_NE(dynamic_cast<YRatio*>(r.get()), nullptr);
    // The side chain is the ratio's second input bus.
    EXPECT_EQ(r->GetConfiguration().inputBusCount, 2);
}

TEST(YCompanionModulesTests, SaturatorRowServesItsOldNameAndTheDrumIdentity) {
    RegisterCompanionModules();
    YModuleCatalogue catalogue;
    // The alias yields a catalogue name, not a record, so a second lookup under that name follows.
    const YString* target = catalogue.ImportAliases.Find(YString("Limiter"));
    ASSERT_NE(target, nullptr);
    const YModuleFactoryRecord* record = catalogue.FindFactoryRecord(*target);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Category, YString("Distortion"));
    std::unique_ptr<YAudioPlugin> plain(record->Factory(nullptr));
    auto* saturator = dynamic_cast<YSaturator*>(plain.get());
    ASSERT_NE(saturator, nullptr);
    EXPECT_FALSE(saturator->IsDrummer());
    EXPECT_EQ(plain->GetNames().displayName, YString("YSaturator"));
    YModuleDescription drum{YString("YDrummer"), YString("Saturator")};
    // The same record serves both identities: null made the plain saturator above, this
    // description makes the drummer.
    std::unique_ptr<YAudioPlugin> drummer(record->Factory(&drum));
    EXPECT_TRUE(static_cast<YSaturator*>(drummer.get())->IsDrummer());
}
