// The control kinds of the GUI description and what each is bound to.
#include <algorithm>
#include <string>

#include "core/YException.h"
#include "editor/YDescriptionAttributes.h"
#include "editor/YEditorCommands.h"
#include "editor/YMultiParameterControlSet.h"
#include "editor/YPluginEditorPanel.h"
#include "editor/YSettingsFiles.h"
#include "editor/presets/YPluginPresetHost.h"
#include "editor/presets/YPresetNameControl.h"
#include "graphics/YImageEntry.h"
#include "gui/controls/YValueBarPainter.h"
#include "gui/controls/YValueControl.h"
#include "gui/controls/YXYPad.h"
#include "gui/core/YDialogServices.h"
#include "gui/core/YInputEvent.h"
#include "gui/core/YWindows.h"
#include "gui/skin/YSkinCategorySelector.h"
#include "gui/skin/YSkinImage.h"
#include "gui/skin/YSkinImageButton.h"
#include "gui/skin/YSkinKnob.h"
#include "gui/skin/YSkinLabel.h"
#include "gui/skin/YSkinOrder.h"
#include "gui/skin/YSkinSetValue.h"
#include "gui/skin/YSkinSlider.h"
#include "gui/skin/YSkinSwitch.h"
#include "gui/skin/YSkinXYPad.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YAutomatable.h"
#include "parameters/YParameter.h"
#include "parameters/YParameterKinds.h"
#include "parameters/YValue.h"
#include "plugin/core/YAudioPlugin.h"
#include "plugin/core/YPluginAutomation.h"
#include "plugin/midi/YMultiParameter.h"
#include "plugin/midi/YMultiParameterEditorControls.h"

using namespace YDescriptionAttributes;

