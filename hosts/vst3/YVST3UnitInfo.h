#pragma once
#include <cstdint>

#include "hosts/vst3/YVST3Interfaces.h"

// The units of the component as hosts see them through IUnitInfo: one root
// unit with a program list of 128 numbered programs ("Presets"), no pitch
// names and no program data; a host's program choice arrives as a point of
// the list's parameter, which the component applies. The component derives
// from this class and answers FUnknown for it.
// Threads: the host's UI thread.
class YVST3UnitInfo : public vst3::IUnitInfo {
public:
    // The program list, whose id is also its parameter's.
    static constexpr vst3::ProgramListID kProgramListId = 32766;
    static constexpr int32_t kProgramCount = 128;

    int32_t getUnitCount() override;
    vst3::tresult getUnitInfo(int32_t unitIndex, vst3::UnitInfo& info) override;
    int32_t getProgramListCount() override;
    vst3::tresult getProgramListInfo(int32_t listIndex, vst3::ProgramListInfo& info) override;
    vst3::tresult getProgramName(vst3::ProgramListID listId, int32_t programIndex,
                                 vst3::String128 name) override;
    vst3::tresult getProgramInfo(vst3::ProgramListID listId, int32_t programIndex, const char* attributeId,
                                 vst3::String128 attributeValue) override;
    vst3::tresult hasProgramPitchNames(vst3::ProgramListID listId, int32_t programIndex) override;
    vst3::tresult getProgramPitchName(vst3::ProgramListID listId, int32_t programIndex, int16_t midiPitch,
                                      vst3::String128 name) override;
    vst3::UnitID getSelectedUnit() override;
    vst3::tresult selectUnit(vst3::UnitID unitId) override;
    vst3::tresult getUnitByBus(vst3::MediaType type, vst3::BusDirection dir, int32_t busIndex,
                               int32_t channel, vst3::UnitID& unitId) override;
    vst3::tresult setUnitProgramData(int32_t listOrUnitId, int32_t programIndex,
                                     vst3::IBStream* data) override;

protected:
    ~YVST3UnitInfo() = default;

private:
    vst3::UnitID selectedUnit = vst3::kRootUnitId;
};
