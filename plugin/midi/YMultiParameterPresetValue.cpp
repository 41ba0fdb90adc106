/*
 * Writes a multiparameter's normalized value into one attribute of an XML item, reads it back, and
 * draws random values for it. Saving and loading share one key and one storable switch, so a value
 * is looked up under the name it was written with. Loading and randomizing both assign the value
 * first and push it to the links last, so the links see the final value.
 */
#include "plugin/midi/YMultiParameterPresetValue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/YRandom.h"
#include "io/xml/YXMLItem.h"
#include "plugin/midi/YMultiParameter.h"

namespace {

// The attribute of a multiparameter's preset value: its number from 1.
YHashedString PresetValueKey(int32_t index) {
    // Widened to 64 bits before the addition, so the largest index cannot overflow; index 0 gives
    // the key "1".
    return YHashedString::Copied(YString::FromInteger(int64_t(index) + 1).ToUtf8().c_str());
}

} // namespace

bool YMultiParameterPresetValue::IsStorable(bool presetManager) const noexcept {
    const YMultiParameter::Presentation& presentation = multi.GetPresentation();
    return presetManager ? presentation.storableInPresets : presentation.storable;
}

void YMultiParameterPresetValue::Save(YXMLItem& item, bool presetManager) const {
    if (!IsStorable(presetManager)) return;
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", multi.Controls().GetValueNormalizedStepped());
    YVariant value;
    value.SetText(YString::ConstructAnsi(text));
    item.SetAttribute(PresetValueKey(multi.GetIndex()), value);
}

void YMultiParameterPresetValue::Load(YXMLItem& item, double* values, bool presetManager) {
    // The lock is a pointer to a flag kept elsewhere and read afresh at each load, so that flag
    // must outlive its use here.
    if (lock && *lock) return;
    if (!IsStorable(presetManager)) return;
    YMultiParameterControls& controls = multi.Controls();
    YMultiValueParameter& value = controls.GetValueParameter();
    const YXMLAttribute* stored = item.FindAttribute(PresetValueKey(multi.GetIndex()));
    const double read = stored ? stored->GetValue().GetString().ToReal() : 0.0;
    // A value that is not a number counts as missing; one beyond 0 to 1 (a
    // damaged file) is held to it before it becomes a position.
    if (stored && std::isfinite(read)) {
        const double position = std::clamp(read, 0.0, 1.0);
        value.SetNormalized(position);
        value.SetNormalizedChecked(position);
    } else {
        controls.AssignValue(value.Member().GetDefault());
    }
    // The array needs more than GetIndex() entries. It receives the stepped value, which can
    // differ from the position read.
    if (values) values[multi.GetIndex()] = controls.GetValueNormalizedStepped();
    if (!(multi.GetMode() == YMultiParameter::kTrigger && multi.IsRandomizer()))
        multi.ApplyToLinks(false, true);
}

void YMultiParameterPresetValue::Randomize(bool small) {
    if (!randomizable) return;
    // One draw: a step of -0.1 <= s < 0.1, or a value 0 <= v < 1.
    const double r = double(GlobalRandom.NextUInt());
    YMultiValueParameter& value = multi.GetValueParameter();
    // The first factor is 0.2 / 2^32, the second 1 / 2^32. A draw of 2^31 thus gives a small step
    // of 0, or the plain value 0.5.
    const double v =
        small ? std::max(0.0, std::min(1.0, value.GetCurrentValue() + r * 4.656612874161595e-11 - 0.1))
              : r * 2.3283064370807974e-10;
    multi.Controls().AssignValue(v);
    multi.Refresh();
    value.PostChange();
    multi.ApplyToLinks(true, true);
}
