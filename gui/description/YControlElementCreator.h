#pragma once
#include <cstdint>
#include <memory>

#include "core/YString.h"
#include "gui/core/YControl.h"
#include "gui/core/YControlLayout.h"
#include "gui/description/YEnumeration.h"
#include "gui/description/YGUIElementRegistry.h"
#include "io/xml/YXMLItem.h"

// What the control elements of GUI descriptions share, wherever their
// controls live: each builds one control in the control whose element holds
// it, with an empty id and its element type's starting settings, lets the
// control read its element (attributes, then child elements) and, inside a
// layout element, hands it to the parent's last layout, which then reads the
// control's own layout attributes ("space", "hspan", "target", ...).
// Threads: the GUI thread.
namespace YControlElements {

using ControlMaker = YControl* (*)(YControl& parent);

template <ControlMaker Make> class Creator final : public YGUIElementCreator {
public:
    using YGUIElementCreator::YGUIElementCreator;

    void Create(YControl& parent, YXMLItem& element, bool inLayout) const override {
        YControl* control = Make(parent);
        control->ReadAttributes(element);
        if (!inLayout || parent.clientLayoutControl == control) return;
        if (YControlLayout* layout = parent.GetLastLayout()) {
            layout->Add(*control);
            layout->ReadControlAttributes(*control, element);
        }
    }
};

template <ControlMaker Make> void Add(YGUIElementRegistry& registry, const char* name) {
    registry.Register(std::make_unique<Creator<Make>>(YString::Static(name)));
}

// Label formats of the made controls.
constexpr uint8_t kSingleLineText = 24;
constexpr uint8_t kWrappedText = 8;

// The number of a control type name ("static", "display", ...).
inline int32_t TypeOf(const char* name) {
    return YEnumerations::ControlTypes().Find(YString::Static(name));
}

} // namespace YControlElements
