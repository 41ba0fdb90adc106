#pragma once
#include <cstdint>
#include <memory>

#include "core/YArray.h"
#include "core/YString.h"
#include "gui/controls/YEdit.h"
#include "gui/dialogs/YFileSelector.h"
#include "gui/dialogs/YPathEditPanel.h"
#include "io/resources/YFileTypeFilter.h"
#include "presets/YFileParameter.h"
#include "runtime/YFile.h"

class YCheckBox;
class YMenu;

// Builds the control of the parameter's mode in parent and binds it as the
// parameter's view. layoutFlags: 3 for the selector, 0 for an edit that
// became parent's client-layout control (then no control is returned), else
// 2 when the option bits ask for it. Throws what building the control throws.
YControl* CreateFileParameterControl(YFileParameter& parameter, YControl& parent, int32_t& layoutFlags);
// The control bound to the parameter, or null.
YControl* GetFileParameterControl(const YFileParameter& parameter) noexcept;

// What the three controls of a file parameter share: the parameter they
// show (null once it went), which they leave when they are destroyed.
// Threads: the GUI thread.
class YFileParameterControl : public YFileParameterView {
public:
    explicit YFileParameterControl(YFileParameter& parameter) noexcept : parameter(&parameter) {}
    YFileParameterControl(const YFileParameterControl&) = delete;
    YFileParameterControl& operator=(const YFileParameterControl&) = delete;

    YFileParameter* GetParameter() const noexcept { return parameter; }
    virtual YControl& GetControl() = 0;
    void ForgetParameter() noexcept override { parameter = nullptr; }

protected:
    // Unbinds from a parameter that still holds this control.
    ~YFileParameterControl();

private:
    YFileParameter* parameter;
};

// The file parameter's control in file mode: a file selector over the base
// folder with a "Custom path" check box and a "Favourites" button below it.
// Arranging shows the value's folder and file; files dropped on it become
// the value; the favourites menu jumps to, stores or removes directories of
// "FavoriteDirectories.xml".
// Threads: the GUI thread.
class YFileParameterSelector : public YFileSelector, public YFileParameterControl {
public:
    static constexpr uint16_t kSelectorFlags = 56;
    static constexpr int32_t kMinimalWidth = 400;
    static constexpr int32_t kFavouritesIcon = 109;
    static constexpr char kFavouritesHelp[] =
        "<name>Favourites</name> button lets you manage your personal favourites. Since you may have several "
        "file libraries installed on your system, it may be clumsy to search for them every time. Instead "
        "you "
        "can simply store them in favourites and then quickly go to the particular location without "
        "exploring "
        "the whole system.";

    YFileParameterSelector(YControl* parent, const YString& id, YFileParameter& parameter);
    ~YFileParameterSelector() override;

    YCheckBox& GetCustomPathBox() const noexcept { return *customPathBox; }
    YControl& GetFavouritesButton() const noexcept { return *favouritesButton; }
    // The favourites file; the per-user one unless a caller set another.
    YString favouritesPath;

    // Builds the menu "FavoriteDirectoriesMenu" from the favourites file,
    // runs it and carries out the choice; errors go to an error box.
    void ShowFavouritesMenu();
    // The menu shown last (kept until the next one), or null.
    YMenu* GetFavouritesMenu() const noexcept { return menu.get(); }

    YControl& GetControl() override { return *this; }
    void ShowValue() override { UpdateLayout(); }
    void Arrange() override;
    // The first dropped path that exists (and that the parameter's filter
    // takes, for a file) becomes the value: relative inside the base
    // folder, absolute with the custom path flag outside it.
    bool OnDropFiles(const YStringArray& files) override;
    // The user chose a folder or file in the tree or the list.
    void OnFileSelected(YControlRecord*);

private:
    // The parameter's file-name filter in the form the selector's lists take.
    class FilterList final : public YFileTypeFilterList {
    public:
        explicit FilterList(const YFileNameFilter& filter) : filter(filter) {}
        bool Accept(const YString& name) const override;

    private:
        const YFileNameFilter& filter;
    };

    void OnCustomPathToggled(YControlRecord*);
    // The value changed here: the parameter hears of it on the next tick.
    void PostValueChange();

    std::unique_ptr<FilterList> filterList;
    std::unique_ptr<YMenu> menu;
    YCheckBox* customPathBox = nullptr;
    YControl* favouritesButton = nullptr;
    int8_t customPathState = 0;
};

// The file parameter's control in path edit mode: the path relative to the
// panel's base folder, typed.
// Threads: the GUI thread.
class YFileParameterPathPanel : public YPathEditPanel, public YFileParameterControl {
public:
    YFileParameterPathPanel(YControl* parent, const YString& id, YFileParameter& parameter);

    YControl& GetControl() override { return *this; }
    void ShowValue() override;
    void Arrange() override;
    // The typed path: relative to the base folder unless it is absolute.
    void OnPathEdited(YControlRecord*);
};

// The file parameter's control in text mode: the value as it stands.
// Threads: the GUI thread.
class YFileParameterEdit : public YEdit, public YFileParameterControl {
public:
    YFileParameterEdit(YControl* parent, const YString& id, YFileParameter& parameter);

    YControl& GetControl() override { return *this; }
    void ShowValue() override;
    void Arrange() override;
    // The typed text becomes the value.
    void OnTextChanged(YControlRecord*);
};
