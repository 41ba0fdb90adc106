/*
 * Turns side-chain audio into a control level, one chunk of at most kChunk samples at a time.
 * Inputs can be band-filtered first; ChannelEnergy or DirectLevel then writes the shared level
 * buffer, BlendTransients and Follow rework it in place, and BlendPitch does the same to the
 * buffer it is given. Each result therefore lasts only until the next call that writes level.
 * Setup and Configure may resize buffers, while ConfigureInPlace takes new settings only if the
 * existing sizes fit.
 */
#include "plugin/modulators/YFollowerDetector.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "io/xml/YXMLItem.h"
#include "kernels/VecFloatArray.h"
#include "parameters/YStore.h"

namespace {

// Lowest level that goes into a logarithm, which would be minus infinity at 0.
constexpr float kFloorLevel = 1e-4f;

// The RMS window length that YRMSWindow::SetLength makes of a length in samples.
int32_t WindowLength(double samples) noexcept {
    // Written as a negated comparison so that NaN also gives 1. A length of 0.3 gives 1 and 2.9
    // gives 2; the upper limit avoids a conversion that int32_t can't hold.
    if (!(samples >= 1)) return 1;
    return samples >= 2147483647.0 ? 2147483647 : int32_t(samples);
}

bool IsCustomShape(int32_t mode) noexcept {
    return mode == YFollowerSettings::kCustom || mode == YFollowerSettings::kCustomLogarithmic;
}

} // namespace

YFollowerDetector::YFollowerDetector(void* ownerData) {
    // The chunk buffers get their full size once, here, so the processing methods never have to
    // grow them.
    Initialize(ownerData);
    level.Resize(kChunk);
    transientScratch.Resize(kChunk);
    sanitized.Resize(kChunk);
    Setup(0.0, 0, nullptr);
}

YFollowerDetector::~YFollowerDetector() = default;

void YFollowerDetector::Setup(double rate, int32_t channels, const YTransportInfo* newTransport) {
    detector.Reset();
    // Only the pointer is kept, so the transport has to outlive its use by the detector.
    transport = newTransport;
    settings.SampleRate = rate;
    enabledSideChain = true;
    Prepare(rate);
    SetChannelCount(channels);
    transients.Setup(rate);
}

void YFollowerDetector::ReserveDelay() {
    // Does nothing until a usable rate is set, as after construction with rate 0. The room
    // reserved here is what ConfigureInPlace later checks a new delay against; the cap on the rate
    // bounds the length converted to int32_t.
    const double rate = settings.SampleRate;
    if (rate > 0 && std::isfinite(rate))
        delay.Reserve(int32_t(std::ceil(std::min(rate, 1e7) * kReservedDelaySeconds)));
}

void YFollowerDetector::SetChannelCount(int32_t channels) {
    const int32_t count = std::max(channels, 0);
    const int32_t wanted = count <= 2 ? count : int32_t(std::bit_ceil(uint32_t(count)));
    // Taken before the records are removed, because afterwards the counts are equal.
    const bool shrinking = count < channelStates.Count();
    // Dropped records free their equaliser state with them.
    while (channelStates.Count() > count) channelStates.RemoveAt(channelStates.Count() - 1, false);
    const int32_t capacity = channelStates.Capacity();
    // Growing keeps a larger capacity, while shrinking cuts it to the wanted one. Going from 8
    // channels to 3 leaves room for 4, so a fourth can be added later without a new allocation.
    if (shrinking ? capacity != wanted : capacity < wanted) channelStates.SetCapacity(wanted);
    while (channelStates.Count() < count) channelStates.Add();
    // Every channel loses its filter history, the ones that stay included, so calling this during
    // playback interrupts the filters.
    for (YSideChainChannelState& state : channelStates) Reset(state);
    // Keeps room for one channel even at a count of 0, so the buffer and the pointer list are
    // never empty.
    filtered.Resize(std::max(count, 1) * kChunk);
    filteredPointers.assign(size_t(std::max(count, 1)), nullptr);
}

void YFollowerDetector::StoreAdvanced(YXMLStore& store, const YFollowerSettings& modeTimes) {
    const bool writing = store.IsWriting();
    YXMLStore own = store;
    if (writing) {
        // Writes a copy of the settings with the caller's times in it, leaving the live settings
        // as they are.
        YFollowerSettings written = settings;
        written.Attack = modeTimes.Attack;
        written.Release = modeTimes.Release;
        written.RMSLength = modeTimes.RMSLength;
        written.PeakHold = modeTimes.PeakHold;
        written.ReleaseTimeMode = modeTimes.ReleaseTimeMode;
        written.Store(own);
    } else {
        settings.Store(own);
    }
    // Built after the settings have been read, so the modes just read decide which curves are
    // looked for. A mode without a custom shape has a null curve and is skipped.
    const std::pair<const char*, YEnvelope*> curves[] = {
        {"CustomAttackShape", IsCustomShape(settings.AttackMode) ? &follower.GetAttackShapeCurve() : nullptr},
        {"CustomReleaseShape",
         IsCustomShape(settings.ReleaseMode) ? &follower.GetReleaseShapeCurve() : nullptr}};
    for (const auto& [key, curve] : curves) {
        if (!curve) continue;
        const YString name = YString::Static(key);
        // A read never adds the element to the tree it reads.
        YXMLItem* item = writing ? &store.item->GetOrAddSubItem(name) : store.item->FindSubItem(name);
        if (!item) continue;
        YXMLStore sub = MakeSubStore(store, *item);
        curve->Store(sub, !writing);
    }
    YSideChainFilter::Store(store, true);
    if (writing) return;
    // The times and modes read take effect at once; the sizes follow the new lengths.
    Configure(settings, delay.GetRequestedLength(), GetChannelCount());
    UpdateEq();
}

