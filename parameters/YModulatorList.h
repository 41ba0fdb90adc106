#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/YRandom.h"
#include "core/YString.h"

class YModulationContext;
class YParameter;

// How a modulator's output reaches the parameters it modulates.
//
// A modulator (the plug-in's LFOs, envelopes, followers, pitch sources)
// implements YModulator. Its owner (the modulator plug-in layer) keeps one
// YModulatorList with every modulator in index order, and one
// YModulationContext per voice (one for a plug-in without voices):
//  - construction, UI thread: Add each modulator, in the index order that
//    stored modulation sources refer to; fill the drift settings;
//  - set-up, UI thread, processing kept out: context.Prepare (list, largest
//    block), which sizes every cache buffer and the drift pool, asks each
//    modulator for its per-context state (CreateState) and seeds the context's
//    random generator; call it again whenever the largest block or the number
//    of modulators changes;
//  - every block, audio thread, before any parameter is read:
//    context.BeginBlock (), then SetActive for each modulator that runs in
//    this context;
//  - the targets (YParameterModulation, also named YModulationTarget) then
//    ask YModulator::GetValue for one value or YModulatorList::RenderModulator
//    for a block; a block is rendered once per BeginBlock and shared by every
//    target unless the modulator RendersPerRequest.
// Modulator outputs are unipolar, normally 0..1 (a slot's UpAndDown makes
// them -1..1). A non-finite output is the modulator's fault: the targets
// hold what they receive to -1..2 so that no NaN reaches a parameter.

// Per-context data that a modulator keeps for itself (its phase for one
// voice, say). Made by YModulator::CreateState on the UI thread, owned by the
// context.
class YModulatorState {
public:
    virtual ~YModulatorState() = default;
};

// One modulation source.
// Threads: GetModulatorName, IsSwitchedOn, IsStatic and CreateState on the UI
// thread (IsSwitchedOn and IsStatic also on the audio thread: they must read
// plain flags only); the rest on the audio thread with the contexts of its
// owner: no allocation, no lock wait, no exception.
class YModulator {
public:
    virtual ~YModulator() = default;

    // The name stored modulation sources refer to ("LFO 1", "Env 1").
    virtual YString GetModulatorName() const = 0;
    // One value for a block of n samples (n 0: a value at a note's start).
    // state is the context's state of this modulator, or null.
    virtual double GetValue(YModulationContext& context, YModulatorState* state, YParameter& parameter,
                            int32_t n, bool forBlock) = 0;
    // Writes n values (n never above the context's largest block).
    virtual void RenderBlock(YModulationContext& context, YModulatorState* state, YParameter& parameter,
                             float* buffer, int32_t n) = 0;
    // True when the output does not move over the next n samples, so that
    // one GetValue stands for the whole block.
    virtual bool IsConstantInBlock(YModulationContext& context, YModulatorState* state, int32_t n) {
        (void)context, (void)state, (void)n;
        return false;
    }
    // True when every target needs a render of its own (the output depends
    // on the parameter); false shares one render per block.
    virtual bool RendersPerRequest() const { return false; }
    // True when the output cannot change within a block.
    virtual bool IsStatic() const { return false; }
    // A switched-off modulator silences its sources; one without a switch is on.
    virtual bool IsSwitchedOn() const { return true; }
    // The per-context state; null when the modulator needs none.
    virtual std::unique_ptr<YModulatorState> CreateState() { return nullptr; }
};

// The plug-in-wide analog drift settings that every target reads.
// Threads: written by the owner on the UI thread or before a block on the
// audio thread; read on the audio thread.
struct YModulationDriftSettings {
    // The plug-in's analog-drift switch.
    bool enabled = false;
    // While set no target drifts (the plug-in's "targets inactive" flag).
    bool inhibited = false;
    // The global amount g: a target drifts within +- its own amount x g.
    double amount = 0.5;
    // The global speed v: new random points 2^(4v) times a second.
    double speed = 0.0;
    // The owning plug-in's sample rate, for the drift speed.
    double sampleRate = 44100.0;
};

// The modulators of one plug-in, by index, and where a state load reports
// sources it could not find.
// Threads: Add and Clear on the UI thread before processing starts or with
// processing kept out; the lookups on any thread that holds the plug-in's
// state; RenderModulator on the audio thread.
class YModulatorList {
public:
    YModulatorList() = default;
    YModulatorList(const YModulatorList&) = delete;
    YModulatorList& operator=(const YModulatorList&) = delete;
    virtual ~YModulatorList() = default;

