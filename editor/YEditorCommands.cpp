/*
 * Carries out editor commands that save or load settings, write a screenshot, or hand a web or
 * mail address to the desktop. The addresses come from attributes of the description, and the two
 * detail helpers let that description be null. Opening goes through RequireDesktopOpener first, so
 * a missing opener ends in an exception before YFile is called. RunCopyABAction shows a YException
 * itself; the other commands let it pass to their caller.
 */
#include "editor/YEditorCommands.h"

#include "core/YException.h"
#include "core/YHashedString.h"
#include "core/YLabelRef.h"
#include "editor/YSettingsFiles.h"
#include "graphics/YBitmap.h"
#include "graphics/YPNGImage.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YInputEvent.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"
#include "gui/dialogs/YFileSelectionWindow.h"
#include "gui/dialogs/YMessageBox.h"
#include "io/resources/YFileTypeFilter.h"
#include "io/xml/YXMLItem.h"
#include "platform/Process.h"
#include "runtime/YFile.h"

namespace YEditorCommandsDetail {

YString DescriptionText(const YXMLItem* description, const char* key) {
    if (!description) return YString();
    return description->GetAttributeText(YHashedString(key), YString());
}

// Needed beside DescriptionText, which gives the same empty text for an absent attribute and for
// one that is present but empty.
bool HasAttribute(const YXMLItem* description, const char* key) {
    return description && description->FindAttribute(YHashedString(key));
}

} // namespace YEditorCommandsDetail

using namespace YEditorCommandsDetail;

namespace YEditorCommands {

void RunCopyABAction(YControl& parent, YAudioPlugin& plugin, uint8_t modifiers,
                     const std::function<YString(bool save)>& choosePath,
                     const std::function<void()>& copySlot) {
    try {
        // Ctrl is tested first, so Ctrl and Alt together save and do not load.
        if (modifiers & kModifierCtrl) {
            // Without a choosePath the path stays empty, which counts as a cancelled choice.
            const YString path = choosePath ? choosePath(true) : YString();
            if (!path.IsEmpty()) YSettingsFiles::SaveSettingsFile(plugin, path);
        } else if (modifiers & kModifierAlt) {
            const YString path = choosePath ? choosePath(false) : YString();
            if (!path.IsEmpty()) YSettingsFiles::LoadSettingsFile(plugin, path);
        } else if (copySlot) {
            copySlot();
        }
    } catch (const YException& failure) {
        ShowErrorBox(parent, YLabelRef(failure.GetMessage(), 8));
    }
}

void SaveScreenshot(YControl& panel) {
    YBitmap image;
    bool captured = false;
    {
        // The destructor restores the cursor even if the capture throws. The enclosing block ends
        // before the file dialog opens, so the user does not choose a name under a wait cursor.
        struct WaitCursor {
            WaitCursor() { BeginWaitCursor(); }
            ~WaitCursor() { EndWaitCursor(); }
        } waiting;
        YControl& root = panel.GetRoot() ? *panel.GetRoot() : panel;
        YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
        // With no window system installed this stays false and the throw below reports it, before
        // the user is asked for a file.
        captured = system && system->GetScreenShot(root, image);
    }
    if (!captured) ThrowYException(YString::Static("The editor's image could not be read."));
    YFileTypeFilterList filters;
    filters.Add(YString::Static("PNG files"), YString::Static("png"));
    // The dialog gives ".png" to a name without an extension, and asked
    // about exactly this path before overwriting it.
    const YString path = ShowNativeFileDialog(panel, true, YString::Static("Save screenshot"), &filters);
    if (path.IsEmpty()) return;
    SaveBitmapAsPNG(image, path);
}

YString WebsiteAddress(const YXMLItem* description) {
    return DescriptionText(description, "www");
}

YString HelpPageAddress(const YXMLItem* description) {
    // Presence decides, not content: an empty "wwwhelp" gives an empty address, for which
    // OpenAddress does nothing, and "www" is not used. A null description has neither attribute
    // and also ends empty.
    return HasAttribute(description, "wwwhelp") ? DescriptionText(description, "wwwhelp")
                                                : WebsiteAddress(description);
}

YString SupportAddress(const YXMLItem* description) {
    return HasAttribute(description, "email") ? DescriptionText(description, "email")
                                              : YString::Static(kProductSupportAddress);
}

void RequireDesktopOpener(const YString& target) {
    if (IsProgramInstalled("xdg-open")) return;
    YString message = YString::Static("Nothing can open \"");
    message.Append(target);
    message.Append(YString::Static("\" here: the desktop's opener, xdg-open, is not installed."));
    ThrowYException(message);
}

void OpenAddress(const YString& address) {
    // Tested before the opener, so a description without an address stays silent even where
    // xdg-open is missing.
    if (address.IsEmpty()) return;
    RequireDesktopOpener(address);
    YFile::ExecuteWWW(address);
}

void OpenWebsite(const YXMLItem* description) {
    OpenAddress(WebsiteAddress(description));
}

void OpenHelpPage(const YXMLItem* description) {
    OpenAddress(HelpPageAddress(description));
}

void ContactSupport(const YXMLItem* description, const YString& pluginName) {
    const YString address = SupportAddress(description);
    RequireDesktopOpener(address);
    YFile::ExecuteMail(address, pluginName);
}

} // namespace YEditorCommands
