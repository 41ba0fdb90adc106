#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "plugin/multiband/YMultibandCrossover.h"
#include "runtime/YEvent.h"

// The argument of the request to build the crossover off the audio thread.
struct YCrossoverBuildEvent {
    YPendingEventQueue* postedTo = nullptr;
};

// The crossover a multiband module runs and its hand-over between the
// threads: the audio thread follows the parameters by rebuilding in place
// what allocates nothing and asks for every other design once (a posted
// BuildRequest, which the plug-ins' worker serves where its owner has it),
// which is built aside and taken by the audio thread at the start of a
// block, continuing the running filter memories where their layout fits;
// the one it replaces waits for the builder to free it.
// Threads: Install, Rebuild, RebuildAsked and FreeSpares (which allocate or
// free) on the UI thread, the worker or the set-up path; Follow, Current
// and the flags on the audio thread, where they never allocate, wait or
// throw.
class YCrossoverExchange {
public:
    YCrossoverExchange();
    ~YCrossoverExchange();
    YCrossoverExchange(const YCrossoverExchange&) = delete;
    YCrossoverExchange& operator=(const YCrossoverExchange&) = delete;

    // The crossover in effect (the audio thread's).
    YMultibandCrossover& Current() noexcept { return *crossover; }
    const YMultibandCrossover& Current() const noexcept { return *crossover; }
    // The mode and latency of the crossover in effect; any thread.
    int32_t Mode() const noexcept { return mode.load(std::memory_order_relaxed); }
    int32_t Latency() const noexcept { return latency.load(std::memory_order_relaxed); }

    // The set-up: the crossover in effect built for settings, silent, unless
    // one was built aside for them (then taken). A design that the set-ups
    // of a state load (inLoad) ask for is built off the load's locks instead
    // (its caller serves the request before it returns, as a VST3 component
    // does, or the next UI tick does) and taken by the set-up that its new
    // latency brings or at a block start; until then the blocks go on with
    // the crossover in effect. Returns the mode in effect.
    int32_t Install(const YCrossoverSettings& settings, bool inLoad);
    // The next Install keeps the crossover in effect when it was built for
    // the same settings, instead of building it again: the set-up that a
    // design's new latency needs, after the audio thread took that design.
    void KeepAtNextInstall() noexcept { keepAtInstall.store(true); }
    // Whether a block or a load asked for a build that has not run yet, and
    // whether a build runs now.
    bool BuildAsked() const noexcept { return buildAsked.load(std::memory_order_acquire); }
    bool IsDesigning() const noexcept { return designing.load(std::memory_order_acquire); }
    // Builds aside for the settings a block asked for, or else for current()
    // (not read while a block's request is open: its values move on the
    // audio thread), calls built(mode) with the mode built and offers the
    // crossover to the audio thread, replacing one it has not taken. Returns
    // the built crossover's latency, read before the hand-over: once offered,
    // the audio thread may take it and rebuild it in place at any time.
    template <typename Current, typename Built> int32_t Rebuild(Current current, Built built) {
        std::lock_guard<std::mutex> one(buildMutex);
        return Offer(buildAsked.load(std::memory_order_acquire) ? askedSettings : current(), built);
    }
    // As Rebuild, only for a request a block or a load made: -1 when none is
    // open (another thread built it). Any thread but the audio thread; the
    // plug-ins' worker calls it without any lock of the plug-in's.
    template <typename Built> int32_t RebuildAsked(Built built) {
        std::lock_guard<std::mutex> one(buildMutex);
        if (!buildAsked.load(std::memory_order_acquire)) return -1;
        return Offer(askedSettings, built);
    }
    // The latency of the newest crossover: the last one built aside, or the
    // set-up's. Any thread.
    int32_t DesignedLatency() const noexcept { return designedLatency.load(std::memory_order_acquire); }
    int32_t DesignedMode() const noexcept { return designedMode.load(std::memory_order_acquire); }
    // The crossovers designed aside so far, and the thread that designed the
    // last of them: what the tests of the hand-over see. Any thread.
    int64_t DesignCount() const noexcept { return designCount.load(std::memory_order_acquire); }
    std::thread::id LastDesignThread() const noexcept { return designThread.load(std::memory_order_acquire); }
    // Frees what the audio thread put aside and, with offered, the crossover
    // it has not taken yet.
    void FreeSpares(bool offered) noexcept;

    // The start of a block: takes an offered crossover whose layout fits
    // wanted, then rebuilds in place when wanted moved from the crossover in
    // effect and that allocates nothing, else posts BuildRequest (once until
    // the UI thread built). True when the latency in effect changed.
    bool Follow(const YCrossoverSettings& wanted) noexcept;

    // Posted to the global queue when a block needs a build.
    YEvent<YCrossoverBuildEvent>& BuildRequest() noexcept { return buildRequest; }
    const YEvent<YCrossoverBuildEvent>& BuildRequest() const noexcept { return buildRequest; }

private:
    // Takes the mode and latency of the crossover in effect.
    void Publish() noexcept;
    // Under buildMutex: the request taken, the crossover built for settings.
    std::unique_ptr<YMultibandCrossover> BuildAside(const YCrossoverSettings& settings);
    // Under buildMutex: builds aside for settings and offers it (Rebuild).
    // Takes a copy: once the request is taken the audio thread may write
    // askedSettings again.
    template <typename Built> int32_t Offer(const YCrossoverSettings settings, Built built) {
        FreeSpares(false);
        // Until it is offered the blocks ask for no other design of these
        // settings (they go on with the crossover in effect).
        struct Designing {
            std::atomic<bool>& flag;
            explicit Designing(std::atomic<bool>& f) noexcept : flag(f) {
                flag.store(true, std::memory_order_release);
            }
            ~Designing() { flag.store(false, std::memory_order_release); }
        } during(designing);
        std::unique_ptr<YMultibandCrossover> next = BuildAside(settings);
        built(next->Mode());
        const int32_t builtLatency = next->Latency();
        designedMode.store(next->Mode(), std::memory_order_release);
        designedLatency.store(builtLatency, std::memory_order_release);
        designThread.store(std::this_thread::get_id(), std::memory_order_release);
        designCount.fetch_add(1, std::memory_order_acq_rel);
        // One the audio thread has not taken yet is outdated by this one.
        delete offered.exchange(next.release());
        return builtLatency;
    }

    std::unique_ptr<YMultibandCrossover> crossover;
    std::atomic<int32_t> mode{kCrossoverAnalog};
    std::atomic<int32_t> latency{0};
    std::atomic<int32_t> designedLatency{0};
    std::atomic<int32_t> designedMode{kCrossoverAnalog};
    std::atomic<bool> keepAtInstall{false};
    bool built = false;
    // Built on the UI thread for the audio thread to take, and the one the
    // audio thread put aside for the UI thread to free.
    std::atomic<YMultibandCrossover*> offered{nullptr};
    std::atomic<YMultibandCrossover*> retired{nullptr};
    // One UI-side build at a time.
    std::mutex buildMutex;
    // Raised by the audio thread when it asked for a build; cleared by the build.
    std::atomic<bool> buildAsked{false};
    // From the moment a build took the request until its crossover is offered.
    std::atomic<bool> designing{false};
    std::atomic<int64_t> designCount{0};
    std::atomic<std::thread::id> designThread{};
    // What the block that raised buildAsked wanted; written by the audio
    // thread (or the set-up, which keeps it out) only while the flag is
    // down, read by the UI while it is up.
    YCrossoverSettings askedSettings;
    YEvent<YCrossoverBuildEvent> buildRequest;
};
