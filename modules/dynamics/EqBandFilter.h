#pragma once
#include <cstdint>
#include <vector>

#include "kernels/YBiquad.h"

class EqSectionStateList;

// Filter kinds of the band designs; band types map onto them
// (EqBandFilter::KindOfType). 8 to 10 are never reached.
enum EqFilterKind : int32_t {
    kEqKindPeak = 0,
    kEqKindPeakAnalog = 1,
    kEqKindBandShelfHO = 2,
    kEqKindBandShelfOrderHO = 3,
    kEqKindLowShelfHO = 4,
    kEqKindHighShelfHO = 5,
    kEqKindLowSlope = 6,
    kEqKindHighSlope = 7,
    kEqKindLowShelf = 11,
    kEqKindHighShelf = 12,
    kEqKindLowPass = 13,
    kEqKindHighPass = 14,
    kEqKindBandPass = 15,
    kEqKindNotch = 16,
    kEqKindAllPass = 17,
};
constexpr int32_t kEqFilterKindCount = 18;
// Kinds that carry no band gain, as a bit mask over the kind number.
constexpr uint32_t kEqGainlessKinds = 0x3E700;

// Section Q values of Butterworth cascades: record n holds the n + 1 section
// Qs of a low-pass of order 2(n + 1), highest first.
constexpr int32_t kEqButterworthRecords = 10;
double ButterworthSectionQ(int32_t orderIndex, int32_t section) noexcept;

// One designed band filter: a cascade of biquad sections with a dynamic-gain
// weight per section (the share of the band's run-time gain that the
// section's gain takes; 0 follows the section before it).
// Threads: designed on the thread that builds band states (never the audio
// thread); run on the audio thread, where it never allocates.
class EqBandFilter {
public:
    EqBandFilter() = default;
    EqBandFilter(const EqBandFilter& other) = default;
    EqBandFilter& operator=(const EqBandFilter& other) = default;

    static int32_t KindOfType(int32_t bandType) noexcept;
    static bool KindHasGain(int32_t kind) noexcept {
        return kind < 0 || kind >= 32 || !((kEqGainlessKinds >> kind) & 1u);
    }

    void Clear() noexcept { sectionCount = 0; }
    void AddSection(int32_t sectionType, double gain, double frequency, double sampleRate, double q,
                    double weight);
    void AddCascade(int32_t sectionType, double gain, double frequency, double sampleRate, int32_t orderIndex,
                    double weight);
    void AddFractionalCascade(int32_t sectionType, double gain, double frequency, double sampleRate,
                              double order, double weight);
    void AddResonantCascade(int32_t sectionType, double gain, double frequency, double sampleRate, double q,
                            int32_t orderIndex, double weight);
    void SetShelfLadder(int32_t shelfType, double gain, double firstWeight, double startFrequency,
                        double sampleRate, int32_t count);

    // Audio thread: all sections over one channel; input may be output.
    void Process(EqSectionStateList& states, const float* input, float* output, int32_t n) const noexcept;
    // Audio thread: readies two channels' lists and appends the section and
    // state pointers of all sections to the three lists, so that several
    // filters run as one stereo cascade. Returns how many it appended.
    int32_t AppendStereoRun(EqSectionStateList& left, EqSectionStateList& right, YBiquad** runSections,
                            YBiquadState** leftStates, YBiquadState** rightStates) noexcept;
    // Audio thread: in place over m channels (list k for channel k), retuning
    // the gain sections from gainDb (dB per sample); factors is n floats of
    // scratch. Redesigns the gain sections once per kRetuneStep samples on a
    // grid that runs on across blocks (so that the result does not depend on
    // how the blocks are cut), and moves the coefficients in a straight line
    // over each step, so that they never jump. A step starts at the last design and ends at the design for
    // the gain at its first sample carried on by the last step's change, which takes the place of the gain at
    // its end, still unknown.
    void ProcessDynamicInSteps(EqSectionStateList* const* states, float* const* channels, int32_t n,
                               int32_t m, const float* gainDb, float* factors) noexcept;
    // 1/3 ms at 48 kHz: the level follower smooths the gain far more slowly.
    static constexpr int32_t kRetuneStep = 16;

    int32_t kind = 0;
    // Capacity beyond sectionCount is kept between designs.
    std::vector<YBiquad> sections;
    int32_t sectionCount = 0;
    std::vector<double> weights;

    // Per section: where the running coefficient step started (b0, b1, b2,
    // A1, A2) and the log factor of the last step (not-a-number: none yet).
    struct StepRamp {
        double start[5];
        double lastLog;
    };
    std::vector<StepRamp> ramps;
    // Samples of the current step already run.
    int32_t stepPhase = 0;
    // False until the first step has run: a new design (a rebuild) takes
    // the gain at once instead of moving from the static design towards it.
    bool stepsStarted = false;
};

// Designs the band filter of a kind (0..17; others leave it empty).
void DesignBandFilter(EqBandFilter& filter, int32_t kind, double gain, double frequency, double sampleRate,
                      double q, double shape, double order);
// The filter that passes what a band changes (band listening, detector).
void DesignBandIsolationFilter(EqBandFilter& filter, int32_t kind, double gain, double frequency,
                               double sampleRate, double q, double shape, double order, bool swapPass);
