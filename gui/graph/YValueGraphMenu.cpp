/*
 * Builds a menu whose item ids are the command constants, runs it modally and hands the resulting
 * id back as the command.
 */
#include "gui/graph/YValueGraphMenu.h"

#include <memory>

#include "gui/controls/YListItem.h"
#include "gui/controls/YMenu.h"
#include "gui/core/YStandardIcons.h"
#include "gui/graph/YGraphEditor.h"

void AddValueGraphMenuItems(YMenu& menu, bool withHelp) {
    menu.AddItem(new YListItem(YString("Default value"),
                               YString("Resets the parameter to its default value."),
                               FindStandardIcon(YString("reset")), kValueGraphMenuDefault));
    if (withHelp)
        menu.AddItem(new YListItem(YString("Help"), YString("Displays information about the parameter."),
                                   FindStandardIcon(YString("help")), kValueGraphMenuHelp));
}

int32_t RunValueGraphMenu(YGraphEditor& editor) {
    int32_t command = 0;
    {
        // The inner block destroys the menu before ShowHelp runs, so the id is copied out while
        // the menu still exists.
        const std::unique_ptr<YMenu> menu(new YMenu(&editor, YString("menu")));
        AddValueGraphMenuItems(*menu, !editor.help.IsEmpty());
        if (menu->ShowModal() == 1) command = int32_t(menu->resultId);
    }
    if (command == kValueGraphMenuHelp) editor.ShowHelp(0, &editor);
    // Any other id becomes 0, so callers need to test for the two constants only.
    return command == kValueGraphMenuDefault || command == kValueGraphMenuHelp ? command : 0;
}
