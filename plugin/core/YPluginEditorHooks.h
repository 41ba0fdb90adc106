#pragma once
#include <atomic>
#include <cstdint>

#include "plugin/core/YDisplaySamples.h"

class YAudioPlugin;

// What the editor's life and the plug-in's displays ask of a plug-in: the
// step before its editor closes, and the display samples and levels it
// hands over after each block, to its own display buffers and on to the
// plug-in that owns it (a module to its engine). The plug-in core's bodies
// copy into the display buffers and go on to the parent; an owner that
// turns its members' blocks into meter values overrides the forwarding.
// Threads: BeforeEditorClose and SetDisplayFeed on the UI thread; the two
// forwarding operations on the audio thread inside the block (never
// allocate, wait or throw); the display samples' reading side on the GUI
// thread.
class YPluginEditorHooks {
public:
    // The editor's window is about to go (the host closes the editor), and
    // again before its contents are destroyed. Nothing in the core.
    virtual void BeforeEditorClose() {}

    // Copies count samples of each channel (buffers holds channelCount
    // pointers; a null array or pointer gives zeros) into the display
    // buffers, the channels both have, and hands the block over to their
    // reader; then calls the parent's with this plug-in as source. A block
    // longer than the buffers' capacity is not forwarded at all, nor passed
    // on. The block entry calls it after each processed block while the
    // display feed is on.
    virtual void ForwardDisplaySamples(YAudioPlugin* source, const float* const* buffers,
                                       int32_t channelCount, int32_t count) noexcept;
    // Passes a block's display levels (levels holds channelCount pointers
    // of count values) on to the parent, with this plug-in as source, when
    // the editor lock can be had without waiting; otherwise they are dropped.
    virtual void ForwardDisplayLevels(YAudioPlugin* source, const float* const* levels, int32_t channelCount,
                                      int32_t count) noexcept;

    // Display buffers of channels x capacity samples and the feed on (0
    // channels: off and no buffers). Takes the processing lock, so that no
    // block runs meanwhile.
    void SetDisplayFeed(int32_t channels, int32_t capacity);
    bool IsDisplayFed() const noexcept { return displayFeed.load(std::memory_order_acquire); }
    // The reading side is the GUI's (YDisplaySamples::TakeLatest).
    YDisplaySamples& GetDisplaySamples() noexcept { return displaySamples; }

protected:
    ~YPluginEditorHooks() = default;

private:
    YAudioPlugin& Self() noexcept;

    YDisplaySamples displaySamples;
    std::atomic<bool> displayFeed{false};
};
