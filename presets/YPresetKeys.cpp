/*
 * Builds each key on the first call of its accessor and returns the same object from then on;
 * function-local statics make that first construction thread-safe and independent of the
 * initialisation order of globals.
 */
#include "presets/YPresetKeys.h"

namespace YPresetKeys {

const YHashedString& Name() {
    static const YHashedString key = YHashedString::Copied("name");
    return key;
}
const YHashedString& Info() {
    static const YHashedString key = YHashedString::Copied("info");
    return key;
}
const YHashedString& Compressed() {
    static const YHashedString key = YHashedString::Copied("compressed");
    return key;
}
const YHashedString& Favourite() {
    static const YHashedString key = YHashedString::Copied("Favourite");
    return key;
}
const YHashedString& ExchangeIndex() {
    static const YHashedString key = YHashedString::Copied("ExchangeIndex");
    return key;
}

} // namespace YPresetKeys
