#pragma once
#include <cstdint>
#include <functional>

#include "core/YString.h"

class YAudioPlugin;
class YControl;
class YXMLItem;

// The editor's commands that need no more than the plug-in and its GUI
// description (root element "plugin"): the copy action with its settings
// files, the web page, the help page and the support mail; and the editor's
// screenshot.
// Threads: the GUI thread.
namespace YEditorCommands {

// Where the support mail goes when the description names no address.
constexpr const char* kProductSupportAddress = "support@ostrel-audio.example";

// The "copyab" action: with Ctrl (0x10) it saves the settings to a file,
// with Alt (0x20) it loads them, else copySlot copies the active compare
// slot into the other. choosePath asks for the file (save: true) and gives
// the empty text when the user cancelled. A YException is shown in an error
// box over parent, and nothing else happens.
void RunCopyABAction(YControl& parent, YAudioPlugin& plugin, uint8_t modifiers,
                     const std::function<YString(bool save)>& choosePath,
                     const std::function<void()>& copySlot);

// The settings menu's "Save screenshot": the editor window's image, taken
// before the save window asks for the path ("Save screenshot", "PNG
// files", where a name without an extension gets ".png" and an existing
// file is written only after the overwrite question). Cancelled, nothing is
// written; a failure throws a YException.
void SaveScreenshot(YControl& panel);

// The description's "www", and the help page "wwwhelp" falling back to
// "www"; empty when absent.
YString WebsiteAddress(const YXMLItem* description);
YString HelpPageAddress(const YXMLItem* description);
// The description's "email", else the product's support address.
YString SupportAddress(const YXMLItem* description);

// Throws a YException naming what was to be opened when the desktop's
// opener (xdg-open) is not installed, so that a link or a folder that
// cannot open says so instead of doing nothing.
void RequireDesktopOpener(const YString& target);
// A web page (http, https) for the opener; an empty address does nothing.
// Throws as RequireDesktopOpener does.
void OpenAddress(const YString& address);
// The "www" and "help" actions and the settings menu's "Documentation".
void OpenWebsite(const YXMLItem* description);
void OpenHelpPage(const YXMLItem* description);
// The "email" action and "Contact support": a new mail to the support
// address with the plug-in's name as its subject.
void ContactSupport(const YXMLItem* description, const YString& pluginName);

} // namespace YEditorCommands
