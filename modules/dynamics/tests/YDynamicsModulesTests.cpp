/*
 * Registers the dynamics modules, then builds one through its catalogue row and checks its type,
 * names and buses.
 */
#include <gtest/gtest.h>

#include <memory>

#include "modules/dynamics/YZestraComp.h"
#include "plugin/modular/YModuleCatalogue.h"

TEST(YDynamicsModulesTests, CatalogueRowMakesTheEngine) {
    RegisterDynamicsModules();
    YModuleCatalogue catalogue;
    const YModuleFactoryRecord* row = catalogue.FindFactoryRecord(YString("ZestraComp"));
    ASSERT_NE(row, nullptr);
    // The test owns what the factory returns, so the unique_ptr deletes it even when an assertion
    // ends the test early.
    std::unique_ptr<YAudioPlugin> module(row->Factory(nullptr));
    auto* engine = dynamic_cast<YZestraComp*>(module.get());
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->GetNames().moduleId, YString("YZestraComp"));
    EXPECT_EQ(engine->GetNames().category, YString("Dynamics"));
    // The side chain is the engine's second input bus.
    EXPECT_EQ(engine->GetConfiguration().inputBusCount, 2);
}
