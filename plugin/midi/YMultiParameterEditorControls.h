#pragma once
#include <cstdint>
#include <vector>

#include "gui/controls/YValueBarPainter.h"

class YAutomatable;
class YControl;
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

// The editor's controls of one multiparameter: filled by the editor when it
// builds its contents, kept in step with the multiparameter's state by
// YMultiParameter::UpdateControls, forgotten by DetachControls. The
// controls belong to the editor.
// Threads: the UI thread.
struct YMultiParameterEditorControls {
    std::vector<YControl*> attached;
    // One of the attached controls, or null.
    YMultiParameterSelector* selector = nullptr;
    // The selector's number of items.
    int32_t selectorItemCount = 0;
    // Whose value (at least 0.5) enables this multiparameter, or null.
    YMultiParameter* enabling = nullptr;
    // The editor panel that holds the controls, or null.
    YControl* panel = nullptr;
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
    // The value as the editor's meters draw it, with the colours their
    // description gives: the first bar for most meters, the second (hanging
    // from the top) for the "Meter down" modes. Both read the Value
    // parameter's current value, which the Meter kind moves on the audio thread.
    YValueBarPainter meterBars[2] = {YValueBarPainter(8.0 / 9.0), YValueBarPainter(0.5, true)};

    // The selector's item for a value: for banks, nearest(span x value)
    // brought into 0 .. bankCount - 1 (span is the bank count when cyclic,
    // else one less); else nearest((itemCount - 1) x quantised). -1 when
    // there is nothing to select (fewer than one bank or item).
    static int32_t SelectorIndex(bool banks, int32_t bankCount, bool cyclic, double value, int32_t itemCount,
                                 double quantised) noexcept;
};
