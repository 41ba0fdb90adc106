#include "modules/companions/YCompanionModules.h"

#include "modules/companions/YRatio.h"
#include "modules/companions/YSaturator.h"
#include "modules/companions/YUtility.h"
#include "plugin/modular/YModuleCatalogue.h"

void RegisterCompanionModules() {
    SetModuleFactory("Utility", &YUtility::Create);
    SetModuleFactory("Ratio", &YRatio::Create);
    SetModuleFactory("Saturator", &YSaturator::Create);
}
