#include "modules/dynamics/YZestraComp.h"

void YZestraComp::CreateParameters() {
    YAudioPlugin::CreateParameters();
}
