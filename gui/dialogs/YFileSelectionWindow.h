#pragma once
#include <cstdint>
#include <memory>

#include "core/YString.h"
#include "gui/core/YControl.h"
#include "io/resources/YFileTypeFilter.h"
#include "runtime/YEvent.h"

class YButton;
class YEdit;
class YFileSelector;
class YMenu;
class YPanel;

// The framework's modal window for choosing a file to load or a name to
// save under: a path field with Locate, the file selector, a file name
// field (save mode), a Filter button (more than one filter), an empty panel
// callers may fill, Ok and Cancel. Ok ends it with 1 only through
// CloseWithConfirmation; Cancel and the close box with 2. Path, file name
// and filter are remembered per window id ("File_" + purpose).
// Threads: the GUI thread.
class YFileSelectionWindow : public YControl {
public:
    static constexpr uint8_t kSaveMode = 0x01, kAskBeforeOverwriting = 0x02;

    YFileSelectionWindow(YControl* parent, const YString& id);
    ~YFileSelectionWindow() override;

    // mode 0 open, 1 save; filterList is the caller's and must outlive the
    // window (null: all files).
    void Build(int32_t mode, const YString& rootPath, const YFileTypeFilterList* filterList,
               uint16_t selectorFlags);

    // Open mode: the selected file's name (empty for none or a folder).
    // Save mode: the typed name, with the single extension of the current
    // filter appended when the name does not already end with it (any case),
    // or, for a default extension only, when the name has none.
    YString GetFileName();
    // On: the filter's extension is a default, as in a desktop's own save
    // dialog: "shot.jpg" under the PNG filter stays as typed, "shot" becomes
    // "shot.png". The overwrite question and the caller see the same name.
    void SetExtensionIsDefault(bool on) noexcept { extensionIsDefault = on; }
    // "Name (ext1;ext2)", "Name" without extensions, empty without filters.
    YString GetFilterText(int32_t index) const;
    // The folder shown (the tree's selection, else its root) joined with
    // GetFileName; empty while no folder is shown (the whole machine's root).
    YString GetChosenPath();

    void UpdateFilter();
    // Selects the listed file of that name, if there is one; in save mode
    // the name field shows the name either way.
    void SelectFileName(const YString& name, bool fromState);
    void TakeSelectedFileName();
    // path is below the tree's root or absolute; a folder that does not
    // answer is ignored.
    void GoToPath(const YString& path, bool fromState);
    void UpdatePathField();
    void CloseWithConfirmation(int32_t result);
    void ShowFilterMenu();
    void OnFilterChosen(int64_t index);
    void OnOk();
    void OnLocate();

    bool WriteWindowState(YXMLItem& element) override;
    void RestoreWindowState(YXMLItem& element) override;

    // name without its last extension.
    static YString RemoveExtension(const YString& name);

    YFileSelector& GetSelector() const noexcept { return *selector; }
    YEdit& GetPathField() const noexcept { return *pathField; }
    YEdit* GetFileNameField() const noexcept { return fileNameField; }
    YButton* GetFilterButton() const noexcept { return filterButton; }
    YPanel& GetCustomPanel() const noexcept { return *customPanel; }
    YButton& GetOkButton() const noexcept { return *okButton; }
    int32_t GetFilterIndex() const noexcept { return currentFilterIndex; }
    bool IsSaveMode() const noexcept { return (modeFlags & kSaveMode) != 0; }

    // Posted with the change event when a file is accepted by activation.
    YEvent<YControlRecord> accepted;

private:
    void OnPathEntered(YControlRecord*);
    void OnDirectoryChanged(YControlRecord*);
    void OnFileSelected(YControlRecord*);
    void OnFileActivated(YControlRecord*);
    void OnListChanged(YControlRecord*);
    const YFileTypeFilter* CurrentFilter() const;
    void FillFileNameField(const YString& name);

    YEdit* pathField = nullptr;
    YFileSelector* selector = nullptr;
    YEdit* fileNameField = nullptr;
    // The file whose name the field shows (empty when the name was typed or
    // chose no file), and the text it put there: the name goes when the
    // file does.
    YString fileNameSource, fileNameSourceText;
    YButton* filterButton = nullptr;
    YPanel* customPanel = nullptr;
    std::unique_ptr<YMenu> filterMenu;
    const YFileTypeFilterList* filterList = nullptr;
    int32_t currentFilterIndex = 0;
    bool extensionIsDefault = false;
    YFileTypeFilterList currentFilterList;
    YButton* okButton = nullptr;
    YButton* cancelButton = nullptr;
    uint8_t modeFlags = 0;
};

// Builds the file window as a top-level window owned by parent's window:
// id "File_" + selectorId, title as caption; mode 0 open, 1 save. The caller
// runs ShowModal (1 Ok, 2 Cancel) and reads GetChosenPath. Every caller of
// the system passes the selector flags 62.
std::unique_ptr<YFileSelectionWindow> OpenFileDialogWindow(YControl& parent, const YString& selectorId,
                                                           int32_t mode, const YString& title,
                                                           const YFileTypeFilterList* filterList,
                                                           const YString& rootPath, uint16_t selectorFlags);

// The open or save dialog of the two settings-menu commands (screenshot,
// plug-in settings): on Linux the framework's own file window under the id
// "Native" with the same contract: the full path, or empty when cancelled.
// As a desktop's save dialog does, a name without an extension gets the
// single filter's (the path asked about before overwriting is the one
// returned); a name with one stays as typed.
YString ShowNativeFileDialog(YControl& parent, bool save, const YString& title,
                             const YFileTypeFilterList* filterList);

// Where LoadAudioFileWithDialog puts a chosen file. The audio side
// (media/) implements it; Load throws YException and then leaves the
// target as it was.
class YAudioFileTarget {
public:
    virtual ~YAudioFileTarget() = default;
    virtual void Load(const YString& path) = 0;
};

// Asks for an audio file ("Load audio file", window id "File_LoadAudio" for
// empty texts) and loads it into target. outputPath (may be null) receives
// the chosen path before loading. A failure shows "Error loading file ..."
// and gives false.
bool LoadAudioFileWithDialog(YControl& parent, YAudioFileTarget& target, const YString& title,
                             const YString& selectorId, YString* outputPath, const YString& rootPath);