void YFollowerDetector::RestoreAdvancedDefaults() {
    // Only the settings, shapes and filter go back to defaults; the delay and channel count in use
    // are passed on to Configure unchanged.
    settings.SetDefaults();
    follower.ResetShapes();
    // An empty element reads every filter default, the equaliser's included.
    YXMLItem empty(YString::Static("Advanced"));
    YXMLStore read;
    read.item = &empty;
    YSideChainFilter::Store(read, true);
    Configure(settings, delay.GetRequestedLength(), GetChannelCount());
    UpdateEq();
}

void YFollowerDetector::Configure(const YFollowerSettings& newSettings, int32_t delaySamples,
                                  int32_t channels) {
    // The argument may be the settings member itself, as in the calls above, so this can be a
    // self-assignment.
    settings = newSettings;
    follower.SetupCoefficients(settings);
    detector.Configure(follower);
    delay.SetLength(delaySamples);
    enabledSideChain = true;
    SetSampleRate(settings.SampleRate);
    // Skipped for an unchanged count, since SetChannelCount would clear the filter history.
    if (channels != GetChannelCount()) SetChannelCount(channels);
}

// Takes new settings without resizing anything. On false the settings and coefficients are the
// former ones, and the caller has to use Configure instead.
bool YFollowerDetector::ConfigureInPlace(const YFollowerSettings& newSettings,
                                         int32_t delaySamples) noexcept {
    // Custom shapes rebuild their curve tables, and other lengths resize rings.
    if (IsCustomShape(newSettings.AttackMode) || IsCustomShape(newSettings.ReleaseMode)) return false;
    if (delaySamples > delay.GetReservedLength()) return false;
    // The new window and hold lengths are known only once the coefficients are worked out, so the
    // former settings are kept for going back.
    const YFollowerSettings old = settings;
    settings = newSettings;
    follower.SetupCoefficients(settings);
    // The window length matters only while a true RMS is running; otherwise any length fits.
    const bool windowFits = follower.RMSOff || !follower.TrueRMS ||
                            WindowLength(follower.RMSSamples) == detector.RMSWindow.GetLength();
    // The hold ring has one slot more than the hold: 480 samples need a ring of 481.
    const bool holdFits = !follower.HoldActive || detector.HoldBuffer.GetLength() == follower.HoldSamples + 1;
    if (!windowFits || !holdFits) {
        settings = old;
        follower.SetupCoefficients(settings);
        return false;
    }
    // The detector and delay are touched only from here on, after the last point at which the call
    // can refuse.
    detector.Configure(follower);
    delay.SetLength(delaySamples);
    enabledSideChain = true;
    SetSampleRate(settings.SampleRate);
    return true;
}

void YFollowerDetector::SetBandPass(double minimum, double maximum, double q) noexcept {
    // Repeated values return early without a new filter design. NaN fails these comparisons and is
    // turned away by the next check.
    if (std::fabs(minimum - sideChainMinF) < 1e-10 && std::fabs(maximum - sideChainMaxF) < 1e-10 &&
        std::fabs(q - sideChainResonance) < 1e-10)
        return;
    // Settings that are not finite keep the previous design.
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || !std::isfinite(q) || q <= 0) return;
    sideChainMinF = minimum;
    sideChainMaxF = maximum;
    sideChainResonance = q;
    sideChainMaxQ = q;
    SetSampleRate(SampleRate());
}

const float* const* YFollowerDetector::FilterInputs(const float* const* inputs, int32_t n,
                                                    int32_t& c) noexcept {
    // An inactive filter hands back the caller's own pointers and leaves c alone.
    if (!IsActive() || n <= 0) return inputs;
    // The caller has to go on with the lowered count, because the returned list is filled only up
    // to it. The pointers lead into a shared buffer that the next call overwrites.
    c = std::min(c, GetChannelCount());
    for (int32_t ch = 0; ch < c; ++ch) {
        float* out = filtered.Data() + size_t(ch) * kChunk;
        const float* in = inputs[ch];
        // A filter fed NaN or overloads would never recover; it sees silence and full scale instead.
        for (int32_t i = 0; i < n; ++i) {
            const float x = in[i];
            out[i] = x == x ? std::max(-kLargestSample, std::min(kLargestSample, x)) : 0.0f;
        }
        Process(channelStates[ch], out, out, n, true);
        filteredPointers[size_t(ch)] = out;
    }
    return filteredPointers.data();
}

