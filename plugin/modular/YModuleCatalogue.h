#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/YString.h"
#include "core/YStringHashMap.h"
#include "core/YTextCompare.h"
#include "plugin/core/YPluginNames.h"

class YAudioPlugin;

// Makes a new module object from the module description its owner passes;
// the caller owns what it returns. A constructor's YException passes on.
using YModuleFactory = YAudioPlugin* (*)(const YModuleDescription* description);

// One module kind of the catalogue: its names, the category it is offered
// under, its bus counts, whether a new processor of it takes MIDI, and the
// factory that makes its module. Never changed once made.
// Threads: read on any thread.
struct YModuleFactoryRecord {
    // An empty long name becomes the id, then an empty display name the long name.
    YModuleFactoryRecord(const YString& id, const YString& longName, const YString& displayName,
                         const YString& category, YModuleFactory factory, int32_t inputCount,
                         int32_t outputCount, bool midiInputDefault)
        : Id(id), LongName(longName.IsEmpty() ? id : longName),
          DisplayName(displayName.IsEmpty() ? LongName : displayName), Category(category),
          InputCount(inputCount), OutputCount(outputCount), MIDIInputDefault(midiInputDefault),
          Factory(factory) {}

    // Matched, with DisplayName, after LongName when a name is resolved.
    YString Id;
    // What a processor's settings store as "Name"; matched first.
    YString LongName;
    // Shown to the user; the base of processor names.
    YString DisplayName;
    YString Category;
    // Input buses: 1 (main) or 2 (main and side chain); negative when the
    // processor's routing masks decide. Output buses likewise.
    int32_t InputCount;
    int32_t OutputCount;
    // The first value of a new processor's "EnableMIDIInput".
    bool MIDIInputDefault;
    YModuleFactory Factory;
};

// The module kinds that a modular plug-in can place, in the order they are
// offered, with the two alias maps that resolve retired names and the names
// of a stand-alone plug-in's settings root. The modular plug-in fills one at
// construction.
// Threads: built on the UI thread; read-only afterwards, so any thread may
// look names up.
class YModuleCatalogue {
public:
    // The aliases (ModuleAliases, then ImportAliases), then the six kinds.
    YModuleCatalogue();
    // Empty, for callers that assemble their own kinds and aliases.
    struct Empty {};
    explicit YModuleCatalogue(Empty) {}
    YModuleCatalogue(const YModuleCatalogue&) = delete;
    YModuleCatalogue& operator=(const YModuleCatalogue&) = delete;

    void Add(std::unique_ptr<YModuleFactoryRecord> record) { records.push_back(std::move(record)); }
    int32_t Count() const noexcept { return int32_t(records.size()); }
    const YModuleFactoryRecord& operator[](int32_t index) const noexcept { return *records[size_t(index)]; }

    // The kind of a name, case and accents ignored: the first whose long
    // name equals it, else the first whose id or display name does, else
    // the same for the name's alias in ModuleAliases, following aliases of
    // aliases for at most Count() steps. Null when nothing matches, when a
    // name has no alias, or when an alias leads back to the name asked for.
    const YModuleFactoryRecord* FindFactoryRecord(const YString& name) const noexcept;

    // Retired names of module kinds -> the names that replaced them.
    YStringHashMap2 ModuleAliases;
    // Names derived from a stand-alone plug-in's settings root -> module kinds.
    YStringHashMap2 ImportAliases;

private:
    // The two passes over the kinds for one name.
    const YModuleFactoryRecord* FindInRecords(const YString& name) const noexcept;

    std::vector<std::unique_ptr<YModuleFactoryRecord>> records;
};

// Gives the kind with this id (case ignored) a factory of a later library
// in every catalogue made afterwards; the module libraries above this one
// register their modules so at start-up. Null puts the stand-in back.
// Threads: the UI thread, before the catalogues that should see it are made.
void SetModuleFactory(const char* id, YModuleFactory factory);

// The catalogue the modular plug-ins share, as the catalogue is the same for
// every instance and its alias maps alone take tens of kilobytes: made at
// the first call, and again at the first call after SetModuleFactory
// changed a factory; a plug-in made before keeps the one it holds, so its
// processors' records stay.
// Threads: any thread but the audio thread (it may lock and allocate).
std::shared_ptr<const YModuleCatalogue> SharedModuleCatalogue();

// Throws "Module with id {0} has not been found." (empty context, code 0).
[[noreturn]] void ThrowModuleNotFound(const YString& name);

// Hook: the lookup behind the modular plug-in's FindModule, over its
// processors in member-list order. Returns the first item whose full name
// (fullNameOf(item), the unique instance name stored as "FullName") equals
// name, case and accents ignored; a name that only equals a module's id
// matches nothing. Throws through ThrowModuleNotFound when none does.
// Threads: the UI thread, as the processor list changes there.
template <typename Items, typename FullNameOf>
auto& FindModuleByFullName(Items& items, const YString& name, FullNameOf fullNameOf) {
    for (auto& item : items)
        if (CompareTextNoCase(fullNameOf(item), name) == 0) return item;
    ThrowModuleNotFound(name);
}
