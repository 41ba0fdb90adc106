#pragma once

class YControl;

// Builds the panels that help typing a value under a value-entry field: a
// note length at the tempo for times, a piano keyboard for frequencies. The
// values ask for them; the editor, which owns the panels, installs the
// maker. parent is the entry dialog's panel.
// Threads: the GUI thread.
class YEntryPanelMaker {
public:
    virtual ~YEntryPanelMaker() = default;
    virtual void AddTimePanel(YControl& parent) = 0;
    virtual void AddFrequencyPanel(YControl& parent, double lowest, double highest) = 0;

    // The maker in use, or null; Install returns the one it replaces.
    static YEntryPanelMaker* Install(YEntryPanelMaker* maker) noexcept;
    static YEntryPanelMaker* Get() noexcept;
    // A frequency panel for a range that reaches into 20 .. 20000 Hz.
    static void AddFrequencyPanelFor(YControl* parent, double lowest, double highest);
    static void AddTimePanelFor(YControl* parent);
};
