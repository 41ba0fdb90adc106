/*
 * Ties five catalogue row names to the static Create functions of the companion classes; only the
 * functions' addresses are passed, so registering builds no module by itself.
 */
#include "modules/companions/YCompanionModules.h"

#include "modules/companions/YRatio.h"
#include "modules/companions/YRatioMB.h"
#include "modules/companions/YSaturator.h"
#include "modules/companions/YSaturatorMB.h"
#include "modules/companions/YUtility.h"
#include "plugin/modular/YModuleCatalogue.h"

void RegisterCompanionModules() {
    SetModuleFactory("Utility", &YUtility::Create);
    SetModuleFactory("Ratio", &YRatio::Create);
    SetModuleFactory("Saturator", &YSaturator::Create);
    SetModuleFactory("SatMB", &YSaturatorMB::Create);
    SetModuleFactory("RatioMB", &YRatioMB::Create);
}
