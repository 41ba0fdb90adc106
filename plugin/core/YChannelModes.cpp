/*
 * Maps channel modes to their names and channel counts, and runs the stages that arrange a
 * plug-in's channels before its processing and put them back afterwards. Setup settles the
 * effective mode, the counts and the stride that the stages index with. In each block
 * PrepareInputs comes first and replaces the caller's pointer arrays where the mode needs it,
 * TransformInputs then encodes or reorders, and RestoreOutputs ends the block. The prepared flag
 * ties them together: the first step sets it, and without it the other two return at once.
 */
#include "plugin/core/YChannelModes.h"

#include <algorithm>
#include <utility>

#include "core/YKeywordTable.h"
#include "kernels/VecFloatArray.h"
#include "platform/Ipp.h"
#include "plugin/core/YSurroundSettings.h"

namespace YChannelModesDetail {

// The rows stand in the order of YChannelModes::Mode, because the mode is the index. One mode
// channel with a routed limit of two means that the second channel travels along but is not
// processed.
constexpr YChannelModeInfo kModes[YChannelModes::kCount] = {
    {"Left + Right", 2, 2, false},
    {"Left", 1, 2, false},
    {"Right", 1, 2, false},
    {"Mono", 1, 2, true},
    {"Stereo", 1, 2, true},
    {"Mono + Stereo", 2, 2, true},
    {"Left + Right (neg)", 2, 2, false},
    {"Left & zero Right", 1, 2, false},
    {"Right & zero Left", 1, 2, false},
    {"Mono & zero Stereo", 1, 2, true},
    {"Stereo & zero Mono", 1, 2, true},
    {"Surround", 8, 8, false},
    {"Ambisonics", 64, 64, false},
};

const char* const kNames[YChannelModes::kCount] = {
    kModes[0].name,  kModes[1].name,  kModes[2].name,  kModes[3].name, kModes[4].name,
    kModes[5].name,  kModes[6].name,  kModes[7].name,  kModes[8].name, kModes[9].name,
    kModes[10].name, kModes[11].name, kModes[12].name,
};
// Find's result serves as a mode, so kNames has to keep the order of kModes.
YKeywordTable<YChannelModes::kCount> names(kNames);

// The modes whose processing sees the right channel (or side) in front.
bool SwapsPair(int32_t mode) {
    return mode == YChannelModes::kRight || mode == YChannelModes::kStereo ||
           mode == YChannelModes::kRightZeroLeft || mode == YChannelModes::kStereoZeroMono;
}

// Has to name the same modes as the rows with midSide set, since IsMidSide reads the table while
// the stages ask here.
bool EncodesMidSide(int32_t mode) {
    return mode == YChannelModes::kMono || mode == YChannelModes::kStereo ||
           mode == YChannelModes::kMonoAndStereo || mode == YChannelModes::kMonoZeroStereo ||
           mode == YChannelModes::kStereoZeroMono;
}

// The modes whose input stage writes the input channels.
bool ChangesInput(int32_t mode) {
    // Relies on the order of the enum. kLeft and kRight lie below the range because they need at
    // most a swap of pointers, so their samples are not copied.
    return mode >= YChannelModes::kMono && mode <= YChannelModes::kStereoZeroMono;
}

void SwapSlots(float** pair) {
    std::swap(pair[0], pair[1]);
}

} // namespace YChannelModesDetail

const YChannelModeInfo& YChannelModes::GetInfo(int32_t mode) noexcept {
    return YChannelModesDetail::kModes[mode >= 0 && mode < kCount ? mode : 0];
}

YString YChannelModes::GetName(int32_t mode) {
    if (mode < 0 || mode >= kCount) return YString();
    return YString::Static(YChannelModesDetail::kModes[mode].name);
}

int32_t YChannelModes::Find(const YString& name) {
    return YChannelModesDetail::names.Find(name);
}

// --- Set-up ---

