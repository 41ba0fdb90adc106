#pragma once
#include <cstdint>

#include "modules/dynamics/DynamicsMeterFeed.h"
#include "plugin/core/YMeters.h"

class YLock;

// The dynamics engine's meters: gain reduction, input, side-chain and
// output, registered with the meter set at construction; stored with the
// engine's settings ("YDynamicsMeters2").
// Threads: built and set up on the UI thread while no block runs; the
// sources are fed on the audio thread under a try of the editor lock (see
// DynamicsMeterFeed).
class DynamicsMeters {
public:
    // Time constant of the meter units, in samples (YDSPUnit): the meters' usual release.
    static constexpr double kMeterTime = 2560;

    DynamicsMeters();
    DynamicsMeters(const DynamicsMeters&) = delete;
    DynamicsMeters& operator=(const DynamicsMeters&) = delete;

    // Sizes the meters and every source for the channels and rate and
    // resets them; editorLock guards feeding and resets. Set-up, UI thread.
    void Prepare(YLock& editorLock, int32_t channels, double rate);

    YMeters& Meters() noexcept { return meters; }
    const YMeters& Meters() const noexcept { return meters; }
    DynamicsMeterFeed& GainReduction() noexcept { return gainReduction; }
    DynamicsMeterFeed& Input() noexcept { return input; }
    DynamicsMeterFeed& SideChain() noexcept { return sideChain; }
    DynamicsMeterFeed& Output() noexcept { return output; }

private:
    YMeters meters;
    DynamicsMeterFeed gainReduction;
    DynamicsMeterFeed input;
    DynamicsMeterFeed sideChain;
    DynamicsMeterFeed output;
};
