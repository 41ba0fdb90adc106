// The control element of GUI descriptions whose control is a graph: the
// envelope graph editor.

#include "gui/description/YControlElementCreator.h"
#include "gui/graph/YEnvelopeEditorGraph.h"

namespace YGraphElementsDetail {

using namespace YControlElements;

YControl* GraphEditor(YControl& parent) {
    auto* control = new YEnvelopeEditorGraph(&parent, YString(), nullptr, YString::FromInteger(0), 0, 0);
    control->SetEnabled(true);
    control->GetEnvelope()->SetLine(0, 1);
    return control;
}

void RegisterGraphElements(YGUIElementRegistry& registry) {
    Add<GraphEditor>(registry, "grapheditor");
}

} // namespace YGraphElementsDetail

// Every binary that links the GUI pulls this definition in (the library asks
// the linker for the symbol), so that descriptions find these elements.
extern "C" const bool ylibGraphElementsInstalled = [] {
    YGUIElementRegistry::InstallRoom(&YGraphElementsDetail::RegisterGraphElements);
    return true;
}();
