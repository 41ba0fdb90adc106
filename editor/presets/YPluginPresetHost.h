#pragma once
#include <memory>

#include "core/YString.h"

class YControl;
class YPluginPresetWindow;

// What the preset window and the preset name control need of a plug-in
// with preset files: its preset IDs' folders, files and current presets.
// The product's plug-in implements it; it owns the one preset window.
// Threads: the UI thread.
class YPluginPresetHost {
public:
    YPluginPresetHost();
    virtual ~YPluginPresetHost();
    YPluginPresetHost(const YPluginPresetHost&) = delete;
    YPluginPresetHost& operator=(const YPluginPresetHost&) = delete;

    // The user's folder of the preset ID (created and seeded on first use).
    virtual YString GetPresetFolder(const YString& id, bool machineWide) = 0;
    // Throws for names and subfolders that could leave the preset folder.
    virtual YString GetPresetFilePath(const YString& subfolder, const YString& name, const YString& id) = 0;
    // The ID's current preset in the active comparison slot.
    virtual YString& GetCurrentPresetName(const YString& id) = 0;
    virtual YString& GetCurrentPresetFolder(const YString& id) = 0;
    virtual void LoadCurrentPreset(const YString& id) = 0;
    // Writes the file, then makes it the ID's current preset.
    virtual void SavePresetFile(const YString& subfolder, const YString& name, const YString& id) = 0;
    virtual void RandomizePresetID(const YString& id, bool smallSteps) = 0;
    // The description's "presetfolders" (sub-folders in the window) and
    // "presetfoldersshow" (the name control shows the main ID's folder).
    virtual bool GetPresetFolders() const = 0;
    virtual bool GetPresetFoldersShow() const = 0;

    // Closes the preset window when it is shown; otherwise opens a new one
    // for the ID over parent. An error shows in a box over parent.
    void ShowPresetWindow(YControl& parent, const YString& id);
    YPluginPresetWindow* GetPresetWindow() const noexcept { return presetWindow.get(); }
    // Hides and deletes the window, if any (the editor closing).
    void ClosePresetWindow();

private:
    std::unique_ptr<YPluginPresetWindow> presetWindow;
};
