// The control elements of GUI descriptions that need no control room: the
// bare control, display and editor, and the placeholder of the signal
// generator's editor (the editor library replaces it). The rooms above add
// the others (gui/controls, gui/graph, gui/dialogs), 37 in all.

#include "gui/description/YControlElementCreator.h"
#include "gui/description/YPlaceholderControl.h"

namespace YDescriptionControlElementsDetail {

using namespace YControlElements;

YPlaceholderControl* Placeholder(YControl& parent, const char* placeholderFor) {
    return new YPlaceholderControl(&parent, placeholderFor);
}

// --- Controls of the control core ---

YControl* Control(YControl& parent) {
    return new YControl(&parent, YString());
}
YControl* Display(YControl& parent) {
    YControl* control = Control(parent);
    control->controlType = TypeOf("display");
    return control;
}
YControl* Editor(YControl& parent) {
    YControl* control = Control(parent);
    control->controlType = TypeOf("editor");
    return control;
}
YControl* SignalGeneratorEditor(YControl& parent) {
    return Placeholder(parent, "YSignalGeneratorEditor");
}

} // namespace YDescriptionControlElementsDetail

void RegisterControlElements(YGUIElementRegistry& registry) {
    using namespace YDescriptionControlElementsDetail;
    Add<Control>(registry, "control");
    Add<Display>(registry, "display");
    Add<Editor>(registry, "editor");
    Add<SignalGeneratorEditor>(registry, "signalgeneratoreditor");
}