namespace {

bool IsNumericTarget(const std::string& target) {
    return std::all_of(target.begin(), target.end(),
                       [](char c) { return (c >= '0' && c <= '9') || c == '-'; });
}

// A decimal number with an optional '-'; 0 for an empty or unreadable text.
int32_t ReadNumber(const std::string& text) {
    try {
        return text.empty() ? 0 : std::stoi(text);
    } catch (const std::exception&) {
        return 0;
    }
}

// The multiparameter a part of a list names by its number 1..m, or null.
YMultiParameter* ListedMultiParameter(YPluginEditorSource& source, const std::string& part) {
    const int32_t number = ReadNumber(part);
    return number >= 1 && number <= source.GetEditorParameterCount() ? source.GetEditorMultiParameter(number)
                                                                     : nullptr;
}

// The lock that every host value holds while it writes the parameter: the
// parameter lock of the plug-in the host calls, at the top of the owner's
// parents; null for a parameter of no plug-in.
YLock* HostValueLock(YAutomatable& parameter) {
    YParameterOwner* owner = parameter.GetOwner();
    YAudioPluginBase* plugin = owner ? owner->GetPlugin() : nullptr;
    if (!plugin) return nullptr;
    if (auto* tree = dynamic_cast<YAudioPlugin*>(plugin))
        return &tree->GetTopLevel().Locks().GetParameterLock();
    return &plugin->Locks().GetParameterLock();
}

// GUI editor modes of the multiparameters that the kinds look at.
constexpr int32_t kTitleEnableButton = 17, kMeterDownHorizontal = 25, kMeterDown = 27;

// A command button of the description: remembers the modifier keys of the
// release that clicked it, which the commands read (Ctrl, Alt).
class YEditorCommandButton : public YSkinKnobButton {
public:
    using YSkinKnobButton::YSkinKnobButton;
    int32_t OnEvent(YInputEvent& event) override {
        if (event.Type == kLeftUp) modifiers = event.Modifiers;
        return YSkinKnobButton::OnEvent(event);
    }
    uint8_t modifiers = 0;
};

// A switch of the plug-in's bypass: a 0..1 byte value of its own over the
// byte that mirrors the plug-in's bypass, which it takes again whenever it
// paints, so that a host's bypass shows too. The plug-in's switch changes
// only through SetBypass, which tells the output stage and the host.
class YBypassSwitch : public YSkinSwitch {
public:
    YBypassSwitch(YControl* parent, const YString& id, YAudioPlugin& owner)
        : YSkinSwitch(parent, id, nullptr, false), plugin(owner) {
        shown = owner.GetBuiltIns().bypass.IsOn() ? 1 : 0;
        SetValueObject(MakeByteValue(shown, 0, 1).release(), true);
    }
    void Paint(YDrawer& drawer) override {
        shown = plugin.GetBuiltIns().bypass.IsOn() ? 1 : 0;
        YSkinSwitch::Paint(drawer);
    }
    bool IsOn() const { return shown != 0; }

private:
    YAudioPlugin& plugin;
    int8_t shown = 0;
};

// The "meter" kind's frame: no background and no text, only its painters
// over its rectangle, in order; the line width is kept for painters that
// draw lines. No input of its own.
class YMeterFrame : public YControl {
public:
    YMeterFrame(YControl* parent, const YString& id) : YControl(parent, id) {
        Set(YControlFlag::MouseTransparent);
    }
    void Paint(YDrawer& drawer) override {
        const YPoint shown = GetEffectiveSize();
        for (const YValueBarPainter* painter : painters)
            painter->Paint(drawer, {0, 0, shown.x - 1, shown.y - 1});
    }
    std::vector<const YValueBarPainter*> painters;
    int32_t lineWidth = 0;
};

// The "menu" selector of a multiparameter: its items are the banks (or the
// value's steps) by name, and it is the multiparameter's selector, which
// shows the item of the value and reports a choice.
class YMultiParameterMenu : public YSkinCategorySelector, public YMultiParameterSelector {
public:
    YMultiParameterMenu(YControl* parent, const YString& id, YMultiParameter& owner)
        : YSkinCategorySelector(parent, id, nullptr, false), multi(owner) {
        const bool banks = multi.GetMode() == YMultiParameter::kBanks;
        const int32_t count = banks ? multi.Banks().GetCount() : multi.Texts().GetValueStepCount();
        for (int32_t i = 0; i < std::min(count, kMaxItems); ++i) {
            YString name = banks ? multi.Banks().GetName(i)
                                 : multi.Texts().GetValueText(count > 1 ? double(i) / (count - 1) : 0.0);
            if (name.IsEmpty()) name = YString::FromUtf8(std::to_string(i + 1));
            names.push_back(name.ToUtf8());
        }
        for (const std::string& name : names) pointers.push_back(name.c_str());
        first = pointers.data();
        SetValueObject(new YChoiceValue(YValueCell<int32_t>::Refer(index), &first, int32_t(pointers.size())),
                       true);
        ShowSelectedIndex(CurrentIndex());
        // A host's or another control's change shows at the GUI tick.
        multi.GetValueParameter().changePosted.ConnectHandler(this, &YMultiParameterMenu::OnPosted);
    }
    void OnPosted(YParameterEventRecord*) { ShowSelectedIndex(CurrentIndex()); }
    int32_t GetSelectedIndex() const override { return index; }
    void ShowSelectedIndex(int32_t shown) override {
        if (shown == index) return;
        index = shown;
        InvalidateControl();
    }
    int32_t ItemCount() const { return int32_t(pointers.size()); }
    // The item of the multiparameter's present value.
    int32_t CurrentIndex() {
        return std::max(0, YMultiParameterEditorControls::SelectorIndex(
                               multi.GetMode() == YMultiParameter::kBanks, multi.Banks().GetCount(),
                               multi.Banks().IsCyclic(), multi.GetValueParameter().Member().GetValue(),
                               ItemCount(), multi.Controls().GetValueNormalizedStepped()));
    }

    YMultiParameter& multi;

private:
    static constexpr int32_t kMaxItems = 128;
    std::vector<std::string> names;
    std::vector<const char*> pointers;
    const char* const* first = nullptr;
    int32_t index = 0;
};

// A "set" area's target: the multiparameter's value parameter.
class YParameterSetTarget : public YSetValueTarget {
public:
    explicit YParameterSetTarget(YAutomatable& target) : parameter(target) {}
    double TextToNormalized(const YString& text) const override { return parameter.TextToNormalized(text); }
    void SetValueNormalized(double x) override {
        if (std::abs(x - parameter.GetValueNormalized()) >= 1e-8) parameter.SetNormalizedChecked(x);
    }
    void JumpToValue() override { parameter.SyncCurrentValue(); }
    void NotifyEdit() override {
        if (auto* p = dynamic_cast<YParameter*>(&parameter)) p->SetState(true, false, true);
    }

private:
    YAutomatable& parameter;
};

// The knob-family skin reader; the control is deleted when it fails.
template <typename Control> Control* ReadSkinOrDelete(Control* control, YXMLItem& element) {
    try {
        control->ReadSkin(element, &GetGlobalImageRegistry());
    } catch (...) {
        delete control;
        throw;
    }
    return control;
}

template <typename Control> Control* ReadPlainSkinOrDelete(Control* control, YXMLItem& element) {
    try {
        control->ReadSkin(element);
    } catch (...) {
        delete control;
        throw;
    }
    return control;
}

} // namespace

