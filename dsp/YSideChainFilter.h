#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

#include "dsp/YSideChainEq.h"
#include "kernels/YBiquad.h"
#include "runtime/YEvent.h"

class YLock;
struct YXMLStore;

// Processing state of one channel of a side-chain filter, owned by the
// caller: the user low-pass and high-pass, the equaliser's channel state
// (made by YSideChainFilter::Reset), the weighting cascades and the eight
// quadrature sections.
struct YSideChainChannelState {
    YBiquadState lowPass;
    YBiquadState highPass;
    std::unique_ptr<YEqChannelState> eq;
    std::array<YBiquadState, 4> psycho{};
    std::array<YBiquadState, 2> itu{};
    std::array<YBiquadState, 8> quadrature{};
};

// Shapes the signal a level follower listens to: psychoacoustic weighting,
// K-weighting, a user low-pass and high-pass, the six-band side-chain
// equaliser, a three-phase magnitude and a gain, each optional. The filter
// keeps no per-channel state; the caller passes one per channel.
// Threads: Process on the audio thread (never allocates, waits or throws);
// Initialize, Store, Prepare, SetSampleRate, Reset and UpdateEq on the
// owner's set-up paths, never while the owner processes a block (or under
// the lock given to SetLock, which the audio thread only tries).
class YSideChainFilter : public YEventReceiver {
public:
    YSideChainFilter();
    // Waits first for a band change that another thread is handling.
    ~YSideChainFilter() override;

    // The defaults of the ten settings.
    void SetDefaults();
    // Defaults, the owner, and the equaliser's six bands and parameters.
    void Initialize(void* newOwner);
    // The settings in the store's direction; withFilters includes the five
    // filter settings "SideChainMinF" .. "SideChainGain". The equaliser goes
    // to "SideChainEq" whenever it is switched on or differs from its
    // defaults; a load without it restores the defaults. Values read are
    // held to their ranges (frequencies 20 .. 20000 Hz, Q 0.01 .. 100, gain
    // 0 .. 1000, all finite).
    void Store(YXMLStore& store, bool withFilters);
    // Designs every section for the rate (the equaliser included); below
    // 1 Hz it only stores the rate.
    void Prepare(double rate);
    // Stores the rate and redesigns the low-pass and high-pass only.
    void SetSampleRate(double rate);
    // Zeroes the channel's states; creates its equaliser state when missing
    // or too small. Set-up path: may allocate.
    void Reset(YSideChainChannelState& state);
    // Rebuilds the equaliser's filters (after a load or an edit).
    void UpdateEq();
    // False when Process would pass its input unchanged.
    // Inline: every block of every follower asks.
    bool IsActive() const noexcept {
        return psychoAcousticPrefiltering || itu1770Prefiltering || threePhaseFiltering || lowPassActive ||
               highPassActive || sideChainEqEnabled || std::fabs(sideChainGain - 1.0) >= 1e-10;
    }
    // Filters input into output (they may be the same block); the
    // three-phase stage runs only when allowThreePhase. A channel without an
    // equaliser state skips the equaliser. Audio thread.
    void Process(YSideChainChannelState& state, const float* input, float* output, int32_t length,
                 bool allowThreePhase) noexcept;

    // The owner's processing lock, which guards the equaliser's rebuilds.
    void SetLock(YLock* lock) noexcept { eq.lock = lock; }
    YSideChainEq& Eq() noexcept { return eq; }
    double SampleRate() const noexcept { return sampleRate; }
    bool LowPassActive() const noexcept { return lowPassActive; }
    bool HighPassActive() const noexcept { return highPassActive; }
    const YBiquad& PsychoBand(int32_t i) const noexcept { return psychoBands[size_t(i)]; }

    bool enabledSideChain = false;
    double sideChainMinF = 20.0;
    double sideChainMaxF = 20000.0;
    double sideChainResonance = 0.7071067811865476;
    double sideChainMaxQ = 0.5;
    double sideChainGain = 1.0;
    bool psychoAcousticPrefiltering = false;
    bool itu1770Prefiltering = false;
    bool threePhaseFiltering = false;
    bool sideChainEqEnabled = false;

private:
    // The equaliser's store under "SideChainEq".
    void StoreEq(YXMLStore& store);
    // The text of a default equaliser's "SideChainEq" as StoreEq writes it
    // with the store flags given; made once per process and flag set.
    static const YString& DefaultEqText(uint8_t flags);
    // The equaliser's bands, cut filters, areas and listen switch at their defaults.
    void RestoreEqDefaults();
    // Runs the equaliser update when a band parameter changed. UI tick.
    void OnBandsChanged(YFilterBandParametersEvent* event);
    void DesignUserFilters();

    YSideChainEq eq;
    void* owner = nullptr;
    double sampleRate = 0.0;
    YBiquad lowPass;
    YBiquad highPass;
    bool lowPassActive = false;
    bool highPassActive = false;
    std::array<YBiquad, 4> psychoBands;
    std::array<YBiquad, 2> ituSections;
    // Chain A section 1, chain B section 1, chain A section 2, ...
    std::array<YBiquad, 8> quadraturePair;
};
