#pragma once
#include <cstdint>

// The settings of a meters host (YMeters): the time base and its detection
// or tempo sync, the mode byte of its own, the time graph's static look, the
// guides, and the display flags, layout, tempo and level floor the editor's
// displays read. The meters store the time base, its detection and sync, the
// static look and the guides with their own state.
// Threads: the UI thread.
struct YMeterSettings {
    double secondsPerPixel = 0.005;
    bool detectSecondsPerPixel = false;
    int32_t tempoSyncValue = 0;
    // The mode byte the meters use unless their owner points them at its own.
    uint8_t ownMode = 0;
    bool timeGraphStatic = true;
    double guides[4] = {1.0, 1.0, 1.0, 1.0};
    uint8_t displayFlags = 2;
    int32_t layout[5] = {1, 0, 40, 80, 30};
    double tempoSetting = 120.0;
    int32_t floordB = -40;
};
