// The control elements of GUI descriptions whose controls are the dialogs'
// parts: the file browser's tree, list and selector, the colour editor and
// button, the vector editor.

#include "gui/description/YControlElementCreator.h"
#include "gui/dialogs/YColorBox.h"
#include "gui/dialogs/YColorButton.h"
#include "gui/dialogs/YDirectoryTree.h"
#include "gui/dialogs/YFileList.h"
#include "gui/dialogs/YFileSelector.h"
#include "gui/dialogs/YVectorEditor.h"

namespace YDialogElementsDetail {

using namespace YControlElements;

YControl* DirectoryTree(YControl& parent) {
    return new YDirectoryTree(&parent, YString(), YString(), false, true);
}
YControl* FileListBox(YControl& parent) {
    return new YFileList(&parent, YString(), false, true);
}
YControl* FileSelector(YControl& parent) {
    constexpr uint16_t kDescribedFlags = 62;
    return new YFileSelector(&parent, YString(), YString(), nullptr, kDescribedFlags);
}
YControl* ColorEditor(YControl& parent) {
    return new YColorBox(&parent, YString(), YValueLink<uint32_t>());
}
YControl* ColorSelectButton(YControl& parent) {
    return new YColorSelectButton(&parent, YString());
}
YControl* VectorEditor(YControl& parent) {
    return new YVectorEditor(&parent, YString());
}

void RegisterDialogElements(YGUIElementRegistry& registry) {
    Add<DirectoryTree>(registry, "directorytree");
    Add<ColorEditor>(registry, "coloreditor");
    Add<ColorSelectButton>(registry, "colorselectbutton");
    Add<FileListBox>(registry, "filelistbox");
    Add<FileSelector>(registry, "fileselector");
    Add<VectorEditor>(registry, "vector2deditor");
}

} // namespace YDialogElementsDetail

// Every binary that links the GUI pulls this definition in (the library asks
// the linker for the symbol), so that descriptions find these elements.
extern "C" const bool ylibDialogElementsInstalled = [] {
    YGUIElementRegistry::InstallRoom(&YDialogElementsDetail::RegisterDialogElements);
    return true;
}();
