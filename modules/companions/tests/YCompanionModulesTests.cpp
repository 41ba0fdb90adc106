#include <gtest/gtest.h>

#include <memory>

#include "modules/companions/YCompanionModules.h"
#include "modules/companions/YUtility.h"
#include "plugin/modular/YModuleCatalogue.h"

TEST(YCompanionModulesTests, CatalogueRowsMakeTheModules) {
    RegisterCompanionModules();
    YModuleCatalogue catalogue;
    const YModuleFactoryRecord* utility = catalogue.FindFactoryRecord(YString("Utility"));
    ASSERT_NE(utility, nullptr);
    std::unique_ptr<YAudioPlugin> u(utility->Factory(nullptr));
    EXPECT_NE(dynamic_cast<YUtility*>(u.get()), nullptr);
}
