#pragma once
#include <cstdint>

#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"

// A GUI module in temporary user folders, with its GUI initialised, whose
// windows draw with the software drawer into their back buffers.
struct YSoftwareGUIFixture {
    YTemporaryFolder folder;
    YScopedUserFolders userFolders{folder};
    YWindowsModule module;
    int32_t savedEnable;
    YSoftwareGUIFixture() {
        module.InitializeGUI();
        savedEnable = YWindows::GetGlobalSettings().enable;
        YWindows::GetGlobalSettings().enable = 0;
    }
    ~YSoftwareGUIFixture() { YWindows::GetGlobalSettings().enable = savedEnable; }
};
