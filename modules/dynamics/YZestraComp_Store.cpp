#include "modules/dynamics/YZestraComp.h"

void YZestraComp::Store(YXMLStore& store) {
    YAudioPlugin::Store(store);
}

bool YZestraComp::StoreGroup(YSectionParameter& section, YXMLStore& store) {
    return YAudioPlugin::StoreGroup(section, store);
}
