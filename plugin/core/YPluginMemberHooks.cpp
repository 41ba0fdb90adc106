/*
 * Default behaviour of a plug-in as a member of a larger one. Gain reduction and detector levels
 * climb from parent to parent, each step naming the current plug-in as source, and the tap signal
 * is offered to the parent. The other hooks act on the plug-in itself, through its block road or
 * its settings flag.
 */
#include "plugin/core/YPluginMemberHooks.h"

#include "plugin/core/YAudioPlugin.h"

// Valid only while every object of this class is the base part of a YAudioPlugin.
YAudioPlugin& YPluginMemberHooks::Self() noexcept {
    return static_cast<YAudioPlugin&>(*this);
}

void YPluginMemberHooks::CollectPlugins(std::vector<YAudioPlugin*>& list) {
    list.push_back(&Self());
}

void YPluginMemberHooks::FlushLatencyReport() {
    Self().GetBlockRoad().ServiceLatencyRequest();
}

void YPluginMemberHooks::StopLatencyCountdown() {
    Self().GetBlockRoad().latencyTracker.Stop();
}

void YPluginMemberHooks::DeferredReset() {
    YAudioPlugin& self = Self();
    if (self.TakeModifiedFlags(YAudioPlugin::ModifiedFlags::kSettingsChanged)) self.Reset();
}

// The sample count comes before the channel count, the reverse of ForwardDisplaySamples; both are
// int32_t, so a swap compiles silently.
void YPluginMemberHooks::PublishGainReduction(YAudioPlugin*, const float* const* gains, int32_t sampleCount,
                                              int32_t channelCount) {
    YAudioPlugin& self = Self();
    if (YAudioPlugin* parent = self.GetParent())
        parent->PublishGainReduction(&self, gains, sampleCount, channelCount);
}

void YPluginMemberHooks::PublishLevelDetector(YAudioPlugin*, const float* const* levels, int32_t sampleCount,
                                              int32_t channelCount) {
    YAudioPlugin& self = Self();
    YAudioPlugin* parent = self.GetParent();
    if (!parent) return;
    YPluginMembership& membership = self.GetMembership();
    // When the try fails the levels are dropped. After a successful one the unlock must follow the
    // parent's call on every path.
    if (!membership.TryLockPublishing()) return;
    parent->PublishLevelDetector(&self, levels, sampleCount, channelCount);
    membership.UnlockPublishing();
}

void YPluginMemberHooks::ForwardTapSignal(const float* const* buffers, int32_t sampleCount,
                                          int32_t channelCount) {
    YAudioPlugin& self = Self();
    // Unless the tap is passed, its signal does not leave this plug-in.
    if (!self.GetTapSignal().IsPassed()) return;
    if (YAudioPlugin* parent = self.GetParent())
        parent->AcceptTapSignal(&self, buffers, sampleCount, channelCount);
}
