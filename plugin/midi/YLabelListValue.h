#pragma once
#include <cstdint>
#include <vector>

#include "core/YLabelRef.h"
#include "core/YString.h"

// The value that a discrete control (selector, switcher, check-boxes) of a
// multiparameter edits: an index into the list of labels that the control
// owns and the multiparameter filled (YMultiParameter::BuildItemList).
// Texts are compared without regard to case and accents.
// Threads: the UI thread.
class YLabelListValue {
public:
    // labels is not owned and outlives the value.
    YLabelListValue(const std::vector<YLabelRef>* labels, int32_t currentIndex, int32_t defaultIndex);

    int32_t GetItemCount() const noexcept { return count; }
    int32_t GetIndex() const noexcept { return index; }
    int32_t GetDefaultIndex() const noexcept { return defaultIndex; }
    bool IsSet() const noexcept { return set; }

    // The current item's text; empty without items.
    YString GetText() const;
    // The current item's label; an empty label without items.
    YLabelRef GetLabel() const;
    // Selects the first item with the text; false when none has it or the
    // index stayed.
    bool SetText(const YString& text);
    // The item at x (0..1): index x * count - 0.5 rounded, held to the list.
    YLabelRef GetLabelAt(double x) const;
    YString GetTextAt(double x) const { return GetLabelAt(x).GetText(); }
    // i / (count - 1) for the first item i with the text; 0 when none has
    // it and for a one-item list.
    double TextToNormalized(const YString& text) const;
    // Item i of 0 .. count - 1.
    YLabelRef GetLabelAtIndex(int32_t i) const;

private:
    int32_t Find(const YString& text) const;

    int32_t count;
    int32_t defaultIndex;
    int32_t index;
    bool set = true;
    const std::vector<YLabelRef>* labels;
};
