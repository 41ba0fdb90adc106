/*
 * Describes a fixed layout to the host: one root unit that points to one program list. The same
 * kProgramListId is given out by getUnitInfo and getProgramListInfo and required by
 * getProgramName, so a host can follow it from unit to list to names. The queries about other data
 * answer kResultFalse, and the one piece of state is the selected unit.
 */
#include "hosts/vst3/YVST3UnitInfo.h"

#include <string>

#include "hosts/vst3/YVST3Strings.h"

int32_t YVST3UnitInfo::getUnitCount() {
    return 1;
}

vst3::tresult YVST3UnitInfo::getUnitInfo(int32_t unitIndex, vst3::UnitInfo& info) {
    if (unitIndex != 0) return vst3::kResultFalse;
    info.id = vst3::kRootUnitId;
    info.parentUnitId = vst3::kNoParentUnitId;
    CopyVST3Text(info.name, 128, u"Root");
    info.programListId = kProgramListId;
    return vst3::kResultOk;
}

int32_t YVST3UnitInfo::getProgramListCount() {
    return 1;
}

vst3::tresult YVST3UnitInfo::getProgramListInfo(int32_t listIndex, vst3::ProgramListInfo& info) {
    if (listIndex != 0) return vst3::kResultFalse;
    info.id = kProgramListId;
    CopyVST3Text(info.name, 128, u"Presets");
    info.programCount = kProgramCount;
    return vst3::kResultOk;
}

vst3::tresult YVST3UnitInfo::getProgramName(vst3::ProgramListID listId, int32_t programIndex,
                                            vst3::String128 name) {
    if (listId != kProgramListId || programIndex < 0 || programIndex >= kProgramCount || !name)
        return vst3::kResultFalse;
    // A program's name is its zero-based index in decimal, so the list runs from "0" to "127".
    WidenVST3Text(name, 128, std::to_string(programIndex));
    return vst3::kResultOk;
}

vst3::tresult YVST3UnitInfo::getProgramInfo(vst3::ProgramListID, int32_t, const char*, vst3::String128) {
    return vst3::kResultFalse;
}

// The plug-in names no notes.
vst3::tresult YVST3UnitInfo::hasProgramPitchNames(vst3::ProgramListID, int32_t) {
    return vst3::kResultFalse;
}

vst3::tresult YVST3UnitInfo::getProgramPitchName(vst3::ProgramListID, int32_t, int16_t, vst3::String128) {
    return vst3::kResultFalse;
}

vst3::UnitID YVST3UnitInfo::getSelectedUnit() {
    return selectedUnit;
}

vst3::tresult YVST3UnitInfo::selectUnit(vst3::UnitID unitId) {
    // Kept just as given for getSelectedUnit to return; the unit and program answers do not depend
    // on it.
    selectedUnit = unitId;
    return vst3::kResultOk;
}

vst3::tresult YVST3UnitInfo::getUnitByBus(vst3::MediaType, vst3::BusDirection, int32_t, int32_t,
                                          vst3::UnitID&) {
    return vst3::kResultFalse;
}

vst3::tresult YVST3UnitInfo::setUnitProgramData(int32_t, int32_t, vst3::IBStream*) {
    return vst3::kResultFalse;
}
