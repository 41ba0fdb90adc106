/*
 * Checks names before they enter the index or a file path, and orders relative preset paths. The
 * checks return silently or throw a bad-argument exception, so callers run them before they change
 * anything.
 */
#include "presets/YPresetNames.h"

#include "core/YArray.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YTextCompare.h"

namespace YPresetNamesDetail {

[[noreturn]] void RefuseFileName(const YString& name) {
    YString message("The name \"");
    message.Append(name);
    message.Append(YString("\" cannot be used for a file or folder."));
    ThrowYException(message, YException::kBadArgument);
}

int32_t CountSlashes(const YString& path) {
    int32_t count = 0;
    for (int32_t i = 0; i < path.Length(); i++) count += path[i] == u'/';
    return count;
}

} // namespace YPresetNamesDetail

void CheckIndexName(const YString& name) {
    bool refused = name.IsEmpty();
    for (int32_t i = 0; i < name.Length() && !refused; i++) refused = name[i] == u'~';
    if (refused)
        ThrowYException(YString("The name cannot be empty or contain '~'."), YException::kBadArgument);
}

// Leaves '~' alone, which CheckIndexName refuses; a name used in both places needs both checks.
void CheckFileName(const YString& name) {
    if (name.IsEmpty() || name == "." || name == "..") YPresetNamesDetail::RefuseFileName(name);
    for (int32_t i = 0; i < name.Length(); i++) {
        const char16_t c = name[i];
        if (c < 32 || c == 127 || c == u'/' || c == u'\\') YPresetNamesDetail::RefuseFileName(name);
    }
}

void CheckRelativeFolder(const YString& folder) {
    if (folder.IsEmpty()) return;
    YStringArray parts;
    // "a/b/" splits into "a", "b" and an empty last part and passes; "/a" starts with an empty
    // part and is refused.
    folder.Split(u'/', parts, YString());
    for (int32_t i = 0; i < parts.Count(); i++) {
        // A single trailing '/' is tolerated; every other empty part is refused.
        if (parts[i].IsEmpty() && i == parts.Count() - 1 && i > 0) continue;
        if (parts[i].IsEmpty()) YPresetNamesDetail::RefuseFileName(folder);
        CheckFileName(parts[i]);
    }
}

int32_t ComparePresetPaths(const YString& first, const YString& second) {
    // Nesting is compared before the text, so "Z2" and "Z10" both come before "A/B".
    const bool firstNested = YPresetNamesDetail::CountSlashes(first) > 0;
    const bool secondNested = YPresetNamesDetail::CountSlashes(second) > 0;
    if (!firstNested && secondNested) return -1;
    if (firstNested && !secondNested) return 1;
    return CompareTextNatural(first, second);
}
