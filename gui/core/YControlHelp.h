#pragma once
#include <cstdint>

#include "core/YString.h"

class YControl;
class YWindowsModule;

// The help page of a control, in the markup of labels: the help text of the
// control (or of the ancestor its "use parent help" chain ends at), then a
// list of the items and sub-controls that are listed in help, and the hint
// how to ask for help when there is a list; empty when there is nothing to
// show.
YString BuildHelpPage(YWindowsModule* module, int32_t flag, YControl& control);
// The list part of the page.
YString BuildHelpList(YWindowsModule* module, int32_t flag, YControl& control);
// Shows the page in an information box titled "Help"; nothing for a null
// control or an empty page.
void ShowControlHelp(YWindowsModule* module, int32_t flag, YControl* control);

// A file in the framework's temporary folder (created when missing).
YString GetTempFolderFilePath(const YString& fileName);
