/*
 * Runs the utility's stages over a block in place, after the gain stage has moved the inputs into
 * the outputs. Each part owns its parameters and state; this class fixes their order and passes
 * them the channel count and sample rate. A block that lacks delay room or takes a new expression
 * raises an update request, and ProcessUpdate does the allocating and freeing outside the audio
 * thread.
 */
#include "modules/companions/YUtility.h"

#include <algorithm>
#include <climits>

#include "modules/companions/YSampleGuard.h"
#include "modules/companions/YUtilitySetup.h"
#include "runtime/YLock.h"

YUtility::YUtility(const YModuleDescription* description) : YAudioPlugin(description) {
    SetNames(YUtilitySetup::Text("YUtility"), YUtilitySetup::Text("Tools"));
    options.multiParameterCount = 0;
}

YAudioPlugin* YUtility::Create(const YModuleDescription* description) {
    auto* module = new YUtility(description);
    // Set here and not in the constructor, so a YUtility constructed directly does not get the
    // flag from this class.
    module->GetOptions().kindFlags1 |= YPluginOptions::Kind1::kModule;
    return module;
}

void YUtility::CreateParameters() {
    YAudioPlugin::CreateParameters();
    // The sections in the order hosts number their parameters.
    YUtilitySetup setup(*this);
    // The channels and filters parts are each called twice because their sections are not adjacent
    // in the numbering; merging the calls would shift every later parameter.
    channels.CreateBasic(setup);
    filters.CreateDCBlocker(setup);
    delay.Create(setup);
    filters.CreateDetectors(setup);
    math.Create(setup);
    expression.Create(setup);
    channels.CreateCoder(setup);
}

void YUtility::PrepareProcessing() {
    YAudioPlugin::PrepareProcessing();
    // At least one channel is prepared, even when the configuration reports none.
    const int32_t count = std::max(configuration.processingChannelCount, int32_t(1));
    const double rate = configuration.processingSampleRate;
    delay.Prepare(count, rate);
    filters.Prepare(count);
    expression.Prepare(count, rate);
    math.Start();
}

void YUtility::ProcessUpdate() {
    YAudioPlugin::ProcessUpdate();
    expression.CollectRetired();
    const int32_t wanted = delay.MissingRoom();
    // The usual update ends here, so the three locks are taken only when a block has found the
    // delay storage too short.
    if (wanted <= 0) return;
    YScopedLock parameters(GetTopLevel().Locks().GetParameterLock());
    YScopedLock processing(locks.GetProcessingLock(), true, 1);
    YScopedLock ramp(locks.GetRampLock(), true, 1);
    delay.Reserve(wanted);
}

void YUtility::ProcessBasicPlugin(float* const* inputs, float* const* outputs, int32_t n) {
    if (n <= 0) return;
    YBlockGain& g = GetBlockGain();
    const bool playing = (GetTransport().GetInfo().flags & YTransportInfo::kPlaying) != 0;
    // A silenced block returns before any stage runs, so the delay line, the filters and the
    // expression do not advance and later carry on from the state they had.
    if (channels.IsSilenced(playing, configuration.IsRenderingOffline())) {
        g.ClearChannels(outputs, n);
        return;
    }
    const int32_t count = std::min(configuration.processingChannelCount, int32_t(delay.ChannelCount()));
    if (count <= 0) {
        g.CopyChannels(inputs, outputs, n);
        return;
    }
    const double rate = configuration.processingSampleRate;
    float* left = outputs[0];
    float* right = count >= 2 ? outputs[1] : nullptr;
    // The stages in their order, each switched by its section.
    channels.ApplyGains(g, inputs, outputs, count, n);
    bool tooShort = false;
    const int32_t length = delay.Plan(count, rate, tooShort);
    // The delay never grows here: a length beyond the storage waits for ProcessUpdate.
    if (tooShort) Events().updateRequests.Raise(YPluginUpdateRequests::kUpdateSettings);
    filters.ProcessDCBlocker(outputs, count, n);
    channels.InvertAndSwap(left, right, n);
    if (length >= 1) delay.Process(outputs, count, n);
    filters.ProcessDetectors(outputs, count, n, rate);
    math.Process(outputs, count, n);
    // Taking a new expression leaves the replaced one to be freed; the request brings
    // ProcessUpdate round to collect it on the UI thread.
    if (expression.TakeNewest()) Events().updateRequests.Raise(YPluginUpdateRequests::kUpdateSettings);
    expression.Process(outputs, count, n);
    if (count == 2) channels.Code(left, right, n);
    // This comes after the last stage, so a non-finite sample from the math or the expression is
    // caught as well.
    for (int32_t c = 0; c < count; ++c) ZeroNonFinite(outputs[c], n);
}

int32_t YUtility::GetProcessingLatency() {
    return delay.Latency(configuration.processingSampleRate);
}

int32_t YUtility::GetTailLength() {
    if (expression.RingsForever()) return -1;
    const double rate = configuration.processingSampleRate;
    // The sum is capped before narrowing: a tail of 3000000000 samples is reported as 2147483647,
    // not as a negative number, which would read like the endless case above.
    const int64_t tail = delay.TailLength() + filters.TailLength(rate);
    return int32_t(std::min<int64_t>(tail, INT32_MAX));
}