YPluginEditorPanel::~YPluginEditorPanel() {
    // Every handler goes first, the GUI tick's too. A title button's
    // parameter may change on the audio thread, whose call of
    // OnTitleButtonChanged reads the multiparameters detached below.
    DisconnectAllAndWait();
    source.ReleaseDescriptionAnalyzers();
    source.DetachEditorMeters();
    DetachMultiParameters();
}

void YPluginEditorPanel::DetachMultiParameters() {
    for (YMultiParameter* multi : attachedMultiParameters) {
        multi->DetachControls();
        // The lock's flag stays with its multiparameter; the switch goes.
        multi->EditorControls().xyPartner = nullptr;
        multi->EditorControls().hideOnBypass = false;
    }
    attachedMultiParameters.clear();
    controlSets.clear();
}

YMultiParameterControlSet& YPluginEditorPanel::ControlSetOf(YMultiParameter& multi) {
    for (const std::unique_ptr<YMultiParameterControlSet>& set : controlSets)
        if (&set->GetMultiParameter() == &multi) return *set;
    controlSets.push_back(std::make_unique<YMultiParameterControlSet>(multi, this));
    return *controlSets.back();
}

namespace {

// A name up to its first '#', lower case, for comparing groups.
std::string GroupName(YMultiParameter& multi) {
    const std::string name = multi.Texts().GetName().ToUtf8();
    return Lower(YString::FromUtf8(name.substr(0, name.find('#'))));
}

} // namespace

void YPluginEditorPanel::GroupMultiParameters() {
    const int32_t m = source.GetEditorParameterCount();
    std::vector<YMultiParameter*> list;
    for (int32_t i = 1; i <= m; ++i)
        if (YMultiParameter* multi = source.GetEditorMultiParameter(i)) list.push_back(multi);
    for (YMultiParameter* multi : list) multi->EditorControls().groupLeader = nullptr;
    const int32_t count = int32_t(list.size());
    for (int32_t i = 0; i < count; ++i) {
        YMultiParameter& leader = *list[size_t(i)];
        if (leader.GetPresentation().editorMode != kTitleEnableButton) continue;
        const std::string name = GroupName(leader);
        // Unnamed neighbours join; a named one joins with the same group
        // name, and a different name ends the walk.
        const auto walk = [&](int32_t step) {
            for (int32_t j = i + step; j >= 0 && j < count; j += step) {
                YMultiParameter& neighbour = *list[size_t(j)];
                if (neighbour.HasName() && GroupName(neighbour) != name) break;
                neighbour.EditorControls().groupLeader = &leader;
            }
        };
        walk(-1);
        walk(1);
    }
}

