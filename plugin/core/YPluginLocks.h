#pragma once
#include <memory>

#include "runtime/YLock.h"

// The locks of a plug-in: the parameter lock, which guards the host table and host value changes; the
// processing lock, held while a block is processed and while the state changes; the ramp lock, which guards
// the parameter ramps and the pending MIDI queue; and the editor lock (the display lock), held while the
// editor window is destroyed or the editor reads meters, and only tried by a block, which feeds its meters
// and outputs only when one try gets it. The processing and ramp locks start as critical sections, become
// reader/writer locks with owner re-entry when the plug-in asks for them, and are its parent's in a child.
// The editor lock is never waited for on the audio thread.
// Lock order everywhere: parameter lock, processing lock, ramp lock.
// Threads: made and rewired on the UI thread before blocks run; the locks
// themselves are taken on any thread.
class YPluginLocks {
public:
    YPluginLocks();
    YPluginLocks(const YPluginLocks&) = delete;
    YPluginLocks& operator=(const YPluginLocks&) = delete;
    ~YPluginLocks();

    // Replaces the processing and ramp locks by reader/writer locks with
    // owner re-entry. UI thread, before the locks are in use.
    void CreateLocks();
    // Uses the processing and ramp locks of other (a child uses its
    // parent's). UI thread, before the locks are in use.
    void ShareProcessingLocks(const YPluginLocks& other) noexcept;

    YCriticalSection& GetParameterLock() noexcept { return parameterLock; }
    YLock& GetProcessingLock() const noexcept { return *processingLock; }
    YLock& GetRampLock() const noexcept { return *rampLock; }
    YCriticalSection& GetEditorLock() noexcept { return editorLock; }
    // Held by a host interface across each of its host's UI-thread calls;
    // work that the plug-ins' worker does in their place only tries it.
    // Never taken on the audio thread. Order: before the parameter lock.
    YCriticalSection& GetHostCallLock() noexcept { return hostCallLock; }

private:
    YCriticalSection parameterLock;
    YCriticalSection editorLock;
    YCriticalSection hostCallLock;
    std::unique_ptr<YCriticalSection> ownRampSection;
    std::unique_ptr<YCriticalSection> ownProcessingSection;
    std::unique_ptr<YRWLock> ownRampRW;
    std::unique_ptr<YRWLock> ownProcessingRW;
    YLock* rampLock = nullptr;
    YLock* processingLock = nullptr;
};
