#pragma once
#include <cstdint>

#include "gui/description/YEnumeration.h"
#include "parameters/YValue.h"

// A value that is one item of a fixed list of names (YEnumeration): the
// index is the value, the item's name its text. Empty texts and names that
// are not in the list give the list's fallback, silently, wherever a text is
// read. Every index that reaches the value is held to the list, so the texts
// never read past it.
// Threads: the GUI thread.
class YNamedValue : public YValueBase {
public:
    // Index 0, default index the list's fallback, id "value".
    explicit YNamedValue(const YEnumeration& names) noexcept;

    const YEnumeration& GetNames() const noexcept { return names; }
    int32_t GetIndex() const noexcept { return cell.Get(); }
    int32_t GetDefaultIndex() const noexcept { return defaultIndex; }
    bool IsSet() const noexcept { return cell.IsSet(); }
    void ClearSet() noexcept { cell.ClearSet(); }

    // The name; the stored form.
    YString GetText() const override { return GetDisplayText(); }
    // The name lookup, then Clamp.
    void SetText(const YString& text) override;
    bool ResetToDefault() override;
    bool IsDefault() const override { return cell.Get() == defaultIndex; }
    // "id", then "default" (the default and the index) and "value" (the
    // index, and the default too when "default" is absent), each a name.
    void LoadAttributes(YXMLItem& item) override;
    const YTextInputFilter& GetInputFilter() const override { return YTextInputFilter::AnyText(); }
    YString GetLabelText() const override { return GetDisplayText(); }
    // The name at the index, referring to the static name.
    YString GetDisplayText() const override { return names.GetNameText(cell.Get()); }
    YLabelRef GetLabel() const override;
    // The name lookup; returns whether the index changed.
    bool ParseDisplayText(const YString& text) override;
    void CreateEditPanel(YControl*) override {}
    // An index outside the list moves to its nearer end (and is marked set).
    void Clamp() override;
    // Moves by count items; the shift is not used.
    bool Increment(int32_t count, int32_t shift) override;
    // Moves by max(1, |delta| / 4) items in the direction of delta.
    bool StepBy(int32_t delta) override;
    bool SetFromPeriod(double) override { return false; }
    double ShapeToNormalized(double y) const override { return y; }
    double ShapeFromNormalized(double x) const override { return x; }
    void ShapeFromNormalizedArray(double*, int) const override {}
    void ShapeFromNormalizedArrayFloat(float*, int) const override {}
    double ValueToNormalized(double) const override { return 0; }
    // index / (count - 1).
    double GetNormalized() const override;
    double GetSteppedNormalized() const override { return GetNormalized(); }
    // Item rint(count x - 0.5) held to the list, halves to even.
    bool SetNormalized(double x) override;
    YString NormalizedToDisplayText(double x) const override;
    YLabelRef NormalizedToLabel(double x) const override;
    double DisplayTextToNormalized(const YString& text) const override;
    double GetOriginNormalized() const override { return 0; }
    int32_t GetStepCount() const override { return names.GetCount(); }
    // The name of item index; an empty label outside the list.
    YLabelRef GetStepLabel(int32_t index) const override;
    // Selects item index, held to the list.
    bool SelectStep(int32_t index) override;

    // The item that SetNormalized selects for x.
    int32_t NormalizedToIndex(double x) const noexcept;

private:
    // Writes the index and marks it set; returns whether it changed.
    bool Assign(int32_t index) noexcept;
    // Index plus offset, saturated to the 32-bit range, then Clamp.
    bool Move(int64_t offset) noexcept;
    int32_t LastIndex() const noexcept { return names.GetCount() - 1; }

    const YEnumeration& names;
    YValueCell<int32_t> cell;
    int32_t defaultIndex;
};

// The named value of one list: the value kinds of GUI descriptions.
template <const YEnumeration& (*Names)() noexcept> class YNamedValueOf : public YNamedValue {
public:
    YNamedValueOf() noexcept : YNamedValue(Names()) {}
};

using YStandardIconValue = YNamedValueOf<YEnumerations::StandardIcons>;
using YStandardBitmapValue = YNamedValueOf<YEnumerations::StandardBitmaps>;
using YStandardCursorValue = YNamedValueOf<YEnumerations::StandardCursors>;
using YStandardFontValue = YNamedValueOf<YEnumerations::StandardFonts>;
using YStandardColorValue = YNamedValueOf<YEnumerations::StandardColors>;
using YHorizontalObjectLayoutValue = YNamedValueOf<YEnumerations::HorizontalObjectLayouts>;
using YVerticalObjectLayoutValue = YNamedValueOf<YEnumerations::VerticalObjectLayouts>;
using YLanguageValue = YNamedValueOf<YEnumerations::Languages>;
using YCountryValue = YNamedValueOf<YEnumerations::Countries>;
using YThreadPriorityValue = YNamedValueOf<YEnumerations::ThreadPriorities>;
using YControlTypeValue = YNamedValueOf<YEnumerations::ControlTypes>;
using YCaptionTypeValue = YNamedValueOf<YEnumerations::CaptionTypes>;
using YModalValue = YNamedValueOf<YEnumerations::ModalValues>;
using YCheckBoxStateValue = YNamedValueOf<YEnumerations::CheckBoxStates>;
