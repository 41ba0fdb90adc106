#pragma once
#include <cstdint>

// What the equaliser lets through while the user edits: the two listen
// switches with the listened band item, the single-filter mode, and the band
// item the editor shows.
// Threads: set on the UI thread; read where band states are built.
struct EqListenState {
    bool listen = false;
    bool temporaryListen = false;
    // The band item listened to (-1 none).
    int32_t listenedItem = -1;
    // The band item the editor shows (-1 none).
    int32_t selectedItem = -1;
    bool autoListen = false;
    // Single-filter mode: one plain filter at this frequency and width.
    bool singleFilter = false;
    double singleFilterFrequency = 0.0;
    double singleFilterWidth = 0.0;

    // True while a listen switch is on with a band to listen to.
    bool Listening() const noexcept { return (listen || temporaryListen) && listenedItem >= 0; }
};
