#pragma once
#include "core/YString.h"
#include "gui/controls/YStaticControls.h"
#include "runtime/YEvent.h"

class YButton;
class YEdit;

// A path typed into one line: an edit "path" filling the panel and a
// "select" button beside it. The panel keeps the folder that the edited
// path is relative to and posts its change event whenever the user edits
// the path.
// Threads: the GUI thread.
class YPathEditPanel : public YPanel {
public:
    YPathEditPanel(YControl* parent, const YString& id, const YString& baseFolder);
    ~YPathEditPanel() override;

    YEdit& GetEdit() const noexcept { return *edit; }
    YButton& GetSelectButton() const noexcept { return *select; }
    const YString& GetBaseFolder() const noexcept { return baseFolder; }
    void SetBaseFolder(const YString& folder) { baseFolder = folder; }

    // A press of "select".
    // Stand-in: the file selection window opens here once it exists; until
    // then the owner decides what choosing means.
    YEvent<YControlRecord> selectClicked;

private:
    void OnEditChanged(YControlRecord*);

    YString baseFolder;
    YEdit* edit = nullptr;
    YButton* select = nullptr;
};
