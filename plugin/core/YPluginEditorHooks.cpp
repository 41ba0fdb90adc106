/*
 * Each block's samples or levels climb the chain of parents, one virtual call per plug-in, so an
 * ancestor can override what happens to them. Samples are also copied into the plug-in's own
 * display buffers on the way, while levels are only passed on. SetDisplayFeed must have sized
 * those buffers before samples are kept here.
 */
#include "plugin/core/YPluginEditorHooks.h"

#include <algorithm>
#include <cstring>

#include "plugin/core/YAudioPlugin.h"
#include "runtime/YLock.h"

YAudioPlugin& YPluginEditorHooks::Self() noexcept {
    return static_cast<YAudioPlugin&>(*this);
}

void YPluginEditorHooks::ForwardDisplaySamples(YAudioPlugin*, const float* const* buffers,
                                               int32_t channelCount, int32_t count) noexcept {
    if (count < 0) return;
    YDisplaySamples& display = displaySamples;
    const int32_t shared = std::min(display.GetChannelCount(), std::max(channelCount, 0));
    if (display.GetChannelCount() > 0) {
        // The limit applies only with display channels; a plug-in without them passes a block of
        // any length on.
        if (count > display.GetCapacity()) return;
        for (int32_t c = 0; c < shared; ++c) {
            float* target = display.WriteChannel(c);
            const float* from = buffers ? buffers[c] : nullptr;
            if (from)
                std::memcpy(target, from, sizeof(float) * size_t(count));
            else
                std::fill_n(target, count, 0.0f);
        }
        display.Publish(count);
    }
    YAudioPlugin& self = Self();
    if (YAudioPlugin* parent = self.GetParent())
        parent->ForwardDisplaySamples(&self, buffers, channelCount, count);
}

void YPluginEditorHooks::ForwardDisplayLevels(YAudioPlugin*, const float* const* levels, int32_t channelCount,
                                              int32_t count) noexcept {
    YAudioPlugin& self = Self();
    YAudioPlugin* parent = self.GetParent();
    if (!parent) return;
    // Held until the parent's call returns, and each plug-in on the way up tries its own lock.
    YTriedLock editor(self.Locks().GetEditorLock(), 0);
    if (!editor.Holds()) return;
    parent->ForwardDisplayLevels(&self, levels, channelCount, count);
}

void YPluginEditorHooks::SetDisplayFeed(int32_t channels, int32_t capacity) {
    YScopedLock processing(Self().Locks().GetProcessingLock());
    // Off before the buffers change, on once they are ready. The release store pairs with the
    // acquire load in IsDisplayFed, so whoever reads true also sees the finished buffers.
    displayFeed.store(false, std::memory_order_release);
    displaySamples.Setup(channels, capacity);
    displayFeed.store(channels > 0 && capacity > 0, std::memory_order_release);
}
