#pragma once
#include <cstdint>

class YAutomatable;
class YMultiParameter;

// A control whose selected item shows a multiparameter's value (a switcher,
// a selector, a group of check boxes).
class YMultiParameterSelector {
public:
    virtual ~YMultiParameterSelector() = default;
    virtual int32_t GetSelectedIndex() const = 0;
    // Shows the index (only when it differs) and refreshes.
    virtual void ShowSelectedIndex(int32_t index) = 0;
};

// The controls that show one multiparameter, as the multiparameter drives
// them; the editor implements it (editor/YMultiParameterControlSet) and
// owns the controls.
// Threads: the UI thread.
class YMultiParameterControlView {
public:
    virtual bool HasControls() const = 0;
    // Enables and shows or hides every control; true when a control's
    // visibility changed.
    virtual bool Follow(bool enabled, bool visible) = 0;
    // After a visibility change: the panel that holds the controls lays
    // itself out again.
    virtual void LayOutPanel() = 0;
    // Lets go of the controls.
    virtual void Forget() = 0;

protected:
    ~YMultiParameterControlView() = default;
};

// What the editor set up for one multiparameter: its controls, filled by the
// editor when it builds its contents, kept in step with the multiparameter's
// state by YMultiParameter::UpdateControls, forgotten by DetachControls.
// Threads: the UI thread.
struct YMultiParameterEditorControls {
    // The editor's controls, or null.
    YMultiParameterControlView* view = nullptr;
    // One of the controls, or null.
    YMultiParameterSelector* selector = nullptr;
    // The selector's number of items.
    int32_t selectorItemCount = 0;
    // Whose value (at least 0.5) enables this multiparameter, or null.
    YMultiParameter* enabling = nullptr;
    // The controls hide while the plug-in is bypassed.
    bool hideOnBypass = false;
    // The "Title enable button" multiparameter whose group this one is in
    // (set by the editor when it loads its description), or null.
    YMultiParameter* groupLeader = nullptr;
    // The other axis of the editor's XY pad that shows this multiparameter
    // (the partner's value parameter), or null.
    YAutomatable* xyPartner = nullptr;
    // The preset lock that an editor's lock switch of this multiparameter
    // sets (a byte, which the switch's value edits in place); the
    // multiparameters it lists keep presets away while it is not 0.
    int8_t presetLock = 0;

    // The selector's item for a value: for banks, nearest(span x value)
    // brought into 0 .. bankCount - 1 (span is the bank count when cyclic,
    // else one less); else nearest((itemCount - 1) x quantised). -1 when
    // there is nothing to select (fewer than one bank or item).
    static int32_t SelectorIndex(bool banks, int32_t bankCount, bool cyclic, double value, int32_t itemCount,
                                 double quantised) noexcept;
};
