#include "plugin/modulators/YHostSync.h"

YHostSyncBase::YHostSyncBase() = default;

YHostSyncBase::~YHostSyncBase() = default;

void YHostSyncBase::SetupSection(YParameterOwner* owner) {
    YString name("Synchronization");
    if (!keySuffix.IsEmpty()) {
        name.Append(YString(" "));
        name.Append(keySuffix);
    }
    YParameter::SetupSwitchedSection(
        syncSection, owner, name, SuffixedKey("sync"),
        YString("<name>Synchronization panel</name> contains parameters for the to-host synchronization."), 0,
        false);
}

YString YHostSyncBase::SuffixedKey(const char* key) const {
    YString result = YString::Static(key);
    result.Append(keySuffix);
    return result;
}
