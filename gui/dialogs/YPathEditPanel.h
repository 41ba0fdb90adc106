#pragma once
#include "core/YString.h"
#include "gui/controls/YStaticControls.h"
#include "runtime/YEvent.h"

class YButton;
class YEdit;

// A path typed into one line: an edit "path" filling the panel and a
// "select" button beside it, which chooses a file in the file selection
// window (window id "File_PathEdit", rooted at the base folder). The panel
// keeps the folder that the edited path is relative to and posts its change
// event whenever the user edits the path or chooses a file.
// Threads: the GUI thread.
class YPathEditPanel : public YPanel {
public:
    YPathEditPanel(YControl* parent, const YString& id, const YString& baseFolder);
    ~YPathEditPanel() override;

    YEdit& GetEdit() const noexcept { return *edit; }
    YButton& GetSelectButton() const noexcept { return *select; }
    const YString& GetBaseFolder() const noexcept { return baseFolder; }
    void SetBaseFolder(const YString& folder) { baseFolder = folder; }

    // The press of "select": the file window runs modally; Ok writes the
    // chosen file relative to the base folder (absolute outside it) into
    // the edit and posts the change event. False when nothing was chosen.
    bool ChooseFile();

private:
    void OnEditChanged(YControlRecord*);

    YString baseFolder;
    YEdit* edit = nullptr;
    YButton* select = nullptr;
};
