#include "modules/dynamics/YZestraComp.h"

void YZestraComp::Store(YXMLStore& store) {
    YAudioPlugin::Store(store);
}

void YZestraComp::StoreGroup(YXMLStore&, int32_t) {}
