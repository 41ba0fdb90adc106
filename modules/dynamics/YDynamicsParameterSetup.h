#pragma once
#include <cstdint>

#include "core/YString.h"
#include "parameters/YParameterKinds.h"

// The steps that every panel of the dynamics engine repeats when its
// parameters are set up: texts, numbered ids and help texts, and a ranged
// parameter with its range and default.
// Threads: the UI thread, while the engine's parameters are set up.
namespace YDynamicsParameterSetup {

YString Text(const char* text);
// The base followed directly by the unit's number ("Attack" 2: "Attack2").
YString Numbered(const char* base, int32_t number);
// A literal help text, or the registry's expanded text of a name that begins
// with "D_" (empty when the registry has none).
YString Help(const char* textOrName);
// Range, default and a value at the default, then the real set-up.
void SetupRanged(YRangedParameter& parameter, YParameterOwner* owner, const YString& name, const YString& id,
                 const YString& help, double min, double max, double defaultValue);

} // namespace YDynamicsParameterSetup
