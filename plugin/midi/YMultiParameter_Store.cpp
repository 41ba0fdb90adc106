#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "core/YColor.h"
#include "core/YHashedString.h"
#include "core/YKeywordTable.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YStore.h"
#include "plugin/midi/YMultiParameter.h"
#include "plugin/midi/YValueStore.h"

namespace YMultiParameterStoreDetail {

const char* const kModeNames[] = {"Normal", "Switch", "Trigger", "Banks", "Meter"};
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
const char* const kPanelTypeNames[] = {"Panel 1",   "Panel 2",   "Panel 3",   "Panel no title",
                                       "Control 1", "Control 2", "Control 3", "Control no title",
                                       "Display 1", "Display 2", "Display 3", "Display no title",
                                       "Edit 1",    "Edit 2",    "Edit 3",    "Edit no title",
                                       "Color",     "Rectangle", "None"};

YKeywordTable<5> modeTable(kModeNames);
YKeywordTable<10> valueModeTable(kValueModeNames);
YKeywordTable<33> editorModeTable(kEditorModeNames);
YKeywordTable<19> panelTypeTable(kPanelTypeNames);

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
    value = item.HasAttribute(YHashedString(key)) ? item.GetAttribute().GetDouble() : defaultValue;
    // A number that is not finite would reach the links' arithmetic.
    if (!std::isfinite(value)) value = defaultValue;
}

// An enumeration as its text; reading an empty, unknown or absent text gives 0.
template <int32_t N>
void Enumeration(YXMLStore& store, const char* key, int32_t& value, YKeywordTable<N>& table, bool always) {
    YXMLItem& item = *store.item;
    if (store.IsWriting()) {
        if (!always && value == 0) return;
        YVariant stored;
        stored.SetText(YString::ConstructAnsi(table.Keyword(std::max(0, std::min(N - 1, value)))));
        item.SetAttribute(YHashedString(key), stored);
        return;
    }
    value = std::max(0, table.Find(item.GetAttributeText(YHashedString(key), YString())));
}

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

YString Numbered(const char* prefix, int32_t number) {
    YString text = YString::ConstructAnsi(prefix);
    text.Append(YString::FromInteger(number, 10, 0, u' '));
    return text;
}

} // namespace YMultiParameterStoreDetail

