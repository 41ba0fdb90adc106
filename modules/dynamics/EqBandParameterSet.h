#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/YString.h"
#include "modules/dynamics/EqBandParameters.h"
#include "plugin/core/YHostParameterTable.h"
#include "runtime/YEvent.h"

class EqualizerProcessor;
class YParameterRegistry;

// The band parameters of the equaliser: one group per band, their name
// prefix and the registration of every band's parameters in the plug-in's
// host parameter list.
// It is one of its plug-in's parameter sets, so that the host table takes
// the band parameters whenever the plug-in rebuilds it.
// Threads: built, bound and registered on the UI thread.
class EqBandParameterSet : public YEventReceiver, public YHostParameterTable::ParameterSet {
public:
    EqBandParameterSet();
    ~EqBandParameterSet() override;

    // One group per band of the processor's band count, named "Enable 1" to
    // "Transient n" with ranges, defaults and options of their kind, owned by
    // the processor and in no parameter list; a non-empty name replaces the
    // set's name. A second run appends further groups.
    void CreateBandParameters(EqualizerProcessor& processor, const YString& newName);
    // Points every band's parameters at its band item's fields (group i at
    // the owner's band item i).
    void BindToBands();
    // Adds each band's 17 parameters to the host table under "<name> - EQ n",
    // band 1 first, each group in its fixed order.
    virtual void RegisterParameters(YParameterRegistry& registry);
    // The host table's request: RegisterParameters.
    void AddParameters(YHostParameterTable& table) override;

    YString name;
    int32_t versionMark = 0;
    bool automatable = false;
    EqualizerProcessor* owner = nullptr;
    std::vector<std::unique_ptr<EqBandParameters>> groups;
};
