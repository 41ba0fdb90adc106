#include "plugin/multiband/YCrossoverExchange.h"

#include <utility>

#include "core/YException.h"

namespace YCrossoverExchangeDetail {

bool SameSettings(const YCrossoverSettings& a, const YCrossoverSettings& b) noexcept {
    if (a.type != b.type || a.slope != b.slope || a.bandCount != b.bandCount ||
        a.sampleRate != b.sampleRate || a.inputBusCount != b.inputBusCount ||
        a.channelCount != b.channelCount || a.channelStride != b.channelStride ||
        a.maxBlockSize != b.maxBlockSize || a.levelSlope != b.levelSlope || a.tone != b.tone ||
        a.smoothing != b.smoothing || a.transientResolution != b.transientResolution ||
        a.transientRelease != b.transientRelease || a.spectralResolution != b.spectralResolution)
        return false;
    for (int32_t j = 0; j + 1 < a.bandCount && j < YCrossoverSettings::kMaxBands - 1; ++j)
        if (a.edges[j] != b.edges[j]) return false;
    return true;
}

// The parts of the settings that come from the set-up, not the parameters.
bool SameLayout(const YCrossoverSettings& a, const YCrossoverSettings& b) noexcept {
    return a.sampleRate == b.sampleRate && a.inputBusCount == b.inputBusCount &&
           a.channelCount == b.channelCount && a.channelStride == b.channelStride &&
           a.maxBlockSize == b.maxBlockSize;
}

// The modes whose build designs kernels or plans transforms: milliseconds of
// work, too long to hold the locks for in a load.
bool NeedsDesign(const YCrossoverSettings& s) noexcept {
    switch (s.type) {
    case kCrossoverAnalogLP:
    case kCrossoverLinearPhase:
    case kCrossoverHybrid:
    case kCrossoverSpectrum:
    case kCrossoverTonalTransient:
        return s.bandCount >= 2;
    default:
        return false;
    }
}

} // namespace YCrossoverExchangeDetail

using namespace YCrossoverExchangeDetail;

YCrossoverExchange::YCrossoverExchange() : crossover(std::make_unique<YMultibandCrossover>()) {}

YCrossoverExchange::~YCrossoverExchange() {
    FreeSpares(true);
}

void YCrossoverExchange::Publish() noexcept {
    built = true;
    mode.store(crossover->Mode());
    latency.store(crossover->Latency());
}

int32_t YCrossoverExchange::Install(const YCrossoverSettings& settings, bool inLoad) {
    std::unique_ptr<YMultibandCrossover> ready(offered.exchange(nullptr));
    FreeSpares(false);
    const bool keep = keepAtInstall.exchange(false);
    if (ready && SameSettings(ready->Settings(), settings)) {
        crossover = std::move(ready);
        buildAsked.store(false);
    } else if (keep && built && SameSettings(crossover->Settings(), settings)) {
        // Its running memories go on: the set-up only follows its latency.
        buildAsked.store(false);
    } else if (inLoad && built && SameSettings(crossover->Settings(), settings)) {
        // A load of what runs (a host's second load of one state, a preset
        // of the same crossover) asks for no design: the blocks go on with it.
        buildAsked.store(false);
    } else if (inLoad && built && SameLayout(crossover->Settings(), settings) && NeedsDesign(settings)) {
        {
            // A block's request may be up, and a build reading it: the load's
            // settings replace it once that build took its copy.
            std::lock_guard<std::mutex> one(buildMutex);
            askedSettings = settings;
            buildAsked.store(true, std::memory_order_release);
        }
        buildRequest.PostUnlessPending(YCrossoverBuildEvent{});
    } else {
        crossover->Build(settings, true);
        buildAsked.store(false);
    }
    ready.reset();
    Publish();
    designedMode.store(crossover->Mode(), std::memory_order_release);
    designedLatency.store(crossover->Latency(), std::memory_order_release);
    return crossover->Mode();
}

void YCrossoverExchange::FreeSpares(bool offeredToo) noexcept {
    delete retired.exchange(nullptr);
    if (offeredToo) delete offered.exchange(nullptr);
}

std::unique_ptr<YMultibandCrossover> YCrossoverExchange::BuildAside(const YCrossoverSettings& settings) {
    buildAsked.store(false, std::memory_order_release);
    auto next = std::make_unique<YMultibandCrossover>();
    next->Build(settings, false);
    return next;
}

bool YCrossoverExchange::Follow(const YCrossoverSettings& wanted) noexcept {
    bool latencyChanged = false;
    // A crossover built on the UI thread: taken when its layout is the
    // set-up's and there is room to put the one it replaces aside.
    if (built && !retired.load() && offered.load()) {
        std::unique_ptr<YMultibandCrossover> next(offered.exchange(nullptr));
        if (next && SameLayout(next->Settings(), wanted)) {
            next->ContinueFrom(*crossover);
            std::swap(next, crossover);
            const int32_t before = latency.load();
            Publish();
            latencyChanged = before != crossover->Latency();
        }
        retired.store(next.release());
    }
    // A change event whose value is what runs (a host point of the same
    // switch position) asks for nothing.
    if (built && SameSettings(wanted, crossover->Settings())) return latencyChanged;
    if (built && crossover->CanBuildInPlace(wanted)) {
        GuardBorder("YAudioPluginMB::FollowCrossoverParameters", [&] {
            crossover->Build(wanted, false);
            mode.store(crossover->Mode());
        });
        return latencyChanged;
    }
    // Designs and mode switches allocate: the UI thread or the worker builds
    // them while the blocks go on with the crossover in effect. One being
    // designed, or offered and not yet taken, is waited for: the blocks then
    // compare again with what they took.
    const bool waiting = designing.load(std::memory_order_acquire) || (offered.load() && !retired.load());
    if (!waiting && !buildAsked.load(std::memory_order_acquire)) {
        askedSettings = wanted;
        buildAsked.store(true, std::memory_order_release);
        YRealtimeEventScope realtime;
        buildRequest.PostUnlessPending(YCrossoverBuildEvent{});
    }
    return latencyChanged;
}
