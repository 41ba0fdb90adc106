#pragma once
#include <cstdint>
#include <vector>

#include "core/YString.h"

class YAutomatable;
class YTargetLinkOwner;

// What the host parameter table and its maintenance ask of the plug-in's
// multiparameters, modulators and controllers, and what the table's entries
// report of gestures. Each answers neutrally here; the plug-in object fills
// them in as far as those subsystems exist.
// Threads: the UI thread (table rebuilds, lookups, gestures), except
// OnParameterTouched, which also runs on the thread that automates a value.
class YPluginTableHooks {
public:
    // Multiparameters and modulators initialise again; true when the table
    // must be emptied first.
    virtual bool ReinitializeParameters() { return false; }
    // Runs while the table holds every row (before a reinitialisation, or
    // after a load's first build of the table): the multiparameters and
    // modulators of the plug-in and its members keep their optional
    // parameters only while a link or controller targets them, so that the
    // reinitialisation drops the others; true when one of them switched
    // some off.
    virtual bool ShutdownLinkOwners() { return false; }
    // May clear the automatable option of entries after the table is filled.
    virtual void SelectAutomatableParameters() {}
    // After a rebuild: the links look their rows up again by name.
    virtual void UpdateChildren() {}
    // May rewrite a name for a second lookup; true when it did.
    virtual bool TranslateParameterName(YString&) { return false; }
    // 1 when a link, a controller or the locked-parameter list targets the parameter.
    virtual int32_t IsModulationTarget(YAutomatable*) { return 0; }
    // Adds every parameter for which IsModulationTarget answers 1.
    virtual void CollectModulationTargets(std::vector<const YAutomatable*>&) {}
    // A gesture began on row index (the automation of a value reports it too).
    virtual void OnParameterTouched(int32_t, double) {}
    // Whether row index belongs to a part of the plug-in in use (the
    // multiband modules' inactive bands are not).
    virtual bool IsHostParameterActive(int32_t) { return true; }
    // The context menu of row index; true when it was shown.
    virtual bool ShowParameterMenu(int32_t) { return false; }
    // The objects whose links address rows of the table by name.
    virtual int32_t GetLinkOwnerCount() { return 0; }
    virtual YTargetLinkOwner* GetLinkOwner(int32_t) { return nullptr; }
    // The multiparameters' value parameters.
    virtual int32_t GetMultiParameterValueCount() { return 0; }
    virtual YAutomatable* GetMultiParameterValue(int32_t) { return nullptr; }
    // Hook: applies multiparameter index (0 .. count - 1) to its links again
    // (a bank recall of the modular engine); a multiparameter that controls
    // other multiparameters is left alone. Nothing until multiparameters exist.
    virtual void ReapplyMultiParameter(int32_t) {}

protected:
    ~YPluginTableHooks() = default;
};
