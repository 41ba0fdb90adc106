#pragma once
#include <cstdint>
#include <vector>

#include "core/YString.h"

class YSurroundSettings;

// One row of the channel-mode table.
struct YChannelModeInfo {
    // As stored under "ChannelMode" and shown in menus.
    const char* name;
    // Channels the plug-in's own processing works on.
    int32_t modeChannels;
    // Most channels per bus that the block road routes.
    int32_t routedLimit;
    // The mode works on mid and side; the editor shows it.
    bool midSide;
};

// The channel modes: which part of its input a plug-in processes (both
// stereo channels, one of them, mid or side, mid and side apart, the pair
// with the right channel inverted, one part with the other muted, selected
// surround channels, or an ambisonics stream), by index.
// Threads: any; the table is constant.
class YChannelModes {
public:
    enum Mode : int32_t {
        kLeftRight = 0,
        kLeft = 1,
        kRight = 2,
        kMono = 3,
        kStereo = 4,
        kMonoAndStereo = 5,
        kLeftRightNegated = 6,
        kLeftZeroRight = 7,
        kRightZeroLeft = 8,
        kMonoZeroStereo = 9,
        kStereoZeroMono = 10,
        kSurround = 11,
        kAmbisonics = 12,
    };
    static constexpr int32_t kCount = 13;

    // The row of a mode; an index outside the table gives the row of kLeftRight.
    static const YChannelModeInfo& GetInfo(int32_t mode) noexcept;
    // The stored name; empty for an index outside the table.
    static YString GetName(int32_t mode);
    // The mode of a stored name (case and accents ignored), or -1.
    static int32_t Find(const YString& name);
    static bool IsMultichannel(int32_t mode) noexcept { return mode == kSurround || mode == kAmbisonics; }
    // The modes that take one part of a stereo pair or change it.
    static bool UsesStereoStages(int32_t mode) noexcept { return mode >= kLeft && mode <= kStereoZeroMono; }
};

// What the channel-mode stages need of their plug-in: the mode delay lines
// that keep the unprocessed part aligned with the processing latency, and
// the plug-in's operation for a channel that bypassed the processing.
// Threads: the audio thread.
class YChannelModeHost {
public:
    // 0 when the plug-in has no processing latency to align to.
    virtual int32_t GetModeDelayLineCount() const = 0;
    // Runs n samples of one line (in place when input is output).
    virtual void RunModeDelayLine(int32_t line, const float* input, float* output, int32_t n) = 0;
    // Run on the channel that the one-part modes passed by the processing.
    virtual void ProcessBypassed(float* channel, int32_t n, int32_t flag) = 0;

protected:
    ~YChannelModeHost() = default;
};

// What set-up knows when it derives the channel-mode values.
struct YChannelModeSetup {
    // The stored channel mode.
    int32_t channelMode = YChannelModes::kLeftRight;
    // The plug-in's default channel count; below 3 it cannot run multichannel modes.
    int32_t defaultChannelCount = 2;
    // Channels per bus.
    int32_t channelCount = 2;
    // Attached to a parent, which gives the stride.
    bool child = false;
    int32_t parentStride = 2;
    int32_t inputBusCount = 1;
    int32_t outputBusCount = 1;
    // The longest block the stages will see, at the processing rate.
    int32_t maxBlockSize = 1024;
};

// The channel-mode values of a plug-in and the two stages around its
// processing: before it, the channels are rearranged and encoded (mid/side,
// inversion, muting, the enabled surround channels gathered in front); after
// it, the unprocessed part joins again, latency-aligned, and the encoding is
// undone. Pointer arrays hold the channels bus-major with the stride.
// The stages work on pointer arrays of their own and never write the host's
// input buffers: the first two channels of every input bus are copied first
// in the modes that change them.
// Threads: Setup on the UI thread with the processing lock held
// exclusively; the stages on the audio thread inside the plug-in's block
// processing, without allocation, locks or exceptions of their own.
class YChannelModeStage {
public:
    YChannelModeStage() = default;
    YChannelModeStage(const YChannelModeStage&) = delete;
    YChannelModeStage& operator=(const YChannelModeStage&) = delete;

    // Derives the values below and sizes the stages' scratch. The surround
    // settings must outlive the stage (their volumes are read per block).
    void Setup(const YChannelModeSetup& setup, const YSurroundSettings& surround);

    int32_t GetEffectiveMode() const noexcept { return mode; }
    int32_t GetModeChannelCount() const noexcept { return modeChannels; }
    int32_t GetRoutedChannelCount() const noexcept { return routedChannels; }
    int32_t GetProcessingChannelCount() const noexcept { return processingChannels; }
    int32_t GetStride() const noexcept { return stride; }
    // Enabled channels among the routed ones (multichannel modes).
    int32_t GetEnabledChannelCount() const noexcept { return enabledChannels; }
    // The working copy of the enable mask, one byte per routed channel.
    const std::vector<uint8_t>& GetEnableMask() const noexcept { return mask; }
    bool IsMidSide() const noexcept;

    // First input step, before the plug-in's PreProcess: points the arrays at
    // the stage's own pointer arrays and, in the modes that change the input,
    // at copies of each input bus's first two channels. inputs may be null.
    void PrepareInputs(float* const*& inputs, float* const*& outputs, int32_t n);
    // Second input step, after PreProcess: the mode's encoding, and in the
    // multichannel modes the enabled channels gathered in front with the
    // others passed to their outputs.
    void TransformInputs(float* const*& inputs, float* const*& outputs, int32_t n, YChannelModeHost& host);
    // After the block's last chunk, with the arrays the input steps gave:
    // the unprocessed part joins and the encoding is undone; in the
    // multichannel modes every routed output channel gets its volume.
    void RestoreOutputs(float* const* inputs, float* const* outputs, int32_t n, YChannelModeHost& host);

private:
    bool UsesStereoStages() const noexcept;
    bool Compacts() const noexcept;
    // The unprocessed second channel of output bus b from its input bus.
    void PassSecondChannel(int32_t bus, float* const* inputs, float* output, int32_t n,
                           YChannelModeHost& host);

    int32_t mode = YChannelModes::kLeftRight;
    int32_t modeChannels = 2;
    int32_t routedChannels = 2;
    int32_t processingChannels = 2;
    int32_t stride = 2;
    int32_t enabledChannels = 2;
    int32_t inputBuses = 1;
    int32_t outputBuses = 1;
    int32_t maxBlock = 0;
    std::vector<uint8_t> mask;
    const YSurroundSettings* surround = nullptr;

    // Per block: the caller's arrays, and the stage's own.
    float* const* hostInputs = nullptr;
    float* const* hostOutputs = nullptr;
    bool prepared = false;
    std::vector<float*> stageInputs;
    std::vector<float*> stageOutputs;
    // Copies of the first two channels of every input bus.
    std::vector<float> inputCopies;
};
