#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "hosts/vst3/YVST3Interfaces.h"

// The parameters an edit controller lists to its host: their descriptions
// (ParameterInfo) and normalized values, found by index or by id.
// Threads: the host's UI thread.
class YVST3ParameterContainer {
public:
    // Adds a parameter; the default is clamped to 0..1 and becomes its value.
    // Throws YException when the id is already listed.
    void Add(vst3::ParamID id, std::u16string_view title, int32_t stepCount, vst3::ParamValue defaultValue,
             int32_t flags, vst3::UnitID unitId = vst3::kRootUnitId, std::u16string_view units = {},
             std::u16string_view shortTitle = {});
    void Clear() noexcept;
    // Room for count parameters in all, so that a list built at once takes
    // what it needs (a description is 800 bytes).
    void Reserve(size_t count);

    int32_t Count() const noexcept { return int32_t(infos.size()); }
    // kResultFalse for an index outside the list.
    vst3::tresult GetInfo(int32_t index, vst3::ParameterInfo& info) const;
    // The description of the id, or null.
    const vst3::ParameterInfo* Find(vst3::ParamID id) const noexcept;
    // Changes the title and the step count of a listed id; false when absent.
    bool SetTitleAndSteps(vst3::ParamID id, std::u16string_view title, int32_t stepCount);

    // The value of the id, 0 when absent.
    vst3::ParamValue GetNormalized(vst3::ParamID id) const noexcept;
    // Stores the value clamped to 0..1 (NaN reads as 0); kResultFalse when absent.
    vst3::tresult SetNormalized(vst3::ParamID id, vst3::ParamValue value) noexcept;

    // Plain values of a stepped parameter are its steps 0..stepCount; of a
    // continuous one, the normalized value itself.
    vst3::ParamValue ToPlain(vst3::ParamID id, vst3::ParamValue normalized) const noexcept;
    vst3::ParamValue ToNormalized(vst3::ParamID id, vst3::ParamValue plain) const noexcept;

private:
    std::vector<vst3::ParameterInfo> infos;
    std::vector<vst3::ParamValue> values;
    std::unordered_map<vst3::ParamID, size_t> indexOfId;
};