YControl* YPluginEditorPanel::CreateDescribedControl(YXMLItem& element, const YString& typeText,
                                                     const YString& targetText, YPoint pos, double*& zoom) {
    const std::string type = Lower(typeText);
    const std::string target = targetText.ToUtf8();
    if (type == "analyzer") return CreateAnalyzerControl(element);
    if (type == "tuner") return CreateTunerControl(element);
    if (type != "text" && target.empty())
        Fail("Control at position " + std::to_string(pos.x) + "," + std::to_string(pos.y) +
             " has no target.");
    if (type == "lock") return CreateLock(element, target, zoom);
    if (!IsNumericTarget(target)) return CreateNamedAction(element, targetText, zoom);

    const int32_t m = source.GetEditorParameterCount();
    const int32_t number = ReadNumber(target);
    const bool inRange = number >= 1 && number <= m;
    if (!inRange && type != "text")
        Fail("Control attached to multiparameter " + std::to_string(number - 1) + " by specifying '" +
             target + "' (mp count is " + std::to_string(m) + ").");
    YAutomatable* parameter = inRange ? source.GetEditorParameter(number) : nullptr;
    YMultiParameter* multi = inRange ? source.GetEditorMultiParameter(number) : nullptr;
    YValueBase* value = parameter ? parameter->GetValueMember() : nullptr;
    if (inRange && !value)
        Fail("Control attached to multiparameter " + std::to_string(number - 1) + " has no value.");
    // An XY pad below links the partners again.
    if (multi) multi->EditorControls().xyPartner = nullptr;
    const bool meter = multi && multi->GetMode() == YMultiParameter::kMeter;
    const bool stepped = multi && !multi->Texts().IsContinuous();
    const int32_t editorMode = multi ? multi->GetPresentation().editorMode : 0;
    bool showHelp = IntOr(element, "ShowHelp", 1) != 0;
    bool attach = true;

    YControl* control = nullptr;
    if (type.empty()) {
        auto* knob = ReadSkinOrDelete(new YSkinKnob(this, targetText, value, false), element);
        knob->textParameter = parameter;
        if (editorMode == kMeterDownHorizontal || editorMode == kMeterDown) knob->fillerInverted = true;
        // A stepped value is chosen by dragging through its steps, not typed.
        if (stepped) knob->valueFlags &= uint8_t(~YValueControl::kTextEntry);
        if (meter) knob->Set(YControlFlag::MouseTransparent);
        if (IntOr(element, "followprevctrl", 0)) {
            // Only a knob can be followed; after anything else the attribute
            // is ignored.
            if (auto* previous = dynamic_cast<YSkinKnob*>(previousControl)) {
                knob->leader = previous;
                previous->follower = knob;
                showHelp = false;
            }
        }
        zoom = &knob->imageScaleX;
        control = knob;
    } else if (type == "switch") {
        auto* button = ReadSkinOrDelete(new YSkinSwitch(this, targetText, value, false), element);
        button->textParameter = parameter;
        if (multi && multi->GetMode() == YMultiParameter::kTrigger) {
            attach = false;
            button->switchedOn.ConnectHandler(this, &YPluginEditorPanel::OnTriggerPressed);
            triggers.push_back({button, multi});
        }
        zoom = &button->imageScaleX;
        control = button;
    } else if (type == "slider") {
        auto* slider = ReadSkinOrDelete(new YSkinSlider(this, targetText, value, false), element);
        if (stepped) slider->valueFlags &= uint8_t(~YValueControl::kTextEntry);
        if (meter) slider->Set(YControlFlag::MouseTransparent);
        zoom = &slider->imageScaleX;
        control = slider;
    } else if (type == "xypad") {
        const YString secondText = element.GetAttributeText(YHashedString("target2"), YString());
        const int32_t second = ReadNumber(secondText.ToUtf8());
        if (second < 1 || second > m)
            Fail("XY pad attached to multiparameter " + std::to_string(second - 1) + " by specifying '" +
                 secondText.ToUtf8() + "' (mp count is " + std::to_string(m) + ").");
        YAutomatable* y = source.GetEditorParameter(second);
        YValueBase* yValue = y ? y->GetValueMember() : nullptr;
        if (!yValue)
            Fail("Control attached to multiparameter " + std::to_string(second - 1) + " has no value.");
        auto* pad = ReadSkinOrDelete(new YSkinXYPad(this, targetText, value, yValue, false, false), element);
        // Banks as a pad's points: labelled by their names, else A, B, C...
        YMultiParameter* partner = source.GetEditorMultiParameter(second);
        if (multi && partner && multi->GetMode() == YMultiParameter::kBanks && multi->Banks().IsXYPad() &&
            multi->Banks().GetCount() > 2 && number < m) {
            const int32_t points = std::min(multi->Banks().GetCount(), int32_t(YXYPad::kMaxPoints));
            pad->SetPointCount(points);
            pad->cornerLabels.clear();
            for (int32_t i = 0; i < points; ++i) {
                YString name = multi->Banks().GetName(i);
                if (name.IsEmpty()) name = YString::FromUtf8(std::string(1, char('A' + i % 26)));
                pad->cornerLabels.emplace_back(name, uint8_t(0));
            }
        }
        bindings.push_back(AttachValueToControl(*y, *pad));
        if (multi && partner) {
            multi->EditorControls().xyPartner = y;
            partner->EditorControls().xyPartner = parameter;
            if (std::find(attachedMultiParameters.begin(), attachedMultiParameters.end(), partner) ==
                attachedMultiParameters.end())
                attachedMultiParameters.push_back(partner);
        }
        zoom = &pad->imageScaleX;
        control = pad;
    } else if (type == "order") {
        auto* order = new YSkinOrder(this, targetText, value);
        if (multi) BuildOrderControl(*multi, *order);
        ReadSkinOrDelete(order, element);
        BindOrderSwitches(*order, element);
        zoom = &order->imageScaleX;
        control = order;
    } else if (type == "image") {
        auto* picture = ReadSkinOrDelete(new YSkinImage(this, targetText), element);
        showHelp = false;
        control = picture;
    } else if (type == "needle") {
        auto* needle = new YSkinShape(this, targetText, value);
        // The needle's points are read in the panel's image pixels.
        needle->position = pos;
        ReadPlainSkinOrDelete(needle, element);
        zoom = &needle->imageScaleX;
        control = needle;
    } else if (type == "units") {
        auto* field = ReadSkinOrDelete(new YSkinImageButton(this, targetText, value, false), element);
        field->parameter = parameter;
        zoom = &field->imageScaleX;
        control = field;
    } else if (type == "text") {
        auto* label = ReadPlainSkinOrDelete(new YSkinLabel(this, targetText), element);
        showHelp = false;
        zoom = &label->imageScaleX;
        control = label;
    } else if (type == "set") {
        setTargets.push_back(std::make_unique<YParameterSetTarget>(*parameter));
        auto* setter =
            ReadPlainSkinOrDelete(new YSkinSetValue(this, targetText, setTargets.back().get()), element);
        showHelp = false;
        attach = false;
        control = setter;
    } else if (type == "menu" && multi) {
        auto* menu = ReadSkinOrDelete(new YMultiParameterMenu(this, targetText, *multi), element);
        multi->EditorControls().selector = menu;
        multi->EditorControls().selectorItemCount = menu->ItemCount();
        menu->controlEvents[kChangeEvent].ConnectHandler(this, &YPluginEditorPanel::OnMenuChosen);
        // The multiparameter's change repaints it; the choice is told to the
        // host by the multiparameter, not by a binding.
        attach = false;
        zoom = &menu->imageScaleX;
        control = menu;
    } else if (type == "meter" && multi) {
        const YPoint frameSize = ParsePair(element.GetRequiredAttribute(YHashedString("size")).GetString());
        auto* frame = new YMeterFrame(this, targetText);
        frame->size = frameSize;
        frame->lineWidth = IntOr(element, "linesize", 0);
        YValueBarPainter& bar =
            ControlSetOf(*multi)
                .meterBars[editorMode == kMeterDownHorizontal || editorMode == kMeterDown ? 1 : 0];
        bar.SetColors(ReadColorAttribute(element, "color1", 0xFF000000),
                      ReadColorAttribute(element, "color2", 0xFF000000));
        frame->painters.push_back(&bar);
        // The multiparameter's change repaints it.
        control = frame;
    } else {
        return nullptr;
    }

    if (IntOr(element, "static", 0)) control->Set(YControlFlag::MouseTransparent);
    control->sortKey = int8_t(IntOr(element, "sortindex", 0) != 0 ? 1 : 0);
    if (!parameter) return control;
    if (attach) {
        bindings.push_back(AttachValueToControl(*parameter, *control));
        // A drag or click of a value control is the host's edit gesture.
        if (auto* edited = dynamic_cast<YValueControl*>(control)) {
            gestures.push_back(std::make_unique<Gesture>(*control, *parameter));
            edited->valueLock = HostValueLock(*parameter);
        }
    }
    if (!multi) return control;
    if (showHelp) {
        control->SetHelp(multi->GetHelpText());
        if (multi->GetPresentation().generateDoc)
            control->Set(YControlFlag::ListedInParentHelp);
        else
            control->Clear(YControlFlag::ListedInParentHelp);
    }
    YMultiParameterEditorControls& controls = multi->EditorControls();
    if (IntOr(element, "hideonbypass", 0)) controls.hideOnBypass = true;
    // A title button enables a group: every multiparameter's controls follow it.
    if (editorMode == kTitleEnableButton)
        parameter->changed.ConnectHandler(this, &YPluginEditorPanel::OnTitleButtonChanged);
    ControlSetOf(*multi).attached.push_back(control);
    if (std::find(attachedMultiParameters.begin(), attachedMultiParameters.end(), multi) ==
        attachedMultiParameters.end())
        attachedMultiParameters.push_back(multi);
    multi->UpdateControls();
    return control;
}

