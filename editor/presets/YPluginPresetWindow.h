#pragma once
#include "core/YArray.h"
#include "gui/core/YControl.h"

class YListControl;
class YPluginPresetHost;

// The small preset window of a preset name control: the ".preset" files of
// one preset ID's folder, optionally in sub-folders, with Load, New, Replace
// and Delete, and New for folders. Names typed in its dialogs that could
// not be a file's name are refused there with a message, and an existing
// file is replaced only after a question.
// Threads: the UI thread.
class YPluginPresetWindow : public YControl {
public:
    // A top-level window owned by parent's window; showing it is the caller's.
    YPluginPresetWindow(YControl& parent, YPluginPresetHost& host, const YString& id);
    ~YPluginPresetWindow() override;

    void FillFolders();
    void FillPresets();

    void OnFolderSelected(YControlRecord* record);
    void OnNewFolder();
    void OnLoad();
    void OnNew();
    void OnReplace();
    void OnDelete();
    void OnPresetDoubleClick(YClickRecord* record);

    YListControl* GetFolderList() const noexcept { return folderList; }
    YListControl* GetPresetList() const noexcept { return presetList; }
    const YStringArray& GetFolderNames() const noexcept { return folderNames; }
    const YStringArray& GetPresetNames() const noexcept { return presetNames; }
    const YString& GetPresetFolder() const noexcept { return presetFolder; }
    // The sub-folder the folder list selects; empty for "Root".
    YString GetSelectedFolder() const;
    // The preset the list selects; empty when none is.
    YString GetSelectedPreset() const;

    // The window caption of a preset ID: "Presets", or "Presets for" and the
    // ID in capitals.
    static YString CaptionFor(const YString& id);

private:
    // Asks for a name until it is one a file can have (or the user cancels);
    // false on Cancel.
    bool AskName(const YString& title, YString& name);
    // Runs an action on files; its error shows in a box over the window.
    template <typename Action> void Guarded(Action action);

    YPluginPresetHost& host;
    YString presetID;
    YString presetFolder;
    bool hasFolders;
    YListControl* folderList = nullptr;
    YListControl* presetList = nullptr;
    YStringArray folderNames;
    YStringArray presetNames;
};
