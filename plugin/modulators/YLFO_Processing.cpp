/*
 * Computes one value per block and writes it through the links. Setup prepares state and buffers;
 * ProcessBlock then settles frequency, host synchronisation and phase, reads the shape table, lets
 * the current mode combine that value with a level, pitch, envelope or random number, advances the
 * phase and calls ApplyToLinks. Work that would resize buffers is not done on the audio thread:
 * flags in ProcessingState are raised there and ProcessUpdate carries it out later. Notes act
 * between blocks through ApplyNoteRules, which changes the envelope voice and the random value
 * that the next block reads.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "core/YRandom.h"
#include "dsp/YPitchDetector.h"
#include "plugin/core/YFeedbackChannels.h"
#include "plugin/core/YPluginContext.h"
#include "plugin/core/YPluginUpdateRequests.h"
#include "plugin/modulators/YFollowerDetector.h"
#include "plugin/modulators/YHostSync.h"
#include "plugin/modulators/YLFO.h"
#include "plugin/modulators/YModulatorPlugin.h"
#include "plugin/modulators/YNoteCorrector.h"
#include "runtime/YLock.h"

// The processing of the modulator: set-up, the value of each sub-block in
// every mode, the note rules and the Enabled switch's handler.

namespace YLFOProcessingDetail {

// Channels the detection reads at most; further channels are left out.
constexpr int32_t kMaxDetectChannels = 16;
// DetectLevel and the pitch mode cut longer blocks to this length, so kSilence can stand in for a
// whole chunk of a missing channel.
constexpr int32_t kChunk = YFollowerDetector::kChunk;
// Links that get a value of their own in "Random" with EachTargetDifferent.
constexpr int32_t kRandomValues = 64;
constexpr double kUnitOf32Bits = 2.3283064370807974e-10;
// 20 log10 x = ln x times this.
constexpr double kDecibelsPerNeper = 8.685889638065037;
// ln 10 / 20, so exp(dB times this) is an amplitude: -20 dB gives 0.1.
constexpr double kNepersPerDecibel = 0.11512925464970228;
// log10 of 20 Hz, and below it log10 of 20 kHz: the range DetectPitch falls back to when the set
// limits are equal or reversed.
constexpr double kLowestPitchLog = 1.3010299956639813;
constexpr double kHighestPitchLog = 4.301029995663981;

// Zeros that stand in for input channels the host left out.
const float kSilence[kChunk] = {};

template <typename P> double Current(const P& parameter) noexcept {
    return double(parameter.GetCurrentValue());
}

double Clamp(double x, double lo, double hi) noexcept {
    // NaN gives lo.
    return x > lo ? (x < hi ? x : hi) : lo;
}

// 0 gives -1, 0.25 gives -0.5 and 1 gives 1. NaN ends at -1 through Clamp.
double Bipolar(double unit) noexcept {
    return Clamp(2 * unit - 1, -1, 1);
}

// A modulation value fit for a link: -1..1, non-finite values 0.
double Sane(double v) noexcept {
    // Finiteness is tested first because Clamp alone would turn NaN into -1, a full deflection,
    // instead of the neutral 0.
    return std::isfinite(v) ? Clamp(v, -1, 1) : 0.0;
}

// A pure function of x: the same step index gives the same number, so a random course repeats at
// the same song position. The product wraps modulo 2^64, and 16 mixed bits are kept, which gives
// 65536 levels from 0 to 1 with both ends included.
double Hash(uint64_t x) noexcept {
    const uint64_t h = x * 0x7f902c850237d73dull;
    return double((h ^ (h >> 19) ^ (h >> 37)) & 0xffff) / 65535.0;
}

// Bits 16..47 of a new state of the shared generator (0 for all ones).
uint64_t DrawKey() noexcept {
    return GlobalRandom.NextUInt();
}

double SampleRate(const YLFO& lfo) noexcept {
    const YModulatorPlugin* plugin = lfo.GetPlugin();
    if (!plugin) return 0;
    const YProcessingConfiguration& c = plugin->GetConfiguration();
    // A processing rate of 0 or less counts as not set. The result can be 0, as without a plug-in,
    // so code that divides by it has to test it first.
    return c.processingSampleRate > 0 ? c.processingSampleRate : c.sampleRate;
}

int32_t ChannelCount(const YLFO& lfo) noexcept {
    const YModulatorPlugin* plugin = lfo.GetPlugin();
    return plugin ? std::max(0, plugin->GetConfiguration().processingChannelCount) : 0;
}

// The frame of the pitch analysis for rate r and FFT size exponent k.
int32_t PitchFrameSize(double r, int32_t k) noexcept {
    // The factor is 1 / 48000: the frame keeps about the same duration at other rates. For k = 10,
    // 48000 Hz gives 1024 and 96000 Hz gives 2048; 44100 Hz gives 941, which is rounded to 1024
    // below.
    const double g = std::nearbyint(r * double(1 << k) * 2.0833333333333333e-05);
    // Written as a negated test so that NaN is caught too. A frame of 0 makes DetectPitch skip the
    // analysis.
    if (!(g >= 1)) return 0;
    double h = 1;
    while (h < g) h *= 2;
    if (g < 3) h = g;
    // Takes the nearer of the two powers of two around g. A tie goes to the smaller one: 3 lies
    // between 2 and 4 and gives 2.
    return int32_t(std::fabs(g - h) < std::fabs(h / 2 - g) ? h : h / 2);
}

double PitchOverlap(double accuracy) noexcept {
    const double a = 1 - Clamp(accuracy, 0, 1);
    // Accuracy 0 gives an overlap of 0.7, 0.5 gives 0.92125 and 1 gives 0.995. It stays below 1,
    // so successive frames still move forward.
    return 0.995 - 0.295 * a * a;
}

int32_t FFTSizeOf(const YLFO& lfo) noexcept {
    // Held to the limits at each use, since the value becomes a shift count and a buffer size.
    return std::clamp(lfo.GetSettings().pitch.fftSize.GetValue(), YLFO::PitchGroup::kMinFFTSize,
                      YLFO::PitchGroup::kMaxFFTSize);
}

bool UsesDetection(int32_t mode) noexcept {
    return mode == YLFO::kEnvelope || mode == YLFO::kMIDIEnvelope || mode == YLFO::kPitch;
}

// The follower settings the mode asks for, over the unit's others.
YFollowerSettings DetectorSettings(const YLFO& lfo, const YFollowerDetector& unit, double rate,
                                   int32_t& delaySamples) noexcept {
    const YLFO::Settings& settings = lfo.GetSettings();
    // Starts from the unit's present settings, so whatever the mode does not set below passes
    // through unchanged.
    YFollowerSettings s = unit.GetSettings();
    s.SampleRate = rate;
    if (settings.mode == YLFO::kMIDIEnvelope) {
        s.Attack = Current(settings.envelope.detectorAttack);
        s.Release = Current(settings.envelope.detectorRelease);
        s.RMSLength = Current(settings.envelope.rmsLength);
        s.PeakHold = Current(settings.envelope.detectorHold);
        s.ReleaseTimeMode = settings.envelope.releaseTimeMode;
        delaySamples = 0;
    } else {
        // Reached by every mode except MIDI Envelope, the pitch mode included, because the unit is
        // configured there as well.
        s.Attack = Current(settings.follower.attack);
        s.Release = Current(settings.follower.release);
        s.RMSLength = Current(settings.follower.rmsLength);
        s.PeakHold = Current(settings.follower.hold);
        s.ReleaseTimeMode = settings.follower.releaseTimeMode;
        const double delay = Current(settings.follower.delay) * rate;
        // A delay of 0.01 at 48000 Hz gives 480 samples. The cap keeps the conversion within the
        // range of int32_t, and a value that is not finite means no delay.
        delaySamples = std::isfinite(delay) ? int32_t(Clamp(delay, 0, 1e8)) : 0;
    }
    return s;
}

// The detection objects and their sizes for the current settings. Set-up
// path: Setup, or ProcessUpdate under the plug-in's processing lock.
void PrepareDetection(YLFO& lfo) {
    YLFO::DetectionGroup& detection = lfo.GetSettings().detection;
    // Made when a mode first needs them, kept from then on.
    if (lfo.GetAudioAbility() == 0 || !(detection.detector || UsesDetection(lfo.GetSettings().mode))) return;
    const double rate = SampleRate(lfo);
    const int32_t channels = ChannelCount(lfo);
    // The unit is made first because the steps below, and later DetectPitch, work through it.
    // Set-up for rate and channels comes before Configure, whose delay is counted in samples at
    // that rate.
    if (!detection.detector) detection.detector.Reset(new YFollowerDetector(lfo.GetPlugin()));
    YFollowerDetector& unit = *detection.detector;
    if (unit.SampleRate() != rate || unit.GetChannelCount() != channels)
        unit.Setup(rate, channels, lfo.GetPlugin() ? &lfo.GetPlugin()->GetTransport().GetInfo() : nullptr);
    // Only a delay that may move on the audio thread needs its room there;
    // a still one gets its length below, and a link made later finds the
    // room at the next set-up (till then the set-up path lengthens it).
    YModulatorPlugin* plugin = lfo.GetPlugin();
    YRangedParameter& delayParameter = lfo.GetSettings().follower.delay;
    if (Current(delayParameter) > 0 ||
        (plugin && plugin->GetTopLevel().GetChildren().IsLinkTarget(&delayParameter)))
        unit.ReserveDelay();
    int32_t delaySamples = 0;
    const YFollowerSettings settings = DetectorSettings(lfo, unit, rate, delaySamples);
    unit.Configure(settings, delaySamples, channels);

    // The level modes need the tracker as well once pitch modulation is not zero. DetectLevelChunk
    // uses the same 1e-10 limit, so both agree on when pitch is in use.
    const bool pitchUsed =
        lfo.GetSettings().mode == YLFO::kPitch || std::fabs(Current(detection.pitchModulation)) >= 1e-10;
    // A tracker that exists is kept in step with rate and frame size even while no mode uses it.
    if (!detection.pitchTracker && !pitchUsed) return;
    if (!detection.pitchTracker) detection.pitchTracker.Reset(new YPitchTracker());
    YPitchTracker& tracker = *detection.pitchTracker;
    const int32_t frame = PitchFrameSize(rate, FFTSizeOf(lfo));
    const double overlap = PitchOverlap(Current(lfo.GetSettings().pitch.accuracy));
    // DetectPitch makes the same three comparisons. If the two differed, the audio thread could
    // ask for a set-up that changes nothing here, and ask again at every block.
    if (rate >= 1 && (frame != tracker.frameSize || std::fabs(overlap - tracker.overlap) >= 1e-10 ||
                      std::fabs(tracker.detector.sampleRate - rate) >= 1e-10)) {
        tracker.frameSize = frame;
        tracker.overlap = overlap;
        tracker.Setup(rate);
    }
    if (!detection.noteCorrector) detection.noteCorrector.Reset(new YNoteCorrector());
    detection.noteCorrector->scale = rate;
    detection.noteCorrector->UpdateCoefficients();
}

// Audio thread: the new follower or detector times, when no buffer changes
// its size; otherwise the UI thread is asked to do it.
void UpdateDetectorInBlock(YLFO& lfo) noexcept {
    YLFO::DetectionGroup& detection = lfo.GetSettings().detection;
    // Nothing is allocated here; a missing unit is only requested, and the new times are read from
    // the parameters when PrepareDetection makes it.
    if (!detection.detector) {
        lfo.GetState().detectionSetUpPending.store(true, std::memory_order_relaxed);
        return;
    }
    int32_t delaySamples = 0;
    const YFollowerSettings settings =
        DetectorSettings(lfo, *detection.detector, SampleRate(lfo), delaySamples);
    if (!detection.detector->ConfigureInPlace(settings, delaySamples))
        lfo.GetState().detectionSetUpPending.store(true, std::memory_order_relaxed);
}

// The channels the detection reads this block: the input, the side-chain
// bus or a feedback channel; never a channel outside the plug-in's count.
struct DetectionInput {
    // A null entry is a channel without data, which DetectLevelChunk replaces with silence.
    std::array<const float*, kMaxDetectChannels> channels{};
    int32_t count = 0;
    // Can differ from the block's length when a feedback channel is read, so loops over the input
    // must use this and not n.
    int32_t samples = 0;
};

DetectionInput ChooseInput(YLFO& lfo, float* const* inputs, int32_t n, int32_t c) noexcept {
    YLFO::Settings& settings = lfo.GetSettings();
    DetectionInput in;
    // Set before the early return: without inputs the level detection still runs over n samples
    // with no channels, while the pitch mode also asks for a channel and skips its loop.
    in.samples = n;
    YModulatorPlugin* plugin = lfo.GetPlugin();
    if (!inputs || n < 1 || !plugin) return in;
    const float* const* source = inputs;
    int32_t count = std::min(c, ChannelCount(lfo));
    if (settings.sideChain.IsOn() && lfo.GetAudioAbility() == 2) {
        const YProcessingConfiguration::BlockLayout layout = plugin->GetConfiguration().ReadBlockLayout();
        if (layout.inputBuses >= 2 && layout.stride > 0) {
            // The side-chain's pointers follow the main bus at a distance of stride: with a stride
            // of 2, its channels are inputs[2] and inputs[3]. No more than the routed channels are
            // taken.
            source = inputs + layout.stride;
            count = std::min(count, layout.routed);
        }
    }
    YFeedbackChannels* feedback =
        settings.feedbackChannel >= 1 && settings.feedbackChannel <= YFeedbackChannels::kChannelCount
            ? plugin->Context().feedback.get()
            : nullptr;
    // A feedback channel takes precedence over both the main input and the side-chain. Its number
    // counts from 1, and 0 or a number out of range leaves the input chosen above.
    if (feedback) {
        YFeedbackChannels::Channel& channel = (*feedback)[settings.feedbackChannel - 1];
        const int32_t pending = std::min(channel.writtenLength, feedback->GetSampleCapacity());
        in.samples = std::max(0, pending);
        in.count = std::min({c, channel.channelCount, int32_t(channel.buffers.size()), kMaxDetectChannels});
        for (int32_t ch = 0; ch < in.count; ++ch) {
            const std::vector<float>& buffer = channel.buffers[size_t(ch)];
            // A buffer shorter than the pending length is passed as null, so that the readers do
            // not run past its end.
            in.channels[size_t(ch)] = int32_t(buffer.size()) >= in.samples ? buffer.data() : nullptr;
        }
        // Marks the samples as consumed; otherwise the next block would analyse the same ones
        // again.
        channel.writtenLength = 0;
        return in;
    }
    in.count = std::clamp(count, 0, kMaxDetectChannels);
    for (int32_t ch = 0; ch < in.count; ++ch) in.channels[size_t(ch)] = source[ch];
    return in;
}

// Pitch of the first channel: 0..1 (linear) or -1..1; the last value while
// no pitch of 20 Hz or more is found.
double DetectPitch(YLFO& lfo, const float* channel0, int32_t n, bool linear) noexcept {
    YLFO::Settings& settings = lfo.GetSettings();
    YPitchTracker* tracker = settings.detection.pitchTracker.Get();
    YLFO::PitchGroup& g = settings.pitch;
    const double r = SampleRate(lfo);
    if (!tracker || !settings.detection.detector) {
        lfo.GetState().detectionSetUpPending.store(true, std::memory_order_relaxed);
        // Without its objects the mode holds its last value, so the target does not jump while the
        // UI thread makes them.
        return lfo.GetState().pitchValue;
    }
    // A new frame size or overlap needs new frames: the UI thread makes them.
    if (tracker->frameSize != PitchFrameSize(r, FFTSizeOf(lfo)) ||
        std::fabs(tracker->detector.sampleRate - r) >= 1e-10 ||
        std::fabs(PitchOverlap(Current(g.accuracy)) - tracker->overlap) >= 1e-10)
        lfo.GetState().detectionSetUpPending.store(true, std::memory_order_relaxed);
    YPitchDetector& d = tracker->detector;
    const double threshold = Current(g.threshold);
    d.threshold = threshold * threshold;
    // The constant is ln 10, so this is 10 to the power of the parameter: 3 gives 1000 Hz.
    d.minFrequency = std::exp(Current(g.minRecognizedFrequency) * 2.302585092994046);
    d.maxFrequency = std::exp(Current(g.maxRecognizedFrequency) * 2.302585092994046);
    d.mode = std::clamp(g.detectionModeIndex, 0, 2);
    d.SetFrequencyRange();
    const double stabilization = Current(g.stabilization);
    // The names cross here: the Stabilization parameter drives averagingTime, and Speed below
    // drives the field called stabilization. Each derived set is recomputed only when its value
    // has moved.
    if (std::fabs(stabilization - d.averagingTime) >= 1e-10) {
        d.averagingTime = stabilization;
        d.UpdateAveraging();
    }
    const double speed = Current(g.speed);
    if (std::fabs(speed - d.stabilization) >= 1e-10) {
        d.stabilization = speed;
        d.UpdateSmoothing();
    }
    // A call with n = 0 skips the analysis but still refreshes the settings above and converts the
    // last pitch found.
    if (n > 0 && channel0 && tracker->frameSize >= 2)
        tracker->Process(settings.detection.detector->SanitizedCopy(channel0, n), n);

    double f = d.pitch;
    if (!(f >= 20) || !std::isfinite(f)) return lfo.GetState().pitchValue;
    if (g.autoTuneEnable && settings.detection.noteCorrector) {
        YNoteCorrector& corrector = *settings.detection.noteCorrector;
        const double depth = Current(g.autoTuneDepth), tuneSpeed = Current(g.autoTuneSpeed);
        if (std::fabs(depth - corrector.depth) >= 1e-10 || std::fabs(tuneSpeed - corrector.speed) >= 1e-10) {
            corrector.depth = depth;
            corrector.speed = tuneSpeed;
            corrector.UpdateCoefficients();
        }
        // The factors are 1 / 440 and 12 / ln 2: the corrector gets a MIDI note number, 69 for 440
        // Hz and 81 for 880 Hz. The next line inverts this, 5.75 being 69 / 12.
        corrector.Process(std::log(f * 0.0022727272727272726) * 17.31234049066756 + 69, n);
        f = 440 * std::exp2(corrector.outputNote / 12 - 5.75);
    }
    // Everything is summed in octaves, a cent being 1 / 1200 of one. One octave and seven
    // semitones make 19 / 12, a frequency factor of about 2.997.
    const double octaves = double(g.shiftOctaves.GetValue()) + double(g.shiftSemitones.GetValue()) / 12 +
                           Current(g.shiftCents) * 0.0008333333333333334;
    f *= std::exp(octaves * 0.6931471805599453);
    double lo = Current(g.minFrequency), hi = Current(g.maxFrequency);
    // Equal or reversed limits, or NaN, would make the divisions below meaningless, so the full
    // range replaces them.
    if (!(lo + 1e-10 < hi)) {
        lo = kLowestPitchLog;
        hi = kHighestPitchLog;
    }
    double value;
    if (linear) {
        const double flo = std::pow(10.0, lo), fhi = std::pow(10.0, hi);
        // Maps the lowest frequency to 0.0001 and the highest to about 1. The 1e-5 keeps the
        // divisor above zero should both powers come out equal.
        value = Clamp(
            (f - flo) * 0.9998999834060669 / (std::max(flo + 1e-5, fhi) - flo) + 9.999999747378752e-05, 0, 1);
    } else {
        // Even steps in pitch give even steps in value: with limits 2 and 4 (100 Hz and 10 kHz),
        // 1000 Hz lies in the middle and gives 0.
        value = 2 * Clamp((std::log10(f) - lo) / (hi - lo), 0, 1) - 1;
    }
    if (!std::isfinite(value)) return lfo.GetState().pitchValue;
    lfo.GetState().pitchValue = value;
    return value;
}

// The level of n <= kChunk samples; returns the block (amplitudes).
struct LevelRequest {
    double minimum, maximum, q;
    // direct skips the energy, blending and follower steps altogether; blend admits pitch and
    // transient modulation. The envelope's gate passes false for direct and maximize, and true for
    // blend.
    bool direct, maximize, blend;
};

const float* DetectLevelChunk(YLFO& lfo, const DetectionInput& in, int32_t offset, int32_t n,
                              const LevelRequest& request) noexcept {
    YLFO::Settings& settings = lfo.GetSettings();
    YFollowerDetector& unit = *settings.detection.detector;
    std::array<const float*, kMaxDetectChannels> channels{};
    for (int32_t ch = 0; ch < in.count; ++ch)
        channels[size_t(ch)] = in.channels[size_t(ch)] ? in.channels[size_t(ch)] + offset : kSilence;
    int32_t c = in.count;
    unit.SetBandPass(request.minimum, request.maximum, request.q);
    const float* const* filtered = unit.FilterInputs(channels.data(), n, c);
    if (request.direct) {
        lfo.GetState().followerValue = unit.DirectLevel(filtered, n, c);
        return unit.LevelBlock();
    }
    unit.ChannelEnergy(filtered, n, c, request.maximize, Current(settings.follower.threshold));
    bool transients = false;
    if (request.blend) {
        const double p = Current(settings.detection.pitchModulation);
        if (std::fabs(p) >= 1e-10) {
            // Reads the unfiltered first channel, so the band-pass affects the level only. The
            // linear form in 0..1 is squared for the blend: 0.5 goes in as 0.25.
            const double v = DetectPitch(lfo, channels[0], n, true);
            if (v >= 0) YFollowerDetector::BlendPitch(unit.LevelBlock(), n, v * v, p);
        }
        transients = unit.BlendTransients(n, Current(settings.detection.transientModulation),
                                          settings.detection.transientMode);
    }
    // Runs after the blends, so pitch and transients pass through the follower's times like the
    // level itself.
    const float* block = unit.Follow(n, transients);
    // Needs n of at least 1, which DetectLevel ensures. The stored value is still the raw level;
    // FollowerModeValue maps it to 0..1 afterwards.
    lfo.GetState().followerValue = double(block[n - 1]);
    return block;
}

// Runs the detection over the block in chunks; perChunk sees each level chunk.
template <typename F>
void DetectLevel(YLFO& lfo, const DetectionInput& in, const LevelRequest& request, F&& perChunk) noexcept {
    if (!lfo.GetSettings().detection.detector || in.samples < 1) return;
    for (int32_t done = 0; done < in.samples; done += kChunk) {
        const int32_t n = std::min(kChunk, in.samples - done);
        perChunk(DetectLevelChunk(lfo, in, done, n, request), n);
    }
}

// Both settings, actionOn and actionOff, may name any action, so an opening gate can also stop the
// envelope. The three plain starts act alike here; what sets them apart is decided in
// ApplyNoteRules. offset is in samples from the block's start.
void ApplyAction(YLFO& lfo, int32_t action, double offset) noexcept {
    YADSR& adsr = lfo.GetSettings().envelope.envelope;
    switch (action) {
    case YLFO::kStartSingle:
    case YLFO::kStart:
    case YLFO::kStartLegato:
        adsr.NoteOn(lfo.GetState().envelopeVoice, offset);
        break;
    case YLFO::kStartForced:
        // The reset drops what the voice was doing, so a forced start does not continue from a
        // sounding envelope.
        lfo.GetState().envelopeVoice.Reset();
        adsr.NoteOn(lfo.GetState().envelopeVoice, offset);
        break;
    case YLFO::kStopSingle:
    case YLFO::kStop:
        adsr.NoteOff(lfo.GetState().envelopeVoice, offset, true);
        break;
    default:
        break;
    }
}

void ApplyGateAction(YLFO& lfo, bool open) noexcept {
    ApplyAction(lfo, open ? lfo.GetSettings().envelope.actionOn : lfo.GetSettings().envelope.actionOff, 0);
}

double FollowerModeValue(YLFO& lfo, const DetectionInput& in, double lfoValue) noexcept {
    YLFO::FollowerGroup& g = lfo.GetSettings().follower;
    // The value returned comes from the level that the previous block left; this block's detection
    // serves the next one. Between blocks followerValue lies in 0..1, and only during detection
    // does it hold a raw level.
    const double previous = Clamp(lfo.GetState().followerValue, 0, 1);
    const double t =
        g.project
            ? lfo.GetSettings().oscillator.LookupShape(previous * Current(g.intervalSize) + Current(g.phase))
            : Bipolar(previous);
    // A crossfade: modulation 0 keeps t and 1 gives the oscillator alone. With t = 0.2, lfoValue =
    // -0.6 and 0.25 the result is 0.
    const double value = t + (lfoValue - t) * Current(g.lfoModulation);
    // The exchange takes the request exactly once. It comes before the detection so that new times
    // already apply to this block.
    if (lfo.GetState().followerChanged.exchange(false, std::memory_order_relaxed)) UpdateDetectorInBlock(lfo);
    if (in.samples >= 1) {
        const LevelRequest request{Current(g.bandpassMin),
                                   Current(g.bandpassMax),
                                   Current(g.bandpassQ),
                                   g.followerMode == YLFO::kDirect,
                                   g.maximize,
                                   true};
        DetectLevel(lfo, in, request, [](const float*, int32_t) {});
    }
    // The level window in dB, mapped to 0..1 for the next block.
    double x = lfo.GetState().followerValue;
    if (!std::isfinite(x)) x = 0;
    const double lo = Current(g.levelMin);
    // The window is at least 1 dB wide, which keeps the divisions by h - k and hi - lo away from
    // zero.
    const double hi = std::max(lo + 1, Current(g.levelMax));
    const double k = std::exp(lo * kNepersPerDecibel), h = std::exp(hi * kNepersPerDecibel);
    // Example for a window of -60..0 dB (k = 0.001, h = 1) and a level of 0.1: Linear gives about
    // 0.099, Squared 0.315, Logarithmic 0.667 and Direct 0.101.
    switch (g.followerMode) {
    case YLFO::kLinear:
        x = Clamp((x - k) / (h - k), 0, 1);
        break;
    case YLFO::kSquared:
        x = std::sqrt(Clamp((x - k) / (h - k), 0, 1));
        break;
    case YLFO::kLogarithmic:
        // Clamping to k first keeps the logarithm away from 0 when the input is silent.
        x = Clamp((std::log(Clamp(x, k, h)) * kDecibelsPerNeper - lo) / (hi - lo), 0, 1);
        break;
    case YLFO::kDirect:
        x = Clamp((x + k) / (h + k), 0, 1);
        break;
    default:
        break;
    }
    lfo.GetState().followerValue = std::isfinite(x) ? x : 0.0;
    return value;
}

double EnvelopeModeValue(YLFO& lfo, const DetectionInput& in, double lfoValue, int32_t n) noexcept {
    YLFO::EnvelopeGroup& g = lfo.GetSettings().envelope;
    YADSR& adsr = g.envelope;
    if (adsr.IsSettingsChanged()) adsr.Update();
    if (lfo.GetState().detectorChanged.exchange(false, std::memory_order_relaxed)) {
        adsr.Update();
        UpdateDetectorInBlock(lfo);
    }
    if (n >= 1 && lfo.GetAudioAbility() != 0 && g.source == YLFO::kSourceAudio) {
        const double on = std::exp(Current(g.thresholdOn) * kNepersPerDecibel);
        const double off = std::exp(Current(g.thresholdOff) * kNepersPerDecibel);
        // With the audio source noteCounter serves as the gate's state, 1 for open and 0 for
        // closed; with MIDI it counts notes.
        const bool wasOpen = lfo.GetState().noteCounter > 0;
        bool open = wasOpen;
        bool decided = false;
        const LevelRequest request{
            Current(g.bandpassMin), Current(g.bandpassMax), Current(g.bandpassQ), false, false, true};
        DetectLevel(lfo, in, request, [&](const float* block, int32_t m) {
            // The gate changes state at most once per block, yet the detection runs on to the end
            // so the follower hears every sample. Two thresholds give hysteresis: with -20 dB on
            // (0.1) and -40 dB off (0.01), a level of 0.05 leaves the gate as it was.
            for (int32_t i = 0; i < m && !decided; ++i) {
                if (!wasOpen && block[i] > on) decided = true;
                if (wasOpen && block[i] < off) decided = true;
            }
        });
        if (decided) open = !wasOpen;
        if (open != wasOpen) ApplyGateAction(lfo, open);
        lfo.GetState().noteCounter = open ? 1 : 0;
    }
    const bool trigger = g.trigger.IsOn();
    // Only a change of the switch acts. Setup records its position, so a switch that is already on
    // does not start the envelope by itself.
    if (trigger != lfo.GetState().previousTrigger) ApplyAction(lfo, trigger ? g.actionOn : g.actionOff, 0);
    lfo.GetState().previousTrigger = trigger;
    const YModulatorPlugin* plugin = lfo.GetPlugin();
    const double tempo = plugin ? plugin->GetTransport().GetInfo().tempo : -1;
    if (tempo > 0 && std::isfinite(tempo)) adsr.SetTempo(adsr.GetTemplate(), tempo);
    // Checked again because the settings may have been marked as changed since the first check,
    // for instance by the new tempo; the voice must advance on a rebuilt envelope.
    if (adsr.IsSettingsChanged()) adsr.Update();
    const double e = Clamp(adsr.Advance(lfo.GetState().envelopeVoice, double(n)), 0, 1);
    lfo.GetState().envelopeValue = e;
    const double v =
        g.project ? lfo.GetSettings().oscillator.LookupShape(e * Current(g.intervalSize) + Current(g.phase))
                  : Bipolar(e);
    return v + (lfoValue - v) * Current(g.lfoModulation);
}

// Fills values[0 .. count - 1] for the "Random" mode; returns count.
int32_t RandomModeValues(YLFO& lfo, double lfoValue, int32_t n, double* values) noexcept {
    YLFO::Settings& settings = lfo.GetSettings();
    YLFO::RandomGroup& g = settings.random;
    YLFO::ProcessingState& s = lfo.GetState();
    const int32_t count = g.eachTargetDifferent ? std::clamp(lfo.GetLinkCount(), 1, kRandomValues) : 1;
    // Fills all kRandomValues entries whatever the count is, so the caller's array must have that
    // many.
    std::fill(values, values + kRandomValues, s.currentRandomValue);
    if (g.randomMode == YLFO::kChangeOnMIDINote) {
        // The note's random number becomes a 31-bit key. Link 0 keeps the number itself, and the
        // others hash the key with an offset of their own, so all of them change together at a
        // note.
        const uint64_t w = uint64_t(std::nearbyint(Clamp(s.currentRandomValue, 0, 1) * 2147483647.0));
        for (int32_t j = 1; j < count; ++j) values[j] = Hash(w + 256 * uint64_t(j));
    } else {
        const double speed = Current(g.speed);
        const YModulatorPlugin* plugin = lfo.GetPlugin();
        const YTransportInfo* transport = plugin ? &plugin->GetTransport().GetInfo() : nullptr;
        double time;
        if (g.syncToLFO) {
            // The added 1 doubles the rate: at speed 0 one turn of the oscillator covers two
            // random steps.
            time = std::exp2(speed + 1) * settings.phase;
        } else if (transport && transport->HasPosition() && (transport->flags & YTransportInfo::kPlaying)) {
            // Before the song's start (a latency pre-roll, or the latency
            // compensation near 0) the time stands at 0: read from the free
            // clock, it would depend on every block since the set-up.
            time = std::exp2(speed) * transport->position;
        } else {
            time = std::exp2(speed) * std::max(0.0, s.freeRandomClock);
            const double rate = SampleRate(lfo);
            // The clock runs at 2 units per second: 24000 samples at 48000 Hz add 1, one step at
            // speed 0. It advances after being read, so a block uses the time at its start.
            if (rate > 0) s.freeRandomClock += n / (rate * 0.5);
        }
        // Converting a negative value or one beyond 64 bits to an unsigned integer is undefined,
        // so such times are replaced by 0; 1.8e19 lies just below 2^64.
        if (!std::isfinite(time) || time < 0 || time >= 1.8e19) time = 0;
        const uint64_t k = uint64_t(time);
        const double f = time - std::floor(time);
        // Four neighbouring steps: the smooth course runs between the middle two, and the outer
        // ones give the slopes at its ends.
        uint64_t keys[4] = {k, k + 1, k + 2, k + 3};
        if (g.trueRandom) {
            // Each change of step moves in one fresh key and drops the oldest, even if the time
            // jumped by several steps or backwards.
            if (k != s.lastRandomIndex) {
                s.lastRandomIndex = k;
                s.randomKeys[0] = s.randomKeys[1];
                s.randomKeys[1] = s.randomKeys[2];
                s.randomKeys[2] = s.randomKeys[3];
                s.randomKeys[3] = DrawKey();
            }
            std::copy(s.randomKeys, s.randomKeys + 4, keys);
        }
        const double smoothness = Current(g.smoothness);
        for (int32_t j = 0; j < count; ++j) {
            // Keeps the links apart: with index keys, link j at step k reads what link 0 will read
            // at step k + 256 j.
            const uint64_t o = 256 * uint64_t(j);
            if (g.randomMode == YLFO::kSmooth) {
                const double pa = Hash(keys[0] + o), pb = Hash(keys[1] + o), pc = Hash(keys[2] + o),
                             pd = Hash(keys[3] + o);
                const double lin = pb + (pc - pb) * f;
                // A Catmull-Rom cubic without its constant pb: 0 at f = 0 and pc - pb at f = 1, so
                // neighbouring steps join without a jump.
                const double curve = 0.5 * f * (pc - pa) + f * f * (pa - 2.5 * pb + 2 * pc - 0.5 * pd) +
                                     f * f * f * (0.5 * (pd - pa) + 1.5 * (pb - pc));
                // Smoothness 0 leaves the straight line and 1 the full cubic. The cubic can
                // overshoot: values below 0 are cut here, those above 1 only later and only
                // without projection.
                values[j] = std::max(0.0, lin + smoothness * (curve - (pc - pb) * f));
            } else {
                double v = Hash(keys[0] + o);
                if (std::fabs(smoothness - 1) >= 1e-10) {
                    // In Steps mode smoothness sets the number of levels, at least 2. For 0.04
                    // there are 4 levels and m = 3, so 0.4 becomes 1 / 3; at 1 the value is not
                    // quantised.
                    const double m = std::max(std::nearbyint(100 * Clamp(smoothness, 0, 1)), 2.0) - 1;
                    v = std::nearbyint(v * m) / m;
                }
                values[j] = v;
            }
        }
    }
    const double modulation = Current(g.lfoModulation);
    for (int32_t j = 0; j < count; ++j) {
        double x = values[j];
        x = g.project ? settings.oscillator.LookupShape(x * Current(g.intervalSize) + Current(g.phase))
                      : std::min(2 * x - 1, 1.0);
        values[j] = x + (lfoValue - x) * modulation;
    }
    return count;
}

// Writes the value (or one value per link) through the enabled links. The
// item lock is only tried: a busy list keeps its targets until next block.
void ApplyToLinks(YLFO& lfo, double value, const double* perLink) noexcept {
    YCriticalSection& lock = lfo.GetItemLock();
    // The first argument false makes this a try, so the audio thread does not wait while the UI
    // thread edits the links.
    if (!lock.Acquire(false, 1, false)) return;
    const YParameterLink* first = lfo.GetFirstLink();
    const int32_t count = lfo.GetLinkCount();
    for (int32_t i = 0; i < count; ++i) {
        YParameterLink* link = lfo.GetParameterLink(i);
        if (!link || !link->IsEnabled()) continue;
        // The modulo stays within the array when there are more than 64 links: link 64 then shares
        // the value of link 0.
        double d = Sane(perLink ? perLink[i % kRandomValues] : value);
        // The link's shape works on 0..1, so d = 0.5 enters as 0.75 and the result is mapped back
        // to -1..1.
        if (link->shapeEnabled) d = Sane(2 * link->ApplyShape(0.5 * d + 0.5) - 1);
        const double out = link->MapRange(d, first);
        if (!std::isfinite(out)) continue;
        link->SetTarget(Clamp(out, 0, 1));
    }
    lock.Release(1);
}

} // namespace YLFOProcessingDetail

using namespace YLFOProcessingDetail;

void YLFO::Setup() {
    const double rate = SampleRate(*this);
    settings.oscillator.hostSync->UpdateSyncRate();
    // A whole turn, so the first position read is 0 unless single shot, host synchronisation or a
    // phase group changes it.
    settings.phase = 1.0;
    state.followerValue = 0;
    lastValue.store(0.0, std::memory_order_relaxed);
    state.envelopeValue = 0;
    PrepareDetection(*this);
    // PrepareDetection has just covered any older request, so the flag is cleared after it and not
    // before.
    state.detectionSetUpPending.store(false, std::memory_order_relaxed);

    YADSR& adsr = settings.envelope.envelope;
    adsr.SetSampleRate(rate);
    ReserveEnvelope();
    state.envelopeVoice.Reset();
    state.noteCounter = 0;
    state.previousTrigger = settings.envelope.trigger.IsOn();
    adsr.Update();
    // The detection and the envelope were built from the current parameters above, so earlier
    // change marks are spent.
    state.followerChanged.store(false, std::memory_order_relaxed);
    state.detectorChanged.store(false, std::memory_order_relaxed);
    state.freeRandomClock = 0;

    const uint64_t key = DrawKey();
    // Four equal keys make the true random course start flat; it begins to move as new keys come
    // in.
    std::fill(state.randomKeys, state.randomKeys + 4, key);
    state.currentRandomValue = GlobalRandom.NextReal();
    state.pitchValue = 0;
}

void YLFO::ReserveEnvelope() {
    if (settings.mode != kMIDIEnvelope) return;
    settings.envelope.envelope.ReserveForAudioThread();
    state.envelopeVoice.Reserve();
}

bool YLFO::HearsInput() const noexcept {
    // Uses the same range as ChooseInput, so a number outside it means the plug-in's own input in
    // both places.
    const int32_t feedback = settings.feedbackChannel;
    return GetAudioAbility() != 0 && UsesDetection(settings.mode) &&
           !(feedback >= 1 && feedback <= YFeedbackChannels::kChannelCount);
}

double YLFO::OscillatorGroup::LookupShape(double x) const noexcept {
    // A position that is not finite reads the first point.
    if (!(x >= 0) || !std::isfinite(x)) x = 0;
    // Keeps only the fraction of a very large x, so that the product with the table size still
    // fits the 64-bit conversion below.
    if (x >= 1e12) x -= std::floor(x);
    const double y = x * YSignalGenerator::kTableSize;
    const double whole = std::floor(y);
    const float f = float(y - whole);
    // The mask wraps whole turns away, so 1.25 reads like 0.25. It requires a table size that is a
    // power of two.
    const size_t i = size_t(uint64_t(whole) & uint64_t(YSignalGenerator::kTableSize - 1));
    const float* t = generator.GetTable();
    // At the last index this reads t[kTableSize], so the table must hold one entry beyond its
    // size.
    return double(t[i] + f * (t[i + 1] - t[i]));
}

void YLFO::ProcessBlock(float* const* inputs, int32_t n, int32_t c) noexcept {
    n = std::max(n, 0);
    const double rate = SampleRate(*this);
    // Turns per sample: 2 Hz at 48000 Hz gives about 0.0000417, or one turn in 24000 samples.
    double increment = rate > 0 ? Current(settings.oscillator.frequency) / rate : 0.0;
    YHostSync* sync = settings.oscillator.hostSync.Get();
    if (sync) sync->UpdateSyncRate();
    if (settings.oscillator.phaseSyncGroup >= 1 && plugin && !(sync && sync->IsSyncOn()))
        plugin->SyncModulatorPhase(settings.oscillator.phaseSyncGroup, settings.phase, increment, n);
    static const YTransportInfo kNoTransport;
    const YTransportInfo& transport = plugin ? plugin->GetTransport().GetInfo() : kNoTransport;
    if (midiResetEnabled) {
        // With MIDI reset on, the host synchronisation may set the rate but not the phase: its
        // phase goes into this copy, so the position set by a retrigger survives.
        double discarded = settings.phase;
        if (sync) sync->GetSyncedRateAndPhase(transport, discarded, increment, rate);
        const bool reset = settings.midiResetParameter.IsOn();
        // Acts on the switch's rising edge only; holding it on does not pin the phase at its
        // start.
        if (reset && !state.midiResetSeen) settings.phase = YMIDIResetSettings::phase;
        state.midiResetSeen = reset;
    } else if (sync) {
        sync->GetSyncedRateAndPhase(transport, settings.phase, increment, rate);
    }
    if (!std::isfinite(settings.phase)) settings.phase = 0;
    if (!std::isfinite(increment)) increment = 0;
    state.phaseIncrement = increment;
    YSignalGenerator& generator = settings.oscillator.generator;
    // A generator moved here before anything made it live waits for the UI
    // thread to make it so (ProcessUpdate), and renders from then on.
    if (generator.renderNeeded.load(std::memory_order_relaxed) && !generator.UpdateTable() &&
        !generator.IsLive())
        state.generatorLivePending.store(true, std::memory_order_relaxed);

    // Single shot holds the phase at its limit instead of wrapping, so the shape plays once.
    // Otherwise only the fraction counts: 3.25 reads at 0.25.
    const double position = (midiResetEnabled && singleShot) ? Clamp(settings.phase, 0, GetSingleShotLimit())
                                                             : settings.phase - std::floor(settings.phase);
    state.shapePosition = position;
    // The editors' play mark reads it without a lock.
    generator.position.store(position, std::memory_order_relaxed);
    const double lfoValue = settings.oscillator.LookupShape(position);

    const int32_t ability = GetAudioAbility();
    // The mode itself is changed, not just this block's choice. MIDI Envelope stays, because notes
    // and Trigger work without audio.
    if (ability == 0 && (settings.mode == kEnvelope || settings.mode == kPitch)) settings.mode = kNormal;
    DetectionInput in;
    if (ability != 0 && UsesDetection(settings.mode)) {
        if (!settings.detection.detector) state.detectionSetUpPending.store(true, std::memory_order_relaxed);
        in = ChooseInput(*this, inputs, n, c);
    }

    double value = 0;
    double perLink[kRandomValues];
    bool eachLink = false;
    switch (settings.mode) {
    case kNormal:
        value = lfoValue;
        break;
    case kEnvelope:
        value = FollowerModeValue(*this, in, lfoValue);
        break;
    case kMIDIEnvelope:
        value = EnvelopeModeValue(*this, in, lfoValue, n);
        break;
    case kRandom:
        RandomModeValues(*this, lfoValue, n, perLink);
        // Modulated parameters read a single value, so with separate values per link they get that
        // of the first link.
        value = perLink[0];
        eachLink = settings.random.eachTargetDifferent;
        break;
    case kPitch: {
        // Only the first channel is analysed.
        const float* first = in.count > 0 ? in.channels[0] : nullptr;
        // This call without samples supplies the last known pitch, which stands when there is no
        // channel or no sample to analyse.
        double t = DetectPitch(*this, nullptr, 0, false);
        for (int32_t done = 0; done < in.samples && in.count > 0; done += kChunk)
            t = DetectPitch(*this, first ? first + done : kSilence, std::min(kChunk, in.samples - done),
                            false);
        value = t + (lfoValue - t) * Current(settings.pitch.lfoModulation);
        break;
    }
    default:
        value = 0;
        break;
    }
    // Advanced after the value was read, so each block uses the phase at its start, and the next
    // one starts n samples later.
    settings.phase += double(n) * increment;
    // Far beyond any song the phase keeps only its fraction, so the position stays exact.
    if (settings.phase >= 1e9) settings.phase -= std::floor(settings.phase);
    if (!std::isfinite(settings.phase)) settings.phase = 0;
    lastValue.store(Sane(value), std::memory_order_relaxed);
    ApplyToLinks(*this, value, eachLink ? perLink : nullptr);
    // The flags stay raised until ProcessUpdate takes them, so the request is repeated at each
    // block until then.
    if ((state.detectionSetUpPending.load(std::memory_order_relaxed) ||
         state.generatorLivePending.load(std::memory_order_relaxed)) &&
        plugin)
        plugin->Events().updateRequests.Raise(YPluginUpdateRequests::kUpdateSettings);
}

void YLFO::ProcessUpdate() noexcept {
    if (state.generatorLivePending.exchange(false, std::memory_order_relaxed)) {
        try {
            settings.oscillator.generator.MakeLive();
        } catch (...) {
            // Memory ran out: the old table stays, and the next block asks again.
        }
    }
    // The flag is taken before the work, so a request raised during the set-up remains for the
    // next update.
    if (!state.detectionSetUpPending.exchange(false, std::memory_order_relaxed) || !plugin) return;
    try {
        // Keeps the processing out while buffers are replaced that ProcessBlock reads without a
        // lock of its own.
        YScopedLock hold(plugin->Locks().GetProcessingLock(), true, 1);
        PrepareDetection(*this);
    } catch (...) {
        // Memory ran out: the modes keep their old buffers and ask again.
        state.detectionSetUpPending.store(true, std::memory_order_relaxed);
    }
}

void YLFO::OnEnabledChanged() {
    const bool on = IsSwitchedOn();
    // Repeated events with the same state are dropped; otherwise a second "on" would save already
    // modulated values as the backup.
    if (on == state.enabledSeen) return;
    state.enabledSeen = on;
    if (!settings.restoreWhenDisabled) return;
    YScopedLock hold(GetItemLock());
    for (int32_t i = 0; i < GetLinkCount(); ++i) {
        YParameterLink* link = GetParameterLink(i);
        if (!link) continue;
        if (on) {
            YAutomatable* target = link->GetTarget();
            // Saved for disabled links too, so a link that is enabled later still has a value to
            // return to.
            link->savedTargetValue = target ? target->GetValueNormalized() : 0.0;
        } else if (link->IsEnabled() && link->savedTargetValue >= 0) {
            link->SetTarget(link->savedTargetValue);
        }
    }
}

void YLFO::ApplyNoteRules(const YMIDINoteEvent& event) noexcept {
    const bool noteOn = event.kind == YMIDINoteEvent::kNoteOn;
    if (event.kind != YMIDINoteEvent::kNoteOn && event.kind != YMIDINoteEvent::kNoteOff) return;
    if (settings.mode == kRandom && settings.random.randomMode == kChangeOnMIDINote) {
        if (noteOn) state.currentRandomValue = GlobalRandom.NextReal();
        return;
    }
    if (settings.mode != kMIDIEnvelope || settings.envelope.source != kSourceMIDI) return;
    // Event channels count from 0 and the setting from 1: setting 1 accepts channel 0.
    if (settings.envelope.midiChannel != 0 && int32_t(event.channel) + 1 != settings.envelope.midiChannel)
        return;
    if (event.key < settings.envelope.midiNoteMin || event.key > settings.envelope.midiNoteMax) return;
    const int32_t sounding = event.channelCount;
    const double offset = double(std::max(0, event.sampleOffset));
    int32_t& counter = state.noteCounter;
    if (noteOn) {
        const int32_t action = settings.envelope.actionOn;
        // The single actions answer only to the first held note. Playing C, then E: C raises
        // counter from 0 to 1 and acts, E finds two sounding and returns. Releasing C leaves one
        // sounding, and releasing E brings counter to 0 and runs the off action.
        if (action == kStartSingle || action == kStopSingle) {
            if (sounding > 1) return;
            const bool first = counter == 0;
            counter += 1;
            if (first) ApplyAction(*this, action, offset);
        } else if (action == kStartLegato) {
            // Legato acts only when another note is already held; a note played alone does nothing
            // here.
            if (sounding >= 2) ApplyAction(*this, action, offset);
        } else {
            // The remaining actions run at every note, so the count is cleared and cannot hold
            // back a later single action.
            counter = 0;
            ApplyAction(*this, action, offset);
        }
        return;
    }
    const int32_t action = settings.envelope.actionOff;
    if (action == kStartSingle || action == kStopSingle) {
        if (sounding > 0) return;
        // Stays at 0 or above even when a note-off arrives without a counted note-on, and the off
        // action then still runs.
        counter = std::max(counter, 1) - 1;
        if (counter == 0) ApplyAction(*this, action, offset);
    } else {
        counter = 0;
        ApplyAction(*this, action, offset);
    }
}

void YLFO::DetectionGroup::ResetSettings() {
    if (detector) detector->RestoreAdvancedDefaults();
}