YControl* YPluginEditorPanel::CreateLock(YXMLItem& element, const std::string& target, double*& zoom) {
    // The switch's two states.
    YVariant two;
    two.SetText(YString::Static("2"));
    element.SetAttribute(YHashedString("count"), two);
    std::vector<std::string> parts;
    for (size_t start = 0; start <= target.size();) {
        const size_t comma = std::min(target.find(',', start), target.size());
        if (comma > start) parts.push_back(target.substr(start, comma - start));
        start = comma + 1;
    }
    if (parts.empty()) Fail("Lock doesn't have any targets.");
    std::vector<YMultiParameter*> listed;
    for (const std::string& part : parts) {
        YMultiParameter* multi = ListedMultiParameter(source, part);
        if (!multi) Fail("Invalid lock multiparameter number " + part + ".");
        listed.push_back(multi);
    }
    int8_t& flag = listed.front()->EditorControls().presetLock;
    for (YMultiParameter* multi : listed) {
        multi->SetPresetLock(&flag);
        if (std::find(attachedMultiParameters.begin(), attachedMultiParameters.end(), multi) ==
            attachedMultiParameters.end())
            attachedMultiParameters.push_back(multi);
    }
    // The switch's value edits the master's lock byte in place and goes
    // with the switch.
    auto* button = new YSkinSwitch(this, YString::FromUtf8(target), nullptr, false);
    button->SetValueObject(MakeByteValue(flag, 0, 1).release(), true);
    ReadSkinOrDelete(button, element);
    if (IntOr(element, "static", 0)) button->Set(YControlFlag::MouseTransparent);
    zoom = &button->imageScaleX;
    return button;
}

