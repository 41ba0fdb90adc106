#pragma once
#include <cstdint>

#include "parameters/YParameterKinds.h"
#include "testing/YModuleTestHost.h"

// A companion module on the module test host, and the value settings its
// tests share.
namespace YCompanionTestHost {

// A plain value set at once, without a ramp.
inline void Set(YRangedParameter& p, double plain) {
    p.Member().SetValue(plain);
    p.SyncCurrentValue();
}
// A choice's item by index.
inline void Choose(YChoiceParameter& p, int32_t index) {
    p.SetNormalizedChecked((index + 0.5) / p.GetStepCount());
}

// The module made by its own Create with the description.
template <typename Module> class Host : public YModuleTestHost<Module> {
public:
    // A parent name stands the test parent in for a plug-in of that name; a
    // description is the module's creation record; parentOptionsA are raised
    // and parentOptionsAOff lowered in the parent's option flags A before the
    // module is attached.
    explicit Host(int32_t maxBlock = 512, double rate = 48000.0, const char* parentName = nullptr,
                  const YModuleDescription* description = nullptr, uint8_t parentOptionsA = 0,
                  uint8_t parentOptionsAOff = 0)
        : YModuleTestHost<Module>([description] { return Module::Create(description); }, maxBlock, rate,
                                  {parentName, parentOptionsA, parentOptionsAOff, nullptr}) {}
};

} // namespace YCompanionTestHost
