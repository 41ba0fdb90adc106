/*
 * Holds one shared maker pointer and forwards panel requests to it, doing nothing while none is
 * installed.
 */
#include "parameters/YEntryPanelMaker.h"

namespace {

YEntryPanelMaker*& Installed() noexcept {
    static YEntryPanelMaker* maker = nullptr;
    return maker;
}

} // namespace

YEntryPanelMaker* YEntryPanelMaker::Install(YEntryPanelMaker* maker) noexcept {
    YEntryPanelMaker* previous = Installed();
    Installed() = maker;
    return previous;
}

YEntryPanelMaker* YEntryPanelMaker::Get() noexcept {
    return Installed();
}

void YEntryPanelMaker::AddFrequencyPanelFor(YControl* parent, double lowest, double highest) {
    // Both bounds are strict: a range of 10 to 20 Hz gets no panel, one of 10 to 21 Hz does.
    if (parent && Installed() && highest > 20 && lowest < 20000)
        Installed()->AddFrequencyPanel(*parent, lowest, highest);
}

void YEntryPanelMaker::AddTimePanelFor(YControl* parent) {
    if (parent && Installed()) Installed()->AddTimePanel(*parent);
}
