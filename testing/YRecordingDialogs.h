#pragma once
#include <vector>

#include "gui/core/YDialogServices.h"

// The dialogs of the control tree, kept instead of shown: the help pages
// with their titles and the help menus; the menu answers as told.
class YRecordingDialogs : public YDialogServices {
public:
    YRecordingDialogs() { previous = Install(this); }
    ~YRecordingDialogs() override { Install(previous); }
    void ShowInformationBox(YControl&, const YString& page, const YString& title) override {
        pages.push_back(page);
        titles.push_back(title);
    }
    int32_t ShowHelpMenu(YControl&) override {
        ++menus;
        return menuAnswer;
    }

    std::vector<YString> pages, titles;
    int32_t menus = 0;
    int32_t menuAnswer = 2;

private:
    YDialogServices* previous;
};
