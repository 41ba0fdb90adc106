#pragma once
#include "core/YString.h"

// Rules for the names that users and files give to presets and folders.

// Names of presets and folders of an index, typed by users: refuses the
// empty name and '~' (the separator of preset paths, so such a name would
// resolve to another preset) with "The name cannot be empty or contain '~'."
void CheckIndexName(const YString& name);

// A name that becomes one component of a file path (a ".preset" file, a
// folder): refuses the empty name, '/', '\\', NUL, control characters, "."
// and ".." with "The name \"{0}\" cannot be used for a file or folder."
void CheckFileName(const YString& name);

// A relative folder below a preset folder ('/'-separated, empty for the
// folder itself): every component must pass CheckFileName; no absolute path.
void CheckRelativeFolder(const YString& folder);

// The sort order of relative preset paths: paths without '/' first, then
// the rest, each group in natural order (runs of digits as numbers).
int32_t ComparePresetPaths(const YString& first, const YString& second);
