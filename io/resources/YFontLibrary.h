#pragma once
#include <cstdint>

// The counted start and stop of the font system. Every module starts it
// once and stops it once; the first start and the last stop call the hooks,
// where the drawing core's font system (YFont::InitializeLibrary and
// YFont::ShutdownLibrary, a library above this one) opens and closes
// FreeType once the GUI installs them.
// Threads: any; module creation and release call it under the registry lock.
class YFontLibrary {
public:
    using Hook = void (*)();

    YFontLibrary() = delete;

    // Count 0 to 1 calls the start hook.
    static void Initialize();
    // Count 1 to 0 deletes the cached fonts of the library globals and calls
    // the stop hook; a stop without a start changes nothing.
    static void Shutdown();
    static int32_t GetStartCount() noexcept;
    // Null hooks do nothing.
    static void SetHooks(Hook start, Hook stop) noexcept;
};
