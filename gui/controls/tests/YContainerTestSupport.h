#pragma once
#include <cstring>
#include <memory>

#include "core/YHashedString.h"
#include "testing/YControlsTestSupport.h"
#include "gui/core/YControl.h"
#include "gui/core/YWindowsModule.h"
#include "gui/style/YStyle.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "runtime/YEvent.h"
#include "testing/YRecordingWindowSystem.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"

// The tab set's and the splitter's tests: the recording window system with
// a style whose tab and bar metrics the tests choose.
namespace YContainerTest {

inline std::unique_ptr<YXMLItem> Parse(const char* text) {
    auto item = std::make_unique<YXMLItem>();
    YMemoryStream stream(const_cast<char*>(text), int64_t(std::strlen(text)));
    YXMLDocument::LoadStrict(*item, stream);
    return item;
}

// Runs the posted events (the GUI tick's share of a test).
inline void RunPosted() {
    YPendingEventQueue::Global().ExecuteAll();
}

struct Changes : YEventReceiver {
    int32_t count = 0;
    void Changed(YControlRecord*) { ++count; }
    void Watch(YControl& control) {
        control.controlEvents[YControl::kChangeEvent].ConnectHandler(this, &Changes::Changed);
    }
};

// Tabs with 4 pixels left and right of a label and an overlap of 2; bars 6
// pixels thick.
struct YMetricsGUI {
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YWindowsModule module;
    YStyle* style = new YStyle;
    YControl* window = nullptr;
    YMetricsGUI() {
        auto library = YControlsTest::StyleDefinition();
        for (const auto& [key, value] : {std::pair{"TabSetLeftSize", "4"}, std::pair{"TabSetRightSize", "4"},
                                         std::pair{"TabSetOverlapSize", "2"}, std::pair{"VSplitterSize", "6"},
                                         std::pair{"HSplitterSize", "6"}}) {
            YVariant v;
            v.SetText(YString::FromUtf8(value));
            library->SetAttribute(YHashedString(key), v);
        }
        style->SetResources(library);
        module.InitializeGUI(nullptr, style, new YRecordingWindowSystem);
        style->LoadDefinition(&module);
        window = new YControl(module.GetContextControl(), YString::Static("window"));
        window->Clear(YControlFlag::GrowToMinimal);
        window->OpenWindow(nullptr, YString::Static("W"), true, {100, 100}, {400, 300}, false);
    }
    ~YMetricsGUI() { delete window; }
};

inline YInputEvent Event(int32_t type, int32_t x = 0, int32_t y = 0, int32_t key = 0) {
    YInputEvent e;
    e.Type = type;
    e.X = x;
    e.Y = y;
    e.KeyCode = key;
    return e;
}

} // namespace YContainerTest
