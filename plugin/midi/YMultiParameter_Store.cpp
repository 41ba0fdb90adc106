/*
 * Moves the settings of multiparameters between memory and XML attributes, with one function
 * serving both directions and branching on store.IsWriting(). The small helpers handle single
 * values; the larger ones group settings that depend on each other and run in a fixed order, since
 * the kind decides what is stored after it. YMultiParameterList::Store goes over its elements
 * twice: first their settings, then their links, whose bank values need the kind and bank count
 * already loaded. On reading, a failure among the links is held back until the remaining elements
 * and the closing updates are done, then thrown on.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "core/YColor.h"
#include "core/YHashedString.h"
#include "core/YKeywordTable.h"
#include "io/xml/YXMLBinaryValue.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YStore.h"
#include "plugin/midi/YMultiParameter.h"
#include "plugin/midi/YValueStore.h"

namespace YMultiParameterStoreDetail {

// The position of a text is the number the code works with, and the text is what goes into the
// XML. Changing a text makes earlier saves read as position 0, and inserting one in the middle
// shifts the numbers after it away from the mode constants.
const char* const kModeNames[] = {"Normal", "Switch", "Trigger", "Banks", "Meter"};
// Positions matter here too: "By bank number" is 7, which the item list code tests as a plain
// number, and "Expression" is 9, the last.
const char* const kValueModeNames[] = {"Percents",
                                       "Percents (-100% to 100%)",
                                       "By first parameter",
                                       "By bank name",
                                       "By bank names with percents",
                                       "By bank name interpolated",
                                       "By bank name interpolated log",
                                       "By bank number",
                                       "By bank number and name",
                                       "Expression"};
// Counted from 0, the list modes run from "Check-boxes" at 9 to "Selector (big)" at 15, the XY
// pads start at 18, and the two order modes are 31 and 32. StoreEditorMode and the text code use
// these numbers directly, so a new mode belongs at the end.
const char* const kEditorModeNames[] = {"Normal",
                                        "Big",
                                        "Button",
                                        "Button (label next to it)",
                                        "Button (label aligned)",
                                        "Slider",
                                        "Slider (label next to it)",
                                        "Slider (label aligned)",
                                        "Check-box",
                                        "Check-boxes",
                                        "Check-boxes horiz",
                                        "Check-boxes horiz below",
                                        "Switcher",
                                        "Switcher (no arrows)",
                                        "Selector",
                                        "Selector (big)",
                                        "Title button",
                                        "Title enable button",
                                        "XY-pad 1",
                                        "XY-pad 2",
                                        "XY-pad 3",
                                        "XY-pad 4",
                                        "Spacer",
                                        "Delimiter",
                                        "Meter up horizontal",
                                        "Meter down horizontal",
                                        "Meter up",
                                        "Meter down",
                                        "Bars start",
                                        "Bars start horizontal",
                                        "Bars end",
                                        "Order",
                                        "Order big"};
// "Panel 1" at position 0 is what a missing attribute means, because StoreSettings leaves out the
// panel type when it is 0.
const char* const kPanelTypeNames[] = {"Panel 1",   "Panel 2",   "Panel 3",   "Panel no title",
                                       "Control 1", "Control 2", "Control 3", "Control no title",
                                       "Display 1", "Display 2", "Display 3", "Display no title",
                                       "Edit 1",    "Edit 2",    "Edit 3",    "Edit no title",
                                       "Color",     "Rectangle", "None"};

// The sizes must equal the lengths of the arrays above. Enumeration also takes N from here as its
// upper limit, so a text added without raising the size could not be written.
YKeywordTable<5> modeTable(kModeNames);
YKeywordTable<10> valueModeTable(kValueModeNames);
YKeywordTable<33> editorModeTable(kEditorModeNames);
YKeywordTable<19> panelTypeTable(kPanelTypeNames);

// An empty text gets no attribute, and a missing attribute reads back as empty, so both directions
// agree. The trim runs after the attribute is set, and it changes the caller's text during a save
// as well.
void Text(YXMLStore& store, const char* key, YString& text, bool trim) {
    YXMLItem& item = *store.item;
    if (store.IsWriting()) {
        if (!text.IsEmpty()) {
            YVariant value;
            value.SetText(text);
            item.SetAttribute(YHashedString(key), value);
        }
    } else {
        text = item.GetAttributeText(YHashedString(key), YString());
    }
    if (trim) {
        text.TrimLeft();
        text.TrimRight();
    }
}

void Flag(YXMLStore& store, const char* key, bool& value, bool defaultValue) {
    StoreBoolValue(store, YString::ConstructAnsi(key), value, defaultValue);
}

// A value closer than 1e-10 to its default is left out and comes back as exactly the default: with
// 0.5 as default, 0.50000000001 is not written. The defaults used for reading and writing must
// therefore be the same, and changing one changes what existing saves mean.
void Real(YXMLStore& store, const char* key, double& value, double defaultValue) {
    YXMLItem& item = *store.item;
    if (store.IsWriting()) {
        if (std::abs(value - defaultValue) >= 1e-10) {
            YVariant stored;
            stored.SetDouble(value);
            item.SetAttribute(YHashedString(key), stored);
        }
        return;
    }
    // GetAttribute() takes no key: it hands out the attribute that HasAttribute has just found, so
    // no other lookup on the item may come between the two.
    value = item.HasAttribute(YHashedString(key)) ? item.GetAttribute().GetDouble() : defaultValue;
    // A number that is not finite would reach the links' arithmetic.
    if (!std::isfinite(value)) value = defaultValue;
}

// An enumeration as its text; reading an empty, unknown or absent text gives 0.
template <int32_t N>
void Enumeration(YXMLStore& store, const char* key, int32_t& value, YKeywordTable<N>& table, bool always) {
    YXMLItem& item = *store.item;
    if (store.IsWriting()) {
        // Zero may be left out because a missing text reads as 0. Settings passed with always set
        // are written even then.
        if (!always && value == 0) return;
        YVariant stored;
        // The clamp keeps the lookup inside the table: with 33 names, 40 is written as the text at
        // 32 and -3 as the text at 0. The value in memory is not changed.
        stored.SetText(YString::ConstructAnsi(table.Keyword(std::max(0, std::min(N - 1, value)))));
        item.SetAttribute(YHashedString(key), stored);
        return;
    }
    value = std::max(0, table.Find(item.GetAttributeText(YHashedString(key), YString())));
}

// The top byte is the opacity. Saving 0x00FF8000 turns the caller's own variable into kNoColor,
// not just the stored form, and no attribute is written; a missing attribute then reads as
// kNoColor.
void Color(YXMLStore& store, const char* key, uint32_t& color) {
    constexpr uint32_t kNoColor = YMultiParameter::Presentation::kNoColor;
    YXMLItem& item = *store.item;
    if (store.IsWriting()) {
        // Fully transparent is no colour.
        if ((color >> 24) == 0) color = kNoColor;
        if (color != kNoColor) {
            YVariant stored;
            stored.SetText(YColor(color).ToHexText());
            item.SetAttribute(YHashedString(key), stored);
        }
        return;
    }
    color = item.HasAttribute(YHashedString(key))
                ? YColor::FromHexText(item.GetAttribute().GetString()).GetValue()
                : kNoColor;
}

// Builds the keys of numbered attributes and items, so "BankName" with 3 gives "BankName3". The
// callers count from 0.
YString Numbered(const char* prefix, int32_t number) {
    YString text = YString::ConstructAnsi(prefix);
    text.Append(YString::FromInteger(number, 10, 0, u' '));
    return text;
}

// Settings behind accessors: read, stored (which may trim a text) and set
// back through set. A flag is set only when reading: a save leaves it as it
// was, and blocks that run beside a save read it.
template <typename Set>
void TextThrough(YXMLStore& store, const char* key, bool trim, YString text, Set&& set) {
    // The text is this function's own copy, so trimming takes effect through the set call below,
    // which runs on a save too.
    Text(store, key, text, trim);
    set(text);
}

template <typename Set>
void FlagThrough(YXMLStore& store, const char* key, bool defaultValue, bool on, Set&& set) {
    // The flag is a local copy, so Flag can work on it in either direction without touching the
    // setting itself.
    Flag(store, key, on, defaultValue);
    if (!store.IsWriting()) set(on);
}

template <typename Set>
void RealThrough(YXMLStore& store, const char* key, double defaultValue, double number, Set&& set) {
    // Real leaves the number alone when writing, so the set call below then hands back the value
    // that was passed in.
    Real(store, key, number, defaultValue);
    set(number);
}

// The switch time, steps, speed, default, origin and value of the
// controls' parameters; reading holds the step count to 1 .. 1000.
void StoreControls(YXMLStore& store, YMultiParameterControls& controls) {
    // The order matters in here: the default must be known before the value, which falls back to
    // it.
    const bool writing = store.IsWriting();
    YMultiValueParameter& value = controls.GetValueParameter();
    YIntOffParameter& stepCount = controls.GetStepCountParameter();
    StoreRealValue(store, YString("SwitchTime"), controls.GetSwitchTimeParameter(), 0.0);
    // Works on a copy of the count, so that a number read from the item is brought into range
    // before it reaches the parameter. 0 becomes 1 and 5000 becomes 1000.
    int32_t steps = stepCount.GetValue();
    StoreIntValue(store, YString("StepCount"), steps, 1);
    if (!writing) stepCount.Member().SetValue(std::max(1, std::min(1000, steps)));
    StoreRealValue(store, YString("Speed"), controls.GetSpeedParameter(), 0.2);
    double defaultValue = value.Member().GetDefault();
    Real(store, "DefaultValue", defaultValue, 0.5);
    double origin = value.Member().GetOrigin();
    Real(store, "Origin", origin, 0.0);
    // A save leaves default and origin untouched; the copies above were then just the source for
    // the attributes.
    if (!writing) {
        value.Member().SetDefault(defaultValue);
        value.Member().SetOrigin(origin);
    }
    // The default passed here is the one handled a few lines up, not a constant. An item with
    // "DefaultValue" 0.3 and no "Value" starts at 0.3, so this line has to stay behind the reading
    // of "DefaultValue".
    StoreRealValue(store, YString("Value"), value, defaultValue);
}

// The kind, a trigger's randomizer switches and a Banks kind's XY pad and
// powers; every other kind drops them.
void StoreKind(YXMLStore& store, int32_t& mode, bool& randomizer, bool& actLikeRandomizer,
               YMultiParameterBanks& banks) {
    // The kind comes first because each test below depends on it, as do StoreBanks and
    // StoreLinkExtras later on.
    Enumeration(store, "Mode", mode, modeTable, true);
    // This and the curve reset run on a save as well, so saving a multiparameter that is no longer
    // a trigger also clears its randomizer switches in memory.
    if (mode != YMultiParameter::kTrigger) randomizer = actLikeRandomizer = false;
    if (mode != YMultiParameter::kBanks) banks.ResetCurve();
    if (mode == YMultiParameter::kTrigger) {
        Flag(store, "Randomizer", randomizer, false);
        Flag(store, "ActLikeRandomizer", actLikeRandomizer, false);
    }
    // The powers are left out at 1.0 and 3.0, so these two numbers are part of the stored format.
    if (mode == YMultiParameter::kBanks) {
        FlagThrough(store, "XYPad4Banks", false, banks.IsXYPad(), [&](bool v) { banks.SetXYPad(v); });
        RealThrough(store, "BankValuePower", 1.0, banks.GetValuePower(),
                    [&](double v) { banks.SetValuePower(v); });
        RealThrough(store, "XYRatioPower", 3.0, banks.GetXYRatioPower(),
                    [&](double v) { banks.SetXYRatioPower(v); });
    }
}

// The value mode, its off ends and, for the expression mode only, its two
// expressions.
void StoreValueTexts(YXMLStore& store, YMultiParameterTexts& texts) {
    // The value mode is settled first, as it decides below whether the expressions are stored at
    // all.
    int32_t valueMode = texts.GetValueMode();
    Enumeration(store, "ValueMode", valueMode, valueModeTable, true);
    texts.SetValueMode(valueMode);
    FlagThrough(store, "MinIsOff", false, texts.IsMinOff(), [&](bool v) { texts.SetMinIsOff(v); });
    FlagThrough(store, "MaxIsOff", false, texts.IsMaxOff(), [&](bool v) { texts.SetMaxIsOff(v); });
    FlagThrough(store, "OriginIsOff", false, texts.IsOriginOff(), [&](bool v) { texts.SetOriginIsOff(v); });
    // Outside the expression mode both texts are emptied in either direction, so switching the
    // mode away and saving loses them.
    if (valueMode != YMultiParameterTexts::kExpression) {
        texts.SetExpression(YString());
        texts.SetExpressionToValue(YString());
        return;
    }
    TextThrough(store, "VMExpression", false, texts.GetExpression(),
                [&](const YString& v) { texts.SetExpression(v); });
    TextThrough(store, "VMExpressionToValue", false, texts.GetExpressionToValue(),
                [&](const YString& v) { texts.SetExpressionToValue(v); });
}

// The editor mode: "GUIEditorMode2", or read from the older
// "GUIEditorMode" text or size and check-box flags.
void StoreEditorMode(YXMLStore& store, int32_t& editorMode, bool compactDefault) {
    // The attributes are tried from newest to oldest and the first one present wins. Writing uses
    // the newest form alone, so an older item is converted by loading and saving it.
    const bool writing = store.IsWriting();
    YXMLItem& item = *store.item;
    if (writing) {
        Enumeration(store, "GUIEditorMode2", editorMode, editorModeTable, true);
    } else if (item.HasAttribute(YHashedString("GUIEditorMode2"))) {
        Enumeration(store, "GUIEditorMode2", editorMode, editorModeTable, true);
    } else if (item.HasAttribute(YHashedString("GUIEditorMode"))) {
        // Reads the attribute that the HasAttribute test in the condition found, so the tests must
        // keep their order.
        const YString text = item.GetAttribute().GetString();
        if (text.IsEmpty()) {
            editorMode = 0;
        } else if (text.Length() >= 2 && text.At(0) == u'X' && text.At(1) == u'Y') {
            // Compares at most the ten characters of "XY-pad big", ignoring case. "XY-pad big"
            // becomes 20, while "XY-pad 2" differs at its eighth character and becomes 18, like
            // other texts starting with XY.
            const int32_t n = std::min(text.Length(), int32_t(10));
            editorMode = text.CompareNoCase(0, YString("XY-pad big"), 0, n) == 0 ? 20 : 18;
        } else {
            editorMode = std::max(0, editorModeTable.Find(text));
        }
    } else {
        // With neither flag stored, the result depends on the caller: 1 (big) normally and 0 when
        // compactDefault is set. Check-boxes win over the size and give 9.
        bool big = !compactDefault, checkBoxes = false;
        Flag(store, "GUISize", big, !compactDefault);
        Flag(store, "GUICheckBoxes", checkBoxes, false);
        editorMode = checkBoxes ? 9 : big ? 1 : 0;
    }
}

// The bank count (held to 1 .. the most banks), cyclic mode and the names.
void StoreBanks(YXMLStore& store, YMultiParameterBanks& banks) {
    // The count has to be settled before the names, since it decides how many of them are stored.
    const bool writing = store.IsWriting();
    YXMLItem& item = *store.item;
    int32_t count = banks.GetCount();
    StoreIntValue(store, YString("BankCount"), count, 4);
    // At most kMaxCount: a link keeps one bank value more than that.
    banks.SetCount(count);
    FlagThrough(store, "CyclicMode", false, banks.IsCyclic(), [&](bool v) { banks.SetCyclic(v); });
    // Loops to GetCount() and not to the local count, which may hold a number from the item that
    // SetCount did not accept as it was.
    for (int32_t bank = 0; bank < banks.GetCount(); ++bank) {
        YString& bankName = banks.GetNames()[size_t(bank)];
        YString& check = banks.GetNameChecks()[size_t(bank)];
        const YString nameKey = Numbered("BankName", bank);
        const YString checkKey = Numbered("BankNameCheck", bank);
        if (writing) {
            // Handles the name and its checked variant alike, through pointers to the key and the
            // text. Empty ones leave no attribute behind.
            for (auto [key, name] : {std::pair{&nameKey, &bankName}, std::pair{&checkKey, &check}})
                if (!name->IsEmpty()) {
                    YVariant stored;
                    stored.SetText(*name);
                    item.SetAttribute(YHashedString::Of(*key), stored);
                }
        } else {
            // A missing attribute empties the name, so loading over an existing multiparameter
            // leaves no old names among the banks in use.
            bankName = item.GetAttributeText(YHashedString::Of(nameKey), YString());
            check = item.GetAttributeText(YHashedString::Of(checkKey), YString());
        }
    }
}

} // namespace YMultiParameterStoreDetail

// Stores everything but the links. It must run before StoreParameters on the same item, because
// the links' bank values are read by the kind and bank count set here. compactDefault decides how
// an item without size and row attributes is understood.
void YMultiParameter::StoreSettings(YXMLStore& store, bool compactDefault) {
    using namespace YMultiParameterStoreDetail;
    if (!store.item) return;
    YXMLItem& item = *store.item;
    const bool writing = store.IsWriting();
    YBoolParameter& enabled = controls.GetEnabledParameter();
    YBoolParameter& visible = controls.GetVisibleParameter();

    TextThrough(store, "Name", true, texts.GetName(), [&](const YString& v) { texts.SetName(v); });
    // Goes through a local so that the parameter is set on reading alone; a save does not touch
    // it.
    bool on = enabled.IsOn();
    Flag(store, "GUIEnabled", on, true);
    if (!writing) enabled.SetOn(on);
    TextThrough(store, "Group", true, texts.GetGroup(), [&](const YString& v) { texts.SetGroup(v); });
    TextThrough(store, "Info", true, texts.GetInfo(), [&](const YString& v) { texts.SetInfo(v); });
    StoreKind(store, mode, randomizer, actLikeRandomizer, banks);
    StoreValueTexts(store, texts);

    StoreControls(store, controls);

    StoreEditorMode(store, presentation.editorMode, compactDefault);

    if (writing) {
        // Written in full each time, because the default for reading is compactDefault and differs
        // between callers. Leaving out a default value would let the same item load differently.
        YVariant sameRow;
        sameRow.SetInt8(presentation.sameRow ? 1 : 0);
        item.SetAttribute(YHashedString("GUISameRow"), sameRow);
    } else {
        Flag(store, "GUISameRow", presentation.sameRow, compactDefault);
    }
    Flag(store, "GUISeparateCollapse", presentation.separateCollapse, false);
    bool shown = visible.IsOn();
    Flag(store, "GUIVisible", shown, true);
    if (!writing) visible.SetOn(shown);
    Flag(store, "GUICollapsed", presentation.collapsed, false);
    Flag(store, "GUIResizable", presentation.resizable, true);
    Flag(store, "GUIResizableY", presentation.resizableY, false);
    Flag(store, "GUIShowName", presentation.showName, true);
    FlagThrough(store, "GUIAllowSteppedContinous", false, banks.AllowsSteppedContinuous(),
                [&](bool v) { banks.SetAllowSteppedContinuous(v); });
    FlagThrough(store, "GUIFineControl", false, controls.IsFineControl(),
                [&](bool v) { controls.SetFineControl(v); });
    Flag(store, "GUIAdvanced", presentation.advanced, false);
    // Runs once the step count and the fine control flag are in place, and on a save too.
    controls.RecomputeSteps();
    FlagThrough(store, "GUIRandomizable", true, presetValue.IsRandomizable(),
                [&](bool v) { presetValue.SetRandomizable(v); });
    FlagThrough(store, "GUIFuncDisabled", false, controls.IsFunctionDisabled(),
                [&](bool v) { controls.SetFunctionDisabled(v); });
    Flag(store, "MachineLearningEnable", presentation.machineLearning, true);
    Flag(store, "Storable", presentation.storable, true);
    Flag(store, "StorableInPresets", presentation.storableInPresets, true);
    Flag(store, "ControlsMPs", presentation.controlsMPs, false);
    Flag(store, "GenerateDoc", presentation.generateDoc, true);
    Color(store, "GUIColor", presentation.color);
    Color(store, "GUIGroupColor", presentation.groupColor);
    // The selected tab matters just for a group with a '#' after its first character: "Main#A"
    // finds it at 4 and stores the tab, while "#A" finds it at 0 and does not. On reading without
    // one, selectedTab keeps its value.
    const int32_t hash = texts.GetGroup().FindNoCase(YString("#"), 0);
    if (hash >= 1) StoreIntValue(store, YString("GUISelectedTab"), presentation.selectedTab, 0);
    Enumeration(store, "GUIPanelType", presentation.panelType, panelTypeTable, false);

    // Kinds without banks store none, and reading such a kind resets the banks so that those of an
    // earlier state do not linger.
    if (mode == kBanks || mode == kMeter)
        StoreBanks(store, banks);
    else if (!writing)
        banks.Reset();

    // The stored flag alone is not enough: an item without a "Parameter" sub-item turns the ranges
    // off on reading, even if the flag is on or missing.
    Flag(store, "ParameterRangesEnabled", parameterRangesEnabled, true);
    if (!writing && parameterRangesEnabled && !item.HasSubItem(YString("Parameter")))
        parameterRangesEnabled = false;
}

// Handles what a link keeps per bank. The mode and bank count of this multiparameter must already
// be those of the item, since they decide whether there is data and how many bytes it takes.
void YMultiParameter::StoreLinkExtras(YParameterLink& link, YXMLStore& store) {
    if (mode != kBanks && mode != kMeter) {
        // Other kinds store nothing here. All bank values go to the middle and interpolation goes
        // on, during a save as well as a load.
        for (int32_t bank = 0; bank < YParameterLinkBase::kBankCount; ++bank) link.SetBankValue(bank, 0.5);
        link.SetInterpolate(true);
        return;
    }
    YXMLItem& item = *store.item;
    // The limit keeps the loops and byte counts below inside the arrays of kBankCount numbers.
    const int32_t count = std::max(1, std::min(YMultiParameterBanks::kMaxCount, banks.GetCount()));
    double values[YParameterLinkBase::kBankCount];
    if (store.IsWriting()) {
        // Only the off state is written; a missing attribute means on.
        if (!link.GetInterpolate()) {
            YVariant off;
            off.SetInt8(0);
            item.SetAttribute(YHashedString("Interpolate"), off);
        }
        // Marks the values as 8-byte numbers. Without this mark the reader takes them as 4-byte
        // ones and would misread the data.
        YVariant on;
        on.SetInt8(1);
        item.SetAttribute(YHashedString("ExtRes"), on);
        for (int32_t bank = 0; bank < count; ++bank) values[bank] = link.GetBankValue(bank);
        // The size is in bytes, so four banks take 32. The reader derives the same size from its
        // own count, which is why the count must match the one used for saving.
        YXMLBinaryValue::Set(item, values, int64_t(count) * 8, false);
        return;
    }
    const YHashedString interpolateKey("Interpolate"), extendedKey("ExtRes");
    link.SetInterpolate(item.HasAttribute(interpolateKey) ? item.GetAttribute().GetBool() : true);
    const bool extended = item.HasAttribute(extendedKey) && item.GetAttribute().GetBool();
    if (extended) {
        YXMLBinaryValue::ReadBytes(item, values, int64_t(count) * 8, false, 2);
    } else {
        // Items without the mark hold 4-byte numbers, so they are read into an array of that type
        // and widened one by one.
        float narrow[YParameterLinkBase::kBankCount];
        YXMLBinaryValue::ReadBytes(item, narrow, int64_t(count) * 4, false, 2);
        for (int32_t bank = 0; bank < count; ++bank) values[bank] = narrow[bank];
    }
    // Brings stored numbers into 0 .. 1 before the link sees them: 1.7 becomes 1 and -0.2 becomes
    // 0.
    for (int32_t bank = 0; bank < count; ++bank) {
        const double v = values[bank];
        // NaN from stored bytes reads as 0 like a missing value.
        link.SetBankValue(bank, v >= 0 ? std::min(1.0, v) : 0.0);
    }
}

void YMultiParameter::StoreParameters(YXMLStore& store) {
    if (!store.item) return;
    if (store.IsWriting()) {
        StoreLinks(store);
        return;
    }
    // A failure while reading must not leave the links half set up, so it is kept until they are
    // bound and refreshed, and then thrown on to the list.
    std::exception_ptr fault;
    try {
        StoreLinks(store);
    } catch (...) {
        fault = std::current_exception();
    }
    BindLinks();
    Refresh();
    if (fault) std::rethrow_exception(fault);
}

// Stores the whole list under one "MultiParameters" item. An empty list adds no such item.
void YMultiParameterList::Store(YXMLStore& store, bool compactDefault) {
    using namespace YMultiParameterStoreDetail;
    if (!store.item || items.empty()) return;
    // The item is created on reading too if it is missing. It then has no elements, so each
    // multiparameter goes the same way as one that was not saved.
    YXMLStore root = MakeSubStore(store, store.item->GetOrAddSubItem(YString("MultiParameters")));
    const bool writing = store.IsWriting();
    // Gives the item of one element, or null if it is to be skipped. Writing skips unused
    // elements; in the second pass GetOrAddSubItem returns the item the first pass filled, so
    // settings and links end up together.
    auto element = [&](int32_t index, YXMLItem*& found) {
        const YString name = Numbered("MultiParameter", index);
        found = nullptr;
        if (writing) {
            if (items[size_t(index)]->IsUsed()) found = &root.item->GetOrAddSubItem(name);
        } else if (root.item->HasSubItem(name)) {
            found = &root.item->GetSubItem();
        }
    };
    // First pass, settings alone. All elements have their kind and banks before any link is read.
    for (int32_t k = 0; k < GetCount(); ++k) {
        YXMLItem* found;
        element(k, found);
        if (found) {
            YXMLStore sub = MakeSubStore(root, *found);
            items[size_t(k)]->StoreSettings(sub, compactDefault);
        } else if (!writing) {
            // An element with no item in the XML still needs its parameters defined. A save has
            // nothing to do for it.
            items[size_t(k)]->DefineParameters();
        }
    }
    // Second pass, the links. A failure in one element does not stop the others; the first one is
    // kept and later ones are dropped.
    std::exception_ptr fault;
    for (int32_t k = 0; k < GetCount(); ++k) {
        YXMLItem* found;
        element(k, found);
        if (!found) continue;
        YXMLStore sub = MakeSubStore(root, *found);
        try {
            items[size_t(k)]->StoreParameters(sub);
        } catch (...) {
            if (!fault) fault = std::current_exception();
        }
    }
    // Needs the links of all elements, so it waits until the loop is done. It comes before the
    // rethrow, so the list is also brought up to date after a failed load.
    if (!writing) {
        RegisterDependencies();
        UpdateActivity();
    }
    if (fault) std::rethrow_exception(fault);
}