YControl* YPluginEditorPanel::CreateNamedAction(YXMLItem& element, const YString& targetText, double*& zoom) {
    const std::string name = Lower(targetText);
    if (name == "presets") {
        // The product's plug-in keeps the preset files the control shows and opens.
        auto* control = ReadSkinOrDelete(
            new YPresetNameControl(this, targetText, dynamic_cast<YPluginPresetHost*>(&source)), element);
        zoom = &control->imageScaleX;
        return control;
    }
    YAudioPlugin* plugin = source.GetEditorPlugin();
    if (name == "bypass" && plugin) {
        auto* button = ReadSkinOrDelete(new YBypassSwitch(this, targetText, *plugin), element);
        if (IntOr(element, "static", 0)) button->Set(YControlFlag::MouseTransparent);
        button->controlEvents[kChangeEvent].ConnectHandler(this, &YPluginEditorPanel::OnBypassSwitched);
        if (bypassSwitches.empty())
            plugin->GetBuiltIns().bypass.changePosted.ConnectHandler(this,
                                                                     &YPluginEditorPanel::OnBypassPosted);
        bypassSwitches.push_back(button);
        zoom = &button->imageScaleX;
        return button;
    }
    // Switches: they show a value and act on its change.
    YValueBase* shown = nullptr;
    if (name == "a" || name == "b" || name == "oversampling") shown = source.GetEditorSwitchValue(targetText);
    // Without the value (a plug-in without A/B or oversampling) the name is
    // a command button like any other.
    if (shown) {
        auto* button = ReadSkinOrDelete(new YSkinSwitch(this, targetText, shown, false), element);
        if (IntOr(element, "static", 0)) button->Set(YControlFlag::MouseTransparent);
        zoom = &button->imageScaleX;
        button->controlEvents[kChangeEvent].ConnectHandler(this, &YPluginEditorPanel::OnActionSwitched);
        actions.push_back({button, name, YString()});
        return button;
    }
    // Everything else is a command button; an unlisted name does nothing.
    YString presetID;
    if (name == "presetprev" || name == "presetnext") {
        presetID = element.GetAttributeText(YHashedString("presetid"), YString());
        source.CheckEditorPresetID(presetID);
    }
    auto* button = ReadSkinOrDelete(new YEditorCommandButton(this, targetText), element);
    if (IntOr(element, "static", 0)) button->Set(YControlFlag::MouseTransparent);
    button->clickEvent.ConnectHandler(this, &YPluginEditorPanel::OnCommandClicked);
    actions.push_back({button, name, presetID});
    zoom = &button->imageScaleX;
    return button;
}

