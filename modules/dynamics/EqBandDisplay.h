#pragma once

// A display of the equaliser's bands that the editor makes and hands to the
// processor it shows (the points to drag, a channel's response curve). The
// processor only holds it, so that the audio side names no type of the GUI.
// Threads: the UI thread.
class EqBandDisplay {
public:
    virtual ~EqBandDisplay() = default;
};