void YChannelModeStage::Setup(const YChannelModeSetup& setup, const YSurroundSettings& settings) {
    surround = &settings;
    const int32_t channels = std::max(setup.channelCount, int32_t(0));
    mode = setup.channelMode >= 0 && setup.channelMode < YChannelModes::kCount ? setup.channelMode : 0;
    const bool multichannel = YChannelModes::IsMultichannel(mode);
    // The fallback comes before the table is read, so that every value below belongs to the mode
    // that really runs.
    if (multichannel && setup.defaultChannelCount < 3) mode = YChannelModes::kLeftRight;

    const YChannelModeInfo& info = YChannelModes::GetInfo(mode);
    modeChannels = info.modeChannels;
    routedChannels = std::min(channels, info.routedLimit);
    // A child's channels lie in the parent's pointer arrays, so it indexes them with the parent's
    // stride and takes its channel count as given.
    if (setup.child && YChannelModes::IsMultichannel(mode)) {
        routedChannels = modeChannels = channels;
        stride = setup.parentStride;
    } else {
        if (mode == YChannelModes::kAmbisonics) modeChannels = settings.GetAmbisonicsChannelCount();
        // An ambisonics count of 9 on a 16-channel bus routes 9 channels, while the stride stays
        // 16.
        if (YChannelModes::IsMultichannel(mode)) routedChannels = std::min(channels, modeChannels);
        // A mono bus still takes two slots, so the pair code can address a second one.
        stride = channels >= 3 ? channels : 2;
    }
    // A stride shorter than the routed channels would let buses overlap.
    stride = std::max(stride, routedChannels);

    mask.assign(size_t(routedChannels), 1);
    enabledChannels = routedChannels;
    if (YChannelModes::IsMultichannel(mode)) {
        enabledChannels = 0;
        for (int32_t c = 0; c < routedChannels; c++) {
            const bool on = c >= settings.GetChannelCount() || settings.IsChannelEnabled(c);
            mask[size_t(c)] = on ? 1 : 0;
            enabledChannels += on ? 1 : 0;
        }
        // With every routed channel switched off the first one is processed all the same, so the
        // count never drops to zero while channels are routed.
        if (enabledChannels == 0 && routedChannels > 0) {
            mask[0] = 1;
            enabledChannels = 1;
        }
        // Six surround channels with two switched off give min(8, 4) = 4 mode channels, and so 4
        // processing channels.
        modeChannels = std::min(modeChannels, enabledChannels);
    }
    processingChannels = std::min(routedChannels, modeChannels);

    inputBuses = std::max(setup.inputBusCount, int32_t(0));
    outputBuses = std::max(setup.outputBusCount, int32_t(0));
    maxBlock = std::max(setup.maxBlockSize, int32_t(0));
    // Both arrays get the size of the larger bus count, so one slot index is valid in either.
    const size_t slots = size_t(stride) * size_t(std::max({inputBuses, outputBuses, int32_t(1)}));
    stageInputs.assign(slots, nullptr);
    stageOutputs.assign(slots, nullptr);
    const bool copies = routedChannels == 2 && YChannelModesDetail::ChangesInput(mode);
    inputCopies.assign(copies ? size_t(inputBuses) * 2 * size_t(maxBlock) : 0, 0.0f);
    prepared = false;
}

bool YChannelModeStage::IsMidSide() const noexcept {
    return YChannelModes::GetInfo(mode).midSide;
}

bool YChannelModeStage::UsesStereoStages() const noexcept {
    // A one-part mode on a mono bus routes a single channel and has no pair to swap or encode, so
    // the stereo steps are skipped.
    return routedChannels == 2 && YChannelModes::UsesStereoStages(mode);
}

bool YChannelModeStage::Compacts() const noexcept {
    // Also true with every routed channel enabled when the stride is wider than the routed
    // channels.
    return YChannelModes::IsMultichannel(mode) && enabledChannels < stride;
}

// --- Input stage ---

