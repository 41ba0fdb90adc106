/*
 * Builds the help page of a control and shows it in an information box. ShowHelp calls
 * ShowControlHelp, which gets the markup from BuildHelpPage; that climbs to the control whose help
 * applies and appends the list BuildHelpList gathers below it. An empty page means that there is
 * nothing to show, and no box opens.
 */
#include "core/YException.h"
#include "core/YHashedString.h"
#include "gui/core/YControl.h"
#include "gui/core/YControlHelp.h"
#include "gui/core/YDialogServices.h"
#include "gui/core/YMarkupTagSets.h"
#include "gui/core/YSwitchItem.h"
#include "io/xml/YXMLItem.h"

namespace {

const YXMLAttribute* Info(const YXMLItem& item) {
    return item.FindAttribute(YHashedString("info"));
}

} // namespace

void YControl::SetHelp(const YString& text) {
    help = text;
    // An empty text changes no flags, so those set by an earlier text stay.
    if (!text.IsEmpty()) {
        Clear(YControlFlag::UseParentHelp);
        helpFlags |= kShowHelp;
    }
}

void YControl::ShowHelp(int32_t flag, YControl* target) {
    ShowControlHelp(root ? root->GetModule() : module, flag, target);
}

YString BuildHelpList(YWindowsModule* module, int32_t flag, YControl& control) {
    YString text;
    if (!control.Has(YControlFlag::ShowSubControlHelp)) return text;
    for (int32_t i = 0; i < control.GetItemCount(); ++i) {
        const YSwitchItem& item = *control.GetItem(i);
        if ((item.flags & YSwitchItem::kListedInHelp) && !item.help.IsEmpty()) {
            text.Append(YString::Static("<p><s/><left>"));
            text.Append(item.help);
        }
    }
    for (int32_t i = 0; i < control.GetChildCount(); ++i) {
        YControl& child = *control.GetChild(i);
        if (!child.Has(YControlFlag::Visible)) continue;
        // A nested help root adds its own list instead of its entry, and adds nothing unless it
        // has ShowSubControlHelp too.
        if (child.Has(YControlFlag::HelpRoot)) {
            text.Append(BuildHelpList(module, flag, child));
        } else if (child.Has(YControlFlag::ListedInParentHelp)) {
            YXMLItem entry;
            child.GetHelpEntry(entry);
            if (const YXMLAttribute* info = Info(entry)) {
                text.Append(YString::Static("<p><s/><left>"));
                text.Append(info->GetValue().GetString());
            }
        }
    }
    return text;
}

YString BuildHelpPage(YWindowsModule* module, int32_t flag, YControl& control) {
    YXMLItem entry;
    YControl* reached = &control;
    // The same entry is handed to each control on the climb, not a fresh one per level.
    while (!reached->IsRoot() && reached->Has(YControlFlag::UseParentHelp) && reached->GetParent()) {
        reached->GetHelpEntry(entry);
        reached = reached->GetParent();
    }
    reached->GetHelpEntry(entry);
    const YString list = BuildHelpList(module, flag, *reached);
    const YXMLAttribute* info = Info(entry);
    // Must return before the tag sets are put in front, because ShowControlHelp recognizes "no
    // help" by an empty page.
    if (!info && list.IsEmpty()) return YString();
    YString text;
    if (info) {
        text.Append(YString::Static("<p><s/>"));
        text.Append(info->GetValue().GetString());
    }
    text.Append(list);
    if (!list.IsEmpty()) {
        text.Append(YString::Static("<p/><p><i><cgreen>"));
        text.Append(YString::Static(
            "Move mouse cursor on a control and press F1 to get detailed info about it. If the "
            "F1 key is captured by another application, try using Ctrl+F1 or Ctrl+H."));
        text.Append(YString::Static("</cgreen></i>"));
    }
    YString page = DefaultMarkupTagSets();
    page.Append(text);
    return page;
}

void ShowControlHelp(YWindowsModule* module, int32_t flag, YControl* control) {
    if (!control) return;
    const YString page = BuildHelpPage(module, flag, *control);
    if (page.IsEmpty()) return;
    // A control without a root serves as the window itself.
    YControl& window = control->GetRoot() ? *control->GetRoot() : *control;
    YDialogServices::Get().ShowInformationBox(window, page, YString::Static("Help"));
}
