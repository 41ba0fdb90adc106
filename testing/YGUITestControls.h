#pragma once
#include <memory>
#include <vector>

#include "graphics/YDrawer.h"
#include "gui/core/YControl.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"

// A control that fills itself with one colour and records what it painted
// and which input events reached it.
class YColourControl : public YControl {
public:
    YColourControl(YControl* parent, const char* id, uint32_t colour, YPoint at, YPoint extent)
        : YControl(parent, YString::Static(id)), colour(colour) {
        position = at;
        size = extent;
        Clear(YControlFlag::GrowToMinimal);
    }
    void Paint(YDrawer& drawer) override {
        ++paints;
        const YPoint shown = GetEffectiveSize();
        drawer.FillRectangle({0, 0, shown.x - 1, shown.y - 1}, colour, YMixingMode::Copy);
    }
    int32_t OnEvent(YInputEvent& event) override {
        if (event.Type == kMouseLeave || event.Type == kFocusChange) return 0;
        events.push_back(event);
        if (ignoreKeys && (event.Type == kKeyDown || event.Type == kKeyUp || event.Type == kChar)) return 0;
        return ignoreDoubleClicks && event.Type >= kLeftDoubleClick && event.Type <= kMiddleDoubleClick ? 0
                                                                                                        : 1;
    }
    bool Saw(int32_t type) const {
        for (const YInputEvent& e : events)
            if (e.Type == type) return true;
        return false;
    }

    uint32_t colour;
    int32_t paints = 0;
    bool ignoreDoubleClicks = false;
    bool ignoreKeys = false;
    std::vector<YInputEvent> events;
};

// A GUI module in temporary user folders, with its GUI initialised; its
// windows draw with the "Enable" setting given (0: the software drawer).
struct YGUIModuleFixture {
    YTemporaryFolder folder;
    YScopedUserFolders userFolders{folder};
    YWindowsModule module;
    int32_t savedEnable;
    explicit YGUIModuleFixture(int32_t enable = 0) {
        module.InitializeGUI();
        savedEnable = YWindows::GetGlobalSettings().enable;
        YWindows::GetGlobalSettings().enable = enable;
    }
    ~YGUIModuleFixture() { YWindows::GetGlobalSettings().enable = savedEnable; }
};