void YChannelModeStage::PrepareInputs(float* const*& inputs, float* const*& outputs, int32_t n) {
    // Kept because the parameters are redirected below, while later steps still need the channels
    // in the caller's order.
    hostInputs = inputs;
    hostOutputs = outputs;
    // Set for multichannel modes even when nothing is reordered, because RestoreOutputs still has
    // to apply the volumes.
    prepared = UsesStereoStages() || YChannelModes::IsMultichannel(mode);
    if (!UsesStereoStages() && !Compacts()) return;
    if (inputs)
        for (int32_t i = 0; i < inputBuses * stride; i++) stageInputs[size_t(i)] = inputs[i];
    for (int32_t i = 0; i < outputBuses * stride; i++) stageOutputs[size_t(i)] = outputs[i];
    if (inputs) inputs = stageInputs.data();
    outputs = stageOutputs.data();

    // A block longer than set-up allowed is transformed in the caller's buffers.
    if (!inputs || !YChannelModesDetail::ChangesInput(mode) || routedChannels != 2 || n > maxBlock) return;
    for (int32_t b = 0; b < inputBuses; b++) {
        // Each bus owns two runs of maxBlock samples: with a maximum of 512, bus 1 starts at 1024
        // and its second channel at 1536.
        float* copy = inputCopies.data() + size_t(b) * 2 * size_t(maxBlock);
        float** pair = &stageInputs[size_t(b * stride)];
        ippsCopy_32f(pair[0], copy, n);
        ippsCopy_32f(pair[1], copy + maxBlock, n);
        pair[0] = copy;
        pair[1] = copy + maxBlock;
    }
}

void YChannelModeStage::TransformInputs(float* const*& inputs, float* const*&, int32_t n,
                                        YChannelModeHost& host) {
    if (!prepared || n <= 0) return;
    if (UsesStereoStages()) {
        if (inputs) {
            for (int32_t b = 0; b < inputBuses; b++) {
                float** pair = &stageInputs[size_t(b * stride)];
                if (mode == YChannelModes::kRight) YChannelModesDetail::SwapSlots(pair);
                if (YChannelModesDetail::EncodesMidSide(mode)) {
                    VecToMidSideHalf(pair[0], pair[1], pair[0], pair[1], n);
                    // The encoding leaves mid in slot 0, so the side modes swap to bring side in
                    // front for processing that works on one channel.
                    if (mode == YChannelModes::kStereo || mode == YChannelModes::kStereoZeroMono)
                        YChannelModesDetail::SwapSlots(pair);
                }
                if (mode == YChannelModes::kLeftRightNegated) VecNegate(pair[1], n);
                // Silencing the input is enough to mute the output too, since RestoreOutputs
                // passes this slot on as the second channel.
                if (mode == YChannelModes::kLeftZeroRight) ippsZero_32f(pair[1], n);
                if (mode == YChannelModes::kRightZeroLeft) {
                    // Right moves to slot 0 first, so that the zeroing hits left.
                    YChannelModesDetail::SwapSlots(pair);
                    ippsZero_32f(pair[1], n);
                }
            }
        }
        // The outputs follow the inputs: in kRight the processing reads right from slot 0 and
        // writes it to the right output, and left goes through slot 1 to the left output.
        if (YChannelModesDetail::SwapsPair(mode))
            for (int32_t b = 0; b < outputBuses; b++)
                YChannelModesDetail::SwapSlots(&stageOutputs[size_t(b * stride)]);
        return;
    }

    if (!Compacts()) return;
    // Multichannel: per bus, the enabled routed channels first, in order,
    // then the others; the processing reads only the first ones.
    for (int32_t b = 0; b < std::max(inputBuses, outputBuses); b++) {
        const size_t first = size_t(b * stride);
        // With a stride of 4, three routed channels and channel 1 switched off, back starts at 2:
        // channels 0 and 2 go to slots 0 and 1, channels 1 and 3 to slots 2 and 3.
        int32_t front = 0, back = enabledChannels;
        for (int32_t c = 0; c < stride; c++) {
            const bool on = c < routedChannels && mask[size_t(c)];
            const size_t slot = first + size_t(on ? front++ : back++);
            // Read from the caller's array, because the stage's own is being overwritten in a
            // different order.
            if (inputs && b < inputBuses) stageInputs[slot] = hostInputs[first + size_t(c)];
            if (b < outputBuses) stageOutputs[slot] = hostOutputs[first + size_t(c)];
        }
    }
    // The channels that stay unprocessed pass now, aligned to the latency;
    // output buses without a matching input bus get silence there.
    const int32_t lines = host.GetModeDelayLineCount();
    for (int32_t b = 0; b < outputBuses; b++) {
        for (int32_t c = 0; c < routedChannels; c++) {
            if (mask[size_t(c)]) continue;
            float* out = hostOutputs[b * stride + c];
            if (!hostInputs || b >= inputBuses) {
                ippsZero_32f(out, n);
                continue;
            }
            const float* in = hostInputs[b * stride + c];
            const int32_t line = b * routedChannels + c;
            if (line < lines)
                host.RunModeDelayLine(line, in, out, n);
            else if (in != out)
                ippsCopy_32f(in, out, n);
        }
    }
}