const YPluginEditorPanel::NamedAction* YPluginEditorPanel::FindAction(const YControl* control) const {
    for (const NamedAction& action : actions)
        if (action.control == control) return &action;
    return nullptr;
}

void YPluginEditorPanel::RunCommand(const std::string& name, uint8_t modifiers, const YString& presetID) {
    YAudioPlugin* plugin = source.GetEditorPlugin();
    if (name == "undo" || name == "redo") {
        if (plugin) {
            if (name == "undo")
                plugin->GetAutomation().GetUndo().Undo();
            else
                plugin->GetAutomation().GetUndo().Redo();
        }
    } else if (name == "panic") {
        if (plugin) plugin->Restart();
    } else if (name == "gui") {
        // Posted: the button that asks is among the controls it rebuilds.
        YControlRecord record;
        record.control = this;
        guiSwitch.Post(record);
        return;
    } else if (name == "menu") {
        // Posted: the settings menu runs modally, and not inside the
        // button's own click.
        YControlRecord record;
        record.control = this;
        menuRequested.Post(record);
        return;
    } else if (name == "copyab" && plugin) {
        // Ctrl saves the settings to a file, Alt loads them; a plain click
        // leaves the slot copy to the plug-in.
        YEditorCommands::RunCopyABAction(
            *this, *plugin, modifiers,
            [this](bool save) { return YSettingsFiles::ChooseSettingsFile(*this, save); },
            [&] { source.RunEditorCommand(YString::FromUtf8(name), modifiers, presetID); });
    } else if (name == "www" || name == "help" || name == "email") {
        // A link that cannot open says so, naming what it would open.
        try {
            source.RunEditorCommand(YString::FromUtf8(name), modifiers, presetID);
        } catch (const YException& failure) {
            YDialogServices::Get().ShowErrorBox(*this, failure.GetMessage());
        }
    } else {
        source.RunEditorCommand(YString::FromUtf8(name), modifiers, presetID);
    }
    // A/B, undo and presets change many values at once.
    InvalidateAll();
}

void YPluginEditorPanel::InvalidateAll() {
    InvalidateControl();
    for (int32_t i = 0; i < GetChildCount(); ++i) GetChild(i)->InvalidateControl();
}

void YPluginEditorPanel::OnCommandClicked(YClickRecord* record) {
    const NamedAction* action = FindAction(record->control);
    if (!action) return;
    const auto* button = dynamic_cast<const YEditorCommandButton*>(record->control);
    GuardBorder("YPluginEditorPanel::OnCommandClicked",
                [&] { RunCommand(action->name, button ? button->modifiers : 0, action->presetID); });
}

void YPluginEditorPanel::OnActionSwitched(YControlRecord* record) {
    const NamedAction* action = FindAction(record->control);
    if (!action) return;
    GuardBorder("YPluginEditorPanel::OnActionSwitched", [&] {
        if (action->name == "oversampling")
            source.OnEditorOversamplingChanged();
        else
            RunCommand(action->name, 0, YString());
    });
}

void YPluginEditorPanel::OnBypassSwitched(YControlRecord* record) {
    auto* button = dynamic_cast<YBypassSwitch*>(record->control);
    YAudioPlugin* plugin = source.GetEditorPlugin();
    if (!button || !plugin) return;
    GuardBorder("YPluginEditorPanel::OnBypassSwitched", [&] {
        plugin->SetBypass(button->IsOn());
        // The host records the switch as an edit of its bypass parameter.
        plugin->GetBuiltIns().bypass.SetState(true, true, false);
        for (YControl* other : bypassSwitches) other->InvalidateControl();
    });
}

void YPluginEditorPanel::OnGUISwitch(YControlRecord*) {
    GuardBorder("YPluginEditorPanel::ReloadGUI", [&] { ReloadGUI(); });
}

void YPluginEditorPanel::OnBypassPosted(YParameterEventRecord*) {
    for (YControl* button : bypassSwitches) button->InvalidateControl();
}

void YPluginEditorPanel::OnMenuChosen(YControlRecord* record) {
    if (auto* menu = dynamic_cast<YMultiParameterMenu*>(record->control))
        GuardBorder("YPluginEditorPanel::OnMenuChosen", [&] { menu->multi.OnSelectorChanged(); });
}