const float* YFollowerDetector::SanitizedCopy(const float* input, int32_t n) noexcept {
    // There is one buffer for all callers, so a second copy replaces the first. At most kChunk
    // samples are copied, whatever n is.
    float* out = sanitized.Data();
    n = std::min(n, kChunk);
    for (int32_t i = 0; i < n; ++i) {
        const float x = input[i];
        out[i] = x == x ? std::max(-kLargestSample, std::min(kLargestSample, x)) : 0.0f;
    }
    return out;
}

float* YFollowerDetector::ChannelEnergy(const float* const* channels, int32_t n, int32_t c, bool maximize,
                                        double threshold) noexcept {
    float* b = level.Data();
    if (n <= 0) return b;
    if (c <= 0) {
        std::fill(b, b + n, 0.0f);
        return b;
    }
    const float scale = 1.0f / float(c);
    // Gives the mean of the squares: two channels at 0.5 and 0.1 make (0.25 + 0.01) / 2 = 0.13.
    if (!maximize) {
        VecSumSquaresChannelsScaled(b, channels, c, n, scale);
        return b;
    }
    VecSumSquaresChannels(b, channels, c, n);
    const float t = float(threshold);
    // Turns the energy into a gate. The threshold is compared with the sum, not the mean: for the
    // two channels above, 0.26 against 0.2 gives 1/2, and a sum below 0.2 gives 0.
    for (int32_t i = 0; i < n; ++i) b[i] = b[i] < t ? 0.0f : scale;
    return b;
}

double YFollowerDetector::DirectLevel(const float* const* channels, int32_t n, int32_t c) noexcept {
    float lo = 0, hi = 0;
    bool any = false;
    for (int32_t ch = 0; ch < c; ++ch)
        for (int32_t i = 0; i < n; ++i) {
            float x = channels[ch][i];
            if (x != x) continue;
            x = std::max(-kLargestSample, std::min(kLargestSample, x));
            if (!any) {
                lo = hi = x;
                any = true;
            }
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
    // The middle between the lowest and highest sample of all channels: -0.2 and 0.6 give 0.2. NaN
    // samples are left out, and with no usable sample the result is 0.
    const double middle = 0.5 * (double(hi) + double(lo));
    std::fill(level.Data(), level.Data() + std::max(0, std::min(n, kChunk)), float(middle));
    return middle;
}

void YFollowerDetector::BlendPitch(float* b, int32_t n, double h, double p) noexcept {
    // At full pitch the level is h itself, without the floor that the logarithms below need.
    if (std::fabs(p - 1) < 1e-10) {
        std::fill(b, b + n, float(h));
        return;
    }
    // Blends in the logarithm, which gives b^(1-p) x h^p: a level of 0.01 with h = 1 and p = 0.5
    // becomes 0.1, where a linear blend would give 0.505.
    const double lh = p * std::log(std::max(h, 0.0001));
    const double keep = 1 - p;
    for (int32_t i = 0; i < n; ++i) {
        const float x = b[i] == b[i] ? std::max(b[i], kFloorLevel) : kFloorLevel;
        b[i] = float(std::exp(std::log(double(x)) * keep + lh));
    }
}

bool YFollowerDetector::BlendTransients(int32_t n, double t, int32_t mode) noexcept {
    // False tells the caller that the level is unchanged.
    if (std::fabs(t) < 1e-10 || n <= 0) return false;
    float* b = level.Data();
    const bool full = std::fabs(t - 1) < 1e-10;
    // A full blend writes the transients straight over the level; a partial one needs both
    // signals, so they go to the scratch buffer.
    float* s = full ? b : transientScratch.Data();
    switch (mode) {
    case kEnhanced:
        transients.Process(b, s, n, true);
        break;
    case kBasic:
        transients.Process(b, s, n, false);
        break;
    case kEnhancedAttack:
        transients.ProcessAttack(b, s, n, true);
        break;
    default:
        transients.ProcessAttack(b, s, n, false);
        break;
    }
    // The floor comes after the transient stage, which therefore sees the level as it was. In a
    // full blend this loop floors the transients themselves.
    for (int32_t i = 0; i < n; ++i) b[i] = b[i] == b[i] ? std::max(b[i], kFloorLevel) : kFloorLevel;
    if (full) return true;
    for (int32_t i = 0; i < n; ++i) {
        const float x = s[i] == s[i] ? std::max(s[i], kFloorLevel) : kFloorLevel;
        // A geometric blend as in BlendPitch: a level of 0.04 and a transient of 0.01 at t = 0.5
        // give 0.02.
        b[i] = float(std::exp(std::log(double(b[i])) * (1 - t) + t * std::log(double(x))));
    }
    return true;
}

float* YFollowerDetector::Follow(int32_t n, bool square) noexcept {
    float* b = level.Data();
    if (n <= 0) return b;
    detector.Process(follower, b, n);
    delay.ProcessInPlace(b, n);
    // Squaring comes last, so the delay line holds unsquared levels and a change of this option
    // applies to delayed samples as well.
    if (square)
        for (int32_t i = 0; i < n; ++i) b[i] *= b[i];
    return b;
}
