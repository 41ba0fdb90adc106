#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/YString.h"
#include "modules/dynamics/EqBandParameters.h"
#include "runtime/YEvent.h"

class EqualizerProcessor;
class YParameterRegistry;

// The band parameters of the equaliser: one group per band, their name
// prefix and the registration of every band's parameters in the plug-in's
// host parameter list.
// Threads: built, bound and registered on the UI thread.
class EqBandParameterSet : public YEventReceiver {
public:
    EqBandParameterSet();
    ~EqBandParameterSet() override;

    // Points every band's parameters at its band item's fields (group i at
    // the owner's band item i).
    void BindToBands();
    // Adds each band's 17 parameters to the host table under "<name> - EQ n",
    // band 1 first, each group in its fixed order.
    virtual void RegisterParameters(YParameterRegistry& registry);

    YString name;
    int32_t versionMark = 0;
    bool automatable = false;
    EqualizerProcessor* owner = nullptr;
    std::vector<std::unique_ptr<EqBandParameters>> groups;
};