    // Not owned; the index is the count before the call.
    void Add(YModulator& modulator);
    void Clear() noexcept { modulators.clear(); }
    int32_t GetCount() const noexcept { return int32_t(modulators.size()); }
    // Null outside 0 .. count - 1.
    YModulator* Get(int32_t index) const noexcept {
        return index >= 0 && index < GetCount() ? modulators[size_t(index)] : nullptr;
    }

    // The stored name of a source; empty outside the list.
    YString GetSourceName(int32_t index) const;
    // The index of the modulator with the name (letter case ignored); a name
    // "Note x..." that matches nothing is tried again as "X..."; -1 when
    // none matches.
    int32_t FindSource(const YString& name) const;
    // A line for the plug-in's load log; the owner overrides it.
    virtual void LogLoadProblem(const YString& text) { (void)text; }

    YModulationDriftSettings& Drift() noexcept { return drift; }
    const YModulationDriftSettings& Drift() const noexcept { return drift; }

    // The modulator's output for the context's current block: rendered once
    // per block (or per request when the modulator asks), n zeros when the
    // modulator is not active in the context. Null when the index is outside
    // the list or n exceeds the context's prepared largest block. Audio
    // thread.
    const float* RenderModulator(YModulationContext& context, YParameter& parameter, int32_t index,
                                 int32_t n) const noexcept;

private:
    std::vector<YModulator*> modulators;
    YModulationDriftSettings drift;
};

// The drift noise of one target in one context: four control points of a
// Catmull-Rom curve and the phase between the middle two.
struct YDriftState {
    float p[4] = {};
    double phase = 0;
};

// The evaluation context of one voice: the per-block cache of modulator
// outputs, which modulators run in it, the drift states of its targets and
// its own random generator.
// Threads: Prepare on the UI thread with processing kept out; everything
// else on the one thread that evaluates with it (the audio thread).
class YModulationContext {
public:
    // States that Prepare keeps ready beyond the targets seen so far.
    static constexpr int32_t kDefaultDriftStates = 64;

    YModulationContext() = default;
    YModulationContext(const YModulationContext&) = delete;
    YModulationContext& operator=(const YModulationContext&) = delete;

    // Sizes the cache for the list's modulators and blocks of up to
    // maxBlock samples, makes the modulators' states, and reserves
    // driftStates drift states (at least the ones already in use). Keeps the
    // drift states made so far. UI thread.
    void Prepare(const YModulatorList& list, int32_t maxBlock, int32_t driftStates = kDefaultDriftStates);
    // Seeds the random generator that drift draws from.
    void Seed(uint64_t seed) noexcept { random.Seed(seed); }
    int32_t GetMaxBlock() const noexcept { return maxBlock; }

    // A new block: nothing is rendered yet, drift states are handed out from
    // the first again. Audio thread.
    void BeginBlock() noexcept;
    // Whether modulator index runs in this context (off: its blocks are
    // zeros). Indexes outside the prepared list are ignored.
    // Inline: every block sets each modulator's flag.
    void SetActive(int32_t index, bool on) noexcept {
        if (index < 0 || index >= int32_t(cache.size())) return;
        CacheEntry& entry = cache[size_t(index)];
        if (entry.active != on) entry.renderedLength = 0;
        entry.active = on;
    }
    bool IsActive(int32_t index) const noexcept;
    // The modulator's state in this context, or null.
    YModulatorState* GetState(int32_t index) const noexcept;

    // The next target's drift state; null once the prepared pool is used up
    // (that target then does not drift in this block). Audio thread.
    YDriftState* TakeDriftState() noexcept;
    int32_t GetDriftStateCount() const noexcept { return driftCount; }

    // The context's 48-bit random generator: 0 <= x < 1.
    double NextReal() noexcept;

private:
    friend class YModulatorList;

    struct CacheEntry {
        // maxBlock floats.
        std::vector<float> buffer;
        // 0: not rendered in this block.
        int32_t renderedLength = 0;
        bool active = true;
        std::unique_ptr<YModulatorState> state;
    };

    std::vector<CacheEntry> cache;
    int32_t maxBlock = 0;
    // The pool: capacity reserved in Prepare, driftCount of them made.
    std::vector<YDriftState> drift;
    int32_t driftCount = 0;
    int32_t driftTaken = 0;
    YRandom random;
};
