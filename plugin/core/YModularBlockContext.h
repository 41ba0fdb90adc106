#pragma once

class YModulationContext;

// What the modular engine hands a module's modulated entry
// (ProcessWithBuffers) with every block: the modulation context of the voice
// or processor being run, whose block the engine has begun.
// Threads: built and read on the audio thread.
struct YModularBlockContext {
    // Null: the module reads its parameters' plain values.
    YModulationContext* modulation = nullptr;
};
