/*
 * Turns a GUI description into layouts and controls. CreateChildren looks up a creator by each
 * sub-element's name and lets it build inside the given parent. A layout creator makes its layout
 * on that parent, then calls CreateChildren for the nested elements with the add-to-layout option,
 * and JoinLayout hands their controls to the parent's last layout. The layout must therefore exist
 * before its sub-elements are created.
 */
#include "gui/YGUIElementRegistry.h"

#include "core/YHashedString.h"
#include "gui/YControl.h"
#include "gui/YControlLayout.h"
#include "gui/YCornerLayout.h"
#include "gui/YGUIBasics.h"
#include "gui/YGridLayout.h"
#include "gui/YObjectLayout.h"
#include "io/xml/YXMLItem.h"

namespace {

// A layout element: the layout for the owning control, its attributes,
// then its sub-elements with the add-to-layout option.
template <typename Make> class YLayoutCreator : public YGUIElementCreator {
public:
    explicit YLayoutCreator(Make make) : make(make) {}
    YControl* Create(YControl& parent, YXMLItem& element, int32_t) override {
        YControlLayout* layout = make(parent);
        layout->ReadAttributes(element);
        // The nested elements get the same parent, so their controls become children of the owning
        // control, not of the layout.
        registry->CreateChildren(parent, element, kAddToLayout);
        return nullptr;
    }
    // Not owned: the registry owns this creator. AddLayout sets it before registering, as Create
    // needs it to descend.
    YGUIElementRegistry* registry = nullptr;

private:
    Make make;
};

template <typename Make> void AddLayout(YGUIElementRegistry& registry, const char* name, Make make) {
    auto creator = std::make_unique<YLayoutCreator<Make>>(make);
    creator->registry = &registry;
    registry.Register(YString::Static(name), std::move(creator));
}

} // namespace

void YAttributeKey::Assign(const YString& name) {
    text = name;
    hash = YNameHash(text);
}

void YGUIElementCreator::JoinLayout(YControl& control, YXMLItem& element, int32_t option) {
    // The option is tested as a bit, so 3 joins just as 1 does, and 2 does not.
    if (!(option & kAddToLayout)) return;
    YControl* parent = control.GetParent();
    if (!parent || parent->clientLayoutControl == &control) return;
    YControlLayout* layout = parent->GetLastLayout();
    if (!layout) return;
    layout->Add(control);
    layout->ReadControlAttributes(control, element);
}

YGUIElementRegistry::YGUIElementRegistry() {
    AddLayout(*this, "grid", [](YControl& owner) -> YControlLayout* { return new YGridLayout(&owner, 1); });
    // The number tells the sides apart: 0 left, 1 right, 2 top, 3 bottom.
    AddLayout(*this, "top", [](YControl& owner) -> YControlLayout* { return new YSideLayout(&owner, 2); });
    AddLayout(*this, "left", [](YControl& owner) -> YControlLayout* { return new YSideLayout(&owner, 0); });
    AddLayout(*this, "right", [](YControl& owner) -> YControlLayout* { return new YSideLayout(&owner, 1); });
    AddLayout(*this, "bottom", [](YControl& owner) -> YControlLayout* { return new YSideLayout(&owner, 3); });
    AddLayout(*this, "corner", [](YControl& owner) -> YControlLayout* { return new YCornerLayout(&owner); });
    AddLayout(*this, "vertical",
              [](YControl& owner) -> YControlLayout* { return new YObjectLayout(&owner, 1); });
    AddLayout(*this, "horizontal",
              [](YControl& owner) -> YControlLayout* { return new YObjectLayout(&owner, 0); });
    AddLayout(*this, "overlay",
              [](YControl& owner) -> YControlLayout* { return new YOverlayLayout(&owner, true); });
    AddLayout(*this, "occupyborder",
              [](YControl& owner) -> YControlLayout* { return new YOccupyBorderLayout(&owner, 0, 0, 0, 0); });
}

YGUIElementRegistry::~YGUIElementRegistry() = default;

void YGUIElementRegistry::Register(const YString& name, std::unique_ptr<YGUIElementCreator> creator) {
    for (Entry& entry : entries)
        if (YGUIBasics::SameTextNoCase(entry.name, name)) {
            // This destroys the old creator, so a pointer that Find gave for it dangles
            // afterwards.
            entry.creator = std::move(creator);
            return;
        }
    entries.push_back({name, std::move(creator)});
}

// The registry keeps ownership. Registering further names does not move a creator, as each has its
// own allocation.
YGUIElementCreator* YGUIElementRegistry::Find(const YString& name) const {
    for (const Entry& entry : entries)
        if (YGUIBasics::SameTextNoCase(entry.name, name)) return entry.creator.get();
    return nullptr;
}

void YGUIElementRegistry::CreateChildren(YControl& parent, YXMLItem& element, int32_t option) {
    // GetNext is read after Create returns, so a creator must leave its element in the tree. An
    // exception ends the loop without undoing earlier siblings.
    for (YXMLItem* child = element.GetFirstSubItem(); child; child = child->GetNext())
        if (YGUIElementCreator* creator = Find(child->GetName())) creator->Create(parent, *child, option);
}
