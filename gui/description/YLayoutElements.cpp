// The ten layout elements of GUI descriptions. A layout element is no
// object of the tree: it appends a layout to the control whose element
// holds it, lets the layout read the element, and creates its child
// elements in that same control, each control joining the control's last
// layout as it is made. So layout elements do not nest: one inside another
// appends a second layout after the first, and a control after it joins the
// second.

#include <memory>

#include "gui/core/YControl.h"
#include "gui/core/YControlLayout.h"
#include "gui/description/YGUIElementRegistry.h"
#include "gui/layouts/YCornerLayout.h"
#include "gui/layouts/YGridLayout.h"
#include "gui/layouts/YObjectLayout.h"
#include "io/xml/YXMLItem.h"

namespace {

using LayoutMaker = YControlLayout* (*)(YControl& owner);

// The element's layout, appended to the parent's layouts (which own it),
// then its children; inLayout plays no part for a layout.
template <LayoutMaker Make> class YLayoutElementCreator final : public YGUIElementCreator {
public:
    using YGUIElementCreator::YGUIElementCreator;

    void Create(YControl& parent, YXMLItem& element, bool) const override {
        YControlLayout* layout = Make(parent);
        layout->ReadAttributes(element);
        YGUIElementRegistry::Get().CreateChildren(parent, element, true);
    }
};

template <LayoutMaker Make> void Add(YGUIElementRegistry& registry, const char* name) {
    registry.Register(std::make_unique<YLayoutElementCreator<Make>>(YString::Static(name)));
}

YControlLayout* Grid(YControl& owner) {
    return new YGridLayout(&owner, 1);
}
template <int32_t Direction> YControlLayout* Side(YControl& owner) {
    return new YSideLayout(&owner, Direction);
}
YControlLayout* Corner(YControl& owner) {
    return new YCornerLayout(&owner);
}
// Orientation 1 a column, 0 a row.
template <int32_t Orientation> YControlLayout* Stack(YControl& owner) {
    return new YObjectLayout(&owner, Orientation);
}
// Hidden children count when the overlay measures.
YControlLayout* Overlay(YControl& owner) {
    return new YOverlayLayout(&owner, true);
}
YControlLayout* OccupyBorder(YControl& owner) {
    return new YOccupyBorderLayout(&owner, 0, 0, 0, 0);
}

} // namespace

void RegisterLayoutElements(YGUIElementRegistry& registry) {
    Add<Grid>(registry, "grid");
    Add<Side<2>>(registry, "top");
    Add<Side<0>>(registry, "left");
    Add<Side<1>>(registry, "right");
    Add<Side<3>>(registry, "bottom");
    Add<Corner>(registry, "corner");
    Add<Stack<1>>(registry, "vertical");
    Add<Stack<0>>(registry, "horizontal");
    Add<Overlay>(registry, "overlay");
    Add<OccupyBorder>(registry, "occupyborder");
}
