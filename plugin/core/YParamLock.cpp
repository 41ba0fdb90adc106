/*
 * Keeps chosen parameters unchanged across a state load. BeginStateLoad records the clamped value
 * of each target, and EndStateLoad writes the values back to the locked ones. A nesting counter
 * makes only the outermost pair do this work, so the calls must be balanced. Targets are stored as
 * row numbers and looked up in the host table at each use.
 */
#include "plugin/core/YParamLock.h"

#include <algorithm>

#include "parameters/YAutomatable.h"
#include "parameters/YLinkParameter.h"

void YParamLock::AddTarget(const Target& target) {
    YScopedLock guard(lock);
    targets.push_back(target);
}

void YParamLock::RemoveAllTargets() {
    YScopedLock guard(lock);
    targets.clear();
}

int32_t YParamLock::GetTargetCount() {
    YScopedLock guard(lock);
    return int32_t(targets.size());
}

YParamLock::Target YParamLock::GetTarget(int32_t index) {
    YScopedLock guard(lock);
    // An index outside the list throws std::out_of_range.
    return targets.at(size_t(index));
}

YAutomatable* YParamLock::TargetParameter(const Target& target) const {
    if (target.hostIndex < 0 || target.hostIndex >= table.GetParameterCount()) return nullptr;
    return table.GetParameter(target.hostIndex);
}

void YParamLock::BeginStateLoad() {
    // Only the outermost load decides, so a load that switches the list on or
    // off leaves begin and end balanced.
    if (loadNesting == 0) {
        enabledForLoad = enabled;
        if (enabledForLoad) {
            YScopedLock guard(lock);
            for (Target& target : targets) {
                // The value that hosts and stores see, not a ramp's position
                // on the way to it.
                const YAutomatable* parameter = TargetParameter(target);
                // A target without a parameter records 0, held to its range like any other value.
                double value = parameter != nullptr ? parameter->GetValueNormalized() : 0;
                // std::clamp needs ordered bounds, so a reversed range is accepted: with minimum
                // 0.8 and maximum 0.2, a value of 0.9 is stored as 0.8.
                const double low = std::min(target.minimum, target.maximum);
                const double high = std::max(target.minimum, target.maximum);
                value = std::clamp(value, low, high);
                target.valueSet = true;
                if (value != target.value) target.value = value;
            }
        }
    }
    loadNesting++;
}

void YParamLock::EndStateLoad() {
    // An unmatched call is ignored; a negative count would keep the next load from being seen as
    // the outermost.
    if (loadNesting <= 0) return;
    if (loadNesting == 1 && enabledForLoad) {
        YScopedLock guard(lock);
        for (const Target& target : targets) {
            if (!target.locked || !target.valueSet) continue;
            if (YAutomatable* parameter = TargetParameter(target))
                if (parameter->SetNormalizedChecked(target.value)) parameter->SetNormalized(target.value);
        }
    }
    loadNesting--;
}
