#pragma once
#include <atomic>
#include <cstdint>

#include "plugin/core/YUndoHistory.h"

class YAudioPluginBase;

// The gesture of a control that edits a parameter, passed with the
// parameter's touch event: begin, end, or a request for the parameter menu
// with the modifier keys held. The plug-in writes kHandled back into kind
// when it opened the menu, so the control knows not to show its own.
// Threads: the thread that fires the touch event (the UI thread).
struct YTouchGesture {
    static constexpr int32_t kBegin = 0;
    static constexpr int32_t kEnd = 3;
    static constexpr int32_t kMenuRequest = 4;
    // The release of the button whose press was a handled menu request.
    static constexpr int32_t kMenuRelease = 5;
    static constexpr int32_t kHandled = -1;
    static constexpr uint8_t kControl = 0x10;
    static constexpr uint8_t kAlt = 0x20;
    static constexpr uint8_t kShift = 0x40;

    // The requesting control or position, passed on to the menu.
    void* requester = nullptr;
    // Written back through the event's const record when the menu opened.
    mutable int32_t kind = kBegin;
    uint8_t modifiers = 0;
    // A menu request's button (1 right, 2 middle) and the pointer in the
    // editor window, where a host's menu opens.
    uint8_t button = 1;
    int32_t x = 0, y = 0;
    // A control with a parameter menu of its own asks only the host.
    bool hostOnly = false;
};

// The time after the last processed block within which edited values still
// go through the parameter ramps; later ones apply at once, since no block
// would move the ramp.
constexpr uint32_t kEditRampWindowMilliseconds = 1025;
// Smallest change of a normalized value that reaches the host or the undo history.
constexpr double kAutomationThreshold = 1e-8;

// Host automation on the plug-in side: reporting changed values to the host
// interface with the echo counter and the undo record, what the host table's
// entries do with gestures, undo points and edited values, controller values
// through the ramps, and the plug-in as the client of its undo history with
// the states of the editor's undo and redo buttons.
// Threads: the entries' handlers run on the thread that fires the
// parameter's event (the UI thread for edits and gestures, the audio thread
// for controller values and modulators); the echo counter is atomic; the
// undo client's operations are YUndoClient's.
class YPluginAutomation : public YUndoClient {
public:
    explicit YPluginAutomation(YAudioPluginBase& plugin);
    YPluginAutomation(const YPluginAutomation&) = delete;
    YPluginAutomation& operator=(const YPluginAutomation&) = delete;

    // The steps of YAudioPluginBase::AutomateParameter: send a changed value
    // to the host and record it for undo. Any thread that changes a value.
    void AutomateParameter(int32_t index, double value);
    // The touch handler of an entry: the host's gesture, then the plug-in's
    // touch, release or parameter menu.
    void TouchAutomation(int32_t index, const YTouchGesture* gesture);
    // The automation-and-undo handler of an entry's undoPoint event.
    void RecordUndoPoint(int32_t index);
    // The edited-value handler of an entry's applyEdit event.
    void ApplyEditedValue(int32_t index);
    // A value that a controller gives (MIDI controller, note controller,
    // multiparameter link): through the ramps while blocks run, else at once.
    // Threads: the audio thread or the UI thread.
    void SetParameterByController(int32_t index, double value);
    // Raised while a value is sent to the host, so that a host calling back
    // with it is not echoed. Never negative after an update.
    std::atomic<int32_t>& EchoCounter() noexcept { return echoCounter; }
    // The states of the editor's undo and redo buttons, kept for an editor
    // that opens later.
    bool IsUndoEnabled() const noexcept { return undoButtonEnabled.load(); }
    bool IsRedoEnabled() const noexcept { return redoButtonEnabled.load(); }

    // YUndoClient.
    int32_t GetUndoEntryCount() const override;
    YAutomatable* GetUndoParameter(int32_t index) const override;
    double GetUndoLastValue(int32_t index) const override;
    void SetUndoLastValue(int32_t index, double value) override;
    void SendUndoAutomation(int32_t index, double value) override;
    void StoreUndoSettings(YXMLStore& store) override;
    YLock& GetUndoProcessingLock() override;
    YLock& GetUndoRampLock() override;
    void ApplyPendingEditorSize() override;
    void SetUndoButtonsEnabled(bool undoEnabled, bool redoEnabled) override;
    uint32_t GetUndoClock() const override;

    // Undo and redo; the suppression counter is 1 until Initialize finds no parent.
    YPluginUndo& GetUndo() noexcept { return undo; }

private:
    YAudioPluginBase& plugin;
    std::atomic<int32_t> echoCounter{0};
    std::atomic<bool> undoButtonEnabled{false};
    std::atomic<bool> redoButtonEnabled{false};
    // Last, so that it is made after the client state it reports to.
    YPluginUndo undo{*this};
};
