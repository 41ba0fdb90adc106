#pragma once
#include <cstdint>

// The bits of the option and kind bytes of a plug-in's options record
// (YAudioPlugin::Options), one namespace per byte, with each byte's default.
// A byte's kOtherDefaults are the bits that it has by default but that only
// other subsystems read; the plug-in core keeps them as they are.
namespace YPluginOptions {

// Kind flags 1: what kind of plug-in this is.
namespace Kind1 {
// Set on every module instance that a module factory creates.
inline constexpr uint8_t kModule = 0x01;
// Set when modulators or MIDI or note controllers are created.
inline constexpr uint8_t kHandlesMIDI = 0x02;
inline constexpr uint8_t kHasArpeggiator = 0x04;
// The plug-in uses side inputs; a dry pass still hands them on to the parent.
inline constexpr uint8_t kSideInputs = 0x20;
// Set on a child whose parent has it: the oversampling parameters are not
// registered and modules make their parameters modulatable.
inline constexpr uint8_t kInherited = 0x80;
inline constexpr uint8_t kOtherDefaults = 0x08;
inline constexpr uint8_t kDefault = kOtherDefaults;
} // namespace Kind1

// Kind flags 2: where the plug-in is in its life.
namespace Kind2 {
// Set at the end of Initialize.
inline constexpr uint8_t kInitialized = 0x01;
// Set while a state store runs.
inline constexpr uint8_t kStoreRunning = 0x02;
inline constexpr uint8_t kOtherDefaults = 0x30;
inline constexpr uint8_t kDefault = kOtherDefaults;
} // namespace Kind2

// Kind flags 3: how the parameters were created.
namespace Kind3 {
// More than 15 multiparameters; with kAtLeast32MultiParameters both bits.
inline constexpr uint8_t kOver15MultiParameters = 0x02;
inline constexpr uint8_t kAtLeast32MultiParameters = 0x03;
inline constexpr uint8_t kCreatedAsChild = 0x08;
inline constexpr uint8_t kOtherDefaults = 0x30;
inline constexpr uint8_t kDefault = kOtherDefaults;
} // namespace Kind3

// Kind flags 4.
namespace Kind4 {
inline constexpr uint8_t kOtherDefaults = 0x05;
inline constexpr uint8_t kDefault = kOtherDefaults;
} // namespace Kind4

// Option flags A.
namespace A {
// The MPE flags of the MIDI control sources are stored.
inline constexpr uint8_t kStoreMPE = 0x01;
// A state load does not call the before-load hook.
inline constexpr uint8_t kNoBeforeLoadCall = 0x02;
// "SynchronizePhase" is not stored.
inline constexpr uint8_t kNoSynchronizePhase = 0x08;
// A child keeps this bit only when its parent has it too.
inline constexpr uint8_t kOtherShared = 0x10;
// The companion modules store and name their parameters by their short ids
// (the saturator's input gain as "Gain", its harmonics gain as "HGain"). A
// child takes this bit from its parent; the product raises it.
inline constexpr uint8_t kShortIds = 0x20;
// The wide range: the companion modules' gains span 48 dB each way rather
// than 24. Set by CreateParameters on a plug-in that is not a module; a
// child takes it from its parent.
inline constexpr uint8_t kWideRange = 0x80;
// The bits that a child takes from its parent.
inline constexpr uint8_t kInheritedByChildren = kNoSynchronizePhase | kShortIds | kWideRange;
inline constexpr uint8_t kOtherDefaults = 0x04;
inline constexpr uint8_t kDefault = kOtherShared | kOtherDefaults;
} // namespace A

// The child options: how the plug-in treats its children.
namespace Children {
// The table takes the children's parameters; without it a module child does
// not build its own host table.
inline constexpr uint8_t kParametersInTable = 0x04;
// Children receive this plug-in's MIDI.
inline constexpr uint8_t kReceiveMIDI = 0x08;
// Children keep their side-chain input bus.
inline constexpr uint8_t kKeepSideInput = 0x10;
inline constexpr uint8_t kOtherDefaults = 0x02;
inline constexpr uint8_t kDefault = kParametersInTable | kReceiveMIDI | kKeepSideInput | kOtherDefaults;
} // namespace Children

// Option flags C.
namespace C {
// "Parallelization" is stored.
inline constexpr uint8_t kStoreParallelization = 0x10;
// Together with F::kCreatesParamLock, a locked-parameter list is created.
inline constexpr uint8_t kCreatesParamLock = 0x20;
inline constexpr uint8_t kOtherDefaults = 0x08;
inline constexpr uint8_t kDefault = kCreatesParamLock | kOtherDefaults;
} // namespace C

// The multiparameter options.
namespace MultiParameters {
// Set once multiparameters were created.
inline constexpr uint8_t kCreated = 0x02;
// As a child, the plug-in shows its parent only its multiparameters and its bypass.
inline constexpr uint8_t kChildShowsOnlyThese = 0x20;
// The host state is the compact multiparameter state.
inline constexpr uint8_t kCompactState = 0x40;
inline constexpr uint8_t kOtherDefaults = 0x15;
inline constexpr uint8_t kDefault = kOtherDefaults;
} // namespace MultiParameters

// The option word.
namespace Word {
// Either bit: the plug-in uses side input buffers.
inline constexpr uint16_t kSideInputBuffers = 0x3000;
inline constexpr uint16_t kOtherDefaults = 0x041E;
inline constexpr uint16_t kDefault = kOtherDefaults;
} // namespace Word

// Option flags E: the global switches that the plug-in offers.
namespace E {
// The bypass parameter is host-visible, and "Bypass" and "SmartBypass" are stored.
inline constexpr uint8_t kBypass = 0x10;
// "AGC", "Limiter" and "AuditionDifference" are stored.
inline constexpr uint8_t kStoreAGC = 0x20;
inline constexpr uint8_t kStoreLimiter = 0x40;
inline constexpr uint8_t kStoreAuditionDifference = 0x80;
inline constexpr uint8_t kOtherDefaults = 0x08;
inline constexpr uint8_t kDefault = kBypass | kStoreAGC | kStoreLimiter | kOtherDefaults;
} // namespace E

// Option flags F.
namespace F {
// Cleared with G::kOversamplingAvailable.
inline constexpr uint8_t kOversamplingAvailable = 0x08;
inline constexpr uint8_t kCreatesArpeggiator = 0x20;
// See C::kCreatesParamLock.
inline constexpr uint8_t kCreatesParamLock = 0x80;
inline constexpr uint8_t kOtherDefaults = 0x15;
inline constexpr uint8_t kDefault = kOversamplingAvailable | kCreatesParamLock | kOtherDefaults;
} // namespace F

// Option flags G.
namespace G {
// The three oversampling parameters are host-visible.
inline constexpr uint8_t kOversamplingVisible = 0x01;
inline constexpr uint8_t kOversamplingAvailable = 0x08;
// Copied from a process-wide GUI switch.
inline constexpr uint8_t kFromGUISwitch = 0x20;
// "SynchronizePhase" is stored, and every plug-in resets the modulator phase
// records after each processed chunk.
inline constexpr uint8_t kSynchronizePhase = 0x40;
// "Sinc" is stored.
inline constexpr uint8_t kStoreSinc = 0x80;
inline constexpr uint8_t kOtherDefaults = 0x02;
inline constexpr uint8_t kDefault = kOversamplingVisible | kOversamplingAvailable | kOtherDefaults;
} // namespace G

// Option flags H.
namespace H {
// Cleared when the default channel count is 2 or less.
inline constexpr uint8_t kAboveTwoChannels = 0x02;
// A child with modulators adds a side-chain bus for them.
inline constexpr uint8_t kModulatorSideChain = 0x04;
// Hosts see the multiparameters only.
inline constexpr uint8_t kHostSeesMultiParameters = 0x08;
// Set by a product built from an embedded description on itself: modules
// keep their stored state compact (views and analyzers left out).
inline constexpr uint8_t kProductShell = 0x40;
inline constexpr uint8_t kOtherDefaults = 0x31;
inline constexpr uint8_t kDefault = kAboveTwoChannels | kModulatorSideChain | kOtherDefaults;
} // namespace H

// Option flags I.
namespace I {
inline constexpr uint8_t kMayShowReplacementLog = 0x02;
// The plug-in asks to sleep on silence; UpdateSleepPermission turns it into kSleepAllowed.
inline constexpr uint8_t kSleepRequested = 0x04;
inline constexpr uint8_t kSleepAllowed = 0x08;
// Sleep also as a child.
inline constexpr uint8_t kSleepAsChild = 0x10;
// The clip level of GetOversampledClipLevel is valid.
inline constexpr uint8_t kClipLevelValid = 0x20;
// The first set-up chooses the initial oversampling.
inline constexpr uint8_t kFirstSetupChoosesOversampling = 0x40;
// Set by that first set-up and by every state store.
inline constexpr uint8_t kFirstSetupDone = 0x80;
inline constexpr uint8_t kDefault = kMayShowReplacementLog | kSleepRequested | kSleepAllowed;
} // namespace I

} // namespace YPluginOptions
