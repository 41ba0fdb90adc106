/*
 * Keeps the parameter descriptions and current normalized values that the host addresses by index
 * or by id. Both vectors share one order, and the map turns an id into a position in them, so
 * entries must be added and cleared in all three together. Stored values and defaults pass through
 * ClampUnit and step counts are never negative, which the conversions between normalized and plain
 * values build on.
 */
#include "hosts/vst3/YVST3ParameterContainer.h"

#include <algorithm>
#include <cmath>

#include "core/YException.h"
#include "hosts/vst3/YVST3Strings.h"

namespace {
double ClampUnit(double value) noexcept {
    // The negated test also catches NaN, which fails every comparison and so becomes 0.
    if (!(value >= 0.0)) return 0.0;
    return std::min(value, 1.0);
}
} // namespace

void YVST3ParameterContainer::Add(vst3::ParamID id, std::u16string_view title, int32_t stepCount,
                                  vst3::ParamValue defaultValue, int32_t flags, vst3::UnitID unitId,
                                  std::u16string_view units, std::u16string_view shortTitle) {
    // The check comes before any change, so a duplicate id leaves the container as it was.
    if (indexOfId.contains(id)) ThrowYException("The parameter id is listed twice.");
    vst3::ParameterInfo info{};
    info.id = id;
    CopyVST3Text(info.title, std::size(info.title), title);
    CopyVST3Text(info.shortTitle, std::size(info.shortTitle), shortTitle);
    CopyVST3Text(info.units, std::size(info.units), units);
    info.stepCount = std::max(stepCount, 0);
    info.defaultNormalizedValue = ClampUnit(defaultValue);
    info.unitId = unitId;
    info.flags = flags;
    infos.push_back(info);
    values.push_back(info.defaultNormalizedValue);
    // The index is taken after the push, so it names the entry just appended; the first parameter
    // gets 0.
    indexOfId.emplace(id, infos.size() - 1);
}

void YVST3ParameterContainer::Reserve(size_t count) {
    // Adding up to this many parameters then moves no entries, so pointers from Find stay valid
    // meanwhile.
    infos.reserve(count);
    values.reserve(count);
    indexOfId.reserve(count);
}

void YVST3ParameterContainer::Clear() noexcept {
    infos.clear();
    values.clear();
    indexOfId.clear();
}

vst3::tresult YVST3ParameterContainer::GetInfo(int32_t index, vst3::ParameterInfo& info) const {
    if (index < 0 || index >= Count()) return vst3::kResultFalse;
    info = infos[size_t(index)];
    return vst3::kResultOk;
}

const vst3::ParameterInfo* YVST3ParameterContainer::Find(vst3::ParamID id) const noexcept {
    const auto found = indexOfId.find(id);
    // The pointer leads into the vector, so it must not be kept across Clear or an Add that makes
    // the vector grow.
    return found == indexOfId.end() ? nullptr : &infos[found->second];
}

bool YVST3ParameterContainer::SetTitleAndSteps(vst3::ParamID id, std::u16string_view title,
                                               int32_t stepCount) {
    const auto found = indexOfId.find(id);
    if (found == indexOfId.end()) return false;
    vst3::ParameterInfo& info = infos[found->second];
    CopyVST3Text(info.title, std::size(info.title), title);
    // Only the title and step count change; the short title, default and current value stay.
    info.stepCount = std::max(stepCount, 0);
    return true;
}

vst3::ParamValue YVST3ParameterContainer::GetNormalized(vst3::ParamID id) const noexcept {
    const auto found = indexOfId.find(id);
    // An unknown id reads as 0.0, the same as a parameter at its minimum; Find tells the two
    // apart.
    return found == indexOfId.end() ? 0.0 : values[found->second];
}

vst3::tresult YVST3ParameterContainer::SetNormalized(vst3::ParamID id, vst3::ParamValue value) noexcept {
    const auto found = indexOfId.find(id);
    if (found == indexOfId.end()) return vst3::kResultFalse;
    values[found->second] = ClampUnit(value);
    return vst3::kResultOk;
}

vst3::ParamValue YVST3ParameterContainer::ToPlain(vst3::ParamID id,
                                                  vst3::ParamValue normalized) const noexcept {
    const vst3::ParameterInfo* info = Find(id);
    // Continuous parameters and unknown ids pass through unchanged and unclamped.
    if (!info || info->stepCount <= 0) return normalized;
    const double steps = info->stepCount;
    // The unit range is split into steps + 1 equal parts. With 3 steps, 0.5 gives floor(2.0) = 2,
    // while 1.0 gives 4 and needs the min to stay at 3.
    return std::min(steps, std::floor(ClampUnit(normalized) * (steps + 1.0)));
}

vst3::ParamValue YVST3ParameterContainer::ToNormalized(vst3::ParamID id,
                                                       vst3::ParamValue plain) const noexcept {
    const vst3::ParameterInfo* info = Find(id);
    if (!info || info->stepCount <= 0) return plain;
    if (!(plain >= 0.0)) return 0.0;
    // The division is in floating point and cannot be by zero, as step counts of 0 returned above.
    // With 3 steps, plain 2 gives about 0.667, which ToPlain turns back into 2; plain 5 is limited
    // to 3 and gives 1.0.
    return std::min(plain, double(info->stepCount)) / info->stepCount;
}