// --- Output stage ---

void YChannelModeStage::PassSecondChannel(int32_t bus, float* const* inputs, float* output, int32_t n,
                                          YChannelModeHost& host) {
    if (!inputs || bus >= inputBuses) {
        ippsZero_32f(output, n);
        return;
    }
    // Slot 1 as TransformInputs left it: left for kRight, side for kMono, mid for kStereo.
    const float* dry = inputs[bus * stride + 1];
    // One line per output bus; a bus without a line of its own passes undelayed.
    if (bus < host.GetModeDelayLineCount())
        host.RunModeDelayLine(bus, dry, output, n);
    else if (dry != output)
        ippsCopy_32f(dry, output, n);
}

void YChannelModeStage::RestoreOutputs(float* const* inputs, float* const*, int32_t n,
                                       YChannelModeHost& host) {
    if (!prepared || n <= 0) return;
    // Cleared at once, so a second call for the same block cannot decode or scale the outputs
    // again.
    prepared = false;
    if (YChannelModes::IsMultichannel(mode)) {
        for (int32_t b = 0; b < outputBuses; b++)
            for (int32_t c = 0; c < routedChannels; c++) {
                // The caller's array is used here because volumes go by original channel number,
                // which the stage's reordered slots no longer follow.
                const double volume = surround ? surround->GetVolume(c) : 1.0;
                if (volume != 1.0) ippsMulC_32f_I(float(volume), hostOutputs[b * stride + c], n);
            }
        return;
    }
    if (!UsesStereoStages()) return;
    for (int32_t b = 0; b < outputBuses; b++) {
        float** pair = &stageOutputs[size_t(b * stride)];
        switch (mode) {
        case YChannelModes::kLeft:
        case YChannelModes::kLeftZeroRight:
        case YChannelModes::kRight:
        case YChannelModes::kRightZeroLeft:
        case YChannelModes::kMono:
        case YChannelModes::kStereo:
            PassSecondChannel(b, inputs, pair[1], n, host);
            host.ProcessBypassed(pair[1], n, 1);
            break;
        case YChannelModes::kMonoZeroStereo:
        case YChannelModes::kStereoZeroMono:
            // In these modes the unwanted part is dropped here, so the decoding below builds both
            // outputs from the processed part alone.
            ippsZero_32f(pair[1], n);
            host.ProcessBypassed(pair[1], n, 1);
            break;
        default:
            break;
        }
        // The swap has to precede the decoding, which expects mid in slot 0 and side in slot 1.
        if (YChannelModesDetail::SwapsPair(mode)) YChannelModesDetail::SwapSlots(pair);
        if (YChannelModesDetail::EncodesMidSide(mode)) VecFromMidSide(pair[0], pair[1], pair[0], pair[1], n);
    }
    // The input pointers return to their order as well; TransformInputs swapped them only when
    // there were inputs.
    if (YChannelModesDetail::SwapsPair(mode) && hostInputs)
        for (int32_t b = 0; b < inputBuses; b++)
            YChannelModesDetail::SwapSlots(&stageInputs[size_t(b * stride)]);
}
