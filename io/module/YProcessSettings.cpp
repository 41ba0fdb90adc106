#include "io/module/YProcessSettings.h"

YProcessSettings& YProcessSettings::Get() noexcept {
    // An object rather than a heap block, as the GUI settings are: a host
    // that unloads the library gets it back, and its atomics need no
    // destructor that a late reader could race.
    static YProcessSettings settings;
    return settings;
}
