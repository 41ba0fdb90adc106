/*
 * Scans for the first '#', so "a#b#c" gives "b#c" and "a#" gives an empty name.
 */
#include "product/StripNamePrefix.h"

YString StripNamePrefix(const YString& name) {
    for (int32_t i = 0; i < name.Length(); ++i)
        if (name[i] == u'#') return name.Mid(i + 1, name.Length() - i - 1);
    return name;
}
