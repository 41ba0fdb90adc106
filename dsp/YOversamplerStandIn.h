#pragma once
#include <cstdint>
#include <memory>

// Stand-in: the plug-in oversampler; the DSP building blocks' YOversampler replaces it.
// It runs one channel of a plug-in's block at factor times the host rate.
// With the linear-phase filters ("HQ oversampling") both directions use one
// windowed-sinc low-pass, split into polyphase branches for up-sampling;
// their latency is reported. Without them both directions use a fourth-order
// Butterworth low-pass whose small delay is not reported; its state starts
// again from rest after a block that left it infinite or not a number.
// Threads: Configure, InitializeStage and ResetStage run on the set-up thread
// with the plug-in's ramp lock held exclusively; Up, Prepare and Down run on
// the audio thread and allocate only when a block is longer than the stage
// was prepared for; GetLatency and GetTailLength may run on any thread.
class YOversamplerStandIn {
public:
    // What one (bus, channel) pair keeps between blocks: the oversampled
    // input and output buffers and the filter histories of both directions.
    class ChannelState {
    public:
        ChannelState() = default;
        ChannelState(const ChannelState&) = delete;
        ChannelState& operator=(const ChannelState&) = delete;
        ChannelState(ChannelState&&) noexcept = default;
        ChannelState& operator=(ChannelState&&) noexcept = default;

        // factor x n samples that the plug-in reads after Up.
        float* Input() noexcept { return input.get(); }
        // factor x n samples that the plug-in writes before Down.
        float* Output() noexcept { return downBuffer.get() + downHistory; }
        // Host-rate samples the buffers hold without growing.
        int32_t Capacity() const noexcept { return capacity; }

    private:
        friend class YOversamplerStandIn;
        std::unique_ptr<float[]> upBuffer;   // upHistory host samples of history, then the block
        std::unique_ptr<float[]> input;      // factor x capacity
        std::unique_ptr<float[]> downBuffer; // downHistory oversampled samples of history, then the block
        int32_t capacity = 0;
        int32_t factor = 0;
        int32_t upHistory = 0;
        int32_t downHistory = 0;
        // Two biquad sections per direction: y1, y2, x1, x2 each.
        double upSections[2][4] = {};
        double downSections[2][4] = {};
    };

    // Windowed-sinc taps per side and per polyphase branch.
    static constexpr int32_t kHalfTaps = 16;
    // Tail reported for the Butterworth filters, which ring on.
    static constexpr int32_t kRecursiveTail = 1024;

    YOversamplerStandIn();
    YOversamplerStandIn(const YOversamplerStandIn&) = delete;
    YOversamplerStandIn& operator=(const YOversamplerStandIn&) = delete;
    ~YOversamplerStandIn();

    // Designs the filters for a factor (below 1 counts as 1) at a host rate;
    // true when anything changed. Stages made before a change must be
    // initialized again.
    bool Configure(double sampleRate, int32_t factor, bool linearPhase);
    int32_t GetFactor() const noexcept { return factor; }
    bool IsLinearPhase() const noexcept { return linearPhase; }

    // Sizes a stage for blocks of up to maxSamples host samples and clears
    // its filter state. Allocates; not for the audio thread.
    void InitializeStage(ChannelState& stage, int32_t maxSamples);
    // Clears a stage's filter histories.
    void ResetStage(ChannelState& stage) noexcept;

    // Up-samples n host samples into the stage's Input; a null input is
    // silence.
    void Up(ChannelState& stage, const float* input, int32_t n);
    // Makes the stage ready for an n-sample block without input.
    void Prepare(ChannelState& stage, int32_t n);
    // Down-samples the stage's Output into n host samples, replacing or
    // adding to the output.
    void Down(ChannelState& stage, float* output, int32_t n, bool add);

    // Host-rate samples by which the signal leaves later than it came:
    // ((filter length - 1) / 2 x 2) / factor with the linear-phase filters at
    // a factor of 2 or more, else 0.
    int32_t GetLatency() const noexcept;
    // Samples that ring on after the input fell silent: 0 below factor 2,
    // the filter length divided by the factor with the linear-phase filters,
    // else kRecursiveTail.
    int32_t GetTailLength() const noexcept;

private:
    void Grow(ChannelState& stage, int32_t n);
    bool StageMatches(const ChannelState& stage) const noexcept;
    void RunSections(double (&sections)[2][4], float* samples, int32_t count) const noexcept;

    double sampleRate = 0.0;
    int32_t factor = 1;
    bool linearPhase = true;
    int32_t filterLength = 1;          // taps of the linear-phase low-pass
    int32_t branchTaps = 1;            // taps of each polyphase branch
    std::unique_ptr<float[]> taps;     // the low-pass, reversed (it is symmetric)
    std::unique_ptr<float[]> branches; // factor branches of branchTaps, reversed, scaled by factor
    // Butterworth sections, b0 b1 b2 a1 a2 each (a with the sign that subtracts).
    double sections[2][5] = {};
};
