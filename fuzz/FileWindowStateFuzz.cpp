// Restores the file window's and the folder window's stored state from a
// settings tree loaded from hostile bytes, over a small fixed folder tree:
// the base control state, "Selector" (the tree's and the list's own
// state), "Custom", "filterindex", "RootPath", "Path" and "FileName".
// Whatever the tree says: nothing throws, the filter index names a filter
// and the Filter button shows it, the shown folder lies inside the root and
// the path field names it, an open window's file is one the list shows,
// and the state written after the restore restores to the same window.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/YException.h"
#include "fuzz/FuzzFolder.h"
#include "fuzz/FuzzTree.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YEdit.h"
#include "gui/dialogs/YDirectoryTree.h"
#include "gui/dialogs/YFileList.h"
#include "gui/dialogs/YFileSelectionWindow.h"
#include "gui/dialogs/YFileSelector.h"
#include "gui/dialogs/YPathSelectionWindow.h"
#include "io/resources/YFileTypeFilter.h"
#include "io/xml/YXMLItem.h"
#include "runtime/YEvent.h"
#include "testing/YRecordingWindowSystem.h"

namespace FileWindowStateFuzzDetail {

namespace fs = std::filesystem;

void Check(bool condition) {
    if (!condition) std::abort();
}

// Made once: a temporary home holding the root "Files" with a few folders
// and files, and a GUI module drawing nowhere.
struct Setup {
    std::string home, root;
    YFileTypeFilterList two, one;
    YWindowsModule module;
    YControl* caller = nullptr;

    Setup() {
        static const FuzzFolder folder("/tmp/FileWindowStateFuzz.XXXXXX");
        home = folder.Path();
        setenv("HOME", home.c_str(), 1);
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR"}) unsetenv(name);
        root = home + "/Files";
        for (const char* folder : {"Presets", "Presets/Deep", "Other", "Other/.hidden"})
            fs::create_directories(root + "/" + folder);
        for (const char* file : {"Presets/a.xml", "Presets/b.XML", "Presets/notes.txt", "Presets/Deep/c.xml",
                                 "top.xml", "Other/readme.txt"})
            std::ofstream(root + "/" + file) << "x";
        two.Add(YString::Static("XML files"), YString::Static("xml"));
        two.Add(YString::Static("Text files"), YString::Static("txt"));
        one.Add(YString::Static("XML files"), YString::Static("xml"));
        module.InitializeGUI(nullptr, nullptr, new YRecordingWindowSystem);
        caller = new YControl(module.GetContextControl(), YString::Static("caller"));
        caller->OpenWindow(nullptr, YString::Static("W"), true, {0, 0}, {300, 200}, false);
    }
    YString Root() const { return YString::FromUtf8(root.c_str()); }
};

Setup& TheSetup() {
    static Setup* setup = new Setup;
    return *setup;
}

struct Shown {
    int32_t filter;
    std::string path, name;
};

Shown CheckFileWindow(YFileSelectionWindow& window, const YFileTypeFilterList& filters,
                      const std::string& root) {
    const int32_t index = window.GetFilterIndex();
    Check(index >= 0 && index < filters.Count());
    if (YButton* button = window.GetFilterButton())
        Check(button->GetLabelRef()->GetText() == window.GetFilterText(index));
    YDirectoryTree& tree = window.GetSelector().GetTree();
    const std::string folder = tree.GetItemPath(tree.GetCurrentNode()).ToUtf8();
    Check(folder.rfind(root, 0) == 0);
    Check(window.GetPathField().GetText() == tree.GetRelativePath(tree.GetCurrentNode()));
    const std::string name = window.GetFileName().ToUtf8();
    if (!window.IsSaveMode() && !name.empty()) {
        YFileList& list = window.GetSelector().GetList();
        const int32_t row = list.FindEntry(window.GetFileName());
        Check(row >= 0 && !list.GetEntry(row)->IsDirectory());
        Check(fs::is_regular_file(folder + "/" + name));
    }
    return {index, window.GetPathField().GetText().ToUtf8(), name};
}

void RunFileWindow(YXMLItem& state, int32_t mode, const YFileTypeFilterList& filters) {
    Setup& s = TheSetup();
    YXMLItem written(YString::Static("state"));
    Shown first;
    {
        auto window = OpenFileDialogWindow(*s.caller, YString::Static("Fuzz"), mode, YString::Static("Files"),
                                           &filters, s.Root(), 62);
        window->Relayout();
        try {
            window->RestoreWindowState(state);
        } catch (const YException&) {
            std::abort();
        }
        first = CheckFileWindow(*window, filters, s.root);
        window->WriteWindowState(written);
    }
    auto again = OpenFileDialogWindow(*s.caller, YString::Static("Fuzz"), mode, YString::Static("Files"),
                                      &filters, s.Root(), 62);
    again->Relayout();
    again->RestoreWindowState(written);
    const Shown second = CheckFileWindow(*again, filters, s.root);
    Check(second.filter == first.filter && second.path == first.path && second.name == first.name);
}

void RunFolderWindow(YXMLItem& state) {
    Setup& s = TheSetup();
    YXMLItem written(YString::Static("state"));
    std::string chosen;
    {
        auto window = OpenPathSelectionWindow(*s.caller, YString::Static("Fuzz"), YString::Static("Folder"),
                                              s.Root(), true);
        window->RestoreWindowState(state);
        chosen = window->GetChosenPath().ToUtf8();
        Check(chosen.rfind(s.root, 0) == 0 && fs::is_directory(chosen));
        window->WriteWindowState(written);
    }
    auto again = OpenPathSelectionWindow(*s.caller, YString::Static("Fuzz"), YString::Static("Folder"),
                                         s.Root(), true);
    again->RestoreWindowState(written);
    Check(again->GetChosenPath().ToUtf8() == chosen);
}

} // namespace FileWindowStateFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace FileWindowStateFuzzDetail;
    YXMLItem tree;
    LoadFuzzTree(data, size, tree);
    Setup& s = TheSetup();
    RunFileWindow(tree, 0, s.two);
    RunFileWindow(tree, 1, s.one);
    RunFolderWindow(tree);
    YPendingEventQueue::Global().ExecuteAll();
    return 0;
}