void YMultiParameter::StoreSettings(YXMLStore& store, bool compactDefault) {
    using namespace YMultiParameterStoreDetail;
    if (!store.item) return;
    YXMLItem& item = *store.item;
    const bool writing = store.IsWriting();
    YBoolParameter& enabled = controls.GetEnabledParameter();
    YBoolParameter& visible = controls.GetVisibleParameter();
    YMultiValueParameter& value = controls.GetValueParameter();
    YIntOffParameter& stepCount = controls.GetStepCountParameter();
    // Settings behind accessors: read, stored (which may trim a text) and set back.
    auto text = [&](const char* key, const YString& current, auto set, bool trim) {
        YString field = current;
        Text(store, key, field, trim);
        set(field);
    };
    auto flag = [&](const char* key, bool on, auto set, bool defaultValue) {
        Flag(store, key, on, defaultValue);
        set(on);
    };
    auto real = [&](const char* key, double number, auto set, double defaultValue) {
        Real(store, key, number, defaultValue);
        set(number);
    };

    text(
        "Name", texts.GetName(), [&](const YString& v) { texts.SetName(v); }, true);
    bool on = enabled.IsOn();
    Flag(store, "GUIEnabled", on, true);
    if (!writing) enabled.SetOn(on);
    text(
        "Group", texts.GetGroup(), [&](const YString& v) { texts.SetGroup(v); }, true);
    text(
        "Info", texts.GetInfo(), [&](const YString& v) { texts.SetInfo(v); }, true);
    Enumeration(store, "Mode", mode, modeTable, true);
    if (mode != kTrigger) randomizer = actLikeRandomizer = false;
    if (mode != kBanks) banks.ResetCurve();
    if (mode == kTrigger) {
        Flag(store, "Randomizer", randomizer, false);
        Flag(store, "ActLikeRandomizer", actLikeRandomizer, false);
    }
    if (mode == kBanks) {
        flag(
            "XYPad4Banks", banks.IsXYPad(), [&](bool v) { banks.SetXYPad(v); }, false);
        real(
            "BankValuePower", banks.GetValuePower(), [&](double v) { banks.SetValuePower(v); }, 1.0);
        real(
            "XYRatioPower", banks.GetXYRatioPower(), [&](double v) { banks.SetXYRatioPower(v); }, 3.0);
    }
    int32_t valueMode = texts.GetValueMode();
    Enumeration(store, "ValueMode", valueMode, valueModeTable, true);
    texts.SetValueMode(valueMode);
    flag(
        "MinIsOff", texts.IsMinOff(), [&](bool v) { texts.SetMinIsOff(v); }, false);
    flag(
        "MaxIsOff", texts.IsMaxOff(), [&](bool v) { texts.SetMaxIsOff(v); }, false);
    flag(
        "OriginIsOff", texts.IsOriginOff(), [&](bool v) { texts.SetOriginIsOff(v); }, false);
    if (valueMode != YMultiParameterTexts::kExpression) {
        texts.SetExpression(YString());
        texts.SetExpressionToValue(YString());
    } else {
        text(
            "VMExpression", texts.GetExpression(), [&](const YString& v) { texts.SetExpression(v); }, false);
        text(
            "VMExpressionToValue", texts.GetExpressionToValue(),
            [&](const YString& v) { texts.SetExpressionToValue(v); }, false);
    }

    StoreRealValue(store, YString("SwitchTime"), controls.GetSwitchTimeParameter(), 0.0);
    int32_t steps = stepCount.GetValue();
    StoreIntValue(store, YString("StepCount"), steps, 1);
    if (!writing) stepCount.Member().SetValue(std::max(1, std::min(1000, steps)));
    StoreRealValue(store, YString("Speed"), controls.GetSpeedParameter(), 0.2);
    double defaultValue = value.Member().GetDefault();
    Real(store, "DefaultValue", defaultValue, 0.5);
    double origin = value.Member().GetOrigin();
    Real(store, "Origin", origin, 0.0);
    if (!writing) {
        value.Member().SetDefault(defaultValue);
        value.Member().SetOrigin(origin);
    }
    StoreRealValue(store, YString("Value"), value, defaultValue);

    if (writing) {
        Enumeration(store, "GUIEditorMode2", presentation.editorMode, editorModeTable, true);
    } else if (item.HasAttribute(YHashedString("GUIEditorMode2"))) {
        Enumeration(store, "GUIEditorMode2", presentation.editorMode, editorModeTable, true);
    } else if (item.HasAttribute(YHashedString("GUIEditorMode"))) {
        const YString editorMode = item.GetAttribute().GetString();
        if (editorMode.IsEmpty()) {
            presentation.editorMode = 0;
        } else if (editorMode.Length() >= 2 && editorMode.At(0) == u'X' && editorMode.At(1) == u'Y') {
            const int32_t n = std::min(editorMode.Length(), int32_t(10));
            presentation.editorMode = editorMode.CompareNoCase(0, YString("XY-pad big"), 0, n) == 0 ? 20 : 18;
        } else {
            presentation.editorMode = std::max(0, editorModeTable.Find(editorMode));
        }
    } else {
        bool big = !compactDefault, checkBoxes = false;
        Flag(store, "GUISize", big, !compactDefault);
        Flag(store, "GUICheckBoxes", checkBoxes, false);
        presentation.editorMode = checkBoxes ? 9 : big ? 1 : 0;
    }

    if (writing) {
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
    flag(
        "GUIAllowSteppedContinous", banks.AllowsSteppedContinuous(),
        [&](bool v) { banks.SetAllowSteppedContinuous(v); }, false);
    flag(
        "GUIFineControl", controls.IsFineControl(), [&](bool v) { controls.SetFineControl(v); }, false);
    Flag(store, "GUIAdvanced", presentation.advanced, false);
    controls.RecomputeSteps();
    Flag(store, "GUIRandomizable", randomizable, true);
    flag(
        "GUIFuncDisabled", controls.IsFunctionDisabled(), [&](bool v) { controls.SetFunctionDisabled(v); },
        false);
    Flag(store, "MachineLearningEnable", presentation.machineLearning, true);
    Flag(store, "Storable", presentation.storable, true);
    Flag(store, "StorableInPresets", presentation.storableInPresets, true);
    Flag(store, "ControlsMPs", presentation.controlsMPs, false);
    Flag(store, "GenerateDoc", presentation.generateDoc, true);
    Color(store, "GUIColor", presentation.color);
    Color(store, "GUIGroupColor", presentation.groupColor);
    const int32_t hash = texts.GetGroup().FindNoCase(YString("#"), 0);
    if (hash >= 1) StoreIntValue(store, YString("GUISelectedTab"), presentation.selectedTab, 0);
    Enumeration(store, "GUIPanelType", presentation.panelType, panelTypeTable, false);

    if (mode == kBanks || mode == kMeter) {
        int32_t count = banks.GetCount();
        StoreIntValue(store, YString("BankCount"), count, 4);
        // At most kMaxCount: a link keeps one bank value more than that.
        banks.SetCount(count);
        flag(
            "CyclicMode", banks.IsCyclic(), [&](bool v) { banks.SetCyclic(v); }, false);
        for (int32_t bank = 0; bank < banks.GetCount(); ++bank) {
            YString& bankName = banks.GetNames()[size_t(bank)];
            YString& check = banks.GetNameChecks()[size_t(bank)];
            const YString nameKey = Numbered("BankName", bank);
            const YString checkKey = Numbered("BankNameCheck", bank);
            if (writing) {
                for (auto [key, name] : {std::pair{&nameKey, &bankName}, std::pair{&checkKey, &check}})
                    if (!name->IsEmpty()) {
                        YVariant stored;
                        stored.SetText(*name);
                        item.SetAttribute(YHashedString::Of(*key), stored);
                    }
            } else {
                bankName = item.GetAttributeText(YHashedString::Of(nameKey), YString());
                check = item.GetAttributeText(YHashedString::Of(checkKey), YString());
            }
        }
    } else if (!writing) {
        banks.Reset();
    }

    Flag(store, "ParameterRangesEnabled", parameterRangesEnabled, true);
    if (!writing && parameterRangesEnabled && !item.HasSubItem(YString("Parameter")))
        parameterRangesEnabled = false;
}

void YMultiParameter::StoreLinkExtras(YParameterLink& link, YXMLStore& store) {
    if (mode != kBanks && mode != kMeter) {
        for (int32_t bank = 0; bank < YParameterLinkStandIn::kBankCount; ++bank) link.SetBankValue(bank, 0.5);
        link.SetInterpolate(true);
        return;
    }
    YXMLItem& item = *store.item;
    const int32_t count = std::max(1, std::min(YMultiParameterBanks::kMaxCount, banks.GetCount()));
    double values[YParameterLinkStandIn::kBankCount];
    if (store.IsWriting()) {
        if (!link.GetInterpolate()) {
            YVariant off;
            off.SetInt8(0);
            item.SetAttribute(YHashedString("Interpolate"), off);
        }
        YVariant on;
        on.SetInt8(1);
        item.SetAttribute(YHashedString("ExtRes"), on);
        for (int32_t bank = 0; bank < count; ++bank) values[bank] = link.GetBankValue(bank);
        item.SetBinaryValue(values, int64_t(count) * 8, false);
        return;
    }
    const YHashedString interpolateKey("Interpolate"), extendedKey("ExtRes");
    link.SetInterpolate(item.HasAttribute(interpolateKey) ? item.GetAttribute().GetBool() : true);
    const bool extended = item.HasAttribute(extendedKey) && item.GetAttribute().GetBool();
    if (extended) {
        item.ReadValueBytes(values, int64_t(count) * 8, false, 2);
    } else {
        float narrow[YParameterLinkStandIn::kBankCount];
        item.ReadValueBytes(narrow, int64_t(count) * 4, false, 2);
        for (int32_t bank = 0; bank < count; ++bank) values[bank] = narrow[bank];
    }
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

void YMultiParameterList::Store(YXMLStore& store, bool compactDefault) {
    using namespace YMultiParameterStoreDetail;
    if (!store.item || items.empty()) return;
    YXMLStore root = MakeSubStore(store, store.item->GetOrAddSubItem(YString("MultiParameters")));
    const bool writing = store.IsWriting();
    auto element = [&](int32_t index, YXMLItem*& found) {
        const YString name = Numbered("MultiParameter", index);
        found = nullptr;
        if (writing) {
            if (items[size_t(index)]->IsUsed()) found = &root.item->GetOrAddSubItem(name);
        } else if (root.item->HasSubItem(name)) {
            found = &root.item->GetSubItem();
        }
    };
    for (int32_t k = 0; k < GetCount(); ++k) {
        YXMLItem* found;
        element(k, found);
        if (found) {
            YXMLStore sub = MakeSubStore(root, *found);
            items[size_t(k)]->StoreSettings(sub, compactDefault);
        } else if (!writing) {
            items[size_t(k)]->DefineParameters();
        }
    }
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
    if (!writing) {
        RegisterDependencies();
        UpdateActivity();
    }
    if (fault) std::rethrow_exception(fault);
}
