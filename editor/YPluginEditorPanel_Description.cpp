// The editor built from the GUI description.
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/YException.h"
#include "editor/YPluginEditorPanel.h"
#include "graphics/YImageEntry.h"
#include "gui/skin/YSkinKnob.h"
#include "gui/skin/YSkinSwitch.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YAutomatable.h"

namespace {

std::string Lower(const YString& text) {
    std::string s = text.ToUtf8();
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

YString Text(const YXMLItem& element, const char* name) {
    return element.GetAttributeText(YHashedString(name), YString());
}

int32_t IntOr(const YXMLItem& element, const char* name, int32_t fallback) {
    const YXMLAttribute* a = element.FindAttribute(YHashedString(name));
    return a ? a->GetValue().GetInt() : fallback;
}

// "x,y" or "x;y"; missing numbers are 0.
YPoint ParsePair(const YString& text) {
    const std::string s = text.ToUtf8();
    int x = 0, y = 0;
    if (std::sscanf(s.c_str(), "%d,%d", &x, &y) != 2) {
        x = y = 0;
        if (std::sscanf(s.c_str(), "%d;%d", &x, &y) != 2 && std::sscanf(s.c_str(), "%d", &x) != 1) x = 0;
    }
    return {int32_t(x), int32_t(y)};
}

bool IsNumericTarget(const std::string& target) {
    return std::all_of(target.begin(), target.end(),
                       [](char c) { return (c >= '0' && c <= '9') || c == '-'; });
}

[[noreturn]] void Fail(const std::string& message) {
    ThrowYException(YString::FromUtf8(message), 0);
}

} // namespace

void YPluginEditorPanel::LoadGUIDescription(YXMLItem* given) {
    if (loading) return;
    loading = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{loading};

    YXMLItem* root = given ? given : source.GetGUIDescription();
    if (!root) ThrowYException(YString::Static("The plug-in has no GUI description."), 0);
    // A count below one would leave no variant to choose (and divide by zero).
    const int32_t count = std::max(1, IntOr(*root, "GUICount", 1));
    const int32_t index = ((variantIndex % count) + count) % count;
    variantIndex = index;
    YXMLItem* gui = root->FindSubItem(YString::FromUtf8("GUI" + std::to_string(index)));
    if (!gui) gui = root;

    YString background = Text(*gui, "Background");
    if (background.IsEmpty()) background = YString::Static("plugin");
    LoadBackground(background);

    for (YXMLItem* element = gui->GetFirstSubItem(); element; element = element->GetNext()) {
        if (Lower(element->GetName()) != "control") continue;
        const YString type = Text(*element, "type");
        const YString target = Text(*element, "target");
        const YPoint pos = ParsePair(Text(*element, "pos"));
        try {
            double* zoom = nullptr;
            YControl* control = CreateDescribedControl(*element, type, target, zoom);
            if (!control) continue;
            YPoint size = control->size;
            if (element->FindAttribute(YHashedString("size"))) size = ParsePair(Text(*element, "size"));
            AddControlRecord(control, zoom, {pos.x, pos.y, pos.x + size.x - 1, pos.y + size.y - 1});
        } catch (const YException& e) {
            Fail("Error loading control " + target.ToUtf8() + " of type " + type.ToUtf8() +
                 ".\n\nError: " + e.GetMessage().ToUtf8());
        } catch (const std::exception& e) {
            Fail("Error loading control " + target.ToUtf8() + " of type " + type.ToUtf8() +
                 ".\n\nError: " + e.what());
        }
    }
}

YControl* YPluginEditorPanel::CreateDescribedControl(YXMLItem& element, const YString& typeText,
                                                     const YString& targetText, double*& zoom) {
    const std::string type = Lower(typeText);
    const std::string target = targetText.ToUtf8();
    const YPoint pos = ParsePair(Text(element, "pos"));
    if (type == "analyzer") return CreateAnalyzerControl(element);
    // Stand-in: the tuner comes with the tuner display; until then it is
    // left out of the editor.
    if (type == "tuner") return nullptr;
    if (type != "text" && target.empty())
        Fail("Control at position " + std::to_string(pos.x) + "," + std::to_string(pos.y) +
             " has no target.");
    // Stand-in: locks, named actions (A/B, undo, presets, bypass, menu...)
    // and the remaining kinds come with the editor's commands.
    if (type == "lock" || !IsNumericTarget(target)) return nullptr;

    const int32_t m = source.GetEditorParameterCount();
    int32_t number = 0;
    try {
        number = target.empty() ? 0 : std::stoi(target);
    } catch (const std::exception&) {
        number = 0;
    }
    if (type == "text") return nullptr; // Stand-in: labels come with the label kind.
    if (number < 1 || number > m)
        Fail("Control attached to multiparameter " + std::to_string(number - 1) + " by specifying '" +
             target + "' (mp count is " + std::to_string(m) + ").");
    YAutomatable* parameter = source.GetEditorParameter(number);
    YValueBase* value = parameter ? parameter->GetValueMember() : nullptr;
    if (!value) Fail("Control attached to multiparameter " + std::to_string(number - 1) + " has no value.");

    YSkinKnob* knob = nullptr;
    if (type.empty())
        knob = new YSkinKnob(this, targetText, value, false);
    else if (type == "switch")
        knob = new YSkinSwitch(this, targetText, value, false);
    else
        return nullptr; // Stand-in: menu, slider, image, needle, meter and the rest.
    try {
        knob->ReadSkin(element, &GetGlobalImageRegistry());
    } catch (...) {
        delete knob;
        throw;
    }
    knob->textParameter = parameter;
    if (IntOr(element, "static", 0)) knob->Set(YControlFlag::MouseTransparent);
    bindings.push_back(AttachValueToControl(*parameter, *knob));
    zoom = &knob->imageScaleX;
    return knob;
}
