#pragma once
#include <memory>

#include "core/YString.h"
#include "gui/controls/YStaticControls.h"
#include "gui/core/YControl.h"

class YButton;
class YDirectoryTree;
class YEdit;

// The folder selection window: a directory tree with its folder buttons, an
// empty panel callers may fill, and Ok and Cancel. The selection is
// remembered per window id ("Directory_" + purpose), the root too when the
// caller gave none: a stored root never takes the tree out of the caller's.
// Threads: the GUI thread.
class YPathSelectionWindow : public YControl {
public:
    YPathSelectionWindow(YControl* parent, const YString& id, const YString& rootPath, bool withOkCancel);

    YDirectoryTree& GetTree() const noexcept { return *tree; }
    YPanel& GetCustomPanel() const noexcept { return *customPanel; }
    // The selected folder, else the tree's root.
    YString GetChosenPath() const;

    bool WriteWindowState(YXMLItem& element) override;
    void RestoreWindowState(YXMLItem& element) override;

private:
    YDirectoryTree* tree = nullptr;
    YPanel* customPanel = nullptr;
    bool rootGiven = false;
};

// Builds the folder window as a top-level window owned by parent's window
// (id "Directory_" + id, title as caption; an empty root is the whole
// machine). The caller runs ShowModal and, on 1, reads GetChosenPath.
std::unique_ptr<YPathSelectionWindow> OpenPathSelectionWindow(YControl& parent, const YString& id,
                                                              const YString& title, const YString& rootPath,
                                                              bool withOkCancel);

// A path field with a button that chooses a folder in the folder window;
// the field holds the folder relative to the root path. Posts its change
// event for every edit and after a folder was chosen.
class YPathSelector : public YPanel {
public:
    YPathSelector(YControl* parent, const YString& id, const YString& rootPath);
    ~YPathSelector() override;

    YString GetText() const;
    void SetText(const YString& text);
    YEdit& GetField() const noexcept { return *field; }
    YButton& GetSelectButton() const noexcept { return *selectButton; }
    // Opens the folder window at the field's folder; Ok writes the choice.
    void OnSelect();

    void RestoreWindowState(YXMLItem& element) override;

private:
    YEdit* field = nullptr;
    YString rootPath;
    YButton* selectButton = nullptr;
};
