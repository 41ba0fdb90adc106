/*
 * Saves and loads the two kinds of controller through shared helpers, with the direction taken
 * from the store. "Enabled" comes first, then the parameter name, which decides whether anything
 * else is stored at all. The remaining settings follow one by one; on a load, the integers are
 * clamped before they reach a parameter that selects or sets by them. The note controller's mode
 * is kept as text and has its own rules for missing and unknown values.
 */
#include "plugin/midi/YControllerStore.h"

#include <algorithm>

#include "io/xml/YXMLItem.h"
#include "parameters/YStore.h"
#include "plugin/core/YHostParameterTable.h"
#include "plugin/midi/YMIDIController.h"
#include "plugin/midi/YMIDINoteController.h"
#include "plugin/midi/YValueStore.h"

namespace {

YString ControllerKey(const char* key) {
    return YString::ConstructAnsi(key);
}

void StoreSwitch(YXMLStore& store, const char* key, YBoolParameter& parameter) {
    bool on = parameter.IsOn();
    StoreBoolValue(store, ControllerKey(key), on, false);
    if (!store.IsWriting()) parameter.SetOn(on);
}

// The clamp applies to loaded values only; a save writes value as it stands. With low 0 and high
// 16 a loaded 20 becomes 16.
void StoreBounded(YXMLStore& store, const char* key, int32_t& value, int32_t defaultValue, int32_t low,
                  int32_t high) {
    StoreIntValue(store, ControllerKey(key), value, defaultValue);
    if (!store.IsWriting()) value = std::clamp(value, low, high);
}

// "ParameterName": false when the controller has none (then, reading, reset
// is called and nothing more is read).
template <typename Controller>
bool StoreName(Controller& controller, YXMLStore& store, YHostParameterTable& table) {
    const YHashedString key("ParameterName");
    if (store.IsWriting()) {
        if (controller.parameterName.IsEmpty()) return false;
        YVariant text;
        text.SetText(controller.parameterName);
        store.item->SetAttribute(key, text);
        return true;
    }
    YString name = store.item->GetAttributeText(key, YString());
    if (name.IsEmpty()) {
        // The caller has already loaded "Enabled" by now, so Reset has the last word on whatever
        // it sets.
        controller.Reset();
        return false;
    }
    YString current;
    controller.targetIndex = table.FindReplacementParameter(name, &current);
    // When the table finds no row, the stored name is kept with a negative targetIndex, so the
    // next save writes the same name again. When it finds one, the table's current name replaces
    // the stored one, unless that name is empty.
    controller.parameterName = controller.targetIndex >= 0 && !current.IsEmpty() ? current : name;
    return true;
}

} // namespace

void StoreMIDIController(YMIDIController& c, YXMLStore& store, YHostParameterTable& table) {
    if (!store.item) return;
    const bool reading = !store.IsWriting();
    StoreSwitch(store, "Enabled", c.enabled);
    // A controller without a name saves nothing beyond "Enabled".
    if (!StoreName(c, store, table)) return;
    StoreRealValue(store, ControllerKey("Value"), c.value, 0);
    StoreRealValue(store, ControllerKey("MaxValue"), c.maxValue, 1);
    StoreRealValue(store, ControllerKey("Range"), c.range, 1);
    StoreSwitch(store, "Invert", c.invert);
    StoreBounded(store, "Channel", c.channel, 0, 0, 16);
    // The source lives in a parameter, so a local copy goes through the store and is selected only
    // on a load, once it is a valid index.
    int32_t source = c.controller.GetIndex();
    StoreBounded(store, "Controller", source, 1, 0, YMIDIController::kSourceCount - 1);
    if (reading) c.controller.Member().SelectStep(source);
    StoreBounded(store, "FullRange", c.fullRange, YMIDIController::kValueToMaxValue, 0,
                 YMIDIController::kValueToMaxValue);
    StoreBoolValue(store, ControllerKey("Interpolated"), c.interpolated, true);
    StoreBoolValue(store, ControllerKey("Trigger"), c.trigger, false);
    StoreBoolValue(store, ControllerKey("Toggle"), c.toggle, false);
}

void StoreMIDINoteController(YMIDINoteController& c, YXMLStore& store, YHostParameterTable& table) {
    if (!store.item) return;
    const bool reading = !store.IsWriting();
    StoreSwitch(store, "Enabled", c.enabled);
    if (!StoreName(c, store, table)) return;
    StoreRealValue(store, ControllerKey("Value"), c.value, 0);
    StoreRealValue(store, ControllerKey("MaxValue"), c.maxValue, 1);
    int32_t shift = c.shift.GetValue();
    // The limits come from the parameter itself, so a change of its range also changes what a load
    // accepts.
    StoreBounded(store, "Shift", shift, 0, c.shift.Member().GetMin(), c.shift.Member().GetMax());
    if (reading) c.shift.Member().SetValue(shift);
    const YHashedString modeKey("Mode");
    if (!reading) {
        // Written on every save, whatever the mode: a missing attribute would load as
        // kLogarithmic, not as the mode in use.
        YVariant text;
        text.SetText(YString::ConstructAnsi(YMIDINoteController::ModeText(c.mode)));
        store.item->SetAttribute(modeKey, text);
    } else if (!store.item->HasAttribute(modeKey)) {
        c.mode = YMIDINoteController::kLogarithmic;
    } else {
        const YString text = store.item->GetAttributeText(modeKey, YString());
        // Stands when the text matches none of the known modes, so an unknown text gives kKey
        // while a missing attribute gives kLogarithmic.
        c.mode = YMIDINoteController::kKey;
        for (int32_t m = 0; m < YMIDINoteController::kModeCount; ++m) {
            const YString name = YString::ConstructAnsi(YMIDINoteController::ModeText(m));
            // The length test keeps a mode whose text merely begins with the stored text from
            // matching; case is ignored.
            if (name.Length() == text.Length() && name.CompareNoCase(0, text, 0, text.Length()) == 0)
                c.mode = m;
        }
    }
    // Checked after "Mode" and so overrides it. A save here does not write this attribute; true
    // gives kLogarithmic and false kLinear.
    if (reading && store.item->HasAttribute(YHashedString("Logarithmic")))
        c.mode = store.item->GetAttribute().GetBool() ? YMIDINoteController::kLogarithmic
                                                      : YMIDINoteController::kLinear;
    StoreBounded(store, "Channel", c.channel, 0, 0, 16);
    StoreBounded(store, "Note", c.note, 48, 0, 127);
    StoreBounded(store, "NoteMin", c.noteMin, 0, 0, 127);
    StoreBounded(store, "NoteMax", c.noteMax, 127, 0, 127);
    StoreBoolValue(store, ControllerKey("FONR"), c.fonr, false);
}
