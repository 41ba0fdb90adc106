#pragma once

class YAudioPlugin;
class YModulatorList;

// The modulators that a module's parameters take in modulation mode: those
// of the nearest plug-in above it that owns modulators; null when none does.
// UI thread (parameter creation).
YModulatorList* FindModulationSources(YAudioPlugin& module);
