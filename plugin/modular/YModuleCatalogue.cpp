/*
 * Builds a list of module kinds with their factories and finds them by name, directly or through
 * aliases. One shared catalogue is made on first demand and handed out by shared pointer.
 * SetModuleFactory drops it when a kind's effective factory changes, so the next request builds a
 * new one from the current table. One mutex guards both the registered factories and the shared
 * pointer.
 */
#include "plugin/modular/YModuleCatalogue.h"

#include <iterator>
#include <mutex>

#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YTextCompare.h"
#include "plugin/modular/YModuleStandIn.h"

namespace YModuleCatalogueDetail {

struct Alias {
    const char* name;
    const char* target;
};

constexpr Alias kModuleAliases[] = {
    {"AutoDynamicEq", "DynamicEq"},
    {"ChannelMatrix", "ChannelMtx"},
    {"CurveglowAnalogEq", "CurveglowAEq"},
    {"NoiseGenerator", "NoiseGen"},
    {"EqualizerLinearPhase", "EqualizerLP"},
    {"AutoEqualizer", "Equalizer"},
    {"AutoEq", "Equalizer"},
    {"AutoEqualizerLinearPhase", "EqualizerLP"},
    {"AutoEqLP", "EqualizerLP"},
};

constexpr Alias kImportAliases[] = {
    {"Limiter", "Saturator"},
    {"Filter", "Equalizer"},
};

// An empty longName gives the record no separate long name from this table; SatMB is the row that
// has one.
struct Kind {
    const char* id;
    const char* longName;
    const char* category;
    int32_t inputs;
    int32_t outputs;
    YModuleFactory factory;
};

// Each row makes a YModuleStandIn until its module library installs its own
// factory (SetModuleFactory, when the library loads).
constexpr Kind kKinds[] = {
    {"ZestraComp", "", "Dynamics", 2, 1, &YModuleStandIn::CreateZestraComp},
    {"Saturator", "", "Distortion", 1, 1, &YModuleStandIn::CreateSaturator},
    {"SatMB", "SaturatorMB", "Distortion", 2, 1, &YModuleStandIn::CreateSaturatorMB},
    {"Ratio", "", "Building blocks", 2, 1, &YModuleStandIn::CreateRatio},
    {"RatioMB", "", "Building blocks", 2, 1, &YModuleStandIn::CreateRatioMB},
    {"Utility", "", "Utility", 1, 1, &YModuleStandIn::CreateUtility},
};

// The factories that replace the stand-ins, by kind (in kKinds order).
YModuleFactory gRegistered[std::size(kKinds)] = {};

bool SameName(const YString& a, const YString& b) noexcept {
    return CompareTextNoCase(a, b) == 0;
}

} // namespace YModuleCatalogueDetail

// Reads gRegistered without locking. SharedModuleCatalogue already holds SharedLock around this
// constructor, and taking that non-recursive mutex here would deadlock.
YModuleCatalogue::YModuleCatalogue() {
    using namespace YModuleCatalogueDetail;
    for (const Alias& alias : kModuleAliases)
        ModuleAliases.Set(YString::ConstructAnsi(alias.name), YString::ConstructAnsi(alias.target));
    for (const Alias& alias : kImportAliases)
        ImportAliases.Set(YString::ConstructAnsi(alias.name), YString::ConstructAnsi(alias.target));
    for (size_t i = 0; i < std::size(kKinds); ++i) {
        const Kind& kind = kKinds[i];
        YModuleFactory factory = gRegistered[i] ? gRegistered[i] : kind.factory;
        Add(std::make_unique<YModuleFactoryRecord>(
            YString::ConstructAnsi(kind.id), YString::ConstructAnsi(kind.longName), YString(),
            YString::ConstructAnsi(kind.category), factory, kind.inputs, kind.outputs, false));
    }
}

const YModuleFactoryRecord* YModuleCatalogue::FindInRecords(const YString& name) const noexcept {
    using YModuleCatalogueDetail::SameName;
    // Long names are tried over the whole list first, so a long name beats an id or display name
    // of an earlier record. "SaturatorMB" finds the SatMB row here, "satmb" only in the second
    // pass.
    for (const auto& record : records)
        if (SameName(record->LongName, name)) return record.get();
    for (const auto& record : records)
        if (SameName(record->Id, name) || SameName(record->DisplayName, name)) return record.get();
    return nullptr;
}

const YModuleFactoryRecord* YModuleCatalogue::FindFactoryRecord(const YString& name) const noexcept {
    if (const YModuleFactoryRecord* record = FindInRecords(name)) return record;
    // Aliases of aliases, bounded so that a cycle that misses the name
    // asked for still ends.
    const YString* current = &name;
    // "AutoEq" first leads to "Equalizer", which is tried as a record and, failing that, looked up
    // as an alias itself. The walk ends at a record, at a name without an alias, or when it comes
    // back to the name asked for.
    for (int32_t step = 0; step < Count(); ++step) {
        const YString* alias = ModuleAliases.Find(*current);
        if (!alias || YModuleCatalogueDetail::SameName(*alias, name)) return nullptr;
        if (const YModuleFactoryRecord* record = FindInRecords(*alias)) return record;
        // Points into the alias table, so no string is copied along the chain.
        current = alias;
    }
    return nullptr;
}

namespace YModuleCatalogueDetail {

// Function-local statics are created on first use, so a library that registers a factory during
// its own static initialisation finds the lock and the pointer ready.
std::mutex& SharedLock() {
    static std::mutex lock;
    return lock;
}

// Under SharedLock; dropped when a factory changes.
std::shared_ptr<const YModuleCatalogue>& Shared() {
    static std::shared_ptr<const YModuleCatalogue> shared;
    return shared;
}

} // namespace YModuleCatalogueDetail

void SetModuleFactory(const char* id, YModuleFactory factory) {
    using namespace YModuleCatalogueDetail;
    std::lock_guard<std::mutex> hold(SharedLock());
    for (size_t i = 0; i < std::size(kKinds); ++i) {
        if (!SameName(YString::ConstructAnsi(kKinds[i].id), YString::ConstructAnsi(id))) continue;
        const YModuleFactory before = gRegistered[i] ? gRegistered[i] : kKinds[i].factory;
        gRegistered[i] = factory;
        if ((factory ? factory : kKinds[i].factory) != before) Shared().reset();
    }
}

std::shared_ptr<const YModuleCatalogue> SharedModuleCatalogue() {
    using namespace YModuleCatalogueDetail;
    std::lock_guard<std::mutex> hold(SharedLock());
    std::shared_ptr<const YModuleCatalogue>& shared = Shared();
    // Callers that still hold an earlier catalogue keep it and its records alive. A record pointer
    // is valid only as long as the catalogue it came from is held.
    if (!shared) shared = std::make_shared<const YModuleCatalogue>();
    return shared;
}

// Does not return; the name takes the place of {0} in the message.
void ThrowModuleNotFound(const YString& name) {
    YFormatter message(YString::Static("Module with id {0} has not been found."));
    message.AddText(name);
    throw YException::FromFormatter(YString(), message, YException::kGeneral);
}