void YPluginEditorPanel::OnTriggerPressed(YControlRecord* record) {
    for (const TriggerButton& trigger : triggers)
        if (trigger.control == record->control) {
            GuardBorder("YPluginEditorPanel::OnTriggerPressed", [&] { trigger.multi->OnButtonClicked(); });
            return;
        }
}

YPluginEditorPanel::Gesture::Gesture(YControl& edited, YAutomatable& target)
    : control(edited), parameter(target) {
    control.inputEvent.ConnectHandler(this, &Gesture::OnInput);
}

void YPluginEditorPanel::Gesture::OnInput(YInputEventRecord* record) {
    const int32_t type = record->event.Type;
    if ((type == kRightUp || type == kMiddleUp) && menuButton == type) {
        menuButton = 0;
        record->event.Type = -1;
        // Hosts that took the press as a click of their own hear its end.
        YTouchGesture release;
        release.kind = YTouchGesture::kMenuRelease;
        release.modifiers = record->event.Modifiers;
        release.requester = &control;
        release.button = type == kRightUp ? 1 : 2;
        GuardBorder("YPluginEditorPanel::Gesture::OnInput", [&] { parameter.Touch(&release); });
        return;
    }
    if (type == kRightDown || type == kMiddleDown) {
        // The host's parameter menu, where the host offers one; otherwise
        // the control opens its own.
        YTouchGesture request;
        request.kind = YTouchGesture::kMenuRequest;
        request.hostOnly = true;
        request.modifiers = record->event.Modifiers;
        request.requester = &control;
        request.button = type == kRightDown ? 1 : 2;
        request.x = record->event.X;
        request.y = record->event.Y;
        GuardBorder("YPluginEditorPanel::Gesture::OnInput", [&] { parameter.Touch(&request); });
        if (request.kind == YTouchGesture::kHandled) {
            menuButton = type == kRightDown ? kRightUp : kMiddleUp;
            record->event.Type = -1;
        }
        return;
    }
    const bool begin = type == kLeftDown && !touching;
    const bool end = type == kLeftUp && touching;
    if (!begin && !end) return;
    touching = begin;
    YTouchGesture touch;
    touch.kind = begin ? YTouchGesture::kBegin : YTouchGesture::kEnd;
    touch.modifiers = record->event.Modifiers;
    touch.requester = &control;
    GuardBorder("YPluginEditorPanel::Gesture::OnInput", [&] { parameter.Touch(&touch); });
}

void YPluginEditorPanel::OnTitleButtonChanged(YParameterEventRecord*) {
    GuardBorder("YPluginEditorPanel::OnTitleButtonChanged", [&] { UpdateMultiParameterControls(); });
}

void YPluginEditorPanel::OnOrderItemSwitched(YControlRecord*) {
    GuardBorder("YPluginEditorPanel::OnOrderItemSwitched", [&] { UpdateMultiParameterControls(); });
}

void YPluginEditorPanel::UpdateMultiParameterControls() {
    for (YMultiParameter* multi : attachedMultiParameters) multi->UpdateControls();
}

void YPluginEditorPanel::BindOrderSwitches(YOrderControl& order, YXMLItem& element) {
    // A switch's change shows in the order, and the controls that depend on
    // it follow a switch the order changed.
    order.itemSwitchedEvent.ConnectHandler(this, &YPluginEditorPanel::OnOrderItemSwitched);
    std::string list = element.GetAttributeText(YHashedString("enableparams"), YString()).ToUtf8();
    if (list.empty()) return;
    std::replace(list.begin(), list.end(), ',', ';');
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        const size_t end = list.find(';', start);
        parts.push_back(list.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (int32_t(parts.size()) != order.GetItemCount()) Fail("Order has incorrect number of enableparams.");
    const int32_t m = source.GetEditorParameterCount();
    std::vector<YParameter*> switches;
    for (const std::string& part : parts) {
        YMultiParameter* multi = ListedMultiParameter(source, part);
        if (!multi)
            Fail("Control attached to multiparameter " + std::to_string(ReadNumber(part) - 1) +
                 " (mp count is " + std::to_string(m) + ").");
        switches.push_back(&multi->GetValueParameter());
    }
    // The description's switches stand in for those of the stages' names.
    order.switches = switches;
    for (YParameter* item : switches) bindings.push_back(RepaintOnChange(*item, order));
}
