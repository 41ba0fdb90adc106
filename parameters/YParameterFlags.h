#pragma once
#include <cstdint>

// The kind numbers and option bits of automatable objects: what
// YAutomatable::GetKind returns and the bits of YAutomatable::GetOptions,
// which the host table, the stores, the sub-block driver and the editors test.
namespace YParameterFlags {

// The kinds.
inline constexpr int32_t kKindReal = 1;
inline constexpr int32_t kKindInteger = 2;
inline constexpr int32_t kKindChoice = 3;
inline constexpr int32_t kKindSwitch = 4;
inline constexpr int32_t kKindSection = 7;
inline constexpr int32_t kKindTab = 8;

// Option flags A. Bits without a name are set and read by the components
// that own the parameters.

// While a ramp of this parameter is pending the sub-block driver cuts
// blocks into its fine sub-blocks.
inline constexpr uint32_t kFineStep = 0x1;
// Host and editor values reach the current value at once, without a ramp.
inline constexpr uint32_t kImmediate = 0x2;
// Left out of the host table even when listed.
inline constexpr uint32_t kUnlisted = 0x4;
// Added to the host table by the walk over the own parameters.
inline constexpr uint32_t kListed = 0x8;
// Visible to hosts: comes first in the host table.
inline constexpr uint32_t kAutomatable = 0x10;
// The host table listens to the events.
inline constexpr uint32_t kInHostTable = 0x20;
// Every change marks the owner's settings as changed.
inline constexpr uint32_t kMarksOwnerModified = 0x40;
// The bound control is enabled.
inline constexpr uint32_t kEnabled = 0x400;
// Takes part in stores; cleared by the short name "~".
inline constexpr uint32_t kStored = 0x8000;
// Also stored in presets, undo snapshots and randomizations.
inline constexpr uint32_t kInPresets = 0x10000;
// Sent when the plug-in sends all values to the host.
inline constexpr uint32_t kInAutomationSnapshot = 0x80000;
// Has a modulation object.
inline constexpr uint32_t kModulatable = 0x100000;
// The short display name is the name before its prefix.
inline constexpr uint32_t kShortDisplayUnprefixed = 0x200000;
// Stored with the force flag when a group of parameters is stored together.
inline constexpr uint32_t kForceInGroupStore = 0x400000;
// A stripped store key keeps the name's last, or second-to-last, character.
inline constexpr uint32_t kKeepLastCharacter = 0x800000;
inline constexpr uint32_t kKeepSecondLastCharacter = 0x1000000;
// Set by default; their meaning belongs to the components that own the
// parameters. The plug-in clears bit 7 on its bypass and oversampling
// choices, the section set-ups clear bit 17.
inline constexpr uint32_t kOptionBit7 = 0x80;
inline constexpr uint32_t kOptionBit17 = 0x20000;
// The other bits set by default, which only those components read.
inline constexpr uint32_t kOtherDefaults = 0x100 | 0x40000;
inline constexpr uint32_t kInitialOptions = kListed | kAutomatable | kMarksOwnerModified | kOptionBit7 |
                                            kEnabled | kStored | kInPresets | kOptionBit17 |
                                            kInAutomationSnapshot | kForceInGroupStore | kOtherDefaults;

} // namespace YParameterFlags
