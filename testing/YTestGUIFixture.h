#pragma once
#include <cstdint>

#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"

// A GUI module in temporary user folders, with its GUI initialised, whose
// windows draw with the "Enable" setting given: 0 the software drawer into
// their back buffers, 1 and 2 OpenGL.
struct YTestGUIFixture {
    YTemporaryFolder folder;
    YScopedUserFolders userFolders{folder};
    YWindowsModule module;
    int32_t savedEnable;
    explicit YTestGUIFixture(int32_t enable = 0) {
        module.InitializeGUI();
        savedEnable = YWindows::GetGlobalSettings().enable;
        YWindows::GetGlobalSettings().enable = enable;
    }
    ~YTestGUIFixture() { YWindows::GetGlobalSettings().enable = savedEnable; }
};
