#pragma once
#include <cstdint>
#include <vector>

#include "core/YString.h"
#include "runtime/YLock.h"

class YAutomatable;
class YHostParameterLookup;

// The locked-parameter list of a plug-in (stored under "ParamLock"; the
// system also calls it YParameterLock): parameters of the host table that keep
// their values through state loads. The plug-in's locked store brackets every
// load with BeginStateLoad and EndStateLoad, on its own list and then on the
// top-level plug-in's; however deeply loads nest, the values are captured once
// before the outermost load and restored once after it. (The state store
// knows the two operations as RememberValues and RestoreValues.)
// Threads: the UI thread (the thread that loads the state), inside the
// plug-in's locks; the target list is read and changed under the list's own lock.
class YParamLock {
public:
    // One locked target: a row of the host table (negative or too large: no
    // target), the remembered normalized value held to a range, and whether
    // the target is locked at all (a target that is not is remembered but
    // never restored).
    struct Target {
        int32_t hostIndex = -1;
        double value = 0;
        double minimum = 0;
        double maximum = 1;
        bool valueSet = false;
        bool locked = true;
        // The row's name, by which the target is found again after the
        // table changes; kept when no row has it.
        YString name;
    };

    explicit YParamLock(YHostParameterLookup& hostTable) : table(hostTable) {}
    YParamLock(const YParamLock&) = delete;
    YParamLock& operator=(const YParamLock&) = delete;

    bool IsEnabled() const noexcept { return enabled; }
    void SetEnabled(bool on) noexcept { enabled = on; }

    void AddTarget(const Target& target);
    void RemoveAllTargets();
    int32_t GetTargetCount();
    // A copy of target index (0 .. count - 1).
    Target GetTarget(int32_t index);
    YCriticalSection& GetLock() noexcept { return lock; }

    // Before a load: the outermost call fixes whether this load restores
    // anything (the list is on) and remembers every target's value.
    void BeginStateLoad();
    // After a load: the call that ends the outermost load puts the remembered
    // values back into the locked targets; the host hears of a target only
    // when the load had changed it.
    void EndStateLoad();
    // Loads under way; 0 when none.
    int32_t GetLoadNesting() const noexcept { return loadNesting; }

private:
    // The parameter of a valid target; null otherwise.
    YAutomatable* TargetParameter(const Target& target) const;

    YHostParameterLookup& table;
    YCriticalSection lock;
    std::vector<Target> targets;
    int32_t loadNesting = 0;
    bool enabled = false;
    bool enabledForLoad = false;
};

using YParameterLock = YParamLock;
